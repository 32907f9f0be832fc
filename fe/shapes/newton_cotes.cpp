// Closed Newton-Cotes rules on [-1, 1] (Simpson, three-eighths and Boole),
// with the stored 13-decimal weights.
#include "fe/shapes/newton_cotes.hpp"

#include "kernel/stop.hpp"

namespace voran {

// Fills the first n entries of x and w with an equally spaced rule that includes both end points,
// so nodes at -1 and 1 are sampled directly; the weights sum to 2, the interval's length, up to
// rounding, and later entries are not touched.
void cotes(int32_t n, FView<double> x, FView<double> w) {
    switch (n) {
    case 3:
        x(1) = -1.0, x(2) = 0.0, x(3) = 1.0;
        w(1) = 0.3333333333333, w(2) = 1.3333333333333, w(3) = 0.3333333333333;
        return;
    case 4:
        x(1) = -1.0, x(2) = -0.333333333333, x(3) = 0.333333333333, x(4) = 1.0;
        w(1) = 0.25, w(2) = 0.75, w(3) = 0.75, w(4) = 0.25;
        return;
    case 5:
        x(1) = -1.0, x(2) = -0.5, x(3) = 0.0, x(4) = 0.5, x(5) = 1.0;
        w(1) = 0.1555555555556, w(2) = 0.7111111111111, w(3) = 0.2666666666667, w(4) = 0.7111111111111,
        w(5) = 0.1555555555556;
        return;
    default: stop_at_once({" Sous programme COTES"});
    }
}

} // namespace voran
