#pragma once
// Path texts: split and join paths without touching the file system (only
// GetCurrentDirectoryPath asks the system). See ZPath.cpp for the rules.

#include "base/ZString.h"

ZString MakeAbsolutePath(ZString path);
ZString GetCurrentDirectoryPath();
ZString CombinePath(ZString folder, ZString relative);
ZString GetFileName(ZString path);
ZString GetFileNameWithoutExtension(ZString path);
// The path without its file name's extension and that dot.
ZString GetPathWithoutExtension(ZString path);
ZString GetFileExtension(ZString path);
ZString GetFileDirectory(ZString path);
ZString ChangeFileExtension(ZString path, ZString extension);

// ---------------------------------------------------------------------------
// Confinement: the one rule that keeps a name taken from outside (a catalogue,
// a package, a record, a library) inside the folder it is meant for.

// Why a name or a relative path was refused; None when it was not.
enum class ZPathRefusal : uint8_t {
    None,
    Empty,            // "" (or a path with no name in it)
    Absolute,         // begins with '/'
    ParentStep,       // a ".." step
    CurrentStep,      // a "." step
    EmptyStep,        // "a//b", "a/" (a path's doubled or trailing '/')
    Separator,        // a '/' or '\' inside a single name
    ControlCharacter, // a character below 32 (zero included)
    TooLong,          // a step longer than a file name may be
    Link,             // a symbolic link on the way below the base folder
    Outside,          // the joined path does not lie below the base folder
    Relative,         // does not begin with '/' where an absolute path is wanted
};

// The longest step, in UTF-8 bytes, a file system takes.
constexpr int32_t kZMaxPathNameBytes = 255;

// How a single name treats dots: only the "." and ".." names are refused, or
// any ".." inside the name too (names that older records and readers split
// at "..").
enum class ZDotRule : uint8_t { StepsOnly, NoDoubleDot };

// One plain name of a folder entry: not empty, not "." or "..", no '/', '\' or
// control character, at most kZMaxPathNameBytes.
ZPathRefusal CheckPathName(const ZString& name, ZDotRule dots = ZDotRule::StepsOnly);
// Names joined by single '/' (no leading, doubled or trailing one), each a
// plain name as above except that '\' counts as an ordinary character when
// backslashAllowed is set.
ZPathRefusal CheckRelativePath(const ZString& path, bool backslashAllowed = false);
// How an absolute path treats its empty steps ("a//b", "a/") and "." steps:
// refused, or passed as the system passes them (a folder a user chose).
enum class ZStepRule : uint8_t { Strict, SystemSteps };
// An absolute path: '/' and then a relative path as above (the root alone is
// Empty). With SystemSteps, empty and "." steps pass and '\' is an ordinary
// character.
ZPathRefusal CheckAbsolutePath(const ZString& path, ZStepRule steps = ZStepRule::Strict);
inline bool IsPlainPathName(const ZString& name, ZDotRule dots = ZDotRule::StepsOnly) {
    return CheckPathName(name, dots) == ZPathRefusal::None;
}

// The error text of a refusal, with {0} for the refused path and {1} for the
// base folder (one text per reason; None gives an empty text).
ZString PathRefusalText(ZPathRefusal reason);

enum class ZLinkRule : uint8_t { FollowLinks, RefuseLinks };

// The base folder joined with a relative path that must stay below it. The
// path is checked with CheckRelativePath; with RefuseLinks every step that
// already exists below the base must be a real folder or file, not a link.
// Returns the reason and leaves target empty when refused.
ZPathRefusal TryConfinedJoin(const ZString& base, const ZString& relative, ZString& target,
                             ZLinkRule links = ZLinkRule::FollowLinks, bool backslashAllowed = false);
// As TryConfinedJoin; a refusal throws ZException (kZErrData) with
// PathRefusalText.
ZString ConfinedJoin(const ZString& base, const ZString& relative, ZLinkRule links = ZLinkRule::FollowLinks);
