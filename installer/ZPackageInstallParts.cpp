#include "installer/ZPackageInstallParts.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "installer/ZPackageInstall.h"
#include "io/ZFile.h"
#include "io/ZXMLItem.h"
#include "platform/kernel/Files.h"

namespace {

// The pause between tries of a folder creation or deletion (tests set 0).
std::atomic<int32_t> g_retryPause{100};

void PauseBeforeRetry() {
    std::this_thread::sleep_for(std::chrono::milliseconds(g_retryPause.load()));
}

// Whether others than this user and the superuser may write the folder
// (and so rename or remove what is in it). A sticky folder lets them remove
// only their own entries.
bool OthersMayChange(const platform::EntryFacts& folder, const platform::EntryFacts& entry) {
    const bool trusted = folder.ownedByUs || folder.ownedBySystem;
    if (trusted && (folder.permissions & 022) == 0) return false;
    return !(trusted && (folder.permissions & 01000) && entry.ownedByUs);
}

// True when the folder at path (seen as facts) and every folder above it
// up to "/" are folders, no link among them, that nobody but this user and
// the superuser can rename or remove: nobody else can swap one of them for
// a link, and this user could write wherever such a link would lead anyway.
// Those found so are added to known, where the walk up also stops.
bool NobodyElseCanSwap(const std::string& path, platform::EntryFacts facts, std::set<std::string>& known) {
    // Only plain absolute paths: no "." or ".." steps, no doubled '/'.
    if (path.size() < 2 || path[0] != '/' || path.back() == '/' || path.find("//") != std::string::npos ||
        path.find("/./") != std::string::npos || path.find("/../") != std::string::npos ||
        (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0) ||
        (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0))
        return false;
    std::vector<std::string> found;
    std::string step = path;
    while (!known.count(step)) {
        if (facts.kind != platform::EntryKind::Folder) return false;
        const size_t slash = step.rfind('/');
        const std::string parent = slash == 0 ? std::string("/") : step.substr(0, slash);
        platform::EntryFacts parentFacts;
        if (!platform::GetLinkFacts(parent, parentFacts) || parentFacts.kind != platform::EntryKind::Folder ||
            OthersMayChange(parentFacts, facts))
            return false;
        found.push_back(step);
        if (parent == "/") break;
        step = parent;
        facts = parentFacts;
    }
    known.insert(found.begin(), found.end());
    return true;
}

} // namespace

void SetFileRetryPause(int32_t milliseconds) {
    g_retryPause.store(milliseconds);
}

namespace packageinstall {

int32_t IntAttr(ZXMLItem& item, const ZHashedName& name, int32_t fallback) {
    if (!item.HasAttribute(name)) return fallback;
    return item.GetAttribute().ToInt();
}

ZString TextAttr(ZXMLItem& item, const ZHashedName& name) {
    return item.GetAttributeText(name);
}

ZString RequiredText(ZXMLItem& item, const ZHashedName& name) {
    return item.GetRequiredAttribute(name).ToString();
}

// Ten tries with a pause after each failure; the last failure shows up later
// as a file that cannot be opened.
void CreateFolderWithRetries(const ZString& folder) {
    for (int i = 0; i < 10; ++i) {
        try {
            CreatePath(folder);
            return;
        } catch (const ZException&) {
            PauseBeforeRetry();
        }
    }
}

void DeleteWithRetries(const ZString& path) {
    for (int i = 0; i < 10; ++i) {
        try {
            ZFile::Delete(path);
            return;
        } catch (const ZException&) {
            PauseBeforeRetry();
        }
    }
}

void RemoveIfEmpty(const ZString& folder) {
    try {
        if (ZFile::IsDirectory(folder)) ZFile::RemoveFolder(folder);
    } catch (const ZException&) {
        // A folder that still holds files stays, untouched.
    }
}

// Below an install folder nothing is made, written or removed through a
// link: a folder of the package swapped for a link to a folder elsewhere
// would carry the install, or the uninstall, out of the destination. The
// install folder itself may be a link (a user's choice); so may the file
// itself, which is replaced or unlinked, never written through.
std::string PathBytes(const ZString& path, int32_t n) {
    const ZTextRef ref = path.Ref();
    std::string bytes;
    bytes.resize((size_t)n);
    char* out = bytes.data();
    bool ascii = true;
    int32_t i = 0;
    if (ref.narrow) {
        const char* from = ref.Bytes();
        for (; i + 16 <= n && ascii; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            ascii = _mm_movemask_epi8(v) == 0;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
        }
        for (; i < n && ascii; ++i) {
            ascii = (uint8_t)from[i] < 0x80;
            out[i] = from[i];
        }
    } else {
        const ZChar* from = ref.Units();
        const __m128i high = _mm_set1_epi16((short)0xFF80);
        for (; i + 16 <= n && ascii; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 8));
            const __m128i over = _mm_and_si128(_mm_or_si128(a, b), high);
            ascii = _mm_movemask_epi8(_mm_cmpeq_epi16(over, _mm_setzero_si128())) == 0xFFFF;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
        }
        for (; i < n && ascii; ++i) {
            ascii = from[i] < 0x80;
            out[i] = (char)from[i];
        }
    }
    if (ascii) return bytes;
    return n == path.Length() ? path.ToStdString() : path.Left(n).ToStdString();
}

ZString LogLine(std::initializer_list<ZTextRef> parts) {
    int32_t length = 0;
    for (const ZTextRef& part : parts)
        length += std::max(part.length, 0);
    ZString line;
    line.Reserve(length);
    // Each part straight into the block: appending checked and grew it a part at a time.
    ZChar* out = line.WritableUnits();
    for (const ZTextRef& part : parts) {
        if (part.length <= 0) continue;
        if (part.narrow) {
            const char* bytes = part.Bytes();
            for (int32_t i = 0; i < part.length; ++i)
                out[i] = (ZChar)(uint8_t)bytes[i];
        } else {
            std::memcpy(out, part.Units(), sizeof(ZChar) * (size_t)part.length);
        }
        out += part.length;
    }
    line.SetLength(length);
    return line;
}

bool RefuseLinksBelow(const ZString& root, const ZString& path, bool includingLast,
                      std::set<std::string>* privateFolders) {
    // The root and a slash begin the path, looked at in place: this runs for every file.
    const ZTextRef rootText = root.Ref();
    const bool slashEnded = rootText.length > 0 && rootText.At(rootText.length - 1) == '/';
    const int32_t prefixLength = rootText.length + (slashEnded ? 0 : 1);
    if (path.Length() <= prefixLength || (!slashEnded && path.CharAt(rootText.length) != '/')) return false;
    const ZTextRef pathText = path.Ref();
    if (pathText.narrow == rootText.narrow) {
        const size_t unit = rootText.narrow ? 1 : sizeof(ZChar);
        if (std::memcmp(pathText.data, rootText.data, unit * (size_t)rootText.length) != 0) return false;
    } else {
        for (int32_t i = 0; i < rootText.length; ++i)
            if (pathText.At(i) != rootText.At(i)) return false;
    }
    int32_t end = includingLast ? path.Length() : path.FindLastChar('/');
    // A known folder's parents are all known: the file of a folder seen
    // before costs one look, not one a step.
    if (privateFolders && end >= prefixLength && privateFolders->count(PathBytes(path, end))) return true;
    bool lastIsFolder = false;
    for (int32_t i = prefixLength; i <= end; ++i) {
        if (i < end && path.CharAt(i) != '/') continue;
        const std::string stepPath = PathBytes(path, i);
        if (privateFolders && privateFolders->count(stepPath)) {
            lastIsFolder = true;
            continue;
        }
        platform::EntryFacts facts;
        const bool there = platform::GetLinkFacts(stepPath, facts);
        lastIsFolder = there && facts.kind == platform::EntryKind::Folder;
        if (lastIsFolder && privateFolders) NobodyElseCanSwap(stepPath, facts, *privateFolders);
        if (there && facts.kind == platform::EntryKind::Link)
            throw ZException(
                ZFormat(ZString("The folder {0} below the install folder {1} is a link; nothing is "
                                "installed or removed through it."),
                        path.Left(i), root),
                kZErrData);
    }
    return lastIsFolder;
}

// A package or record naming a place outside its destination is no package
// to install: it fails as a whole, before anything is written or removed.
void RefuseUnsafeEntryName(const ZString& name, const ZString& destination) {
    ZPathRefusal why = CheckRelativePath(name);
    if (why == ZPathRefusal::None) return;
    throw ZException(ZFormat(ZString("The package names the entry \"{0}\", which lies outside its "
                                     "destination: {1}"),
                             name, ZFormat(PathRefusalText(why), name, destination)),
                     kZErrRefused);
}

// Every "file" and "dir" name below the element, as PerformFileOperations
// will take it.
void RefuseEntriesOutside(ZXMLItem& element, const ZString& destination) {
    for (ZXMLItem* child = element.GetFirstSubItem(); child; child = child->GetNext()) {
        bool isDir = child->GetName().EqualsNoCase("dir");
        if (!isDir && !child->GetName().EqualsNoCase("file")) continue;
        ZString fileName = RequiredText(*child, "name");
        if (fileName.Length() == 0) fileName = GetFileName(RequiredText(element, "path"));
        RefuseUnsafeEntryName(fileName, destination);
        if (isDir) RefuseEntriesOutside(*child, destination);
    }
}

} // namespace packageinstall
