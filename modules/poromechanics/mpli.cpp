// Module MPLI, linear thermo-poro-elasticity in time: the mixed (P2/P1)
// elements and the second member of a time sub-step, shared with MPNL.
//
// Mixed elements are quadratic in displacement while their pressure and
// temperature unknowns are solved for at the corner nodes only: those
// unknowns of the other nodes become prescribed when the equations are
// numbered (kup2p1) and follow the corners after every solution (inp2p1).
#include "modules/poromechanics/mpli.hpp"

#include "fe/element_vectors.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "fe/localisation.hpp"
#include "fe/nodal_print.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "laws/porous/porous_media.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "model/time_lists.hpp"
#include "modules/linear/line.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace voran {

namespace {

using EdgeTable = std::array<std::pair<int32_t, int32_t>, 9>;

// Corner pairs that end the edge of each non-corner node, in element order.
constexpr EdgeTable kT6{{{1, 2}, {2, 3}, {3, 1}}};
// Node 5 lies between corners 1 and 2, node 8 between 4 and 1. The unused entries of the nine are
// value-initialised to the pair (0, 0), which inp2p1 takes as the end of the table.
constexpr EdgeTable kQ8{{{1, 2}, {2, 3}, {3, 4}, {4, 1}}};
constexpr EdgeTable kT10{{{1, 2}, {2, 3}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}};
// Nodes 7 to 9 lie on the first triangle, 10 to 12 on the edges joining the two triangles and 13
// to 15 on the second. This table fills all nine entries and has no (0, 0) end mark, so inp2p1
// also bounds its loop by the table size.
constexpr EdgeTable kP15{{{1, 2}, {2, 3}, {3, 1}, {4, 1}, {5, 2}, {6, 3}, {4, 5}, {5, 6}, {6, 4}}};

// Characters from..from+n-1 (1-based) of a type name, blank beyond its end.
std::string chars(std::string_view type, size_t from, size_t n) {
    // Starting from blanks lets a name shorter than the requested range compare as different
    // instead of throwing, as substr would when the start is past the end.
    std::string s(n, ' ');
    for (size_t k = 0; k < n; ++k)
        if (from - 1 + k < type.size()) s[k] = type[from - 1 + k];
    return s;
}

// A null result with corners = 0 means that the element has no unknowns to eliminate. Callers test
// one or the other, so both must stay in step. The shape is read from character 3 on, two
// characters in 2D and three otherwise.
const EdgeTable *p2p1_edges(std::string_view type, int32_t &corners) {
    corners = 0;
    if (ilin(type) != 1) return nullptr;
    if (codl.ndim == 2) {
        const std::string s = chars(type, 3, 2);
        // The comma expression sets corners first and then returns the table's address. The tables
        // have static storage, so the pointer stays valid for the caller.
        if (s == "T6") return corners = 3, &kT6;
        if (s == "Q8") return corners = 4, &kQ8;
    } else {
        const std::string s = chars(type, 3, 3);
        if (s == "T10") return corners = 4, &kT10;
        if (s == "P15") return corners = 6, &kP15;
    }
    return nullptr;
}

} // namespace

// Returns 0 for a type that is not a mixed element, which kup2p1 uses to skip it.
int32_t p2p1_corners(std::string_view type) {
    int32_t corners = 0;
    p2p1_edges(type, corners);
    return corners;
}

// Marks the pressure and temperature unknowns of the non-corner nodes as prescribed with value 0.
// It must run before the equations are numbered, since the flags decide which unknowns get an
// equation. The zeros are only starting values, which inp2p1 later replaces by edge averages.
void kup2p1(FView<int32_t> flags, FView<double> values, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte,
            const FArray<std::string> &ktype, const FArray<int32_t> &kdlnc) {
    const int32_t ndim = codl.ndim;
    for (int32_t i = 1; i <= elem.nelt; ++i) {
        const int32_t c = p2p1_corners(ktype(i));
        if (c == 0) continue;
        // Corners come first in an element's node list, so the others start c entries in. With
        // kpnte(i) = 11, kpnte(i + 1) = 17 and c = 3, k runs over 14, 15 and 16.
        for (int32_t k = kpnte(i) + c; k <= kpnte(i + 1) - 1; ++k) {
            const int32_t n = knte(k);
            if (n <= 0) continue;
            // A node that has displacements only gives an empty range here. A node shared by
            // several elements is marked again with the same values, which changes nothing.
            for (int32_t d = kdlnc(n) + ndim + 1; d <= kdlnc(n + 1); ++d) {
                flags(d) = 1;
                values(d) = 0.0;
            }
        }
    }
}

// Sets each eliminated unknown to the mean of the two corners ending its edge, so that the field
// stays linear along the edge. u must already hold the new solution and p the prescribed corner
// values, because the corner values are gathered from both. kloce and vdle are work arrays
// overwritten for each element.
void inp2p1(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<std::string> &ktype,
            const FArray<int32_t> &kdlnc, FView<double> p, const FArray<int32_t> &kneq, FView<double> u,
            FView<int32_t> kloce, FView<double> vdle) {
    const int32_t ndim = codl.ndim;
    for (int32_t i = 1; i <= elem.nelt; ++i) {
        int32_t c = 0;
        const EdgeTable *edges = p2p1_edges(ktype(i), c);
        if (edges == nullptr) continue;
        int32_t prescribed = 0, nnel = 0, ndle = 0;
        caloce(knte, kpnte, i, kdlnc, kneq, kloce, prescribed, ktype(i), codl.ndln, nnel, ndle);
        dlelem(kloce, u, p, vdle, ndle);
        const int32_t nd = jddl(ktype(i));
        if (nnel <= c) continue;
        // Non-corner node j uses table entry j - c - 1, so the table order must match the
        // element's node order. For a T6, node 4 is the first entry and takes corners 1 and 2.
        for (int32_t j = c + 1; j <= nnel && j - c <= int32_t(edges->size()); ++j) {
            const auto [a, b] = (*edges)[size_t(j - c - 1)];
            if (a == 0) break;
            for (int32_t l = ndim + 1; l <= nd; ++l) {
                // Only a negative number points into p, at position -e; an unknown with its own
                // equation, or with number 0, is left alone. Corner values of 2 and 4 give 3 at
                // the node between them.
                const int32_t e = kloce((j - 1) * nd + l);
                if (e < 0) p(-int64_t(e)) = 0.5 * vdle((a - 1) * nd + l) + 0.5 * vdle((b - 1) * nd + l);
            }
        }
    }
}

// Sums over the elements the vector that their routine returns for option icod, and leaves it by
// equation number in result. It clears ndlt words first, so result must be that long even when
// there are fewer equations, and earlier contents are lost.
void mumpli(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FView<double> p_total, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
            FView<int32_t> kinte, const Fint &fint_record, FView<double> vlong, int32_t nstate,
            FView<double> u_total, FView<double> u_incr, FView<double> p_incr, FView<double> vcore,
            FView<int32_t> kloce, FView<double> vke, FView<double> vfe, FView<double> vint, FView<double> vnoli,
            FView<double> vdle, FView<double> result, int32_t icod, ElementRoutine routine) {
    const int32_t ncg = elem.ncg, ncm = elem.ncm, nprel = elem.nprel;
    for (int32_t d = 1; d <= codl.ndlt; ++d) result(d) = 0.0;
    // The integration data last read may belong to another pass.
    typea.name = std::string(8, ' ');
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = kpgre(e);
        const std::string &type = ktype(e);
        int32_t nnel = 0, ndle = 0, prescribed = 0, npi = 0;
        caloce(knte, kpnte, e, kdlnc, kneq, kloce, prescribed, type, codl.ndln, nnel, ndle);
        levint(knte, kpnte, ktype, kpgre, e, kprop, kinte, fint_record.unit, vint, pint.lpint, npi, routine);
        cacore(knte, kpnte, e, vcorg, vcore, codl.ndim, nnel);
        cacrep(knte, kpnte, e, krepn, vrepv, cond.nrep, codl.ndim, crep.nrepe, crep.positions.view(),
               crep.angles.view());
        // The element receives two fields in one array: the increments in words 1 to ndle, the
        // totals from ndle + 1 on. vdle therefore needs twice the element's unknowns, and swapping
        // the halves would change what the routine computes.
        dlelem(kloce, u_incr, p_incr, vdle, ndle);
        dlelem(kloce, u_total, p_total, vdle.at(int64_t(ndle) + 1), ndle);
        if (nstate > 0) lvlong(e, lvec.npage, nstate, vnoli, lvec.lbuf, vlong, fvec.unit);
        ElementCall c;
        c.kprop = kprop.at(int64_t(g - 1) * ncg + 1);
        c.nodes = knte.at(kpnte(e));
        // A group's real properties are ncm words followed by nprel words, and the routine gets a
        // separate pointer to each part.
        const int64_t real_props = int64_t(g - 1) * (ncm + nprel);
        c.vprel = vprop.at(real_props + 1);
        c.vpree = vprop.at(real_props + ncm + 1);
        c.vcore = vcore;
        c.kloce = kloce;
        c.vdle = vdle;
        c.vke = vke;
        c.vfe = vfe;
        c.vint = vint;
        c.vlong = vnoli;
        call_element(c, routine, e, nnel, ndle, type, npi, icod);
        // Negative numbers mark prescribed unknowns, which have no row in result. They are zeroed
        // only after the element call, since the gathering above needs them to reach the
        // prescribed values. caloce fills kloce afresh for the next element.
        for (int32_t k = 1; k <= ndle; ++k)
            if (kloce(k) < 0) kloce(k) = 0;
        asf(kloce, result, vfe, ndle);
    }
}

// Builds the second member of a sub-step in vfg from up to four parts: the start-of-step state,
// the code-88 vector, the nodal loads and the prescribed increments. Each part is first formed in
// vtrav and then added, so a part must reach vfg before the next one overwrites vtrav.
void mbremp(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq, FView<int64_t> kld,
            FArray<int32_t> &knemm, FView<int32_t> kinte, const Fint &fint_record, FView<int32_t> keb,
            FView<double> vlong, int32_t nstate, FView<double> u_total, FView<double> p_total, FView<double> u_incr,
            FView<double> p_incr, FView<int32_t> kloce, FView<double> vcore, FView<double> vke, FView<double> vfe,
            FView<double> vdle, FView<double> vint, FView<double> vcone, FView<double> vnoli, FView<double> vkgd,
            FView<double> vkgs, FView<double> vkgi, FView<double> load_total, FView<double> load_incr,
            FView<double> vfg, FView<double> vtrav, ElementRoutine routine) {
    const int32_t neq = reso.neq, ndim = codl.ndim;
    const double dt = pas.dt, theta = pas.theta;
    const auto sum_of = [&](int32_t icod) {
        mumpli(vcorg, knte, kpnte, ktype, kpgre, kprop, vprop, kdlnc, p_total, krepn, vrepv, kneq, kinte,
               fint_record, vlong, nstate, u_total, u_incr, p_incr, vcore, kloce, vke, vfe, vint, vnoli, vdle, vtrav,
               icod, routine);
    };
    // The start-of-step state: the family applies its code-61 matrix to the
    // total field minus the increment field.
    sum_of(61);
    // This first part is assigned, not added, which clears whatever vfg held from an earlier
    // sub-step. It has to stay ahead of the additions.
    for (int32_t i = 1; i <= neq; ++i) vfg(i) = vtrav(i);

    if (cchar.nchar > 0) {
        if (poids.load_case > 0) {
            sum_of(88);
            for (int32_t i = 1; i <= neq; ++i) vfg(i) += vtrav(i);
        }
        // Displacement rows take the load increment; flow rows the load
        // weighted over the sub-step, -DT (theta F(t) + (1 - theta) F(tprev)).
        for (int32_t i = 1; i <= neq; ++i) vtrav(i) = 0.0;
        // load_total is the load at the end of the sub-step and load_incr its change, so total -
        // (1 - theta) * increment is the weighted load. With dt = 2, theta = 0.5, total 10 and
        // increment 4, the previous load is 6, the weighted one 8 and the row gets -16.
        for (int32_t n = 1; n <= codl.nnt; ++n)
            for (int32_t d = kdlnc(n) + 1; d <= kdlnc(n + 1); ++d) {
                const int32_t e = kneq(d);
                if (e <= 0) continue;
                if (d - kdlnc(n) <= ndim)
                    vtrav(e) = load_incr(e);
                else
                    vtrav(e) = -dt * (load_total(e) - (1.0 - theta) * load_incr(e));
            }
        for (int32_t i = 1; i <= neq; ++i) vfg(i) += vtrav(i);
    }

    // Without prescribed values that are not zero the columns would contribute nothing, so the
    // pass over all elements is skipped.
    if (condt.nset > 0 && cond.nclnz != 0) {
        // Mode 2 of the skyline assembly clears vtrav and subtracts the
        // sub-step matrix columns times the prescribed increments.
        assem(vcorg, knte, kpnte, ktype, kpgre, kprop, vprop, kdlnc, p_incr, krepn, vrepv, kneq, kld, knemm, kinte,
              keb, vlong, nstate, vcone, 0, u_incr, p_incr, 0, fint_record, 0, 1, 0, 1, 2, kloce, vcore, vke, vfe,
              vdle, vint, vcone, vnoli, vkgd, vkgs, vkgi, vtrav, 2, routine);
        for (int32_t i = 1; i <= neq; ++i) vfg(i) += vtrav(i);
    }
}

// ---- Driver ---------------------------------------------------------------

namespace mpli_m {
// Called on both the normal and the failing end of blmpli. After an early failure, or without
// conditions or loads, some of these arrays were not allocated in this run, so deallocate has to
// accept that. A new work array of the module belongs in one of these lists.
void release() {
    for (FArray<double> *a : {&vtemps, &vcond, &vft, &vut, &vui, &vpt, &vpi, &vfg, &vdimi, &vck, &vkgs, &vkgd, &vkgi,
                              &vcoel, &vcone, &vcore, &vke, &vfe, &vdle, &vint, &vnoli, &vtrav})
        a->deallocate();
    for (FArray<int32_t> *a : {&ksre, &keb, &kpb, &kloce, &kinte, &ktrav}) a->deallocate();
    tabsp.deallocate();
}
} // namespace mpli_m

// Numbers the model's equations with the eliminations of a mixed element rule added to the user's
// conditions. The order is fixed: confku writes the conditions, rule marks the eliminated
// unknowns, and konfig turns the flags into kneq, the skyline pointers and vdimp.
void number_coupled_equations(MixedElementRule rule) {
    const int32_t ndlt = codl.ndlt;
    alloc_m::motabe(model::kneq, std::max(ndlt, 1));
    // vdimp is passed to konfig in every case, so it gets one word even when nothing is
    // prescribed.
    if (!model::vdimp.allocated()) model::vdimp.allocate(1);
    FArray<int32_t> flags(std::max(ndlt, 1)), none_i;
    FArray<double> values(std::max(ndlt, 1)), none_r;
    flags.fill(0);
    values.fill(0.0);
    if (condt.nset > 0) confku(flags, values, none_i, none_r);
    // Since rule runs after confku, an unknown that it eliminates loses any value the user
    // prescribed there.
    rule(flags.view(), values.view(), model::knte, model::kpnte, model::ktype, model::kdlnc);
    // konfig writes one value per prescribed degree of freedom, the
    // eliminations included, even without any condition set.
    bool prescribed = condt.nset > 0;
    // The scan stops at the first flag and is needed only without condition sets, where the rule
    // alone may have prescribed unknowns. vdimp then gets ndlt words, enough if every degree of
    // freedom were prescribed.
    for (int32_t d = 1; d <= ndlt && !prescribed; ++d) prescribed = flags(d) != 0;
    if (prescribed) alloc_m::motabr(model::vdimp, std::max(ndlt, 1));
    // The product is formed in 64 bits because nodes times unknowns per node can exceed 32 bits on
    // a large model.
    FArray<int32_t> scratch(std::max<int64_t>(int64_t{codl.nnt} * codl.ndln, 1));
    konfig(model::knte, model::kpnte, model::kdlnc, flags, values, model::kneq, model::kld, model::knemm, scratch,
           model::vdimp);
}

namespace {

constexpr const char *kDriver = "BLMPLI";

// Sizes follow the model and the number of time values. cont.nsig must already have its final
// value, since the element result arrays are sized from it here; blmpli raises it just before.
void allocate_mpli_arrays(int32_t npas1) {
    using namespace mpli_m;
    const int64_t m = asse.ndle, nelt = elem.nelt, nnt = codl.nnt, ndlt = codl.ndlt, n1 = npas1;
    const int64_t c1 = cont.nsig, c2 = cont.ncomp, ncl = condt.nset, nchar = cchar.nchar;
    // vtemps, the time table, is read by the driver before the others.
    if (ncl > 0) fresh_array(vcond, 2 * n1 * ncl);
    // Two words per time value for each load, and likewise for each condition set above. Without
    // loads the array stays unallocated.
    if (nchar > 0) fresh_array(vft, 2 * n1 * nchar);
    fresh_array(ksre, n1);
    ksre.fill(1);
    for (FArray<double> *a : {&vut, &vui, &vpt, &vpi, &vfg, &vdimi, &vck, &vkgd}) fresh_array(*a, ndlt);
    fresh_array(keb, 501);
    fresh_array(kpb, 500);
    fresh_array(vcoel, c1 * nelt);
    fresh_array(vcone, c1);
    fresh_array(kloce, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vke, 2 * m * m);
    fresh_array(vfe, m);
    // Two halves, the increments and the totals that mumpli gathers side by side.
    fresh_array(vdle, 2 * m);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    const int64_t props = int64_t{elem.ngrpe} * (int64_t{elem.ncm} + elem.nprel);
    fresh_array(tabsp, 10000 + std::max({props, c1 * nelt, ndlt}));
    // vtrav is scratch for several uses, so it takes the largest of their sizes. The ndlt term
    // covers mumpli, which clears that many words whatever the number of equations.
    fresh_array(vtrav, std::max({c2 * nnt, c1 * nelt, ndlt, 2 * n1}));
    fresh_array(ktrav, std::max({nelt, ndlt, ncl * n1}));
}

void open_mpli_work_files() {
    close_units_of_the_previous_module();
    fictrv(3, frigi.unit1);
    fictrv(3, frigi.unit2);
    // Records needed to hold lpint words, rounded up by the added 1. With lpint = 1000 and ndir =
    // 256 this gives 3 + 1 = 4; an exact multiple such as 512 gives 3, one more than needed.
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    // Unit 0 stands for a file that is not open. With no element types none is opened, and
    // close_mpli_work_files skips it.
    fint.unit = 0;
    if (fint.nrect > 0) fictrv(3, fint.unit);
}

void close_mpli_work_files() {
    for (int32_t *unit : {&frigi.unit1, &frigi.unit2, &fint.unit})
        if (*unit != 0) ficclo(*unit);
}

} // namespace

void blmpli() {
    // MPLI solves on the skyline whatever solver an earlier module chose.
    const SkylineSolverScope skyline;
    // Its coupled numbering and the size of its element results are its
    // own: the next module finds the model as this one found it.
    const ModelNumberingScope numbering;
    const ElementResultsSizeScope results_size;
    aftimo("TITMODMPLI", "MPLI", 4, 1);
    if (typex.value == 1) sores1("MPLI", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    // The numbering comes before the allocations and the block split, because gesma1 reads the
    // skyline pointers kld that it produces.
    number_coupled_equations(kup2p1);

    const RecordPlace header{"MPLI"};
    int32_t mexe = 0, npas1 = 0;
    read_values(header, "INDICATEUR MEXE", mexe);
    esexe.mexe = mexe;
    read_values(header, "NPAS1", npas1);
    // Without one time value there is no time table to step through.
    if (npas1 < 1) ervali(kDriver, "NPAS1", npas1);
    check_step_count("MPLI", kDriver, "NPAS1", npas1);
    // Time values bound the steps, so 5 values make 4 steps and a single value makes none.
    mpli.npas = npas1 - 1;
    afflbl(2);
    afvali("PARAMNPAS1", npas1, 55, 11);
    afvali("NOMBRDEPAS", mpli.npas, 55, 11);
    afflbl(1);

    // The element results hold every point's components.
    cont.nsig = std::max(cont.nsig, pint.npg_max * cont.ncomp);
    // From here on arrays and work files exist, so an error must free both before it leaves.
    // Earlier errors need only the scope objects above, whose destructors restore the model and
    // the solver choice.
    try {
        read_time_table("MPLI", kDriver, mpli_m::vtemps, npas1);
        allocate_mpli_arrays(npas1);
        // keb and kpb are allocated with 501 and 500 words for this limit, so the three numbers
        // must change together.
        matrix.nbloc = 500;
        gesma1(1, 2, model::kld.view(), mpli_m::keb.view(), mpli_m::kpb.view(), matrix.nbloc);
        open_mpli_work_files();
        // A matrix in one block needs room for that block only; with several blocks two are held
        // in memory at once. The size is read after gesma1 has split the matrix.
        fresh_array(mpli_m::vkgs, matrix.nbloc == 1 ? int64_t{matrix.lbloc} : 2 * int64_t{matrix.lbloc});
        fresh_array(mpli_m::vkgi, 1);
        fresh_array(mpli_m::vnoli, 1);
        exmpli(npas1);
        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit1, frigi.unit2, 0, 0, 0);
    } catch (...) {
        close_mpli_work_files();
        mpli_m::release();
        // Rethrows the same exception once files and arrays are released, so the caller still sees
        // the original error.
        throw;
    }
    // The normal end repeats the clean-up of the catch block, so a resource added to one path must
    // be added to the other.
    close_mpli_work_files();
    mpli_m::release();
}

} // namespace voran
