// The spectral response of module ZEZE to turbulence (option SPC) and the
// standard deviations of the internal forces of the beams.
//
// At each frequency f of the range, in modal coordinates:
//   Z = K - B - omega^2 M + i omega (C - A)   (impedance, aeroelastic A, B)
//   H = Z^-1
//   Sq = H Phi^T D Sw D^T Phi H^*            (response spectral matrix)
// with D the buffeting load matrix and Sw the cross-spectral densities of
// the turbulence between the translations of the beam nodes.  The variance
// of modal coordinate m is the integral of Re Sq(m, m) over the range; the
// variances of the displacements and internal forces sum the modes'
// contributions without their cross-correlations.
//
// D reaches only the translations of the beam nodes (its columns) and the
// equations of the beams (its rows): Sw is formed and applied on those
// translations alone, so the work per frequency grows with their square,
// not with NEQ^2.
#include "modules/wind/zeze.hpp"

#include "fe/result_loops.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr double kPi = 3.141592654;

// The translations of the beam nodes that carry an equation, in equation
// order: the columns of D.
std::vector<int32_t> beam_translations() {
    std::vector<bool> beam_node(static_cast<std::size_t>(codl.nnt) + 1, false);
    for (int32_t e = 1; e <= profi.nelp; ++e)
        for (int32_t k = 0; k < 2; ++k) beam_node[std::size_t(model::knte(model::kpnte(e) + k))] = true;
    std::vector<int32_t> equations;
    for (int32_t r = 1; r <= reso.neq; ++r)
        if (zeze_m::knde(r) > 0 && beam_node[std::size_t(zeze_m::knde(r))]) equations.push_back(r);
    return equations;
}

// knde, kcmp: node and global direction of every translation equation.
void translation_map() {
    zeze_m::knde.fill(0);
    zeze_m::kcmp.fill(0);
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const int32_t dofs = model::kdlnc(n + 1) - model::kdlnc(n);
        for (int32_t d = 1; d <= std::min(3, dofs); ++d) {
            const int32_t r = model::kneq(int64_t{model::kdlnc(n)} + d);
            if (r > 0) {
                zeze_m::knde(r) = n;
                zeze_m::kcmp(r) = d;
            }
        }
    }
}

// Sq = H Phi^T D Sw D^T Phi H^* at frequency f into vmtrav (the other
// complex work arrays are overwritten).
void dencoor(const WindAxes &dvent, double f, int32_t nvalp, const std::vector<int32_t> &translations,
             const SkylineMatrix &dm) {
    using namespace zeze_m;
    const int32_t neq = reso.neq;
    const FView<double> h = vtrans.view(), w5 = vimped.view(), sq = vmtrav.view();
    const FView<double> w1 = vmtrav2.view(), w2 = vmtrav3.view();
    const FView<int64_t> kld = model::kld.view();

    // W1 = H Phi^T.
    for (int32_t r = 1; r <= neq; ++r)
        for (int32_t j = 1; j <= nvalp; ++j) {
            Complex sum(0.0, 0.0);
            for (int32_t l = 1; l <= nvalp; ++l) sum += centry(h, j, l, nvalp) * vecpr.view()(r, l, neq);
            set_centry(w1, j, r, nvalp, sum);
        }
    // W2 = W1 D.
    prodmat3(w1, dm, kld, khj.view(), klj.view(), w2, nvalp, neq);
    // W3 = W2 Sw on the beam translations, into vmtrav2.
    const FView<double> w3 = vmtrav2.view();
    effacerc(w3, nvalp, neq);
    PointSpectra kept;
    for (const int32_t s : translations)
        for (const int32_t r : translations) {
            if (kcmp(r) != kcmp(s)) continue;
            double sw = 0.0;
            denspec(dvent, f, knde(r), knde(s), kcmp(s), sw, &kept);
            if (sw == 0.0) continue;
            for (int32_t j = 1; j <= nvalp; ++j)
                set_centry(w3, j, s, nvalp, centry(w3, j, s, nvalp) + centry(w2, j, r, nvalp) * sw);
        }
    // W4 = W3 D^T, into vmtrav3.
    const FView<double> w4 = vmtrav3.view();
    prodmat4(w3, dm, kld, khj.view(), klj.view(), w4, nvalp, neq);
    // W5 = W4 Phi.
    for (int32_t p = 1; p <= nvalp; ++p)
        for (int32_t j = 1; j <= nvalp; ++j) {
            Complex sum(0.0, 0.0);
            for (int32_t r = 1; r <= neq; ++r) sum += centry(w4, j, r, nvalp) * vecpr.view()(r, p, neq);
            set_centry(w5, j, p, nvalp, sum);
        }
    // Sq = W5 H^*.
    for (int32_t l = 1; l <= nvalp; ++l)
        for (int32_t j = 1; j <= nvalp; ++j) {
            Complex sum(0.0, 0.0);
            for (int32_t p = 1; p <= nvalp; ++p) sum += centry(w5, j, p, nvalp) * std::conj(centry(h, l, p, nvalp));
            set_centry(sq, j, l, nvalp, sum);
        }
}

void print_deviations(int32_t nvalp) {
    using namespace zeze_m;
    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(//,5X,'RESPONSE A LA TURBULENCE',/,5X,24('-'),//)");
    fwrite(lu, "(5X,'ECART-TYPE DE LA COORDONNE GENERALISEE',/,5X,38('-'),//,2X,'MODE',5X,'ECART-TYPE',/)");
    for (int32_t m = 1; m <= nvalp; ++m) fwrite(lu, "(2X,I4,2X,E13.6)", m, std::sqrt(vecart(m)));
    print_displacement_deviations(vfstat.view());
}

} // namespace

void print_displacement_deviations(FView<double> variances) {
    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(//,5X,'ECART-TYPE DES DEPLACEMENTS',/,5X,27('-'),//,2X,'NOEUD',8X,'\"X\"',11X,'\"Y\"',11X,"
               "'\"Z\"',10X,'\"DX\"',10X,'\"DY\"',10X,'\"DZ\"',/)");
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const FView<double> v = variances.at(6 * int64_t{n - 1} + 1);
        fwrite(lu, "(2X,I4,6(2X,E12.5))", n, std::sqrt(v(1)), std::sqrt(v(2)), std::sqrt(v(3)), std::sqrt(v(4)),
               std::sqrt(v(5)), std::sqrt(v(6)));
    }
}

void prepare_modal_response(std::string_view routine, int32_t &iunit, int32_t nvalp) {
    using namespace zeze_m;
    read_modes(routine, iunit, nvalp);
    column_heights();
    for (auto *a : {&vmgen, &vkgen, &vcgen}) effacer(a->view(), nvalp);
    for (int32_t m = 1; m <= nvalp; ++m) {
        vmgen.view()(m, m, nvalp) = 1.0;
        vkgen.view()(m, m, nvalp) = valp(m);
    }
    amorgen(vcgen.view(), valp.view(), vamor.view(), nvalp);
    calvit(velev.view(), vturb.view(), vvtsn.view(), vvtsp.view(), ktytrb.view(), model::knte.view(),
           model::kpnte.view(), 1, 0.0, 0.0);
}

void calspec(const WindAxes &dvent, int32_t &iunit, int32_t nvalp) {
    using namespace zeze_m;
    const int32_t neq = reso.neq;
    prepare_modal_response("CALSPEC", iunit, nvalp);
    refuse_negative_eigenvalues("CALSPEC", nvalp);
    translation_map();
    const std::vector<int32_t> translations = beam_translations();

    wlig("e", " ");
    wlig("e", "  Calcul spectral");
    wlig("e", " ");
    const SkylineMatrix dm{vkgdd.view(), vkgsd.view(), vkgid.view()};
    const SkylineMatrix damping{vkgda.view(), vkgsa.view(), vkgia.view()};
    const SkylineMatrix stiffness{vkgdb.view(), vkgsb.view(), vkgib.view()};
    // The driver sized vfrq for the 2 NF frequencies.
    const int32_t nf = static_cast<int32_t>(vfrq.size() / 2);
    double f = spec.alim;
    for (int32_t i = 1; i <= 2 * nf; ++i) {
        const double omega = 2.0 * f * kPi;
        assemd(f, dm);
        effacer(vaagen.view(), nvalp);
        effacer(vbagen.view(), nvalp);
        assema(omega, damping, stiffness);
        prodmat2(vecpr.view(), damping.d, damping.s, damping.l, model::kld.view(), khj.view(), vaagen.view(), nvalp,
                 neq, vtemp.view(), klj.view());
        prodmat2(vecpr.view(), stiffness.d, stiffness.s, stiffness.l, model::kld.view(), khj.view(), vbagen.view(),
                 nvalp, neq, vtemp.view(), klj.view());
        effacerc(vimped.view(), nvalp, nvalp);
        effacerc(vtrans.view(), nvalp, nvalp);
        conimp(f, vkgen.view(), vmgen.view(), vcgen.view(), vaagen.view(), vbagen.view(), nvalp, vimped.view());
        invmatc(vimped.view(), vtrans.view(), nvalp, ktrav2.view());
        dencoor(dvent, f, nvalp, translations, dm);
        vfrq(i) = f;
        for (int32_t m = 1; m <= nvalp; ++m) vinteg.view()(i, m, 2 * nf) = centry(vmtrav.view(), m, m, nvalp).real();
        fwrite(eclav.screen, "(10X,'frequence:',F10.4)", f);
        f += spec.deltaf;
    }

    for (int32_t m = 1; m <= nvalp; ++m) {
        for (int32_t i = 1; i <= 2 * nf; ++i) vtrv(i) = vinteg.view()(i, m, 2 * nf);
        vecart(m) = fintsim(vtrv.view(), spec.alim, spec.blim, nf);
    }
    for (int32_t r = 1; r <= neq; ++r) {
        double v = 0.0;
        for (int32_t m = 1; m <= nvalp; ++m) v += vecpr.view()(r, m, neq) * vecpr.view()(r, m, neq) * vecart(m);
        vtrav(r) = v;
    }
    // The six degrees of freedom of each node, 0 without an equation.
    vfstat.fill(0.0);
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const int32_t dofs = model::kdlnc(n + 1) - model::kdlnc(n);
        for (int32_t d = 1; d <= std::min(6, dofs); ++d) {
            const int32_t r = model::kneq(int64_t{model::kdlnc(n)} + d);
            if (r > 0) vfstat(6 * int64_t{n - 1} + d) = vtrav(r);
        }
    }
    print_deviations(nvalp);
}

void conimp(double f, FView<double> k, FView<double> m, FView<double> c, FView<double> a, FView<double> b, int32_t n,
            FView<double> z) {
    const double omega = 6.283185308 * f;
    for (int32_t l = 1; l <= n; ++l)
        for (int32_t j = 1; j <= n; ++j)
            set_centry(z, j, l, n,
                       Complex(k(j, l, n) - b(j, l, n) - omega * omega * m(j, l, n),
                               omega * (c(j, l, n) - a(j, l, n))));
}

void invmatc(FView<double> z, FView<double> h, int32_t n, FView<int32_t> indx) {
    effacerc(h, n, n);
    for (int32_t j = 1; j <= n; ++j) set_centry(h, j, j, n, Complex(1.0, 0.0));
    Complex d;
    int32_t flag = 0;
    callu(z, n, n, indx, d, flag);
    // A row of zeros leaves no factors to solve with.
    if (flag == -1)
        refuse_wind_data("INVMATC", "matrice d'impedance singuliere (une ligne nulle)",
                         "singular impedance matrix (a row of zeros)");
    for (int32_t j = 1; j <= n; ++j) sustinv(z, n, n, indx, h.at(2 * int64_t{n} * (j - 1) + 1));
}

double fintsim(FView<double> y, double a, double b, int32_t n) {
    const double h = (b - a) / (2.0 * n);
    double odd = 0.0, even = 0.0;
    for (int32_t i = 1; i <= 2 * n - 1; i += 2) odd += y(i);
    for (int32_t i = 2; i <= 2 * n; i += 2) even += y(i);
    return (y(1) + y(2 * n) + 4.0 * odd + 2.0 * even) * h / 3.0;
}

// ---------------------------------------------------------------------------
// Internal forces.

void calsolli(double &, double &, int32_t nvalp) {
    using namespace zeze_m;
    const int32_t neq = reso.neq;
    const int64_t nsig = cont.nsig;
    FArray<double> none(1);
    kinte.fill(0);
    for (int32_t m = 1; m <= nvalp; ++m) {
        for (int32_t r = 1; r <= neq; ++r) vui(r) = vecpr.view()(r, m, neq);
        rgdt.icod = 7;
        contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vui.view(),
              none.view(), 0, 0, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(), none.view(),
              vcoel.view(), vefc.view(), 0, 7);
        // Beam e's 18 forces open its own block of NSIG results.
        for (int32_t e = 1; e <= profi.nelp; ++e)
            for (int32_t k = 1; k <= 18; ++k) {
                const double force = vcoel(nsig * (e - 1) + k);
                vsolli(18 * int64_t{e - 1} + k) += force * force * vecart(m);
            }
    }

    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(//,5X,'ECART-TYPE DES SOLLICITATIONS',/,5X,29('-'),//,1X,'ELEMENT',2X,'POINT',8X,'N',12X,'T2',"
               "11X,'T3',11X,'Mt',11X,'Mf2',10X,'Mf3')");
    for (int32_t e = 1; e <= profi.nelp; ++e) {
        fwrite(lu, "(3X,I4,1X,76('-'))", e);
        for (int32_t p = 1; p <= 3; ++p) {
            const FView<double> v = vsolli.at(18 * int64_t{e - 1} + 6 * (p - 1) + 1);
            fwrite(lu, "(13X,I1,4X,6(E12.5,1X))", p, std::sqrt(v(1)), std::sqrt(v(2)), std::sqrt(v(3)),
                   std::sqrt(v(4)), std::sqrt(v(5)), std::sqrt(v(6)));
        }
    }
}

} // namespace voran
