// LIMI's local step (dirvip), its gauge (jaucom) and the check of the
// groups that both rely on (chklimi).
//
// Group data: integer word 1 the model M (10 Mohr-Coulomb: c = w4, phi =
// w5 in degrees, phi <= 0 for the cohesive Tresca; 11 von Mises: k = w4;
// 12 Tresca with a tension cut-off: c = w4, t = w5; 25 Mohr-Coulomb with
// the cohesion w6 + |w7 v|, v the vertical coordinate, phi = w8), integer
// word 2 the problem kind INAT (1 plane strain, 2 axisymmetry, 3 plane
// stress).  Stresses and q are tensor components: 2D xx, yy, xy and the
// hoop component (axisymmetry; 0 in the plane); 3D xx, yy, zz, xy, yz, xz.
// Every integral takes 2 pi r dA in axisymmetry.
#include "modules/large_strain/limi.hpp"

#include "fe/element_helpers.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "laws/classical/classical.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

struct Group {
    int32_t model, inat;
    FView<double> w; // the group's real words from 1
};

Group group_of(int32_t g) {
    return {model::kprop(int64_t(g - 1) * elem.ncg + 1), model::kprop(int64_t(g - 1) * elem.ncg + 2),
            model::vprop.at(int64_t(g - 1) * (elem.ncm + elem.nprel) + 1)};
}

// The vertical coordinate (the last one) at point j of an element.
double vertical_at(FView<double> vint, FView<double> vcore, int32_t npi, int32_t nnel, int32_t j) {
    const int32_t ndim = codl.ndim;
    double v = 0.0;
    for (int32_t k = 1; k <= nnel; ++k) v += vint(npi + int64_t(j - 1) * nnel + k) * vcore(int64_t(k - 1) * ndim + ndim);
    return v;
}

int32_t element_nodes(int32_t e) {
    int32_t n = 0;
    for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s)
        if (model::knte(s) != 0) ++n;
    return n;
}

// Why group g has no local step, empty when it has one.
std::string refusal(int32_t g, double &phi, bool &angle) {
    const Group q = group_of(g);
    const bool d2 = codl.ndim == 2;
    angle = false;
    if (q.model == 10 && q.w(5) >= 90.0) {
        angle = true;
        phi = q.w(5);
    } else if (q.model == 25 && !(q.w(8) > 0.0 && q.w(8) < 90.0)) {
        angle = true;
        phi = q.w(8);
    } else if (q.model == 10) {
        return {};
    } else if (q.model == 25) {
        return {};
    } else if (q.model == 11 && d2) {
        if (q.inat == 1 || q.inat == 3) return {};
    } else if (q.model == 12 && d2) {
        if (q.inat == 1) return {};
    }
    return "IMOD = " + std::to_string(q.model) + ", INAT";
}

} // namespace

bool limi_group_isochoric(int32_t g) {
    if (g < 1 || g > elem.ngrpe) return false;
    const Group q = group_of(g);
    return (q.model == 10 && q.w(5) <= 0.0) || q.model == 11 || q.model == 12;
}

bool limi_group_admissible(int32_t g) {
    double phi = 0.0;
    bool angle = false;
    return refusal(g, phi, angle).empty();
}

void chklimi() {
    std::vector<char> used(static_cast<std::size_t>(elem.ngrpe) + 1, 0);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        if (g >= 1 && g <= elem.ngrpe) used[static_cast<std::size_t>(g)] = 1;
    }
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        if (used[static_cast<std::size_t>(g)] == 0) continue;
        double phi = 0.0;
        bool angle = false;
        const std::string what = refusal(g, phi, angle);
        if (what.empty()) continue;
        if (angle) refuse_group_value("CHKLIMI", g, what + " = " + std::to_string(group_of(g).inat) + ", PHI", phi);
        print_empty_line();
        afqcq("LECPROPGR", fixed(fformat1("(I7)", g), 10), " ", 7);
        ervali("CHKLIMI", what, group_of(g).inat);
    }
}

// ---------------------------------------------------------------- local step

void dirvip(FView<double> velocity, int32_t unit, FView<int32_t> kinte, double ro, FView<double> art,
            FView<double> detc, double xp, FView<double> f) {
    using namespace limi_m;
    rgdt.icod = 711;
    const int32_t ndim = codl.ndim, nc = limi_components(), per_point = 2 * ndim;
    int64_t points_before = 0;
    double res[6] = {}, sig[3] = {};
    const FView<double> r(res, 6), s(sig, 3);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        double det = 0.0;
        int32_t npi = 0;
        dfpint(e, unit, kinte, velocity, vint.view(), vcore.view(), kloce.view(), vfe.view(), vdle.view(),
               vcone.view(), det, npi, 711);
        const int32_t g = model::kpgre(e);
        assert_(limi_group_admissible(g), "DIRVIP : groupe sans minimisation locale");
        const Group q = group_of(g);
        const bool axisymmetric = limi_axisymmetric(e);
        // The components of the trial stress: in axisymmetry the hoop one
        // too, the fourth rate of the point.
        const int32_t active = ndim == 3 ? 6 : axisymmetric ? 4 : 3;
        if (ndim == 3)
            for (int32_t j = 1; j <= npi; ++j)
                for (int32_t c = 4; c <= 6; ++c) vcone(int64_t(j - 1) * per_point + c) *= 0.5;
        const int32_t nnel = element_nodes(e);
        double trial[6] = {};
        for (int32_t j = 1; j <= npi; ++j) {
            const double measure = vint(j) * det * limi_point_factor(e, vint.view(), vcore.view(), npi, nnel, j);
            for (int32_t c = 1; c <= active; ++c)
                trial[c - 1] += (ro * vcone(int64_t(j - 1) * per_point + c) + art((points_before + j - 1) * nc + c)) *
                                measure;
        }
        for (int32_t c = 0; c < active; ++c) trial[c] /= detc(e);
        double cohesion = 0.0;
        if (q.model == 25) cohesion = q.w(6) + std::fabs(q.w(7) * vertical_at(vint.view(), vcore.view(), npi, nnel, npi));
        const int64_t o = int64_t(nc) * (e - 1);
        if (ndim == 2) {
            double p3[3] = {trial[0], trial[1], trial[2]};
            diago2(FView<double>(p3, 3));
            const double a = p3[0], b = p3[1];
            const double big_q = std::sqrt(4.0 * trial[2] * trial[2] + (trial[0] - trial[1]) * (trial[0] - trial[1]));
            double x = 1.0, y = 0.0;
            if (big_q >= 1e-30) {
                x = (trial[0] - b) / big_q;
                y = trial[2] / big_q;
            }
            // q_a, q_b on the in-plane principal directions; q_h the hoop.
            double qa = 0.0, qb = 0.0, qh = 0.0;
            if (axisymmetric) {
                // The three principal stresses, the hoop one among them,
                // for the minimisers of the principal triple.
                const double h = trial[3];
                std::array<std::pair<double, int32_t>, 3> sorted{{{a, 0}, {b, 1}, {h, 2}}};
                std::sort(sorted.begin(), sorted.end(), [](const auto &l, const auto &m) { return l.first > m.first; });
                for (int32_t i = 0; i < 3; ++i) sig[i] = sorted[std::size_t(i)].first;
                if (q.model == 10 && q.w(5) > 0.0)
                    coulo3(s, r, q.w(4), q.w(5), ro, xp);
                else if (q.model == 10)
                    tresc3(s, r, q.w, ro, xp);
                else
                    coulo3(s, r, cohesion, q.w(8), ro, xp);
                double back[3] = {};
                for (int32_t i = 0; i < 3; ++i) back[sorted[std::size_t(i)].second] = res[i];
                qa = back[0];
                qb = back[1];
                qh = back[2];
            } else {
                sig[0] = a;
                sig[1] = b;
                // Plane stress takes the plane-stress domains (the hexagon
                // of Mohr-Coulomb and Tresca, the von Mises ellipse), as the
                // gauge.
                const bool plane_stress = q.inat == 3;
                if (q.model == 12)
                    tr2dtt(s, r, q.w, ro, xp);
                else if (q.model == 10 && q.w(5) > 0.0 && plane_stress)
                    coulcp(s, r, q.w(4), q.w(5), ro, xp);
                else if (q.model == 10 && q.w(5) > 0.0)
                    coulo1(s, r, q.w(4), q.w(5), ro, xp);
                else if (q.model == 10 && q.inat == 1)
                    tresdp(s, r, q.w, ro, xp);
                else if (q.model == 10)
                    trescp(s, r, q.w, ro, xp);
                else if (q.model == 25 && plane_stress)
                    coulcp(s, r, cohesion, q.w(8), ro, xp);
                else if (q.model == 25)
                    coulo1(s, r, cohesion, q.w(8), ro, xp);
                else if (q.inat == 1)
                    vmisdp(s, r, q.w, ro, xp);
                else
                    vmiscp(s, r, q.w, ro, xp);
                qa = res[0];
                qb = res[1];
            }
            f(o + 1) = x * (qa - qb) + qb;
            f(o + 2) = (qb - qa) * x + qa;
            f(o + 3) = (qa - qb) * y;
            f(o + 4) = qh;
        } else {
            Tensor t, m1, m2, m3;
            t(1, 1) = trial[0];
            t(2, 2) = trial[1];
            t(3, 3) = trial[2];
            t(1, 2) = t(2, 1) = trial[3];
            t(2, 3) = t(3, 2) = trial[4];
            t(1, 3) = t(3, 1) = trial[5];
            std::array<double, 3> values{};
            dersig(t, values, m1, m2, m3, 1);
            for (int32_t i = 0; i < 3; ++i) sig[i] = values[static_cast<std::size_t>(i)];
            if (q.model == 10 && q.w(5) > 0.0)
                coulo3(s, r, q.w(4), q.w(5), ro, xp);
            else if (q.model == 10)
                tresc3(s, r, q.w, ro, xp);
            else
                coulo3(s, r, cohesion, q.w(8), ro, xp);
            const auto qt = [&](int32_t i, int32_t j) { return res[0] * m1(i, j) + res[1] * m2(i, j) + res[2] * m3(i, j); };
            f(o + 1) = qt(1, 1);
            f(o + 2) = qt(2, 2);
            f(o + 3) = qt(3, 3);
            f(o + 4) = qt(1, 2);
            f(o + 5) = qt(2, 3);
            f(o + 6) = qt(1, 3);
        }
        points_before += npi;
    }
}

// ---------------------------------------------------------------- gauge

void jaucom(FView<double> velocity, int32_t unit, FView<int32_t> kinte, FView<double> detc, FView<double> vpj,
            int32_t neq, int32_t iter, double xp, double &hp, double &pimax, double &gp) {
    using namespace limi_m;
    rgdt.icod = 711;
    hp = 0.0;
    pimax = 0.0;
    const int32_t ndim = codl.ndim, per_point = 2 * ndim;
    double tensor[9] = {};
    const FView<double> l(tensor, 9);
    const auto at = [](int32_t i, int32_t j) { return (i - 1) + 3 * (j - 1); };
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        double det = 0.0;
        int32_t npi = 0;
        dfpint(e, unit, kinte, velocity, vint.view(), vcore.view(), kloce.view(), vfe.view(), vdle.view(),
               vcone.view(), det, npi, 711);
        const int32_t g = model::kpgre(e);
        assert_(limi_group_admissible(g), "JAUCOM : groupe sans fonction d'appui");
        const Group q = group_of(g);
        const int32_t nnel = element_nodes(e);
        // The dissipation of the element's mean rates, the rates its one q
        // stands for in the local step: the points' own rates of a field
        // that flows on the cone's boundary (every Mohr-Coulomb or Tresca
        // mechanism) fall off it by the element's interpolation, and a
        // gauge of those would count the penalty of the cone's exterior
        // instead of the dissipation.
        double mean[6] = {}, measure = 0.0;
        for (int32_t j = 1; j <= npi; ++j) {
            const double w = vint(j) * det * limi_point_factor(e, vint.view(), vcore.view(), npi, nnel, j);
            measure += w;
            for (int32_t c = 1; c <= per_point; ++c) mean[c - 1] += w * vcone(int64_t(j - 1) * per_point + c);
        }
        for (int32_t c = 0; c < per_point; ++c) mean[c] = measure != 0.0 ? mean[c] / measure : 0.0;
        const FView<double> d(mean, 6);
        if (ndim == 3)
            for (int32_t c = 4; c <= 6; ++c) d(c) *= 0.5;
        for (int32_t j = 1; j <= npi; ++j) {
            std::fill(tensor, tensor + 9, 0.0);
            if (ndim == 2) {
                tensor[at(1, 1)] = d(1);
                tensor[at(2, 2)] = d(2);
                tensor[at(1, 2)] = tensor[at(2, 1)] = d(3);
                // In plane stress the out-of-plane rate is free (sigma_zz =
                // 0): von Mises's incompressible flow has eps_zz = -(eps_xx
                // + eps_yy); Mohr-Coulomb and Tresca take the support
                // function of their plane-stress hexagon.
                tensor[at(3, 3)] = q.inat == 3 ? (q.model == 11 ? -(d(1) + d(2)) : 0.0) : d(4);
            } else {
                tensor[at(1, 1)] = d(1);
                tensor[at(2, 2)] = d(2);
                tensor[at(3, 3)] = d(3);
                tensor[at(1, 2)] = tensor[at(2, 1)] = d(4);
                tensor[at(2, 3)] = tensor[at(3, 2)] = d(5);
                tensor[at(1, 3)] = tensor[at(3, 1)] = d(6);
            }
            double pi = 0.0;
            const bool hexagon = ndim == 2 && q.inat == 3;
            const double vertical = q.model == 25 ? vertical_at(vint.view(), vcore.view(), npi, nnel, j) : 0.0;
            if (q.model == 10 && hexagon)
                apclcp(l, q.w(4), std::max(q.w(5), 0.0), pi);
            else if (q.model == 10)
                apclb(l, q.w(4), q.w(5), pi);
            else if (q.model == 25 && hexagon)
                apclcp(l, q.w(6) + std::fabs(q.w(7) * vertical), q.w(8), pi);
            else if (q.model == 25)
                apclb(l, q.w(6) + std::fabs(q.w(7) * vertical), q.w(8), pi);
            else if (q.model == 11)
                apmis(l, q.w, pi);
            else
                aptrt(l, q.w, pi, 1);
            pimax = std::max(pimax, pi);
            hp += std::pow(pi, xp) * vint(j) * det * limi_point_factor(e, vint.view(), vcore.view(), npi, nnel, j) / xp;
        }
    }
    for (int32_t k = 1; k <= neq; ++k) hp -= vpj(k) * velocity(k);
    gp = 0.0;
    if (hp < 0.0) {
        const double pp = (xp - 1.0) / xp;
        gp = std::pow(-hp / (pp * detc(elem.nelt + 1)), pp);
    }
    const char *format = "(1X,I4,2X,G12.5,2X,G17.10,2X,G17.10)";
    fwrite(esexe.listing_unit, format, iter, hp, gp, xp);
    if (esexe.mexe == 2) fwrite(eclav.screen, format, iter, hp, gp, xp);
}

} // namespace voran
