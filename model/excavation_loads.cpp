// Load types DEC and EXC: the forces that the ground of an excavation exerted
// on the nodes along it, released by the excavation.
//
// DEC takes them from the element stresses of an earlier non-linear run
// (the stresses it kept for every element, in its restart file): at each
// loaded node n, for each element e around n of a listed group of sign s
// (+1 for a group listed by its number, -1 for an excavated group listed
// as minus its number),
//     F(n) = -s int B^T sigma (option 553)  [+ s int N^T w (option 554)]
// taken at n only, w = PV VA the unit weight along the gravity direction.
// The loaded nodes are the nodes of the listed faces, or (no face given)
// the boundary nodes of the excavated groups; of these, only the nodes of
// the new boundary, those that some element of the ground that stays
// shares, take forces.
//
// EXC takes them from the reaction file of an earlier non-linear run: per
// listed group and loaded node, F(n) = -s (R1 + R2) with the two sums that
// the run stored for that node and group (together the internal forces of
// the group's elements at the node), + s int N^T w with w the self weight
// of the group.
//
// Removing the ground by parts or at once, or releasing a fraction of these
// forces at a time, reaches the same state: the forces are those that the
// removed ground exerted on what stays, its own weight taken out.
//
// Both clear the case's load vector first: loads given earlier in the case
// are discarded (the listing says so), loads given after them add up.
#include "model/char.hpp"

#include "fe/element_vectors.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/group_queries.hpp"
#include "fe/local_frames.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/element_faces.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace voran {

namespace {

// The listed groups: KGS as read and the sign of every group (0 unlisted).
struct GroupSigns {
    std::vector<int32_t> kgs;
    std::vector<int32_t> sign; // by group, 1 .. NGRPE
};

// Clears the case's load vector; earlier loads of the case are lost, and
// the listing says so.
void clear_case_loads(std::string_view word) {
    FView<double> vfg = char_m::vfg.view();
    bool loaded = false;
    for (int64_t d = 1; d <= codl.ndlt; ++d) {
        loaded = loaded || vfg(d) != 0.0;
        vfg(d) = 0.0;
    }
    if (loaded)
        wlig("l", " ---> " + std::string(word) +
                      " : charges precedentes du cas annulees / earlier loads of the case discarded");
}

void print_heading(std::string_view title) {
    if (esexe.mexe <= 0) return;
    aftich("FORCESREPA", 2, "-", cchar.nlines);
    fwrite(esexe.listing_unit, "(/)");
    aftitr(title, 32, 3, " ");
}

// Record 1: NF and NMF, also to record forep.
void read_face_counts(const RecordPlace &place, std::string_view routine, int32_t &nf, int32_t &nmf) {
    read_values(place, "NF,NMF", nf, nmf);
    if (nf < 0) ervali(routine, "NF", nf);
    if (nmf < 0) ervali(routine, "NMF", nmf);
    forep.nfac = nf;
    forep.nnfac = nmf;
}

// The face records: the counts on the listing, then NF x NMF node numbers.
// The loaded nodes are the numbers of the model's nodes among them, once
// each, ascending; other numbers (0 for an empty slot) load nothing.
std::vector<int32_t> read_face_nodes(const RecordPlace &place, int32_t nf, int32_t nmf) {
    if (esexe.mexe > 0) {
        fwrite(esexe.listing_unit, "(//)");
        afvali("NBRFACELEC", nf, 55, 11);
        afvali("NBRMAXNFAC", nmf, 55, 11);
    }
    if (esexe.mexe > 1) {
        fwrite(esexe.listing_unit, "(//)");
        aftitr("LECNUMEFAC", 11, 5, "*");
    }
    FArray<int32_t> nfp;
    read_new_array(place, "NFP(I,J) I=1,NMF J=1,NF", nfp, int64_t{nf} * nmf);
    std::vector<char> flag(static_cast<std::size_t>(codl.nnt) + 1, 0);
    for (int64_t k = 1; k <= int64_t{nf} * nmf; ++k) {
        const int32_t n = nfp(k);
        if (n >= 1 && n <= codl.nnt) flag[static_cast<std::size_t>(n)] = 1;
    }
    std::vector<int32_t> nodes;
    for (int32_t n = 1; n <= codl.nnt; ++n)
        if (flag[static_cast<std::size_t>(n)]) nodes.push_back(n);
    return nodes;
}

// NGZ and KGS: a group g > 0 gets the sign +1, -g the sign -1 (the last
// entry of a group decides); every entry must name a group of the model.
GroupSigns read_group_signs(std::string_view option, std::string_view routine) {
    FreeRecord rec(option, "NGZ,(KGS(I),I=1,NGZ)");
    int32_t ngz = 0;
    rec.get(ngz);
    if (ngz < 0) ervali(routine, "NGZ", ngz);
    if (ngz > elem.ngrpe) refuse_group_count(routine, 449, ngz);
    GroupSigns s;
    s.kgs.resize(static_cast<std::size_t>(ngz));
    for (int32_t &k : s.kgs) rec.get(k);
    s.sign.assign(static_cast<std::size_t>(elem.ngrpe) + 1, 0);
    for (int32_t k : s.kgs) {
        if (k == 0 || std::abs(k) > elem.ngrpe) ervali(routine, "KGS", k);
        s.sign[static_cast<std::size_t>(std::abs(k))] = k > 0 ? 1 : -1;
    }
    return s;
}

// Makes a work table hold at least n values.
void room(FArray<double> &table, int64_t n) {
    if (table.size() >= n) return;
    table.deallocate();
    table.allocate(n);
    table.fill(0.0);
}

// What DEC takes of the restart file named by the next data line: the
// stresses the module kept for every element (record 4) and their rule,
// and the element state vector (record 6); record 5 goes to record lvec.
// The state is read as one page; a file paged over several buffers, or
// whose state does not share out over the elements, is refused.
struct RestartContents {
    RestartStresses stresses;
    FArray<double> state;
    int32_t nv = 0; // state values per element
};

RestartContents read_restart_file() {
    int32_t unit = 0;
    std::string name(256, ' ');
    ficndo(2, 1, unit, name);
    RestartContents f;
    restart_paging(unit, "DECCHA", lvec.lbuf, lvec.npage, &f.stresses);
    if (lvec.npage > 1) msg400("DECCHA", unit, 4);
    f.state = restart_state(unit, "DECCHA");
    const int64_t n = f.state.size(), nelt = elem.nelt;
    if (nelt > 0 && n % nelt != 0) msg400("DECCHA", unit, 4);
    ficclo(unit);
    f.nv = nelt > 0 ? static_cast<int32_t>(n / nelt) : 0;
    if (f.stresses.rule == 0) {
        // A file of an earlier version: its stresses are at the points of
        // the non-linear modules' default rule.
        f.stresses.rule = 11;
        print_empty_line();
        print_message(" **** ATTENTION : le fichier de reprise ne donne pas la regle de ses contraintes :"
                      " celle par defaut (ITC 11) ****");
        print_message(" **** WARNING: the restart file does not record the rule of its stresses: the default"
                      " (ITC 11) is taken ****");
    }
    return f;
}

// Whole-group mode: the boundary nodes of the listed groups, merged.
std::vector<int32_t> boundary_nodes_of(const GroupSigns &signs) {
    NodeElements by_node;
    int64_t len = 0;
    ndslim(FView<double>(), model::kpnte, model::knte, model::ktype, model::kpgre, by_node, len, 0);
    FArray<double> vv(std::max<int64_t>(len, 1));
    ndslim(vv.view(), model::kpnte, model::knte, model::ktype, model::kpgre, by_node, len, 1);
    std::vector<char> flag(static_cast<std::size_t>(codl.nnt) + 1, 0);
    const int64_t nelb = limit_record_integer(vv(2));
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        if (signs.sign[static_cast<std::size_t>(g)] == 0) continue;
        const int64_t p = limit_record_integer(vv(2 + nelb + g)), ngb = limit_record_integer(vv(p));
        for (int64_t j = 1; j <= ngb; ++j) flag[static_cast<std::size_t>(limit_record_integer(vv(p + j)))] = 1;
    }
    std::vector<int32_t> nodes;
    for (int32_t n = 1; n <= codl.nnt; ++n)
        if (flag[static_cast<std::size_t>(n)]) nodes.push_back(n);
    return nodes;
}

// The gravity direction: the three values on the line after a line that
// begins "VA"; by default -1 along the last axis.
void read_gravity(double va[3]) {
    va[0] = va[1] = va[2] = 0.0;
    va[codl.ndim - 1] = -1.0;
    std::string text;
    if (!next_data_line(text)) return;
    if (text.compare(0, 2, "VA") == 0)
        read_values(RecordPlace{"CHAR", "DEC "}, "VERTIX,VERTIY,VERTIZ   (VA)", va[0], va[1], va[2]);
    else
        io_backspace(esexe.data_unit);
}

// The element vectors of the released forces, in char_m::vfe: the
// internal forces of the stresses the restart file holds for the element
// (option 553, on the integration rule of those stresses), and the nodal
// forces of a unit weight w along the gravity direction va (option 554, on
// the rule of the self weight of load POI).
struct ReleasedForces {
    RestartContents *file = nullptr; // DEC only
    FArray<double> point_stresses, point_values; // the point tables of the element calls

    // Element e through its family with option icod, vpts and vlong as the
    // caller filled them, fill(npt) once the element's integration-point
    // count is known; ndle its degree-of-freedom count.
    template <class F> void call(int32_t e, int32_t icod, bool stress_rule, int32_t &ndle, F fill) {
        const int32_t g = model::kpgre(e), ncm = elem.ncm, nprel = elem.nprel;
        const int64_t rp = int64_t{g - 1} * (ncm + nprel);
        const std::string &type = model::ktype(e);
        int32_t nnel = 0, npt = 0;
        cacore(model::knte, model::kpnte, e, model::vcorg, char_m::vcore.view(), codl.ndim, nnel);
        caloch(model::knte, model::kpnte, e, model::kdlnc, char_m::kloce.view(), type, ndle);
        const bool reduced = stress_rule && file->stresses.rule == 11;
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop,
               reduced ? char_m::kinte2.view() : char_m::kinte.view(), reduced ? fint.unit2 : fint.unit,
               char_m::vint.view(), pint.lpint, npt, char_m::element_routine);
        fill(npt);
        for (int32_t k = 1; k <= ndle; ++k) char_m::vfe(k) = 0.0;
        crep.nrepe = 0;
        ElementCall c;
        c.kprop = model::kprop.at(int64_t{g - 1} * elem.ncg + 1);
        c.nodes = model::knte.at(model::kpnte(e));
        c.vprel = model::vprop.at(rp + 1);
        c.vpree = model::vprop.at(rp + ncm + 1);
        c.vcore = char_m::vcore.view();
        c.kloce = char_m::kloce.view();
        c.vfe = char_m::vfe.view();
        c.vint = char_m::vint.view();
        c.vpts = point_stresses.view();
        c.vlong = point_values.view();
        call_element(c, char_m::element_routine, e, nnel, ndle, type, npt, icod);
    }

    // Room for whatever a family reads of the point tables (up to 12 values
    // a point of the largest rule), zeros beyond what is given.
    void clear_tables() {
        const int64_t points = int64_t{pint.npg_max} * 12;
        const int64_t nv = file != nullptr ? file->nv : 0;
        room(point_stresses, std::max<int64_t>({cont.nsig, points, 2400}));
        room(point_values, std::max<int64_t>({nv, points, 2400}));
        point_stresses.fill(0.0);
        point_values.fill(0.0);
    }

    // Option 553 as the module computes it: the element's stresses as point
    // values, its state after them.
    void internal_forces(int32_t e, int32_t &ndle) {
        clear_tables();
        const int32_t nsig = cont.nsig, nv = file->nv;
        for (int32_t i = 1; i <= nsig; ++i) point_stresses(i) = file->stresses.values(int64_t(e - 1) * nsig + i);
        if (nv > 0)
            lvlong(e, 1, nv, point_values.view(), static_cast<int32_t>(file->state.size()), file->state.view(), 0);
        call(e, 553, true, ndle, [](int32_t) {});
    }

    // Option 554: w va at every integration point.
    void weight(int32_t e, double w, const double *va, int32_t &ndle) {
        clear_tables();
        const int32_t ndim = codl.ndim;
        call(e, 554, false, ndle, [&](int32_t npt) {
            for (int32_t j = 1; j <= npt; ++j)
                for (int32_t c = 1; c <= ndim; ++c) point_values(int64_t(j - 1) * ndim + c) = w * va[c - 1];
        });
    }
};

// Adds factor x the element vector's terms of node n into the case.
void add_at_node(int32_t n, int32_t ndle, double factor) {
    for (int32_t k = 1; k <= ndle; ++k) {
        const int32_t d = char_m::kloce(k);
        if (d > model::kdlnc(n) && d <= model::kdlnc(n + 1)) char_m::vfg(d) += factor * char_m::vfe(k);
    }
}

// f(e, s) for each element e around node n of a listed group (sign s), each
// once.
template <class F> void each_listed_element(const NodeElements &by_node, const GroupSigns &signs, int32_t n, F f) {
    for (int32_t k = by_node.first(n); k < by_node.first(n + 1); ++k) {
        const int32_t e = by_node.list(k);
        // An element that names the node twice is listed twice.
        if (k > by_node.first(n) && e == by_node.list(k - 1)) continue;
        const int32_t s = signs.sign[static_cast<std::size_t>(model::kpgre(e))];
        if (s == 0) continue;
        assmie.element = e;
        f(e, s);
    }
}

// The nodes of the new boundary among the loaded ones: a node whose every
// element is excavated lies inside the removed ground or on its free
// surface, and nothing remains there to take a force.
std::vector<int32_t> on_new_boundary(const std::vector<int32_t> &nodes, const GroupSigns &signs,
                                     const NodeElements &by_node) {
    std::vector<int32_t> kept;
    for (int32_t n : nodes) {
        bool remains = false;
        for (int32_t k = by_node.first(n); k < by_node.first(n + 1) && !remains; ++k)
            remains = signs.sign[static_cast<std::size_t>(model::kpgre(by_node.list(k)))] != -1;
        if (remains) kept.push_back(n);
    }
    return kept;
}

// The weight that the listed groups' elements around each node carried,
// s times their weight forces at the node: the share that the internal
// forces of the released ground hold of its own weight, which the ground
// that stays never carried.  weight_of(e) is the unit weight of element e.
template <class W>
void add_weight_shares(const std::vector<int32_t> &nodes, const GroupSigns &signs, const NodeElements &by_node,
                       const double *va, W weight_of) {
    ReleasedForces forces;
    for (int32_t n : nodes)
        each_listed_element(by_node, signs, n, [&](int32_t e, int32_t s) {
            const double w = weight_of(e);
            if (w == 0.0) return;
            int32_t ndle = 0;
            forces.weight(e, w, va, ndle);
            add_at_node(n, ndle, s);
        });
}

// A loaded node on a support, a symmetry plane for instance: its elements
// of the removed ground carried, besides what they exerted across the new
// boundary, the support's reaction in the held directions (across a
// symmetry plane the pressure of the mirrored ground), which the support
// takes back when the ground goes.  Only the free directions release a
// force: the held ones, in the node's own frame where it has one, carry
// none.  The model's prescribed degrees of freedom as numbered when the
// case is read.
void release_free_directions_only(const std::vector<int32_t> &nodes) {
    if (model::kneq.size() < codl.ndlt) return;
    FView<double> vfg = char_m::vfg.view();
    if (cond.nrep != 0) trafor(vfg, model::krepn, model::vrepv, model::kdlnc, codl, 1);
    for (int32_t n : nodes)
        for (int32_t d = model::kdlnc(n) + 1; d <= model::kdlnc(n + 1); ++d)
            if (model::kneq(d) < 0) vfg(d) = 0.0;
    if (cond.nrep != 0) trafor(vfg, model::krepn, model::vrepv, model::kdlnc, codl, 2);
}

// The position in KGS of the first entry of group g.
std::size_t first_entry(const GroupSigns &signs, int32_t g) {
    std::size_t i = 0;
    while (std::abs(signs.kgs[i]) != g) ++i;
    return i;
}

// The limit-node record of a reaction file, checked against the model:
// every position, count, element and node it holds must fit the record and
// the model, and its blocks must follow one another as the model's group
// count and degrees of freedom per node lay them out.
bool limit_record_fits(const FArray<double> &vv) {
    const int64_t len = vv.size(), ngrpe = elem.ngrpe, room = 2 * int64_t{codl.ndln};
    if (len < 2) return false;
    const int64_t nelb = limit_record_integer(vv(2));
    if (nelb < 0 || nelb > elem.nelt || 2 + nelb + ngrpe > len) return false;
    for (int64_t k = 3; k <= 2 + nelb; ++k) {
        const int64_t e = limit_record_integer(vv(k));
        if (e < 1 || e > elem.nelt) return false;
    }
    int64_t expected = 3 + nelb + ngrpe;
    for (int64_t g = 1; g <= ngrpe; ++g) {
        const int64_t p = limit_record_integer(vv(2 + nelb + g));
        if (p != expected || p > len) return false;
        const int64_t ngb = limit_record_integer(vv(p));
        if (ngb < 0 || ngb > (len - p) / (room + 1)) return false;
        for (int64_t j = 1; j <= ngb; ++j) {
            const int64_t n = limit_record_integer(vv(p + j));
            if (n < 1 || n > codl.nnt) return false;
        }
        expected = p + 1 + ngb * (room + 1);
    }
    return expected == len + 1;
}

// The limit-node record of the reaction file named by the next data line
// (records 1 LEN, 2 unused, 3 the LEN values); a record that does not fit
// the model stops with 400.
FArray<double> read_reaction_file() {
    int32_t unit = 0;
    std::string name(256, ' ');
    ficndo(2, 1, unit, name);
    freac.text.replace(0, 256, name); // the first reaction-file name
    io_rewind(unit);
    std::vector<unsigned char> bytes;
    double length = 0.0;
    // The reaction file's own check refuses a value that is not finite with
    // message 400 (limit_record_fits): its records are read unchecked.
    if (io_read_record(unit, bytes) != IO_OK || !BigEndianReader(bytes).get_r8(length)) msg400("EXCCHA", unit, 3);
    const int64_t len = limit_record_integer(length);
    if (io_read_record(unit, bytes) != IO_OK || io_read_record(unit, bytes) != IO_OK) msg400("EXCCHA", unit, 3);
    if (len < 1 || bytes.size() != std::size_t(8) * static_cast<std::size_t>(len)) msg400("EXCCHA", unit, 3);
    FArray<double> vv(len);
    BigEndianReader r(bytes);
    for (int64_t k = 1; k <= len; ++k) r.get_r8(vv(k));
    if (!limit_record_fits(vv)) msg400("EXCCHA", unit, 3);
    ficclo(unit);
    return vv;
}

} // namespace

void deccha() {
    const RecordPlace place{"CHAR", "DEC "};
    print_heading("FORSOUTEND");
    typea.name = std::string(8, ' ');
    int32_t nf = 0, nmf = 0;
    read_face_counts(place, "DECCHA", nf, nmf);
    GroupSigns signs;
    std::vector<int32_t> nodes;
    if (nf == 0 && nmf == 0) {
        signs = read_group_signs("DEC ", "DECCHA");
        for (int32_t k : signs.kgs)
            if (k > 0) msgerr("DECCHA", 446, 1, 9999);
        nodes = boundary_nodes_of(signs);
    } else {
        nodes = read_face_nodes(place, nf, nmf);
        signs = read_group_signs("DEC ", "DECCHA");
    }
    int32_t ipoi = 0;
    read_values(place, "IPOI", ipoi);
    if (ipoi != 0 && ipoi != 1) {
        lwrite(eclav.screen, "VALEUR INVALIDE DE L INDICATEUR IPOI", ipoi);
        stop_with_text("ARRET DANS LA ROUTINE DECCHA");
    }
    FArray<double> pv;
    if (ipoi == 1) read_new_array(place, "PV(1:NGZ)", pv, static_cast<int64_t>(signs.kgs.size()));
    RestartContents file = read_restart_file();
    double va[3];
    read_gravity(va);
    clear_case_loads("DEC");
    // The element computations need the integration data of an execution
    // run; a data check reads and lists only.
    if (typex.value == 0 || nodes.empty()) return;
    const NodeElements by_node = node_elements(model::knte, model::kpnte);
    nodes = on_new_boundary(nodes, signs, by_node);
    // At each node, -s times the internal forces of the listed elements
    // around it, then (IPOI 1) s times their weight forces.
    ReleasedForces forces;
    forces.file = &file;
    for (int32_t n : nodes)
        each_listed_element(by_node, signs, n, [&](int32_t e, int32_t s) {
            int32_t ndle = 0;
            forces.internal_forces(e, ndle);
            add_at_node(n, ndle, -s);
        });
    if (ipoi == 1)
        add_weight_shares(nodes, signs, by_node, va,
                          [&](int32_t e) { return pv(static_cast<int64_t>(first_entry(signs, model::kpgre(e))) + 1); });
    release_free_directions_only(nodes);
}

void exccha() {
    const RecordPlace place{"CHAR", "EXC "};
    print_heading("FORSOUTENE");
    clear_case_loads("EXC");
    int32_t nf = 0, nmf = 0;
    read_face_counts(place, "EXCCHA", nf, nmf);
    std::vector<int32_t> nodes = read_face_nodes(place, nf, nmf);
    const GroupSigns signs = read_group_signs("EXC ", "EXCCHA");
    const FArray<double> vv = read_reaction_file();
    const NodeElements by_node = node_elements(model::knte, model::kpnte);
    nodes = on_new_boundary(nodes, signs, by_node);
    std::vector<char> loaded(static_cast<std::size_t>(codl.nnt) + 1, 0);
    for (int32_t n : nodes) loaded[static_cast<std::size_t>(n)] = 1;
    const int32_t ndln = codl.ndln;
    const int64_t nelb = limit_record_integer(vv(2));
    // The element forces of the reaction file are those the elements
    // assembled: at a node in a local frame, in that frame's axes.  They are
    // summed apart and turned to the global axes of the case's load vector.
    FArray<double> released(codl.ndlt);
    released.fill(0.0);
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int32_t s = signs.sign[static_cast<std::size_t>(g)];
        if (s == 0) continue;
        const int64_t p = limit_record_integer(vv(2 + nelb + g)), ngb = limit_record_integer(vv(p));
        for (int64_t j = 1; j <= ngb; ++j) {
            const int32_t m = static_cast<int32_t>(limit_record_integer(vv(p + j)));
            if (!loaded[static_cast<std::size_t>(m)]) continue;
            // R1 then R2, NDLN values each: the stiffness and the residual
            // sums of the run, whose total is the force of the group's
            // elements on the node (the table that REA prints with IREA 3);
            // a node of fewer degrees of freedom takes their first values.
            const int64_t q = p + ngb + 1 + (j - 1) * 2 * ndln;
            const int32_t nd = std::min(model::kdlnc(m + 1) - model::kdlnc(m), ndln);
            for (int32_t k = 1; k <= nd; ++k)
                released(model::kdlnc(m) + k) -= s * (vv(q + k - 1) + vv(q + ndln + k - 1));
        }
    }
    if (cond.nrep != 0) trafor(released.view(), model::krepn, model::vrepv, model::kdlnc, codl, 2);
    for (int32_t d = 1; d <= codl.ndlt; ++d) char_m::vfg(d) += released(d);
    // The reactions are the listed ground's internal forces: less their
    // share of its self weight (that of load POI, downwards along the last
    // axis), as DEC's weight option takes it.  The weight forces need the
    // integration data of an execution run.
    if (typex.value == 0) return;
    double down[3] = {0.0, 0.0, 0.0};
    down[codl.ndim - 1] = -1.0;
    add_weight_shares(nodes, signs, by_node, down, volumetric_weight);
    release_free_directions_only(nodes);
}

} // namespace voran
