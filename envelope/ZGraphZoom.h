#pragma once
// ZGraphZoom: a zoom window saved with a document, as fractions 0..1 of both
// axes with a lock per axis. The graph editor converts it to and from its
// own view; the signal generator keeps one under "Zoom".

#include "base/ZString.h"
#include "envelope/ZXMLSerializeContext.h"

struct ZGraphZoom {
    double MinX = 0, MaxX = 1, MinY = 0, MaxY = 1;
    bool LockX = false, LockY = false;

    // Reads or writes the record in the sub-item `name` of the context's
    // item: "MinX", "MaxX", "MinY", "MaxY" where they differ from the
    // defaults, "LX" and "LY" when set. Both directions keep each minimum
    // below 1 and each maximum within (minimum, 1]. A sub-item left without
    // attributes or sub-items is deleted, so a default zoom leaves no trace.
    void Serialize(ZXMLSerializeContext& context, const ZString& name);
};
