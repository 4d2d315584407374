// The envelope graph menu's window: its sections built from the targets,
// the shape icons of the curvature list, and the modal run with the two
// commands that close it.

#include "editors/graph/ZEnvelopeGraphMenu.h"

#include <algorithm>
#include <cmath>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "editors/graph/ZEnvelopeEditor.h"
#include "envelope/ZControlPoint.h"
#include "envelope/ZCurves.h"
#include "envelope/ZEnvelopeNames.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZItemListControl.h"
#include "gui/controls/ZPanel.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZStmlDocument.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "io/ZLibraryState.h"
#include "values/ZNameLists.h"

namespace {

constexpr int32_t kMenuCaptionNormal = 2;
constexpr int32_t kMenuControlTypeWindow = 2;
constexpr int32_t kMenuRowHeight = 32;
constexpr uint8_t kFullIntensity = 255;

const char* const kCSVHelpTail =
    " A CSV file holds one line per point, with the X and Y coordinates separated by ';', for "
    "example:<p>0.275;0.2<p>0.438;0.5<p>0.775;0.67";

// A row of its own below the rows before it.
void AddRow(ZControl* parent, ZControl* control) {
    // Each call makes a new layout docked to the parent's top, so the order of the AddRow calls is
    // the order of the rows on screen.
    ZLayout::Make<ZSideLayout>(parent, ZSideLayout::kTop)->InsertControl(control);
}

int32_t LargeFont() {
    return GetStdFontIndex(ZString("large1"));
}

} // namespace

// --- ZEnvelopeModeValue ---

const ZNameList& EnvelopeModeNameList() {
    // Built on the first call and then kept for the rest of the program, so a value may hold on to
    // the returned reference.
    static const ZNameList list{"envelopemode", EnvelopeModeNames, 3, 0, ParseEnvelopeMode};
    return list;
}

ZEnvelopeModeValue::ZEnvelopeModeValue(const ZValueRef<int32_t>& mode)
    : ZNamedEnumValue(mode, EnvelopeModeNameList()) {
    // The reference is shared with its owner, so merely building the value rewrites a stored mode
    // that has no name in the three-entry list: 5 becomes 2 and -1 becomes 0.
    ref.Set(std::clamp(ref.Get(), 0, 2));
}

// --- Shape icons ---

void AddMaskDisc(ZAlphaMask& mask, ZPoint centre, int32_t radius, uint8_t intensity) {
    // Works row by row. Each row gets a half-width from the circle, its end pixels are weighted by
    // distance and the pixels between them are added in full. Both loops are cut to the clip
    // rectangle, whose right and bottom edges count as inside, so At is not asked for a pixel
    // beyond it.
    const ZRect& clip = mask.GetClipRect();
    if (!mask.GetCoverage() || clip.IsEmpty()) return;
    const int32_t r = radius;
    if (centre.x + r < clip.left || centre.x - r > clip.right || centre.y + r < clip.top ||
        centre.y - r > clip.bottom)
        return;
    // One is added so that the shift by 8 loses nothing at full strength: intensity 255 gives (256
    // * 255) >> 8 = 255, while intensity 0 gives 255 >> 8 = 0.
    const int32_t a = intensity + 1;
    const auto add = [&](int32_t x, int32_t y, int32_t amount) {
        uint8_t& pixel = mask.At(x, y);
        // The sum is formed in 32 bits and capped at 255. Added straight into the byte, a disc
        // over an already drawn line would wrap round to a dark value.
        const int32_t sum = pixel + amount;
        pixel = (uint8_t)(sum > 255 ? 255 : sum);
    };
    const int32_t first = std::max(-r, clip.top - centre.y), last = std::min(r, clip.bottom - centre.y);
    for (int32_t dy = first; dy <= last; ++dy) {
        // The half-width is taken half a pixel nearer to the centre than the row itself. With r =
        // 2, rows 0 and 1 give sqrt(3.75) + 0.5, cut to 2, and row 2 gives sqrt(1.75) + 0.5, cut
        // to 1, so the rows are 5, 5, 5, 3 and 3 pixels wide. For r = 0 the value is -0.25, which
        // the max below keeps out of the square root.
        const float inner = (float)(r * r) - ((float)std::abs(dy) - 0.5f) * ((float)std::abs(dy) - 0.5f);
        const int32_t w = (int32_t)(std::sqrt(std::max(inner, 0.0f)) + 0.5f);
        // The top and bottom rows are rim along their whole width, not just at their two ends.
        const bool edgeRow = dy == -r || dy == r;
        const int32_t x0 = std::max(-w, clip.left - centre.x), x1 = std::min(w, clip.right - centre.x);
        for (int32_t dx = x0; dx <= x1; ++dx) {
            if (edgeRow || dx == -w || dx == w) {
                // Coverage is 1 up to distance r from the centre and falls to 0 at r + 1. With r =
                // 2, the pixel at (2, 0) has distance 2 and is full, and the one at (2, 1) has
                // distance 2.236, so coverage 0.764 and an amount of 195.
                const double d =
                    std::min(1.0, std::max(0.0, r - std::sqrt((double)dx * dx + (double)dy * dy) + 1));
                add(centre.x + dx, centre.y + dy, (a * (int32_t)std::lround(255 * d)) >> 8);
            } else {
                add(centre.x + dx, centre.y + dy, (a * 255) >> 8);
            }
        }
    }
}

namespace {

// The value of shape type 0..7 and 10..12 at sample j (t = j / 42).
double ShapeIconValue(int32_t type, int32_t j) {
    // The curve runs over 42 steps, one per pixel column of the drawing, so t reaches 1 at j = 42.
    // Types 8 and 9 have no formula here, because DrawShapeIcon draws them as fixed polylines.
    const double t = j / 42.0;
    const ZEnvelopePoint start(0, 0, 0), end(1, 1, 0); // the unit square's corners
    switch (type) {
    case 0:
        return t * t;
    case 1:
        return t * t * t * t;
    case 2:
        // The two exponents are reciprocals of each other, so the curve goes from 0 at t = 0 to 1
        // at t = 1, staying almost flat until close to the end. The max keeps the base of the
        // outer power from going negative through rounding, which would give NaN.
        return 1 - std::pow(std::max(1 - std::pow(t, 14.879731724872837), 0.0), 0.06720551273974976);
    case 3: {
        ZEnvelopeSegment segment;
        ZControlPointSetup::Bezier(segment, ZPointD{0, 0}, ZPointD{1, 0.6}, ZPointD{1, 1});
        return segment.GetValue(t);
    }
    case 4:
    case 5: {
        // A copy of the start point carries the type and the curvature value, 0.9 for type 4 and
        // 0.8 for type 5, into the segment setup.
        ZEnvelopePoint left = start;
        left.type = type;
        left.c = type == 4 ? 0.9 : 0.8;
        ZEnvelopeSegment segment;
        ZControlPointSetup::Shape(segment, type, left, end);
        return segment.GetValue(t);
    }
    case 6:
    case 7: {
        // Types 6 and 7 share this cubic and therefore get the same picture. The polynomial is
        // evaluated in nested form, highest power first.
        ZCubicCoefficients k;
        ComputeCubicCoefficients(k, ZPointD{0, 0}, 2, ZPointD{1, 1}, 3);
        return ((k.A * t + k.B) * t + k.C) * t + k.D;
    }
    case 10: {
        // A sawtooth with a period of 14 samples, so three teeth fit into the 42 steps. It climbs
        // to 13/14 at j = 13 and drops to 0 at j = 14.
        const double u = j / 14.0;
        return u - std::floor(u);
    }
    case 11: {
        // A triangle wave with a period of 16.8 samples, which makes two and a half periods in 42
        // steps. It starts at 0 and would end on a peak: j = 42 gives u = 2.5, a fraction of 0.5
        // and the value 1.
        const double u = j / 16.8;
        return 1 - std::fabs(2 * (u - std::floor(u)) - 1);
    }
    default:
        // A sine moved into 0..1. The phase of -pi/2 makes it start at 0, and 42 steps add up to 5
        // pi, two and a half periods, so like the triangle it ends at the top.
        return 0.5 + 0.5 * std::sin(j * 0.3739991254273563 - 3.14159265358979323846 / 2);
    }
}

} // namespace

// The curve's unit square is mapped to pixels 3..45 in both directions, which leaves a margin of 3
// on the left and top. Pixel rows count downwards, so the value 0 lies on row 45 and the value 1
// on row 3.
void DrawShapeIcon(ZAlphaMask& mask, int32_t type) {
    mask.SetSize(ZSize{kShapeIconSize, kShapeIconSize});
    mask.Fill(0);
    // The pen starts at the pixel of t = 0 and value 0, and each LineTo continues from where the
    // last one ended.
    mask.penPosition = ZPointD{3, 45};
    if (type == 8 || type == 9) {
        static const ZPointD stairs[] = {{13.5, 45},    {13.5, 31.14}, {24, 31.14}, {24, 17.28},
                                         {34.5, 17.28}, {34.5, 3},     {45, 3}};
        // The first corner lies straight above the pen's start, so the first stroke is the
        // vertical left edge of the first pulse.
        static const ZPointD pulses[] = {{3, 3},    {13.5, 3},  {13.5, 45}, {24, 45}, {24, 3},
                                         {34.5, 3}, {34.5, 45}, {45, 45},   {45, 3}};
        if (type == 8)
            for (const ZPointD& p : stairs)
                mask.LineTo(p, kFullIntensity);
        else
            for (const ZPointD& p : pulses)
                mask.LineTo(p, kFullIntensity);
        return;
    }
    const bool marker = type == 0 || type == 1 || type == 2 || type == 4 || type == 5;
    // Sample j lands in column j + 3, so the last one, 41, is column 44. The loop stops one step
    // short of the square's right edge.
    for (int32_t j = 1; j <= 41; ++j) {
        const ZPointD p{(double)(j + 3), 45 - 42 * ShapeIconValue(type, j)};
        mask.LineTo(p, kFullIntensity);
        // Sample 21 is t = 0.5, the middle of the curve, in column 24. For type 0 the value there
        // is 0.25, so the disc sits at row 34.5, cut to 34.
        if (marker && j == 21) AddMaskDisc(mask, ZPoint{(int32_t)p.x, (int32_t)p.y}, 2, kFullIntensity);
    }
    // This curve does nearly all of its climb in the last step. At j = 41 its value is still about
    // 0.08, near row 42, so without this stroke to the top right corner the icon would look like a
    // flat line.
    if (type == 2) mask.LineTo(ZPointD{45, 3}, kFullIntensity);
    if (type == 3) AddMaskDisc(mask, ZPoint{45, 37}, 2, kFullIntensity);
}

// --- The window ---

ZButton* ZEnvelopeGraphMenu::CreateDescribedButton(ZControl* parent, const ZString& name,
                                                   const ZString& title, const ZString& explanation) {
    // The button is created with an empty caption and then given a parsed document as its face.
    // Title and explanation are put into the text before parsing, so markup characters in either
    // of them are read as markup.
    auto* button = new ZButton(parent, name, ZCaptionPtr());
    auto document = std::make_unique<ZStmlDocument>();
    document->Parse(ZFormat(ZString("<p><b>{0}</b><p>{1}"), title, explanation));
    ZCaptionPtr face;
    ZCaptions::SetDocument(face.Edit(), std::move(document));
    button->SetCaptionObject(face);
    return button;
}

// The owner and the graph layer must not be null, since both are used without a test. A null
// target list is allowed and counts as no targets.
ZEnvelopeGraphMenu::ZEnvelopeGraphMenu(ZGraphEditor* ownerEditor, ZEnvelopeGraph* layer,
                                       const ZPoint* position, ZEnvelopeGraph::TargetList* list,
                                       int32_t insertFlag)
    : ZControl(GetWindowRoot(ownerEditor), ZString("EnvelopeMenu")), owner(ownerEditor),
      envelope(layer->GetEnvelope()), graph(layer), targets(list),
      clickPosition(position ? *position : ZPoint{}) {
    // A popup window of its own, as CreatePopupWindowControl makes them.
    CreateWindow(ownerEditor->flags.root ? nullptr : ownerEditor->GetWindow(), ZString(), 1, ZPoint(),
                 ZPoint{1, 1}, 0);
    flags.popup = true;
    flags.clickActivates = true;
    flags.moveToScreenCentre = false;
    flags.autoSaveState = false;
    CaptionType = 0;
    // Build runs inside the guard, so an exception there does not leave the constructor, and the
    // window keeps the controls made up to that point.
    CatchAll("ZEnvelopeGraphMenu::ZEnvelopeGraphMenu", [&] { Build(insertFlag); });
}

ZEnvelopeGraphMenu::~ZEnvelopeGraphMenu() {
    // The controls bound to the menu's fields go before the fields do.
    if (flags.native && IsWindowVisible()) CloseWindow();
    // Leaving this to the base class would be too late: C++ destroys this class's fields, such as
    // the check box states, the icons and the button routes, before the ZControl destructor runs.
    DeleteChildren(0);
}

// Adds the sections from top to bottom. The number of target points, n, decides which of them
// exist: with no targets the clear button, the point commands and the two panels are left out,
// while the presets, mode, locking, snapping, CSV, expression and audio entries stay.
void ZEnvelopeGraphMenu::Build(int32_t insertFlag) {
    SetupEnvelopePresets(presets, graph, this);
    presets.AddPresetControls(this, 1, true);
    presets.PresetLoaded.Connect(this, &ZEnvelopeGraphMenu::OnPresetLoaded);

    SetHelp(
        ZString("<name>Envelope graph menu</name> provides additional features which are used to edit the "
                "graph. It is opened with the right mouse button in the graph. When points are selected or a "
                "point was clicked, the menu differs and covers only the features of those points."));

    const std::vector<ZEnvelopePoint*> points = TargetPoints();
    const int32_t n = (int32_t)points.size();
    for (const ZEnvelopePoint* p : points)
        if (p->flags & ZEnvelopePoint::kLocked) ++lockedCount;
    // This test comes before the one for a single point, so when the envelope's sole point is the
    // target, the caption speaks of all points.
    if (n == envelope->Count())
        SetCaption(ZString("Properties of all points"), kMenuCaptionNormal);
    else if (n == 1)
        SetCaption(ZString("Point properties"), kMenuCaptionNormal);
    else
        SetCaption(ZFormat(ZString("Properties of {0} points"), n), kMenuCaptionNormal);
    ControlType = kMenuControlTypeWindow;
    flags.dragNeedsStyleConsent = false;

    AddCloseButton();

    // The mode chooser, which writes the envelope's mode through its value.
    ZLayout::Make<ZGridLayout>(this, 2);
    modeList =
        new ZItemListControl(this, ZString("Mode"),
                             new ZEnvelopeModeValue(ZValueRef<int32_t>::Share(&envelope->mode)), true, true);
    modeList->SetFont(LargeFont());
    AddLabeledControl(this, ZCaptionPtr("Mode"), modeList);
    modeList->OnChange().Connect(this, &ZEnvelopeGraphMenu::OnModeListChange);

    // A mixed selection shows as not locked: with 2 of 3 targets locked the box is off.
    lockedState = lockedCount == n ? 1 : 0;
    lockedBox = new ZCheckBox(this, ZString("Locked"), ZCaptionPtr("Locked"),
                              ZValueRef<uint8_t>::Share(&lockedState));
    lockedBox->MinClientSize.y = kMenuRowHeight;
    lockedBox->SetHelp(ZString("<name>Locked</name> switch makes the selected/all points locked, so they "
                               "cannot be moved or changed."));
    lockedBox->OnChange().Connect(this, &ZEnvelopeGraphMenu::OnLockedBoxChange);
    AddRow(this, lockedBox);

    const ZString snapHelpTail(" activates the snap to grid feature. Alternatively you can press "
                               "<control>Alt</control> while dragging a point or selection.");
    for (int32_t axis = 0; axis < 2; ++axis) {
        // The box is bound to a copy in the menu's field, not to the envelope's own setting,
        // unlike the mode list above. Ticking it changes the envelope only through the change
        // handler.
        uint8_t& state = axis == 0 ? snapXState : snapYState;
        state = (axis == 0 ? envelope->SnapToGridX : envelope->SnapToGridY) ? 1 : 0;
        auto* box =
            new ZCheckBox(this, ZString::FromNarrow(axis == 0 ? "SnaptogridX" : "SnaptogridY"),
                          ZCaptionPtr(ZString::FromNarrow(axis == 0 ? "Snap to grid X" : "Snap to grid Y")),
                          ZValueRef<uint8_t>::Share(&state));
        box->MinClientSize.y = kMenuRowHeight;
        box->SetHelp(
            ZString::FromNarrow(axis == 0 ? "<name>Snap to grid X</name>" : "<name>Snap to grid Y</name>") +
            snapHelpTail);
        box->OnChange().Connect(this, &ZEnvelopeGraphMenu::OnSnapBoxChange);
        auto* snap = new ZButton(box, ZString::FromNarrow(axis == 0 ? "SnapX" : "SnapY"),
                                 ZCaptionPtr::FromStdIcon(GetStdIconIndex(
                                     ZString::FromNarrow(axis == 0 ? "snaphorizontal" : "snapvertical"))));
        // Slot 0 carries the axis of the button, 0 for X and 1 for Y.
        snap->attachments.SetValue(0, axis);
        if (axis == 1) snap->SetHelp(ZString("<name>Snap</name> button") + snapHelpTail);
        // Connected directly and not through Route. OnButtonClick recognises these two buttons by
        // their names, SnapX and SnapY, so renaming them would cut them off from their handler.
        snap->OnClick.Connect(this, &ZEnvelopeGraphMenu::OnButtonClick);
        ZLayout::Make<ZSideLayout>(box, ZSideLayout::kLeft)->InsertControl(snap);
        AddRow(this, box);
        (axis == 0 ? snapXBox : snapYBox) = box;
    }

    // Without a handler the button gets no click route. That form serves the two buttons that
    // close the window with a modal value and leave the work to ApplyResult.
    const auto addButton = [&](const char* name, const char* caption, const char* help,
                               Handler handler = nullptr) {
        auto* button =
            new ZButton(this, ZString::FromNarrow(name), ZCaptionPtr(ZString::FromNarrow(caption)));
        if (help) button->SetHelp(ZString::FromNarrow(help));
        AddRow(this, button);
        if (handler) Route(button, handler);
        return button;
    };
    if (insertFlag) {
        ZButton* insert = addButton("Insert", "Insert points",
                                    "<name>Insert point</name> button creates a point at mouse position.");
        insert->SetFont(LargeFont());
        insert->modalValue = kResultInsert;
        // Disabled once the envelope holds the graph's maximum number of points.
        insert->SetEnabled(envelope->Count() < graph->maximumPoints);
    }
    ZButton* steps =
        addButton("StepSequencer", "Step sequencer",
                  "<name>Step sequencer</name> button generates the envelope from step sequencer.",
                  &ZEnvelopeGraphMenu::OnStepSequencer);
    steps->SetFont(LargeFont());
    if (n >= 1) {
        ZButton* clear =
            addButton("", "Clear points", "<name>Clear points</name> button deletes all points.");
        clear->SetFont(LargeFont());
        clear->modalValue = kResultClear;
        // Disabled while the envelope is at the graph's minimum: with a minimum of 2 and 2 points
        // there is nothing to clear.
        clear->SetEnabled(envelope->Count() > graph->minimumPoints);
    }

    const ZString expressionHelp =
        ZString(
            "<name>Expression evaluator</name> lets you generate points based on a mathematic formula. The "
            "only input variable is 'x', so as an example you may write 'ln(x^3 + 1) - sin(x*x)'.<p><p>") +
        GetLibraryState().GetText(ZString("F_Expressions"));
    // One row of the table below. Its order there is its order in the window, and minimumTargets
    // is the smallest number of target points for which the button is made.
    struct Command {
        const char* caption;
        int32_t minimumTargets;
        ZString help;
        Handler handler;
    };
    const Command commands[] = {
        {"Distribute points", 3,
         ZString("<name>Distribute points</name> button makes all points equally spaced."),
         &ZEnvelopeGraphMenu::OnDistribute},
        {"Randomize", 1, ZString("<name>Randomize</name> button slightly modifies the Y coordinates."),
         &ZEnvelopeGraphMenu::OnRandomize},
        {"Mirror X", 1, ZString("<name>Mirror X</name> button inverts the X coordinates of all points."),
         &ZEnvelopeGraphMenu::OnInvertX},
        {"Mirror Y", 1, ZString("<name>Mirror Y</name> button inverts the Y coordinates of all points."),
         &ZEnvelopeGraphMenu::OnInvertY},
        {"Export CSV", 0,
         ZString("<name>Export CSV</name> feature lets you export the graph to a CSV file.") +
             ZString::FromNarrow(kCSVHelpTail),
         &ZEnvelopeGraphMenu::OnExportCSV},
        {"Import CSV", 0,
         ZString("<name>Import CSV</name> feature lets you select a CSV file and imports the graph points "
                 "from it.") +
             ZString::FromNarrow(kCSVHelpTail),
         &ZEnvelopeGraphMenu::OnImportCSV},
        {"Expression evaluator", 0, expressionHelp, &ZEnvelopeGraphMenu::OnExpressionEvaluator},
        {"Analyse audio", 0,
         ZString(
             "<name>Analyse audio</name> lets you analyse a portion of an audio file at specified intervals, "
             "extract its level envelope and use those levels to construct the graph's curve."),
         &ZEnvelopeGraphMenu::OnAnalyseAudio},
    };
    for (const Command& c : commands) {
        // With one target the two mirrors and Randomize appear but Distribute points does not, as
        // it needs three. Entries with a minimum of 0 are made in any case.
        if (n < c.minimumTargets) continue;
        ZButton* button = addButton("", c.caption, nullptr, c.handler);
        button->SetHelp(c.help);
    }

    // Both panels take their initial state from the first target and would read an empty list
    // without this test. The icons are drawn before the curvature panel is built, because its list
    // items are given these masks.
    if (n >= 1) {
        for (int32_t type = 0; type < kShapeCount; ++type)
            DrawShapeIcon(shapeIcons[type], type);
        BuildCurvaturePanel();
        BuildSmoothingPanel();
    }
}

void ZEnvelopeGraphMenu::BuildCurvaturePanel() {
    // The panel shows the state of the first target, even when the others differ from it. The
    // caller must make sure there is at least one.
    const ZEnvelopePoint& first = *TargetPoints().front();
    auto* panel = new ZPanel(this, ZString("Curvature"), true);
    panel->SetCaption(ZString("Curvature"), kMenuCaptionNormal);
    AddRow(this, panel);
    valueList = new ZItemListControl(panel, ZString("Value"), nullptr, false, false);
    // Thirteen pictures in one row would make the window wider than a screen.
    valueList->gridLayout = true;
    // Thirteen shapes in four columns make three full rows and a fourth with a single picture.
    valueList->columns = 4;
    for (int32_t type = 0; type < kShapeCount; ++type)
        valueList->AddItem(CreateTextMaskCaption(ControlPointTypeTable[type].name, &shapeIcons[type], 1, 4));
    // Keeps the selection inside the list for a point with an unknown type: 20 would select entry
    // 12. The point's own type is not touched here.
    selectedShape = std::clamp(first.type, 0, kShapeCount - 1);
    valueList->BindSelected(ZValueRef<int32_t>::Share(&selectedShape), false);
    valueList->OnChange().Connect(this, &ZEnvelopeGraphMenu::OnValueListChange);
    AddRow(panel, valueList);
    ZButton* clear =
        CreateDescribedButton(panel, ZString("Clear"), ZString("Clear curvature"),
                              ZString("Sets the curvature to the default value, a straight line."));
    Route(clear, &ZEnvelopeGraphMenu::OnClearCurvature);
    AddRow(panel, clear);

    integral = (first.flags & ZEnvelopePoint::kIntegral) != 0;
    auto command = std::make_unique<ZCommand>(ZString("IntegralCurvature"), ZCaptionPtr("Integral curvature"),
                                              true, ZBoolBinding(&integral));
    command->helpText = ZString(
        "<name>Integral curvature</name> makes the multi-curvature modes such as rectangles always have an "
        "integral number of items, e.g. 1, 2, 3, ... rectangles. With the switch off a fractional count such "
        "as "
        "2.3 rectangles is possible, but it causes a discontinuity.");
    command->OnExecute.Connect(this, &ZEnvelopeGraphMenu::OnCommandExecute);
    // The panel takes over the command. The menu keeps a plain pointer, by which OnCommandExecute
    // recognises it.
    integralCommand = panel->AddCommand(std::move(command));
}

void ZEnvelopeGraphMenu::BuildSmoothingPanel() {
    const ZEnvelopePoint& first = *TargetPoints().front();
    auto* panel = new ZPanel(this, ZString("Smoothing"), true);
    panel->SetCaption(ZString("Smoothing"), kMenuCaptionNormal);
    AddRow(this, panel);
    lockSides = (first.flags & ZEnvelopePoint::kLockSides) != 0;
    proportional = (first.flags & ZEnvelopePoint::kProportional) != 0;
    // The switch knows just on and off, so any smoothing type other than 0 shows as on.
    fasterSmoothing = first.smoothingType != 0;
    // State is the menu field that the command's check mark is bound to, and field is where the
    // pointer returned by AddCommand is stored for OnCommandExecute.
    struct Entry {
        const char* name;
        const char* caption;
        bool* state;
        ZCommand** field;
        const char* help;
    };
    const Entry entries[] = {
        {"LockSides", "Lock sides", &lockSides, &lockSidesCommand,
         "<name>Lock sides</name> makes the smoothing factor equal on both sides."},
        {"Proportional", "Proportional", &proportional, &proportionalCommand,
         "<name>Proportional</name> makes the smoothing area size defined by the smaller side."},
        {"FasterSmoothness", "Faster smoothing", &fasterSmoothing, &fasterSmoothingCommand,
         "<name>Faster smoothing</name> enables slightly faster algorithm, which can however often cause "
         "unnecessary curving."},
    };
    for (const Entry& e : entries) {
        auto command = std::make_unique<ZCommand>(ZString::FromNarrow(e.name),
                                                  ZCaptionPtr(ZString::FromNarrow(e.caption)), true,
                                                  ZBoolBinding(e.state));
        command->helpText = ZString::FromNarrow(e.help);
        command->OnExecute.Connect(this, &ZEnvelopeGraphMenu::OnCommandExecute);
        *e.field = panel->AddCommand(std::move(command));
    }
    ZButton* clear =
        CreateDescribedButton(panel, ZString("Clear"), ZString("Clear smoothing"),
                              ZString("Sets the smoothing length to zero, thus smoothing is disabled."));
    Route(clear, &ZEnvelopeGraphMenu::OnClearSmoothing);
    AddRow(panel, clear);
}

// Indices are checked against the envelope on each call, since its point count can change while
// the window is open. Targets 0, 2 and 5 in an envelope of three points give points 0 and 2. The
// pointers belong to the envelope and must not be used after their points are removed.
std::vector<ZEnvelopePoint*> ZEnvelopeGraphMenu::TargetPoints() const {
    std::vector<ZEnvelopePoint*> out;
    if (!targets) return out;
    for (int32_t i : *targets)
        if (i >= 0 && i < envelope->Count()) out.push_back(envelope->points[i]);
    return out;
}

// Refills the caller's own list in place, so the caller sees the new targets as well. Without a
// list it does nothing.
void ZEnvelopeGraphMenu::RefillTargets() {
    if (targets) graph->CollectEditTargets(*targets);
}

// Invalidates the graph editor behind the menu, not the menu window itself.
void ZEnvelopeGraphMenu::Repaint() {
    if (owner) owner->Invalidate();
}

// Blocks until the window is closed. If the modal run throws, ApplyResult is not reached and
// nothing is inserted or cleared.
void ZEnvelopeGraphMenu::ExecuteMenu() {
    int32_t result = 0;
    CatchAll("ZEnvelopeGraphMenu::ExecuteMenu", [&] {
        result = ShowModalAtCursor();
        ApplyResult(result);
    });
}

// Runs after the window has closed. A result other than the two constants, such as the 0 that
// ExecuteMenu starts with, changes nothing.
void ZEnvelopeGraphMenu::ApplyResult(int32_t result) {
    if (result == kResultClear) {
        // Tells that the loop below ran to its end, not that a point was really removed. It is
        // also set when all targets were fixed ones.
        bool removed = false;
        CatchAll("ZEnvelopeGraphMenu::ExecuteMenu", [&] {
            // Resolved to points first: removing shifts the indices after it.
            const std::vector<ZEnvelopePoint*> points = TargetPoints();
            AcquireOptionalLock hold(envelope->GetLock());
            for (ZEnvelopePoint* p : points) {
                // Points fixed in X or in Y survive the clearing, even when they are among the
                // targets.
                if (p->flags & (ZEnvelopePoint::kFixedX | ZEnvelopePoint::kFixedY)) continue;
                // The index is looked up anew for each point because removals move the later ones
                // down: after point 1 is gone, the former point 2 is at index 1.
                const int32_t index = envelope->points.IndexOf(p);
                if (index >= 0) envelope->RemovePoint(index, false, true);
            }
            removed = true;
        });
        if (!removed) return;
        // A second guard block, so the envelope's lock, which is held within the first, has been
        // released before the graph is notified and repainted.
        CatchAll("ZEnvelopeGraphMenu::ExecuteMenu", [&] {
            graph->NotifyEnvelopeChanged();
            Repaint();
        });
    } else if (result == kResultInsert) {
        CatchAll("ZEnvelopeGraphMenu::ExecuteMenu", [&] {
            // Uses the position stored when the menu was created, because the mouse has moved
            // since then to pick the button.
            graph->InsertPointAt(owner, 0, clickPosition.x, clickPosition.y, 0, false);
            ZEnvelopeGraph::PointerState& state = graph->states[0];
            // Puts pointer 0 back to its default state, so that nothing the insertion may have
            // left in it carries over to the next mouse event.
            state = ZEnvelopeGraph::PointerState();
        });
    }
}

// --- Control events into the handlers ---

void ZEnvelopeGraphMenu::OnModeListChange(ZNotifyEventArgs& args) {
    (void)args;
    OnGlobalChange();
}

void ZEnvelopeGraphMenu::OnSnapBoxChange(ZNotifyEventArgs& args) {
    (void)args;
    OnGlobalChange();
}

void ZEnvelopeGraphMenu::OnLockedBoxChange(ZNotifyEventArgs& args) {
    (void)args;
    OnLockChange();
}

void ZEnvelopeGraphMenu::OnValueListChange(ZNotifyEventArgs& args) {
    (void)args;
    OnCurvatureChange();
}

void ZEnvelopeGraphMenu::OnPresetLoaded(ZEventArgs& args) {
    (void)args;
    // A loaded preset takes the same path as a changed mode or snap box.
    OnGlobalChange();
}

// The sender is found by comparing pointers. The four fields stay null when the panels were not
// built, but then there is no such command to execute either.
void ZEnvelopeGraphMenu::OnCommandExecute(ZCommandEventArgs& args) {
    if (args.command == integralCommand) OnIntegralCurvature();
    if (args.command == lockSidesCommand) OnLockSidesChange();
    if (args.command == proportionalCommand) OnProportionalChange();
    if (args.command == fasterSmoothingCommand) OnSmoothnessCheckChange();
}

// Storing the pair and connecting the click belong together: OnButtonClick finds the handler by
// searching this list, and a connected button that is missing from it would do nothing. The stored
// pointer is used for comparison and does not own the button.
void ZEnvelopeGraphMenu::Route(ZButton* button, Handler handler) {
    buttonRoutes.push_back({button, handler});
    button->OnClick.Connect(this, &ZEnvelopeGraphMenu::OnButtonClick);
}

void ZEnvelopeGraphMenu::OnButtonClick(ZControlEventArgs& args) {
    auto* button = static_cast<ZControl*>(args.sender);
    // Tested first, because the snap buttons are not in the route list. Their handler also needs
    // the button itself, which the routed handlers do not receive.
    if (button && (button->name.Equals(ZString("SnapX")) || button->name.Equals(ZString("SnapY")))) {
        OnSnapButton(button);
        return;
    }
    // Returns right after the handler, so the loop does not touch the list again once the handler
    // has run.
    for (const auto& [control, handler] : buttonRoutes)
        if (control == button) {
            (this->*handler)();
            return;
        }
}
