// States of the interface points before and between the solutions of a
// contact analysis: the initial codes and the coincidence of the faces that
// start closed, the encoding of the codes into element state values and
// their settling, the reference thickness of the layer and the initial
// stresses of the points.
#include "families/joints/interface_contact.hpp"

#include "families/joints/family06.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/local_frames.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/display.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/fe.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

// A type of fewer than two characters simply compares unequal, since substr from position 0 cannot
// throw.
bool is_interface(std::string_view type) { return type.substr(0, 2) == "FD"; }

// Callers size and step their work by the count returned here, so the check comes before any point
// of the element is read.
int32_t interface_point_count(FView<int32_t> kinte, int32_t ie, const std::string &type, std::string_view routine) {
    const int32_t npi = kinte(2 * int64_t{ie}), npc = tact2.word(1);
    // More points than slots would run into the slots of the next interface element: 4 points with
    // NPC = 3 would put the fourth in its slot 1. The last test does not depend on the element, so
    // an NPC above 9 is refused at the first element checked, even one with few points.
    if (npi > npc || npi > 9 || npc > 9)
        stop_with_text(std::string(routine) + " : ELEMENT D'INTERFACE " + std::to_string(ie) + " (" +
                       type.substr(0, type.find_last_not_of(' ') + 1) + ") : " + std::to_string(npi) +
                       " POINTS, NPC = " + std::to_string(npc) + " (9 AU PLUS)");
    return npi;
}

void interface_support_forces(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte,
                              FArray<std::string> &ktype, FArray<int32_t> &kpgre, FArray<int32_t> &kprop,
                              FArray<double> &vprop, FArray<int32_t> &kdlnc, FArray<int32_t> &kneq,
                              FView<int32_t> kinte, FArray<int32_t> &krepn, FArray<double> &vrepv,
                              FView<double> normals, int64_t stride, FView<double> vsig, FView<double> vcore,
                              FView<int32_t> kloce, FView<double> vfe, FView<double> vint, FView<double> f,
                              std::string_view routine) {
    const int32_t ndim = codl.ndim, nsc = tact2.word(2), ndlt = codl.ndlt;
    // The degree of freedom of each prescribed index.
    std::vector<int32_t> dof_of(static_cast<std::size_t>(std::max(cond.nclt, 0)) + 1, 0);
    // A negative kneq(i) = -k makes i the degree of freedom of prescribed index k. The table
    // inverts this: kneq(7) = -3 gives dof_of[3] = 7. Entry 0 is unused because the indices start
    // at 1.
    for (int32_t i = 1; i <= ndlt; ++i)
        if (kneq(i) < 0) dof_of[static_cast<std::size_t>(-kneq(i))] = i;
    typea.name = std::string(8, ' ');
    // Starting one block below zero lets the increment stand at the head of the loop, so the first
    // interface element gets offset 0 and the second nsc.
    int64_t stress = -int64_t{nsc};
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!is_interface(ktype(ie))) continue;
        // Advanced before the test on prescribed, so that elements left out still consume their
        // stress block. The stresses go by interface element, while the normals further down go by
        // element number ie.
        stress += nsc;
        int32_t nnel = 0, ndle = 0, prescribed = 0, n_int = 0;
        caloce(knte, kpnte, ie, kdlnc, kneq, kloce, prescribed, ktype(ie), codl.ndln, nnel, ndle);
        // An element without prescribed degrees of freedom has nothing to take off f, so its
        // integration data and coordinates are not fetched.
        if (prescribed == 0) continue;
        const int32_t npi = interface_point_count(kinte, ie, ktype(ie), routine);
        levint(knte, kpnte, ktype, kpgre, ie, kprop, kinte, fint.unit, vint, pint.lpint, n_int);
        cacore(knte, kpnte, ie, vcorg, vcore, ndim, nnel);
        cacrep(knte, kpnte, ie, krepn, vrepv, cond.nrep, ndim, crep.nrepe, crep.positions.view(),
               crep.angles.view());
        const ElementCall call = group_element_call(knte, kpnte, kprop, vprop, ie, kpgre(ie));
        InterfaceElement e;
        e.kprop = call.kprop;
        e.vprop = call.vprel;
        e.vprop2 = call.vpree;
        e.x = vcore;
        e.vint = vint;
        e.normals = normals.at(int64_t{ie - 1} * stride + 1);
        e.nodes = call.nodes;
        e.ndim = ndim;
        e.nnode = nnel;
        e.npg = npi;
        e.type = ktype(ie);
        // The stresses act on the layer whose face 2 lies at the reference
        // thickness, as in the stiffness.
        coor06(e.x, e.normals, e.nodes, ndim == 2 ? e.kprop(2) : 0, ndim, ktype(ie));
        // vfe is shared by all elements and would otherwise still hold the forces of the previous
        // one.
        for (int32_t k = 1; k <= ndle; ++k) vfe(k) = 0.0;
        interface_forces(e, vsig.at(stress + 1), vfe);
        // The forces come out in global axes and must be turned into the nodes' frames before the
        // subtraction, because prescribed degrees of freedom are counted in those frames.
        if (crep.nrepe != 0) tradep(vfe, ndim, ndim, 1, crep.nrepe, crep.positions.view(), crep.angles.view());
        // Only prescribed entries (negative kloce) reach f; free ones are dropped. Elements that
        // share a supported node each take off their own part.
        for (int32_t k = 1; k <= ndle; ++k)
            if (kloce(k) < 0) f(dof_of[static_cast<std::size_t>(-kloce(k))]) -= vfe(k);
    }
}

// The values are encoded before anything settles, so they still show the pending codes, such as 5
// or 7, that the second half then replaces.
void regtac(FView<int32_t> ktac, int32_t slots, int32_t nfd, FView<double> values, const FArray<std::string> &ktype,
            int32_t settle) {
    int64_t e = 0;
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        values(ie) = 0.0;
        if (!is_interface(ktype(ie))) continue;
        // Digit by digit from point 1: exact in a double for nine digits.
        double value = 0.0;
        // With 3 slots, codes 1, 3, -1 give 1, then 13, then 130.
        for (int32_t k = 1; k <= slots; ++k) value = 10.0 * value + std::max(ktac(e * slots + k), 0);
        values(ie) = value;
        ++e;
    }
    if (settle == 0) return;
    // n is also the distance between the copies, so nfd must be the number of interface elements
    // that ktac was laid out for; another value would settle the wrong words of copy 2.
    const int64_t n = int64_t{slots} * nfd;
    for (int64_t j = 1; j <= n; ++j) {
        int32_t &working = ktac(j), &settled = ktac(n + j);
        // A working 5 over a settled 1 ends as 3 in both copies; a working 7 over a settled 3 ends
        // as 1 over 3. Working codes 0, 1, 3 and 4 fall through the default unchanged and are not
        // copied to copy 2.
        switch (working) {
        case jproc::closing: working = settled = jproc::contact; break;
        case jproc::starting_to_slide: working = settled = jproc::sliding; break;
        case jproc::starting_back: working = settled = jproc::sliding_back; break;
        case jproc::stopping:
        case jproc::stopping_back: working = jproc::contact; break;
        default:
            if (working < 0) working = settled = jproc::open;
        }
    }
}

void initac(const FArray<double> &vcorg, const FArray<int32_t> &kpnte, FArray<int32_t> &knte,
            const FArray<std::string> &ktype, const FArray<int32_t> &kpgre, FView<int32_t> ktac,
            const FArray<int32_t> &kprop) {
    const int32_t slots = tact2.word(1);
    const int64_t ncg = elem.ncg;
    int64_t e = 0;
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!is_interface(ktype(ie))) continue;
        // kprop holds ncg words per group: with ncg = 10, group 3 has its law in word 21 and its
        // ITAC in word 23.
        const int64_t group = int64_t{kpgre(ie) - 1} * ncg;
        const int32_t law = kprop(group + 1), itac = kprop(group + 3);
        // ITAC 2 cannot be stored as it stands, because code 2 means closing; 0 and 1 agree with
        // the codes.
        int32_t code = itac == 2 ? jproc::sliding : itac;
        if (law == 3 && code == jproc::contact) code = jproc::sliding;
        // All slots are filled, also those beyond the element's own points, so the digits built by
        // regtac are defined for each slot.
        for (int32_t k = 1; k <= slots; ++k) ktac(e * slots + k) = code;
        ++e;
        // The test is on itac and not on code, so a bonded group turned to sliding by law 3 is
        // checked too.
        if (itac == 1 || itac == 2) aplat(knte.at(kpnte(ie)), ktype, vcorg, codl, ie);
    }
    // e has now counted the interface elements, so copy 2 starts right behind the last slot in
    // use.
    const int64_t n = e * slots;
    for (int64_t j = 1; j <= n; ++j) ktac(n + j) = ktac(j);
}

void aplat(FView<int32_t> nodes, const FArray<std::string> &ktype, const FArray<double> &vcorg, const Codl &codl_record,
           int32_t ie) {
    const std::string &type = ktype(ie);
    // Other types have no node pairs.
    if (type.compare(0, 4, "FDQ6") != 0 && type.compare(0, 5, "FDP12") != 0 && type.compare(0, 5, "FDH16") != 0)
        return;
    const InterfaceShape shape = interface_shape(type);
    const int32_t ndim = codl_record.ndim;
    double gap = 0.0;
    // The gap adds the absolute differences of all pairs and directions, so small offsets
    // accumulate: three pairs each 4e-6 apart give 1.2e-5 and are refused. The limit is a plain
    // length and does not scale with the model.
    for (int32_t k = 1; k <= interface_points(shape); ++k) {
        const int32_t a = lower_node(shape, k), b = upper_node(shape, k);
        // A point without a node pair has nothing to compare.
        if (a == kNoNode) continue;
        for (int32_t d = 1; d <= ndim; ++d)
            gap += std::fabs(vcorg(int64_t{nodes(a) - 1} * ndim + d) - vcorg(int64_t{nodes(b) - 1} * ndim + d));
    }
    if (gap <= 1e-5) return;
    wlig("e", " ");
    afnume("TITRELEMEN", ie, 6, 1, 0, 0, " ");
    afnume("TITRELEMEN", ie, -6, 0, 0, 0, " ");
    msgerr("APLAT", 429, 1, 9999);
}

// One box encloses the nodes of all interface elements together, so the result is a single
// thickness for the whole model.
void epais(const FArray<int32_t> &kpnte, const FArray<int32_t> &knte, const FArray<std::string> &ktype,
           const FArray<double> &vcorg, double coefficient) {
    const int32_t ndim = codl.ndim;
    double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
    bool any = false;
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!is_interface(ktype(ie))) continue;
        for (int32_t s = kpnte(ie); s < kpnte(ie + 1); ++s) {
            const int32_t node = knte(s);
            if (node == 0) continue;
            any = true;
            for (int32_t d = 0; d < ndim; ++d) {
                const double x = vcorg(int64_t{node - 1} * ndim + d + 1);
                low[d] = std::min(low[d], x);
                high[d] = std::max(high[d], x);
            }
        }
    }
    double extent = 0.0;
    for (int32_t d = 0; d < ndim; ++d) extent += high[d] - low[d];
    // In 2D a flat interface 10 long and 0 high, with coefficient 0.001, gives 0.001 x 10 / 2 =
    // 0.005; averaging the directions keeps it above zero. Without interface nodes the box still
    // holds its start values, whose extent is negative, hence the 0.
    tact1.word(3) = any ? coefficient * extent / ndim : 0.0;
}

// Only the normal and shear words of each point are written, words 2 and 3 in 2D and 3, 5 and 6 in
// 3D. The others keep what the caller put there.
void interface_point_stresses(FView<double> nodal, FView<double> shapes, int32_t npi, int32_t nnode,
                              FView<double> normals, FView<double> out) {
    const int32_t ndim = codl.ndim, nc = 2 * ndim;
    for (int32_t i = 1; i <= npi; ++i) {
        // The stress tensor at the point, from the nodal values.
        double sig[6] = {};
        for (int32_t k = 1; k <= nnode; ++k) {
            const double n_k = shapes(int64_t{i - 1} * nnode + k);
            for (int32_t j = 0; j < nc; ++j) sig[j] += n_k * nodal(int64_t{k - 1} * nc + j + 1);
        }
        const FView<double> n = normals.at(int64_t{i - 1} * ndim + 1);
        const FView<double> point = out.at(int64_t{i - 1} * nc + 1);
        if (ndim == 2) {
            // sig: xx, yy, xy, zz; the tangent (ny, -nx).
            const double vx = n(1) * sig[0] + n(2) * sig[2], vy = n(2) * sig[1] + n(1) * sig[2];
            // With n = (0, 1), yy = -5 and xy = 2, the traction is (2, -5), so the normal stress
            // is -5 and the shear stress 2. zz plays no part, as n lies in the plane.
            point(2) = n(1) * vx + n(2) * vy;
            point(3) = n(2) * vx - n(1) * vy;
        } else {
            // sig: xx, yy, zz, xy, yz, xz; the traction v = sig n on the
            // frame (t1, t2, n).
            const double t[3][3] = {{sig[0], sig[3], sig[5]}, {sig[3], sig[1], sig[4]}, {sig[5], sig[4], sig[2]}};
            double v[3] = {};
            for (int32_t r = 0; r < 3; ++r)
                for (int32_t c = 0; c < 3; ++c) v[r] += t[r][c] * n(c + 1);
            double frame[9];
            repe06(n, FView<double>(frame, 9));
            const auto along = [&](int32_t axis) {
                return frame[3 * axis] * v[0] + frame[3 * axis + 1] * v[1] + frame[3 * axis + 2] * v[2];
            };
            // The frame stores its axes one after the other, t1, t2, n. The shear words run the
            // other way: word 5 takes t2 and word 6 takes t1.
            point(3) = along(2);
            point(5) = along(1);
            point(6) = along(0);
        }
    }
}

void conini(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FArray<int32_t> &kprop, FView<int32_t> kinte, int32_t unit, int32_t lrec, FView<double> vint,
            FView<double> normals, int32_t stride, FView<double> vcoel, FView<double> vcone, FView<int32_t> ktac,
            FView<double> target) {
    const int32_t slots = tact2.word(1), per_element = tact2.word(2);
    // The whole target is cleared first, since elements without a stress-carrying point are
    // skipped below and must read as zero.
    for (int64_t i = 1; i <= int64_t{per_element} * tact2.word(12); ++i) target(i) = 0.0;
    int64_t e = 0;
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!is_interface(ktype(ie))) continue;
        ++e;
        bool carrying = false;
        // One carrying point is enough for the whole element: its open points then receive
        // stresses as well.
        for (int32_t k = 1; k <= slots; ++k) carrying = carrying || stress_carrying(ktac((e - 1) * slots + k));
        if (!carrying) continue;
        int32_t npi = 0;
        levint(knte, kpnte, ktype, kpgre, ie, kprop, kinte, unit, vint, lrec, npi);
        int32_t nnode = 0;
        for (int32_t s = kpnte(ie); s < kpnte(ie + 1); ++s) nnode += knte(s) != 0 ? 1 : 0;
        // Clears what the previous element left, and keeps zero the slots beyond npi and the words
        // the projection does not write.
        for (int32_t i = 1; i <= per_element; ++i) vcone(i) = 0.0;
        const FView<double> nodal = vcoel.at(int64_t{ie - 1} * cont.nsig + 1);
        // The shape values start behind the first npi values of vint, so npi must come from the
        // levint call just made for this element.
        interface_point_stresses(nodal, vint.at(npi + 1), npi, nnode,
                                 normals.at(int64_t{ie - 1} * stride + 1), vcone);
        // The target goes by interface element, the nodal values and normals by element number: if
        // element 12 is the second interface element, it reads block 12 and writes block 2.
        for (int32_t i = 1; i <= per_element; ++i) target((e - 1) * per_element + i) = vcone(i);
    }
}

} // namespace voran
