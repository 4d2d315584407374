/*
 * Turns a page name into a full address on the maker's site, or into an empty string when
 * IsPlainPageName rejects it.
 */
#include "app/ZWebPages.h"

#include "gui/system/ZGlobalSettings.h"
#include "io/ZLog.h"

bool IsPlainPageName(const ZString& name) {
    if (name.IsEmpty() || name.Find(ZString("://")) >= 0) return false;
    for (int32_t i = 0; i < name.Length(); ++i)
        if (name[i] <= ' ' || name[i] == 0x7F) return false;
    return true;
}

ZString MakerPageAddress(const ZString& page, const char* what) {
    int32_t start = 0;
    // Leading slashes go before the check, so "//a/b" becomes "a/b" and the join below puts
    // exactly one slash before it when the site address ends in at most one.
    while (start < page.Length() && page[start] == '/')
        ++start;
    const ZString tail = page.Mid(start, page.Length() - start);
    if (!IsPlainPageName(tail)) {
        WriteLogLine(ZString("Web page not opened, the ") + ZString::FromNarrow(what) +
                     ZString(" is no plain page name: ") + QuotedForLog(page));
        return ZString();
    }
    ZString address = GlobalSettings().makerWebAddress;
    if (!address.IsEmpty() && address[address.Length() - 1] != '/') address = address + ZString("/");
    return address + tail;
}
