/*
 * Rewrites help text by plain search and replace, without parsing it. ConvertHelpMarkupToHtml
 * applies a fixed table of tag pairs, and ReplaceIconTags separately drops icon tags and mends the
 * sentence they leave. Neither checks that opening and closing tags match.
 */
#include "docgen/ZHelpMarkup.h"

#include <cstring>

namespace {

struct MarkupStep {
    const char* markup;
    const char* html;
};

// In this order; no HTML text holds a markup text, so a second pass is idle.
constexpr MarkupStep kSteps[] = {
    {"<name>", "<span class=\"name\">"},
    {"</name>", "</span>"},
    {"<shortcut>", "<span class=\"shortcut\">"},
    {"</shortcut>", "</span>"},
    {"<shortcutnop>", "<span class=\"shortcutnop\">"},
    {"</shortcutnop>", "</span>"},
    {"<control>", "<span class=\"control\">"},
    {"</control>", "</span>"},
    {"<value>", "<span class=\"value\">"},
    {"</value>", "</span>"},
    {"<range>", "<span class=\"range\">"},
    {"</range>", "</span>"},
    {"<reference>", "<span class=\"reference\">"},
    {"</reference>", "</span>"},
    {"<symbol>", "<span class=\"symbol\">"},
    {"</symbol>", "</span>"},
    {"<example>", "<span class=\"example\">"},
    {"</example>", "</span>"},
    {"<cred>", "<span class=\"cred\">"},
    {"</cred>", "</span>"},
    {"<cblue>", "<span class=\"cblue\">"},
    {"</cblue>", "</span>"},
    {"<cgreen>", "<span class=\"cgreen\">"},
    {"</cgreen>", "</span>"},
    {"<module>", "<span class=\"module\">"},
    {"</module>", "</span>"},
    {"<p>", "<br />"},
    {"</p>", ""},
    {"<l1>", "<h3>"},
    {"</l1>", "</h3>"},
    {"<l2>", "<h2>"},
    {"</l2>", "</h2>"},
    {"<l3>", "<h2>"},
    {"</l3>", "</h2>"},
    {"<header1>", "<h3>"},
    {"</header1>", "</h3>"},
    {"<header2>", "<h2>"},
    {"</header2>", "</h2>"},
};

bool IsCapitalOrDigit(ZChar c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

ZString ConvertHelpMarkupToHtml(ZString text) {
    // The angle brackets belong to each search text, so the entry for shortcut does not match the
    // start of shortcutnop.
    for (const MarkupStep& step : kSteps)
        text.Replace(ZTextRef(step.markup, (int32_t)std::strlen(step.markup)),
                     ZTextRef(step.html, (int32_t)std::strlen(step.html)), false);
    return text;
}

int32_t FindIconTag(const ZString& text) {
    return text.FindNoCase(ZString("<img icon"));
}

void ReplaceIconTags(ZString& text) {
    // Each pass removes at least the nine characters of the tag's start and inserts at most four,
    // so the text shrinks and the loop ends even though it searches from the start again.
    for (int32_t at = FindIconTag(text); at >= 0; at = FindIconTag(text)) {
        const int32_t end = text.FindChar('>', at);
        if (end < 0) {
            // Nothing closes the tag: it runs to the end of the text.
            text.Remove(at, text.Length() - at);
            return;
        }
        text.Remove(at, end - at + 1);
        int32_t next = at;
        while (next < text.Length() && text[next] <= 32)
            ++next;
        // An icon before " opens the list" leaves "This opens the list", while one before " Mute
        // is on" leaves that text alone. A tag at the very end also becomes "This". The word goes
        // in ahead of the skipped blanks, which then separate it from the next word.
        if (next >= text.Length() || !IsCapitalOrDigit(text[next])) text.Insert(at, ZString("This"));
    }
}
