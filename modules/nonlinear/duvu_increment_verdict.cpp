// Whether an increment of DUVU's load-controlled execution has converged
// (increment_unconverged), and the listing's word on one that has not.
// Beside the convergence test of the iterations (conver), an increment is
// converged only with its force ratio at most TOL, every return of the
// tangent method's points on or inside its surface, finite displacements
// and stresses, and no displacement of the increment beyond a thousand
// times the model's extent.
#include "modules/nonlinear/duvu.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

// A displacement of an increment beyond this many times the model's extent
// is no solution of a small-strain analysis (a damaged or softened block
// may strain by tens, a diverged one reaches 1e13).
constexpr double kBound = 1000.0;

// The largest extent of the model: the diagonal of the box of its nodes.
double model_size() {
    const int32_t ndim = codl.ndim, nnt = codl.nnt;
    double squares = 0.0;
    for (int32_t d = 1; d <= ndim; ++d) {
        double lo = 0.0, hi = 0.0;
        for (int32_t n = 1; n <= nnt; ++n) {
            const double x = model::vcorg(int64_t(n - 1) * ndim + d);
            if (n == 1 || x < lo) lo = x;
            if (n == 1 || x > hi) hi = x;
        }
        squares += (hi - lo) * (hi - lo);
    }
    return std::sqrt(squares);
}

// The largest displacement of the increment along the first NDIM degrees
// of freedom of the nodes that have as many (the translations; rotations
// and pressures follow them; a node of fewer, a temperature or a head, has
// none).
double largest_translation(FView<double> vuj) {
    const int32_t ndim = codl.ndim;
    double largest = 0.0;
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const int32_t first = model::kdlnc(n);
        if (model::kdlnc(n + 1) - first < ndim) continue;
        const int32_t last = first + ndim;
        for (int32_t d = first + 1; d <= last; ++d) {
            const int32_t q = model::kneq(d);
            if (q > 0) largest = std::max(largest, std::fabs(vuj(q)));
        }
    }
    return largest;
}

bool all_finite(FView<double> v, int64_t n) {
    for (int64_t i = 1; i <= n; ++i)
        if (!std::isfinite(v(i))) return false;
    return true;
}

} // namespace

Unconverged increment_unconverged(int32_t iconv, int32_t nitdone, int32_t niter, double tol) {
    using namespace duvu_m;
    const int32_t neq = reso.neq;
    if (!all_finite(vuj.view(), neq) || !all_finite(vut.view(), neq) ||
        !all_finite(vcoel.view(), int64_t{elem.nelt} * cont.nsig))
        return Unconverged::not_finite;
    if (tol > 1e-10) {
        if (largest_translation(vuj.view()) > kBound * model_size()) return Unconverged::unbounded;
        if (plas.imet == 2 && returns_outside.points > 0) return Unconverged::outside_surface;
        if (!(ratios.word(5) <= tol)) return Unconverged::residual;
    }
    if (iconv == 0 || nitdone >= niter) return Unconverged::iterations;
    return Unconverged::no;
}

void report_unconverged(Unconverged why) {
    const auto line = [](const char *key, const std::string &value) {
        const std::string text = std::string(trim_right(message_text(key)));
        wlig("l+e", " ");
        wlig("l+e", std::string(10, ' ') + text + value);
    };
    switch (why) {
    case Unconverged::residual: line("INCNCVRESI", fformat1("(1PE12.5)", ratios.word(5))); return;
    case Unconverged::outside_surface:
        line("INCNCVSURF", " " + std::to_string(returns_outside.points) + fformat1("(1PE12.5)", returns_outside.worst));
        return;
    case Unconverged::not_finite: line("INCNCVFINI", ""); return;
    case Unconverged::unbounded:
        line("INCNCVBORN", fformat1("(1PE12.5)", largest_translation(duvu_m::vuj.view())));
        return;
    default: return;
    }
}

} // namespace voran
