// Module AXIF, results: every harmonic part read back from the harmonic
// file is printed and written as a "Fourier" result set; the parts are then
// summed on each meridian plane at angle alpha,
//   u_c(alpha) = U_0 + sum_n [U_n,1 f_c(n alpha) + U_n,-1 g_c(n alpha)],
// f_1 = f_2 = cos, f_3 = sin, g_1 = g_2 = sin, g_3 = cos (element results:
// components 1 to 4 like components 1 and 2, 5 and 6 like component 3), and
// printed and written to the sequential results file.
#include "modules/linear/axif.hpp"

#include "fe/element_types.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "fe/local_frames.hpp"
#include "fe/nodal_print.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "modules/linear/line.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran {

namespace axif {

namespace {
constexpr double kDegree = 0.0174532925199433;
} // namespace

double plane_angle(int32_t n, int32_t p, double alpha) {
    if (p == -1) return (90.0 - n * alpha) * kDegree;
    return n * alpha * kDegree;
}

void add_displacements(FView<double> v, FView<double> u, FView<int32_t> kneq, int32_t ndlt, int32_t neq, int32_t n,
                       int32_t p, double alpha) {
    if (p == 0) {
        for (int32_t e = 1; e <= neq; ++e) v(e) += u(e);
        return;
    }
    const double theta = plane_angle(n, p, alpha);
    const double c = std::cos(theta), s = std::sin(theta);
    for (int32_t k = 1; k <= ndlt; ++k) {
        const int32_t e = kneq(k);
        if (e <= 0) continue;
        v(e) += (k % 3 == 0 ? s : c) * u(e);
    }
}

void add_element_results(FView<double> e, FView<double> r, int32_t nodes, int32_t stride, int32_t n, int32_t p,
                         double alpha) {
    if (n == 0) return;
    const double theta = plane_angle(n, p, alpha);
    const double c = std::cos(theta), s = std::sin(theta);
    const int32_t m = std::min(stride, 6);
    for (int32_t q = 1; q <= nodes; ++q) {
        const int64_t at = int64_t(q - 1) * stride;
        for (int32_t k = 1; k <= m; ++k) e(at + k) += (k <= 4 ? c : s) * r(at + k);
    }
}

} // namespace axif

namespace {

// The next record (n, p, U) of the harmonic file into axis and u; false at
// the end of the file.
bool read_harmonic(FView<double> u) {
    std::vector<unsigned char> bytes;
    const int st = io_read_record(ftrav.unit, bytes);
    if (st == IO_EOF) return false;
    if (st != IO_OK) gsterr("EXCAXI", 9999, 1);
    BigEndianReader r(bytes, ftrav.unit);
    int32_t n = 0, p = 0;
    if (!r.get_i4(n) || !r.get_i4(p)) gsterr("EXCAXI", 9999, 1);
    for (int32_t e = 1; e <= reso.neq; ++e)
        if (!r.get_r8(u(e))) gsterr("EXCAXI", 9999, 1);
    axis.harmonic = n;
    axis.symmetry = p;
    return true;
}

void element_results(FView<double> u, FView<double> prescribed, FView<double> target) {
    using namespace axif_m;
    FArray<double> none(1);
    const int64_t nsc = int64_t{elem.nelt} * cont.nsig;
    for (int64_t i = 1; i <= nsc; ++i) target(i) = 0.0;
    rgdt.icod = 7;
    // On the calling thread: family 11's result routine costs about what
    // the loop's own steps and a slot's copies cost, so that the team gained
    // nothing here and lost under load (a flush waits for every member).
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, prescribed, model::krepn, model::vrepv, model::kneq, kinte.view(), u, none.view(), 0,
          fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(), none.view(), target,
          none.view(), 0, 7);
}

void print_groups(FView<double> values) {
    using namespace axif_m;
    print_element_groups(values, vcont.view(), ktrav.view());
}

// A solution in equation order as the complete nodal vector, nodes with a
// local frame turned back to global components.
void expand(FView<double> u, FView<double> prescribed, FView<double> vtrav) {
    complete_nodal_vector(u, prescribed, model::kneq.view(), vtrav, codl.ndlt);
    if (cond.nrep > 0) trafor(vtrav, model::krepn, model::vrepv, model::kdlnc, codl, 2);
}

} // namespace

void sofour(FView<double> u, FView<double> prescribed, FView<double> vcoel1, FView<double> vtrav) {
    using namespace axif_m;
    expand(u, prescribed, vtrav);
    FArray<float> buffer(std::max<int64_t>(tabsp.size(), 1));
    pargrp(vtrav, buffer.view(), ktrav.view(), 0, 1);
    siggrp(vcoel1, buffer.view(), 1);
}

void soaxif(FView<double> vfg, FView<double> vcoel, FView<double> vtrav, int32_t plane, double angle) {
    if (fadres.ipresu != 1) return;
    if (plane == 1) resu_int_record(caxi.nplan);
    resu_time_record(angle);
    expand(vfg, model::vdimp.view(), vtrav);
    resu_real_table("DEPLA", vtrav, codl.ndlt);
    const int64_t n = int64_t{elem.nelt} * cont.nsig;
    if (n > INT32_MAX) gsterr("SOAXIF", 9999, 1);
    resu_real_table("CONTR", vcoel, static_cast<int32_t>(n));
}

void excaxi(FView<double> vfg, FView<double> vu, FView<double> vcoel, FView<double> vcoel1, FView<double> angles,
            int32_t irep) {
    using namespace axif_m;
    const int32_t neq = reso.neq, ndlt = codl.ndlt, nelt = elem.nelt, nsig = cont.nsig, ncomp = cont.ncomp;
    if (irep == 1) {
        // The "Fourier" sets of a stored file go under a module header of
        // their own, as after a computation.
        sores1("AXIF", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
        results_file_head("AXIF", 0);
        integration_data(vint.view(), kinte.view());
    }
    wlig("e", " ");
    aftitr("RESULCOMPL", 4, -4, "-");
    wlig("e", " ");

    // The prescribed values belong to the axisymmetric part; the other
    // parts were solved with zero prescribed values.
    FArray<double> zero_values(std::max<int64_t>(model::vdimp.size(), 1));
    zero_values.fill(0.0);
    auto prescribed_of_part = [&](int32_t p) { return p == 0 ? model::vdimp.view() : zero_values.view(); };

    // Harmonic parts.
    io_rewind(ftrav.unit);
    while (read_harmonic(vu)) {
        const int32_t n = axis.harmonic, p = axis.symmetry;
        const FView<double> prescribed = prescribed_of_part(p);
        if (esexe.mexe == 1) {
            afharm(n, p, 0.0, 36, 2);
            afflbl(2);
            aftitr("VECDEPLACE", 46, 4, "-");
            afflbl(2);
            prsol(model::kdlnc.view(), prescribed, model::kneq.view(), vu, model::kimso.view(), ktrav.view());
        }
        element_results(vu, prescribed, vcoel1);
        if (esexe.mexe == 1) print_groups(vcoel1);
        ResultsHeader h;
        inihead(h);
        headen(h, 1, "Fourier", n * p);
        sofour(vu, prescribed, vcoel1, vtrav.view());
    }
    verlec();
    const int32_t nplan = caxi.nplan;
    if (nplan <= 0) return;

    // Element node counts, once.
    std::vector<int32_t> nodes(static_cast<std::size_t>(std::max(nelt, 0)) + 1, 0);
    for (int32_t j = 1; j <= nelt; ++j) necont(model::ktype(j), nodes[j], 2);

    float seconds = 0.0f;
    for (int32_t k = 1; k <= nplan; ++k) {
        const double alpha = angles(k);
        io_rewind(ftrav.unit);
        for (int32_t e = 1; e <= neq; ++e) vfg(e) = 0.0;
        for (int64_t i = 1; i <= int64_t{nelt} * nsig; ++i) vcoel(i) = 0.0;
        while (read_harmonic(vu)) {
            const int32_t n = axis.harmonic, p = axis.symmetry;
            axif::add_displacements(vfg, vu, model::kneq.view(), ndlt, neq, n, p, alpha);
            element_results(vu, prescribed_of_part(p), vcoel1);
            if (n == 0) {
                for (int64_t i = 1; i <= int64_t{nelt} * nsig; ++i) vcoel(i) += vcoel1(i);
            } else {
                for (int32_t j = 1; j <= nelt; ++j) {
                    const int64_t at = int64_t(j - 1) * nsig;
                    // A node's values must stay within the element's row.
                    const int32_t q = ncomp > 0 ? std::min<int32_t>(nodes[j], nsig / ncomp) : 0;
                    axif::add_element_results(vcoel.at(at + 1), vcoel1.at(at + 1), q, ncomp, n, p, alpha);
                }
            }
        }
        if (impr.impsol != 0 || impr.impcon != 0) {
            afharm(k, 0, alpha, 21, 3);
            afflbl(2);
        }
        if (impr.impsol != 0) {
            aftitr("VECDEPLACE", 46, 4, "-");
            afflbl(2);
            prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vfg, model::kimso.view(),
                  ktrav.view());
        }
        if (impr.impcon != 0) print_groups(vcoel);
        soaxif(vfg, vcoel, vtrav.view(), k, alpha);
    }
    affcpu(seconds, nplan, 0, 5, 50, 26);
}

} // namespace voran
