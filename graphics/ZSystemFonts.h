#pragma once
// The system's fonts: which font file holds a family in a style. Three layers
// answer that: the lookup cache "SystemFonts11.cache" (one remembered path a
// request), the system font list in memory (one descriptor a font file,
// sorted by family and style) and the font list cache "SystemFonts11all.cache",
// which spares a scan the opening of files it has seen before. Both caches are
// ZBX item trees in the user's data folder.
//
// Font folders, in order: the machine-wide data folder "Fonts", "fonts" under
// each entry of $XDG_DATA_DIRS, and the user's $XDG_DATA_HOME/fonts.
//
// Lookups and scans run on the one thread that sets fonts; nothing here locks.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZString.h"

struct FT_FaceRec_;
class ZXMLItem;

class ZSystemFontDescriptor {
public:
    ZSystemFontDescriptor() = default;
    ZSystemFontDescriptor(const ZSystemFontDescriptor&) = default;
    ZSystemFontDescriptor& operator=(const ZSystemFontDescriptor&) = default;
    virtual ~ZSystemFontDescriptor() = default;

    // Family, italic and bold from an open face. A style name other than
    // regular, italic or bold joins the family after a blank ("Bold Italic",
    // "Light"). "Invalid font family name." for a face without a family.
    void SetFromFace(FT_FaceRec_* face);
    // Family without regard to case, then upright before italic, then
    // regular before bold.
    int32_t Compare(const ZSystemFontDescriptor& other) const;
    // A "Font" item of the list cache: "Path", "Face", and "I" and "B" as the
    // 8-bit integer 1 only when set. Reading keeps the path and family when
    // their attributes are missing and takes a missing flag as false.
    void Serialize(ZXMLItem& item, bool writing);

    ZString path;
    ZString family;
    bool italic = false;
    bool bold = false;
};

// The lookup cache's key: the name's ASCII letters and digits, then 'B' or
// '0' for bold, then 'I' or '0' for italic ("Sans Mono 2" bold: SansMono2B0).
ZString MakeFontLookupKey(const ZString& name, bool bold, bool italic);

// The file that serves a family in a style: out gets its path and family.
// "Font {0} was not found in the system." when no file has the family;
// "Font {0} was not found in the system with correct styles." when none has
// the style and fallback is not allowed (with fallback the family's first
// file serves). Problems of the cache files never fail a lookup.
void GetSystemFontDescriptor(const ZString& name, bool bold, bool italic, bool allowStyleFallback,
                             ZSystemFontDescriptor& out);
// Scans unless a scan already ran in this process.
void ScanSystemFontsOnce();
// Rebuilds the system font list from the font folders; never throws.
void ReScanSystemFonts();

// The list, sorted by ZSystemFontDescriptor::Compare after every scan.
const ZObjectArray<ZSystemFontDescriptor>& GetSystemFontList();
// Empties the list and clears the scanned flag (the font library's end).
void ResetSystemFonts();
// The folders a scan lists, in order.
ZStringArray GetSystemFontFolders();
