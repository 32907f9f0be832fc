// VUDI's convergence test, residual assembly and pore-pressure helpers.
#include "modules/consolidation/vudi_helpers.hpp"

#include "families/consolidation/consolidation.hpp"
#include "families/consolidation/vudi_element.hpp"
#include "fe/element_passes.hpp"
#include "fe/element_vectors.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/residual_ranges.hpp"
#include "fe/workfiles.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <cmath>
#include <vector>

namespace voran {

// One pass sums the squares of both vectors over the entries not listed, and the verdict compares
// the root of their ratio with tol. With sr = 4e-6 and sf = 4 the rate is 1e-3, which passes for
// tol = 1e-2 and fails for tol = 1e-4.
void convcp(int32_t n, FView<double> r, FView<double> ref, double tol, double &rate, int32_t iter, int32_t &conv,
            FView<int32_t> list, int32_t nlist) {
    // These presets are the answer for n below 1: rate 0 and converged.
    conv = 1;
    rate = 0.0;
    bool lost = false;
    if (n >= 1) {
        // The listed entries, marked once: the list is in increasing order
        // but need not be.
        std::vector<char> skip(std::size_t(n) + 1, 0);
        // Indices outside 1..n are ignored and a repeated one only sets its mark again.
        for (int32_t k = 1; k <= nlist; ++k)
            if (list(k) >= 1 && list(k) <= n) skip[std::size_t(list(k))] = 1;
        double sr = 0.0, sf = 0.0;
        for (int32_t i = 1; i <= n; ++i) {
            if (skip[std::size_t(i)]) continue;
            sr += r(i) * r(i);
            sf += ref(i) * ref(i);
        }
        // The threshold applies to the squared norm, so a reference norm under 1e-10 counts as
        // zero and is never divided by.
        if (sf >= 1.0e-20)
            rate = std::sqrt(sr / sf);
        else
            rate = sr < 1.0e-20 ? 0.0 : 1.0;
        // A residual that is no number converges to nothing: the step stops
        // the run as the non-linear modules stop on it (message 206).
        lost = std::isnan(sr) || std::isnan(sf);
        // Adding both sums carries the NaN into rate whichever of them holds it, so the table row
        // shows it.
        if (lost) rate = sr + sf;
    }
    // A NaN rate compares false with tol and would pass as converged, hence the separate test of
    // lost. With tol at or below 1e-10 the test is off and conv stays 1.
    if (tol > 1.0e-10 && (rate > tol || lost)) conv = 0;
    if (esexe.mexe >= 2) {
        const int32_t unit = esexe.listing_unit;
        if (iter == 1)
            fwrite(unit, "(30X,36('-'),/,30X,'! iteration   ! taux sur le residu !',/,30X,36('-'))");
        fwrite(unit, "(30X,'!',2X,I6,5X,'!',2X,E12.5,6X,'!')", iter, rate);
        if (conv == 1) fwrite(unit, "(30X,36('-'))");
    }
    // Raised last, so that conv, rate and the table row are already set when the message goes out.
    if (lost) msgerr("CONVCP", 206, 0, 9999);
}

namespace {

// An "M" element of a group whose second real property is 0 (model 25
// aside) adds nothing.
bool left_out(int32_t e) {
    // Group properties are stored group after group, ncg integers and then, in their own table,
    // ncm + nprel reals each. With ncg = 20, the model number of group 3 is word 41.
    const int32_t g = model::kpgre(e), imod = model::kprop(int64_t(g - 1) * elem.ncg + 1);
    return model::ktype(e).starts_with("M") && imod != 25 &&
           model::vprop(int64_t(g - 1) * (elem.ncm + elem.nprel) + 2) == 0.0;
}

// Element e's coordinates, frames, equations and integration block into
// the pass's arrays and the records; npi its number of points.
void localise(ResidualPass &a, int32_t e, int32_t &nnel, int32_t &ndle, int32_t &npi) {
    const int32_t ndim = codl.ndim;
    int32_t prescribed = 0;
    const std::string &type = model::ktype(e);
    cacore(model::knte, model::kpnte, e, model::vcorg, a.vcore, ndim, nnel);
    cacrep(model::knte, model::kpnte, e, model::krepn, model::vrepv, cond.nrep, ndim, crep.nrepe,
           crep.positions.view(), crep.angles.view());
    // Needs the nnel that cacore has just set, and gives the ndle that the gathering and assembly
    // loops run over.
    caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, a.kloce, prescribed, type, codl.ndln, nnel, ndle);
    levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, a.kinte, fint.unit, a.vint,
           pint.lpint, npi, a.routine);
    pint.npg = npi;
}

// The pass's DOF values of one element into vdle: u's, then the totals
// when the pass has them.
void gather_values(const ResidualPass &a, FView<int32_t> kloce, FView<double> vdle, int32_t ndle) {
    // Without gathering, vdle keeps whatever it held before; it is not cleared.
    if (a.gather <= 0) return;
    double zero = 0.0;
    const FView<double> none(&zero, 1);
    dlelem(kloce, a.u, none, vdle, ndle);
    // With ndle = 16 the totals fill words 17 to 32.
    if (a.total.size() > 0) dlelem(kloce, a.total, none, vdle.at(int64_t(ndle) + 1), ndle);
}

// The pass in element ranges (fe/residual_ranges.hpp).
bool vudi_residual_in_ranges(ResidualPass &a, FView<double> result, int32_t icod, int64_t vke_size) {
    // Describes the pass to the range loop through callbacks and returns its answer: true means
    // the whole pass is done and residw has nothing left to do. The callbacks refer to the
    // caller's pass, so the loop must not outlive this call.
    ResidualLoop loop;
    loop.work_arrays_of(a);
    loop.int_unit = fint.unit;
    loop.vke_size = vke_size;
    if (a.nstate > 0) loop.states = StateSlices{a.vplas, a.nstate, lvec.lbuf};
    loop.stress = a.stress;
    loop.nstress = a.nstress;
    loop.icod = icod;
    loop.routine = a.routine;
    loop.free = result;
    loop.left_out = left_out;
    loop.on_workers = [icod](int32_t e) {
        return vudi_pass_on_team(model::ktype(e), model::kprop.view().at(int64_t(model::kpgre(e) - 1) * elem.ncg + 1),
                                 icod);
    };
    // Gathers into the range's own arrays, not those of the pass, which the ranges would otherwise
    // share.
    loop.values = [&](RangeWork &w, int32_t) { gather_values(a, w.kloce.view(), w.vdle.view(), w.ndle); };
    loop.localise = [&a](int32_t e) {
        int32_t nnel = 0, ndle = 0, npi = 0;
        localise(a, e, nnel, ndle, npi);
    };
    return residual_in_ranges(loop);
}

} // namespace

// The pass is first offered to the range loop. If that declines, each element is localised,
// gathered and either staged for the team or called at once, and store then adds its results.
// Storing in element order keeps the floating-point sums independent of how the work was split.
void residw(ResidualPass &a, FView<double> result, int32_t keep, int32_t icod) {
    // Must come before the range loop, since the element vectors are added to what result holds.
    if (keep == 0)
        for (int32_t i = 1; i <= reso.neq; ++i) result(i) = 0.0;
    const int32_t nelt = elem.nelt;
    std::vector<double> vke(std::max<std::size_t>(1, std::size_t(asse.ndle) * std::size_t(asse.ndle)), 0.0);
    if (vudi_residual_in_ranges(a, result, icod, int64_t(vke.size()))) return;
    const FView<double> vke_view(vke.data(), int64_t(vke.size()));
    // The consolidation elements whose law writes no shared record run on
    // the team; a state kept in pages of a work file stays on this thread.
    ElementPass batch(a.routine == nullptr && lvec.npage <= 1,
                      {a.kloce, a.vcore, a.vdle, vke_view, a.vfe, a.vint, a.vcone, a.vnoli});
    // The element's vector, state and stresses, in element order.
    const auto store = [&](const ElementCall &c) {
        // Only positive equation numbers receive a term: with kloce = (5, 0, 7), vfe(1) goes to
        // equation 5, vfe(3) to equation 7 and vfe(2) is dropped.
        for (int32_t j = 1; j <= c.idle; ++j)
            if (c.kloce(j) > 0) result(c.kloce(j)) += c.vfe(j);
        if (a.nstate > 0) evlong(c.ie, nelt, lvec.npage, a.nstate, c.vlong, lvec.lbuf, a.vplas, fvec.unit);
        for (int32_t i = 1; i <= a.nstress; ++i) a.stress(int64_t(c.ie - 1) * a.nstress + i) = c.vpts(i);
    };
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t g = model::kpgre(e);
        const std::string &type = model::ktype(e);
        const bool on_team =
            batch.active() && vudi_pass_on_team(type, model::kprop.view().at(int64_t(g - 1) * elem.ncg + 1), icod);
        // An element of this thread comes after the team's before it.
        if (!on_team) batch.flush(store);
        int32_t nnel = 0, ndle = 0, npi = 0;
        localise(a, e, nnel, ndle, npi);
        // A skipped element leaves result and its rows of the state and stress tables as they
        // were.
        if (left_out(e)) continue;
        gather_values(a, a.kloce, a.vdle, ndle);
        if (a.nstate > 0) lvlong(e, lvec.npage, a.nstate, a.vnoli, lvec.lbuf, a.vplas, fvec.unit);
        // The element works on this copy, handed over as vpts, and store writes it back to the
        // same row. With nstress = 24, element 3 owns words 49 to 72.
        for (int32_t i = 1; i <= a.nstress; ++i) a.vcone(i) = a.stress(int64_t(e - 1) * a.nstress + i);
        for (int32_t i = 1; i <= ndle; ++i) a.vfe(i) = 0.0;
        // The views set below point at the pass's single set of arrays, which the next element
        // overwrites, so the call must be staged or run and stored within this turn of the loop.
        ElementCall c = group_element_call(model::knte, model::kpnte, model::kprop, model::vprop, e, g);
        c.vcore = a.vcore;
        c.kloce = a.kloce;
        c.vdle = a.vdle;
        c.vke = vke_view;
        c.vfe = a.vfe;
        c.vint = a.vint;
        c.vpts = a.vcone;
        c.vlong = a.vnoli;
        if (on_team) {
            prepare_call(c, e, nnel, ndle, type, npi, icod);
            batch.stage(c, a.kinte(2 * int64_t(e) - 1));
            if (batch.full()) batch.flush(store);
            continue;
        }
        call_element(c, a.routine, e, nnel, ndle, type, npi, icod);
        store(c);
    }
    // Elements still staged when the loop ends would otherwise never reach result.
    batch.flush(store);
}

// The slot comes from the group's own integer properties for model 10000 and from the hydraulic
// block for models 1 to 125; other models keep p = 0.
double group_water_weight(int32_t g) {
    const int32_t ncg = elem.ncg, nreal = elem.ncm + elem.nprel;
    const int32_t imod = model::kprop(int64_t(g - 1) * ncg + 1);
    int32_t p = 0;
    if (imod == 10000)
        p = model::kprop(int64_t(g - 1) * ncg + 16);
    else if (imod >= 1 && imod <= 125)
        // The first slot of the hydraulic block: rggw holds the slot after
        // the mechanical parameters, which is not the block's for the
        // orthotropic models (their plastic parameters follow the block).
        p = hydraulic_slot(codl.ndim, imod, model::kprop.at(int64_t(g - 1) * ncg + 1));
    // A weight of 0 makes both pressures in presnl zero, so such groups get no pore pressure.
    if (p < 1 || p > nreal) return 0.0;
    return model::vprop(int64_t(g - 1) * nreal + p);
}

namespace {

// kdlnc(n) counts the equations before node n. In 2D with kdlnc(n) = 12, the displacements are 13
// and 14 and the head is 15.
int32_t head_dof(int32_t n) { return model::kdlnc(n) + codl.ndim + 1; }
double elevation(int32_t n) { return model::vcorg(int64_t(codl.ndim) * n); }

} // namespace

// With gamma_w = 10, z = 2 and a v1 head of 5, p1 is 30. A v2 head of 3 gives p2 = 10 and keeps
// 30, while a v2 head of 2 gives p2 = 0 and stores 0.
void presnl(FView<double> v1, FView<double> v2, FView<double> press, int32_t nnmax) {
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const double gw = group_water_weight(model::kpgre(e));
        const int32_t first = model::kpnte(e), m = model::kpnte(e + 1) - first;
        for (int32_t k = 1; k <= m && k <= nnmax; ++k) {
            const int32_t n = model::knte(first + k - 1);
            double p = 0.0;
            // Node 0 has no coordinates or equations to look up, but its slot is still written.
            if (n > 0) {
                const double z = elevation(n);
                const double p1 = gw * v1(head_dof(n)) - gw * z, p2 = gw * v2(head_dof(n)) - gw * z;
                p = p1 < 0.0 || p2 <= 0.0 ? 0.0 : p1;
            }
            press(int64_t(e - 1) * nnmax + k) = p;
        }
    }
}

void contnl(FView<double> table, FView<double> press, int32_t nnmax, int32_t direction) {
    const double b = direction == 1 ? -1.0 : direction == 2 ? 1.0 : 0.0;
    if (b == 0.0) return;
    const int32_t c1 = cont.nsig, c2 = cont.ncomp, ndim = codl.ndim;
    // Positions of the normal stresses within a node's components: 1, 2 and 4 in 2D, 1, 2 and 3 in
    // 3D.
    const int32_t normals[2][3] = {{1, 2, 4}, {1, 2, 3}};
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t m = model::kpnte(e + 1) - model::kpnte(e);
        for (int32_t k = 1; k <= m && k <= nnmax; ++k) {
            // Stops before a node's components would run into the next element's block: with 24
            // words per element and 4 per node, k = 7 would need 28.
            if (int64_t(k) * c2 > c1) break;
            const double p = press(int64_t(e - 1) * nnmax + k);
            for (int32_t q : normals[ndim == 3 ? 1 : 0])
                if (q <= c2) table(int64_t(e - 1) * c1 + int64_t(k - 1) * c2 + q) += b * p;
        }
    }
}

// Loops over elements because pz has a slot per element node. A node shared by several elements is
// set several times, each time to the same values.
void impermcsnl(FView<double> u, FView<double> delta, FView<double> pz, FView<int32_t> kimperm, int32_t nnmax) {
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t first = model::kpnte(e), m = model::kpnte(e + 1) - first;
        for (int32_t k = 1; k <= m && k <= nnmax; ++k) {
            const int32_t n = model::knte(first + k - 1);
            if (n <= 0 || kimperm(n) != 1) continue;
            pz(int64_t(e - 1) * nnmax + k) = 0.0;
            delta(head_dof(n)) = 0.0;
            u(head_dof(n)) = elevation(n);
        }
    }
}

HeldDofs zero_pressure_heads(FView<int32_t> kimperm) {
    HeldDofs held;
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        // A node without equations is passed over, because head_dof would give it an equation
        // belonging to another node.
        if (kimperm(n) != 1 || model::kdlnc(n + 1) == model::kdlnc(n)) continue;
        // dofs and values are matched by position, so the two must grow together.
        held.dofs.push_back(head_dof(n));
        held.values.push_back(elevation(n));
    }
    return held;
}

} // namespace voran
