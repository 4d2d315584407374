#pragma once
// ZStringBuilder: collects characters for one target string and appends them
// in blocks, sparing the target a reallocation per character. Flushed when it
// goes out of scope.

#include "base/ZString.h"

class ZStringBuilder {
public:
    static constexpr int32_t kBlock = 255;

    explicit ZStringBuilder(ZString& target) : target_(target) {}
    ZStringBuilder(const ZStringBuilder&) = delete;
    ZStringBuilder& operator=(const ZStringBuilder&) = delete;
    ~ZStringBuilder() { Flush(); }

    void AddChar(ZChar ch) {
        buffer_[count_++] = ch;
        if (count_ >= kBlock) Flush();
    }
    // Each character of the text; a literal's bytes are widened.
    void AddString(const ZTextRef& text);
    void Flush() {
        if (count_ > 0) target_.AppendWide(buffer_, count_);
        count_ = 0;
    }

private:
    ZString& target_;
    ZChar buffer_[256];
    int32_t count_ = 0;
};
