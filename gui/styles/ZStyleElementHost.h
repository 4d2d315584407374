#pragma once
// ZStyleElementHost: what reading the elements of a style definition asks
// of the style they belong to: its scaling, its colour settings and the
// images of its resource library. The textured style answers it from its
// base; tests answer it from a library and colours of their own.

#include <cstdint>

#include "base/ZColor.h"
#include "base/ZString.h"

class ZAlphaMask;
class ZBitmap;
class ZResourceLibrary;
class ZStyle;

class ZStyleElementHost {
public:
    virtual ~ZStyleElementHost() = default;

    // The style whose ScaleX and ScaleY bring lengths to the screen.
    virtual ZStyle& GetElementStyle() = 0;
    // The user's GUI scale (1 unscaled).
    virtual double GetGuiScale() = 0;
    // The definition's "InvertColors".
    virtual bool InvertsColors() = 0;
    // Main colour 0 to 4 of the colour scheme, as the definition reads it.
    virtual ZColor GetMainColor(int32_t index) = 0;
    // The image resource of that name (a 1 x 1 transparent image when the
    // library lacks it), resized to the style's scale when asked.
    virtual void LoadBitmapResource(ZBitmap& bitmap, const ZString& name, bool scale) = 0;
    // The "MASK" resource of that name (an empty mask when the library lacks
    // it), resized to the style's scale when asked.
    virtual void LoadMaskResource(ZAlphaMask& mask, const ZString& name, bool scale) = 0;
    // Raises "Style resources have not been loaded." without a library.
    virtual ZResourceLibrary& GetResources() = 0;

    int32_t ScaleX(int32_t length);
    int32_t ScaleY(int32_t length);
};
