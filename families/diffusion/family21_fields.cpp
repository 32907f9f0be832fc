// Evaluators of family 21: the conductivity tensor at the integration points
// (calk21) and at the nodes (cakn21), the capacity at the points (calc21),
// and for the tangent the derivative of the conductivity (cltk21) and of the
// capacity times the increment (clct21) at the points, by the group's law
// code IMOD.  Real properties V(i) = vprop(i):
//
//   IMOD                    conductivity                 capacity
//   1, 2, 110-113, 210-213  (V1, V3, V3, V2)             V4
//   5                       layered aquifer (aknapp)     storage of the layer
//   6                       V1..V3 + dispersion along    V6
//                           the velocity (V4, V5)
//   7                       1 (the frost scaling gives   capcal (V1..V5)
//                           the conductivity)
//   10                      V1..V3 + V5/V6 along the     V4
//                           angle V7 (degrees)
//   -3, -4, 4, 41, 42, 43   the closed-form laws         the closed-form laws
//   3, 40, 44               the tabulated laws           the tabulated laws
//                           (families/diffusion/diffusion_models.cpp)
//
// The infinite elements (codes 110 to 213) carry KX, KY, KXY and the
// capacity in V1..V4 as models 1 and 2, and are evaluated as those.
#include "families/diffusion/family21.hpp"

#include "families/diffusion/diffusion_models.hpp"
#include "laws/diffusion/diffusion_laws.hpp"
#include "records/families.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace {

// The models whose tensor is (V1, V3, V3, V2) and capacity V4.
bool linear_model(int32_t imod) { return imod == 1 || imod == 2 || infinite_model(imod); }

void put_tensor(FView<double> t, double kxx, double kxy, double kyy) {
    t(1) = kxx;
    t(2) = kxy;
    t(3) = kxy;
    t(4) = kyy;
}

// Model 10: the fracture conductivity Y = V5/V6 added along the direction at
// angle V7 (degrees) to the initial tensor.
void chevron_tensor(FView<double> t, FView<double> v) {
    const double y = v(5) / v(6), theta = v(7) * 0.017453292519943295;
    const double c = std::cos(theta), s = std::sin(theta);
    put_tensor(t, c * c * y + v(1), c * s * y + v(3), s * s * y + v(2));
}

// Model 6: dispersion d = V4 - V5 along the velocity (vx, vy) and V5 across
// it, scaled by the speed R, added to V1..V3.
void convection_tensor(FView<double> t, FView<double> v, double vx, double vy) {
    const double r = std::sqrt(vx * vx + vy * vy);
    double nx = 0.0, ny = 0.0;
    if (r > static_cast<double>(1.0e-20f)) {
        nx = vx / r;
        ny = vy / r;
    }
    const double d = v(4) - v(5);
    put_tensor(t, (d * nx * nx + v(5)) * r + v(1), d * nx * ny * r + v(3), (d * ny * ny + v(5)) * r + v(2));
}

// Word i of the auxiliary vector; 0 when the module hands a shorter vector
// (LINE supplies no velocities nor temperatures).
double aux(FView<double> va, int64_t i) { return i <= va.size() ? va(i) : 0.0; }

// Layer bottoms of model 5: word cont(1) + k + (m - 1) stride of the
// auxiliary vector at node k, interpolated at a point with shapes n.
using LayerBottoms = std::array<double, 30>;
int64_t layer_word(int32_t m, int32_t k) { return cont.nsig + k + int64_t{m - 1} * nappe.stride; }
void bottoms_at_node(LayerBottoms &zb, FView<double> va, int32_t k) {
    for (int32_t m = 1; m <= nappe.nl; ++m) zb[m - 1] = va(layer_word(m, k));
}
void bottoms_at_point(LayerBottoms &zb, FView<double> va, FView<double> n, int32_t nnel) {
    for (int32_t m = 1; m <= nappe.nl; ++m) {
        double z = 0.0;
        for (int32_t k = 1; k <= nnel; ++k) z += n(k) * va(layer_word(m, k));
        zb[m - 1] = z;
    }
}

// Model 5 reads the layer bottoms of module NAPP: without its layers (or
// with more than the law holds) the group cannot be evaluated.
void require_layers(FView<double> va, int32_t nnel, const char *routine) {
    const int32_t nl = nappe.nl;
    if (nl < 1 || nl > 30 || layer_word(nl, nnel) > va.size())
        refuse_diffusion_group(routine, "le modele 5 (nappe) demande les couches du module NAPP",
                               "material model 5 (aquifer) needs the layers of module NAPP");
}

// The laws with one tensor for all points or nodes (LDK 0).
bool uniform_tensor(int32_t imod, FView<double> tk, FView<double> vprop, int32_t &ldk) {
    if (linear_model(imod))
        put_tensor(tk, vprop(1), vprop(3), vprop(2));
    else if (imod == 10)
        chevron_tensor(tk, vprop);
    else
        return false;
    ldk = 0;
    return true;
}

// Whether IMOD has a tensor law per point or node (models 5, 6 and the
// closed-form and tabulated laws), after the checks of model 5.
bool point_laws(int32_t imod, FView<double> va, int32_t nnel, const char *routine) {
    if (imod != 6 && imod != 5 && !has_conductivity_law(imod)) return false;
    if (imod == 5) require_layers(va, nnel, routine);
    return true;
}

// The nodal temperatures of model -4, from word 2 NNELmax + 1 of the
// auxiliary vector (none when the module hands a shorter vector).
FView<double> temperatures(FView<double> va, int32_t nnel) {
    const int64_t first = 2 * int64_t{elem.nnel} + 1;
    return first + nnel - 1 <= va.size() ? va.at(first) : FView<double>();
}

} // namespace

void calk21(FView<double> tk, FView<int32_t> /*nodes*/, FView<double> vprop, FView<double> vcore, FView<double> s,
            FView<double> vdle, FView<double> va, int32_t /*inat*/, int32_t imod, int32_t &ldk, int32_t nnel,
            int32_t npi, int32_t icod) {
    if (imod == 7) {
        put_tensor(tk, 1.0, 0.0, 1.0);
        ldk = 0;
        return;
    }
    if (uniform_tensor(imod, tk, vprop, ldk) || !point_laws(imod, va, nnel, "CALK21")) return;
    if (imod == 6 || imod == 5) {
        for (int32_t p = 1; p <= npi; ++p) {
            const FView<double> n = s.at(int64_t{p - 1} * nnel + 1);
            const FView<double> t = tk.at(4 * int64_t{p - 1} + 1);
            if (imod == 6) {
                double vx = 0.0, vy = 0.0;
                for (int32_t k = 1; k <= nnel; ++k) {
                    vx += n(k) * aux(va, 2 * int64_t{k} - 1);
                    vy += n(k) * aux(va, 2 * int64_t{k});
                }
                convection_tensor(t, vprop, vx, vy);
            } else {
                LayerBottoms zb{};
                bottoms_at_point(zb, va, n, nnel);
                aknapp(point_values(n, vdle, vcore, nnel, 2, p).u, t, vprop, FView<double>(zb.data(), 30), p);
            }
        }
    } else {
        point_tensors(TensorLaw::value, tk, imod, vprop, vcore, s, vdle, temperatures(va, nnel), ldk, nnel, npi, 2,
                      icod);
    }
    ldk = 4;
}

void calc21(FView<double> capacity, FView<int32_t> /*nodes*/, FView<double> vprop, FView<double> vcore,
            FView<double> s, FView<double> vdle, FView<double> /*va*/, int32_t /*inat*/, int32_t imod, int32_t &ldk,
            int32_t nnel, int32_t npi, int32_t icod) {
    if (linear_model(imod) || imod == -4 || imod == 10 || imod == 6) {
        capacity(1) = imod == 6 ? vprop(6) : vprop(4);
        ldk = 0;
        return;
    }
    if (imod == 5) {
        for (int32_t p = 1; p <= std::min(npi, 16); ++p) capacity(p) = aknap.values(p);
        ldk = 1;
        return;
    }
    if (imod == 7) {
        // The capacities and conductivities of the unfrozen and frozen states.
        for (int32_t p = 1; p <= npi; ++p)
            capacity(p) = capcal(2, point_values(s.at(int64_t{p - 1} * nnel + 1), vdle, vcore, nnel, 2, p).u,
                                 vprop(5), vprop.at(1), vprop.at(3));
    } else if (has_capacity_law(imod)) {
        point_capacities(capacity, imod, vprop, vcore, s, vdle, ldk, nnel, npi, 2, icod);
    } else {
        return;
    }
    ldk = 1;
}

void cakn21(FView<double> tk, FView<int32_t> /*nodes*/, FView<double> vprop, FView<double> vcore, FView<double> vdle,
            FView<double> va, int32_t imod, int32_t &ldk, int32_t nnel, int32_t icod) {
    if (uniform_tensor(imod, tk, vprop, ldk)) return;
    if (imod != 7 && !point_laws(imod, va, nnel, "CAKN21")) return;
    for (int32_t k = 1; k <= nnel; ++k) {
        const FView<double> t = tk.at(4 * int64_t{k - 1} + 1);
        const LawPoint node = node_values(vdle, vcore, 2, k);
        if (imod == 6) {
            convection_tensor(t, vprop, aux(va, 2 * int64_t{k} - 1), aux(va, 2 * int64_t{k}));
        } else if (imod == 7) {
            const double lambda = cphy.freezing > node.u ? vprop(4) : vprop(3);
            put_tensor(t, lambda, 0.0, lambda);
        } else if (imod == 5) {
            LayerBottoms zb{};
            bottoms_at_node(zb, va, k);
            aknapp(node.u, t, vprop, FView<double>(zb.data(), 30), k);
        } else {
            conductivity_law(imod, node, t, vprop, ldk, icod);
        }
    }
    ldk = 4;
}

void cltk21(FView<double> dtk, FView<int32_t> /*nodes*/, FView<double> vprop, FView<double> vcore, FView<double> s,
            FView<double> vdle, FView<double> va, int32_t /*inat*/, int32_t imod, int32_t &ldk, int32_t nnel,
            int32_t npi) {
    if (!has_conductivity_law(imod)) return;
    point_tensors(TensorLaw::derivative, dtk, imod, vprop, vcore, s, vdle, temperatures(va, nnel), ldk, nnel, npi, 2,
                  0);
    ldk = 4;
}

void clct21(FView<double> values, FView<int32_t> /*nodes*/, FView<double> vprop, FView<double> vcore,
            FView<double> s, FView<double> vdle, FView<double> vb, int32_t /*inat*/, int32_t imod, int32_t &ldk,
            int32_t nnel, int32_t npi) {
    if (!has_capacity_law(imod)) return;
    point_capacity_derivatives(values, imod, vprop, vcore, s, vdle, vb, ldk, nnel, npi, 2);
    ldk = 1;
}

} // namespace voran
