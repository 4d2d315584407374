// The eight fonts of a style: a face from the definition's face list, else
// the font embedded in the style's library, else a common family, else any
// font the system has.

#include <algorithm>
#include <atomic>
#include <cmath>

#include "base/ZException.h"
#include "gui/styles/ZStyleReading.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "gui/tree/ZControl.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"

namespace {

const char* const kFontNames[kStyleFontCount] = {"normal", "bold",   "italic", "small",
                                                 "large1", "large2", "large3", "large4"};
const char* const kFallbackFamilies[] = {"Roboto", "D-Din", "Arial", "Tahoma"};

std::atomic<bool> g_fontsRescanned{false};

// A size from the definition as a whole number the scaling takes; sizes far
// beyond any screen are cut rather than overflow.
int32_t WholeSize(double size) {
    if (std::isnan(size)) return 0;
    return (int32_t)std::clamp(std::trunc(size), -65536.0, 65536.0);
}

bool ReadFlag(ZXMLItem& item, const ZHashedName& name) {
    return ReadStyleInt(item, name, 0) != 0;
}

// Sets the face; false when the font service refused it.
bool TrySetFace(ZFont& font, const ZString& family, bool bold, bool italic, int32_t height, int32_t width) {
    ZFontDescriptor descriptor;
    descriptor.name = family;
    descriptor.bold = bold;
    descriptor.italic = italic;
    descriptor.allowStyleFallback = true;
    descriptor.height = height;
    descriptor.width = width;
    try {
        font.SetDescriptor(descriptor);
        return true;
    } catch (const ZException&) {
        return false;
    }
}

} // namespace

void AllowStyleFontRescan() {
    g_fontsRescanned = false;
}

void ZTexturedStyleBase::ReadMetricSize(ZXMLItem& item, double factor, int32_t& width, int32_t& height) {
    if (!item.HasAttribute("height")) return;
    const double h = item.GetAttribute().ToDouble() * factor;
    double w = ReadStyleDouble(item, "width", 0) * factor;
    if (w < 1) w = h;
    width = ScaleX(WholeSize(w));
    height = ScaleY(WholeSize(h));
}

void ZTexturedStyleBase::ReadFonts(ZXMLItem& root) {
    ZXMLItem* section = root.GetRequiredSubItem(ZString("fonts"));
    for (int32_t i = 0; i < kStyleFontCount; ++i) {
        const ZString name = ZString::FromNarrow(kFontNames[i]);
        // Without its own item the largest font is the next smaller one three times over.
        if (i == 7 && !section->FindSubItem(name)) {
            ReadFont(i, *section->GetRequiredSubItem(ZString("large3")), 3.0);
            continue;
        }
        ReadFont(i, *section->GetRequiredSubItem(name), 1.0);
    }
}

// The font file in place in a keyed library, known by the library's key
// and its place (none for bytes elsewhere or a library without a key).
ZFontFace::BytesKey ZTexturedStyleBase::KeyOfFontBytes(ZStream& stream) {
    ZFontFace::BytesKey key;
    auto* memory = dynamic_cast<ZMemoryStream*>(&stream);
    if (memory && memory->GetPosition() == 0)
        KeyOfLibraryRange(GetResources(), memory->Data(), memory->Size(), key.words);
    return key;
}

void ZTexturedStyleBase::ReadFont(int32_t index, ZXMLItem& item, double factor) {
    ZFont& font = fonts[index];
    int32_t width = 0, height = 12;
    ReadMetricSize(item, factor, width, height);

    bool done = false;
    ZXMLItem* styleItem = nullptr; // the first face with a name
    for (ZXMLItem* face = item.GetFirstSubItem(); face && !done; face = face->GetNext()) {
        if (!face->GetName().Equals(ZString("face"))) continue;
        const ZString family = ReadStyleText(*face, "name");
        if (family.IsEmpty()) continue;
        if (!styleItem) styleItem = face;
        ReadMetricSize(*face, factor, width, height);
        done = TrySetFace(font, family, ReadFlag(*face, "bold"), ReadFlag(*face, "italic"), height, width);
    }

    // The embedded font looks the same on every machine, so it ends the search.
    const ZString id = ReadStyleText(item, "id");
    if (!done && !id.IsEmpty()) {
        try {
            ZResource& resource = GetResources().FindResource(id);
            ZStream& stream = resource.GetStream();
            // Fonts of one embedded file in other sizes share its bytes.
            const ZFont* sameFile = nullptr;
            if (auto* memory = dynamic_cast<ZMemoryStream*>(&stream))
                for (int32_t j = 0; j < index && !sameFile; ++j) {
                    const ZFontFace* other = fonts[j].GetFace();
                    if (other && !other->IsShared() && other->GetSourceBytes() == memory->Data())
                        sameFile = &fonts[j];
                }
            const bool bold = ReadFlag(item, "bold"), italic = ReadFlag(item, "italic");
            if (sameFile)
                font.LoadSharingFile(*sameFile, bold, italic, height, width);
            else
                font.LoadFromData(stream, bold, italic, height, width, KeyOfFontBytes(stream));
            done = true;
        } catch (const ZException&) {
        }
    }

    if (!done) {
        ZXMLItem empty;
        ZXMLItem& s = styleItem ? *styleItem : empty;
        ReadMetricSize(s, factor, width, height);
        const bool bold = ReadFlag(s, "bold"), italic = ReadFlag(s, "italic");
        for (const char* family : kFallbackFamilies)
            if (!done) done = TrySetFace(font, ZString::FromNarrow(family), bold, italic, height, width);
        if (!done) {
            if (!g_fontsRescanned.exchange(true)) ZFont::ReScanSystemFonts();
            const auto& list = GetSystemFontList();
            if (list.Count() == 0) throw ZException(ZString("No fonts are available on the system."));
            ZFontDescriptor any;
            any.name = list[0]->family;
            any.bold = list[0]->bold;
            any.italic = list[0]->italic;
            any.height = height;
            any.width = width;
            font.Clear();
            font.SetDescriptor(any);
        }
    }

    font.letterSpacing =
        (int32_t)std::lround(std::clamp(ReadStyleDouble(item, "spacebetweenchars", 0), -1e6, 1e6) * 64);
    font.verticalShift = ReadStyleInt(item, "verticalshift", 0);
    font.verticalSpace = ReadStyleInt(item, "verticalspace", 0);
}

ZFont* ZTexturedStyleBase::GetFont(int32_t index, ZDrawerControl* drawerControl) {
    ZFont* font = nullptr;
    bool upper = false;
    FontFor(index, AsControl(drawerControl), font, upper);
    font->upperCase = upper;
    return font;
}

void ZTexturedStyleBase::FontFor(int32_t index, const ZControl* control, ZFont*& font, bool& upper) {
    if (index < 0 || index >= kStyleFontCount) index = 0;
    font = &fonts[index];
    upper = upperCase && (!control || control->flags.upperCaseText);
}
