// Crack zones and the kept part of the model.  Around every crack tip lies
// its pattern (the crack-tip elements and the rings of quadrilaterals that
// the remesher rebuilds), outlined from the tip along one lip, around the
// outside and back along the other lip: d(1) the tip, P1 = d(12) ... P9 =
// d(4), P9 and P1 the outer lip corners, P5 straight ahead.  Elements of the
// groups of no crack zone form the kept part.
#include "modules/fracture/fracture.hpp"

#include "kernel/stop.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace voran {

namespace {

template <class T> void copy_values(FView<T> from, FView<T> to, int64_t n) {
    for (int64_t k = 1; k <= n; ++k) to(k) = from(k);
}

} // namespace

void pattern_state(int32_t i, FView<int32_t> d, FView<double> vcorg) {
    auto x = [&](int32_t n, int32_t c) { return vcorg(2 * int64_t{n - 1} + c); };
    const int32_t t = fonfis.nofon(i);
    capf.node(i) = d(12);
    capf.node(11 + i) = d(4);
    for (int32_t p = 1; p <= 9; ++p)
        for (int32_t c = 1; c <= 2; ++c) capf.point(i, p, c) = x(d(13 - p), c);
    for (int32_t c = 1; c <= 2; ++c) capf.xypf(i, c) = x(t, c);
    const double dx = capf.point(i, 5, 1) - x(t, 1), dy = capf.point(i, 5, 2) - x(t, 2);
    const double length = std::hypot(dx, dy);
    const double opening = std::hypot(capf.point(i, 1, 1) - capf.point(i, 9, 1), capf.point(i, 1, 2) - capf.point(i, 9, 2));
    capf.length(i) = length;
    capf.opening(i) = opening;
    // The limits follow the crack's own scale, its crack-tip element size,
    // so that a model in mm and the same in m behave alike.
    const double limit = 1e-6 * fonfis.hfon(i);
    if (opening <= limit) stop_with_text(" OUVERTURE TROP FAIBLE  PREMCR ");
    if (length <= limit) stop_with_text(" LONGEUR TROP FAIBLE  PREMCR ");
    double angle = std::atan2(dy, dx) * 57.29577951308232;
    if (angle <= -180.0) angle = 180.0; // the direction lies in (-180, 180]
    capf.angle(i) = angle;
}

void element_states(FView<int32_t> kpgre, int32_t nelt, FView<int32_t> states, FView<int32_t> kept) {
    const FArray<int32_t> &w = nstat.word;
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t g = kpgre(e);
        int32_t state = 0;
        for (int32_t i = 1; i <= fonfis.nfon; ++i) {
            if (g == w(11 + i) || g == w(22 + i)) state = std::max(state, 3);
            else if (g == w(33 + i) || g == w(44 + i)) state = std::max(state, 2);
            else if (g == w(55 + i) || g == w(66 + i)) state = std::max(state, 1);
        }
        states(e) = state;
    }
    int32_t count = 0;
    for (int32_t e = 1; e <= nelt; ++e)
        if (states(e) == 0) kept(++count) = e;
    nstat.word(78) = count;
}

void calfrt(FView<double> vcorg, FView<int32_t> kliai, FView<std::string> ktype, FView<int32_t> knte,
            FView<int32_t> kpnte, FView<int32_t> kpgre, FView<int32_t> kni, FView<int32_t> kpni,
            FView<int32_t> marks, FView<int32_t> contour, FView<double> vcsta, int32_t i) {
    const int32_t g1 = nstat.word(55 + i), g2 = nstat.word(66 + i);
    for (int32_t e = 1; e <= elem.nelt; ++e) marks(e) = kpgre(e) == g1 || kpgre(e) == g2 ? -1 : 0;
    int32_t n = 0;
    calbor(knte, kpnte, ktype, marks, kni, kpni, kliai, -1, n);
    const int32_t p9 = capf.node(11 + i), p1 = capf.node(i);
    int32_t k9 = 0, k1 = 0;
    for (int32_t k = 1; k <= n; ++k) {
        if (kliai(2 * int64_t{k} - 1) == p9) k9 = k;
        if (kliai(2 * int64_t{k} - 1) == p1) k1 = k;
    }
    int32_t count = 0;
    for (int32_t k = k9 == 0 ? 1 : k9 % n + 1; count < n - 1 && k != k1; k = k % n + 1) {
        const int32_t node = kliai(2 * int64_t{k} - 1);
        if (count + 1 > contour.size() || 2 * int64_t{count + 1} > vcsta.size())
            stop_with_text("CONTOUR DE LA FISSURE " + std::to_string(i) + " TROP LONG S.P. CALFRT");
        ++count;
        contour(count) = node;
        vcsta(2 * int64_t{count} - 1) = vcorg(2 * int64_t{node} - 1);
        vcsta(2 * int64_t{count}) = vcorg(2 * int64_t{node});
    }
    nstat.word(i) = count;
}

void extnrl() {
    for (int32_t i = 1; i <= fonfis.nfon; ++i)
        for (int32_t k = 1; k <= fonfis.nfon; ++k)
            if (prog7.nrl0(1, k) == nstat.word(11 + i)) {
                cntfis.reference(2212 + 2 * (i - 1)) = prog7.nrl0(2, k);
                cntfis.reference(2213 + 2 * (i - 1)) = prog7.nrl0(3, k);
                break;
            }
}

void premcr(const MecrModel &model, MecrModel &copy, MecrWork &work) {
    const int32_t nnt = codl.nnt, nelt = elem.nelt, ndim = codl.ndim;
    copy_values(model.vcorg, copy.vcorg, 2 * int64_t{nnt});
    copy_values(model.kpnte, copy.kpnte, int64_t{nelt} + 1);
    copy_values(model.knte, copy.knte, int64_t{model.kpnte(nelt + 1)} - 1);
    copy_values(model.kpgre, copy.kpgre, nelt);
    copy_values(model.ktype, copy.ktype, nelt);
    copy_values(model.kdlnc, copy.kdlnc, int64_t{nnt} + 1);
    copy_values(model.vdimp, copy.vdimp, cond.nclt);
    copy_values(model.krepn, copy.krepn, cond.nrep);
    copy_values(model.vrepv, copy.vrepv, int64_t{cond.nrep} * (ndim - 1));
    copy_values(model.kneq, copy.kneq, codl.ndlt);
    copy_values(model.kld, copy.kld, int64_t{reso.neq} + 1);
    copy_values(model.knemm, copy.knemm, 2 * int64_t{nelt});

    for (int32_t i = 1; i <= fonfis.nfon; ++i) {
        // The outline goes to column 3 until the contour of the crack
        // takes its place.
        extmot(copy.kpnte, copy.knte, copy.ktype, copy.kpgre, work.kpni, work.kni, work.kliai, work.column2, i,
               work.column3);
        pattern_state(i, work.column3, copy.vcorg);
        calfrt(copy.vcorg, work.kliai, copy.ktype, copy.knte, copy.kpnte, copy.kpgre, work.kni, work.kpni,
               work.column2, work.column3, work.vcsta, i);
    }
    extnrl();
    element_states(copy.kpgre, nelt, work.column3, work.column1);
    int32_t ngroups = 0;
    // The kept part goes to a work mesh: written over the model in force,
    // it left the model's arrays shorter than its counts for the modules
    // that follow MECR.
    msjtab(copy.vcorg, copy.kpnte, copy.knte, copy.kpgre, copy.ktype, work.kept_vcorg, work.kept_kpnte,
           work.kept_knte, work.kept_kpgre, work.kept_ktype, work.column1, work.column2, work.column3, nnt, nelt,
           elem0.nnt, elem0.nelt, ngroups, ndim, nstat.word(78));
}

} // namespace voran
