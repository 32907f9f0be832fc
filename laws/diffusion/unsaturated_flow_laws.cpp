// Unsaturated-flow laws in closed form: relative permeability Kr, water
// content theta, capacity C = d theta / dh and the derivatives, functions of
// the pressure head h (models 4, 41, 42 and 43 of the diffusion families).
// Components, units and tensor layouts: laws/diffusion/diffusion_laws.hpp.  h >= 0 is
// the saturated branch (Kr = 1); s = -h > 0 the suction.
#include "laws/diffusion/diffusion_laws.hpp"

#include "kernel/stop.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"

#include <cmath>

namespace voran {

// Dot product of the point with the direction held in record verti: with components (0, 1, 0), the
// point (3, 5) has elevation 5. In 2D z is 0, so the third component drops out.
double elevation(double x, double y, double z) { return x * verti.vertix + y * verti.vertiy + z * verti.vertiz; }

// The sign of this difference picks the branch in the laws below: u = 2 at elevation 5 gives h =
// -3, unsaturated, while u = 7 gives h = 2, saturated.
double pressure_head(double u, double x, double y, double z) { return u - elevation(x, y, z); }

namespace {

// Offset of the parameters after the tensor: models 4, 41 and 42 count from
// word 4 (2D) or 7 (3D); model 43 from NDIM (NDIM + 1) / 2 + 1.
int32_t offset_4() { return codl.ndim == 3 ? 3 : 0; }
// Gives 3 in 2D and 6 in 3D. Model 43 reads from k + 1 and the other models from k + 4 with
// offsets 0 and 3, so in both dimensions the first parameter lands on word 4 or 7.
int32_t offset_43() { return codl.ndim * (codl.ndim + 1) / 2; }

// ---- Model 4: g = -h / h_r. ----
struct Model4 {
    // a and b shape Kr, alpha and beta the water content. unsaturated and saturated are constant
    // capacities, the slopes of theta linear in h on each side of h = 0. hr divides h and must be
    // non-zero; a positive hr keeps g positive for the powers.
    double theta_s, a, b, alpha, beta, unsaturated, saturated, hr;
    explicit Model4(FView<double> v) {
        const int32_t k = offset_4();
        theta_s = v(k + 4);
        a = v(k + 5);
        b = v(k + 6);
        alpha = v(k + 7);
        beta = v(k + 8);
        unsaturated = v(k + 9);
        saturated = v(k + 10);
        hr = v(k + 11);
    }
};

// ---- Models 41 and 42: suction scaled by 1e4. ----
struct Model41 {
    // Cleared for a model number other than 41 and 42. The laws test it before using any
    // parameter, since such a number still goes through the model 42 reads below.
    bool known = true;
    int32_t model;
    double n, sr, ss;
    double at = 0, bt = 0, ath = 0; // water content of model 41: A_theta, B_theta, a_theta
    double ath42 = 0, expo = 0, m = 0; // water content of model 42: a_theta, N, M = 1 - 1/N
    double a, b, scale;                // Kr: A, B, a
    Model41(FView<double> v, int32_t imod) : model(imod) {
        const int32_t k = offset_4();
        n = v(k + 4);
        sr = v(k + 5);
        ss = v(k + 6);
        // Model 41 has one more water-content word than model 42, so its Kr parameters start at k
        // + 10 instead of k + 9. The factor 1e4 goes into the scales here, once, and the laws then
        // use the plain suction s.
        if (imod == 41) {
            at = v(k + 7);
            bt = v(k + 8);
            ath = 10000.0 * v(k + 9);
            a = v(k + 10);
            b = v(k + 11);
            scale = 10000.0 * v(k + 12);
        } else {
            known = imod == 42;
            ath42 = 10000.0 * v(k + 7);
            expo = v(k + 8);
            // Ties M to N, so M is not read from the properties: N = 2 gives M = 0.5. N must not
            // be 0.
            m = 1.0 - 1.0 / expo;
            a = v(k + 9);
            b = v(k + 10);
            scale = 10000.0 * v(k + 11);
        }
    }
    // Takes the suction s > 0, not h; callers pass -h after ruling out h >= 0. With a = 1, b = 2
    // and scale * s = 1 it gives 0.5.
    double kr(double s) const { return a / (a + std::pow(scale * s, b)); }
    // Derivative with respect to h, not s. Kr falls as s grows and ds/dh = -1, so the two minus
    // signs cancel and the result is positive for positive parameters.
    double dkr(double s) const {
        const double d = a + std::pow(scale * s, b);
        return a * b * std::pow(scale, b) * std::pow(s, b - 1.0) / (d * d);
    }
};

// ---- Model 43: g = -h / h_r. ----
struct Model43 {
    // theta_s and theta_r bound the water content, and alpha, n, m shape it; a and b serve Kr
    // alone. m is read as a word of its own here, not derived from n as in model 42.
    double theta_s, theta_r, alpha, n, m, a, b, hr;
    explicit Model43(FView<double> v) {
        const int32_t k = offset_43();
        theta_s = v(k + 1);
        theta_r = v(k + 2);
        alpha = v(k + 3);
        n = v(k + 4);
        m = v(k + 5);
        a = v(k + 6);
        b = v(k + 7);
        hr = v(k + 8);
    }
};

} // namespace

// ---------------------------------------------------------------- model 4

void aknsat(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop) {
    const double h = pressure_head(u, x, y, z);
    double kr = 1.0;
    // The powers need a positive base, so they are evaluated for strictly negative h only; at h >=
    // 0 the factor 1 returns K0 itself. With a = 1, b = 2, hr = 1 and h = -1, Kr = 1 / (1 + 1) =
    // 0.5.
    if (h < 0.0) {
        const Model4 p(vprop);
        kr = p.a / (std::pow(-h / p.hr, p.b) + p.a);
    }
    scaled_base_tensor(tensor, vprop, kr);
}

void atnsat(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop) {
    const double h = pressure_head(u, x, y, z);
    double dkr = 0.0;
    if (h < 0.0) {
        const Model4 p(vprop);
        const double g = -h / p.hr, d = std::pow(g, p.b) + p.a;
        // Chain rule through g = -h / hr: the minus of dg/dh cancels that of dKr/dg and leaves one
        // division by hr. The values of the Kr example, a = 1, b = 2, hr = 1, h = -1, give 2 / 4 =
        // 0.5.
        dkr = p.a * p.b * std::pow(g, p.b - 1.0) / (d * d * p.hr);
    }
    scaled_base_tensor(tensor, vprop, dkr);
}

double cteta(double u, double x, double y, double z, FView<double> vprop) {
    const double h = pressure_head(u, x, y, z);
    const Model4 p(vprop);
    // Above saturation theta keeps growing linearly with h. Both branches tend to theta_s at h = 0
    // when beta is positive, so the content has no jump there.
    if (h >= 0.0) return p.theta_s + h * p.saturated;
    const double g = -h / p.hr;
    // h is negative here, so the linear term lowers theta for a positive slope. With theta_s =
    // 0.4, alpha = 1, beta = 2, hr = 1, h = -1 and no linear term, theta = 0.4 / 2 = 0.2.
    return p.theta_s * p.alpha / (std::pow(g, p.beta) + p.alpha) + h * p.unsaturated;
}

double cnsat(double u, double x, double y, double z, FView<double> vprop) {
    const double h = pressure_head(u, x, y, z);
    const Model4 p(vprop);
    if (h >= 0.0) return p.saturated;
    const double g = -h / p.hr, d = p.alpha + std::pow(g, p.beta);
    // Exact derivative of the unsaturated branch of cteta, so a change to one must be carried to
    // the other and to ctnsat. The values used there give 0.4 * 2 / 4 = 0.2.
    return p.theta_s * p.alpha * p.beta * std::pow(g, p.beta - 1.0) / (d * d * p.hr) + p.unsaturated;
}

double ctnsat(double u, double x, double y, double z, FView<double> vprop) {
    const double h = pressure_head(u, x, y, z);
    // The linear terms of theta have constant slope and vanish in the second derivative: the
    // saturated side is 0, and p.unsaturated does not appear below.
    if (h >= 0.0) return 0.0;
    const Model4 p(vprop);
    const double g = -h / p.hr, gb = std::pow(g, p.beta), d = p.alpha + gb;
    // Quotient rule on cnsat with g^(beta - 2) factored out. For theta_s = 0.4, alpha = 1, beta =
    // 2, hr = 1, h = -1: gb = 1, d = 2, and 0.8 * (4 - 2) / 8 = 0.2.
    return p.theta_s * p.alpha * p.beta * std::pow(g, p.beta - 2.0) * (2.0 * p.beta * gb - (p.beta - 1.0) * d) /
           (d * d * d * p.hr * p.hr);
}

// ---------------------------------------------------------- models 41, 42

void aknst1(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop, int32_t model) {
    const double h = pressure_head(u, x, y, z);
    const Model41 p(vprop, model);
    // The model test comes before the sign of h, so an unknown model gives a zero tensor even in
    // the saturated range.
    scaled_base_tensor(tensor, vprop, !p.known ? 0.0 : h >= 0.0 ? 1.0 : p.kr(-h));
}

void atnst1(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop, int32_t model) {
    const double h = pressure_head(u, x, y, z);
    const Model41 p(vprop, model);
    scaled_base_tensor(tensor, vprop, !p.known || h >= 0.0 ? 0.0 : p.dkr(-h));
}

double cteta1(double u, double x, double y, double z, FView<double> vprop, int32_t model) {
    const double h = pressure_head(u, x, y, z);
    const Model41 p(vprop, model);
    if (!p.known) return 0.0;
    // n * ss is also the limit of both unsaturated forms as s goes to 0, so theta is continuous
    // and stays constant for h >= 0. That is why cnsat1 and ctnst1 return 0 there.
    if (h >= 0.0) return p.n * p.ss;
    const double s = -h;
    if (model == 41) return p.n * (p.sr + (p.ss - p.sr) * p.at / (p.at + std::pow(p.ath * s, p.bt)));
    return p.n * (p.sr + (p.ss - p.sr) / std::pow(1.0 + std::pow(p.ath42 * s, p.expo), p.m));
}

double cnsat1(double u, double x, double y, double z, FView<double> vprop, int32_t model) {
    const double h = pressure_head(u, x, y, z);
    const Model41 p(vprop, model);
    if (!p.known || h >= 0.0) return 0.0;
    const double s = -h, k = p.n * (p.ss - p.sr);
    if (model == 41) {
        const double d = p.at + std::pow(p.ath * s, p.bt);
        return k * p.at * p.bt * std::pow(p.ath, p.bt) * std::pow(s, p.bt - 1.0) / (d * d);
    }
    const double q = p.ath42 * s;
    // Derivative of (1 + q^N)^(-M) in h, with q = a_theta * s. The exponent 1 + M comes from
    // differentiating the power -M, and the signs cancel as in dkr.
    return k * p.m * p.expo * p.ath42 * std::pow(q, p.expo - 1.0) / std::pow(1.0 + std::pow(q, p.expo), 1.0 + p.m);
}

double ctnst1(double u, double x, double y, double z, FView<double> vprop, int32_t model) {
    const double h = pressure_head(u, x, y, z);
    const Model41 p(vprop, model);
    if (!p.known || h >= 0.0) return 0.0;
    const double s = -h, k = p.n * (p.ss - p.sr);
    if (model == 41) {
        const double q = p.ath * s, bt = p.bt, d = p.at + std::pow(q, bt);
        // Quotient rule on the model 41 capacity, with the sign turned by ds/dh = -1: the term
        // from the denominator is therefore positive and the one from s^(bt - 1) negative.
        return k * p.at * bt * std::pow(p.ath, bt) *
               (2.0 * p.ath * bt * d * std::pow(q, bt - 1.0) * std::pow(s, bt - 1.0) -
                (bt - 1.0) * std::pow(s, bt - 2.0) * d * d) /
               std::pow(d, 4.0);
    }
    const double q = p.ath42 * s, n = p.expo, m = p.m, v = 1.0 + std::pow(q, n);
    return k * m * n * p.ath42 *
           ((1.0 + m) * n * p.ath42 * std::pow(q, 2.0 * n - 2.0) * std::pow(v, m) -
            (n - 1.0) * p.ath42 * std::pow(q, n - 2.0) * std::pow(v, 1.0 + m)) /
           std::pow(v, 2.0 + 2.0 * m);
}

// --------------------------------------------------------------- model 43

void aknst2(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop, int32_t,
            int32_t ind) {
    const double h = pressure_head(u, x, y, z);
    // Saturated values: Kr = 1 for ind 0 and a zero derivative for any other ind. They are
    // replaced only when h < 0.
    double factor = ind == 0 ? 1.0 : 0.0;
    if (h < 0.0) {
        const Model43 p(vprop);
        const double ag = p.a * (-h / p.hr), d = 1.0 + std::pow(ag, p.b);
        factor = ind == 0 ? 1.0 / d : p.b * p.a * std::pow(ag, p.b - 1.0) / (d * d * p.hr);
    }
    scaled_base_tensor(tensor, vprop, factor);
}

void cteta2(double &result, double u, double x, double y, double z, FView<double> vprop, int32_t, int32_t ind) {
    // Unlike aknst2, which takes any non-zero ind as the derivative, ind here has three meanings,
    // and a value outside 0..2 stops the run.
    if (ind < 0 || ind > 2) stop_at_once({" VALEUR DE IND NON PREVUE DANS CTETA2"});
    const double h = pressure_head(u, x, y, z);
    const Model43 p(vprop);
    if (h >= 0.0) {
        result = ind == 0 ? p.theta_s : 0.0;
        return;
    }
    const double ag = p.alpha * (-h / p.hr), v = 1.0 + std::pow(ag, p.n);
    const double saturation = 1.0 / std::pow(v, p.m);
    if (ind == 0) {
        result = p.theta_r + (p.theta_s - p.theta_r) * saturation;
        return;
    }
    // Far into the dry range the capacity is taken as 0.
    if (saturation < static_cast<double>(0.01f)) {
        result = 0.0;
        return;
    }
    const double c = (p.theta_s - p.theta_r) * p.m * p.n * p.alpha * std::pow(ag, p.n - 1.0) /
                     (std::pow(v, p.m + 1.0) * p.hr);
    // The derivative is built from the capacity c: differentiating ag^(n - 1) * v^(-(m + 1))
    // brings out c / (v * s), with s = -h. The bracket is (m + 1) n ag^n - (n - 1) v after
    // substituting v = 1 + ag^n.
    result = ind == 1 ? c : c * (v - p.n + p.m * p.n * std::pow(ag, p.n)) / (v * (-h));
}

} // namespace voran
