#pragma once
// ZGraphLayer: one graph of a graph editor. It paints itself through a
// drawer, reacts to the editor's input, offers a cursor, help, state and
// presets, and follows the editor's plot rectangle and zoom. The owner
// creates and destroys a layer; the editor only points to it, and a layer
// detaches itself from its editor when it goes first.
// ZValueGraphLayer adds a value range of its own and the mapping of values
// to pixels that follows the editor's plot and zoom.

#include <cstdint>

#include "base/ZColor.h"
#include "base/ZEvent.h"
#include "base/ZGeometry.h"
#include "base/ZString.h"
#include "gui/styles/ZGraphColor.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZPresetTarget.h"

class ZControl;
class ZDocumentationGenerator;
class ZDrawer;
class ZGraphEditor;
class ZGraphLayerControl;
class ZXMLItem;
struct ZInputEvent;

// Flag bits of a layer.
enum ZGraphLayerFlags : uint8_t {
    kLayerEnabled = 0x01,   // gets input and is asked for cursors (with kLayerVisible)
    kLayerVisible = 0x02,   // painted and asked for help
    kLayerOverlay = 0x04,   // wants a control of its own when the editor draws in software
    kLayerOnTop = 0x08,     // painted after the layers without this bit
    kLayerShowsName = 0x10, // labels itself with its name
    kLayerZoomX = 0x20,     // the X axis of its mapping follows the editor's zoom
    kLayerZoomY = 0x40,     // the Y axis likewise
};

class ZGraphLayer : public ZEventReceiver, public ZPresetTarget {
public:
    ZGraphLayer() = default;
    ZGraphLayer(const ZGraphLayer&) = delete;
    ZGraphLayer& operator=(const ZGraphLayer&) = delete;
    // Leaves its editor first (removing its overlay control), then destroys
    // an owned attached object.
    ~ZGraphLayer() override;

    // --- ZPresetTarget ---
    void* GetExtension() override { return nullptr; }
    bool ReadPresetName(ZXMLItem& presetElement, ZString& caption, ZControl* parent) override;
    bool SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                    const ZString& proposedName) override;
    bool LoadPreset(ZXMLItem& presetElement) override {
        (void)presetElement;
        return false;
    }
    void PostProcessRandomPreset() override {}

    // --- What the editor asks ---

    // The style colour of the colour index, or the custom colour when its
    // alpha is not 0, its alpha scaled by the alpha factor; never below 1.
    virtual ZColor GetColor(ZGraphEditor* editor, ZDrawer* drawer);
    virtual void GetDefaultRange(double& minX, double& maxX, double& minY, double& maxY);
    virtual void Paint(ZGraphEditor* editor, ZDrawer* drawer) { (void)editor, (void)drawer; }
    virtual void GetMinimumSize(ZSize& size, ZGraphEditor* editor) {
        (void)editor;
        size = ZSize{};
    }
    // Non-zero consumes the event (its point is in window coordinates).
    virtual int32_t OnEvent(ZGraphEditor* editor, ZInputEvent& event) {
        (void)editor, (void)event;
        return 0;
    }
    // A cursor kind at the point (editor coordinates), -1 for no opinion.
    virtual int32_t GetCursorAt(ZGraphEditor* editor, ZPoint point, ZControl* window) {
        (void)editor, (void)point, (void)window;
        return -1;
    }
    virtual void WriteHelp(ZXMLItem& element, int32_t flag) { (void)element, (void)flag; }
    virtual void ResetToDefault(ZGraphEditor* editor) { (void)editor; }
    // The documentation pass: a layer with windows of its own documents them.
    virtual void Document(ZGraphEditor* editor, ZDocumentationGenerator* run) { (void)editor, (void)run; }
    virtual void UpdateMapping(ZGraphEditor* editor) { (void)editor; }
    virtual bool SaveState(ZXMLItem& element) {
        (void)element;
        return false;
    }
    virtual void LoadState(ZXMLItem& element) { (void)element; }

    // An object the layer holds; destroyed with the layer when owned.
    template <class T> void Attach(T* object, bool owns) {
        ReleaseAttached();
        attachedKind = object ? kAttachedObject : 0;
        attached = object;
        attachedOwned = owns;
        destroyAttached = [](void* o) { delete static_cast<T*>(o); };
    }
    void ReleaseAttached();

    bool HasFlags(uint8_t bits) const { return (flags & bits) == bits; }

    enum : int32_t { kAttachedObject = 2 };

    ZGraphLayerControl* overlay = nullptr; // made by the editor in software drawing; owned by its tree
    ZGraphEditor* editor = nullptr;
    int32_t colorIndex = 1;
    ZColor customColor{0x00FFFFFF};
    float alphaFactor = 1.0f;
    ZString name;
    int32_t attachedKind = 0;
    void* attached = nullptr;
    bool attachedOwned = false;
    void (*destroyAttached)(void*) = nullptr;
    uint8_t flags = 0x73;
};

class ZValueGraphLayer : public ZGraphLayer {
public:
    ~ZValueGraphLayer() override = 0;

    // Recomputes the mapping from the editor's plot rectangle and zoom.
    void UpdateMapping(ZGraphEditor* editor) override;

    double ToPixelX(double v) const { return (v + xOffset) * xPixelsPerUnit + xOrigin; }
    double ToPixelY(double v) const { return (v + yOffset) * yPixelsPerUnit + yOrigin; }
    double ToValueX(double x) const { return (x - xOrigin) * xUnitsPerPixel - xOffset; }
    double ToValueY(double y) const { return (y - yOrigin) * yUnitsPerPixel - yOffset; }

    double minX = 0, maxX = 1, minY = 0, maxY = 1;
    double xOffset = 0, xPixelsPerUnit = 0, xUnitsPerPixel = 0, xOrigin = 0;
    double yOffset = 0, yPixelsPerUnit = 0, yUnitsPerPixel = 0, yOrigin = 0;
    double xRangeReciprocal = 0, yRangeReciprocal = 0;
    double mappedRange[4] = {0, 1, 0, 1};
};

// One vertical marker line at a position of the editor's X range, fading
// out over the given widths to the left and right.
class ZGraphMarkerLayer : public ZGraphLayer {
public:
    ZGraphMarkerLayer();
    ~ZGraphMarkerLayer() override;

    void Paint(ZGraphEditor* editor, ZDrawer* drawer) override;

    double GetPosition() const { return positionSource ? *positionSource : position; }

    float markerAlpha = 0.5f; // the alpha factor of the main line
    double position = 0;
    double* positionSource = nullptr; // replaces position when set
    int32_t leftWidth = 1, rightWidth = 1;
    int32_t count = 1;                      // 0 or 1 markers
    ZEvent<ZNotifyEventArgs> OnBeforePaint; // the sender is the layer
    bool integerPosition = false;
    bool thick = false;
};
