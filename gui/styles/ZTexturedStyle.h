#pragma once
// ZTexturedStyle: the style of the system, read from a style library (a
// small resource library whose definition is the XML style definition). It
// is loaded from a style file of the style folder or handed the built-in
// library, and keeps copies of itself for windows on screens of other scales.

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/styles/ZStyleRecords.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "io/ZXMLItem.h"
#include "platform/kernel/Files.h"

class ZWindowsModule;

class ZTexturedStyle : public ZTexturedStyleBase {
public:
    ZTexturedStyle();
    ~ZTexturedStyle() override;

    ZStyleDescription& GetDescription(ZStyleDescription& out) override;
    ZStyle* Clone() override;
    // The copy of this style built for the window's screen scale (made on
    // first use); the style itself at its own scale or when a copy fails.
    ZStyle* GetScaledStyle(ZControl* window) override;
    // The configuration window the installed factory makes; none without one.
    ZControl* CreateSettingsPanel(ZControl* parent) override;
    // Loads the style file the item names ("Style"), else "Lumeno", else the
    // first style file of the folder; a style with handed-in resources keeps
    // them and ignores the call. The definition is read by the caller.
    void LoadSettings(ZXMLItem& settings) override;
    // Another library: the style file's, kept for a read of the same bytes,
    // is not this one.
    void LoadResources(ZStream& stream) override;
    void SetResources(ZResourceLibrary* library) override;
    void SaveSettings(ZXMLItem& settings) override;
    bool SettingsEqual(ZXMLItem& settings) override;
    void ReadDefinition(void* owner) override;
    // Whether loading any settings and reading the definition again leaves
    // the style as it is: a handed-in library ignores settings, and a read
    // would give what the last one gave.
    bool SettingsChangeNothing();
    // Whether loading the settings changes at most the main colours: the
    // same style file, size, inversion, upper case, colour scheme and screen
    // scale, and no default colours asked for. Whether the file still gives
    // the same parse only its read tells: see LastReadKeptGeometry.
    bool SettingsChangeOnlyColors(ZXMLItem& settings);
    // Whether the last read left every size and font as the one before: the
    // same parse at the same scales and inversion (or nothing read at all).
    bool LastReadKeptGeometry() const { return lastReadKeptGeometry_; }

    // --- Per-type geometry and painting ---

    int32_t GetCaptionMetric(int32_t controlType, int32_t captionType, bool isWindow) override;
    // Final: GetSizeAroundArea reads the same border from the records.
    ZPoint GetTypeBorder(int32_t controlType, int32_t variant) final;
    int32_t GetClientRect(ZControl* control, ZRect& frame, ZRect& client) override;
    ZSize GetMinimumSize(ZControl* control) override;
    ZSize GetSizeForClient(ZControl* control, ZSize client, int32_t variant) override;
    ZSize GetSizeAroundArea(ZControl* control, ZSize area, int32_t variant) override;
    bool GetLeafSizeRule(ZControl* control, LeafSizeRule& rule) override;
    // Final: GetFontRule gives what the base's GetFont does.
    ZFont* GetFont(int32_t index, ZDrawerControl* control) final;
    bool GetFontRule(int32_t index, const ZControl* control, ZFont*& font, bool& upperCase) override;
    // The element that stands for the control (its inversion decides the
    // control's inverted background), or none.
    ZStyleElement* GetTypeElement(ZControl* control);
    void UpdateInversion(ZControl* control) override;
    bool PaintControl(ZControl* control, ZDrawer* drawer) override;
    void MeasureKnobTexts(ZControl* control, int32_t& extraWidth, int32_t& extraHeight) override;
    double GetTrackerValue(ZControl* control, int32_t coordinate) override;
    ZRect GetTrackerRect(ZControl* control) override;
    ZRect GetVTrackerRect(ZControl* control) override;
    bool ScrollBarClick(ZControl* scrollBar, ZInputEvent& event) override;
    int32_t ScrollBarHitTest(ZControl* scrollBar, ZPoint point) override;
    void PaintItemCheck(ZControl* control, ZDrawer* drawer, uint32_t itemFlags, const ZRect& rect) override;
    bool PaintItemBackground(ZControl* control, ZDrawer* drawer, const ZRect& rect, uint32_t itemFlags,
                             bool isCurrent) override;
    void PaintTreeBox(ZControl* control, ZDrawer* drawer, const ZRect& rect, int32_t x, int32_t y,
                      bool open) override;
    void PaintTreeLine(ZControl* control, ZDrawer* drawer, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2) override;
    bool PaintTab(ZControl* control, ZDrawer* drawer, const ZRect& rect, bool flag) override;
    bool PaintMenuBarItem(ZControl* control, ZDrawer* drawer, const ZRect& rect, int32_t index,
                          bool flag) override;
    void PaintSplitter(ZControl* control, ZDrawer* drawer, const ZRect& rect, int32_t index,
                       bool flag) override;

    // --- Caption bars (ZCaptionBarPaint.cpp) ---

    // Makes the control's caption bar when it has a caption element, and
    // refreshes it; removes it with every command's button.
    void AttachControlCache(ZControl* control) override;
    bool GivesNoControlCache(ZControl* control) override;
    bool HoldsControlCache(ZControl* control) override;
    int32_t ControlCacheTag() override;
    void DetachControlCache(ZControl* control) override;
    // A bar made again would be the control's last child.
    void KeepControlCache(ZControl* control) override;
    ZControl* GetCommandButton(ZCommand* command) override;
    // The base rule, with a pressed control's text turned by its type's
    // "invertclicked".
    bool IsTextDark(ZControl* control, uint8_t state) override;
    // Whether the type's "invertclicked" turns the text of its pressed controls.
    bool InvertsClicked(int32_t controlType) const;
    // The caption text in the caption bar's title area; never fails.
    void PaintCaption(ZControl* control, ZDrawer& drawer);

    // Deletes the scaled copies; the library they share stays with this style.
    void DropScaledCopies();

    ZStyleRecords records;    // the looks of the control types, read from the definition
    ZString styleName;        // the style file's name without extension
    double screenScale = 1.0; // the screen scale this object was built for
    ZXMLItem settingsCopy;    // the item last given to LoadSettings
    std::vector<std::unique_ptr<ZTexturedStyle>> scaledCopies;

private:
    // The screen scale a read builds the style for.
    double ScreenScaleToRead() const;
    bool ReadsTheSame();
    // Loads the named style file of the folder; false when it does not exist
    // or fails to load.
    bool TryLoadNamedStyle(const ZString& folder, ZXMLItem& settings);
    // "Lumeno", else the first style file of the folder.
    void LoadFallbackStyle(const ZString& folder);
    void LoadStyleFile(const ZString& path);
    // The last style file read, kept: a file of the same bytes (their count
    // and key) gives the same library, its definition set back to theirs.
    // The same file unchanged since a settled stamp is not read again.
    struct StyleFile {
        size_t size = 0; // the bytes' count and key
        uint64_t key = 0;
        platform::FileStamp stamp;                 // taken before the bytes were read
        std::vector<uint8_t> scratch;              // the bytes now (the room only grows)
        ZXMLItem definition;                       // as loaded, before settings and reads
        std::unique_ptr<ZResourceLibrary> library; // between a load of settings and the file's read
        bool inUse = false;                        // the style's library is the file's
        uint64_t parse = 0;                        // which parse the library holds (one per new load)
        // The library's definition is the parse with what one complete read
        // added, its root attributes aside.
        bool readOnce = false;
    };
    StyleFile styleFile_;
    uint64_t parses_ = 0;
    // What the element records were last read from, the main colours aside:
    // with all of it the same, only the records that took a changed main
    // colour are read again.
    struct RecordsInput {
        const ZResourceLibrary* library = nullptr;
        uint64_t parse = 0;
        double scale = 0, guiScale = 0;
        uint8_t invertColors = 0;
        ZColor mainColors[kStyleMainColorCount] = {}; // effective ones
        bool known = false;
    };
    RecordsInput recordsInput_;
    bool lastReadKeptGeometry_ = false;
    void ReadRecords();
    // A window, panel, control, display, editor, edit or menu.
    void PaintCaptionedControl(ZCaptionElementGroup& group, ZControl* control, ZDrawer& drawer,
                               const ZRect& rect, uint8_t state);
};

// Makes the textured style's configuration window (a window of the
// parent's module, owned by its tree). The window lives above the styles:
// the program installs the maker at start-up; null removes it.
using ZStylePanelFactory = ZControl* (*)(ZControl* parent, ZTexturedStyle* style);
void SetStylePanelFactory(ZStylePanelFactory factory);

// The textured style as the window manager's style factory and as the
// window module's default style; the programs call this at start-up.
void InstallTexturedStyles();
// The module's default style: the built-in "zstyle" with the settings merged
// in, else a style from the style settings file, else from the settings.
void CreateDefaultStyle(ZWindowsModule& module, ZXMLItem* settings);
