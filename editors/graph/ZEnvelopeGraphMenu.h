#pragma once
// The envelope graph's right-click menu: a small modal window of settings
// and commands over a list of target points (the clicked point or segment,
// the selection, or all points). Most commands act while the window stays
// open; "Insert points" and "Clear points" close it and ExecuteMenu applies
// them. Also here: the CSV text of point lists and the envelope-mode value.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/ZCommand.h"
#include "base/ZGeometry.h"
#include "base/ZString.h"
#include "editors/graph/ZEnvelopeGraph.h"
#include "editors/graph/ZGraphEditor.h"
#include "graphics/ZAlphaMask.h"
#include "gui/tree/ZControl.h"
#include "presets/ZPresetManager.h"
#include "values/ZEnumValue.h"

class ZButton;
class ZCheckBox;
class ZItemListControl;
class ZStream;

// The envelope's mode ("Normal", "Drawing", "Bells") as an enumeration
// bound to the envelope's own integer.
class ZEnvelopeModeValue : public ZNamedEnumValue {
public:
    // Clamps the referenced mode into 0..2 at once.
    explicit ZEnvelopeModeValue(const ZValueRef<int32_t>& mode);
};
const ZNameList& EnvelopeModeNameList();

// --- CSV text of point lists ---

// "x;y" with six decimals each, no line end.
ZString FormatCSVPoint(double x, double y);
// The separator is the first ';', else the first ',', else the first tab;
// each side converts with ',' as a decimal point, and text that is no
// number (NaN included) counts as 0. False for a line without separator.
bool ParseCSVPoint(const ZString& line, double& x, double& y);
// Every point of the envelope as a line ended by CR LF, under its shared lock.
void WriteCSVPoints(ZEnvelope& envelope, ZStream& stream);
// Reads lines to the end into the envelope (clearing it first with
// replace), each point clamped into the ranges, sorted and normalised after
// every line; under the exclusive lock. The number of points added.
int32_t ReadCSVPoints(ZEnvelope& envelope, ZStream& stream, bool replace);

// --- Shape icons ---

constexpr int32_t kShapeIconSize = 48;
// The 48 x 48 picture of point shape type 0..12.
void DrawShapeIcon(ZAlphaMask& mask, int32_t type);
// Adds an anti-aliased disc: inner pixels full, the rim by its coverage.
void AddMaskDisc(ZAlphaMask& mask, ZPoint centre, int32_t radius, uint8_t intensity);

class ZEnvelopeGraphMenu : public ZControl {
public:
    static constexpr int32_t kShapeCount = 13;
    // Modal results of the two buttons that close the window.
    static constexpr int32_t kResultInsert = 10;
    static constexpr int32_t kResultClear = 12;

    // The click position is relative to the owner; none counts as (0, 0).
    // The targets belong to the caller and outlive the menu. The insert flag
    // is 1 when the click hit no point.
    ZEnvelopeGraphMenu(ZGraphEditor* owner, ZEnvelopeGraph* graph, const ZPoint* clickPosition,
                       ZEnvelopeGraph::TargetList* targets, int32_t insertFlag);
    ~ZEnvelopeGraphMenu() override;

    // Runs the window modally at the cursor and applies its result.
    void ExecuteMenu();
    // What ExecuteMenu does with the modal result.
    void ApplyResult(int32_t result);

    // --- Handlers (each one guards its work) ---
    void OnGlobalChange();
    void OnLockChange();
    void OnSnapButton(ZControl* sender);
    void OnStepSequencer();
    void OnDistribute();
    void OnRandomize();
    void OnInvertX();
    void OnInvertY();
    void OnExpressionEvaluator();
    void OnAnalyseAudio();
    void OnCurvatureChange();
    void OnClearCurvature();
    void OnIntegralCurvature();
    void OnLockSidesChange();
    void OnProportionalChange();
    void OnSmoothnessCheckChange();
    void OnClearSmoothing();
    void OnExportCSV();
    void OnImportCSV();

    // A button whose face is the title in bold over the explanation.
    static ZButton* CreateDescribedButton(ZControl* parent, const ZString& name, const ZString& title,
                                          const ZString& explanation);

    ZGraphEditor* owner;
    ZEnvelope* envelope;
    ZEnvelopeGraph* graph;
    ZEnvelopeGraph::TargetList* targets;
    ZPoint clickPosition;
    int32_t lockedCount = 0;
    ZCheckBox* snapXBox = nullptr;
    ZCheckBox* snapYBox = nullptr;
    ZCheckBox* lockedBox = nullptr;
    ZItemListControl* modeList = nullptr;
    ZItemListControl* valueList = nullptr;
    ZCommand* integralCommand = nullptr;
    ZCommand* proportionalCommand = nullptr;
    ZCommand* lockSidesCommand = nullptr;
    ZCommand* fasterSmoothingCommand = nullptr;
    ZAlphaMask shapeIcons[kShapeCount];
    ZPresetManager presets;
    // Bound to the check boxes and the "Value" list.
    uint8_t lockedState = 0, snapXState = 0, snapYState = 0;
    int32_t selectedShape = 0;
    bool integral = false, lockSides = false, proportional = false, fasterSmoothing = false;

private:
    using Handler = void (ZEnvelopeGraphMenu::*)();
    // The button's clicks run the handler.
    void Route(ZButton* button, Handler handler);
    std::vector<std::pair<ZControl*, Handler>> buttonRoutes;

    void Build(int32_t insertFlag);
    void BuildCurvaturePanel();
    void BuildSmoothingPanel();
    // The targets' points, in list order (missing indices left out).
    std::vector<ZEnvelopePoint*> TargetPoints() const;
    // Lock, change each target, release, notify, repaint; guarded.
    template <class F> void EditTargets(const char* name, F change);
    // The bit of every target = the command's check state.
    void SetTargetFlag(const char* name, const ZCommand* command, uint32_t bit);
    void RefillTargets();
    void Repaint();

    void OnModeListChange(ZNotifyEventArgs& args);
    void OnSnapBoxChange(ZNotifyEventArgs& args);
    void OnLockedBoxChange(ZNotifyEventArgs& args);
    void OnValueListChange(ZNotifyEventArgs& args);
    void OnPresetLoaded(ZEventArgs& args);
    void OnButtonClick(ZControlEventArgs& args);
    void OnCommandExecute(ZCommandEventArgs& args);
    void OnExpressionChanged(ZNotifyEventArgs& args);
};
