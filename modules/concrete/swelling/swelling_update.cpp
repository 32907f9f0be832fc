// The reaction advance and the element swelling update of a step of ALKA
// and RGIB (see swelling_update.hpp).
//
// At a point with shape values N_k over the element's nodes:
//   T = sum N_k vteta, dT = sum N_k vdteta, h = sum N_k vhum (1 without
//   humidity history), dh = sum N_k dvhum (0 without);
//   xi, dxi from the kinetics of the mode over dt at T + 273.15 and h;
//   J = A0 f(h), dJ = A0 (f(h) - f(h - dh)) with humidity (else J = A0,
//   dJ = 0); A0 = BETA, or in RGIB with IAAR 2 or 3 sum N_k tpote;
//   f = fy, or in RGIB with IHUM 2 fhp(min(h, 1), SALPHA, NALPHA);
//   sigma = -E' (J dxi + ALPHA dT + dJ xi (1 - xi) + eps_sh) / (1 - Q nu),
//   Q = 1 in plane stress (INAT 3), else 2;
//   written as (s, s, 0, s) in 2D (zz 0 in plane stress), (s, s, s, 0, 0, 0)
//   in 3D.
#include "modules/concrete/swelling/swelling_update.hpp"

#include "fe/shapes/integration.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/messages.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "laws/concrete/swelling_concrete.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>

namespace voran {

namespace {

constexpr double kKelvin = 273.15;

bool solid_type(const std::string &type) { return type.compare(0, 2, "MB") == 0 || type.compare(0, 2, "MT") == 0; }

int64_t kprop_base(int32_t g) { return int64_t{g - 1} * elem.ncg; }
int64_t vprop_base(int32_t g) { return int64_t{g - 1} * (int64_t{elem.ncm} + elem.nprel); }

// The advance of one point or node over the step, by the mode of model 107
// (alkrgi) and, in RGIB mode, the group's chemical law ICHIM.
void advance(FView<double> vprop, FView<int32_t> group_kprop, int32_t idx, double dt, double t_kelvin, double xi0,
             double h, double &xi1, double &dxi) {
    xi1 = xi0;
    dxi = 0.0;
    if (alkrgi.value == 1) {
        kinchemoel(aar.loiaff, aar.loicoe, dt, t_kelvin, xi0, xi1, dxi, vprop, idx, h);
    } else if (alkrgi.value == 2) {
        const int32_t ichim = group_kprop(6);
        if (ichim == 1)
            kinchemoe2(dt, t_kelvin, xi0, xi1, dxi, vprop, group_kprop, idx, h, aar, aar.loiaff, aar.loicoe);
        else if (ichim == 2)
            kinchem(dt, t_kelvin, xi0, xi1, dxi, vprop, group_kprop, idx, h, aar);
    }
}

// What the update takes from a group of model 107.
struct GroupData {
    int32_t idx = 0; // IDXCH in the group's reals, 0 when the group does not swell
    int64_t voff = 0;
    double e = 0.0, nu = 0.0, alpha = 0.0, beta = 0.0, threshold = 0.0, imposed = 0.0;
    double salpha = 0.0, nalpha = 0.0;
    int32_t ihum = 1, iret = 0, iendo = 1, iani = 1;
    double cret = 0.0, hret = 0.0, dmax = 0.0, kend = 0.0;
    bool plane_stress = false, rgib = false;
};

GroupData group_data(FView<int32_t> kprop, FView<double> vprop, int32_t g, bool rgib) {
    GroupData d;
    const int64_t k = kprop_base(g);
    d.voff = vprop_base(g);
    d.rgib = rgib;
    // Only model 107 swells: the slots of other models hold other data.
    if (kprop(k + 1) != 107) return d;
    d.idx = kprop(k + 5);
    d.e = vprop(d.voff + 2);
    if (d.idx == 0) return d;
    auto v = [&](int32_t slot) { return vprop(d.voff + d.idx + slot); };
    d.nu = vprop(d.voff + 3);
    d.plane_stress = codl.ndim == 2 && kprop(k + 2) == 3;
    if (!rgib) {
        d.alpha = v(1);
        d.beta = v(2);
        d.threshold = v(3);
        d.imposed = v(4);
        return d;
    }
    d.ihum = kprop(k + 7);
    d.iani = kprop(k + 8);
    d.iret = kprop(k + 9);
    d.iendo = kprop(k + 10);
    if (d.ihum == 2) {
        d.alpha = v(7);
        d.beta = v(8);
        d.salpha = v(1);
        d.nalpha = v(4);
    } else {
        d.alpha = v(1);
        d.beta = v(2);
    }
    // The sulfate reactions take their amplitude from tpote.
    if (aar.iaar == 2 || aar.iaar == 3) d.beta = 0.0;
    d.threshold = v(16);
    d.imposed = v(17);
    d.cret = v(12);
    d.hret = v(13);
    d.dmax = v(14);
    d.kend = v(15);
    return d;
}

// The amplitude factor of the humidity.
double amplitude_factor(const GroupData &d, double h) {
    return d.rgib && d.ihum == 2 ? fhp(h, d.salpha, d.nalpha) : fy(h);
}

// Stops the run (gsterr does not return for code 9999).
void negative_advance(const char *routine, int32_t e, int32_t i, double degree, double increment) {
    lwrite(6, "**** Element    = ", e);
    lwrite(6, "  ** IPINT      = ", i);
    lwrite(6, "  ** ALPHA      = ", degree);
    lwrite(6, "  ** DALPHA     = ", increment);
    gsterr(routine, 9999, 1);
}

struct UpdateFields {
    FView<double> valph, valpg, vdteta, vteta, vdalph, vdcth, vprop, vint, vplas, vhum, dvhum, tpote;
    FView<int32_t> kinte;
};

void update(bool rgib, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, const UpdateFields &x, const Cont &c, const Fint &f,
            int32_t step, bool restarted, double dt, int32_t humidity) {
    const char *routine = rgib ? "CVRGIB" : "CVALKA";
    const int32_t nsig = c.nsig, nelt = elem.nelt, npg = pint.npg_max;
    const int32_t nc = codl.ndim == 2 ? 4 : 6;
    const int64_t ncomp = int64_t{nsig} * nelt;
    for (int64_t k = 1; k <= 2 * ncomp; ++k) x.vdcth(k) = 0.0;
    const bool sulfate = rgib && (aar.iaar == 2 || aar.iaar == 3);

    for (int32_t e = 1; e <= nelt; ++e) {
        if (!solid_type(ktype(e))) continue;
        const int32_t g = kpgre(e);
        const GroupData d = group_data(kprop.view(), x.vprop, g, rgib);
        if (rgib) aar.iendo = kprop(kprop_base(g) + 10);
        int32_t npi = 0;
        levint(knte, kpnte, ktype, kpgre, e, kprop, x.kinte, f.unit, x.vint, pint.lpint, npi);
        if (d.idx == 0 || d.e == 0.0) continue;
        const int32_t first = kpnte(e), nno = kpnte(e + 1) - first;
        const int32_t idx = static_cast<int32_t>(d.voff) + d.idx;
        const FView<int32_t> group_kprop = kprop.view().at(kprop_base(g) + 1);
        const int64_t state = int64_t{e - 1} * pinl.value + 4 * int64_t{nsig} + 2 * int64_t{npg};
        for (int32_t i = 1; i <= npi; ++i) {
            double dtemp = 0.0, temp = 0.0, h = 0.0, dh = 0.0, deg = 0.0, ddeg = 0.0, a0 = 0.0;
            for (int32_t k = 1; k <= nno; ++k) {
                const double nk = x.vint(npi + int64_t{i - 1} * nno + k);
                const int32_t n = knte(first + k - 1);
                if (n < 1) continue;
                dtemp += nk * x.vdteta(n);
                temp += nk * x.vteta(n);
                if (humidity == 1) {
                    h += nk * x.vhum(n);
                    dh += nk * x.dvhum(n);
                }
                deg += nk * x.valph(n);
                ddeg += nk * x.vdalph(n);
                if (sulfate) a0 += nk * x.tpote(n);
            }
            // Shrinkage takes the interpolated humidity, 0 without history.
            const double h_shrink = h, dh_shrink = dh;
            if (humidity != 1) h = 1.0;
            if (d.imposed != 0.0) {
                deg = d.imposed;
                ddeg = 0.0;
            }
            const double h_law = rgib && d.ihum == 2 ? std::min(h, 1.0) : h;
            if (aar.iaar != 0) {
                const int64_t p = int64_t{npg} * (e - 1) + i;
                aar2.idx = idx;
                double xi1 = 0.0, dxi = 0.0;
                advance(x.vprop, group_kprop, idx, dt, temp + kKelvin, x.valpg(p), h_law, xi1, dxi);
                deg = xi1;
                ddeg = dxi;
            }
            x.valpg(int64_t{npg} * (e - 1) + i) = deg;
            x.vplas(state + i) = temp;
            x.vplas(state + npg + i) = deg;
            if (deg < 0.0 || ddeg < 0.0) negative_advance(routine, e, i, deg, ddeg);

            if (!sulfate) a0 = d.beta;
            double j = a0, dj = 0.0;
            if (humidity == 1) {
                j = a0 * amplitude_factor(d, h_law);
                if (!rgib || aar.iaar == 1) dj = a0 * (amplitude_factor(d, h_law) - amplitude_factor(d, h_law - dh));
            }
            double modulus = fyoung(d.e, deg, d.threshold) * d.e;
            if (rgib && d.iendo == 2) modulus *= fyoung2(modulus, deg, d.threshold, d.kend, d.dmax);
            // Drying shrinkage: CRET (h - HRET) once, in the first step of the
            // history, then CRET dh; a run restarted from a restart file
            // goes on by the increments.
            double shrink = 0.0;
            if (rgib && d.iret == 2)
                shrink = step < 2 && !restarted ? d.cret * (h_shrink - d.hret) : d.cret * dh_shrink;
            const double q = d.plane_stress ? 1.0 : 2.0;
            const double sigma =
                -modulus * (j * ddeg + d.alpha * dtemp + dj * deg * (1.0 - deg) + shrink) / (1.0 - q * d.nu);
            // IANI 0 or less: the advance goes on, no swelling stress.
            if (rgib && d.iani != 1) continue;
            const int64_t at = int64_t{nsig} * (e - 1) + int64_t{i - 1} * nc;
            if (nc == 4) {
                x.vdcth(at + 1) = sigma;
                x.vdcth(at + 2) = sigma;
                x.vdcth(at + 4) = d.plane_stress ? 0.0 : sigma;
            } else {
                for (int32_t k = 1; k <= 3; ++k) x.vdcth(at + k) = sigma;
            }
        }
    }
}

} // namespace

void davnod(FView<int32_t> knte, FView<int32_t> kpnte, const FArray<std::string> &ktype, FView<int32_t> kpgre,
            FView<double> vteta, FView<double>, FView<double> vhum, FView<int32_t> kprop, FView<double> vprop,
            FView<int32_t> ktrav, FView<double> vavan, double dt, int32_t humidity) {
    const int32_t nnt = codl.nnt;
    for (int32_t n = 1; n <= nnt; ++n) {
        vavan(n) = vavan(nnt + n);
        ktrav(n) = 0;
    }
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (!solid_type(ktype(e))) continue;
        const int32_t g = kpgre(e);
        // Only model 107 swells: the nodes of other groups wait for one.
        if (kprop(kprop_base(g) + 1) != 107) continue;
        const int32_t idx = static_cast<int32_t>(vprop_base(g)) + kprop(kprop_base(g) + 5);
        const FView<int32_t> group_kprop = kprop.at(kprop_base(g) + 1);
        for (int32_t p = kpnte(e); p < kpnte(e + 1); ++p) {
            const int32_t n = knte(p);
            if (n < 1 || ktrav(n) != 0) continue;
            const double h = humidity == 1 ? vhum(n) : 1.0;
            double xi1 = 0.0, dxi = 0.0;
            advance(vprop, group_kprop, idx, dt, vteta(n) + kKelvin, vavan(n), h, xi1, dxi);
            vavan(nnt + n) = xi1;
            ktrav(n) = 1;
        }
    }
}

void cvalka(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FView<double> valph, FView<double> valpg, FView<double> vdteta, FView<double> vteta, FView<double> vdalph,
            FView<double> vdcth, FArray<int32_t> &kprop, FView<double> vprop, FView<int32_t> kinte,
            FView<double> vint, const Cont &c, const Fint &f, FView<double> vplas, int32_t step, int32_t ini, double dt,
            FView<double> vhum, FView<double> dvhum, int32_t humidity) {
    const UpdateFields x{valph, valpg, vdteta, vteta, vdalph, vdcth, vprop, vint, vplas, vhum, dvhum, vhum, kinte};
    update(false, knte, kpnte, ktype, kpgre, kprop, x, c, f, step, ini == 1, dt, humidity);
}

void cvrgib(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FView<double> valph, FView<double> valpg, FView<double> vdteta, FView<double> vteta, FView<double> vdalph,
            FView<double> vdcth, FArray<int32_t> &kprop, FView<double> vprop, FView<int32_t> kinte,
            FView<double> vint, const Cont &c, const Fint &f, FView<double> vplas, int32_t step, int32_t ini, double dt,
            FView<double> vhum, FView<double> dvhum, int32_t humidity, FView<double> tpote, FView<double>) {
    const UpdateFields x{valph, valpg, vdteta, vteta, vdalph, vdcth, vprop, vint, vplas, vhum, dvhum, tpote, kinte};
    update(true, knte, kpnte, ktype, kpgre, kprop, x, c, f, step, ini == 1, dt, humidity);
}

} // namespace voran
