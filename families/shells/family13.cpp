// Element routine of family 13, the surface elements BR... (a plane shape
// code after the prefix, at most 9 nodes, three translations u, v, w per
// node).  The group's model IMOD chooses the kind: 1 an elastic membrane and
// 2 a follower-pressure surface, which only set up their integration data
// here (module GDEF reads that of kind 2 back); 3 an elastic foundation of
// Winkler (K) and Pasternak (G) type under the surface, acting on the
// vertical displacement w of its nodes:
//   K_e = int (G grad w . grad dw + K w dw) dA over the element's projection
//   on the x-y plane,
// formed by the plane conduction element of family 21 with conductivity G
// and capacity K.  A foundation has no mass.
//
//   ICOD      IMOD 1, 2                       IMOD 3
//   1, 11     face integration data           plane integration data
//             (cpintp, intp)                  (cpint1, int1)
//   2, 22     nothing                         foundation stiffness K_e
//   6         nothing                         K_e, then F = K_e U
//   24        nothing                         a K_e (a = comat word 1)
//   624       nothing                         a K_e, then F = a K_e U
//   other     nothing                         nothing
//
// Matrices are built full by columns in global axes, turned to the frames
// of the element's nodes that carry one and packed when asse word 1 is 0.
#include "families/diffusion/diffusion_element.hpp"
#include "families/diffusion/family21.hpp"
#include "fe/family_routines.hpp"

#include "fe/dense_products.hpp"
#include "fe/local_frames.hpp"
#include "kernel/messages.hpp"
#include "model/char.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>

namespace voran {

namespace {

// The node lists and coordinate lists of the routine are sized for the
// largest plane shape of the family; the group reader refuses larger ones.
constexpr int32_t kMaxNodes = 9;

enum Kind : int32_t { kMembrane = 1, kFollowerPressure = 2, kFoundation = 3 };

// The face rule of the loads for a membrane or a follower-pressure surface:
// weights from vint word 1, shape functions from word NPI + 1 (n a point),
// their two derivatives from word NPI (n + 1) + 1 (2n a point).  The face
// list is the element's nodes followed by their count, the face code.
void face_integration(ElementCall &c) {
    const int32_t n = c.inel;
    std::array<double, kMaxNodes> xi{}, eta{};
    const FView<double> x(xi.data(), xi.size()), y(eta.data(), eta.size());
    cpintp(c.vint, x, y, n, c.npi);
    forep.nnfac = n;
    std::array<int32_t, kMaxNodes + 1> face{};
    for (int32_t i = 1; i <= n; ++i) face[size_t(i - 1)] = c.nodes(i);
    face[size_t(n)] = n;
    const int64_t npi = c.npi;
    intp(c.vint.at(npi + 1), c.vint.at(npi * (n + 1) + 1), x, y, FView<int32_t>(face.data(), face.size()), c.npi, n,
         forep.nnfac);
}

// scale x K_e into vke (3n x 3n), turned to the nodal frames and packed.
// K_e is formed as the n x n matrix G int grad N . grad N dA + K int N N dA
// of the plane conduction element (law 1 of a plane problem: KX = KY = G,
// KXY = 0, capacity K) on the x and y of the nodes, then spread over the w
// rows and columns: entry (i, j) goes to (3i, 3j).  The group's slots stay
// as they are: the law is handed over in lists of its own.
void foundation_stiffness(ElementCall &c, double scale) {
    const int32_t n = c.inel, ndle = 3 * n;
    const double winkler = c.vprel(1), pasternak = c.vprel(2);
    std::array<int32_t, 3> law_integers{1, 1, 0};
    std::array<double, 4> law_reals{pasternak, pasternak, 0.0, winkler};
    std::array<double, 2 * kMaxNodes> plane{};
    for (int32_t i = 1; i <= n; ++i) {
        plane[size_t(2 * i - 2)] = c.vcore(3 * i - 2);
        plane[size_t(2 * i - 1)] = c.vcore(3 * i - 1);
    }
    // The plane element's combined matrix with a = b = 1 on the plane mesh,
    // full (it is spread before packing), through no record: a foundation
    // computes on any thread.
    rgc21_full(FView<int32_t>(law_integers.data(), law_integers.size()), c.kloce, c.nodes,
               FView<double>(law_reals.data(), law_reals.size()), FView<double>(plane.data(), plane.size()), c.vke,
               c.vint, c.vdle, c.vlong, n, n, c.npi, c.type, c.icod);
    std::array<double, kMaxNodes * kMaxNodes> kw{};
    for (int64_t k = 1; k <= int64_t{n} * n; ++k) kw[size_t(k - 1)] = c.vke(k);
    for (int64_t k = 1; k <= int64_t{ndle} * ndle; ++k) c.vke(k) = 0.0;
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= n; ++i)
            c.vke(3 * i + int64_t{3 * j - 1} * ndle) = scale * kw[size_t(i - 1 + (j - 1) * n)];
    if (c.nrep != 0) charep(c.vke, ndle, 3, 1, 3, c.nrep, c.krep, c.vrep);
    pack_element_matrix(c.vke, ndle);
}

void foundation(ElementCall &c) {
    switch (c.icod) {
    case 1:
    case 11: plane_diffusion_integration(c, false); return;
    case 2:
    case 22: foundation_stiffness(c, 1.0); return;
    case 6:
    case 624:
        foundation_stiffness(c, c.icod == 6 ? 1.0 : comat.a);
        multke(c.vke, c.vdle, c.vfe, c.idle);
        return;
    case 24: foundation_stiffness(c, comat.a); return;
    default: return;
    }
}

} // namespace

void elem13(ElementCall &c) {
    const int32_t imod = c.kprop(1);
    if (imod < kMembrane || imod > kFoundation) return;
    if (c.inel > kMaxNodes) ervali("ELEM13", "NNEL", c.inel);
    switch (imod) {
    case kMembrane:
    case kFollowerPressure:
        if (c.icod == 1 || c.icod == 11) face_integration(c);
        return;
    case kFoundation: foundation(c); return;
    default: return;
    }
}

} // namespace voran
