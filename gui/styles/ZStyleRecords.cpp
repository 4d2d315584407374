/*
 * Reads a style definition into numbered records and then derives from them a table with one entry
 * for each control type. For each record it keeps a mask of the main colors used while reading, so
 * a later color change rereads just the records it touches. Optional elements are reached through
 * links, which point at the element's own record or at the one that stands in for it. The table is
 * built from those links, so it comes after the records, and ReadElementsAgain works only after a
 * read that ran to its end.
 */
#include "gui/styles/ZStyleRecords.h"

#include "gui/styles/ZColorChange.h"
#include "gui/styles/ZStyleAttributes.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "io/ZXMLItem.h"

using zstyle::ReadInt;

namespace {

// Gives back an item in every case, adding one where the definition has none, so reading can
// change the tree. Optional instead returns null and leaves the choice of a substitute to its
// caller.
ZXMLItem& Created(ZXMLItem& root, const char* name) {
    return *root.GetOrAddSubItem(ZString::FromNarrow(name));
}

ZXMLItem* Optional(ZXMLItem& root, const char* name) {
    return root.FindSubItem(ZString::FromNarrow(name));
}

// Records are read again in place, so the reset keeps values of an earlier read from surviving
// where the new one sets nothing.
void ReadGroup(ZCaptionElementGroup& group, ZXMLItem& element, ZTexturedStyleBase& style) {
    group.Reset();
    group.Read(element, style);
}

// A "vtracker" without attributes and children is as good as none.
bool HasContent(const ZXMLItem* element) {
    return element && (element->GetAttributeCount() > 0 || element->GetSubItemCount() > 0);
}

// The numbers are copies, so later adjustments to the entry leave the record as it was read. The
// element pointer is not a copy: it points into the records, which must stay where they are while
// the table is in use.
void Fill(ZControlTypeEntry& entry, const ZStyleElement& source, void* typeElement) {
    entry.borderX = source.borderX;
    entry.borderY = source.borderY;
    entry.contentOffsetX = source.contentOffsetX;
    entry.contentOffsetY = source.contentOffsetY;
    entry.invertClicked = source.invertClicked;
    entry.typeElement = typeElement;
}

} // namespace

void ZStyleRecords::ReadElements(ZXMLItem& root, ZTexturedStyleBase& style,
                                 ZPoint layoutBorders[kControlTypeCount]) {
    // Stays false until the table is built, so a read broken off by an exception leaves the
    // records marked as incomplete.
    readWhole_ = false;
    for (int32_t record = 0; record < kRecordCount; ++record) {
        ZMainColorUse use;
        // A fresh object for each record keeps the colors of one record out of the mask of the
        // next.
        ReadRecord(record, root, style);
        mainColorsUsed_[record] = use.used;
    }
    BuildTypeTable(style, layoutBorders);
    readWhole_ = true;
}

// Returns false, with nothing touched, when no complete read came before; the masks could not be
// relied on then, and the caller needs ReadElements.
bool ZStyleRecords::ReadElementsAgain(ZXMLItem& root, ZTexturedStyleBase& style,
                                      ZPoint layoutBorders[kControlTypeCount], uint8_t changedMainColors) {
    if (!readWhole_) return false;
    readWhole_ = false;
    for (int32_t record = 0; record < kRecordCount; ++record) {
        // A record with mask 0101 is skipped for a change of 0010 and read again for 0100. A
        // record that used no main color is never read again here.
        if ((mainColorsUsed_[record] & changedMainColors) == 0) continue;
        ZMainColorUse use;
        ReadRecord(record, root, style);
        mainColorsUsed_[record] = use.used;
    }
    // The whole table is built again, even for records that were skipped, because several entries
    // can come from one record through the links.
    BuildTypeTable(style, layoutBorders);
    readWhole_ = true;
    return true;
}

namespace {
// The order must match the variant numbers, since one index picks the name, the record and the
// link.
const char* const kKnobVariantNames[kKnobVariantCount] = {"knobincontrol",    "knobindisplay",
                                                          "knobineditor",     "rotatorincontrol",
                                                          "rotatorindisplay", "rotatorineditor"};
} // namespace

void ZStyleRecords::ReadRecord(int32_t record, ZXMLItem& root, ZTexturedStyleBase& style) {
    auto readVariants = [&](int32_t first, ZKnobStyle& plain, bool rotatorFlag) {
        for (int32_t i = first; i < first + 3; ++i) {
            // The link is set to the plain style before the checks, so a variant that is absent or
            // not enabled resolves to the plain knob or rotator.
            knobLinks[i] = &plain;
            ZXMLItem* x = Optional(root, kKnobVariantNames[i]);
            if (!x || ReadInt(*x, "enabled", 0) == 0) continue;
            knobVariants[i].Reset();
            knobVariants[i].Read(*x, style, rotatorFlag);
            knobLinks[i] = &knobVariants[i];
        }
    };
    // Most records are one element read afresh.
    const auto readElement = [&](auto& element, const char* name) {
        element.Reset();
        element.Read(Created(root, name), style);
    };
    switch (record) {
    case 0:
        ReadGroup(window, Created(root, "window"), style);
        break;
    case 1:
        ReadGroup(panel, Created(root, "panel"), style);
        break;
    case 2:
        ReadGroup(control, Created(root, "control"), style);
        break;
    case 3:
        // Without a display element the control's group serves. A display group left from an
        // earlier read may keep its content, but the link no longer leads to it.
        displayLink = &control;
        if (ZXMLItem* x = Optional(root, "display")) {
            ReadGroup(display, *x, style);
            displayLink = &display;
        }
        break;
    case 4:
        editorLink = &control;
        if (ZXMLItem* x = Optional(root, "editor")) {
            ReadGroup(editor, *x, style);
            editorLink = &editor;
        }
        break;
    case 5:
        ReadGroup(edit, Created(root, "edit"), style);
        break;
    case 6:
        value.Reset();
        valueLink = &edit.body;
        if (ZXMLItem* x = Optional(root, "value")) {
            value.Read(*x, style, 0);
            valueLink = &value;
        }
        break;
    case 7:
        selector.Reset();
        selectorLink = &edit.body;
        if (ZXMLItem* x = Optional(root, "selector")) {
            selector.Read(*x, style, 0);
            selectorLink = &selector;
        }
        break;
    case 8:
        ReadGroup(menu, Created(root, "menu"), style);
        break;
    case 9:
        readElement(button, "button");
        break;
    case 10:
        readElement(captionButton, "captionbutton");
        break;
    case 11:
        readElement(radioButton, "radiobutton");
        break;
    case 12:
        readElement(checkBox, "checkbox");
        break;
    case 13: {
        // Both trackers read the tracker's element; the vertical one alone
        // when it has none of its own.
        ZXMLItem& trackerElement = Created(root, "tracker");
        tracker.Reset();
        tracker.Read(trackerElement, style);
        vtracker.Reset();
        // Set between the reset and the read, so the flag is already in place during either of the
        // reads below.
        vtracker.vertical = 1;
        ZXMLItem* own = Optional(root, "vtracker");
        if (HasContent(own)) {
            vtracker.Read(*own, style);
        } else {
            // Vertical trackers take the tracker's look turned a quarter.
            vtracker.Read(trackerElement, style);
            // Only the borrowed look is turned; a vtracker element of its own is taken as drawn.
            // The reset and fresh read above start from the unturned images, so reading again does
            // not turn them twice.
            vtracker.image.Transpose();
            vtracker.selector.Transpose();
            vtracker.pointer.Transpose();
        }
        break;
    }
    case 14:
        readElement(progressBar, "progressbar");
        break;
    case 15:
        knob.Reset();
        knob.Read(Created(root, "knob"), style, false);
        break;
    case 16:
        // The variants have a record number apart from the plain knob, so a color used just by a
        // variant does not cause the plain one to be read again.
        readVariants(kKnobInControl, knob, false);
        break;
    case 17:
        rotator.Reset();
        rotator.Read(Created(root, "rotator"), style, true);
        break;
    case 18:
        readVariants(kRotatorInControl, rotator, true);
        break;
    case 19:
        readElement(hscrollBar, "hscrollbar");
        break;
    case 20:
        readElement(vscrollBar, "vscrollbar");
        break;
    case 21:
        readElement(tabSet, "tabset");
        break;
    case 22:
        readElement(menuBar, "menubar");
        break;
    case 23: {
        ZXMLItem& checks = Created(root, "controlcheckbox");
        // The three icon names are required attributes, while the alpha may be left out and is
        // then 255, fully opaque.
        style.LoadMaskResource(itemCheckIcons.on, checks.GetRequiredAttribute("iconon").ToString(), true);
        style.LoadMaskResource(itemCheckIcons.off, checks.GetRequiredAttribute("iconoff").ToString(), true);
        style.LoadMaskResource(itemCheckIcons.grayed, checks.GetRequiredAttribute("icongrayed").ToString(),
                               true);
        itemCheckIcons.alpha = (uint8_t)ReadInt(checks, "alpha", 255);
        ZXMLItem& list = Created(root, "listcontrol");
        listSelector.Read(Created(list, "selector"), style, 0);
        listSelectedItem.Read(Created(list, "selecteditem"), style, 0);
        // The same menu element that record 8 reads as a caption group; here its selector and
        // selected item are taken.
        ZXMLItem& menuElement = Created(root, "menu");
        menuSelector.Read(Created(menuElement, "selector"), style, 0);
        menuSelectedItem.Read(Created(menuElement, "selecteditem"), style, 0);
        break;
    }
    case 24: {
        ZXMLItem& tree = Created(root, "treecontrol");
        treeInvertLineColor = (uint8_t)ReadInt(tree, "invertlinecolor", 0);
        treeParentCrossOffset = ReadInt(tree, "parentcrossoffset", 3);
        ZXMLItem& splitter = Created(root, "splitter");
        splitterV.Read(Created(splitter, "vimage"), style, 0);
        splitterH.Read(Created(splitter, "himage"), style, 0);
        break;
    }
    default:
        break;
    }
}

// Needs every link set, so all records must have been read at least once. It fills the table and
// hands the default layout borders to the caller's array.
void ZStyleRecords::BuildTypeTable(ZTexturedStyleBase& style, ZPoint layoutBorders[kControlTypeCount]) {
    // Clearing first gives types without a record, such as 7, default entries, and keeps the
    // adjustments below from adding up over repeated builds.
    for (ZControlTypeEntry& entry : types)
        entry = ZControlTypeEntry();
    const ZStyleElement* sources[kControlTypeCount] = {};
    auto set = [&](int32_t type, const ZStyleElement& source, void* typeElement) {
        Fill(types[type], source, typeElement);
        sources[type] = &source;
    };
    // The element stored for a tracker is its value button if it has one, else its image, while
    // the borders come from the image in both cases.
    auto valueElement = [](ZTrackerStyle& t) -> void* {
        return t.hasValueButton ? &t.valueButton : &t.image;
    };
    auto knobElement = [](ZKnobStyle& k) -> void* { return k.hasValueButton ? &k.valueButton : &k.image; };
    set(2, window.body, &window);
    set(3, panel.body, &panel);
    set(4, control.body, &control);
    set(5, displayLink->body, displayLink);
    set(6, editorLink->body, editorLink);
    set(8, button.element, &button);
    set(9, captionButton.element, &captionButton);
    set(10, checkBox.image, &checkBox);
    set(11, tracker.image, valueElement(tracker));
    set(12, vtracker.image, valueElement(vtracker));
    set(13, rotator.image, knobElement(rotator));
    set(14, knob.image, knobElement(knob));
    set(15, hscrollBar.image, &hscrollBar);
    set(16, vscrollBar.image, &vscrollBar);
    set(17, edit.body, &edit);
    set(18, *valueLink, valueLink);
    set(19, *valueLink, valueLink);
    set(20, *selectorLink, selectorLink);
    set(21, progressBar.image, valueElement(progressBar));
    set(22, tabSet.image, &tabSet.selectedItem);
    set(23, menu.body, &menu);
    set(24, menuBar.image, &menuBar.selectedItem);
    // These types have caption groups; type 17 has one too but is left out. The fitting works on
    // the filled entries and so follows the set calls.
    for (int32_t type : {2, 3, 4, 5, 6, 23})
        sources[type]->FitSmallImage(types[type], style);
    // Caption text starts right of the box.
    const int32_t box = checkBox.on.states[kStateNormal].rect.width;
    // Half of box and gap, rounded up: a box of 13 and a space of 4 give 9. Where the border is
    // taken on both sides, 9 more of border and a shift of 9 move the left edge by 18 and leave
    // the right edge in place.
    const int32_t u = (box + checkBox.contentSpace + 1) / 2;
    types[10].borderX += u;
    types[10].contentOffsetX += u;
    for (int32_t type = 3; type < kControlTypeCount; ++type) {
        // Type 7 has no source, so its pointer is null and must not be followed. The caller's
        // values for types 0, 1, 2, 7 and 23 stay untouched.
        if (type == 7 || type == 23) continue;
        layoutBorders[type] = ZPoint{sources[type]->defLayoutBorderX, sources[type]->defLayoutBorderY};
    }
}

// Types 5 and 6 go through the links, so they answer with the control's group when the definition
// has no display or editor element. A null result means the type has no captions.
ZCaptionElementGroup* ZStyleRecords::GetCaptionGroup(int32_t controlType) {
    switch (controlType) {
    case 2:
        return &window;
    case 3:
        return &panel;
    case 4:
        return &control;
    case 5:
        return displayLink;
    case 6:
        return editorLink;
    case 17:
        return &edit;
    case 23:
        return &menu;
    default:
        return nullptr;
    }
}
