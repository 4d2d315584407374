// The system font list, its scan through the font folders and the two cache
// files.

#include "graphics/ZSystemFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <memory>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "base/ZSortedSearch.h"
#include "graphics/ZFontLibrary.h"
#include "io/ZFile.h"
#include "io/ZFileFilter.h"
#include "io/ZFileStream.h"
#include "io/ZMemoryStream.h"
#include "io/ZModule.h"
#include "io/ZXMLItem.h"
#include "platform/shell/SpecialFolders.h"

namespace {

constexpr const char* kListCacheName = "SystemFonts11all.cache";
constexpr const char* kLookupCacheName = "SystemFonts11.cache";

// Process-wide; used by the one thread that sets fonts.
struct SystemFonts {
    ZObjectArray<ZSystemFontDescriptor> list;
    bool scanned = false;
};

SystemFonts& Fonts() {
    static SystemFonts fonts;
    return fonts;
}

ZString CacheFilePath(const char* name) {
    return ZModule::GetDataPath_File_User(ZString::FromNarrow(name), false);
}

// Every font file of the folders, sorted for FindSorted.
ZStringArray CollectFontFiles() {
    ZFileFilter filter(ZString(), "ttf;otf");
    ZStringArray files;
    for (const ZString& folder : GetSystemFontFolders())
        ZFile::GetFileList(false, true, ZString(), folder, true, files, &filter);
    files.Sort();
    return files;
}

// Takes the entries of the list cache whose files are still there into the
// list and out of the file list; drops the others from the tree.
void TakeCachedEntries(ZXMLItem& root, const ZString& cachePath, ZStringArray& files) {
    // What remains in files afterwards is what ScanFolders has to open. If the cache cannot be
    // loaded, nothing is taken out and every font file is opened.
    CatchAll("Load font cache", [&] {
        root.LoadFile(cachePath);
        ZXMLItem* item = root.GetFirstSubItem();
        while (item) {
            // Fetched first, since the item may be deleted below and could not be asked for its
            // successor afterwards.
            ZXMLItem* next = item->GetNext();
            if (item->GetName().Equals("Font")) {
                const ZString path = item->GetAttributeText("Path");
                // Each listed file serves one entry: a taken path leaves the file list, and
                // removing it keeps the rest sorted for the next search. With no files left the
                // range is 0 to -1.
                const int32_t index = files.FindSorted(0, files.Count() - 1, path);
                if (index < 0) {
                    item->Delete();
                } else {
                    auto descriptor = std::make_unique<ZSystemFontDescriptor>();
                    descriptor->Serialize(*item, false);
                    Fonts().list.Add(std::move(descriptor));
                    files.RemoveAt(index);
                }
            }
            item = next;
        }
    });
}

// Opens one font file; null when it cannot be read or is no font.
std::unique_ptr<ZSystemFontDescriptor> ReadFontFile(const ZString& path) {
    try {
        // Declared before the face is opened because FreeType does not copy a font opened from
        // memory: the bytes must outlive the face.
        ZMemoryStream bytes;
        {
            ZFileStream file(path, kZFileRead);
            CopyStream(file, bytes);
        }
        int32_t error = 0;
        FT_FaceRec_* face = OpenFontFace(bytes.Data(), bytes.Size(), error);
        if (!face) return nullptr;
        auto descriptor = std::make_unique<ZSystemFontDescriptor>();
        descriptor->path = path;
        // SetFromFace throws for a face without a family name. The face is closed here before the
        // outer handler turns the exception into null, so one such file costs neither the face nor
        // the rest of the scan.
        try {
            descriptor->SetFromFace(face);
        } catch (...) {
            CloseFontFace(face);
            throw;
        }
        CloseFontFace(face);
        return descriptor;
    } catch (...) {
        return nullptr;
    }
}

void ScanFolders() {
    ZStringArray files = CollectFontFiles();
    ZXMLItem root("ZSystemFontCacheAll");
    const ZString cachePath = CacheFilePath(kListCacheName);
    TakeCachedEntries(root, cachePath, files);
    bool changed = false;
    for (const ZString& path : files) {
        std::unique_ptr<ZSystemFontDescriptor> descriptor = ReadFontFile(path);
        // Such a file gets no cache item, so a later scan that finds it opens it again.
        if (!descriptor) continue;
        descriptor->Serialize(*root.AddSubItem("Font"), true);
        Fonts().list.Add(std::move(descriptor));
        changed = true;
    }
    // Dropped entries alone do not set changed: they stay in the cache file until a newly read
    // font causes a save, and a scan before that drops them from the tree again.
    if (changed) CatchAll("Save font cache", [&] { root.SaveZBXFile(cachePath, false); });
    // Cached entries were added first and newly read ones after them, so the list is out of order
    // until here, and FindFamily's search needs it sorted.
    Fonts().list.SortWith(
        [](const ZSystemFontDescriptor* l, const ZSystemFontDescriptor* r) { return l->Compare(*r); });
}

// The family's entries in the sorted list: the index of its first, or -1.
int32_t FindFamily(const ZString& name) {
    const ZObjectArray<ZSystemFontDescriptor>& list = Fonts().list;
    // The search may land anywhere in a family, for example on 5 when its entries are 4 to 7; the
    // loop then steps back to 4. A negative result skips the loop and is returned as it is.
    int32_t i =
        zsorted::Find(0, list.Count() - 1, [&](int32_t k) { return list[k]->family.CompareNoCase(name); });
    while (i > 0 && list[i - 1]->family.CompareNoCase(name) == 0)
        --i;
    return i;
}

void CopyAnswer(const ZSystemFontDescriptor& entry, ZSystemFontDescriptor& out) {
    out.path = entry.path;
    out.family = entry.family;
    out.italic = entry.italic;
    out.bold = entry.bold;
}

// Fills out from the list: the family's entry of the style, else (with
// fallback) the family's first.
void ResolveFromList(const ZString& name, bool bold, bool italic, bool allowStyleFallback,
                     ZSystemFontDescriptor& out) {
    const int32_t first = FindFamily(name);
    if (first < 0) throw ZException(ZFormatter("Font {0} was not found in the system.").Arg(name));
    const ZObjectArray<ZSystemFontDescriptor>& list = Fonts().list;
    for (int32_t i = first; i < list.Count() && list[i]->family.CompareNoCase(name) == 0; ++i) {
        if (list[i]->bold == bold && list[i]->italic == italic) {
            CopyAnswer(*list[i], out);
            return;
        }
    }
    if (!allowStyleFallback)
        throw ZException(ZFormatter("Font {0} was not found in the system with correct styles.").Arg(name));
    // The sort puts upright before italic and regular before bold, so the first entry is the
    // family's plainest: asking for bold italic where only regular and bold exist gives regular.
    CopyAnswer(*list[first], out);
}

} // namespace

void ZSystemFontDescriptor::SetFromFace(FT_FaceRec_* face) {
    if (!face->family_name) throw ZException(ZString("Invalid font family name."));
    family = ZString::FromUTF8(face->family_name);
    if (face->style_name && face->style_name[0]) {
        const ZString style = ZString::FromUTF8(face->style_name);
        // The regular weight goes by several names ("Book" in some families):
        // none of them names a family of its own.
        bool plain = false;
        // The whole style name is compared, not its words: "Bold" leaves a family "Foo" as it is,
        // while "Light" makes it "Foo Light" and "Bold Italic" makes it "Foo Bold Italic".
        for (const char* name : {"regular", "book", "normal", "roman", "italic", "bold"})
            plain = plain || style.EqualsNoCase(ZTextRef(name, (int32_t)std::strlen(name)));
        if (!plain) {
            family.AppendChar(' ');
            family.Append(style);
        }
    }
    italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

// Families that differ only in case compare as equal, which keeps their entries together for
// FindFamily's step back and ResolveFromList's walk. The path plays no part, so two files can
// compare as 0.
int32_t ZSystemFontDescriptor::Compare(const ZSystemFontDescriptor& other) const {
    const int32_t c = family.CompareNoCase(other.family);
    if (c != 0) return c;
    if (italic != other.italic) return italic ? 1 : -1;
    if (bold != other.bold) return bold ? 1 : -1;
    return 0;
}

void ZSystemFontDescriptor::Serialize(ZXMLItem& item, bool writing) {
    if (writing) {
        item.SetAttribute("Path", ZVariant(path));
        item.SetAttribute("Face", ZVariant(family));
        if (italic) item.SetAttribute("I", ZVariant::FromInt8(1));
        if (bold) item.SetAttribute("B", ZVariant::FromInt8(1));
        return;
    }
    if (const ZXMLAttribute* a = item.FindAttribute("Path")) path = a->value.ToString();
    if (const ZXMLAttribute* a = item.FindAttribute("Face")) family = a->value.ToString();
    const ZXMLAttribute* i = item.FindAttribute("I");
    italic = i && i->value.ToBool();
    const ZXMLAttribute* b = item.FindAttribute("B");
    bold = b && b->value.ToBool();
}

ZString MakeFontLookupKey(const ZString& name, bool bold, bool italic) {
    ZString key;
    for (int32_t i = 0; i < name.Length(); ++i) {
        const ZChar c = name[i];
        // The key becomes an attribute name in the lookup cache, so blanks and punctuation are
        // left out. The two closing characters are added for every style and keep a name's four
        // styles apart.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) key.AppendChar(c);
    }
    key.AppendChar(bold ? 'B' : '0');
    key.AppendChar(italic ? 'I' : '0');
    return key;
}

void GetSystemFontDescriptor(const ZString& name, bool bold, bool italic, bool allowStyleFallback,
                             ZSystemFontDescriptor& out) {
    const ZString key = MakeFontLookupKey(name, bold, italic);
    ZXMLItem root("ZSystemFontCache");
    const ZString cachePath = CacheFilePath(kLookupCacheName);
    try {
        root.LoadFile(cachePath);
    } catch (const ZException&) {
        // Missing or damaged: answered from the list and written anew.
    }
    if (const ZXMLAttribute* remembered = root.FindAttribute(key)) {
        const ZString path = remembered->value.ToString();
        if (ZFile::IsFile(path)) {
            out.family = name;
            out.bold = bold;
            out.italic = italic;
            out.path = path;
            return;
        }
        // A remembered file that is gone would never load again: resolve anew,
        // through a list that no longer holds it either.
        Fonts().scanned = true;
        // The flag is set first so that ScanSystemFontsOnce below does not scan a second time.
        ReScanSystemFonts();
    }
    ScanSystemFontsOnce();
    ResolveFromList(name, bold, italic, allowStyleFallback, out);
    // Reached only when ResolveFromList did not throw, so a failed lookup is not remembered. The
    // new path replaces a stale one under the same key, and the other remembered answers are saved
    // along with it.
    root.SetAttribute(key, ZVariant(out.path));
    CatchAll("GetSystemFontDescriptor save cache", [&] { root.SaveZBXFile(cachePath, false); });
}

void ScanSystemFontsOnce() {
    if (Fonts().scanned) return;
    // Set before the scan, so a scan that fails is not repeated on every lookup. ReScanSystemFonts
    // leaves the flag alone.
    Fonts().scanned = true;
    ReScanSystemFonts();
}

void ReScanSystemFonts() {
    // A second scan replaces the list rather than adding to it.
    Fonts().list.Clear();
    CatchAll("ZFont::ReScanSystemFonts", [] { ScanFolders(); });
}

// Does not scan: the list is empty until a scan has run. The reference is to the live list, which
// the next scan or reset clears.
const ZObjectArray<ZSystemFontDescriptor>& GetSystemFontList() {
    return Fonts().list;
}

void ResetSystemFonts() {
    Fonts().list.Clear();
    Fonts().scanned = false;
}

ZStringArray GetSystemFontFolders() {
    ZStringArray folders;
    folders.Add(ZModule::GetDataPath_Global("Fonts"));
    for (const std::string& folder : platform::GetFontFolderPaths())
        folders.Add(ZString::FromUTF8(folder));
    return folders;
}
