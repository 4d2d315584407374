#include "base/ZFilterSection.h"

void CombineSecondOrderSections(ZFourthOrderSection& out, const ZFilterSection& s, const ZFilterSection& t) {
    const double b0 = s.B0, g1 = s.A1, b1 = s.B1, g2 = s.A2, b2 = s.B2;
    const double c0 = t.B0, e1 = t.A1, c1 = t.B1, e2 = t.A2, c2 = t.B2;
    out.N0 = c0 * b0;
    out.N1 = b0 * c1 + c0 * b1;
    out.N2 = b0 * c2 + (c0 * b2 + c1 * b1);
    out.N3 = c1 * b2 + b1 * c2;
    out.N4 = c2 * b2;
    // (1 - g1 z^-1 - g2 z^-2)(1 - e1 z^-1 - e2 z^-2) in the added-sign form.
    out.A1 = e1 + g1;
    out.A2 = (e2 + g2) - e1 * g1;
    out.A3 = (-g1) * e2 - e1 * g2;
    out.A4 = (-g2) * e2;
    out.Changed = 1;
}
