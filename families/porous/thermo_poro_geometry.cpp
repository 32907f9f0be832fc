// Geometry and result recovery of family 45 (two-dimensional thermo-poro-
// mechanics, also used by family 47): integration set-up, flows, the
// extrapolation of point tensors to the nodes, the pressure and thermal
// parts of the stresses, the fluid-mass and entropy contents at the points,
// the dissipation heat of model 43 and a convection matrix.
//
// Stresses xx, yy, xy, zz; strains with the engineering shear gamma_xy.
// Coefficient sets: stride 0 for one set for every location, else set k
// from (k - 1) stride + 1.  Nodal fields one value per node.
#include "families/porous/thermo_poro.hpp"

#include "fe/shapes/integration.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/shapes.hpp"
#include "fe/solid_helpers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "laws/porous/porous_media.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <array>
#include <string>

namespace voran {

namespace {

FView<double> view_of(std::array<double, 54> &a) { return FView<double>(a.data(), static_cast<int64_t>(a.size())); }

// Returns a zero-based offset to which the caller adds 1, 2 and so on. With stride 4, k = 3 gives
// 8, so the set is read from words 9 to 12; stride 0 sends every k to the first set.
int64_t set_start(int32_t k, int32_t stride) { return stride == 0 ? 0 : static_cast<int64_t>(k - 1) * stride; }

// The shape after the two-letter prefix, up to the first blank: family 47
// keeps its unknowns per node in the eighth character ("ABQ8   5").
std::string shape_code(std::string_view type) {
    std::string name(type);
    // Padding to eight characters keeps substr(2) within the string for a short type. "ABQ8   5"
    // then yields "Q8   5", cut at the first blank to "Q8".
    name.resize(8, ' ');
    const std::string code = name.substr(2);
    return trim(code.substr(0, code.find(' ')));
}

// Shape values, reference derivatives, J^-1 and det J at (xi, eta).
struct PlanePoint {
    // Room for two derivatives at each of up to 27 nodes; n has the same size so that view_of
    // serves both. jinv is stored by columns, with dxi_a/dx_m at (m - 1) + 2 (a - 1).
    std::array<double, 54> n{}, dn{};
    std::array<double, 9> jinv{};
    double det = 0.0;
};

void plane_point(PlanePoint &pt, FView<int32_t> kn, FView<double> x, double xi, double eta, int32_t nnel,
                 std::string_view type) {
    // inter1 must come first, since jac builds the Jacobian from the derivatives it leaves in
    // pt.dn.
    inter1(xi, eta, kn, view_of(pt.n), view_of(pt.dn), type);
    jac(FView<double>(pt.jinv.data(), 9), view_of(pt.dn), x, pt.det, 1, 2, nnel);
}

// The points of the stress rule (record nolint).
struct StressRule {
    int32_t npi = 0;
    std::array<double, 27> w{}, xi{}, eta{};
};

StressRule stress_rule(FView<int32_t> kn, std::string_view type) {
    StressRule r;
    cpint1(kn, r.npi, FView<double>(r.w.data(), 27), FView<double>(r.xi.data(), 27), FView<double>(r.eta.data(), 27),
           nolint.icod, type);
    return r;
}

double interpolate(const std::array<double, 54> &n, FView<double> f, int32_t nnel) {
    double s = 0.0;
    for (int32_t i = 1; i <= nnel; ++i) s += n[static_cast<std::size_t>(i - 1)] * f(i);
    return s;
}

} // namespace

void int45(FView<int32_t> kn, FView<double> w, FView<double> n, FView<double> dn, FView<double> a, FView<double> b,
           FView<double> c, FView<double> xi, FView<double> eta, int32_t nnel, int32_t npi, std::string_view type) {
    // Lengths of the packed blocks: A keeps 2 x 2 values for each node pair i <= j, B one value
    // for each such pair, C two values for each ordered pair. With 3 nodes these are 24, 6 and 18.
    const int32_t la = 2 * nnel * (nnel + 1), lb = nnel * (nnel + 1) / 2, lc = 2 * nnel * nnel;
    for (int32_t k = 1; k <= la; ++k) a(k) = 0.0;
    for (int32_t k = 1; k <= lb; ++k) b(k) = 0.0;
    for (int32_t k = 1; k <= lc; ++k) c(k) = 0.0;
    for (int32_t p = 1; p <= npi; ++p) {
        FView<double> np = n.at(static_cast<int64_t>(p - 1) * nnel + 1);
        FView<double> dp = dn.at(static_cast<int64_t>(p - 1) * 2 * nnel + 1);
        inter1(xi(p), eta(p), kn, np, dp, type);
        const double wp = w(p);
        auto d = [&](int32_t i, int32_t ax) { return dp(2 * (i - 1) + ax); };
        // A packs the upper triangle column by column. For i = 2, j = 3, ax = 1, bx = 2 the index
        // is 4 (3 + 1) + 2 + 1 = 19. No Jacobian enters here, so the blocks depend on the
        // reference shape alone and the geometry has to be applied by their user.
        for (int32_t j = 1; j <= nnel; ++j)
            for (int32_t i = 1; i <= j; ++i)
                for (int32_t bx = 1; bx <= 2; ++bx)
                    for (int32_t ax = 1; ax <= 2; ++ax)
                        a(4 * ((j - 1) * j / 2 + i - 1) + 2 * (bx - 1) + ax) += wp * d(i, ax) * d(j, bx);
        // B runs along the rows of the upper triangle, unlike A: for 3 nodes the order is 11, 12,
        // 13, 22, 23, 33, where A has 11, 12, 22, 13, 23, 33.
        int32_t pos = 0;
        for (int32_t i = 1; i <= nnel; ++i)
            for (int32_t k = i; k <= nnel; ++k) b(++pos) += wp * np(i) * np(k);
        // C is not symmetric, so all pairs are kept: the outer node i carries the derivative, the
        // inner node m the shape value.
        for (int32_t i = 1; i <= nnel; ++i)
            for (int32_t m = 1; m <= nnel; ++m)
                for (int32_t ax = 1; ax <= 2; ++ax) c(2 * nnel * (i - 1) + 2 * (m - 1) + ax) += wp * np(m) * d(i, ax);
    }
}

void grad45(FView<int32_t> kn, FView<double> x, FView<double> flows, FView<int32_t>, FView<double> f,
            FView<double>, FView<double> dn, FView<double> t, int32_t stride, int32_t mode, int32_t nnel, int32_t npi,
            std::string_view type) {
    // Any other mode returns with flows untouched.
    if (mode != 1 && mode != 2) return;
    const int32_t count = mode == 1 ? nnel : npi;
    std::array<double, 54> reference{}, nn{}, dd{};
    // Only mode 1 needs the reference coordinates of the nodes, a (xi, eta) pair per node, because
    // dn holds derivatives at the integration points and not at the nodes.
    if (mode == 1) coloc1(kn, view_of(reference), type);
    for (int32_t k = 1; k <= count; ++k) {
        FView<double> dk;
        if (mode == 1) {
            inter1(reference[static_cast<std::size_t>(2 * k - 2)], reference[static_cast<std::size_t>(2 * k - 1)], kn,
                   view_of(nn), view_of(dd), type);
            dk = view_of(dd);
        } else {
            dk = dn.at(static_cast<int64_t>(k - 1) * 2 * nnel + 1);
        }
        std::array<double, 9> jinv{};
        double det = 0.0;
        jac(FView<double>(jinv.data(), 9), dk, x, det, 1, 2, nnel);
        double gx = 0.0, gy = 0.0;
        for (int32_t i = 1; i <= nnel; ++i) {
            const double d1 = dk(2 * i - 1), d2 = dk(2 * i);
            gx += (jinv[0] * d1 + jinv[2] * d2) * f(i);
            gy += (jinv[1] * d1 + jinv[3] * d2) * f(i);
        }
        const int64_t s = set_start(k, stride);
        // The four coefficients are taken as two rows. With t = (2, 1, 0, 5) and a gradient of (3,
        // 4) the flow is (-10, -20).
        flows(2 * k - 1) = -(t(s + 1) * gx + t(s + 2) * gy);
        flows(2 * k) = -(t(s + 3) * gx + t(s + 4) * gy);
    }
}

void extn1(FView<int32_t> kn, FView<double> values, int32_t v, int32_t nnel, int32_t npi, std::string_view type) {
    if (v * nnel > 1000) {
        fwrite(esexe.listing_unit, "(///,'  ARRET SOUS PROGRAMME EXTN1  ',/,'  DIMENSION DE TABLEAU TROP GRANDE')");
        stop_with_text("(EXTN1)");
    }
    // The nodal values are built apart, because values still holds the point data being read. The
    // caller's array must have room for v * nnel values even when there are fewer points than
    // nodes.
    FArray<double> out(static_cast<int64_t>(v) * nnel);
    // The mixed types carry their corner count after the shape ("OBQ84",
    // "OBT63"): the shape letter and node count decide.
    const std::string code = shape_code(type).substr(0, 2);
    if (code == "Q4" || code == "Q8" || code == "Q9") {
        FArray<int32_t> jq8(9), jq4(4);
        const int32_t q8[9] = {1, 7, 9, 3, 4, 8, 6, 2, 5}, q4[4] = {1, 3, 4, 2};
        for (int32_t i = 1; i <= 9; ++i) jq8(i) = q8[i - 1];
        for (int32_t i = 1; i <= 4; ++i) jq4(i) = q4[i - 1];
        sortq8(values, v, out.view(), jq8.view(), jq4.view(), kn, npi, type);
    } else if (code == "T3") {
        // Each corner takes the value of one point without extrapolation: node 1 from point 2,
        // node 2 from point 3, node 3 from point 1. With v = 4, node 1 receives words 5 to 8.
        static constexpr int32_t kPoint[3] = {2, 3, 1};
        for (int32_t k = 1; k <= 3; ++k)
            for (int32_t c = 1; c <= v; ++c) out((k - 1) * v + c) = values((kPoint[k - 1] - 1) * v + c);
    } else if (code == "T6") {
        sortt6(values, v, out.view(), npi);
    } else {
        std::string name(type);
        name.resize(8, ' ');
        fwrite(esexe.listing_unit, "(//,'  *** Element',A,'non prevu dans EXTN1 ***',/,'      ---> Arret du programme')",
               name);
        stop_with_text("(EXTN1)");
    }
    for (int64_t i = 1; i <= out.size(); ++i) values(i) = out(i);
}

void cont45(FView<int32_t>, FView<double> sig, FView<int32_t> kprop, FView<double> f, FView<double> b,
            int32_t stride, int32_t nnel) {
    // kprop(2) = 3 is plane stress: the loop stops before zz, so neither sig nor b is touched in
    // its fourth word. With f = 2 and b = (0.8, 0.8, 0, 0.8), xx and yy lose 1.6, and zz does so
    // only outside plane stress.
    const int32_t last = kprop(2) == 3 ? 3 : 4;
    for (int32_t k = 1; k <= nnel; ++k) {
        const int64_t s = set_start(k, stride);
        for (int32_t c = 1; c <= last; ++c) sig(4 * (k - 1) + c) -= f(k) * b(s + c);
    }
}

void cong45(FView<int32_t> kn, FView<double> sig, FView<int32_t> kprop, FView<double> f, FView<double>,
            FView<double>, FView<double> b, int32_t stride, int32_t nnel, int32_t &npi, std::string_view type) {
    // The shape arrays passed in are ignored, as the stress rule may use other points than theirs;
    // shape values are evaluated afresh at each rule point. sig must hold four values for each of
    // the npi points returned.
    const StressRule rule = stress_rule(kn, type);
    npi = rule.npi;
    const int32_t last = kprop(2) == 3 ? 3 : 4;
    std::array<double, 54> n{}, dn{};
    for (int32_t k = 1; k <= npi; ++k) {
        inter1(rule.xi[static_cast<std::size_t>(k - 1)], rule.eta[static_cast<std::size_t>(k - 1)], kn, view_of(n),
               view_of(dn), type);
        const double fk = interpolate(n, f, nnel);
        const int64_t s = set_start(k, stride);
        for (int32_t c = 1; c <= last; ++c) sig(4 * (k - 1) + c) -= fk * b(s + c);
    }
}

void maen45(FView<int32_t> kn, FView<double> x, FView<double> contents, FView<int32_t> kprop, FView<double> u,
            FView<double> fa, FView<double> fb, FView<double>, FView<double>, FView<double> a, FView<double> b,
            FView<double> c, int32_t stride_a, int32_t stride_b, int32_t stride_c, int32_t nnel, int32_t &npi,
            std::string_view type) {
    const StressRule rule = stress_rule(kn, type);
    npi = rule.npi;
    for (int32_t k = 1; k <= npi; ++k) {
        PlanePoint pt;
        plane_point(pt, kn, x, rule.xi[static_cast<std::size_t>(k - 1)], rule.eta[static_cast<std::size_t>(k - 1)],
                    nnel, type);
        // G(r, a) = du_r/dxi_a; j(m, a) = dxi_a/dx_m.
        double g[2][2] = {};
        // Displacement gradients are first summed in reference coordinates and turned to x, y
        // afterwards through j, so the Jacobian is applied once per point and not once per node.
        for (int32_t i = 1; i <= nnel; ++i)
            for (int32_t r = 0; r < 2; ++r)
                for (int32_t ax = 0; ax < 2; ++ax)
                    g[r][ax] += pt.dn[static_cast<std::size_t>(2 * (i - 1) + ax)] * u(2 * (i - 1) + r + 1);
        auto j = [&](int32_t m, int32_t ax) { return pt.jinv[static_cast<std::size_t>((m - 1) + 2 * (ax - 1))]; };
        const double exx = j(1, 1) * g[0][0] + j(1, 2) * g[0][1];
        const double eyy = j(2, 1) * g[1][0] + j(2, 2) * g[1][1];
        const double gxy = j(2, 1) * g[0][0] + j(2, 2) * g[0][1] + j(1, 1) * g[1][0] + j(1, 2) * g[1][1];
        // Stays zero except in axisymmetry (kprop(2) = 2), where the hoop strain is u_r / r with
        // both interpolated at the point. The rule's points must therefore lie off the axis.
        double ezz = 0.0;
        if (kprop(2) == 2) {
            double ur = 0.0, r = 0.0;
            for (int32_t i = 1; i <= nnel; ++i) {
                ur += pt.n[static_cast<std::size_t>(i - 1)] * u(2 * i - 1);
                r += pt.n[static_cast<std::size_t>(i - 1)] * x(2 * i - 1);
            }
            ezz = ur / r;
        }
        // The three coefficients have separate strides, so one may be uniform while another varies
        // by point. With a = (0.8, 0.8, 0, 0.8), exx = 0.001 alone, b fa = 0.2 and c fb = 0.1, the
        // content is 0.0008 + 0.2 - 0.1 = 0.1008.
        const int64_t sa = set_start(k, stride_a), sb = set_start(k, stride_b), sc = set_start(k, stride_c);
        contents(k) = a(sa + 1) * exx + a(sa + 2) * eyy + a(sa + 3) * gxy + a(sa + 4) * ezz +
                      b(sb + 1) * interpolate(pt.n, fa, nnel) - c(sc + 1) * interpolate(pt.n, fb, nnel);
    }
}

void dimpnl(FView<int32_t> kprop, FView<double>, FView<double> x, FView<double> w, FView<double> n,
            FView<double> dn, FView<double> state, FView<double> f, FView<double> values, int32_t d, int32_t nnel,
            int32_t npi) {
    // Cleared before the model test, so that other models return a zero source.
    for (int32_t i = 1; i <= nnel; ++i) f(i) = 0.0;
    if (kprop(1) != 43) return;
    FArray<double> dp(npi);
    for (int32_t k = 1; k <= npi; ++k) {
        // Blocks lie cont.nsig apart and points cont.ncomp apart within a block. Block 4 minus
        // block 2 is the plastic change since the start of the step; once ctmpnl has run with
        // option 1 or 4 the two are equal and the source vanishes.
        auto offset = [&](int32_t block) { return (block - 1) * cont.nsig + (k - 1) * cont.ncomp; };
        Tensor s3, e4, e2;
        rvcone(offset(3), state, s3, d, 1);
        rvcone(offset(4), state, e4, d, 1);
        rvcone(offset(2), state, e2, d, 1);
        double p = 0.0, t = 0.0;
        // Unknowns d + 1 and d + 2 of each node are pressure and temperature; the offset (k - 1) *
        // nnel selects the shape values of point k.
        calpar(values, n, p, d + 2, d + 1, (k - 1) * nnel, nnel);
        calpar(values, n, t, d + 2, d + 2, (k - 1) * nnel, nnel);
        // Plastic work of the step, the pore pressure on the plastic
        // porosity, and the hardening forces on the increments of their
        // hardening variables.
        double dissipation = 0.0;
        for (int32_t i = 1; i <= 9; ++i) dissipation += (e4(i) - e2(i)) * s3(i);
        dissipation += (state(offset(4) + 2 * d + 1) - state(offset(2) + 2 * d + 1)) * p;
        // In 2D these are words 7 and 8, the pair behind the 4 components, m and s; word 6, the
        // plastic entropy, is left out of the sum. Forces are the latest ones, not a mean over the
        // step.
        for (int32_t m = 2 * d + 3; m <= 2 * d + 4; ++m)
            dissipation += (state(offset(4) + m) - state(offset(2) + m)) * state(offset(3) + m);
        double tabs_k = 0.0;
        tabs(tabs_k, kprop, t);
        dp(k) = dissipation / tabs_k;
    }
    // Integrates N times dp over the element; the last argument is 1 only in axisymmetry.
    fogiso(f, x, w, n, dn, dp.view(), nnel, nnel, npi, d, 1, 1, kprop(2) == 2 ? 1 : 0);
}

void rigcvt(FView<double> cm, FView<double> v, FView<double> x, FView<double> w, FView<double> n, FView<double> dn,
            FView<double> coef, int32_t nnel, int32_t l, int32_t npi, int32_t ndim, int32_t stride) {
    // The whole l x l array is cleared, but only its leading nnel x nnel part is filled, so l must
    // be at least nnel.
    for (int64_t i = 1; i <= static_cast<int64_t>(l) * l; ++i) cm(i) = 0.0;
    for (int32_t p = 1; p <= npi; ++p) {
        FView<double> dp = dn.at(static_cast<int64_t>(p - 1) * ndim * nnel + 1);
        std::array<double, 9> jinv{};
        double det = 0.0;
        jac(FView<double>(jinv.data(), 9), dp, x, det, 1, ndim, nnel);
        const double dd = coef(set_start(p, stride) + 1) * det * w(p);
        for (int32_t j = 1; j <= nnel; ++j) {
            // v . grad N_j depends on the column only and is formed once before the row loop. The
            // matrix is not symmetric: i is the weighting node, j the transported one. With v =
            // (2, 0), grad N_j = (0.5, 1), N_i = 0.25 and dd = 0.1, the term is 0.025.
            double aj = 0.0;
            for (int32_t m = 1; m <= ndim; ++m) {
                double grad = 0.0;
                for (int32_t a = 1; a <= ndim; ++a)
                    grad += jinv[static_cast<std::size_t>((m - 1) + ndim * (a - 1))] * dp((j - 1) * ndim + a);
                aj += v(static_cast<int64_t>(p - 1) * ndim + m) * grad;
            }
            for (int32_t i = 1; i <= nnel; ++i)
                cm(i + static_cast<int64_t>(l) * (j - 1)) += n(static_cast<int64_t>(p - 1) * nnel + i) * aj * dd;
        }
    }
}

} // namespace voran
