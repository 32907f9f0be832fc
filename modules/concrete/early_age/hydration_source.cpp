// The hydration heat source of DEVO's time steps.
#include "modules/concrete/early_age/hydration_source.hpp"

#include "fe/residuals.hpp"
#include "modules/concrete/early_age/devo.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <cmath>

namespace voran {

// The pointer ind names the upper point of q's interval, so it must be at least 2 on entry. With
// QEXO = 0, 10, 30, FQEXO = 5, 2, e = 1, q = 5 and dt = 3, one unit of time reaches 10, the other
// two add 4, and the mean rate is (14 - 5) / 3 = 3.
double fexo(double q, int32_t &ind, double e, double dt) {
    const int32_t n = cqab.intervals;
    if (q > qab.qexo(n + 1)) return 0.0;
    if (q > qab.qexo(ind) && ind <= n) {
        int32_t i = ind + 1;
        while (i < n + 1 && q > qab.qexo(i)) ++i;
        ind = i;
    }
    while (ind > 2 && q < qab.qexo(ind - 1)) --ind;
    // Walk from q with the time left: interval k takes (QEXO(k + 1) - L) /
    // (FQEXO(k) e) to cross.
    double level = q, left = dt, end = qab.qexo(n + 1);
    // A q equal to QEXO(ind) crosses its interval in zero time and goes on at the next rate.
    for (int32_t k = ind - 1; k <= n; ++k) {
        const double rate = qab.fqexo(k) * e;
        const double crossing = (qab.qexo(k + 1) - level) / rate;
        if (left <= crossing) {
            end = level + rate * left;
            break;
        }
        left -= crossing;
        level = qab.qexo(k + 1);
    }
    // If no interval used up the time, end is still QMAX.
    return (end - q) / dt;
}

void charex(FView<double> vuni, FView<double> vqm, FView<double> vqj, FView<double> vcoel, FView<double> vfg,
            FView<int32_t> kina, FView<int32_t> ktexo, double dt) {
    using namespace devo_m;
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        // A skipped node keeps these zeros: its vqj is 0, not vqm.
        vcoel(n) = 0.0;
        vqj(n) = 0.0;
        if (kina(n) != 1) continue;
        const double e = std::exp(-qab.activation() / (vuni(n) + qab.offset()));
        const double r = fexo(vqm(n), ktexo(n), e, dt);
        vcoel(n) = r;
        // Counted from vqm, so a repeated call within the step does not accumulate heat.
        vqj(n) = vqm(n) + r * dt;
    }
    rgdt.icod = 9;
    FArray<double> none(1);
    residu(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, none.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), fint.unit, none.view(),
           0, none.view(), 0, vcoel, model::vdimp.view(), 1, kloce.view(), vcore.view(), vfe.view(), vint.view(),
           vcone.view(), vdle.view(), none.view(), vfg, 0, 9);
}

} // namespace voran
