/*
 * Runs the file selection window, then loads the chosen file and turns a ZException from the
 * loading into an error box and a false result.
 */
#include "audio/ZAudioFileDialog.h"

#include "audio/ZAudioSamples.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/dialogs/ZFileSelectionWindow.h"
#include "io/ZFileFilter.h"

bool LoadAudioFileDialog(ZControl* parent, ZAudioSamples& samples, const ZString& title, const ZString& name,
                         ZString* pathOut, const ZString& rootPath, const ZFileFilter* filter) {
    ZString path;
    {
        // The inner block destroys the window before the loading starts, so only the path outlives
        // it.
        ZFileSelectionWindow window(parent, name.IsEmpty() ? ZString("LoadAudio") : name, false,
                                    title.IsEmpty() ? ZString("Load audio file") : title,
                                    filter ? filter : &GetAudioFileFilter(), rootPath);
        if (window.ShowModal() != 1) return false;
        path = window.GetFilePath();
    }
    // Set before the load, so the caller has the chosen path even when loading fails; after a
    // cancel it stays untouched.
    if (pathOut) *pathOut = path;
    try {
        samples.LoadFromFile(path);
        // Reached only when the load has not thrown, so a failed file does not give the samples
        // its name.
        samples.Name = path;
        return true;
    } catch (const ZException&) {
        ShowErrorMessage(parent, ZCaptionPtr(ZFormatter("Error loading file \"{0}\".").Arg(path).ToString(),
                                             kTextCenterV | kTextSingleLine));
        return false;
    }
}
