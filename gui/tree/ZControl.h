#pragma once
// ZControl: the base of every control and window. Controls form a tree; a
// window is a control whose Window is itself and which sits in no child
// list (it is made under the module's root control). Each control owns its
// children, layouts, commands and caption; destroying one destroys its
// subtree. The operations are spread over several sources by concern:
// ZControl.cpp (members, defaults, base operation bodies), ZControlTree.cpp
// (building and tearing down the tree, enabling, collapsing, rescaling),
// ZControlEvents.cpp (change notification), ZControlPaint.cpp
// (invalidation and dirty rectangles), ZControlProperties.cpp (reading
// layout descriptions).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "base/ZAttachmentTable.h"
#include "base/ZColor.h"
#include "base/ZEvent.h"
#include "base/ZGeometry.h"
#include "base/ZLazyText.h"
#include "base/ZLock.h"
#include "base/ZString.h"
#include "graphics/ZDrawerServices.h"
#include "gui/system/ZInputEvent.h"
#include "gui/tree/ZControlFlags.h"
#include "gui/tree/ZLazyFields.h"
#include "gui/tree/ZPresetTarget.h"
#include "gui/tree/ZShortcutEvent.h"
#include "values/ZValue.h"

class ZCaptionPtr;
class ZCommand;
class ZDrawer;
class ZDocumentationGenerator;
class ZDrawerOpenGL;
class ZFont;
class ZLayout;
class ZPaintContext;
class ZStringArray;
class ZStyle;
struct ZSiblingMeasure;
class ZControl;
// Measures siblings from at on by the kept answers of the run's leaf; the
// count measured (ZSiblingMeasure.h).
using ZSiblingRun = size_t (*)(ZControl* const* at, ZControl* const* end, ZSiblingMeasure& run, size_t leaf);
class ZNativeWindowData;
class ZWindowSystem;
class ZXMLItem;
struct ZCursorBitmap;

// The record of the mouse events: the control and a word.
struct ZControlEventArgs : ZEventArgs {
    void* reserved = nullptr;
    intptr_t argument = 0;
    ZPoint point; // window coordinates of the click
};
// The record of the notification events (change, state loaded, closed, destroyed).
struct ZNotifyEventArgs : ZEventArgs {
    void* reserved = nullptr;
    intptr_t argument = 0;
};

// The window module a control belongs to; it supplies the default style.
class ZControlModule {
public:
    virtual ~ZControlModule() = default;
    virtual ZStyle* GetDefaultStyle() { return nullptr; }
    // The parent of the module's windows; none outside a window module.
    virtual ZControl* GetRootControl() { return nullptr; }
    // The window the module runs modally over all its others, or none.
    virtual ZControl* GetModalWindow() { return nullptr; }
    // A file in the module's per-user data folder (the state files); the
    // user's data root outside a window module.
    virtual ZString GetUserDataFile(const ZString& file);
    // The module's name (the product's); empty outside a window module.
    virtual ZString GetModuleName() { return ZString(); }
};

// What a window's painter does for the tree: record dirty rectangles, paint
// one control's rectangle, lend drawers for measuring and drop what it keeps
// for a control. Windows replace their context through this base.
class ZPaintContext {
public:
    virtual ~ZPaintContext() = default;
    virtual void SetUserData(intptr_t value) { userData = value; }
    // The control got its style (its caches may be made now).
    virtual void OnStyleApplied(ZControl* control) { (void)control; }
    // Records the rectangle as dirty on the control; false when it was covered.
    virtual bool AddDirtyRect(ZControl* control, const ZRect& rect);
    // Paints the rectangle (in the control's coordinates) of the control.
    virtual void PaintControl(ZControl* control, const ZRect& rect) { (void)control, (void)rect; }
    // A drawer without a surface, for measuring with the control's style.
    virtual std::unique_ptr<ZDrawer> CreateDrawer(ZControl* control);
    virtual void OnControlHidden(ZControl* control) { (void)control; }
    virtual void ReleaseControl(ZControl* control) { (void)control; }

    intptr_t userData = 0;
};

// What only a window uses (focus, default buttons, owned windows, the
// drag and resize of its frame): made the first time one is written, so
// the thousands of controls inside windows do not carry it.
struct ZWindowFields {
    std::vector<ZControl*> DefaultButtons;
    ZControl* FocusedControl = nullptr;
    ZControl* OwnerWindow = nullptr;
    std::vector<ZControl*> OwnedWindows;
    int8_t ResizeBorderSize = 24;
    uint8_t ResizeEdges = 0;
    ZPoint GripPoint;
    ZRect ProposedRect;
};

// A control's events: one block made when the first is asked for, so the
// thousands of controls that never get a handler carry one pointer.
struct ZControlEvents {
    ZLazyEvent<ZControlEventArgs> OnClick;
    ZLazyEvent<ZControlEventArgs> OnRightClick;
    ZLazyEvent<ZControlEventArgs> OnMiddleClick;
    ZLazyEvent<ZControlEventArgs> OnPress;
    ZLazyEvent<ZControlEventArgs> OnDoubleClick;
    ZLazyEvent<ZControlEventArgs> OnRightDoubleClick;
    ZLazyEvent<ZControlEventArgs> OnMiddleDoubleClick;
    ZLazyEvent<ZNotifyEventArgs> OnChange;
    ZLazyEvent<ZNotifyEventArgs> OnStateLoaded;
    ZLazyEvent<ZNotifyEventArgs> OnClosedEvent; // the event OnClosed posts
    ZLazyEvent<ZNotifyEventArgs> OnDestroy;
    ZLazyEvent<ZInputEventArgs> OnInput;
    ZLazyShortcutEvent OnShortcut;
    // Carries what a change of the enabled state made off the GUI thread
    // still asks of it (the companion, the focus) to the pending-event queue.
    ZLazyEvent<ZNotifyEventArgs> EnabledFollowUp;
};

// What panels use: the commands their caption bar shows, and the collapsed
// state with the ring of controls collapsed together.
struct ZPanelFields {
    ZPanelFields();
    ~ZPanelFields();
    ZPanelFields(const ZPanelFields&) = delete;
    ZPanelFields& operator=(const ZPanelFields&) = delete;

    std::vector<std::unique_ptr<ZCommand>> Commands;
    ZValueRef<bool> Collapsed; // its own value (false, not valid) until bound
    ZControl* CollapseRing = nullptr;
};

class ZControl : public ZEventReceiver, public ZPresetTarget, public ZDrawerControl {
public:
    using Pair = ZPoint;
    static constexpr int32_t kNoMaximum = 2147483647;

    ZControl(ZControl* parent, const ZString& name);
    // The same with the name left empty, for the caller to write: inline
    // (ZControlInline.h), for the lists that make thousands in a row.
    struct NamedAfter {};
    [[gnu::always_inline]] ZControl(ZControl* parent, NamedAfter);
    // The same with set(*this) run on the defaults before the control is
    // linked to its parent: the fields a list gives each control are then
    // written with the defaults, not over them once linked.
    template <class Set> [[gnu::always_inline]] ZControl(ZControl* parent, NamedAfter, Set&& set);
    // The module's root control: members and defaults only.
    ZControl();
    ZControl(const ZControl&) = delete;
    ZControl& operator=(const ZControl&) = delete;

    // --- Virtual operations, in the design's order ---

    ~ZControl() override;
    void* GetExtension() override { return nullptr; }
    bool ReadPresetName(ZXMLItem& presetElement, ZString& caption, ZControl* parent) override;
    bool SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                    const ZString& proposedName) override;
    bool LoadPreset(ZXMLItem& presetElement) override;
    void PostProcessRandomPreset() override {}
    virtual void ReadProperties(ZXMLItem& element);
    virtual void CloseIfOpen();
    virtual void ReleasePaintCache();
    virtual void UpdateMetrics();
    virtual void AdjustMinimumSize(ZSize* size) { (void)size; }
    virtual void MeasureContent(int32_t& width, int32_t& height);
    // MeasureContent for a leaf measured by its siblings' kept answers
    // (ZSiblingMeasure.h), by a class whose metrics, adjustment and
    // resizability are the plain ones; false to be measured in full. Without
    // a run, only whether the class measures so.
    virtual bool MeasureContentInRun(ZSiblingMeasure* run, ZStyle* style, int32_t& width, int32_t& height) {
        (void)run, (void)style, (void)width, (void)height;
        return false;
    }
    // The class whose measure this control's is: its own, or the base's for
    // a class that changes nothing of it (one that only places it in memory).
    virtual const std::type_info& MeasureClass() const { return typeid(*this); }
    // The class's measure of siblings one after another by the kept answers
    // of the run's leaf (ZSiblingMeasure::MeasureRun), or none.
    virtual ZSiblingRun MeasureRun() const { return nullptr; }
    virtual uint8_t GetResizable(uint8_t* bits);
    // The content length along axis (0 width, 1 height) for the content
    // length proposed along the other axis.
    virtual int32_t ComputePlasticSize(int32_t axis, int32_t proposed);
    virtual void AdjustClientRect(ZRect& rect, ZRect& client) { (void)rect, (void)client; }
    virtual void UpdateStyle();
    virtual void OnResized(ZSize before, ZSize after) { (void)before, (void)after; }
    virtual uint8_t GetStateFlags(uint8_t* flags);
    virtual bool PaintStyleParts(ZDrawer* drawer);
    virtual void Paint(ZDrawer* drawer) { (void)drawer; }
    virtual void Invalidate();
    virtual void Actualise() { Invalidate(); }
    virtual void WriteHelp(ZXMLItem& element);
    virtual bool HasClassHelp() { return false; }
    virtual void ResetToDefaultState();
    // Documents what the control leads to (the windows it opens) into the
    // run; called during documentation runs.
    virtual void Document(ZDocumentationGenerator* run) { (void)run; }
    // First look at an event on its way down, with the child under the point
    // (mouse) or the focus child (keys); nonzero stops the routing.
    virtual int32_t DispatchEvent(ZControl* child, ZInputEvent& event);
    virtual int32_t StartWindowDrag(ZInputEvent& event);
    virtual int32_t OnEvent(ZInputEvent& event);
    virtual bool CanClose();
    virtual void OnCollapsedChange() {}
    // Points of the drag slots are relative to the control asked.
    virtual bool CanAcceptDrop(ZControl* source, const ZString& name, ZPoint point);
    virtual bool AcceptDrop(ZControl* source, const ZString& name, ZPoint point);
    virtual void OnDragDropFinished(ZControl* target, const ZString& name, ZPoint point, bool taken) {
        (void)target, (void)name, (void)point, (void)taken;
    }
    // The cursor kind at the point (relative to the control), -1 for no
    // opinion; a control may hand out an image of its own instead.
    virtual int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom);
    virtual void Hide();
    virtual void OnClosed();
    virtual int32_t ShowModal();
    virtual void ShowModeless();
    virtual void BeginResize(ZPoint point, int32_t edges, intptr_t reserved);
    virtual ZSize ConstrainSize(ZSize proposed) { return proposed; }
    virtual int32_t GetResizeBorderSize() { return WindowFields().ResizeBorderSize; }
    virtual bool AcceptFiles(const ZStringArray& files);
    virtual bool SaveState(ZXMLItem& element);
    virtual void LoadState(ZXMLItem& element);
    virtual void OnStateMissing();

    // --- ZDrawerControl ---
    uint8_t GetStateFlags() const override;
    int32_t GetFontIndex() const final { return FontIndex; }
    bool DrawsTextShadow() const override { return flags.textShadow; }
    bool IsTreeControl() const final { return true; }

    // --- Tree and lifecycle ---

    void SetDefaults();
    bool IsWindow() const { return Window == this; }
    bool IsFocused() const { return Window && Window->WindowFields().FocusedControl == this; }
    ZStyle* GetStyle() const {
        const ZControl* w = Window ? Window : this;
        if (w->Style) return w->Style;
        return Module ? Module->GetDefaultStyle() : nullptr;
    }
    // The window's style at the window's scale; none without any style.
    ZStyle* GetScaledStyle() const;
    // GetScaledStyle, kept for this control until its measure asks again
    // after its children: nothing in one control's own measure gives it
    // another style without saying so (NoteScaledStylesChanged).
    ZStyle* HoldScaledStyle() const;
    void SetStyle(ZStyle* style);
    void UseStyleOf(ZControl* other);
    void Restyle();
    void Repaint();
    void RepaintIfShown();
    void SetClientControl(ZControl* child);
    void SetFont(int32_t index) { FontIndex = index; }
    ZString GetTitle() const { return CaptionText.Get(); }
    ZString GetPathName(int32_t cutLength) const;
    int32_t CountDescendants() const;
    void PropagateWindow();
    ZControl* LinkTabOrder(ZControl* previous);
    void AttachToParent(ZControl* newParent);
    void RemoveFromLayout(bool deleteEmpty);
    uint32_t DeleteChildren(int32_t firstIndex);
    void ResetInputState(bool alsoWindow);
    void ReleaseCaptureUpwards();
    bool UpdateDropAcceptance();
    void SetEnabled(bool enabled);
    void SetCollapsed(const ZValueRef<bool>& binding);
    bool IsCollapsed() const {
        const ZPanelFields* panel = ExistingPanelFields();
        return panel && panel->Collapsed.Get();
    }
    bool AddDirtyRect(const ZRect& rect);
    bool IsWindowVisible() const;
    void ReadNativePlacement(bool withSize);
    void Rescale(double oldScale, double newScale);
    // With keepStyleCaches only the cached pixels go: the style's own caches
    // (caption bars, rendered caption masks) stay, for a change that leaves
    // every size and font as it is.
    void RescaleAll(bool keepStyleCaches = false);
    // What the release of RescaleAll(true) kept, released after all (the
    // change turned out to reach sizes or fonts).
    void ReleaseKeptStyleCaches();
    void ResetAutoSizes();
    void ResetMouseTracking();
    void MouseLeave();
    // The size in use: while collapsed the larger of the width and the
    // collapsed width (a window) or the collapsed size (a control).
    ZSize GetEffectiveSize() const;
    // Moves the focus to the next focusable control after this one.
    void FocusNextControl();
    // Whether the control and its parents are visible.
    bool IsDisplayed() const;
    const std::vector<ZControl*>& GetChildren() const { return Children; }
    ZControl* GetParent() const { return Parent; }
    ZControl* GetWindow() const { return Window; }

    // Places the control in a cell that its layout or parent gives it (in
    // the parent's coordinates) and rewrites its Size.
    void PlaceClientControl(const ZRect& cell);
    // The origin in window coordinates, of this control and its subtree.
    void UpdateOrigin();

    // --- Layout descriptions (ZControlProperties.cpp) ---

    // Creates the child elements that the element registry knows, in
    // document order, under the parent and skips the others; with
    // intoLayout each control joins the parent's last layout.
    static void CreateChildren(ZControl* parent, ZXMLItem& element, bool intoLayout);
    // Writes the control into the element as attributes, its layouts and
    // its children's subtrees as sub-elements: a diagnostic dump
    // (ZControlStructure.cpp).
    void WriteStructure(ZXMLItem& element);

    // --- Geometry (ZControlGeometry.cpp) ---

    // Lays out a window: minimum sizes, styles, positions, visible rectangles.
    void RelayoutWindow();
    // Lays the window out again after `changed` altered its content (a new
    // caption): while no control moved or changed its size only `changed`
    // is repainted, else the whole window.
    void RelayoutWindowAfterChangeOf(ZControl& changed);
    // UpdateStyle on the control and its visible descendants, once the window is laid out.
    void ApplyStyle();
    // Client rectangle, origin, collapsed sizes of children, layouts, client control.
    void Arrange();
    void ComputeClientRect();
    void ComputeOrigin();
    // Where the control sits in its parent's coordinates: layout members and
    // client controls as placed, other children inside the parent's client rectangle.
    ZPoint GetPositionInParent() const;
    int32_t GetPositionX() const { return GetPositionInParent().x; }
    int32_t GetPositionY() const { return GetPositionInParent().y; }
    ZRect GetRectInParent() const;
    bool HasHelp(bool deep);
    // Removes and deletes one of the control's layouts ("Index out of range." for another).
    void RemoveLayout(ZLayout* layout);
    void ClearLayouts();
    int32_t GetParentBackgroundType() const;
    bool HasCollapseButton() const { return flags.collapsable && (HelpFlags & 0x10) != 0; }

    // --- Minimum size (ZControlMinimumSize.cpp) ---

    // The minimum size of the control and of its whole subtree.
    void UpdateMinimumSize();
    // Recomputes with the window's layout suspended; with keep, the control
    // keeps at least its former effective size.
    void RefreshMinimumSize(bool keep);
    // The outer length along axis (0 width, 1 height) that a plastic control
    // takes for the outer length size along the other axis.
    int32_t GetPlasticSize(int32_t axis, int32_t size);
    // The plastic search: raises width and height to a size of the control's
    // proportions that fits the work area.
    void SolvePlasticSize(int32_t& width, int32_t& height);
    void ResetPlasticSizes();

    // --- Windows (ZControlWindow.cpp, ZControlWindowShow.cpp) ---

    // Makes the control a window with a native window; the size is in style
    // units and counts only with a position above 0.
    void CreateWindow(ZControl* owner, const ZString& title, int32_t windowFlags, ZPoint position,
                      ZPoint size, uint8_t option);
    void CreateNativeWindow(const ZString& title, int32_t windowFlags, ZPoint position, ZPoint size,
                            ZControl* owner, uint8_t option);
    void SetOwnerWindow(ZControl* owner);
    void ShowWindow();
    void CloseWindow();
    void UnregisterWindow();
    // Closes the owned windows, then ends a running window with 2 or closes this one.
    void Close();
    void KeepOnScreen(ZPoint screenPoint);
    void PositionNear(ZControl* anchor, bool below);
    int32_t ShowModalAtCursor();
    // Shows a window built for the documentation, documents it into the run
    // (once per name, see ZDocumentationService::DocumentWindow) and closes it.
    void ShowAndDocument(ZDocumentationGenerator* run, const ZString& name, int32_t placement);
    void FlushMessagesOfThisWindow();
    void FlushWindowMessages();
    ZControl* GetActiveModalWindow();
    ZControl* FindModalOwnedWindow();
    ZControl* FindDeepestModalWindow();
    bool IsChainMovable();
    // The window system when the control's window has a native window; else none.
    ZWindowSystem* GetWindowSystem() const;
    // The native record of the window this control is; none without a native window.
    ZNativeWindowData* GetNativeData() const;

    // --- Placement, moving, resizing and cursors (ZControlPlacement.cpp, ZControlMove.cpp) ---

    void SetSize(ZPoint size);
    void SetSizeRequest(ZPoint size);
    void SetRect(const ZRect& rect);
    bool CanMaximize() const;
    void CenterWindow();
    // The work area of the window's monitor in style units; 0, 0 without one.
    ZSize GetWorkAreaSizeScaled() const;
    // Pixels of the window's scaled surface as style units: divided by the
    // scale of the window's style (the default style without one), rounded.
    ZSize UnscaleSize(ZSize size) const;
    void ApplyWindowRect();
    uint8_t HitTestBorder(ZPoint point);
    void BeginWindowMove(ZPoint point);
    bool ContinueWindowDrag(ZPoint point);
    bool EndWindowDrag(ZPoint point);
    void ComputeResizeRect(ZPoint point);
    void ShowResizeFrame();
    void HideResizeFrame();
    void ToggleMaximize();
    void Maximize();
    void Restore();
    void MinimizeWindow();
    void CloseCommand();
    void ToggleCollapsed();
    // The click handler of a command's caption button (the receiver): the
    // button's switched state becomes the command's check state, then the
    // command runs at once.
    void SyncSwitchButton(ZControlEventArgs& args);
    bool IsMaximized() const;
    void EndModal(int32_t result);
    void SetCursorAt(ZPoint point);
    void UpdateMouseCursor();
    ZPoint GetMousePosition() const;
    ZPoint GetScreenCursorPos() const;
    ZPoint GetScreenOrigin() const;
    ZPoint SetMousePosition(ZPoint point, ZPoint fallback, bool keepStill);

    // --- Input routing (ZControlInput.cpp) ---

    // Routes the event into the subtree; nonzero means consumed.
    int32_t DeliverEvent(ZInputEvent& event);
    // Moves a mouse event's point into the other control's window and delivers it there.
    int32_t ForwardEvent(ZControl* other, ZInputEvent& event);
    int32_t HandleMouseEvent(ZInputEvent& event, bool passOn);
    void PrepareEvent(ZInputEvent& event);
    void FinishEvent(ZInputEvent& event, int32_t answer);
    ZControl* ChildAt(ZPoint point, bool mouseOnly) const;
    ZControl* DeepestChildAt(ZPoint point, bool mouseOnly);
    ZControl* NextSiblingAt(ZPoint point, bool mouseOnly) const;
    // The point is in the window's client coordinates.
    bool ContainsPoint(ZPoint point) const;
    void UpdateHover(ZPoint point, ZControl* child);
    void MouseEnter();
    void ResetMouseState();
    void CaptureMouse();
    uint8_t GetInputState() const;
    ZPoint GetMousePositionInWindow() const;
    bool IsEnabled() const;
    bool AcceptsInput();
    void StartDragDrop(const ZString& name);
    void FinishDragDrop(ZInputEvent& event);
    bool DropFiles(const ZStringArray& files);

    // --- Focus (ZControlFocus.cpp) ---

    bool CanFocus();
    void SetFocus();
    void FocusFirst();
    void FocusPrevious();
    void ActivateWindow();
    bool SetVisible(bool show);
    void NotifyHidden();
    // The window side of making a button default: font 1, listed (again) in its default buttons.
    void MakeDefaultButton();

    // --- Events ---

    // Runs OnChange at once; failures of its handlers stay inside.
    void ExecuteOnChange(intptr_t argument = 0);
    // Posts OnChange to the global queue when it has handlers.
    void PostOnChange(intptr_t argument = 0);

    // --- Painting ---

    void InvalidateRect(ZRect& rect);
    bool ReportDirtyRect(const ZRect& rect);
    // Reports the whole control (its current size) as dirty.
    bool MarkAllDirty();
    // Moves the dirty rectangles of the subtree into its paint rectangles,
    // each child also getting what its parent repaints over it.
    void CollectDirtyRects(const ZRect* handedDown);
    // Paints what the collection marked, parents before children.
    void PaintTree();
    // The paint pass of a window; contains every failure.
    void PerformPaintDispatch();
    // Hands the window's pending invalid rectangle to the window system.
    void FlushInvalidRect();
    // Paints the control's window at once.
    void PaintNow();
    // The window paints through the OpenGL drawer from now on.
    void InstallOpenGLPaintContext(ZDrawerOpenGL* drawer);
    // The process-wide lock of every dirty, paint and pending rectangle.
    static ZCriticalSection& PaintLock();

    // --- Captions, fonts, colours and commands (ZControlCaptions.cpp) ---

    // The caption object when the control holds one, else a caption made
    // from the caption text.
    ZCaptionPtr GetCaption() const;
    // Drops a caption object; a changed text or type is stored, shown as a
    // native window's title and repainted.
    void SetCaption(const ZString& text, int32_t type);
    void SetCaptionObject(const ZCaptionPtr& caption);
    void SetCaptionType(int32_t type);
    ZFont* GetFont();
    ZColor GetStyleColor(int32_t index);
    // The colorize colour, with alpha 0 while colorizing is off for the
    // control's kind.
    ZColor GetColorizeColor() const;
    // The control owns the command from now on.
    ZCommand* AddCommand(std::unique_ptr<ZCommand> command);
    // Orders the commands by their order numbers, equal numbers in the
    // order they were added; the style makes their buttons in this order.
    void SortCommands();
    // A button of the control's last layout, minimum client height 24.
    ZControl* AddButton(const ZCaptionPtr& caption, int32_t result, bool makeDefault);
    // A bottom row of "Ok" and "Cancel" in front of the other layouts; the
    // selector picks the default (0 "Ok", 1 "Cancel", other values none).
    // Empty captions keep the standard ones. Returns "Cancel".
    ZControl* AddCancelButton(int32_t defaultSelector, ZControl** okButton = nullptr,
                              const ZString& okCaption = ZString(), const ZString& cancelCaption = ZString());
    ZControl* AddCloseButton(const ZString& caption = ZString());
    ZControl* AddOkButton(const ZString& caption = ZString());

    // --- Help (ZControlHelp.cpp) ---

    // A non-empty text also shows the help button and stops deferring to the parent.
    void SetHelp(const ZString& text);
    // The help of the commands and of the visible children, as markup.
    ZString CollectHelpTexts();
    void ShowHelpFor(int32_t mode, ZControl* control);
    // The help button: the help of the control, or with Ctrl, Alt and Shift
    // in documentation mode the program's documentation.
    void HelpCommand();
    // Ctrl and Shift on the help button: a screenshot, with Alt the structure dump.
    void DocumentationShortcut();
    // Writes "ControlStructure_<name>.xml" into the private temporary folder.
    void WriteControlStructure();

    // --- State files (ZControlStateFile.cpp) ---

    // "Window_<name>.winstate" in the module's per-user data folder; empty
    // for a control of no window module, which keeps no state file.
    ZString GetStateFileName() const;
    // Writes the state file: 0, or 1 when it could not be written.
    int32_t SaveStateFile();
    // Reads and applies the state file: 0, or 1 when it is missing or unreadable.
    int32_t LoadStateFile();

    // --- Threads ---

    // The GUI thread; until one is recorded every thread counts as it.
    static void SetGuiThread(std::thread::id id);
    static void ClearGuiThread();
    static bool IsGuiThread();

    // --- Members, in declaration order ---

    // Laid out without holes: a control is made by the thousand, and each
    // of its lines is written once on construction.
    ZControlFlags flags;
    uint8_t LayoutPlacement = 1;
    ZAttachmentTable<16> attachments;
    ZString name;
    ZControlModule* Module = nullptr;
    ZStyle* Style = nullptr;
    std::unique_ptr<ZPaintContext> PaintContext;
    std::vector<ZControl*> Children; // owned through the tree: a child deletes itself from here
    ZControl* Window = nullptr;
    ZControl* Parent = nullptr;
    ZControl* NextInTabOrder = nullptr;
    ZControl* PreviousInTabOrder = nullptr;
    Pair Position;
    Pair Size;
    Pair MinimumSize;
    Pair MaximumSize{kNoMaximum, kNoMaximum};
    Pair MinClientSize;
    Pair CollapsedSize;
    Pair LayoutOffset;
    Pair Origin;
    ZRect Rect;
    ZRect ClientRect;
    ZRect ContentRect;
    ZRect VisibleRect;
    float PlasticRatio = 1.0f;
    std::atomic<int32_t> SizeLock{0};
    int32_t LayoutSpace = 0;
    Pair LayoutRatio{100, 100};
    Pair LayoutBorder;
    Pair EffectiveLayoutBorder;
    int32_t CaptionType = 0;
    ZControl* ClientControl = nullptr;
    std::vector<std::unique_ptr<ZLayout>> Layouts;
    ZLayout* OwnerLayout = nullptr;
    ZRect DirtyRect; // guarded by PaintLock(), with the five below
    ZRect PaintRect;
    ZRect PendingInvalidRect;
    uint8_t DirtyFlag = 0;
    uint8_t PaintFlag = 0;
    uint8_t PendingFlag = 0;
    uint8_t HelpFlags = 0x1f;
    int32_t ControlType = 4;
    int32_t FontIndex = 0;
    ZColor ColorizeTint{0xFF808080};
    ZLazyText CaptionText;
    std::unique_ptr<ZCaptionPtr> CaptionHolder;
    ZLazyText HelpText;
    ZControl* FocusChild = nullptr;
    ZControl* Companion = nullptr;
    ZControl* HotChild = nullptr;
    ZControl* CaptureChild = nullptr;
    std::atomic<int32_t> ModalResult{0}; // EndModalLoop may set it from another thread

    // The window's own fields; the defaults while none were written.
    const ZWindowFields& WindowFields() const;
    // Made on first use.
    ZWindowFields& EditWindowFields();
    // None while nothing was written.
    ZWindowFields* ExistingWindowFields() const { return windowFields_.get(); }

    // The events, made the first time one is asked for (by any thread).
    ZControlEvents& Events() { return events_.Get(); }
    // None while no event was asked for.
    ZControlEvents* ExistingEvents() const { return events_.Find(); }
    ZLazyEvent<ZControlEventArgs>& OnClick() { return Events().OnClick; }
    ZLazyEvent<ZControlEventArgs>& OnRightClick() { return Events().OnRightClick; }
    ZLazyEvent<ZControlEventArgs>& OnMiddleClick() { return Events().OnMiddleClick; }
    ZLazyEvent<ZControlEventArgs>& OnPress() { return Events().OnPress; }
    ZLazyEvent<ZControlEventArgs>& OnDoubleClick() { return Events().OnDoubleClick; }
    ZLazyEvent<ZControlEventArgs>& OnRightDoubleClick() { return Events().OnRightDoubleClick; }
    ZLazyEvent<ZControlEventArgs>& OnMiddleDoubleClick() { return Events().OnMiddleDoubleClick; }
    ZLazyEvent<ZNotifyEventArgs>& OnChange() { return Events().OnChange; }
    ZLazyEvent<ZNotifyEventArgs>& OnStateLoaded() { return Events().OnStateLoaded; }
    ZLazyEvent<ZNotifyEventArgs>& OnClosedEvent() { return Events().OnClosedEvent; }
    ZLazyEvent<ZNotifyEventArgs>& OnDestroy() { return Events().OnDestroy; }
    ZLazyEvent<ZInputEventArgs>& OnInput() { return Events().OnInput; }
    ZLazyShortcutEvent& OnShortcut() { return Events().OnShortcut; }

    // The commands and the collapsed state; the defaults while none were written.
    const ZPanelFields& PanelFields() const { return panelFields_.Read(noPanelFields_); }
    // Made on first use (by any thread).
    ZPanelFields& EditPanelFields() { return panelFields_.Get(); }
    ZPanelFields* ExistingPanelFields() const { return panelFields_.Find(); }
    // The line IsCollapsed reads asked for ahead, by walks over many controls.
    void PrefetchCollapsedState() const { __builtin_prefetch(&panelFields_); }
    // The commands the control owns, in their order.
    const std::vector<std::unique_ptr<ZCommand>>& Commands() const { return PanelFields().Commands; }

private:
    // The constructors' end: the module and tint taken from the parent, and
    // the control linked in last, so that a failure before leaves nothing
    // linked.
    [[gnu::always_inline]] void JoinParent(ZControl* parent) {
        if (!parent) ThrowNoParent();
        Module = parent->Module;
        ColorizeTint = parent->ColorizeTint;
        if (parent->flags.root) {
            Window = this;
        } else {
            Parent = parent;
            Window = parent->Window;
            parent->Children.push_back(this);
        }
    }
    [[noreturn]] static void ThrowNoParent();
    // GetScaledStyle past the pass's kept answer (or outside a pass).
    ZStyle* FindScaledStyle(ZStyle* style) const;
    // RelayoutWindow's layout, without the repaint and the window's rectangle.
    void LayOutWindow();
    // The window keys of a state element (ZControlStateFile.cpp).
    void LoadWindowPlacement(ZXMLItem& element);
    int32_t RouteMouseEvent(ZControl* hit, ZInputEvent& event);
    int32_t FinishDelivery(ZInputEvent& event);
    int32_t OnKeyDown(ZInputEvent& event);
    void ApplyProposedRect(bool live);
    void DestroyTree();
    void DeleteChildAt(size_t index);
    void RemoveFromParentList();
    void ReleaseOwnCaches();
    void ReleaseCachedPixels();
    bool ApplyCollapsedBinding(const ZValueRef<bool>& binding);
    void ResizeWindowAfterCollapse();
    void OnEnabledFollowUp(ZNotifyEventArgs& args);
    bool FocusLiesInside() const;
    bool Contains(const ZControl* control) const;

    // The events to raise: the control's, or while it has none a shared set
    // that no handler ever joins (raising an event never made runs nothing).
    ZControlEvents& EventsToRaise() {
        ZControlEvents* events = ExistingEvents();
        return events ? *events : noEvents_;
    }

    std::atomic<int32_t> applyingRect_{0}; // set while ApplyWindowRect runs
    std::unique_ptr<ZWindowFields> windowFields_;
    ZLazyFields<ZControlEvents> events_;
    ZLazyFields<ZPanelFields> panelFields_;
    static ZControlEvents noEvents_;
    static const ZPanelFields noPanelFields_;
};

// The answer a measuring pass keeps (see NoteScaledStylesChanged in
// ZStyle.h), read inline: a control asks for it several times as it is
// measured, and every control of a window begins a pass of its own.
struct ZScaledStyleMemo {
    int32_t passes = 0;
    const ZControl* window = nullptr;
    const ZStyle* style = nullptr;
    ZStyle* scaled = nullptr;
    uint64_t change = 0;
    const ZControl* control = nullptr; // whose measure holds the answer
};
extern thread_local constinit ZScaledStyleMemo scaledStyleMemo;
extern constinit std::atomic<uint64_t> scaledStylesChanged;

class ZScaledStylePass {
public:
    ZScaledStylePass() { ++scaledStyleMemo.passes; }
    ~ZScaledStylePass() {
        if (--scaledStyleMemo.passes == 0) scaledStyleMemo = ZScaledStyleMemo();
    }
    ZScaledStylePass(const ZScaledStylePass&) = delete;
    ZScaledStylePass& operator=(const ZScaledStylePass&) = delete;
};

inline ZStyle* ZControl::GetScaledStyle() const {
    const ZScaledStyleMemo& memo = scaledStyleMemo;
    const uint64_t change = scaledStylesChanged.load(std::memory_order_relaxed);
    if (memo.control == this && memo.window == Window && memo.change == change) return memo.scaled;
    ZStyle* style = GetStyle();
    if (memo.passes != 0 && memo.style == style && memo.window == Window && memo.change == change)
        return memo.scaled;
    return FindScaledStyle(style);
}

inline ZStyle* ZControl::HoldScaledStyle() const {
    ZStyle* style = GetScaledStyle();
    ZScaledStyleMemo& memo = scaledStyleMemo;
    if (style && memo.passes != 0 && memo.scaled == style && memo.window == Window) memo.control = this;
    return style;
}

// ZControl as it is: the "control" and "display" elements, and the windows
// that code builds without a class of their own.
class ZGenericControl : public ZControl {
public:
    using ZControl::ZControl;
    // Nothing inside to measure: a run of spacers keeps the answers around.
    bool MeasureContentInRun(ZSiblingMeasure* run, ZStyle* style, int32_t& width, int32_t& height) override {
        (void)style;
        static_assert(
            std::is_same_v<decltype(&ZGenericControl::GetResizable), decltype(&ZControl::GetResizable)>);
        if (!run) return MeasureClass() == typeid(ZGenericControl);
        width = height = 0;
        return true;
    }
};

// The error of a plastic control whose class cannot compute its size.
[[noreturn]] void ThrowPlasticNotImplemented();

// The module's root control, under which the owner's windows are made; a
// ZException when the owner belongs to no window module.
ZControl* GetWindowRoot(ZControl* owner);
// A window of its own under the module's root control, made with the owner's
// window as owner (none when the owner is the root), position 0, 0 and size 1, 1.
std::unique_ptr<ZControl> CreateWindowControl(ZControl* owner, const ZString& name, const ZString& title,
                                              int32_t option);
// A popup window of control type "menu" that activates on any click.
std::unique_ptr<ZControl> CreatePopupWindowControl(ZControl* owner, const ZString& name);
// A new caption of the text with a standard icon, its content placed by the
// alignment code (1 left, 2 right, 4 top, 8 bottom, 5 filling).
ZCaptionPtr CreateCaptionPtr(const ZString& text, int32_t stdIcon, int32_t alignment);
// Enables or disables each control in order.
void EnableControls(const std::vector<ZControl*>& controls, bool enabled);
