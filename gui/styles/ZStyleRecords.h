#pragma once
// ZStyleRecords: every appearance record that a textured style reads from
// its XML definition, one per kind of control, with the control-type table
// that says which record stands for each control type, and the reader that
// fills them element by element.

#include <cstdint>

#include "base/ZGeometry.h"
#include "graphics/ZAlphaMask.h"
#include "gui/styles/ZCaptionElement.h"
#include "gui/styles/ZControlStyles.h"
#include "gui/styles/ZValueStyles.h"
#include "gui/tree/ZStyle.h"

// The check marks of list and tree items.
struct ZItemCheckIcons {
    ZAlphaMask on, off, grayed;
    uint8_t alpha = 255;
};

// The knob and rotator records on each background.
enum ZKnobVariant : int32_t {
    kKnobInControl = 0,
    kKnobInDisplay,
    kKnobInEditor,
    kRotatorInControl,
    kRotatorInDisplay,
    kRotatorInEditor,
    kKnobVariantCount
};

class ZStyleRecords {
public:
    ZStyleRecords() = default;
    ZStyleRecords(const ZStyleRecords&) = delete;
    ZStyleRecords& operator=(const ZStyleRecords&) = delete;

    // Reads every element of the definition root in order, adding the
    // missing ones that are created when missing, and rebuilds the
    // control-type table and the default layout borders of types 3 to 6, 8
    // to 22 and 24. A failure leaves the records read so far.
    void ReadElements(ZXMLItem& root, ZTexturedStyleBase& style, ZPoint layoutBorders[kControlTypeCount]);
    // After a complete read of the same definition with the style otherwise
    // as it was: reads again only the records that were recoloured with a
    // main colour of the mask (bit i for colour i), then the table as above.
    // False, and nothing read, without such a read to go by.
    bool ReadElementsAgain(ZXMLItem& root, ZTexturedStyleBase& style, ZPoint layoutBorders[kControlTypeCount],
                           uint8_t changedMainColors);

    // The body element that paints a captioned control type (window, panel,
    // control, display, editor, edit, menu), or none.
    ZCaptionElementGroup* GetCaptionGroup(int32_t controlType);

    ZControlTypeEntry types[kControlTypeCount];
    ZCaptionElementGroup window, panel, control, menu, edit, display, editor;
    ZStyleElement value, selector;
    // What displays, editors, value buttons and selectors use: their own
    // record or the one that stands in.
    ZCaptionElementGroup* displayLink = nullptr;
    ZCaptionElementGroup* editorLink = nullptr;
    ZStyleElement* valueLink = nullptr;
    ZStyleElement* selectorLink = nullptr;
    ZButtonStyle button, captionButton;
    ZCheckBoxStyle checkBox, radioButton;
    ZTrackerStyle tracker, vtracker, progressBar;
    ZKnobStyle rotator, knob;
    ZKnobStyle* knobLinks[kKnobVariantCount] = {};
    ZKnobStyle knobVariants[kKnobVariantCount];
    ZScrollBarStyle hscrollBar, vscrollBar;
    ZTabBarStyle tabSet, menuBar;
    ZItemCheckIcons itemCheckIcons;
    ZStyleElement listSelector, listSelectedItem;
    ZStyleElement menuSelector, menuSelectedItem;
    int32_t treeParentCrossOffset = 3;
    uint8_t treeInvertLineColor = 0;
    ZStyleElement splitterV, splitterH;

private:
    // The records in the order of a read, each read alone by ReadRecord.
    enum : int32_t { kRecordCount = 25 };
    void ReadRecord(int32_t record, ZXMLItem& root, ZTexturedStyleBase& style);
    void BuildTypeTable(ZTexturedStyleBase& style, ZPoint layoutBorders[kControlTypeCount]);

    uint8_t mainColorsUsed_[kRecordCount] = {}; // by the last read of each record
    bool readWhole_ = false;                    // the last read went through every record
};
