// Post-processing of the linear modules (LINE, VEVU, LINH): per load case the
// nodal solution, the element results, the reactions and one result set of
// the results files; the reactions (K u - f at the prescribed degrees of
// freedom) and the result writers solin1 and soline.
#include "modules/linear/line.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/local_frames.hpp"
#include "fe/localisation.hpp"
#include "fe/mesh_queries.hpp"
#include "fe/nodal_print.hpp"
#include "fe/recovery.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shell_result_loop.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/sorting_random.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbers.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "modules/diffusion/diffusion_services.hpp"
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
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

// kneq carries two numberings in one sign: a positive entry points into vsol, a negative one into
// vdimp. With kneq = (1, -1, 2), vsol = (5, 7) and vdimp = (0.2), vnod becomes (5, 0.2, 7). vnod
// must not share storage with vsol: here the write of vnod(2) would destroy vsol(2) before i = 3
// reads it.
void complete_nodal_vector(FView<double> vsol, FView<double> vdimp, FView<int32_t> kneq, FView<double> vnod,
                           int32_t ndlt) {
    for (int32_t i = 1; i <= ndlt; ++i) {
        const int32_t k = kneq(i);
        vnod(i) = k > 0 ? vsol(k) : k < 0 ? vdimp(-k) : 0.0;
    }
}

// ndlmx is the row width of vrea2, and s tells solin1 how many leading values of each row to keep;
// s never exceeds ndlmx in this table. The dimension takes part from three degrees of freedom on,
// so a 3D model with two per node still gets the 2D label.
bool reaction_label(int32_t ndlmx, int32_t ndim, ThirdDof third, std::string &label, int32_t &s) {
    std::string_view t;
    if (ndlmx == 1) {
        // One degree of freedom a node (springs of one component): its
        // reaction alone, whatever the dimension.
        t = "1D Reactions";
        s = 1;
    } else if (ndlmx == 2) {
        t = "2D Reactions";
        s = 2;
    } else if (ndlmx == 3 && ndim == 3) {
        t = "3D Reactions";
        s = 3;
    } else if ((ndlmx == 4 || ndlmx == 5) && ndim == 3) {
        // Four or five per node: the 3D nodes of the coupled families
        // (displacements, then a head, a pressure or a pressure and a
        // temperature), whose forces and the flow at the first field are
        // kept, as in the plane; nodes whose fourth unknown is not a field's
        // (or of both kinds) keep their three forces alone.
        if (third == ThirdDof::FieldUnknown) {
            t = "3D Reactions with flow";
            s = 4;
        } else {
            t = "3D Reactions";
            s = 3;
        }
    } else if ((ndlmx == 3 || ndlmx == 4) && ndim == 2) {
        // The third degree of freedom of a plane node: the rotation of the
        // beams (and of the bars and beams with friction: u, v, rotation,
        // slip), whose reaction is a moment, or the head or pressure of the
        // coupled families, whose reaction is a flow; nodes of both kinds
        // keep their two forces alone.
        if (third == ThirdDof::Mixed) {
            // One label serves the whole dataset, so a third component that is a moment at some
            // nodes and a flow at others cannot be named and is dropped.
            t = "2D Reactions";
            s = 2;
        } else {
            t = third == ThirdDof::Rotation ? "2D Reactions with moment" : "2D Reactions with flow";
            s = 3;
        }
    } else if ((ndlmx == 6 || ndlmx == 7) && ndim == 3) {
        // A seventh degree of freedom is left out here, which agrees with reacv4: it stores at
        // most six components a node.
        t = "3D Reactions with moments";
        s = 6;
    } else {
        // For example five degrees of freedom a node in the plane. label and s keep the caller's
        // values, so they may be used only after a true return.
        return false;
    }
    label = std::string(t);
    label.resize(50, ' ');
    return true;
}

// Each node gets a bit mask of the kinds of elements meeting it, and the masks of the listed nodes
// are then combined. The list must hold valid node numbers up to NNT, since they index the mask
// table directly.
ThirdDof third_dof_of_nodes(FView<int32_t> nodes, int32_t count) {
    // A node's degrees of freedom beyond the dimension are those of the
    // elements that carry more than NDIM a node: a field's nodal unknown for
    // the continua (heads, pressures, temperatures), a rotation otherwise.
    const int32_t ndim = codl.ndim;
    std::vector<unsigned char> kind(static_cast<std::size_t>(codl.nnt) + 1, 0); // 1 rotation, 2 field, 3 both
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string &type = model::ktype(e);
        if (jddl(type) <= ndim) continue;
        int32_t ifam = 0, ierr = 0, continuum = 0, beam_shell = 0, bar = 0;
        family(type, ifam, ierr);
        // A type that family does not recognise leaves continuum at 0, and so counts as a
        // rotation.
        if (ierr == 0) family_indicators(ifam, continuum, beam_shell, bar);
        const unsigned char k = continuum == 1 ? 2 : 1;
        for (int32_t p = model::kpnte(e); p < model::kpnte(e + 1); ++p) {
            const int32_t n = model::knte(p);
            if (n > 0) kind[static_cast<std::size_t>(n)] |= k;
        }
    }
    unsigned char seen = 0;
    // The masks are joined over all listed nodes, so Mixed does not need one node of both kinds: a
    // beam node (1) and a pressure node (2) give 1 | 2 = 3.
    for (int32_t i = 1; i <= count; ++i) seen |= kind[static_cast<std::size_t>(nodes(i))];
    if (seen == 3) return ThirdDof::Mixed;
    // Rotation is also the answer when nothing was marked, as for an empty list or nodes without
    // unknowns beyond the dimension.
    return seen == 2 ? ThirdDof::FieldUnknown : ThirdDof::Rotation;
}

// ---------------------------------------------------------------------------
// Reactions.

void reacv4(FView<int32_t> kinte, FView<double> vsol, FView<double> vload, FView<double> vcore,
            FView<int32_t> kloce, FView<double> vke, FView<double> vfe, FView<double> vint, FView<double> vdle,
            FView<double> vreac, FView<double> vrea2, int32_t &nnreac, int32_t &ndlmx) {
    const int32_t nclt = cond.nclt, nelt = elem.nelt, ndlt = codl.ndlt, nnt = codl.nnt, ndim = codl.ndim;
    const int32_t ncg = elem.ncg, ncm = elem.ncm, nprel = elem.nprel;
    // vreac is indexed by prescribed number, 1 to NCLT. It first gathers K u from the elements,
    // then loses the load applied at the same degree of freedom.
    for (int32_t p = 1; p <= nclt; ++p) vreac(p) = 0.0;
    typea.name = std::string(8, ' ');

    // Element forces K u of the elements that touch a prescribed degree of
    // freedom.
    for (int32_t e = 1; e <= nelt; ++e) {
        const std::string &type = model::ktype(e);
        int32_t nnel = 0, ndle = 0, prescribed = 0;
        caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, kloce, prescribed, type, codl.ndln, nnel,
               ndle);
        int32_t npi = 0;
        // This call stands ahead of the skip below, so every element goes through levint in order,
        // supported or not. Keep it there: the integration data may lie in the file behind
        // fint.unit rather than in memory.
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, kinte, fint.unit, vint,
               pint.lpint, npi);
        // An element without a prescribed degree of freedom has no term to add to vreac, so its
        // matrix work is spared.
        if (prescribed == 0) continue;
        assmie.element = e;
        cacore(model::knte, model::kpnte, e, model::vcorg, vcore, ndim, nnel);
        cacrep(model::knte, model::kpnte, e, model::krepn, model::vrepv, cond.nrep, ndim, crep.nrepe,
               crep.positions.view(), crep.angles.view());
        // The element's values combine solved and prescribed ones through the signs of kloce, so
        // this must run before kloce is rewritten further down.
        dlelem(kloce, vsol, model::vdimp.view(), vdle, ndle);
        const int32_t g = model::kpgre(e);
        // Properties are stored group after group: ncg integers each, and ncm + nprel reals each.
        // With ncg = 50, ncm = 20 and nprel = 10, group 3 has its integers from 101, its reals
        // from 61 and the part handed over as vpree from 81.
        const int64_t group_props = int64_t(g - 1) * ncg;
        const int64_t real_props = int64_t(g - 1) * (ncm + nprel);
        for (int32_t i = 1; i <= ndle; ++i) vfe(i) = 0.0;
        ElementCall c;
        c.kprop = model::kprop.at(group_props + 1);
        c.nodes = model::knte.at(model::kpnte(e));
        c.vprel = model::vprop.at(real_props + 1);
        c.vpree = model::vprop.at(real_props + ncm + 1);
        c.vcore = vcore;
        c.kloce = kloce;
        c.vdle = vdle;
        c.vke = vke;
        c.vfe = vfe;
        c.vint = vint;
        c.ie = e;
        c.inel = nnel;
        c.idle = ndle;
        c.type = type;
        c.npi = npi;
        c.nrep = crep.nrepe;
        c.krep = crep.positions.view();
        c.vrep = crep.angles.view();
        c.icod = linh.value == 1 ? 624 : 6;
        rgdt.icod = c.icod;
        libele(c);
        // Turns equation numbers into positions in vreac, for asf: free unknowns become 0 and
        // prescribed ones their positive number. For example (12, -3, 0) becomes (0, 3, 0).
        for (int32_t i = 1; i <= ndle; ++i) kloce(i) = kloce(i) > 0 ? 0 : -kloce(i);
        asf(kloce, vreac, vfe, ndle);
    }
    // vload is read by degree of freedom, not by equation. If the elements give K u = 12 at a
    // support that carries a direct load of 5, the reaction is 7.
    for (int32_t i = 1; i <= ndlt; ++i)
        if (model::kneq(i) < 0) vreac(-model::kneq(i)) -= vload(i);

    afreac(1);
    nnreac = 0;
    ndlmx = 0;
    std::array<double, 10> neg{}, pos{};
    if (nnt < 1) {
        afreac(2);
        return;
    }
    // kdlnc holds offsets, so the difference of neighbours is a node's count: 0, 3, 6, 8 gives 3,
    // 3 and 2, hence ndlmx = 3. The maximum runs over unsupported nodes too, and sets the row
    // width of vrea2.
    for (int32_t n = 1; n <= nnt; ++n) ndlmx = std::max(ndlmx, model::kdlnc(n + 1) - model::kdlnc(n));

    // The frame index of each node: the last occurrence in krepn.
    std::vector<int32_t> frame(static_cast<std::size_t>(nnt) + 1, 0);
    for (int32_t j = 1; j <= cond.nrep; ++j) {
        const int32_t n = model::krepn(j);
        if (n >= 1 && n <= nnt) frame[n] = j;
    }

    int32_t widest = 0;
    FArray<double> r(9);
    for (int32_t n = 1; n <= nnt; ++n) {
        const int32_t first = model::kdlnc(n), cnt = model::kdlnc(n + 1) - model::kdlnc(n);
        if (cnt <= 0) continue;
        widest = std::max(widest, cnt);
        // The work arrays of a node and the totals hold ten components; further ones are not
        // taken.
        const int32_t m = std::min(cnt, 10);
        std::array<double, 10> value{}, global{};
        std::vector<std::pair<int32_t, double>> list;
        for (int32_t d = 1; d <= m; ++d) {
            const int32_t k = model::kneq(first + d);
            if (k < 0) {
                value[d - 1] = vreac(-k);
                list.emplace_back(d, value[d - 1]);
            }
        }
        // Only supported nodes get a row, in ascending node order. The node list that solin1
        // builds for the same rows has to follow that order.
        if (list.empty()) continue;
        global = value;
        const int32_t j = frame[n];
        // The reactions of a node with its own frame are in that frame and are turned to global
        // axes here. vrepv holds one angle per frame in the plane and two in 3D, so frame 3 has
        // its angles at 5 and 6.
        if (j != 0) {
            if (ndim == 2)
                calp(r.view(), model::vrepv(j), 0.0, ndim);
            else
                calp(r.view(), model::vrepv(2 * j - 1), model::vrepv(2 * j), ndim);
            // Only the translations are turned; later components keep the value copied into global
            // above.
            const int32_t nd = std::min(ndim, m);
            for (int32_t i = 1; i <= nd; ++i) {
                double s = 0.0;
                // r is stored by columns. In the plane, a reaction of 10 along the first local
                // axis alone gives the global pair 10 r(1) and 10 r(2), so a support fixed in one
                // direction can fill two components.
                for (int32_t k = 1; k <= nd; ++k) s += r((k - 1) * ndim + i) * value[k - 1];
                global[i - 1] = s;
            }
        }
        // Negative and positive parts are summed apart, in global axes, because sums over nodes
        // with different frames would have no meaning.
        for (int32_t c = 1; c <= m; ++c) {
            const double v = c <= ndim ? global[c - 1] : value[c - 1];
            (v < 0.0 ? neg : pos)[c - 1] += v;
        }
        ++nnreac;
        // Rows are ndlmx wide even when the node has fewer unknowns: with ndlmx = 3 the second
        // supported node starts at position 4.
        for (int32_t c = 1; c <= std::min(cnt, 6); ++c)
            vrea2(int64_t(nnreac - 1) * ndlmx + c) = global[c - 1];

        FItems items;
        items.push_back(n);
        // The star warns that the values on this line are in the node's own frame: list was filled
        // before the rotation, while vrea2 and the totals use the rotated values.
        items.push_back(std::string(j != 0 ? "*" : " "));
        for (const auto &[d, v] : list) {
            items.push_back(d);
            items.push_back(v);
        }
        fwrite_items(esexe.listing_unit, "(1P,1X,I5,1X,A,6(1X,I5,':',E10.3))", items);
    }
    afreac(2);
    // One line per component: negative sum, positive sum and their resultant. Sums of -30 and 50
    // print a resultant of 20, to be compared with the applied loads.
    for (int32_t c = 1; c <= std::min(widest, 10); ++c)
        fwrite(esexe.listing_unit, "(1P,5X,I2,10X,E15.5,2X,E15.5,2X,E15.5)", c, neg[c - 1], pos[c - 1],
               neg[c - 1] + pos[c - 1]);
}

// ---------------------------------------------------------------------------
// Result writers.

namespace {

void resu_count(int32_t n) {
    if (fadres.ipresu == 1) resu_int_record(n);
}

// Steps 1 to 5 shared by both writers; flush: solin1's flush of tiny values.
void write_nodal_and_elements(FView<double> vsol, FView<double> vdimp, FView<double> vcoel, FView<double> vnod,
                              FView<int32_t> ktrav, FView<float> buffer, int32_t icas, bool flush) {
    const int32_t ndlt = codl.ndlt;
    // The number of cases is written once, ahead of the first set. It is at least 1 because excont
    // handles one case even when there are no load cases.
    if (icas < 2) resu_count(std::max(cchar.nchar, 1));
    complete_nodal_vector(vsol, vdimp, model::kneq.view(), vnod, ndlt);
    // This has to follow the completion: a rotation mixes the components of a node, so the
    // prescribed ones must already be in place.
    if (cond.nrep > 0) trafor(vnod, model::krepn, model::vrepv, model::kdlnc, codl, 2);
    if (fadres.ipresu == 1) {
        // The flush works in place, so pargrp below receives the flushed values as well when this
        // table is written.
        if (flush)
            for (int32_t i = 1; i <= ndlt; ++i) vnod(i) = dbtosngl(vnod(i));
        resu_real_table("DEPLA", vnod, ndlt);
    }
    pargrp(vnod, buffer, ktrav, 0, 1);
    siggrp(vcoel, buffer, 1);
}

void write_element_table(FView<double> vcoel, bool flush) {
    if (fadres.ipresu != 1) return;
    // The product is formed in 64 bits and checked before it is narrowed: 3,000,000 elements with
    // 800 values each make 2.4e9, beyond the 32-bit limit of 2,147,483,647.
    const int64_t n = int64_t{elem.nelt} * cont.nsig;
    if (n > INT32_MAX) gsterr("SOLIN1", 9999, 1);
    if (flush)
        for (int64_t i = 1; i <= n; ++i) vcoel(i) = dbtosngl(vcoel(i));
    resu_real_table("CONTR", vcoel, static_cast<int32_t>(n));
}

} // namespace

void soline(FView<double> vsol, FView<double> vdimp, FView<double> vcoel, FView<double> vnod, FView<int32_t> ktrav,
            FView<float> buffer, int32_t icas) {
    write_nodal_and_elements(vsol, vdimp, vcoel, vnod, ktrav, buffer, icas, false);
    write_element_table(vcoel, false);
}

void solin1(FView<double> vsol, FView<double> vcoel, FView<double> vdto, FView<double> vnod, FView<int32_t> ktrav,
            FView<float> buffer, FView<double> vrea2, int32_t nnreac, int32_t ndlmx, int32_t icas) {
    write_nodal_and_elements(vsol, model::vdimp.view(), vcoel, vnod, ktrav, buffer, icas, true);
    if (tbmul.dto == 1) siggrp(vdto, buffer, 2);
    write_element_table(vcoel, true);
    // The count is also zero when excont did not compute reactions, and the set then ends without
    // a reactions dataset.
    if (nnreac == 0) return;
    // ktrav served as work space for pargrp until now. From here it holds the supported nodes,
    // which both third_dof_of_nodes and ecrnli read.
    glistr(model::kdlnc.view(), model::kneq.view(), ktrav, codl.nnt, nnreac);
    std::string label;
    int32_t s = 0;
    if (!reaction_label(ndlmx, codl.ndim, third_dof_of_nodes(ktrav, nnreac), label, s))
        ervali("SOLIN1", "NDLMX", ndlmx);
    // Closes up the rows from ndlmx values to s. With ndlmx = 7 and s = 6, the second node's
    // values start at vrea2(8) and go to buffer(7). As s is at most ndlmx, a buffer as long as
    // vrea2 is enough.
    int64_t k = 0;
    for (int32_t j = 1; j <= nnreac; ++j)
        for (int32_t c = 1; c <= s; ++c)
            buffer(++k) = static_cast<float>(dbtosngl(vrea2(int64_t(j - 1) * ndlmx + c)));
    ecrnli(buffer, s * nnreac, ktrav, nnreac, label);
}

// ---------------------------------------------------------------------------
// The post-processing.

namespace {

void input_error() { gsterr("EXCONT", 9999, 1); }

void read_record(int32_t unit, std::vector<unsigned char> &bytes) {
    if (io_read_record(unit, bytes) != IO_OK) input_error();
}

// Values are taken in sequence from the reader's current position; a record that ends before n
// values is an input error.
void get_reals(BigEndianReader &r, FView<double> v, int64_t n) {
    for (int64_t i = 1; i <= n; ++i)
        if (!r.get_r8(v(i))) input_error();
}

void read_case_loads(PostArrays &a) {
    const int64_t nsc = int64_t{elem.nelt} * cont.nsig;
    // read_load_record fills vcoel only after a set initial-stress flag. Without this reset, the
    // results of the previous case would still be there.
    for (int64_t i = 1; i <= nsc; ++i) a.vcoel(i) = 0.0;
    // The load vector goes to vtrav by degree of freedom, the form in which reacv4 subtracts it.
    sigz.initial_stress = read_load_record(a.vtrav, "EXCONT", a.vcoel);
    read_load_table(a.vefc, "EXCONT");
}

void element_results(PostArrays &a, FView<double> vdto, bool diffusion) {
    FArray<double> none(1);
    // Fixes the arguments common to the passes, leaving the target, the flux arrays, the mode and
    // the option code to vary. The code goes to rgdt.icod as well as to the call, so both agree.
    auto loop = [&](FView<double> target, FView<double> fluxes, FView<double> element_fluxes, int32_t nval,
                    int32_t mode, int32_t icod) {
        rgdt.icod = icod;
        contrspar(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop,
                  model::vprop, model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, a.kinte, a.vfg,
                  fluxes, nval, fint.unit, a.kloce, a.vcore, a.vdle, a.vint, a.vcone, element_fluxes, target, a.vefc,
                  a.vke, mode, icod);
    };
    if (!diffusion) {
        loop(a.vcoel, none.view(), none.view(), 0, 1, 7);
        // A second pass with its own option code fills the DTO field. vdto has its full length
        // only when tbmul.dto is 1, so both tests must stay alike.
        if (tbmul.dto == 1) loop(vdto, none.view(), none.view(), 0, 0, 712);
    } else {
        // The element's velocities come through vvite (its slice of vvit).
        loop(a.vcoel, a.vvit, a.vvite, cont.nsig, 0, 77);
    }
}

void print_groups(PostArrays &a) { print_element_groups(a.vcoel, a.vcont, a.ktrav); }

void write_cho_file(PostArrays &a) {
    const int32_t ndlt = codl.ndlt;
    // Called after the case loop, so vfg holds the last case's solution. The vector is completed
    // into vtrav, whose load values are no longer needed.
    complete_nodal_vector(a.vfg, model::vdimp.view(), model::kneq.view(), a.vtrav, ndlt);
    BigEndianWriter w;
    for (int32_t i = 1; i <= ndlt; ++i) w.put_r8(0.0);
    if (io_write_record(choc.unit, w.bytes()) != IO_OK) gsterr("EXCONT", 9999, 1);
    // Without the clear, the second record would begin with the NDLT zeros of the first one and be
    // twice as long.
    w.clear();
    for (int32_t i = 1; i <= ndlt; ++i) w.put_r8(a.vtrav(i));
    if (io_write_record(choc.unit, w.bytes()) != IO_OK) gsterr("EXCONT", 9999, 1);
    ficclo(choc.unit);
    choc.value = 0;
}

} // namespace

// Each pass of the loop takes one solution record and, with loads, one case from each load file.
// The files are rewound only once, so these reads must stay in step, one per case. vtrav changes
// its role within a pass: load vector for reacv4, then nodal vector for the writers.
void excont(PostArrays &a) {
    const int32_t neq = reso.neq;
    const bool loads = cchar.nchar >= 1;
    if (loads) {
        io_rewind(fchar.unit_vectors);
        io_rewind(fchar.unit_table);
    }
    io_rewind(ftrav.unit);
    FArray<double> vdto;
    const int64_t nsc = std::max<int64_t>(int64_t{elem.nelt} * cont.nsig, 1);
    if (tbmul.dto == 1) {
        vdto.allocate(nsc);
        vdto.fill(0.0);
    } else {
        vdto.allocate(1);
    }
    // The 4-byte buffer of the writers also carries the reactions of the
    // supported nodes (up to the length of vrea2).
    FArray<float> buffer(std::max<int64_t>({a.ltabsp, a.vrea2.size(), 1}));

    // Without load cases there is still one solution to treat.
    const int32_t ncas = std::max(cchar.nchar, 1);
    for (int32_t icas = 1; icas <= ncas; ++icas) {
        {
            std::vector<unsigned char> bytes;
            read_record(ftrav.unit, bytes);
            BigEndianReader r(bytes);
            get_reals(r, a.vfg, neq);
        }
        if (loads) read_case_loads(a);

        int32_t diffusion_flag = 0;
        ifdiff(model::ktype, diffusion_flag);
        const bool diffusion = diffusion_flag != 0;
        aficas(icas, 1, 0);
        afflbl(2);
        aftitr(diffusion ? "VECPOTENTI" : "VECDEPLACE", 30, 4, "-");
        afflbl(2);
        prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), a.vfg, model::kimso.view(), a.ktrav);
        element_results(a, vdto.view(), diffusion);
        // Must come before the comoco pass, which replaces the printed layout of the shells in
        // vcoel by the one for the results file.
        print_groups(a);

        // Zero counts stand when mexe is not positive. The reactions have to be computed before
        // the writers, which overwrite the load vector in vtrav.
        int32_t nnreac = 0, ndlmx = 0;
        if (esexe.mexe > 0)
            reacv4(a.kinte, a.vfg, a.vtrav, a.vcore, a.kloce, a.vke, a.vfe, a.vint, a.vdle, a.vreac, a.vrea2, nnreac,
                   ndlmx);

        {
            // The shells' slots of vcoel hold the printed layout of their
            // stress option; the results file takes the global tensors of
            // this pass in their place (added, the two layouts would mix).
            FArray<double> none(1);
            // Works on a copy, so the option code of this pass does not reach the shared record.
            Rgdt shells = rgdt;
            shells.icod = 7;
            comoco(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
                   model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, a.kinte, a.vfg,
                   none.view(), 0, fint.unit, a.kloce, a.vcore, a.vdle, a.vint, a.vcone, none.view(), a.vcoel,
                   none.view(), 0, shells, nullptr, ShellResults::OnTheTeam);
        }

        ResultsHeader h;
        inihead(h);
        if (!diffusion) {
            sorpmf(a.vcoel, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, a.vcone);
            std::string number(12, ' ');
            int32_t l = 0;
            nori(icas, 12, number, l);
            // Case 3 gives "Cas de chargement n0 3", then padded to 50 characters. A negative
            // length must be raised to 0 first, as its conversion to an unsigned size would take
            // the whole string.
            std::string text = "Cas de chargement n0 " + number.substr(0, static_cast<std::size_t>(std::max(l, 0)));
            text.resize(50, ' ');
            h.ctab(2) = text;
            headen(h, 1, "LoadingCase", icas);
            solin1(a.vfg, a.vcoel, vdto.view(), a.vtrav, a.ktrav, buffer.view(), a.vrea2, nnreac, ndlmx, icas);
        } else {
            // solin1 completes the nodal vector itself; sodiff is handed vtrav ready made, so the
            // completion is done here.
            complete_nodal_vector(a.vfg, model::vdimp.view(), model::kneq.view(), a.vtrav, codl.ndlt);
            dtli.step = 0;
            h.vtab(1) = 0.0f;
            headen(h, 1, "TimeStep", 0);
            // The steady state is the one stored step 0 of a diffusion run.
            FArray<int32_t> stored(1);
            stored(1) = 1;
            sodiff("DTLI", stored.view(), a.vtrav, a.vcoel, a.vvit, buffer.view(), a.ktrav, 0.0, 0, 0);
        }
    }

    vdto.deallocate();
    if (choc.value == 2) write_cho_file(a);
    wlig("e", " ");
    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, 9);
    wlig("e", " ");
    verlec();
}

} // namespace voran
