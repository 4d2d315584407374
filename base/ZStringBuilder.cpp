#include "base/ZStringBuilder.h"

#include <string>

void ZStringBuilder::AddString(const ZTextRef& text) {
    ZTextRef own = target_.Ref();
    const char* begin = (const char*)own.data;
    const char* end = begin + (own.narrow ? 1 : 2) * (size_t)own.length;
    const char* at = (const char*)text.data;
    if (text.length > 0 && at >= begin && at <= end) {
        // The target's own text: a flush may move it, so read a copy.
        std::u16string copy((size_t)text.length, u'\0');
        for (int32_t i = 0; i < text.length; ++i)
            copy[(size_t)i] = text.At(i);
        AddString(ZTextRef(copy.data(), text.length));
        return;
    }
    for (int32_t i = 0; i < text.length; ++i)
        AddChar(text.At(i));
}
