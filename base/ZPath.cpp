// Path rules of this system:
// - '/' is the only separator; '\' is an ordinary name character and is never
//   converted.
// - A path beginning with '/' is absolute; the root "/" stays "/" (it never
//   loses its separator, and parent steps at the root stay at the root).
// - Texts with a drive (a letter and ':', as in "C:/...") are kept as plain
//   text: they count as absolute and "C:/" trims to "C:", so documents that carry them still
//   combine and split the same way.
// - Relative paths resolve against the current folder.
// - These functions only handle text. Which file on disk a name means is
//   decided by exact comparison (the file system is case-sensitive); names
//   inside documents keep their case-insensitive rules elsewhere.

#include "base/ZPath.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

bool IsRoot(const ZString& s) {
    return s.Length() == 1 && s.CharAt(0) == '/';
}

bool StartsWithParentStep(const ZString& s) {
    return s.CharAt(0) == '.' && s.CharAt(1) == '.' && (s.Length() == 2 || s.CharAt(2) == '/');
}

void DropParentStep(ZString& relative) {
    relative.Remove(0, relative.Length() == 2 ? 2 : 3);
}

} // namespace

ZString GetCurrentDirectoryPath() {
    std::vector<char> buffer(1024);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) break;
        if (errno != ERANGE) return ZString(); // the folder is gone or unreadable
        buffer.resize(buffer.size() * 2);
    }
    return MakeAbsolutePath(ZString::FromUTF8(buffer.data()));
}

ZString MakeAbsolutePath(ZString path) {
    if (path.IsEmpty()) return path;
    ZChar c0 = path.CharAt(0);
    bool drive = ((c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z')) && path.CharAt(1) == ':';
    bool absolute = c0 == '/' || drive;
    if (!absolute) {
        ZString cwd = GetCurrentDirectoryPath();
        if (!IsRoot(cwd)) cwd.AppendChar('/');
        cwd.Append(path);
        path = cwd;
    }
    if (path.Length() > 1 && path.CharAt(path.Length() - 1) == '/') path.Remove(path.Length() - 1, 1);
    return path;
}

ZString CombinePath(ZString folder, ZString relative) {
    if (folder.IsEmpty()) return relative;
    if (relative.IsEmpty() || IsRoot(relative)) return folder;
    if (folder.CharAt(folder.Length() - 1) != '/') folder.AppendChar('/');
    if (relative.CharAt(0) == '/') relative.Remove(0, 1);
    while (StartsWithParentStep(relative)) {
        if (IsRoot(folder)) {
            DropParentStep(relative); // the root's parent is the root
            continue;
        }
        int32_t n = folder.Length();
        if (n < 2) break;
        if (n > 2 && folder.CharAt(n - 2) == '.' && folder.CharAt(n - 3) == '.' &&
            (n == 3 || folder.CharAt(n - 4) == '/'))
            break; // the folder already ends in a parent step
        DropParentStep(relative);
        int32_t cut = folder.FindLastChar('/', n - 2);
        if (cut >= 0)
            folder.Remove(cut + 1, n);
        else
            folder.Clear();
    }
    folder.Append(relative);
    return folder;
}

ZString GetFileName(ZString path) {
    int32_t s = path.FindLastChar('/');
    return s < 0 ? path : path.Mid(s + 1, path.Length());
}

ZString GetFileNameWithoutExtension(ZString path) {
    ZString name = GetFileName(path);
    int32_t d = name.FindLastChar('.');
    return d < 0 ? name : name.Left(d);
}

ZString GetPathWithoutExtension(ZString path) {
    const int32_t s = path.FindLastChar('/');
    const int32_t d = path.FindLastChar('.');
    return d > s ? path.Left(d) : path;
}

ZString GetFileExtension(ZString path) {
    ZString name = GetFileName(path);
    int32_t d = name.FindLastChar('.');
    return d < 0 ? ZString() : name.Mid(d + 1, name.Length());
}

ZString GetFileDirectory(ZString path) {
    int32_t s = path.FindLastChar('/');
    if (s < 0) return ZString();
    if (s == 0) return ZString("/"); // a file in the root
    return path.Left(s);
}

ZString ChangeFileExtension(ZString path, ZString extension) {
    int32_t s = path.FindLastChar('/');
    int32_t d = path.FindLastChar('.');
    if (d < std::max(s, 0)) { // the name has no '.'
        path.AppendChar('.');
    } else {
        path.Remove(d + 1, path.Length());
    }
    path.Append(extension);
    return path;
}
