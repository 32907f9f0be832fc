// PROB's results of an increment and its reaction curves.
//
// soprob writes the displacements, the element values and the settled
// states of the interface points on the sequential results file and hands
// the same values to the group writers of the direct-access results file;
// soreac computes the reactions at the prescribed degrees of freedom from
// the element forces and writes them there too; somrec sums them over the
// reaction groups of option REA into the groups' text files and, at the last
// increment, gathers those files into the summary file.
//
// The group writers read the groups of the data file: PROB's random
// distribution gives further elements groups of their own (NGEXT in all,
// model::kpgre and the extended properties), so the writers get the base
// group of every element (kpgre0) and the properties (whose first NGRINI
// groups are those of the data file) as explicit arrays, with NGRPE set to
// NGRINI for the time of each call and restored after it.  The contact
// blocks take the settled states group by group (etatco reads them so),
// while the sequential record keeps them in element order.
#include "modules/concrete/probabilistic/prob.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "fe/local_frames.hpp"
#include "fe/localisation.hpp"
#include "fe/nodal_print.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/fortio/fatal.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "modules/concrete/probabilistic/prob_walk.hpp"
#include "output/group_index.hpp"
#include "output/group_results.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace voran {

namespace {

// NGRPE is the number of groups of the data file while it lives.
class BaseGroupCount {
  public:
    BaseGroupCount() : saved_(elem.ngrpe) { elem.ngrpe = grini.ngrini; }
    ~BaseGroupCount() { elem.ngrpe = saved_; }
    BaseGroupCount(const BaseGroupCount &) = delete;
    BaseGroupCount &operator=(const BaseGroupCount &) = delete;

  private:
    int32_t saved_;
};

void title_record(std::string_view title) {
    BigEndianWriter w;
    w.put_text(title, 40);
    resu_record(w.bytes());
}

// A failed read or write on a file of the reaction groups ends the run as
// the file layer ends it.
[[noreturn]] void rea_file_fault(int32_t unit, const char *what) {
    fortio_fatal(std::string("cannot ") + what + " unit " + std::to_string(unit) + " (" + io_file_name(unit) + ")");
}

// The states etatco takes: h per element of the active interface groups
// (NGRPE of them), group by group, each group's elements in increasing
// order; an interface element's are its first h settled states (the walk
// gives NPC per interface element in element order), 0 past NPC and for an
// element that is not an interface.
FArray<int32_t> contact_states_by_group(FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kprop,
                                        FView<int32_t> settled) {
    const int32_t nelt = elem.nelt, ngrpe = elem.ngrpe, ncg = elem.ncg, npc = tact2.word(1);
    const int32_t h = codl.ndim == 2 ? 3 : 9;
    std::vector<int64_t> first_point(static_cast<std::size_t>(nelt) + 1, -1);
    prob_walk::for_each_interface(ktype, [&](int32_t ie, const prob_walk::Offsets &o) {
        first_point[static_cast<std::size_t>(ie)] = o.point;
    });
    const GroupIndex index = group_element_index(kpgre, nelt, ngrpe);
    std::vector<int32_t> states;
    for (int32_t g = 1; g <= ngrpe; ++g) {
        const int32_t first = index.first_element(g);
        if (first == 0 || family_of_type(ktype(first), "ETATCO") != 6) continue;
        if (kprop(int64_t{g - 1} * ncg + ncg - 1) == 0) continue;
        for (std::size_t j = 0; j < index.size_of(g); ++j) {
            const int64_t at = first_point[static_cast<std::size_t>(index.elements_of(g)[j])];
            for (int32_t k = 1; k <= h; ++k) states.push_back(at >= 0 && k <= npc ? settled(at + k) : 0);
        }
    }
    FArray<int32_t> out(std::max<int64_t>(static_cast<int64_t>(states.size()), 1));
    for (std::size_t k = 0; k < states.size(); ++k) out(static_cast<int64_t>(k) + 1) = states[k];
    return out;
}

} // namespace

void soprob(FView<double> vutc, FView<double> vdim2, FView<double> vcoel, FView<int32_t> kneq, FView<double> vtrav,
            FView<int32_t> ktac, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kdlnc,
            int32_t nincr, int32_t incr, FView<int32_t> knte, FView<int32_t> kpnte,
            FView<std::string> ktype, FView<int32_t> kpgre0, FView<int32_t> kprop, [[maybe_unused]] FView<double> vprop,
            FView<int32_t> ktrav, FView<float> tabsp) {
    const int32_t ndlt = codl.ndlt, nelt = elem.nelt;
    const int32_t npc = tact2.word(1), nfd = tact2.word(12);
    const int64_t npts = int64_t{npc} * nfd, ncoel = int64_t{cont.nsig} * nelt;
    // The writers read only the integer properties of the groups.
    const GroupArrays base{knte, kpnte, ktype, kpgre0, kprop, kdlnc.view()};

    if (incr < 2) {
        resu_int_record(nincr);
        resu_int_record(nfd);
    }
    for (int32_t i = 1; i <= ndlt; ++i) {
        const int32_t k = kneq(i);
        vtrav(i) = k > 0 ? vutc(k) : k < 0 ? vdim2(-k) : 0.0;
    }
    if (cond.nrep != 0) trafor(vtrav, krepn, vrepv, kdlnc, codl, 2);
    resu_real_table("DEPLA", vtrav, ndlt);
    {
        const BaseGroupCount scope;
        pargrp(base, vtrav, tabsp, ktrav, 0, 1);
    }

    resu_real_table("CONTR", ncoel > 0 ? vcoel : FView<double>(), static_cast<int32_t>(ncoel));
    {
        const BaseGroupCount scope;
        siggrp(base, vcoel, tabsp, 1);
    }

    // The settled states, second half of ktac, in interface order.
    const FView<int32_t> settled = npts > 0 ? ktac.at(npts + 1) : FView<int32_t>();
    resu_int_table("E_TACT", settled, static_cast<int32_t>(npts));
    {
        const BaseGroupCount scope;
        FArray<int32_t> states = contact_states_by_group(ktype, kpgre0, kprop, settled);
        etatco(ktype, kpgre0, kprop, states.view(), ktrav, tabsp);
    }
}

void soreac(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FView<double> vdim2, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
            FView<int32_t> kinte, FView<double> vutc, FView<double> vtrav, FView<double> vcore, FView<int32_t> kloce,
            FView<double> vke, FView<double> vfe, FView<double> vint, FView<double> vdle, FView<double> vpj,
            ElementRoutine routine) {
    const int32_t nelt = elem.nelt, ndim = codl.ndim, nnt = codl.nnt, ndlt = codl.ndlt;
    for (int32_t i = 1; i <= cond.nclt; ++i) vpj(i) = 0.0;
    // The integration data are loaded afresh.
    typea.name = std::string(8, ' ');
    double point_value = 0.0;
    for (int32_t e = 1; e <= nelt; ++e) {
        eletyp.name = ktype(e);
        int32_t nnel = 0, ndle = 0, prescribed = 0, npi = 0;
        caloce(knte, kpnte, e, kdlnc, kneq, kloce, prescribed, ktype(e), codl.ndln, nnel, ndle);
        levint(knte, kpnte, ktype, kpgre, e, kprop, kinte, fint.unit, vint, pint.lpint, npi, routine);
        if (prescribed == 0) continue;
        cacore(knte, kpnte, e, vcorg, vcore, ndim, nnel);
        cacrep(knte, kpnte, e, krepn, vrepv, cond.nrep, ndim, crep.nrepe, crep.positions.view(), crep.angles.view());
        dlelem(kloce, vutc, vdim2, vdle, ndle);
        // K u with the properties of the element's own group.
        ElementCall call = group_element_call(knte, kpnte, kprop, vprop, e, kpgre(e));
        call.vcore = vcore;
        call.kloce = kloce;
        call.vdle = vdle;
        call.vke = vke;
        call.vfe = vfe;
        call.vint = vint;
        call.vpts = FView<double>(&point_value, 1);
        call_element(call, routine, e, nnel, ndle, ktype(e), npi, linh.value == 1 ? 624 : 6);
        // Only the prescribed degrees of freedom collect, at their index.
        for (int32_t k = 1; k <= ndle; ++k) kloce(k) = kloce(k) > 0 ? 0 : -kloce(k);
        asf(kloce, vpj, vfe, ndle);
    }
    for (int32_t i = 1; i <= ndlt; ++i)
        if (kneq(i) < 0) vpj(-kneq(i)) -= vtrav(i);

    title_record("REAC");
    auto prescribed_dof = [&](int32_t n) {
        for (int32_t i = kdlnc(n) + 1; i <= kdlnc(n + 1); ++i)
            if (kneq(i) < 0) return true;
        return false;
    };
    int32_t nnr = 0;
    for (int32_t n = 1; n <= nnt; ++n) nnr += prescribed_dof(n) ? 1 : 0;
    resu_int_record(nnr);
    if (nnr == 0) return;
    // Reactions as computed: a node with a local frame keeps its local axes.
    for (int32_t n = 1; n <= nnt; ++n) {
        if (!prescribed_dof(n)) continue;
        BigEndianWriter pairs;
        int32_t k = 0;
        for (int32_t j = 1; j <= kdlnc(n + 1) - kdlnc(n); ++j) {
            const int32_t q = kneq(kdlnc(n) + j);
            if (q >= 0) continue;
            pairs.put_i4(j);
            pairs.put_r4(to_real4(vpj(-q)));
            ++k;
        }
        BigEndianWriter head;
        head.put_i4(n);
        head.put_i4(k);
        resu_record(head.bytes());
        resu_record(pairs.bytes());
    }
}

void forces_of_solid_stresses(ElementCall &c) {
    if ((c.icod == 6 || c.icod == 624) && prob_walk::solid_type(c.type)) {
        c.vpts = prob_m::vcoel.at(int64_t{c.ie - 1} * cont.nsig + 1);
        c.icod = 553;
    }
    libele(c);
}

void somrec(FView<int32_t> kneq, FView<int32_t> kdlnc, FView<double> vcorg, FView<double> vpj, FView<double> vdim2,
            int32_t incr, int32_t nincr, int32_t nrea) {
    const int32_t nnt = codl.nnt, ndim = codl.ndim;
    for (int32_t g = 1; g <= nrea; ++g) {
        const int32_t mddl = rea2.mddl(g), nat = rea2.nat(g);
        const double x1 = rea3.cx(1, g), y1 = rea3.cy(1, g);
        double dx = 0.0, dy = 0.0, xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
        if (nat == 2) {
            const double x2 = rea3.cx(2, g), y2 = rea3.cy(2, g);
            dx = x2 - x1;
            dy = y2 - y1;
            xmin = std::min(x1, x2);
            xmax = std::max(x1, x2);
            ymin = std::min(y1, y2);
            ymax = std::max(y1, y2);
        }
        double sum = 0.0, depl = 0.0;
        for (int32_t n = 1; n <= nnt; ++n) {
            // A node may carry more or fewer degrees of freedom than NDIM.
            if (mddl > kdlnc(n + 1) - kdlnc(n)) continue;
            const int32_t k = kneq(kdlnc(n) + mddl);
            if (k >= 0) continue;
            const double x = vcorg(int64_t{n - 1} * ndim + 1), y = vcorg(int64_t{n - 1} * ndim + 2);
            bool match = false;
            if (nat == 1) {
                match = std::fabs(x - x1) < 0.001 && std::fabs(y - y1) < 0.001;
            } else if (nat == 2) {
                match = std::fabs((y - y1) * dx - (x - x1) * dy) <= 1e-6 &&
                        ((x >= xmin && x <= xmax) || xmax - xmin <= 1e-6) &&
                        ((y >= ymin && y <= ymax) || ymax - ymin <= 1e-6);
            }
            if (!match) continue;
            sum += vpj(-k);
            depl = vdim2(-k);
        }
        const int32_t unit = rea1.unit(g);
        if (lwrite(unit, static_cast<float>(depl), static_cast<float>(sum)) != 0) rea_file_fault(unit, "write on");
    }
    if (incr != nincr) return;
    const int32_t summary = rea1.unit(11);
    if (lwrite(summary, nrea, nincr) != 0) rea_file_fault(summary, "write on");
    for (int32_t g = 1; g <= nrea; ++g) {
        if (lwrite(summary, rea2.mddl(g)) != 0) rea_file_fault(summary, "write on");
        const int32_t unit = rea1.unit(g);
        if (io_rewind(unit) != IO_OK) rea_file_fault(unit, "rewind");
        for (int32_t i = 1; i <= nincr; ++i) {
            double depl = 0.0, sum = 0.0;
            if (lread(unit, depl, sum) != 0) rea_file_fault(unit, "read from");
            if (lwrite(summary, depl, sum) != 0) rea_file_fault(summary, "write on");
        }
    }
}

} // namespace voran
