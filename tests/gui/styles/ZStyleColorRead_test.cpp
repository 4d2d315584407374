// A style file's style read again after a change of its settings: what the
// read leaves (the library with its definition, the colours, metrics, fonts
// and every element record) is what a style reading the same file from
// scratch has, whichever main colours change and however often.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gui/styles/ZTexturedStyle.h"
#include "tests/gui/styles/StyleTestLibrary.h"

namespace {

using styletest::LoadXml;

// The style's state as bytes; pointers into the style are written as their
// distance from it, so two styles compare.
class StateBytes {
public:
    // Keeps a reference, so the style must outlive this object; Of reads it as it stands at the
    // time of the call.
    explicit StateBytes(ZTexturedStyle& style) : style_(style) {}

    // Values follow one another without names or lengths, so two results compare only because both
    // are written in this same order. A field added to the style has to be written here as well,
    // or a difference in it goes unnoticed.
    std::string Of() {
        ZTexturedStyle& s = style_;
        // Assigned, not appended, which drops what an earlier call left. The saved library brings
        // the definition into the comparison.
        out_ = styletest::Saved(s.GetResources());
        for (int32_t i = 0; i < kStyleMainColorCount; ++i)
            Put(s.mainColors[i].value), Put(s.effectiveMainColors[i].value);
        for (const ZColor& c : s.colors)
            Put(c.value);
        for (int32_t m : s.metrics)
            Put(m);
        Put(s.disabledAlpha), Put(s.focusedAlpha), Put(s.highlightedAlpha), Put(s.clickedAlpha);
        Put(s.resize), Put(s.scale), Put(s.invertColors), Put(s.upperCase);
        for (int32_t t = 0; t < kControlTypeCount; ++t)
            Put(s.layoutBorders[t].x), Put(s.layoutBorders[t].y), Put(s.textShadowAlphas[t]);
        for (const ZBitmap& b : s.messageBitmaps)
            Put(b);
        // A font counts by its line height, not by its face's address, which says nothing about
        // equality. A font without a face adds no bytes.
        for (ZFont& font : s.fonts)
            if (ZFontFace* face = font.GetFace()) Put(face->GetLineHeight());
        Put(s.records);
        return out_;
    }

private:
    // For plain values, where the bytes are all that matters. The overloads below win for the
    // types they name. A struct with pointers or padding needs such an overload, as both can
    // differ between equal styles.
    template <class T> void Put(const T& v) {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        out_.append(bytes, sizeof(T));
    }
    // Fits only pointers into the style object itself: one to a member 400 bytes in gives 400 for
    // either style, while a pointer elsewhere would differ. INT64_MIN stands for null, since 0 is
    // the style's own first byte.
    void Where(const void* p) { Put(p ? (int64_t)((const char*)p - (const char*)&style_) : INT64_MIN); }
    // Size and flags go first, so bitmaps of different shape differ even when their buffers are
    // null and add nothing. Indices take one byte a pixel, colours sizeof(ZColor).
    void Put(const ZBitmap& b) {
        Put(b.GetWidth()), Put(b.GetHeight()), Put(b.flags), Put(b.IsPaletted());
        if (b.IsPaletted()) {
            if (b.GetIndices())
                out_.append((const char*)b.GetIndices(), (size_t)b.GetWidth() * b.GetHeight());
        } else if (b.GetPixels()) {
            out_.append((const char*)b.GetPixels(), (size_t)b.GetWidth() * b.GetHeight() * sizeof(ZColor));
        }
    }
    // Goes row by row through GetRow, so the result does not depend on how far apart the rows lie
    // in memory.
    void Put(const ZAlphaMask& m) {
        Put(m.GetWidth()), Put(m.GetHeight());
        for (int32_t y = 0; y < m.GetHeight(); ++y)
            out_.append((const char*)m.GetRow(y), (size_t)m.GetWidth());
    }
    void Put(const ZColorChange& c) {
        for (int32_t i = 0; i < 5; ++i)
            Put(c.mainAmounts[i]), Put(c.rectMainAmounts[i]);
        Put(c.colorizeAmount), Put(c.rectColorizeAmount), Put(c.useTintSaturation);
        Put(c.tintUseTintSaturation), Put(c.adjustValue), Put(c.algorithm);
    }
    void Put(const ZImageLayout& l) {
        Put(l.colorChange);
        Put(l.minWidth), Put(l.minHeight), Put(l.cornerWidth), Put(l.cornerHeight), Put(l.oversampling);
        Put(l.hfill), Put(l.vfill), Put(l.fill);
    }
    void Put(const ZElementState& s) {
        Put(s.layout);
        const ZRectangleSettings& r = s.rect;
        Put(r.width), Put(r.height), Put(r.minimalSizeByCorners), Put(r.cornerSize), Put(r.lineWidth);
        Put(r.blendMode), Put(r.alpha), Put(r.fillColor.value), Put(r.borderColor.value), Put(r.insetX);
        Put(r.insetY), Put(r.offsetX), Put(r.offsetY), Put(r.gradient), Put(r.gradientType);
        Put(r.cornerType), Put(r.inversion);
        // The count goes before the images, so a missing image is noticed. The images follow by
        // content, as equal images of two styles have different addresses.
        Put(s.present), Put(s.images.Count());
        for (const ZStyleImage* image : s.images)
            Put(image->layout), Put(image->bitmap);
        Put(s.firstImageSize.width), Put(s.firstImageSize.height);
        Where(s.value), Where(s.secondValue), Put(s.arc), Put(s.rotation), Put(s.baseAngle);
    }
    void Put(const ZStyleElement& e) {
        for (const ZElementState& state : e.states)
            Put(state);
        for (uint8_t a : e.alphas)
            Put(a);
        Put(e.borderX), Put(e.borderY), Put(e.contentOffsetX), Put(e.contentOffsetY);
        Put(e.defLayoutBorderX), Put(e.defLayoutBorderY), Put(e.invertClicked);
    }
    void Put(const ZCaptionElement& c) {
        // The cast picks the ZStyleElement overload for the inherited part; a plain Put(c) would
        // call this same overload without end.
        Put(static_cast<const ZStyleElement&>(c));
        Put(c.textColorBW), Put(c.captionFont), Put(c.captionHeight), Put(c.topBorder);
        Put(c.captionImageHeight), Put(c.contentTopBorder), Put(c.contentBottomBorder);
        Put(c.contentLeftBorder), Put(c.contentRightBorder), Put(c.textOffset);
        Put(c.backgroundUnderCaption), Put(c.paintHighCaption), Put(c.centerText);
    }
    void Put(const ZCaptionElementGroup& g) { Put(g.body), Put(g.small), Put(g.normal), Put(g.large); }
    void Put(const ZKnobStyle& k) {
        Put(k.enabled);
        for (const ZStyleElement* e :
             {&k.image, &k.centerImage, &k.selector, &k.arc, &k.background, &k.valueButton})
            Put(*e);
        Put(k.baseAngle), Put(k.selectorRatio), Put(k.valueButtonOffsetX), Put(k.valueButtonOffsetY);
        Put(k.hasCenterImage), Put(k.hasArc), Put(k.hasBackground), Put(k.hasValueButton);
        Put(k.hasPointer), Put(k.multiImage), Put(k.centerText), Put(k.upperCaseName);
        Put(k.value), Put(k.origin), Put(k.nameFont), Put(k.valueFont);
        Put(k.nameColors), Put(k.valueColors), Put(k.valueAlpha), Put(k.valueLightness);
    }
    void Put(const ZTrackerStyle& t) {
        Put(t.vertical);
        for (const ZStyleElement* e : {&t.image, &t.selector, &t.valueButton, &t.pointer})
            Put(*e);
        Put(t.selectorOverlay), Put(t.borderSize), Put(t.valueBorderSize), Put(t.resizePointerX);
        Put(t.resizePointerY), Put(t.hasValueButton), Put(t.hasPointer);
    }
    void Put(const ZScrollBarStyle& b) {
        Put(b.image), Put(b.locator), Put(b.imageDark), Put(b.locatorDark);
        Put(b.arrowSize.width), Put(b.arrowSize.height), Put(b.minimumLocator.width);
        Put(b.minimumLocator.height), Put(b.scrollBarSize);
    }
    void Put(const ZStyleRecords& r) {
        for (const ZControlTypeEntry& t : r.types) {
            Put(t.borderX), Put(t.borderY), Put(t.contentOffsetX), Put(t.contentOffsetY);
            Put(t.invertClicked), Where(t.typeElement);
        }
        for (const ZCaptionElementGroup* g :
             {&r.window, &r.panel, &r.control, &r.menu, &r.edit, &r.display, &r.editor})
            Put(*g);
        Put(r.value), Put(r.selector);
        // Links are written as places and the elements as content, so a link to the wrong element
        // shows up even when both elements hold equal values.
        Where(r.displayLink), Where(r.editorLink), Where(r.valueLink), Where(r.selectorLink);
        for (const ZButtonStyle* b : {&r.button, &r.captionButton})
            Put(b->element), Put(b->contentMoveX), Put(b->contentMoveY);
        for (const ZCheckBoxStyle* c : {&r.checkBox, &r.radioButton})
            Put(c->image), Put(c->on), Put(c->off), Put(c->grayed), Put(c->contentSpace);
        for (const ZTrackerStyle* t : {&r.tracker, &r.vtracker, &r.progressBar})
            Put(*t);
        Put(r.rotator), Put(r.knob);
        for (const ZKnobStyle* k : r.knobLinks)
            Where(k);
        for (const ZKnobStyle& k : r.knobVariants)
            Put(k);
        Put(r.hscrollBar), Put(r.vscrollBar);
        for (const ZTabBarStyle* t : {&r.tabSet, &r.menuBar})
            Put(t->image), Put(t->item), Put(t->selectedItem);
        Put(r.itemCheckIcons.on), Put(r.itemCheckIcons.off), Put(r.itemCheckIcons.grayed);
        Put(r.itemCheckIcons.alpha);
        for (const ZStyleElement* e : {&r.listSelector, &r.listSelectedItem, &r.menuSelector,
                                       &r.menuSelectedItem, &r.splitterV, &r.splitterH})
            Put(*e);
        Put(r.treeParentCrossOffset), Put(r.treeInvertLineColor);
    }

    ZTexturedStyle& style_;
    std::string out_;
};

class StyleColorRead : public styletest::StyleHome {
protected:
    // Packs the definition, a font and one image into a library and writes it as the style file
    // that the tests read. The image is a single colour, so one pixel is enough to show a
    // recolouring. Elements refer to it by the id 'img'.
    void WriteStyle(const std::string& definition) {
        const std::string image = styletest::SolidImage(home, 6, 6, "#80a0c0", "tga");
        EXPECT_FALSE(image.empty());
        std::vector<styletest::Resource> resources = {{"font", styletest::DejaVuBytes()}, {"img", image}};
        const std::string bytes = styletest::Saved(*styletest::MakeLibrary(definition, resources));
        WriteStyleFile("Lumeno.zstyle", bytes);
    }
};

// Elements recoloured by each main colour in a different way (a state's
// images, an element's defaults, a single image, a border colour, a knob),
// and some by none.
const char* const kRecolouredElements =
    "<window><image><normal changecolortomain0='200'><image id='img'/></normal></image></window>"
    "<panel><image><normal><image id='img'/></normal></image></panel>"
    "<button><image changecolortomain1='128' color='404040'><normal><image id='img'/></normal>"
    "<hl><image id='img' changecolortomain2='255'/></hl></image></button>"
    "<edit><image><normal color='102030' rectanglecolor='a0a0a0' changerectcolortomain3='90'/></image></edit>"
    "<knob><image><normal changecolortomain4='160'><image id='img'/></normal></image></knob>"
    "<tabset><image><normal><image id='img' changecolortomain0='60' changecolortomain2='60'/></normal>"
    "</image></tabset>";

TEST_F(StyleColorRead, AChangeOfColoursReadsAsTheWholeFileReadAgain) {
    // The file gives colours 0 and 2 itself, so a step that leaves them out must bring these back:
    // after 405061FF, the empty settings mean 3D8FD6FF again.
    WriteStyle(
        styletest::Definition("MainColor0='3D8FD6FF' MainColor2='E6E9EEFF' Resize='1'", kRecolouredElements));
    // Each step's settings; the colours alone change between most of them.
    const char* const steps[] = {
        "<s/>",
        "<s MainColor0='405060FF'/>",
        "<s MainColor0='506070FF'/>",
        "<s MainColor0='506070FF' MainColor1='203040FF'/>",
        "<s MainColor1='203040FF' MainColor2='F0E0D0FF' MainColor3='11223380'/>",
        "<s MainColor4='AABBCC40' MainColor3='11223380'/>",
        "<s MainColor4='AABBCC40' InvertColors='1'/>",
        "<s MainColor4='AABBCC41' InvertColors='1'/>",
        "<s MainColor0='405060FF' Resize='1.5'/>",
        "<s MainColor0='405061FF' Resize='1.5'/>",
        "<s/>",
        "<s MainColor0='3D8FD6FF'/>",
        "<s MainColor2='E6E9EEFF' MainColor0='3D8FD6FF'/>",
        "<s/>",
    };
    // Lives through all the steps, so each read starts from what the earlier ones left. Among the
    // steps are a colour changed in its last digit at size 1.5, a change of alpha alone (40 to
    // 41), colours dropped from the settings, and colour 0 set to the value the file already
    // gives.
    ZTexturedStyle style;
    for (const char* step : steps) {
        ZXMLItem settings;
        LoadXml(settings, step);
        style.LoadSettings(settings);
        style.ReadDefinition(nullptr);
        // New for each step, so it has nothing to keep and gives the full read to compare with.
        ZTexturedStyle fresh;
        fresh.LoadSettings(settings);
        fresh.ReadDefinition(nullptr);
        EXPECT_TRUE(StateBytes(style).Of() == StateBytes(fresh).Of()) << step; // long bytes: told by the step
    }
}

// A record that no changed colour recolours is kept as it was read, its
// pictures with it; one that takes the colour is read again.
TEST_F(StyleColorRead, OnlyRecordsTakingAChangedColourAreReadAgain) {
    // The definition gets no main colours here, so what changes between the reads is just what the
    // settings name.
    WriteStyle(styletest::Definition("", kRecolouredElements));
    ZTexturedStyle style;
    // Each call gives the whole settings. A colour left out goes back to the file's, so the later
    // calls repeat colour 0 to keep it unchanged.
    auto apply = [&](const char* xml) {
        ZXMLItem settings;
        LoadXml(settings, xml);
        style.LoadSettings(settings);
        style.ReadDefinition(nullptr);
    };
    // The state asked for must hold an image, as index 0 is taken without a look at the count. The
    // address serves as identity: the same address means the image was kept.
    auto firstImage = [](ZStyleElement& e, int32_t state) { return e.states[state].images[0]; };
    apply("<s MainColor0='405060FF'/>");
    ZStyleRecords& r = style.records;
    const ZStyleImage* window = firstImage(r.window.body, kStateNormal);
    const ZStyleImage* panel = firstImage(r.panel.body, kStateNormal);
    const ZStyleImage* button = firstImage(r.button.element, kStateHot);
    // Copied by value, since the next read replaces the window's image. From then on the old
    // pointers are compared but not followed.
    const ZColor windowPixel = window->bitmap.GetPixels()[0];
    apply("<s MainColor0='A05060FF'/>");
    // The window's normal state has changecolortomain0='200', so going from 405060 to A05060
    // replaces its image and alters the pixels.
    EXPECT_NE(firstImage(r.window.body, kStateNormal), window);
    EXPECT_NE(firstImage(r.window.body, kStateNormal)->bitmap.GetPixels()[0].value, windowPixel.value);
    // The panel takes no main colour and the button only 1 and 2, so both keep the very images of
    // the first read.
    EXPECT_EQ(firstImage(r.panel.body, kStateNormal), panel);
    EXPECT_EQ(firstImage(r.button.element, kStateHot), button);
    // Colour 2 recolours the button's hot image, never the panel.
    apply("<s MainColor0='A05060FF' MainColor2='102030FF'/>");
    // The hot image has changecolortomain2='255'. Colour 0 is the same as in the read before, so
    // colour 2 alone causes the new image.
    EXPECT_NE(firstImage(r.button.element, kStateHot), button);
    EXPECT_EQ(firstImage(r.panel.body, kStateNormal), panel);
    // Another size reads everything again.
    apply("<s MainColor0='A05060FF' MainColor2='102030FF' Resize='2'/>");
    // The panel was kept through both colour changes; a new size reaches records that take no
    // colour too.
    EXPECT_NE(firstImage(r.panel.body, kStateNormal), panel);
}

} // namespace
