#pragma once
// The pictures of the plug-in list: cached in "PluginPictures" of the data
// folder as "<name>00.png", fetched once from the download host's
// "/download/PluginPictures/" when missing. A file that does not load is
// deleted, so the next start fetches it again. Pictures are drawn at half
// their pixel size (pixel scale 2).

#include <memory>

#include "base/ZString.h"

class ZBitmap;
class ZInstallerState;

// The cache folder of the pictures.
ZString PluginPictureFolder(const ZInstallerState& state);

// The picture of the plug-in; empty in a silent run, when it cannot be had,
// and for a name that is not a single plain file name (then nothing is
// fetched or written, and the refusal is logged).
std::shared_ptr<ZBitmap> LoadPluginPicture(ZInstallerState& state, const ZString& name);
