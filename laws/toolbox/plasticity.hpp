// Plastic integration of the toolbox's mechanisms at one integration point:
// the point procedures plasm1 and plasm1h, the dispatch of the return
// projections (prj000, prj000h), the one-surface returns (projrg, projrp,
// projrh), the multi-surface returns (projm2, projmcd, projhs1, majcnt) and
// the update of a mechanism's hardening state (acp000), and the plastic
// correction of the elastoplastic tangent (ep0102).
//
// Conventions (those of yield_functions.hpp): full 3 x 3 tensors, tension
// positive, tensor shears; D is the 6 x 6 stiffness of el0102 option 2 by
// columns (order 11, 22, 33, 12, 23, 13, engineering shears), applied to a
// strain tensor with prod6; D3 the compliance of option 3.  A block (crt,
// pot, ecr) is the 15 reals of one CRT, POT or ECR line (word 1 the code);
// varh the mechanism's 99 state words.
#pragma once

#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"

#include <array>
#include <cstdint>

namespace voran {

// The three mechanisms of a point: their blocks and their states.
struct Mechanisms {
    std::array<std::array<double, 15>, 3> crt{}, pot{}, ecr{};
    std::array<std::array<double, 99>, 3> varh{};
    FView<double> c(int32_t k) { return FView<double>(crt[static_cast<std::size_t>(k - 1)].data(), 15); }
    FView<double> p(int32_t k) { return FView<double>(pot[static_cast<std::size_t>(k - 1)].data(), 15); }
    FView<double> h(int32_t k) { return FView<double>(ecr[static_cast<std::size_t>(k - 1)].data(), 15); }
    FView<double> v(int32_t k) { return FView<double>(varh[static_cast<std::size_t>(k - 1)].data(), 99); }
    int32_t code(int32_t k) const { return static_cast<int32_t>(crt[static_cast<std::size_t>(k - 1)][0]); }
    int32_t potential(int32_t k) const { return static_cast<int32_t>(pot[static_cast<std::size_t>(k - 1)][0]); }
    int32_t hardening(int32_t k) const { return static_cast<int32_t>(ecr[static_cast<std::size_t>(k - 1)][0]); }
};

// What a return needs of the point besides the stress and the mechanisms:
// its coordinates, the problem kind (1 plane strain, 2 axisymmetry, 3 plane
// stress, 4 3D), the elastic class (cielas), the method IMET and the
// element option code ICOD of the pass.
struct ReturnPoint {
    double x = 0.0, y = 0.0, z = 0.0;
    int32_t kind = 0, ielas = 0, imet = 0, icod = 0;
};

// The returns.  Each corrects the stress in place, adds the plastic strain
// to e (under IMET > 100: e0 plus the increment under ICOD 75, else e0) and
// updates the states of the mechanisms it integrates.
void prj000(Tensor &stress, FView<double> d, Tensor &e, const Tensor &e0, Mechanisms &m, const ReturnPoint &pt);
void prj000h(Tensor &stress, FView<double> d, FView<double> d3, Tensor &e, const Tensor &e0, Mechanisms &m,
             const ReturnPoint &pt);
void projrg(Tensor &stress, FView<double> d, Tensor &e, const Tensor &e0, Mechanisms &m, const ReturnPoint &pt);
void projrp(Tensor &stress, FView<double> d, Tensor &e, const Tensor &e0, Mechanisms &m, const ReturnPoint &pt);
void projrh(Tensor &stress, FView<double> d, FView<double> d3, Tensor &e, const Tensor &e0, Mechanisms &m,
            const ReturnPoint &pt);
void projm2(Tensor &stress, FView<double> d, Tensor &e, const Tensor &e0, Mechanisms &m, const ReturnPoint &pt);
void projmcd(Tensor &stress, FView<double> d, Tensor &e, const Tensor &e0, Mechanisms &m, const ReturnPoint &pt);
void projhs1(Tensor &stress, FView<double> d, Tensor &e, const Tensor &e0, Mechanisms &m, const ReturnPoint &pt);
// out = in - l1 dg1 - l2 dg2 - l3 dg3.
void majcnt(const Tensor &in, Tensor &out, double l1, double l2, double l3, const Tensor &dg1, const Tensor &dg2,
            const Tensor &dg3);

// The state s of one mechanism after a plastic step l1 along g1 with the
// hardening data d1 and modulus h of the pair (c, hcode); d2, g2, l2 those of
// a second mechanism acting at the same time.  A multiplier between -1e-12
// and 0 becomes 0 (also for the caller); a more negative one stops.
void acp000(FView<double> s, FView<double> d1, const Tensor &g1, double &l1, FView<double> d2, const Tensor &g2,
            double l2, double h, int32_t c, int32_t hcode);

// The plastic integration of a toolbox point over the strain increment
// deps: sig0 the reference stress (the predictor starts from it), sig the
// stress (out), e the plastic strain, d (and d3) the elastic matrices,
// state the element's state vector; iplas set to 1 when a criterion was
// exceeded.
void plasm1(Tensor &sig0, Tensor &sig, Tensor &e, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            FView<double> d, FView<double> state, double x, double y, double z, int32_t ipg, int32_t ndim,
            int32_t icod, int32_t imet, int32_t &iplas);
void plasm1h(Tensor &sig0, Tensor &sig, Tensor &e, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
             FView<double> d, FView<double> d3, FView<double> state, double x, double y, double z, int32_t ipg,
             int32_t ndim, int32_t icod, int32_t imet, int32_t &iplas);

// The plastic correction P of the elastoplastic tangent (elastic matrix de
// minus P) of mechanism 1 at a point of stress s and plastic strain ep, q
// the point's plastic indicator: 36 reals cleared first, then 12 (plane
// strain, rows 11, 22, 12 and columns 11, 22, 12, 33), 16 (axisymmetry,
// order 11, 22, 12, 33), 9 (plane stress, the out-of-plane stress held at
// zero) or 36 (3D, order 11, 22, 33, 12, 23, 13) by columns.  q = 0, F < 0
// or a denominator of magnitude 1e-10 or less give no correction.
void ep0102(const Tensor &s, const Tensor &ep, FView<double> vprop, FView<double> de, FView<double> p,
            FView<int32_t> kprop, double q, FView<double> state, int32_t ipg, double x, double y, double z);

// The mechanism sets that a return integrates: one mechanism whose
// criterion c1 prj000 or prj000h projects, or a pair (c1, c2) of prj000's
// table.
bool single_projected(int32_t c1);
bool pair_projected(int32_t c1, int32_t c2);

// The bound of the local loop of the point procedures.
constexpr int32_t kLocalPasses = 100;

} // namespace voran
