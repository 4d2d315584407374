// The confinement rule: every name or relative path that comes from outside
// and becomes part of a file path is checked here, so the callers refuse the
// same things for the same reasons.

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "platform/kernel/Files.h"

namespace {

// The UTF-8 length of the characters [from, to) of a text.
int32_t Utf8Bytes(const ZString& text, int32_t from, int32_t to) {
    int32_t bytes = 0;
    for (int32_t i = from; i < to; ++i) {
        ZChar c = text.CharAt(i);
        // Surrogates count 2 bytes each, so a pair comes to the 4 bytes its character takes in
        // UTF-8.
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : (c >= 0xD800 && c < 0xE000) ? 2 : 3;
    }
    return bytes;
}

// One step [from, to) of a path; '/' never occurs inside it.
ZPathRefusal CheckStep(const ZString& text, int32_t from, int32_t to, bool backslashAllowed) {
    int32_t n = to - from;
    if (n == 0) return ZPathRefusal::EmptyStep;
    // Only a step that is exactly "." or ".." is refused here; ".a" and "..." go on to the
    // character checks.
    if (text.CharAt(from) == '.') {
        if (n == 1) return ZPathRefusal::CurrentStep;
        if (n == 2 && text.CharAt(from + 1) == '.') return ZPathRefusal::ParentStep;
    }
    for (int32_t i = from; i < to; ++i) {
        ZChar c = text.CharAt(i);
        if (c < 32) return ZPathRefusal::ControlCharacter;
        if (c == '\\' && !backslashAllowed) return ZPathRefusal::Separator;
    }
    // The limit is in bytes, not characters: 100 characters of 3 bytes each make 300 and are
    // refused.
    if (Utf8Bytes(text, from, to) > kZMaxPathNameBytes) return ZPathRefusal::TooLong;
    return ZPathRefusal::None;
}

// A path for which GetLinkFacts returns false counts as no link, so the walk in PassesThroughLink
// goes on past it.
bool IsLink(const ZString& path) {
    platform::EntryFacts facts;
    return platform::GetLinkFacts(path.ToStdString(), facts) && facts.kind == platform::EntryKind::Link;
}

// With RefuseLinks: no step of relative that exists below base is a link.
bool PassesThroughLink(const ZString& base, const ZString& relative) {
    // The path grows by one step per round: base "/data" with "a/b" tests "/data/a" and then
    // "/data/a/b". The base itself is not tested, so it may be a link.
    ZString path = base;
    int32_t start = 0;
    for (int32_t i = 0; i <= relative.Length(); ++i) {
        if (i < relative.Length() && relative.CharAt(i) != '/') continue;
        path = CombinePath(path, relative.Mid(start, i - start));
        if (IsLink(path)) return true;
        start = i + 1;
    }
    return false;
}

} // namespace

ZPathRefusal CheckPathName(const ZString& name, ZDotRule dots) {
    if (name.IsEmpty()) return ZPathRefusal::Empty;
    // CheckStep relies on its caller to have dealt with '/', so the separator is looked for first;
    // "a/b" gives Separator here.
    if (name.FindChar('/') >= 0) return ZPathRefusal::Separator;
    ZPathRefusal step = CheckStep(name, 0, name.Length(), false);
    // Catches a ".." inside a longer name such as "a..b", which CheckStep lets through.
    if (step == ZPathRefusal::None && dots == ZDotRule::NoDoubleDot && name.Find(ZTextRef("..")) >= 0)
        return ZPathRefusal::ParentStep;
    return step;
}

ZPathRefusal CheckRelativePath(const ZString& path, bool backslashAllowed) {
    if (path.IsEmpty()) return ZPathRefusal::Empty;
    if (path.CharAt(0) == '/') return ZPathRefusal::Absolute;
    int32_t start = 0;
    // Running i up to the length itself closes the last step, which has no '/' after it. For "a/"
    // the round at i = 2 checks the empty range [2, 2) and gives EmptyStep.
    for (int32_t i = 0; i <= path.Length(); ++i) {
        if (i < path.Length() && path.CharAt(i) != '/') continue;
        ZPathRefusal step = CheckStep(path, start, i, backslashAllowed);
        if (step != ZPathRefusal::None) return step;
        start = i + 1;
    }
    return ZPathRefusal::None;
}

ZPathRefusal CheckAbsolutePath(const ZString& path, ZStepRule steps) {
    if (path.IsEmpty()) return ZPathRefusal::Empty;
    if (path.CharAt(0) != '/') return ZPathRefusal::Relative;
    ZString below = path.Mid(1, path.Length());
    // For the root alone, below is empty, which gives Empty here; the SystemSteps loop sees one
    // empty step instead and lets it pass.
    if (steps == ZStepRule::Strict) return CheckRelativePath(below);
    int32_t start = 0;
    for (int32_t i = 0; i <= below.Length(); ++i) {
        if (i < below.Length() && below.CharAt(i) != '/') continue;
        ZPathRefusal step = CheckStep(below, start, i, true);
        start = i + 1;
        // A ".." step, a control character and an overlong name are still refused under
        // SystemSteps.
        if (step != ZPathRefusal::None && step != ZPathRefusal::EmptyStep &&
            step != ZPathRefusal::CurrentStep)
            return step;
    }
    return ZPathRefusal::None;
}

ZString PathRefusalText(ZPathRefusal reason) {
    switch (reason) {
    case ZPathRefusal::None:
        return ZString();
    case ZPathRefusal::Empty:
        return ZString("The path \"{0}\" names nothing inside {1}.");
    case ZPathRefusal::Absolute:
        return ZString("The path \"{0}\" is absolute; it must lie inside {1}.");
    case ZPathRefusal::ParentStep:
        return ZString("The path \"{0}\" climbs out of {1} with a \"..\" step.");
    case ZPathRefusal::CurrentStep:
        return ZString("The path \"{0}\" has a \".\" step.");
    case ZPathRefusal::EmptyStep:
        return ZString("The path \"{0}\" has an empty step.");
    case ZPathRefusal::Separator:
        return ZString("The name \"{0}\" holds a separator.");
    case ZPathRefusal::ControlCharacter:
        return ZString("The path \"{0}\" holds a control character.");
    case ZPathRefusal::TooLong:
        return ZString("The path \"{0}\" has a name longer than a file name may be.");
    case ZPathRefusal::Link:
        return ZString("The path \"{0}\" passes through a link inside {1}.");
    case ZPathRefusal::Outside:
        return ZString("The path \"{0}\" leaves the folder {1}.");
    case ZPathRefusal::Relative:
        return ZString("The path \"{0}\" is not absolute.");
    }
    return ZString();
}

ZPathRefusal TryConfinedJoin(const ZString& base, const ZString& relative, ZString& target, ZLinkRule links,
                             bool backslashAllowed) {
    // Emptied first so that every refusal below leaves it empty; target must therefore be a
    // different object from base and relative, which are read afterwards.
    target.Clear();
    ZPathRefusal reason = CheckRelativePath(relative, backslashAllowed);
    if (reason != ZPathRefusal::None) return reason;
    ZString joined = CombinePath(base, relative);
    // The prefix ends in '/', so base "/data" does not accept "/database/x". An empty base gives
    // the prefix "/", which the joined path, having no leading '/', fails to match, so it is
    // refused as Outside.
    ZString prefix = base;
    if (prefix.IsEmpty() || prefix.CharAt(prefix.Length() - 1) != '/') prefix.AppendChar('/');
    if (joined.Length() <= prefix.Length() || joined.Left(prefix.Length()) != prefix)
        return ZPathRefusal::Outside;
    // Comes after the step check, so the walk meets only plain names and CombinePath has no parent
    // steps to resolve.
    if (links == ZLinkRule::RefuseLinks && PassesThroughLink(base, relative)) return ZPathRefusal::Link;
    target = joined;
    return ZPathRefusal::None;
}

ZString ConfinedJoin(const ZString& base, const ZString& relative, ZLinkRule links) {
    ZString target;
    // backslashAllowed keeps its default here, so a '\' in relative is refused.
    ZPathRefusal reason = TryConfinedJoin(base, relative, target, links);
    if (reason != ZPathRefusal::None)
        throw ZException(ZFormat(PathRefusalText(reason), relative, base), kZErrData);
    return target;
}
