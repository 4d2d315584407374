/*
 * Turns fixed words, such as the names of icons, cursors, languages and control types, into their
 * index in a constant list. The position of a string in its array is the number handed out, so
 * reordering an array changes what callers get. A lookup function per list searches a static table
 * made from the array and passes through Lookup, which gives the list's fallback index for an
 * empty or unknown name. The rows of kLists join each array with a keyword, its length, its
 * fallback and its lookup function, so that a list can also be found by keyword at run time.
 */
#include "values/ZNameLists.h"

#include <cstring>
#include <iterator>

#include "base/ZStringMap.h"

namespace {

// The names, in index order. The two last cursors have no name: no text
// selects them.
const char* const kStdIcons[138] = {
    "left",       "right",          "up",           "down",          "leftthin",
    "rightthin",  "upthin",         "downthin",     "righttriangle", "lefttriangle",
    "uptriangle", "downtriangle",   "add",          "delete",        "duplicate",
    "report",     "list",           "eye",          "rotate-left",   "rotate-right",
    "reorder",    "sort",           "sortdown",     "minus",         "mul",
    "div",        "close",          "maximize",     "unmaximize",    "minimize",
    "help",       "collapse",       "collapseh",    "fullscreen",    "showpopup",
    "load",       "save",           "saveas",       "download",      "upload",
    "export",     "import",         "directory",    "directoryup",   "drive",
    "ok",         "cancel",         "enable",       "pencil",        "selector",
    "eraser",     "hand",           "aim",          "arrow",         "undo",
    "redo",       "snaphorizontal", "snapvertical", "grid",          "fadeout",
    "fadein",     "lock",           "unlock",       "clipboardcopy", "clipboardpaste",
    "play",       "mute",           "pause",        "record",        "start",
    "stop",       "repeat",         "rewindleft",   "rewindright",   "nextsong",
    "prevsong",   "input",          "sidechain",    "output",        "invertphase",
    "panic",      "sound",          "zoomin",       "zoomout",       "zoomdefault",
    "parallel",   "serial",         "swap",         "feedback",      "bullet1",
    "bullet2",    "bullet3",        "checkboxoff",  "checkboxon",    "checkboxgrayed",
    "www",        "mail",           "message",      "phone",         "video",
    "audio",      "midi",           "facebook",     "twitter",       "youtube",
    "thumbup",    "thumbdown",      "starfull",     "starempty",     "heartfull",
    "heartempty", "presets",        "randomize",    "process",       "settings",
    "menu",       "reset",          "meters",       "metervu",       "analyse",
    "normalize",  "search",         "dragndrop",    "keyboard",      "tap",
    "eq",         "graph",          "clock",        "layout",        "morphing",
    "network",    "link",           "bypass",       "user",          "signal",
    "pin",        "bell",           "stepsequencer"};
// The explicit length here and on the other arrays makes an extra string a compile error, while a
// missing one still compiles and leaves a null pointer in the last place. Change the length
// together with the strings.
const char* const kStdBitmaps[5] = {"yes", "no", "notice", "question", "exclamation"};
// All sixteen places count in the table and in the kLists row, although the named ones run only
// from "arrow" at 0 to "hollow" at 13. Giving a name to place 14 or 15 would make it selectable
// without moving the others.
const char* const kStdCursors[16] = {"arrow",   "wait",   "cross",     "ibeam", "link", "no",
                                     "pen",     "eraser", "selection", "move",  "size", "arrowud",
                                     "arrowlr", "hollow", "",          ""};
// Index 0, "normal", is also the fallback of this list. The large sizes run on from 4 to 7, so
// "large3" is 6.
const char* const kStdFonts[8] = {"normal", "bold",   "italic", "small",
                                  "large1", "large2", "large3", "large4"};
// The fallback of this list is 1, "shape", and not the first entry. Moving "shape" means changing
// the 1 in GetColorTargetIndex and in the stdcolor row of kLists as well.
const char* const kColorTargets[5] = {"text", "shape", "red", "green", "blue"};
// "Center" has to stay in the middle, at 1, because that is the fallback; "Left" is 0 and "Right"
// is 2.
const char* const kHorizontalAligns[3] = {"Left", "Center", "Right"};
// Kept apart from the horizontal names because only "Center" is common to both: looked up among
// the horizontal ones, "Top" would miss and give 1 instead of 0.
const char* const kVerticalAligns[3] = {"Top", "Center", "Bottom"};
// The place in the list is the number of the language: "Default" is 0, "C" is 1, "English" is 31
// and "Nynorsk" is 141. The order is not strictly alphabetical, since "Nynorsk" follows "Zulu",
// and a new name belongs at the end in the same way. Inserting one before "Dutch" would move every
// later number up by one, and the fallback 31 would then mean "Dutch".
const char* const kLanguages[142] = {
    "Default",     "C",          "Abkhazian",   "Afan",      "Afar",          "Afrikaans",
    "Albanian",    "Amharic",    "Arabic",      "Armenian",  "Assamese",      "Aymara",
    "Azerbaijani", "Bashkir",    "Basque",      "Bengali",   "Bhutani",       "Bihari",
    "Bislama",     "Breton",     "Bulgarian",   "Burmese",   "Byelorussian",  "Cambodian",
    "Catalan",     "Chinese",    "Corsican",    "Croatian",  "Czech",         "Danish",
    "Dutch",       "English",    "Esperanto",   "Estonian",  "Faroese",       "Fiji",
    "Finnish",     "French",     "Frisian",     "Gaelic",    "Galician",      "Georgian",
    "German",      "Greek",      "Greenlandic", "Guarani",   "Gujarati",      "Hausa",
    "Hebrew",      "Hindi",      "Hungarian",   "Icelandic", "Indonesian",    "Interlingua",
    "Interlingue", "Inuktitut",  "Inupiak",     "Irish",     "Italian",       "Japanese",
    "Javanese",    "Kannada",    "Kashmiri",    "Kazakh",    "Kinyarwanda",   "Kirghiz",
    "Korean",      "Kurdish",    "Kurundi",     "Laothian",  "Latin",         "Latvian",
    "Lingala",     "Lithuanian", "Macedonian",  "Malagasy",  "Malay",         "Malayalam",
    "Maltese",     "Maori",      "Marathi",     "Moldavian", "Mongolian",     "Nauru",
    "Nepali",      "Norwegian",  "Occitan",     "Oriya",     "Pashto",        "Persian",
    "Polish",      "Portuguese", "Punjabi",     "Quechua",   "RhaetoRomance", "Romanian",
    "Russian",     "Samoan",     "Sangho",      "Sanskrit",  "Serbian",       "SerboCroatian",
    "Sesotho",     "Setswana",   "Shona",       "Sindhi",    "Singhalese",    "Siswati",
    "Slovak",      "Slovenian",  "Somali",      "Spanish",   "Sundanese",     "Swahili",
    "Swedish",     "Tagalog",    "Tajik",       "Tamil",     "Tatar",         "Telugu",
    "Thai",        "Tibetan",    "Tigrinya",    "Tonga",     "Tsonga",        "Turkish",
    "Turkmen",     "Twi",        "Uigur",       "Ukrainian", "Urdu",          "Uzbek",
    "Vietnamese",  "Volapuk",    "Welsh",       "Wolof",     "Xhosa",         "Yiddish",
    "Yoruba",      "Zhuang",     "Zulu",        "Nynorsk"};
// The number of a country is its place here, from "Default" at 0 and "Afghanistan" at 1 to
// "Zimbabwe" at 240. The strings are not sorted as spelled: "IvoryCoast" stands between
// "CostaRica" and "Croatia", and "BritishVirginIslands" follows "VietNam". Sorting them would
// renumber countries, and a binary search over the array could miss names that are there. They are
// written without blanks, some shortened ("StLucia") and some in full ("SaintKittsAndNevis").
const char* const kCountries[241] = {"Default",
                                     "Afghanistan",
                                     "Albania",
                                     "Algeria",
                                     "AmericanSamoa",
                                     "Andorra",
                                     "Angola",
                                     "Anguilla",
                                     "Antarctica",
                                     "AntiguaAndBarbuda",
                                     "Argentina",
                                     "Armenia",
                                     "Aruba",
                                     "Australia",
                                     "Austria",
                                     "Azerbaijan",
                                     "Bahamas",
                                     "Bahrain",
                                     "Bangladesh",
                                     "Barbados",
                                     "Belarus",
                                     "Belgium",
                                     "Belize",
                                     "Benin",
                                     "Bermuda",
                                     "Bhutan",
                                     "Bolivia",
                                     "BosniaAndHerzegowina",
                                     "Botswana",
                                     "BouvetIsland",
                                     "Brazil",
                                     "BritishIndianOceanTerritory",
                                     "BruneiDarussalam",
                                     "Bulgaria",
                                     "BurkinaFaso",
                                     "Burundi",
                                     "Cambodia",
                                     "Cameroon",
                                     "Canada",
                                     "CapeVerde",
                                     "CaymanIslands",
                                     "CentralAfricanRepublic",
                                     "Chad",
                                     "Chile",
                                     "China",
                                     "ChristmasIsland",
                                     "CocosIslands",
                                     "Colombia",
                                     "Comoros",
                                     "DemocraticRepublicOfCongo",
                                     "PeoplesRepublicOfCongo",
                                     "CookIslands",
                                     "CostaRica",
                                     "IvoryCoast",
                                     "Croatia",
                                     "Cuba",
                                     "Cyprus",
                                     "CzechRepublic",
                                     "Denmark",
                                     "Djibouti",
                                     "Dominica",
                                     "DominicanRepublic",
                                     "EastTimor",
                                     "Ecuador",
                                     "Egypt",
                                     "ElSalvador",
                                     "EquatorialGuinea",
                                     "Eritrea",
                                     "Estonia",
                                     "Ethiopia",
                                     "FalklandIslands",
                                     "FaroeIslands",
                                     "Fiji",
                                     "Finland",
                                     "France",
                                     "MetropolitanFrance",
                                     "FrenchGuiana",
                                     "FrenchPolynesia",
                                     "FrenchSouthernTerritories",
                                     "Gabon",
                                     "Gambia",
                                     "Georgia",
                                     "Germany",
                                     "Ghana",
                                     "Gibraltar",
                                     "Greece",
                                     "Greenland",
                                     "Grenada",
                                     "Guadeloupe",
                                     "Guam",
                                     "Guatemala",
                                     "Guinea",
                                     "GuineaBissau",
                                     "Guyana",
                                     "Haiti",
                                     "HeardAndMcDonaldIslands",
                                     "Honduras",
                                     "HongKong",
                                     "Hungary",
                                     "Iceland",
                                     "India",
                                     "Indonesia",
                                     "Iran",
                                     "Iraq",
                                     "Ireland",
                                     "Israel",
                                     "Italy",
                                     "Jamaica",
                                     "Japan",
                                     "Jordan",
                                     "Kazakhstan",
                                     "Kenya",
                                     "Kiribati",
                                     "DemocraticRepublicOfKorea",
                                     "RepublicOfKorea",
                                     "Kuwait",
                                     "Kyrgyzstan",
                                     "Lao",
                                     "Latvia",
                                     "Lebanon",
                                     "Lesotho",
                                     "Liberia",
                                     "LibyanArabJamahiriya",
                                     "Liechtenstein",
                                     "Lithuania",
                                     "Luxembourg",
                                     "Macau",
                                     "Macedonia",
                                     "Madagascar",
                                     "Malawi",
                                     "Malaysia",
                                     "Maldives",
                                     "Mali",
                                     "Malta",
                                     "MarshallIslands",
                                     "Martinique",
                                     "Mauritania",
                                     "Mauritius",
                                     "Mayotte",
                                     "Mexico",
                                     "Micronesia",
                                     "Moldova",
                                     "Monaco",
                                     "Mongolia",
                                     "Montserrat",
                                     "Morocco",
                                     "Mozambique",
                                     "Myanmar",
                                     "Namibia",
                                     "Nauru",
                                     "Nepal",
                                     "Netherlands",
                                     "NetherlandsAntilles",
                                     "NewCaledonia",
                                     "NewZealand",
                                     "Nicaragua",
                                     "Niger",
                                     "Nigeria",
                                     "Niue",
                                     "NorfolkIsland",
                                     "NorthernMarianaIslands",
                                     "Norway",
                                     "Oman",
                                     "Pakistan",
                                     "Palau",
                                     "PalestinianTerritory",
                                     "Panama",
                                     "PapuaNewGuinea",
                                     "Paraguay",
                                     "Peru",
                                     "Philippines",
                                     "Pitcairn",
                                     "Poland",
                                     "Portugal",
                                     "PuertoRico",
                                     "Qatar",
                                     "Reunion",
                                     "Romania",
                                     "RussianFederation",
                                     "Rwanda",
                                     "SaintKittsAndNevis",
                                     "StLucia",
                                     "StVincentAndTheGrenadines",
                                     "Samoa",
                                     "SanMarino",
                                     "SaoTomeAndPrincipe",
                                     "SaudiArabia",
                                     "Senegal",
                                     "Seychelles",
                                     "SierraLeone",
                                     "Singapore",
                                     "Slovakia",
                                     "Slovenia",
                                     "SolomonIslands",
                                     "Somalia",
                                     "SouthAfrica",
                                     "SouthGeorgiaAndTheSouthSandwichIslands",
                                     "Spain",
                                     "SriLanka",
                                     "StHelena",
                                     "StPierreAndMiquelon",
                                     "Sudan",
                                     "Suriname",
                                     "SvalbardAndJanMayenIslands",
                                     "Swaziland",
                                     "Sweden",
                                     "Switzerland",
                                     "SyrianArabRepublic",
                                     "Taiwan",
                                     "Tajikistan",
                                     "Tanzania",
                                     "Thailand",
                                     "Togo",
                                     "Tokelau",
                                     "Tonga",
                                     "TrinidadAndTobago",
                                     "Tunisia",
                                     "Turkey",
                                     "Turkmenistan",
                                     "TurksAndCaicosIslands",
                                     "Tuvalu",
                                     "Uganda",
                                     "Ukraine",
                                     "UnitedArabEmirates",
                                     "UnitedKingdom",
                                     "UnitedStates",
                                     "UnitedStatesMinorOutlyingIslands",
                                     "Uruguay",
                                     "Uzbekistan",
                                     "Vanuatu",
                                     "VaticanCityState",
                                     "Venezuela",
                                     "VietNam",
                                     "BritishVirginIslands",
                                     "USVirginIslands",
                                     "WallisAndFutunaIslands",
                                     "WesternSahara",
                                     "Yemen",
                                     "Yugoslavia",
                                     "Zambia",
                                     "Zimbabwe"};
// The names climb from the least to the most urgent, so a larger index means a higher priority:
// "Idle" is 0, "Normal" is 3 and "Critical" is 6. The length 7 appears again in the type that
// GetThreadPriorityNames returns.
const char* const kThreadPriorities[7] = {"Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"};
// "window" at 2 is the fallback, so the first three places are tied to the 2 in
// GetControlTypeIndex and in the controltype row. The strings stand in rows of five, which helps
// to count: "knob" ends the third row and is 14, and "menubar" is 24.
const char* const kControlTypes[25] = {"empty",      "nobackground", "window",   "panel",    "control",
                                       "display",    "editor",       "static",   "button",   "captionbutton",
                                       "checkbox",   "tracker",      "vtracker", "rotator",  "knob",
                                       "hscrollbar", "vscrollbar",   "edit",     "switcher", "value",
                                       "selector",   "progressbar",  "tabset",   "menu",     "menubar"};
// An index has a meaning only together with its list: "normal" is 2 here but 0 among the fonts.
const char* const kCaptionTypes[4] = {"none", "small", "normal", "large"};
// "yes" and "no" are 3 and 4 here but 0 and 1 in kStdBitmaps, so a result of one list cannot serve
// as an index into the other.
const char* const kModalValues[5] = {"none", "ok", "cancel", "yes", "no"};
// There are three states, so the index is not a truth value: "grayed" is 2 and would pass a plain
// nonzero test along with "on".
const char* const kCheckboxStates[3] = {"off", "on", "grayed"};

// The common end of the lookups: a hit gives the place in the list, and anything else gives the
// fallback. The caller therefore gets no sign of a miss. For the control types, "window" and a
// word that is not in the list both give 2.
template <int N> int32_t Lookup(const ZNameLookupTable<N>& table, const ZString& name, int32_t fallback) {
    // An empty name is settled before the search, so a list entry without a name cannot be picked
    // by an empty text.
    if (name.IsEmpty()) return fallback;
    const int32_t index = table.Find(name);
    // Zero is a real hit, so only a negative index counts as a miss: "text" among the color
    // targets gives 0, while an unknown word gives 1.
    return index < 0 ? fallback : index;
}

// One table per list (not per list length), built on its first lookup.
#define TZ_LOOKUP(names, name, fallback)                                                                     \
    static const ZNameLookupTable<(int)std::size(names)> table(names);                                       \
    return Lookup(table, name, fallback)

} // namespace

// Gives 0, "left", for an unknown icon. The two aliases are resolved by calling this function
// again with the name the list uses; those names match neither alias test, so the recursion ends
// after one more call. The aliases are not entries of kStdIcons, so code that walks the stdicon
// list does not meet them.
int32_t GetStdIconIndex(const ZString& name) {
    // Two names that help texts use for icons of the set under other names.
    if (name.EqualsNoCase(ZString("rotate"))) return GetStdIconIndex(ZString("rotate-right"));
    // "replace" comes out as 87, the place of "swap", as "rotate" comes out as 19, the place of
    // "rotate-right". Asking by name instead of writing the number keeps an alias right when icons
    // move.
    if (name.EqualsNoCase(ZString("replace"))) return GetStdIconIndex(ZString("swap"));
    // The macro declares a static table and then returns, so it has to be the last statement of a
    // braced function body. The first call to get here builds the table, and C++ makes other
    // threads wait until that is done. Because the static belongs to this function, the list has a
    // table of its own; a static inside Lookup would be shared by lists of equal length, such as
    // the bitmaps, color targets and modal values with five names each.
    TZ_LOOKUP(kStdIcons, name, 0);
}
// Unknown names give 0, the same number as a request for "yes", so a caller that must tell them
// apart has to check the name itself.
int32_t GetStdBitmapIndex(const ZString& name) {
    TZ_LOOKUP(kStdBitmaps, name, 0);
}
// Unknown names give 0, "arrow". Icons and cursors share some words under different numbers:
// "eraser" is 7 here and 50 as an icon, and "hand" is an icon but no cursor.
int32_t GetCursorIndex(const ZString& name) {
    TZ_LOOKUP(kStdCursors, name, 0);
}
// The large sizes need their digit: "large" alone is a caption type and no entry of this list.
int32_t GetStdFontIndex(const ZString& name) {
    TZ_LOOKUP(kStdFonts, name, 0);
}
// An unknown or empty target counts as "shape", 1, and not as the first entry "text".
int32_t GetColorTargetIndex(const ZString& name) {
    TZ_LOOKUP(kColorTargets, name, 1);
}
// A name of the other axis, such as "Top", is unknown here and so means "Center".
int32_t GetHorizontalAlignIndex(const ZString& name) {
    TZ_LOOKUP(kHorizontalAligns, name, 1);
}
// "Center" is also the answer to an empty name, so a layout that gives no alignment and one that
// asks for the center look the same to the caller.
int32_t GetVerticalAlignIndex(const ZString& name) {
    TZ_LOOKUP(kVerticalAligns, name, 1);
}
// An unknown or empty name gives 31, "English", and not 0. A result of 0 therefore means that
// "Default" was asked for by name.
int32_t GetLanguageIndex(const ZString& name) {
    TZ_LOOKUP(kLanguages, name, 31);
}
// Unlike the languages, an unknown country gives 0, so a misspelled country and an explicit
// "Default" come out alike.
int32_t GetCountryIndex(const ZString& name) {
    TZ_LOOKUP(kCountries, name, 0);
}
// Hands out the table itself, for callers that need more than an index with a fallback: a direct
// Find tells an unknown name from "Normal", which GetThreadPriorityIndex does not. The table is
// static, so the reference stays good until the program exits.
const ZNameLookupTable<7>& GetThreadPriorityNames() {
    // Local and static like the tables of the macro, but written out because it is returned and
    // not searched here. The 7 has to follow the length of kThreadPriorities.
    static const ZNameLookupTable<7> table(kThreadPriorities);
    return table;
}
// Searches the table of GetThreadPriorityNames, so the same names are not built into a second one.
// The fallback 3 is "Normal", which puts an unknown name in the middle of the scale.
int32_t GetThreadPriorityIndex(const ZString& name) {
    return Lookup(GetThreadPriorityNames(), name, 3);
}
// An unknown type counts as "window", 2; "empty" at 0 has to be asked for by name.
int32_t GetControlTypeIndex(const ZString& name) {
    TZ_LOOKUP(kControlTypes, name, 2);
}
// A misspelled caption type gives 0 and so means "none", not "normal".
int32_t GetCaptionTypeIndex(const ZString& name) {
    TZ_LOOKUP(kCaptionTypes, name, 0);
}
// The fallback 0 is "none", so unknown text is not taken for one of the four answers from "ok" at
// 1 to "no" at 4.
int32_t GetModalValueIndex(const ZString& name) {
    TZ_LOOKUP(kModalValues, name, 0);
}
// An unknown state reads as "off". The longer words "checkboxoff", "checkboxon" and
// "checkboxgrayed" are icon names, at 92 to 94, and not states.
int32_t GetCheckboxStateIndex(const ZString& name) {
    TZ_LOOKUP(kCheckboxStates, name, 0);
}

namespace {

// Each row holds the keyword, the array, its length, the fallback index and the lookup function.
// The fallback is written here a second time, so it must agree with the one inside the function:
// language has 31 in both places. The lengths follow the arrays through std::size. The bound is
// kNameListCount: a row too many does not compile, while a row too few leaves an empty one at the
// end, whose element FindNameList would pass to strcmp.
const ZNameList kLists[kNameListCount] = {
    {"stdicon", kStdIcons, (int32_t)std::size(kStdIcons), 0, GetStdIconIndex},
    {"stdbitmap", kStdBitmaps, (int32_t)std::size(kStdBitmaps), 0, GetStdBitmapIndex},
    {"stdcursor", kStdCursors, (int32_t)std::size(kStdCursors), 0, GetCursorIndex},
    {"stdfont", kStdFonts, (int32_t)std::size(kStdFonts), 0, GetStdFontIndex},
    {"stdcolor", kColorTargets, (int32_t)std::size(kColorTargets), 1, GetColorTargetIndex},
    {"horizontalobjectlayout", kHorizontalAligns, (int32_t)std::size(kHorizontalAligns), 1,
     GetHorizontalAlignIndex},
    {"verticalobjectlayout", kVerticalAligns, (int32_t)std::size(kVerticalAligns), 1, GetVerticalAlignIndex},
    {"language", kLanguages, (int32_t)std::size(kLanguages), 31, GetLanguageIndex},
    {"country", kCountries, (int32_t)std::size(kCountries), 0, GetCountryIndex},
    {"threadpriority", kThreadPriorities, (int32_t)std::size(kThreadPriorities), 3, GetThreadPriorityIndex},
    {"controltype", kControlTypes, (int32_t)std::size(kControlTypes), 2, GetControlTypeIndex},
    {"captiontype", kCaptionTypes, (int32_t)std::size(kCaptionTypes), 0, GetCaptionTypeIndex},
    {"modalvalue", kModalValues, (int32_t)std::size(kModalValues), 0, GetModalValueIndex},
    {"checkboxstate", kCheckboxStates, (int32_t)std::size(kCheckboxStates), 0, GetCheckboxStateIndex},
};

} // namespace

// Gives the first of kNameListCount rows. No closing row marks the end, so a loop over them has to
// stop at that constant.
const ZNameList* GetNameLists() {
    return kLists;
}

// Compares the keyword with each row in turn and returns the first match, case included:
// "stdcolor" finds the list of color targets, "StdColor" finds nothing. The keyword must not be
// null, since strcmp reads it. The result points into a constant array, so the caller has nothing
// to free and may keep it.
const ZNameList* FindNameList(const char* element) {
    for (const ZNameList& list : kLists)
        if (std::strcmp(list.element, element) == 0) return &list;
    // An unknown keyword has no fallback, unlike an unknown name within a list, so callers have to
    // test for null before they use the row.
    return nullptr;
}
