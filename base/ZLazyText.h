#pragma once
// ZLazyText: a text held by many objects that mostly never get one (a
// control's help or caption text, a list item's free text): one pointer while
// empty. Reads see a ZString; an empty one is the shared empty text.

#include <memory>
#include <string>

#include "base/ZString.h"

class ZLazyText {
public:
    ZLazyText() = default;
    ZLazyText(const ZLazyText&) = delete;
    ZLazyText& operator=(const ZLazyText&) = delete;

    ZLazyText& operator=(const ZString& text) {
        if (text.IsEmpty())
            text_.reset();
        else if (text_)
            *text_ = text;
        else
            text_ = std::make_unique<ZString>(text);
        return *this;
    }

    const ZString& Get() const { return text_ ? *text_ : Empty(); }
    operator const ZString&() const { return Get(); }

    bool IsEmpty() const { return !text_; }
    void Clear() { text_.reset(); }
    int32_t Length() const { return text_ ? text_->Length() : 0; }
    std::string ToStdString() const { return Get().ToStdString(); }
    bool Equals(const ZTextRef& other) const { return Get().Equals(other); }
    int32_t Find(const ZTextRef& sub, int32_t start = 0) const { return Get().Find(sub, start); }
    ZString Left(int32_t count) const { return Get().Left(count); }

private:
    static const ZString& Empty() {
        static const ZString empty;
        return empty;
    }

    std::unique_ptr<ZString> text_;
};

inline bool operator==(const ZLazyText& a, const ZString& b) {
    return a.Get().Equals(b);
}
inline bool operator!=(const ZLazyText& a, const ZString& b) {
    return !a.Get().Equals(b);
}
inline std::ostream& operator<<(std::ostream& os, const ZLazyText& text) {
    return os << text.Get();
}
