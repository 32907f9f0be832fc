// Result sets of the contact modules, written after the increment's
// header: blocks of the sequential results file (when enabled) and the
// datasets of the direct-access results file.  Displacements by degree of
// freedom in the global axes, element stresses, the nodal norm of the
// plastic strains (TCNL) and the settled state codes of the interface
// points ("E_TACT", "2D State of contact" or "3D State of contact").
#include "modules/nonlinear/contact.hpp"
#include "modules/nonlinear/tact.hpp"

#include "fe/element_vectors.hpp"
#include "fe/local_frames.hpp"
#include "fe/nodal_print.hpp"
#include "fe/result_loops.hpp"
#include "kernel/messages.hpp"
#include "output/group_index.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <vector>

namespace voran {

namespace {

// Size of one block of point codes: slots per interface element times the number of interface
// elements. The code array holds two such blocks one after the other, and contact_states reads the
// second.
int64_t point_slots() { return int64_t{tact2.word(1)} * tact2.word(12); }

void module_head(int32_t nincr, int32_t incr) {
    // The counts go out once, ahead of the first increment's blocks, and only when the sequential
    // file is enabled.
    if (incr >= 2 || fadres.ipresu != 1) return;
    resu_int_record(nincr);
    resu_int_record(tact2.word(12));
}

// vdep(i) = the total displacement of a free degree of freedom, the
// prescribed value of a prescribed one, in the global axes.
void dof_vector(FView<double> vut, FView<double> vdep) {
    for (int32_t i = 1; i <= codl.ndlt; ++i) {
        // The sign of the equation number chooses the source: 12 takes vut(12), -3 takes the
        // prescribed value vdimp(3), and 0 gives 0.0.
        const int32_t k = model::kneq(i);
        vdep(i) = k > 0 ? vut(k) : k < 0 ? model::vdimp(-k) : 0.0;
    }
    // Works in place on the filled vector, so it has to follow the loop.
    if (cond.nrep > 0) trafor(vdep, model::krepn, model::vrepv, model::kdlnc, codl, 2);
}

// Overwrites vdep, and hands tabsp and ktrav to pargrp as work space; the caller must not need
// their contents afterwards.
void displacements(FView<double> vut, FView<double> vdep, FView<float> tabsp, FView<int32_t> ktrav) {
    dof_vector(vut, vdep);
    if (fadres.ipresu == 1) resu_real_table("DEPLA", vdep, codl.ndlt);
    pargrp(vdep, tabsp, ktrav, 0, 1);
}

void element_values(FView<double> values, FView<float> tabsp, std::string_view block, int32_t kind) {
    const int64_t nsc = int64_t{cont.nsig} * elem.nelt;
    if (fadres.ipresu == 1) resu_real_table(block, values, static_cast<int32_t>(nsc));
    siggrp(values, tabsp, kind);
}

// "E_TACT" in element order, then etatco, which takes the codes of the
// interface elements of active groups group by group.
void contact_states(FView<int32_t> ktac) {
    const int64_t n = point_slots();
    const int32_t h = tact2.word(1);
    if (fadres.ipresu == 1) resu_int_table("E_TACT", ktac.at(n + 1), static_cast<int32_t>(n));
    // Rank of each element among the interface elements, 0 for any other. If elements 2 and 5 are
    // the interfaces, their ranks are 1 and 2, and the codes of element 5 start at n + h + 1.
    std::vector<int64_t> rank(static_cast<std::size_t>(elem.nelt) + 1, 0);
    int64_t e = 0;
    for (int32_t ie = 1; ie <= elem.nelt; ++ie)
        if (is_interface(model::ktype(ie))) rank[static_cast<std::size_t>(ie)] = ++e;
    FArray<int32_t> states(std::max<int64_t>(n, 1)), work(std::max<int64_t>(n, 1));
    // Advances only for codes that are taken, so the skipped groups leave no gap in states.
    int64_t next = 0;
    const GroupIndex index = group_element_index(model::kpgre.view(), elem.nelt, elem.ngrpe);
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        // Word ncg - 1 of the group's properties is its activity flag: with ncg = 10, group 3 is
        // tested at word 29.
        if (model::kprop(int64_t{g - 1} * elem.ncg + elem.ncg - 1) == 0) continue;
        for (std::size_t j = 0; j < index.size_of(g); ++j) {
            const int64_t r = rank[static_cast<std::size_t>(index.elements_of(g)[j])];
            if (r == 0) continue;
            for (int32_t k = 1; k <= h; ++k) states(++next) = ktac(n + (r - 1) * h + k);
        }
    }
    FArray<float> buffer(std::max<int64_t>(n, 1));
    etatco(model::ktype.view(), model::kpgre.view(), model::kprop.view(), states.view(), work.view(), buffer.view());
}

void nodal_plastic_norm(FView<double> vplas, FView<double> v, FView<int32_t> k, FView<float> tabsp,
                        std::string_view routine) {
    const int32_t nnt = codl.nnt;
    plastic_norm(vplas, v, k, routine);
    if (fadres.ipresu == 1) resu_real_table("DEF_PLA", v, nnt);
    for (int32_t i = 1; i <= nnt; ++i) tabsp(i) = static_cast<float>(v(i));
    ecrano(tabsp, nnt, nnt, 1);
}

} // namespace

void sotact(int32_t nincr, int32_t incr) {
    using namespace tact_m;
    module_head(nincr, incr);
    displacements(vut.view(), vtrav.view(), tabsp.view(), ktrav.view());
    element_values(vcoel.view(), tabsp.view(), "CONTR", 1);
    contact_states(ktac.view());
}

// On entry vtrav must hold the element stresses. vdep serves twice, for the displacements and then
// for the nodal norm, so the displacements have to be written first.
void sotcnl(FView<double> vtrav, FView<double> vplas, FView<double> vut, FView<double> vdep, FView<int32_t> ktac,
            FView<int32_t> ktrav, FView<float> tabsp, int32_t nincr, int32_t incr) {
    module_head(nincr, incr);
    displacements(vut, vdep, tabsp, ktrav);
    element_values(vtrav, tabsp, "CONTR", 1);
    // For this kind the set ends here, with neither plastic norm nor state codes.
    if (stok.kind == 3) return;
    nodal_plastic_norm(vplas, vdep, ktrav, tabsp, "SOTCNL");
    contact_states(ktac);
}

void sordpl(ContactWork &w, FView<int32_t> kinte2, FView<double> vut, FView<double> vplas, FView<double> vtrav,
            FView<int32_t> ktrav, FView<int32_t> ktac, FView<float> tabsp) {
    const int32_t nce = cont.nsig, pv = pinl.value;
    // Gathers the second run of nce values from each state vector. With nce = 4 and pv = 20,
    // element 3 reads from vplas(45) into vtrav(9).
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t i = 1; i <= nce; ++i)
            vtrav(int64_t{e - 1} * nce + i) = vplas(int64_t{e - 1} * pv + nce + i);
    FArray<double> none(1);
    rgdt.icod = 72;
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte2, vut, vplas, pv,
          fint.unit2, w.kloce, w.vcore, w.vdle, w.vint, w.vcone, w.vnoli, vtrav, none.view(), 0, rgdt.icod);
    // Must come before the nodal norm, which reuses vtrav as its result vector.
    element_values(vtrav, tabsp, "DEFPL", 3);
    nodal_plastic_norm(vplas, vtrav, ktrav, tabsp, "SORDPL");
    contact_states(ktac);
}

// Averages at each node over the elements that contribute there, with k as the counter: values
// 0.2, 0.4 and 0 give 0.3, not 0.2.
void plastic_norm(FView<double> vplas, FView<double> v, FView<int32_t> k, std::string_view routine) {
    const int32_t nnt = codl.nnt, nce = cont.nsig, pv = pinl.value;
    for (int32_t n = 1; n <= nnt; ++n) {
        v(n) = 0.0;
        k(n) = 0;
    }
    // The element's state vector, sized from its length.
    FArray<double> slice(std::max(pv, 1));
    const double smallest = static_cast<double>(1e-20f);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t first = model::kpnte(e), m = model::kpnte(e + 1) - first;
        // A state vector holds two runs of nce values, then one value per element node; 8 nodes
        // with nce = 4 need 16 words.
        if (m + 2 * nce > pv) ertblo(routine, "VE", m + 2 * nce, pv);
        // Fetched through lvlong because the state vectors may be paged on fvec.unit, in which
        // case vplas holds one page and cannot be indexed by element.
        lvlong(e, lvec.npage, pv, slice.view(), lvec.lbuf, vplas, fvec.unit);
        for (int32_t j = 1; j <= m; ++j) {
            const int32_t node = model::knte(first + j - 1);
            // An empty place in the connectivity has no node to receive a value.
            if (node == 0) continue;
            const double value = slice(2 * nce + j);
            if (value < smallest) continue;
            ++k(node);
            v(node) += value;
        }
    }
    // Nodes without a contribution keep 0 and are not divided.
    for (int32_t n = 1; n <= nnt; ++n)
        if (k(n) != 0) v(n) /= k(n);
}

} // namespace voran
