#pragma once
// The one-bit members of a control: its state, the switches that layout
// descriptions set, and the bits that only windows use. Defaults are the
// initialisers; ZControl::SetDefaults restores them.

#include <atomic>
#include <cstdint>

// A flag one thread may set while another reads it: a relaxed atomic byte
// (a plain load or store here) that copies like a bool.
class ZSharedFlag {
public:
    ZSharedFlag(bool value = false) : value(value) {}
    ZSharedFlag(const ZSharedFlag& other) : value(other.value.load(std::memory_order_relaxed)) {}
    ZSharedFlag& operator=(const ZSharedFlag& other) { return *this = (bool)other; }
    ZSharedFlag& operator=(bool v) {
        value.store(v, std::memory_order_relaxed);
        return *this;
    }
    operator bool() const { return value.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> value;
};

struct ZControlFlags {
    bool root : 1 = false;
    bool mayBeShown : 1 = true;
    bool visible : 1 = true;
    bool styled : 1 = false;
    bool windowLaidOut : 1 = false;
    bool relayoutRunning : 1 = false;
    bool native : 1 = false;
    bool tickRegistered : 1 = false;
    bool tabStop : 1 = true;
    bool running : 1 = false;
    bool windowFocused : 1 = false;
    bool closeOnEscape : 1 = true;
    bool collapsable : 1 = false;
    bool collapseNotifiesStyle : 1 = false;
    bool expandGrewWidth : 1 = false;
    bool expandGrewHeight : 1 = false;
    bool clientControl : 1 = false;
    bool saveLayoutRatioX : 1 = false;
    bool saveLayoutRatioY : 1 = false;
    bool permanentChild : 1 = false;
    bool styleCache : 1 = false;
    bool autoMinimumWidth : 1 = true;
    bool autoMinimumHeight : 1 = true;
    bool ratioFromMinimumSize : 1 = false;
    bool minimumSizeFixed : 1 = false;
    bool minimumSizeValid : 1 = false;
    bool ignoreResizability : 1 = false;
    bool widthEqualsMinimum : 1 = false;
    bool heightEqualsMinimum : 1 = false;
    bool sizeFollowsMinimum : 1 = true;
    bool childrenPositionsCount : 1 = true;
    bool useLayouts : 1 = true;
    bool rawPosition : 1 = false;
    bool overlay : 1 = false;
    bool windowBorder : 1 = false;
    bool plastic : 1 = false;
    bool layoutIgnore : 1 = false; // a visible member that does not make its side or linear layout present
    bool plasticAdaptsSize : 1 = false;
    bool independentChild : 1 = false;
    bool roundHitArea : 1 = false;
    bool upperCaseText : 1 = true;
    bool upperCaseCaption : 1 = true; // the caption bar's text may be drawn in capitals
    bool noRepaintOnFocus : 1 = false;
    bool mouseTransparent : 1 = false;
    bool showsHotState : 1 = false;
    bool showsPressedState : 1 = true;
    // The caption controls without a body of the style fill themselves in
    // the contrasting colour while this is set (a pressed overlay, a tab).
    bool highlightBackground : 1 = false;
    bool invertedText : 1 = false;
    bool textShadow : 1 = true;
    bool wholeWindowRepaint : 1 = false;
    bool helpKeys : 1 = true;
    bool useParentHelp : 1 = false;
    bool contributesHelp : 1 = true;
    bool documentsSubControls : 1 = true;
    bool helpRoot : 1 = false;
    bool showSubControlHelp : 1 = true;
    // The program's main window: its documentation is headed by the module's
    // name and framed by the main texts.
    bool mainWindow : 1 = false;
    bool leftPressed : 1 = false;
    bool middlePressed : 1 = false;
    bool rightPressed : 1 = false;
    bool postsPressEvent : 1 = false;
    bool submenuOpen : 1 = false;
    bool confirmClose : 1 = false;
    bool takesMouseInput : 1 = true;
    bool enabledSubControls : 1 = true;
    bool inheritsEnabledState : 1 = false;
    bool hot : 1 = false;
    bool movingOrResizing : 1 = false;
    bool noCaptureOnPress : 1 = false;
    bool inputWhileUnfocused : 1 = false;
    bool modeless : 1 = false;
    bool fixedOrigin : 1 = false;
    bool moving : 1 = false;
    bool shownOnce : 1 = false;
    bool resizableByWidth : 1 = true;
    bool resizableByHeight : 1 = true;
    // At the first layout the two bits above are taken from GetResizable.
    bool resizableFromContent : 1 = true;
    bool movable : 1 = true;
    bool dragNeedsStyleConsent : 1 = true;
    bool moveToScreenCentre : 1 = true;
    bool clickActivates : 1 = false;
    bool embedded : 1 = false;
    bool popup : 1 = false;
    bool sizeGrip : 1 = true;
    bool acceptsDroppedFiles : 1 = false;
    bool autoSaveState : 1 = true;
    bool saveStateOnlyWhenAccepted : 1 = false;
    bool saveWindowPosition : 1 = true;
    bool saveWindowSize : 1 = true;
    bool enableSaveState : 1 = true;
    bool saveSubControlState : 1 = true;
    bool stateFileRead : 1 = false;
    bool positionRestored : 1 = false;
    // Whole bytes, apart from the bits above: a worker sets enabled (under the
    // paint lock) and reads the other flags to invalidate while the paint pass
    // writes the painted state, and writing one bit of a word rewrites the word.
    ZSharedFlag enabled{true};
    bool paintedState = false;
    bool paintedStateCopy = false;
};
