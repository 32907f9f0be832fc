// Stress invariants of a symmetric tensor, read from its diagonal and upper
// triangle (a caller may leave the lower triangle unset).  Stress units in,
// the same units (squared, cubed) out.
#include "laws/classical/classical.hpp"

#include <cmath>

namespace voran {

void invari(double &q, double &p, double &i2, double &i3, const Tensor &s) {
    const double s11 = s(1, 1), s22 = s(2, 2), s33 = s(3, 3);
    const double s12 = s(1, 2), s13 = s(1, 3), s23 = s(2, 3);
    // J2 = [(s11 - s22)^2 + (s33 - s11)^2 + (s33 - s22)^2]/6 + s12^2 + s13^2 + s23^2
    q = std::sqrt(((s11 - s22) * (s11 - s22) + (s33 - s11) * (s33 - s11) + (s33 - s22) * (s33 - s22)) / 6.0 +
                  s12 * s12 + s13 * s13 + s23 * s23);
    p = (s11 + s22 + s33) / 3.0;
    i3 = (s22 * s33 - s23 * s23) * s11 - (s33 * s12 - s13 * s23) * s12 + (s12 * s23 - s22 * s13) * s13;
    i2 = s11 * s22 - s12 * s12 + s22 * s33 - s23 * s23 + s11 * s33 - s13 * s13;
}

} // namespace voran
