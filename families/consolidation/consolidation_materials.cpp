// Material and hydraulic data of the consolidation groups (families 41 and
// 42): the parameter counts of the material models, the slot of the
// hydraulic block, the 2D elasticity, the permeability tensor, the water
// constants, and the split matrix-vector product of the coupled matrices.
//
// Stresses and strains: 2D xx, yy, xy (engineering shear), zz in
// axisymmetry; the elasticity D by columns.
#include "families/consolidation/consolidation.hpp"

#include "families/solids/solid_groups.hpp"
#include "fe/dense_solvers.hpp"
#include "fe/elasticity.hpp"
#include "fe/solid_helpers.hpp"
#include "kernel/messages.hpp"
#include "records/model.hpp"

#include <array>
#include <initializer_list>

namespace voran {

namespace {

constexpr int32_t kModels = 125;

// The models that only their own modules compute (the MCCB concrete laws 58
// and 59, the large strains of model 74): no consolidation group holds them.
bool outside_consolidation(int32_t imod) { return imod == 58 || imod == 59 || imod == 74; }

// The models that the solid families read through a reader of their own,
// whose record is not a list of reals.
bool own_reader(int32_t imod) { return (imod >= 105 && imod <= 108) || imod == 119; }

constexpr bool in_table(int32_t imod) { return imod >= 1 && imod <= kModels; }

// The orthotropic layouts: the hydraulic block follows the elastic constants.
bool orthotropic(int32_t ndim, int32_t imod) {
    return ndim == 2 ? (imod == 2 || imod == 34) : (imod == 2 || imod == 35 || imod == 125);
}

// The models whose groups carry no flow: 4 to 9 in 2D, 3 to 9 in 3D.
bool without_flow(int32_t ndim, int32_t imod) { return imod >= (ndim == 2 ? 4 : 3) && imod <= 9; }

// The slot of the hydraulic data the matrices read, 0 for none.
int32_t flow_slot(int32_t ndim, int32_t imod, int32_t kprop16) {
    if (without_flow(ndim, imod)) return 0;
    if (imod == kToolboxModel) return kprop16;
    if (orthotropic(ndim, imod)) return ndim == 2 ? 8 : 9;
    return ndim == 2 ? jgw2(imod) : jgw3(imod);
}

// The water constants from slot j; zero when there is no slot.
void water_constants(FView<double> h, FView<double> vprop, int32_t j) {
    for (int32_t i = 1; i <= 3; ++i) h(i) = j >= 1 ? vprop(j + i - 1) : 0.0;
}

} // namespace

// A consolidation group holds the reals of its model's record in a solid
// family, read in the same order, then its hydraulic block.
int32_t kel41(int32_t imod) {
    return in_table(imod) && !outside_consolidation(imod) && !own_reader(imod) ? solid_model_reals(2, imod) : 0;
}
int32_t kel42(int32_t imod) {
    return in_table(imod) && !outside_consolidation(imod) && !own_reader(imod) ? solid_model_reals(3, imod) : 0;
}
int32_t jgw2(int32_t imod) { return imod >= 1 && imod <= 120 ? kel41(imod) + 1 : 0; }
int32_t jgw3(int32_t imod) { return imod >= 1 && imod <= 120 ? kel42(imod) + 1 : 0; }

int32_t hydraulic_slot(int32_t ndim, int32_t imod, FView<int32_t> kprop) {
    if (imod == kToolboxModel) return kprop(16);
    if (orthotropic(ndim, imod)) return ndim == 2 ? 8 : 9;
    return ndim == 2 ? jgw2(imod) : jgw3(imod);
}

int32_t solid_parameters(int32_t ndim, int32_t imod, int32_t inat, double thickness, FView<double> vprop,
                         FView<double> p) {
    int32_t n = ndim == 2 ? kel41(imod) : ndim == 3 ? kel42(imod) : 0;
    for (int64_t i = 1; i <= p.size(); ++i) p(i) = 0.0;
    // The orthotropic layouts hold the hydraulic block after the elastic
    // constants, where the solids' laws read their further parameters.
    const int32_t elastic = orthotropic(ndim, imod) ? (ndim == 2 ? 7 : 8) : n;
    const int32_t skip = elastic < n ? (ndim == 2 ? 6 : 9) : 0;
    for (int32_t i = 1; i <= n; ++i) p(i) = vprop(i <= elastic ? i : i + skip);
    // What the solid readers derive from the record: the plane's normal of
    // model 20 in 2D.
    if (ndim == 2 && imod == 20) {
        store_plane_normal(p, n, 1, 0);
        if (inat == 3) p(n + 1) = thickness;
    }
    return n;
}

void cald41(double ep, FView<double> vprop, int32_t inat, int32_t imod, int32_t mode, FView<double> d, FView<double> db,
            int32_t &stride, std::string_view type) {
    // The law decides which of the plane laws of the 2D solids applies:
    // isotropic (E, nu in slots 2, 3), transversely isotropic as the solids
    // take it (E1, E2, nu1, nu2, G, angle in slots 2..7: models 2, 34, 36,
    // 37 and 40) or a compliance in the material axes (models 8 and 9,
    // slots 2..9).
    int32_t law = 0, ianis = 0;
    deanis(imod, ianis);
    if (ianis == 1)
        law = 2;
    else if (imod == 1 || imod == 3 || imod == 4 || imod > 9)
        law = 1;
    else if (imod == 8 || imod == 9)
        law = imod;
    if (law == 2 && !(vprop(2) < 1e-20 && vprop(3) < 1e-20)) {
        const double k = vprop(5) * vprop(5) * vprop(2) / vprop(3);
        if (1.0 - vprop(4) - 2.0 * k < 1e-4) msgerr("CALDP1", 102, 1, 9999);
    }
    // A compliance is given for plane strain only.
    if ((law == 8 || law == 9) && inat != 1) ervali("CALD41", "IMOD", imod);
    if (law == 0) {
        // Models 5 to 7 (and any model without elasticity) leave D zero.
        for (int64_t k = 1; k <= (d.size() < 256 ? d.size() : 256); ++k) d(k) = 0.0;
        if (mode == 1)
            for (int64_t k = 1; k <= (db.size() < 25 ? db.size() : 25); ++k) db(k) = 0.0;
        stride = 0;
        return;
    }
    cald1(FView<int32_t>(), ep, vprop, FView<double>(), FView<double>(), inat, law, mode, d, db, stride, 0, 0, 0, type,
          0);
    // The orthotropic plane-stress matrix holds the thickness whatever the mode.
    if (law == 2 && inat == 3 && mode == 0)
        for (int32_t k = 1; k <= 9; ++k) d(k) *= ep;
}

void calk41(FView<double> k, FView<double> vprop, int32_t imod, int32_t kprop16, int32_t kprop17) {
    const int32_t j = imod == kToolboxModel && kprop17 != 1 ? 0 : flow_slot(2, imod, kprop16);
    for (int32_t i = 1; i <= 4; ++i) k(i) = 0.0;
    if (j < 1) return;
    k(1) = vprop(j + 3);
    k(2) = k(3) = vprop(j + 5);
    k(4) = vprop(j + 4);
}

void calk42(FView<double> k, FView<double> vprop, int32_t imod, int32_t kprop16, int32_t kprop17) {
    const int32_t j = imod == kToolboxModel && kprop17 != 1 ? 0 : flow_slot(3, imod, kprop16);
    for (int32_t i = 1; i <= 9; ++i) k(i) = 0.0;
    if (j < 1) return;
    // KX, KY, KZ on the diagonal; KXY, KYZ, KXZ off it.
    static constexpr int32_t kOffset[9] = {3, 6, 8, 6, 4, 7, 8, 7, 5};
    for (int32_t i = 1; i <= 9; ++i) k(i) = vprop(j + kOffset[i - 1]);
}

void calc41(FView<double> h, FView<double> vprop, int32_t imod, int32_t kprop16) {
    water_constants(h, vprop, flow_slot(2, imod, kprop16));
}

void calc42(FView<double> h, FView<double> vprop, int32_t imod, int32_t kprop16) {
    water_constants(h, vprop, flow_slot(3, imod, kprop16));
}

double consolidation_coefficient(std::string_view type, int32_t ndim, FView<int32_t> kprop, FView<double> vprop) {
    const int32_t imod = kprop(1);
    std::array<double, 3> water{};
    std::array<double, 9> k{};
    if (ndim == 2) {
        calc41(FView<double>(water.data(), 3), vprop, imod, kprop(16));
        calk41(FView<double>(k.data(), 4), vprop, imod, kprop(16), kprop(17));
    } else {
        calc42(FView<double>(water.data(), 3), vprop, imod, kprop(16));
        calk42(FView<double>(k.data(), 9), vprop, imod, kprop(16), kprop(17));
    }
    const double gw = water[0], n = water[1], beta = water[2];
    // Model 3 of family 41 keeps its heads uncoupled in the step matrix.
    if (!(gw > 0.0) || (ndim == 2 && imod == 3)) return 0.0;
    // The smallest of the terms on the diagonals: the slowest direction.
    const auto smallest = [](std::initializer_list<double> terms) {
        double m = 0.0;
        for (double t : terms)
            if (t > 0.0 && (m == 0.0 || t < m)) m = t;
        return m;
    };
    const double kmin = ndim == 2 ? smallest({k[0], k[3]}) : smallest({k[0], k[4], k[8]});
    double modulus = 0.0;
    if (imod == kToolboxModel) {
        modulus = vprop(2);
    } else {
        std::array<double, 2200> d{}, blocks{};
        int32_t stride = 0;
        if (ndim == 2) {
            cald41(1.0, vprop, kprop(2), imod, 0, FView<double>(d.data(), 256), FView<double>(blocks.data(), 25),
                   stride, type);
            const int32_t ld = kprop(2) == 2 ? 4 : 3;
            modulus = smallest({d[0], d[std::size_t(ld + 1)]});
        } else {
            cald2(FView<int32_t>(), vprop, FView<double>(), FView<double>(), imod, 0, FView<double>(d.data(), 2200),
                  FView<double>(blocks.data(), 2200), stride, 0, 0, 0, type, 2);
            modulus = smallest({d[0], d[7], d[14]});
        }
    }
    if (!(kmin > 0.0) || !(modulus > 0.0)) return 0.0;
    return kmin * modulus / (gw * (1.0 + n * beta * modulus));
}

void multkm(FView<double> a, FView<double> u, FView<double> r, int32_t n) {
    const int32_t m = n / (codl.ndim + 1);
    const int32_t nd = codl.ndim * m;
    for (int32_t i = 1; i <= n; ++i) r(i) = 0.0;
    for (int32_t i = 1; i <= nd; ++i) r(i) = scaldp(a.at(int64_t(i - 1) * n + 1), u, n);
    for (int32_t i = nd + 1; i <= n; ++i) r(i) = scaldp(a.at(int64_t(i - 1) * n + nd + 1), u.at(nd + 1), m);
}

} // namespace voran
