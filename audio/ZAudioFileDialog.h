#pragma once
// LoadAudioFileDialog: asks for an audio file in the file selection window
// and loads it into the samples.

#include "base/ZString.h"

class ZAudioSamples;
class ZControl;
class ZFileFilter;

// Runs the window "File_" + name (default "LoadAudio", titled "Load audio
// file" by default) over the parent; on "Ok" loads the chosen file into the
// samples, names them after it and hands the path out. False when cancelled
// or when the file cannot be loaded (an error box names it then). The filter
// defaults to the readable audio formats.
bool LoadAudioFileDialog(ZControl* parent, ZAudioSamples& samples, const ZString& title = ZString(),
                         const ZString& name = ZString(), ZString* pathOut = nullptr,
                         const ZString& rootPath = ZString(), const ZFileFilter* filter = nullptr);
