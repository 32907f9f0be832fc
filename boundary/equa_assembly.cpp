// The coupled system of the integral-equation method: rows of a kernel
// point (calocy), nodal normals (vecnor), frames of the secondary unknowns
// (cacred) and of an element matrix (charef), the coincidence table
// (calos), and the assembly assef with askeq, modfeq and asfeq.
#include "boundary/equa_assembly.hpp"

#include "boundary/boundary_elements.hpp"
#include "boundary/equa_element.hpp"

#include "fe/dense_products.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/local_frames.hpp"
#include "fe/localisation.hpp"
#include "fe/mesh_queries.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/workfiles.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "records/boundary.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace equa_element {

// Builds the coupled system kernel point by kernel point: assef pairs each point with the boundary
// elements connected to its group, has the element routine compute the point's rows, and adds them
// to the skyline matrix and the second member. For each pair gather localises the element, calos
// finds shared nodes and give_kernel_data hands over the kernel properties before the call. The
// helpers communicate through the EquaWork buffers and through records such as rgdt, rgny, crep
// and cred, so their order matters. Normals must exist before a point's geometry is loaded, and
// calocy must set the row count before asfeq uses it.
bool boundary_type(const std::string &type) { return !type.empty() && type[0] == 'F'; }

// kcgg is stored row by row, one row of ngrpe entries per kernel group: with ngrpe = 3, kernel
// group 2 and element group 1 are entry 4.
bool connected(int32_t g, int32_t ge) { return equa_m::kcgg(int64_t(g - 1) * elem.ngrpe + ge) != 0; }

// Overwrites the tail of the element group's own properties, since the element routine receives
// only that group's tables. It must therefore run again before each call, as the same element
// group may serve several kernel groups. With ncm = 20, reals 16 to 20 are copied.
void give_kernel_data(int32_t ge, int32_t g) {
    const int64_t ncg = elem.ncg, ncm = elem.ncm, reals = ncm + elem.nprel;
    for (int64_t p = (3 * ncm) / 4 + 1; p <= ncm; ++p)
        model::vprop((ge - 1) * reals + p) = equa_m::vprny((g - 1) * reals + p);
    // The last two integers of the group are left as they are: with ncg = 20, entries 11 to 18 are
    // copied.
    for (int64_t p = ncg / 2 + 1; p <= ncg - 2; ++p) model::kprop((ge - 1) * ncg + p) = equa_m::kprny((g - 1) * ncg + p);
}

namespace {

// The nodal frames of every element, gathered once for a pass over the
// kernel points (each element is visited once per kernel point): the
// frames of element e are entries first[e - 1] to first[e] - 1.
struct ElementFrames {
    bool built = false;
    std::vector<int32_t> first, positions;
    // One angle per frame in the plane and two in space, in the order of positions.
    std::vector<double> angles;
};
ElementFrames element_frames;

} // namespace

// Appends the frames element by element and closes each with the running total, so first ends with
// nelt + 1 entries and an element without frames has two equal bounds. assef calls it at its start
// so that the stored frames follow the current model.
void gather_frames() {
    ElementFrames &f = element_frames;
    f.built = true;
    f.first.assign(1, 0);
    f.positions.clear();
    f.angles.clear();
    const int32_t ndim = codl.ndim, per = ndim == 3 ? 2 : 1;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        cacrep(model::knte, model::kpnte, e, model::krepn, model::vrepv, cond.nrep, ndim, crep.nrepe,
               crep.positions.view(), crep.angles.view());
        for (int32_t j = 1; j <= crep.nrepe; ++j) {
            f.positions.push_back(crep.positions(j));
            for (int32_t a = 1; a <= per; ++a) f.angles.push_back(crep.angles(per * (j - 1) + a));
        }
        f.first.push_back(static_cast<int32_t>(f.positions.size()));
    }
    // crep served as scratch space here; clearing its count keeps the last element's frames from
    // being taken for those of another.
    crep.nrepe = 0;
}

// Leaves in kloce the ndle primal markers followed by the ndle secondary ones. The space behind
// them is where assef puts the coincidence table.
void gather(int32_t e, EquaWork &w, int32_t &nnel, int32_t &ndle) {
    const int32_t ndim = codl.ndim;
    cacore(model::knte, model::kpnte, e, model::vcorg, w.vcore.view(), ndim, nnel);
    rgdt.nnel = nnel;
    const ElementFrames &f = element_frames;
    // The stored frames are used only if their bounds fit the current number of elements;
    // otherwise they are read from the model directly. The test does not look at the frames
    // themselves, so a change to them calls for gather_frames again.
    if (f.built && int64_t(f.first.size()) == int64_t(elem.nelt) + 1) {
        const int32_t per = ndim == 3 ? 2 : 1, from = f.first[size_t(e - 1)], to = f.first[size_t(e)];
        crep.nrepe = to - from;
        for (int32_t j = 1; j <= crep.nrepe; ++j) {
            crep.positions(j) = f.positions[size_t(from + j - 1)];
            for (int32_t a = 1; a <= per; ++a)
                crep.angles(per * (j - 1) + a) = f.angles[size_t(per * (from + j - 1) + a - 1)];
        }
    } else {
        cacrep(model::knte, model::kpnte, e, model::krepn, model::vrepv, cond.nrep, ndim, crep.nrepe,
               crep.positions.view(), crep.angles.view());
    }
    // cacred changes rgdt.nnel, which is why the node count is set again at the end of this
    // function.
    cacred(e);
    int32_t prescribed = 0, nnel2 = 0, ndle2 = 0;
    caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, w.kloce.view(), prescribed, model::ktype(e),
           codl.ndln, nnel, ndle);
    rgdt.ndle = ndle;
    caloce(equa_m::kdte, model::kpnte, e, equa_m::kdldc, equa_m::kdeq, w.kloce.at(int64_t(ndle) + 1), prescribed,
           model::ktype(e), codl.ndln, nnel2, ndle2);
    rgdt.nnel = nnel;
}

// The action is chosen by rgdt.icod, which the caller must set beforehand. kloce and vdle are
// arguments because vecnor passes a single local node number where assef passes the equation
// markers.
void call(int32_t e, EquaWork &w, int32_t nnel, int32_t ndle, int32_t npi, FView<int32_t> kloce, FView<double> vdle) {
    ElementCall c = group_element_call(model::knte, model::kpnte, model::kprop, model::vprop, e, model::kpgre(e));
    c.vcore = w.vcore.view();
    c.kloce = kloce;
    c.vdle = vdle;
    c.vke = w.vke.view();
    c.vfe = w.vfe.view();
    c.vint = w.vint.view();
    call_element(c, nullptr, e, nnel, ndle, model::ktype(e), npi, rgdt.icod);
}

// Stores the point's coordinates behind room for elem.nnel element nodes, and its normals behind
// room for nnny more: with ndim = 3, nnel = 8 and nnny = 4 they start at entries 25 and 37. gather
// rewrites only the front of vcore, so both parts last through the element loop.
void kernel_point_geometry(int32_t m, EquaWork &w) {
    const int32_t ndim = codl.ndim;
    const int64_t at_nodes = int64_t(ndim) * elem.nnel + 1;
    const int64_t at_normals = int64_t(ndim) * (elem.nnel + noya.nnny) + 1;
    int32_t n = 0;
    cacore(equa_m::knty, equa_m::kpnty, m, model::vcorg, w.vcore.at(at_nodes), ndim, n);
    // The normals are picked from w.vnor just as coordinates are from the model, so vecnor must
    // already have run for this point's group.
    cacore(equa_m::knty, equa_m::kpnty, m, w.vnor, w.vcore.at(at_normals), ndim, n);
}

void print_values(FView<double> v, int64_t first, int64_t last) {
    FItems items;
    for (int64_t k = first; k <= last; ++k) items.emplace_back(v(k));
    if (!items.empty()) fwrite_items(esexe.listing_unit, "(5X,10E12.5)", items);
}

} // namespace equa_element

using namespace equa_element;

int64_t kernel_rows_place() { return int64_t(elem.nnel) + 2 * int64_t(asse.ndle) + 1; }

// Non-positive markers are kept in rows, so that row r still belongs to component r of the point.
// The flag stays 0 when none of the equations is free, and assef then skips the point.
void calocy(int32_t m, FView<int32_t> rows, int32_t &flag) {
    rgny.nps = 0;
    rgny.ndly = 0;
    flag = 0;
    int32_t n = 0;
    for (int32_t d = equa_m::kdlyc(m) + 1; d <= equa_m::kdlyc(m + 1); ++d) {
        rows(++n) = equa_m::kyeq(d);
        if (equa_m::kyeq(d) > 0) flag = 1;
    }
    rgny.ndly = n;
    int32_t nodes = 0;
    for (int32_t k = equa_m::kpnty(m); k < equa_m::kpnty(m + 1); ++k)
        if (equa_m::knty(k) != 0) ++nodes;
    if (nodes > 0) rgny.nps = nodes;
}

// Adds up what the connected boundary elements return at each node and scales the sum to length 1:
// contributions (1, 0) and (0, 1) give about (0.707, 0.707). rgdt.icod must be 3 on entry, as
// assef arranges. The front of vcore is used as scratch space.
void vecnor(EquaWork &w, int32_t g) {
    const int32_t nnt = codl.nnt, nelt = elem.nelt, ndim = codl.ndim;
    typea.name = std::string(8, ' ');
    for (int64_t k = 1; k <= int64_t(ndim) * nnt; ++k) w.vnor(k) = 0.0;
    // The elements of each node, in increasing element number.
    const int64_t entries = std::max<int64_t>(model::kpnte(nelt + 1) - 1, 1);
    FArray<int32_t> klist(entries), kpoin(int64_t(nnt) + 2);
    iknteg(model::knte, model::kpnte, klist.view(), kpoin.view(), model::kpgre, nnt, nelt, 0);
    std::vector<double> sum(static_cast<std::size_t>(ndim));
    int32_t one[1] = {0};
    for (int32_t i = 1; i <= nnt; ++i) {
        std::fill(sum.begin(), sum.end(), 0.0);
        int32_t n = 0, previous = 0;
        for (int32_t k = kpoin(i); k < kpoin(i + 1); ++k) {
            const int32_t e = klist(k);
            // The list is in element order, so an element that holds the node twice appears twice
            // in a row and is counted once.
            if (e == previous) continue;
            previous = e;
            if (!boundary_type(model::ktype(e)) || !connected(g, model::kpgre(e))) continue;
            int32_t q = 0;
            for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s)
                if (model::knte(s) == i) {
                    q = s - model::kpnte(e) + 1;
                    break;
                }
            if (q == 0) continue;
            ++n;
            int32_t nnel = 0, npi = 0;
            cacore(model::knte, model::kpnte, e, model::vcorg, w.vcore.view(), ndim, nnel);
            rgdt.nnel = nnel;
            levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, w.kinte.view(), fint.unit,
                   w.vint.view(), pint.lpint, npi);
            // For this call kloce carries the local number of the node, and the ndim components
            // come back at the start of vdle.
            one[0] = q;
            call(e, w, nnel, 0, npi, FView<int32_t>(one, 1), w.vdle.view());
            for (int32_t c = 1; c <= ndim; ++c) sum[static_cast<std::size_t>(c - 1)] += w.vdle(c);
        }
        if (n == 0) continue;
        double norm = 0.0;
        for (double v : sum) norm += v * v;
        norm = std::sqrt(norm);
        // Contributions that cancel out have no direction; the node keeps the zero vector set at
        // the start.
        if (norm < 1e-20) continue;
        for (int32_t c = 1; c <= ndim; ++c) w.vnor(int64_t(i - 1) * ndim + c) = sum[static_cast<std::size_t>(c - 1)] / norm;
    }
}

namespace {

// The frame changes of the secondary unknowns by connectivity slot, built
// again whenever their count or their table changes.
struct SlotFrames {
    int32_t count = -1;
    const int32_t *table = nullptr;
    // The frames of slot s are entries first[s] to first[s + 1] - 1. Both lists start empty, so
    // the first call always builds them.
    std::vector<int32_t> first, entries;
};
SlotFrames slot_frames;

const SlotFrames &frames_by_slot() {
    const int32_t k = chaf.nrep, nnt = codl.nnt;
    const int64_t ndt = std::max<int64_t>(model::kpnte(elem.nelt + 1) - 1, 0);
    SlotFrames &f = slot_frames;
    // The table is recognised by its address, its number of frames and the number of slots, not by
    // its contents.
    if (f.count == k && f.table == model::krepn.data() && int64_t(f.first.size()) == ndt + 2) return f;
    f.count = k;
    f.table = model::krepn.data();
    f.first.assign(static_cast<std::size_t>(ndt + 2), 0);
    f.entries.assign(static_cast<std::size_t>(std::max(k, 0)), 0);
    std::vector<int32_t> slots(static_cast<std::size_t>(std::max(k, 0)), 0);
    // A counting sort by slot. Frames on slots 2, 1, 2 with ndt = 3 give first = 0, 0, 1, 3, 3 and
    // entries = 2, 1, 3, so slot 2 finds frames 1 and 3 in their original order.
    for (int32_t j = 1; j <= k; ++j) {
        const int32_t s = model::krepn(int64_t(nnt) + j);
        slots[static_cast<std::size_t>(j - 1)] = s;
        // Slots outside the connectivity are ignored here and again when entries are placed, so
        // that both passes agree.
        if (s >= 1 && s <= ndt) ++f.first[static_cast<std::size_t>(s + 1)];
    }
    for (int64_t s = 1; s <= ndt + 1; ++s) f.first[static_cast<std::size_t>(s)] += f.first[static_cast<std::size_t>(s - 1)];
    // A moving copy of the starts, since first itself must stay intact for the lookups.
    std::vector<int32_t> next(f.first.begin(), f.first.end());
    for (int32_t j = 1; j <= k; ++j) {
        const int32_t s = slots[static_cast<std::size_t>(j - 1)];
        if (s >= 1 && s <= ndt) f.entries[static_cast<std::size_t>(next[static_cast<std::size_t>(s)]++)] = j;
    }
    return f;
}

} // namespace

// Collects the frames of the secondary unknowns of element e into cred, and leaves the number of
// occupied slots in rgdt.nnel when there is at least one. With no frames at all it returns early
// and leaves rgdt.nnel alone.
void cacred(int32_t e) {
    cred.count = 0;
    const int32_t k = chaf.nrep;
    if (k == 0) return;
    const int32_t nnt = codl.nnt, ndim = codl.ndim;
    // The angles of the nodal frames come first in vrepv, one per node in the plane and two in
    // space.
    const int64_t angles = int64_t(nnt) * (ndim - 1);
    const SlotFrames &f = frames_by_slot();
    rgdt.nnel = 0;
    int32_t r = 0, n = 0;
    for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s) {
        if (model::knte(s) == 0) continue;
        // Positions count occupied slots only: for nodes 5, 0, 7 the frame of node 7 has position
        // 2.
        ++r;
        for (int32_t q = f.first[static_cast<std::size_t>(s)]; q < f.first[static_cast<std::size_t>(s + 1)]; ++q) {
            const int32_t j = f.entries[static_cast<std::size_t>(q)];
            // An element takes at most 27 frames; further ones are left out.
            if (n >= 27) break;
            ++n;
            cred.positions(n) = r;
            if (ndim == 3) {
                cred.angles(2 * n - 1) = model::vrepv(angles + 2 * (j - 1) + 1);
                cred.angles(2 * n) = model::vrepv(angles + 2 * (j - 1) + 2);
            } else {
                cred.angles(n) = model::vrepv(angles + j);
            }
        }
    }
    if (r > 0) rgdt.nnel = r;
    if (n > 0) cred.count = n;
}

namespace {

// The rotation P of frame node j (n x n, n returned): a scalar unknown of a
// plane model turns by its sign only.
int32_t frame_rotation(double (&p)[9], const FArray<double> &angles, int32_t j, int32_t nr, int32_t ndim) {
    // The single entry -1 makes the 1 x 1 product a change of sign, and the returned 1 makes the
    // callers step through the unknowns one per node.
    if (nr == 1 && ndim == 2) {
        p[0] = -1.0;
        return 1;
    }
    if (ndim == 3)
        calp(FView<double>(p, 9), angles(2 * j - 1), -angles(2 * j), 3);
    else
        calp(FView<double>(p, 9), angles(j), 0.0, 2);
    return ndim;
}

} // namespace

// Replaces each row of the nr x ndle matrix by its product with P, touching only the columns of
// nodes that have a frame. Source 1 takes the frames of the primal unknowns from crep, any other
// value those of the secondary ones from cred, so gather must have filled the records for this
// element.
void charef(FView<double> a, int32_t ndle, int32_t nr, int32_t ndim, int32_t source) {
    const int32_t count = source == 1 ? crep.nrepe : cred.count;
    if (count == 0) return;
    const FArray<int32_t> &positions = source == 1 ? crep.positions : cred.positions;
    const FArray<double> &angles = source == 1 ? crep.angles : cred.angles;
    double p[9], b[9], bp[9];
    for (int32_t j = 1; j <= count; ++j) {
        const int32_t n = frame_rotation(p, angles, j, nr, ndim);
        // The columns of the frame node's unknowns, row by row: their
        // values on the global axes are P times those on the node's axes.
        const int64_t first = int64_t(positions(j) - 1) * n;
        // For a node at position 3 with n = 2, first is 4 and columns 5 and 6 of each row are
        // turned.
        for (int32_t r = 1; r <= nr; ++r) {
            for (int32_t c = 1; c <= n; ++c) b[c - 1] = a(int64_t(r - 1) * ndle + first + c);
            // bp (1 x n) = b (1 x n) P (n x n).
            opmat(FView<double>(bp, 9), FView<double>(b, 9), FView<double>(p, 9), 1, n, n, 1, 1);
            for (int32_t c = 1; c <= n; ++c) a(int64_t(r - 1) * ndle + first + c) = bp[c - 1];
        }
    }
}

void frame_values(FView<double> v, int32_t nr, int32_t ndim, int32_t source) {
    const int32_t count = source == 1 ? crep.nrepe : cred.count;
    if (count == 0) return;
    const FArray<int32_t> &positions = source == 1 ? crep.positions : cred.positions;
    const FArray<double> &angles = source == 1 ? crep.angles : cred.angles;
    double p[9], b[9], pb[9];
    for (int32_t j = 1; j <= count; ++j) {
        // The rotation of charef, so that the values and the turned columns
        // of the matrices stay one system.
        const int32_t n = frame_rotation(p, angles, j, nr, ndim);
        const int64_t first = int64_t(positions(j) - 1) * n;
        // The values are copied out first because the product is written back to the same places.
        for (int32_t c = 1; c <= n; ++c) b[c - 1] = v(first + c);
        // pb (n x 1) = P (n x n) b (n x 1).
        opmat(FView<double>(pb, 9), FView<double>(p, 9), FView<double>(b, 9), n, 1, n, n, 1);
        for (int32_t c = 1; c <= n; ++c) v(first + c) = pb[c - 1];
    }
}

// table(a) is the rank, among the point's occupied nodes, of the one that element node a coincides
// with, or 0. Element nodes 4, 9, 6 against point nodes 9, 0, 4 give 2, 1, 0 and nps = 2.
void calos(int32_t e, int32_t m, FView<int32_t> table) {
    rgny.nps = 0;
    const int32_t first = model::kpnte(e), n = model::kpnte(e + 1) - first;
    for (int32_t a = 1; a <= n; ++a) table(a) = 0;
    int32_t k = 0;
    for (int32_t q = equa_m::kpnty(m); q < equa_m::kpnty(m + 1); ++q) {
        const int32_t v = equa_m::knty(q);
        if (v == 0) continue;
        ++k;
        for (int32_t a = 1; a <= n; ++a)
            if (model::knte(first + a - 1) == v) table(a) = k;
    }
    if (k > 0) rgny.nps = k;
}

// Adds the terms whose equations lie in the block jmin to jmax: the diagonal into vkgd, the upper
// triangle by columns into vkgs and the lower by rows into vkgi, both on the profile kld. With kld
// = 1, 1, 2, 4 and jmin = 1, the term (2, 3) goes to entry 3 and (1, 3) to entry 2 of vkgs.
void askeq(int32_t ndle, int32_t jmin, int32_t jmax, FView<int32_t> markers, int32_t nr, FView<int32_t> rows,
           FView<int64_t> kld, FView<double> a, FView<double> vkgs, FView<double> vkgd, FView<double> vkgi) {
    // Makes the addresses relative to the block, whose first term is entry 1 of the buffers.
    const int64_t off = kld(jmin) - 1;
    for (int32_t r = 1; r <= nr; ++r) {
        const int32_t i = rows(r);
        if (i <= 0) continue;
        for (int32_t c = 1; c <= ndle; ++c) {
            const int32_t j = markers(c);
            if (j <= 0) continue;
            const double v = a(int64_t(r - 1) * ndle + c);
            if (i == j) {
                // vkgd covers the whole system and is addressed without the offset. The range test
                // is still needed, or the term would be added once for each block the element
                // touches.
                if (j >= jmin && j <= jmax) vkgd(i) += v;
            } else if (i < j) {
                if (j >= jmin && j <= jmax) vkgs(kld(j + 1) - (j - i) - off) += v;
            } else {
                // A lower term belongs to the block of its row, as an upper one belongs to that of
                // its column.
                if (i >= jmin && i <= jmax) vkgi(kld(i + 1) - (i - j) - off) += v;
            }
        }
    }
}

// Moves the prescribed unknowns to the second member: a coefficient 3 on a prescribed value 2
// takes 6 off the row. The marker -k points to entry k of vdimp, for primal and secondary unknowns
// alike.
void modfeq(int32_t ndle, FView<int32_t> markers, int32_t nr, FView<int32_t> rows, FView<double> vdimp,
            FView<double> a, FView<double> vfg) {
    for (int32_t r = 1; r <= nr; ++r) {
        const int32_t i = rows(r);
        if (i <= 0) continue;
        for (int32_t c = 1; c <= ndle; ++c)
            if (markers(c) < 0) vfg(i) -= a(int64_t(r - 1) * ndle + c) * vdimp(-markers(c));
    }
}

void asfeq(FView<int32_t> rows, FView<double> vfg, FView<double> vfe) {
    // The row count comes from the record that calocy filled for the current point.
    for (int32_t r = 1; r <= rgny.ndly; ++r)
        if (rows(r) > 0) vfg(rows(r)) += vfe(r);
}

void assef(EquaWork &w, int32_t unit, int32_t nbloc, int32_t lbloc, int32_t nrec, int32_t iflag) {
    assef(w, unit, nbloc, lbloc, nrec, iflag, model::vdimp.view());
}

// iflag 0 builds the matrix, 2 the second member and 1 both. Blocks are handled two at a time, so
// that one evaluation of an element can serve both. The caller supplies known, indexed like
// model::vdimp, and so can use other prescribed values.
void assef(EquaWork &w, int32_t unit, int32_t nbloc, int32_t lbloc, int32_t nrec, int32_t iflag,
           FView<double> known) {
    const int32_t neq = reso.neq, nyt = noya.nyt, nelt = elem.nelt, listing = esexe.listing_unit;
    const int32_t icod = rgdt.icod;
    const FView<int64_t> kld = model::kld.view();
    const FView<int32_t> rows = w.kloce.at(kernel_rows_place());
    typea.name = std::string(8, ' ');
    gather_frames();
    if (iflag == 1 || iflag == 2)
        for (int32_t i = 1; i <= neq; ++i) w.vfg(i) = 0.0;
    if (iflag == 0 || iflag == 1)
        for (int32_t i = 1; i <= neq; ++i) w.vkgd(i) = 0.0;
    const int64_t second_place = int64_t(lbloc) + 1;
    // Three blocks take two passes: blocks 1 and 2 together, then block 3 alone.
    for (int32_t b = 1; b <= nbloc; b += 2) {
        if (iflag != 2) {
            const int64_t terms = nbloc == 1 ? lbloc : 2 * int64_t(lbloc);
            for (int64_t k = 1; k <= terms; ++k) {
                w.vkgs(k) = 0.0;
                w.vkgi(k) = 0.0;
            }
        }
        const int32_t jmin1 = w.keb(b), jmax1 = w.keb(b + 1) - 1;
        const bool second = b + 1 <= nbloc;
        // Without a second block its range repeats the first, so the overlap test below needs no
        // special case.
        const int32_t jmin2 = second ? w.keb(b + 1) : jmin1, jmax2 = second ? w.keb(b + 2) - 1 : jmax1;
        int32_t previous_group = 0;
        for (int32_t m = 1; m <= nyt; ++m) {
            const int32_t g = equa_m::kpgry(m);
            // Normals depend on the group only through its connected elements, so they are rebuilt
            // just when the group changes from one point to the next. icod is 3 for that time and
            // then returns to the caller's value.
            if (m == 1 || g != previous_group) {
                rgdt.icod = 3;
                vecnor(w, g);
                rgdt.icod = icod;
            }
            previous_group = g;
            kernel_point_geometry(m, w);
            int32_t flag = 0;
            calocy(m, rows, flag);
            if (flag == 0) continue;
            const int32_t nr = rgny.ndly;
            for (int32_t e = 1; e <= nelt; ++e) {
                const int32_t ge = model::kpgre(e);
                if (!boundary_type(model::ktype(e)) || !connected(g, ge)) continue;
                int32_t nnel = 0, ndle = 0;
                gather(e, w, nnel, ndle);
                // lo and hi span the free equations of the rows and of both sets of unknowns.
                // Starting from neq and 0, they are narrowed to the markers actually found.
                int32_t lo = neq, hi = 0;
                for (int32_t r = 1; r <= nr; ++r)
                    if (rows(r) > 0) {
                        lo = std::min(lo, rows(r));
                        hi = std::max(hi, rows(r));
                    }
                for (int32_t c = 1; c <= 2 * ndle; ++c)
                    if (w.kloce(c) > 0) {
                        lo = std::min(lo, w.kloce(c));
                        hi = std::max(hi, w.kloce(c));
                    }
                // Pairs that cannot reach the current blocks are skipped before the integration.
                // The first pass takes every pair when a second member is wanted, because it is
                // assembled in that pass alone.
                if (!((lo <= jmax2 && hi >= jmin1) || (b == 1 && iflag != 0))) continue;
                calos(e, m, w.kloce.at(2 * int64_t(ndle) + 1));
                int32_t npi = 0;
                levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, w.kinte.view(),
                       fint.unit, w.vint.view(), pint.lpint, npi);
                give_kernel_data(ge, g);
                const int64_t size = int64_t(nr) * ndle;
                // vke holds two nr x ndle matrices, primal first: with nr = 2 and ndle = 8 the
                // secondary one starts at entry 17. Both are cleared because the buffer still
                // holds the previous pair.
                for (int64_t k = 1; k <= 2 * size; ++k) w.vke(k) = 0.0;
                for (int32_t r = 1; r <= nr; ++r) w.vfe(r) = 0.0;
                call(e, w, nnel, ndle, npi, w.kloce.view(), w.vdle.view());
                const FView<double> first = w.vke.view(), other = w.vke.at(size + 1);
                const FView<int32_t> primal = w.kloce.view(), secondary = w.kloce.at(int64_t(ndle) + 1);
                if (esdbg.mdbg > 12) {
                    fwrite(listing, "(//,10X,'NOYAU:',I5,'  MATRICE ELEMENTAIRE, ELEMENT:',I5,'  ICOD=',I3,/)", m, e,
                           rgdt.icod);
                    print_values(w.vke.view(), 1, size);
                    print_values(w.vke.view(), size + 1, 2 * size);
                    fwrite(listing, "(//,21X,'  SECOND MEMBRE ELEMENTAIRE:',/)");
                    print_values(w.vfe.view(), 1, nr);
                }
                // Restricted to the first pass, since later passes evaluate some pairs again and
                // would add their terms twice.
                if (iflag != 0 && b == 1) {
                    asfeq(rows, w.vfg.view(), w.vfe.view());
                    modfeq(ndle, primal, nr, rows, known, first, w.vfg.view());
                    modfeq(ndle, secondary, nr, rows, known, other, w.vfg.view());
                }
                if (iflag == 2) continue;
                if (lo <= jmax1 && hi >= jmin1) {
                    askeq(ndle, jmin1, jmax1, primal, nr, rows, kld, first, w.vkgs.view(), w.vkgd.view(),
                          w.vkgi.view());
                    askeq(ndle, jmin1, jmax1, secondary, nr, rows, kld, other, w.vkgs.view(), w.vkgd.view(),
                          w.vkgi.view());
                }
                // The second block goes to the upper half of the same buffers, while the diagonal
                // is shared.
                if (second && lo <= jmax2 && hi >= jmin2) {
                    askeq(ndle, jmin2, jmax2, primal, nr, rows, kld, first, w.vkgs.at(second_place), w.vkgd.view(),
                          w.vkgi.at(second_place));
                    askeq(ndle, jmin2, jmax2, secondary, nr, rows, kld, other, w.vkgs.at(second_place),
                          w.vkgd.view(), w.vkgi.at(second_place));
                }
            }
        }
        // The second member is complete after one pass over the pairs, whatever the number of
        // blocks.
        if (iflag == 2) break;
        if (nbloc > 1) {
            // Each block takes two stretches of nrec records, upper triangle then lower: with nrec
            // = 10, block 1 starts at records 1 and 11, block 2 at 21 and 31, block 3 at 41 and
            // 51. A single block stays in memory.
            ecrit(unit, (2 * b - 2) * nrec + 1, w.vkgs.view(), lbloc);
            ecrit(unit, (2 * b - 1) * nrec + 1, w.vkgi.view(), lbloc);
            if (second) {
                ecrit(unit, 2 * b * nrec + 1, w.vkgs.at(second_place), lbloc);
                ecrit(unit, (2 * b + 1) * nrec + 1, w.vkgi.at(second_place), lbloc);
            }
        }
        if (esdbg.mdbg > 11) {
            for (int32_t k = 0; k < (second ? 2 : 1); ++k) {
                const int64_t from = k == 0 ? 1 : second_place;
                fwrite(listing, "(//,10X,'BLOC DU TRIANGLE SUPERIEUR DE KG N0:',I5,/)", b + k);
                print_values(w.vkgs.view(), from, from + lbloc - 1);
                fwrite(listing, "(//,10X,'BLOC DU TRIANGLE INFERIEUR DE KG N0:',I5,/)", b + k);
                print_values(w.vkgi.view(), from, from + lbloc - 1);
            }
        }
    }
    if (esdbg.mdbg >= 11) {
        if (iflag == 0 || iflag == 1) {
            fwrite(listing, "(//,10X,'DIAGONALE DE KG',/)");
            print_values(w.vkgd.view(), 1, neq);
        }
        if (iflag == 1 || iflag == 2) {
            fwrite(listing, "(//,10X,'SECOND MEMBRE',/)");
            print_values(w.vfg.view(), 1, neq);
        }
    }
    rgdt.icod = icod;
}

} // namespace voran
