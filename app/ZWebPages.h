#pragma once
// The pages of the maker's web site that the plug-in and addon items open:
// the site's address followed by a page name from the catalogue.

#include "base/ZString.h"

// A page name goes to the desktop's handler after the site's address: it
// must not break out of the address or start another one (no blanks, no
// control characters, no "://").
bool IsPlainPageName(const ZString& name);

// The site's address joined with the page by one '/'; empty, and logged
// with what the page belongs to, when the page is no plain page name.
ZString MakerPageAddress(const ZString& page, const char* what);
