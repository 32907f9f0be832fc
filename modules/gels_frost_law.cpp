// The frost law of module GELS: the latent heat of freezing spread over the
// temperatures near 0 as an apparent heat capacity.
#include "modules/gels.hpp"

#include <cmath>

namespace voran {

double capcal(int32_t option, double t, double latent, FView<double> c, FView<double> lambda) {
    const int32_t s = t >= 0.0 ? 1 : 2;
    const double capacity = 0.5 * latent / (std::fabs(t) + 0.1) + c(s);
    return option == 2 ? capacity / lambda(s) : capacity;
}

} // namespace voran
