#pragma once
// The pictures of the two lists, cached in the data folder and fetched once
// from the download host when missing; a file that does not load is deleted,
// so the next start fetches it again. Pictures are drawn at half their pixel
// size (pixel scale 2).
//
// Plug-ins: "<name>00.png" in "PluginPictures", from the server's
// "/download/PluginPictures/"; none in a silent run. Addons: the file name of
// the addon's image name in the data folder itself, from the image name as
// the server path; in silent runs too.

#include <memory>

#include "base/ZCaption.h"
#include "base/ZString.h"

class ZBitmap;
class ZInstallerState;

// The cache folder of the plug-in pictures.
ZString PluginPictureFolder(const ZInstallerState& state);

// The picture of the plug-in; empty in a silent run, when it cannot be had,
// and for a name that is not a single plain file name (then nothing is
// fetched or written, and the refusal is logged).
std::shared_ptr<ZBitmap> LoadPluginPicture(ZInstallerState& state, const ZString& name);

// The local file name of an addon's image name: the text after its last
// '/', when it is a single plain name with an image extension (png, jpg,
// jpeg, gif, tif, tiff, tga, zimg, in any case); empty otherwise. The file
// is made and deleted in the data folder beside the program's own files.
ZString AddonPictureFileName(const ZString& imageName);

// The picture of an addon; empty when it cannot be had, and for an image
// name without an acceptable local file name (then nothing is fetched or
// written, and the refusal is logged).
std::shared_ptr<ZBitmap> LoadAddonPicture(ZInstallerState& state, const ZString& imageName);

// A caption that shows the picture; the caption and its copies keep it.
ZCaptionPtr PictureCaption(const std::shared_ptr<ZBitmap>& picture);
