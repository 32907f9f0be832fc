// Module COND: prescribed degrees of freedom and local frames, the numbering
// they give, and one more set on the prescribed-conditions file.
#include "model/cond.hpp"

#include "fe/generated_lists.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "model/data_records.hpp"
#include "model/listing.hpp"
#include "model/numbering.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295; // pi / 180

// Gathered over all the blocks of one module; excond uses it to decide whether there are tables
// worth printing.
struct Flags {
    bool zero = false;    // a NUL or DDL block prescribed zeros
    bool nonzero = false; // an IMP or DDL block prescribed non-zero values
};

// Node numbers run from 1 to nnt. The blocks index kdlnc at n and n + 1 without a further test, so
// each number read must pass here first.
void check_node(int32_t n) {
    if (n < 1 || n > codl.nnt) ervali("EXCOND", "NOEUD", n);
}

// The node list of one NUL or IMP group: an explicit list (IGEN 2) or a
// range ID, ID + IPAS, ... up to IF.
std::vector<int32_t> node_list(const RecordPlace &place, int32_t igen) {
    std::vector<int32_t> nodes;
    // The explicit list is read into ktrav, so its size is the longest list either form may give.
    const int32_t limit = static_cast<int32_t>(cond_m::ktrav.size());
    if (igen == 2) {
        int32_t np = 0;
        const int st = read_counted_list(esexe.data_unit, np, cond_m::ktrav, 0, "EXCOND", "NP");
        if (st != IO_OK) record_failed(place, "NP,(NUM(I),I=1,NP)", st);
        nodes.assign(cond_m::ktrav.data(), cond_m::ktrav.data() + np);
    } else {
        int32_t id = 0, if_ = 0, ipas = 0;
        read_values(place, "ID,IF,IPAS", id, if_, ipas);
        // The step must lead from ID towards IF without passing it at once:
        // another step is a typing error, not a one-node range.
        const int64_t span = int64_t{if_} - id;
        // ID 1, IF 10, IPAS 3 has span 9 and passes; IPAS -3 or 12 is refused. A falling range
        // needs a negative step, as in 10, 1, -3. With ID equal to IF, each step but 0 is accepted
        // and gives the one node.
        if (ipas == 0 || (span > 0 && (ipas < 0 || ipas > span)) || (span < 0 && (ipas > 0 || ipas < span)))
            ervali("EXCOND", "IPAS", ipas);
        // Span 9 with step 3 gives 4 nodes: 1, 4, 7, 10. IF need not be hit: with IF 9 the span is
        // 8, 8 / 3 + 1 = 3, and the list ends at 7. The 64-bit span keeps the difference of two
        // extreme inputs from overflowing.
        const int64_t n = span / ipas + 1;
        // Tested before the list is built, so that a mistyped IF does not fill memory with node
        // numbers.
        if (n > limit) ervali("EXCOND", "IF", if_);
        for (int64_t k = 0; k < n; ++k) nodes.push_back(static_cast<int32_t>(id + k * ipas));
    }
    for (int32_t n : nodes) check_node(n);
    return nodes;
}

// Reads groups of nodes until an IGEN of 0. Each group has one row of ndln flags that applies to
// all its nodes.
void nul_block(const RecordPlace &place, Flags &flags) {
    flags.zero = true;
    const int32_t ndln = codl.ndln;
    std::vector<int32_t> idl(static_cast<std::size_t>(std::max(ndln, 1)), 0);
    for (;;) {
        int32_t igen = 0;
        read_values(place, "IGEN", igen);
        if (igen == 0) return;
        const std::vector<int32_t> nodes = node_list(place, igen);
        FRefs refs;
        for (int32_t j = 0; j < ndln; ++j) refs.emplace_back(idl[static_cast<std::size_t>(j)]);
        read_record(place, "IDL(I),I=1,NDLN", refs);
        for (int32_t n : nodes) {
            const int32_t p = model::kdlnc(n);
            // A node may carry fewer degrees of freedom than ndln. With ndln = 3 and a node that
            // has 2, only the first two flags count; the third would fall on the first degree of
            // freedom of the next node.
            const int32_t count = std::min({model::kdlnc(n + 1) - p, 10, ndln});
            for (int32_t j = 1; j <= count; ++j)
                if (idl[static_cast<std::size_t>(j - 1)] > 0) {
                    // kdlnc(n) counts the degrees of freedom before node n, so with p = 6 the
                    // second one of the node is number 8. A flag of 0 changes nothing: it does not
                    // release what an earlier block prescribed.
                    cond_m::ku(p + j) = 1;
                    cond_m::vu(p + j) = 0.0;
                }
        }
    }
}

// Each group prescribes one degree of freedom, IL, with a value of its own for each node, in the
// order of the node list. Nodes 1, 4, 7 therefore need three values.
void imp_block(const RecordPlace &place, Flags &flags) {
    flags.nonzero = true;
    for (;;) {
        int32_t igen = 0;
        read_values(place, "IGEN", igen);
        if (igen == 0) return;
        const std::vector<int32_t> nodes = node_list(place, igen);
        int32_t il = 0;
        read_values(place, "IL", il);
        std::vector<double> values(nodes.size(), 0.0);
        FRefs refs;
        for (auto &v : values) refs.emplace_back(v);
        // An empty list still has its record of values in the data. The line is read and dropped
        // so that the next IGEN is taken from the right place.
        if (refs.empty()) {
            std::string line;
            io_read_line(esexe.data_unit, line);
        } else {
            read_record(place, "UIMP(I),I=1,NP", refs);
        }
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            const int32_t n = nodes[k];
            // IL must name a degree of freedom of every listed node.
            if (il < 1 || il > model::kdlnc(n + 1) - model::kdlnc(n)) ervali("EXCOND", "IL", il);
            // IL counts within the node, from 1. Where a node is listed twice or was set by an
            // earlier block, the last value stands.
            cond_m::ku(model::kdlnc(n) + il) = 1;
            cond_m::vu(model::kdlnc(n) + il) = values[k];
        }
    }
}

// Frames are given as nr sets of angles plus, for each of the ncr nodes, the number of the set it
// uses, so many nodes can share one frame. A later REP block replaces the count and the list of an
// earlier one.
void rep_block(const RecordPlace &place) {
    const int32_t nnt = codl.nnt, ndim = codl.ndim;
    int32_t ncr = 0;
    read_values(place, "NCR", ncr);
    if (ncr < 0 || ncr > nnt) ervali("EXCOND", "NCR", ncr);
    cond.nrep = ncr;
    // With no nodes the block ends here, and the data must hold no further records for it.
    if (ncr == 0) return;
    read_array(place, "KCR(I),I=1,NCR", model::krepn.view(), ncr);
    for (int32_t i = 1; i <= ncr; ++i) check_node(model::krepn(i));
    int32_t nr = 0;
    read_values(place, "NR", nr);
    // vtrav has room for 2 nnt values, so this bound also keeps the angles read next within it, at
    // most two per set.
    if (nr < 1 || nr > nnt) ervali("EXCOND", "NR", nr);
    if (ndim == 2 || ndim == 3)
        read_array(place, "ANGLES DES NR CHANGTS DE REP", cond_m::vtrav.view(), int64_t{ndim - 1} * nr);
    read_array(place, "JCR(I), I=1,NCR", cond_m::ktrav.view(), ncr);
    // Copies the angles of set j to node i. In 3D the input holds all first angles and then all
    // second ones: with nr = 2 and j = 1 they are vtrav(1) and vtrav(3), and node i = 3 stores
    // them in vrepv(5) and vrepv(6). They stay in degrees until excond converts them.
    for (int32_t i = 1; i <= ncr; ++i) {
        const int32_t j = cond_m::ktrav(i);
        if (j < 1 || j > nr) ervali("EXCOND", "JCR", j);
        if (ndim == 2) {
            model::vrepv(i) = cond_m::vtrav(j);
        } else if (ndim == 3) {
            model::vrepv(2 * i - 1) = cond_m::vtrav(j);
            model::vrepv(2 * i) = cond_m::vtrav(j + nr);
        }
    }
}

// One condition set in the layout of the file, in free format.
void lecddl(const RecordPlace &place, Flags &flags) {
    const int32_t ndlt = codl.ndlt, nnt = codl.nnt, ndim = codl.ndim;
    int32_t nclt = 0, nclnz = 0, nrep = 0;
    read_values(place, "NCLT,NCLNZ,NREP", nclt, nclnz, nrep);
    if (nclt < 0 || nclt > ndlt) ervali("LECDDL", "NCLT", nclt);
    if (nrep < 0 || nrep > nnt) ervali("LECDDL", "NREP", nrep);
    // The counts go straight into the shared record. Of nclt = 12 conditions with nclnz = 5, the
    // other 7 are counted in nclz as zero values.
    cond.nclt = nclt;
    cond.nclz = nclt - nclnz;
    cond.nclnz = nclnz;
    cond.nrep = nrep;
    if (nclt != nclnz) flags.zero = true;
    if (nclnz != 0) flags.nonzero = true;
    std::vector<int32_t> dofs(static_cast<std::size_t>(nclt), 0);
    std::vector<double> values(static_cast<std::size_t>(nclt), 0.0);
    if (nclt > 0) {
        read_array(place, "DDL IMPOSES", FView<int32_t>(dofs.data(), nclt), nclt);
        read_array(place, "VALEURS IMPOSEES", FView<double>(values.data(), nclt), nclt);
    }
    if (nrep > 0) {
        read_array(place, "NOEUDS A REPERE LOCAL", model::krepn.view(), nrep);
        for (int32_t i = 1; i <= nrep; ++i) check_node(model::krepn(i));
        if (ndim >= 2) {
            // All first angles, then all second angles; stored node by node.
            read_array(place, "ANGLES DES REPERES", cond_m::vtrav.view(), int64_t{ndim - 1} * nrep);
            // With two frames in 3D, vtrav(1), (2), (3), (4) go to vrepv(1), (3), (2), (4), which
            // puts the two angles of a node side by side as rep_block does.
            for (int32_t i = 1; i <= nrep; ++i)
                for (int32_t a = 1; a <= ndim - 1; ++a)
                    model::vrepv((i - 1) * (ndim - 1) + a) = cond_m::vtrav((a - 1) * nrep + i);
        }
    }
    // The conditions may come in any order, since each lands at its own degree of freedom. A
    // number listed twice keeps its last value.
    for (int32_t k = 0; k < nclt; ++k) {
        const int32_t d = dofs[static_cast<std::size_t>(k)];
        if (d < 1 || d > ndlt) ervali("LECDDL", "DDL", d);
        cond_m::ku(d) = 1;
        cond_m::vu(d) = values[static_cast<std::size_t>(k)];
    }
}

// Works from the numbering, so it may run only after konfig has filled kneq and vdimp.
void print_tables() {
    const int32_t unit = esexe.listing_unit;
    const int32_t nnt = codl.nnt, ndim = codl.ndim;
    std::string word, underline;
    node_word(word, underline);
    listing_line("");
    listing_line("");
    aftitr("TITRECOND", 11, 4, "-");
    listing_line("");
    listing_line("");
    fwrite(unit, "(5X,A,6X,A/5X,A/)", word, vocabulary_text("CONDPARVAL"), underline);
    for (int32_t k = 1; k <= nnt; ++k) {
        FItems items;
        for (int32_t d = model::kdlnc(k) + 1; d <= model::kdlnc(k + 1); ++d) {
            const int32_t q = model::kneq(d);
            // A positive entry is an equation number, so the degree of freedom is free and is not
            // printed. A negative one points to its value, so -3 reads vdimp(3), and 0 prints as
            // 0.
            if (q >= 1) continue;
            // The node number opens the row at its first prescribed degree of freedom; a node
            // without one leaves the row empty and prints no line.
            if (items.empty()) items.emplace_back(k);
            items.emplace_back(d - model::kdlnc(k));
            items.emplace_back(q < 0 ? model::vdimp(-q) : 0.0);
        }
        if (!items.empty()) fwrite_items(unit, "(3X,I7,10(2X,I7,'(',E11.4,')'))", items);
    }
    if (cond.nrep <= 0) return;
    listing_line("");
    listing_line("");
    aftitr("TITREREPE", 11, 4, "-");
    listing_line("");
    listing_line("");
    if (ndim == 2)
        fwrite(unit, "(5X,A,8X,A/5X,A/)", word, vocabulary_text("ANGLESING"), underline);
    else
        fwrite(unit, "(5X,A,14X,A/5X,A/)", word, vocabulary_text("ANGLEPLUR"), underline);
    for (int32_t i = 1; i <= cond.nrep; ++i) {
        FItems items{model::krepn(i)};
        // The stored angles are already in radians here, so the division brings back the degrees
        // of the input.
        for (int32_t a = 1; a <= ndim - 1; ++a) items.emplace_back(model::vrepv((i - 1) * (ndim - 1) + a) / kDegree);
        fwrite_items(unit, "(5X,I7,2X,2E14.5)", items);
    }
}

// An array kept from an earlier COND is left as it is, contents included; only a new one is filled
// with zero.
template <class T> void allocate_if_needed(FArray<T> &a, int64_t n, const T &zero) {
    if (a.allocated()) return;
    a.allocate(n);
    a.fill(zero);
}

} // namespace

// The option blocks only mark degrees of freedom in ku and put their values in vu. konfig then
// turns the sum of all blocks into the numbering, and the results go to the conditions file and
// the listing.
void excond() {
    Flags flags;
    // Without a REP or DDL block the set has no local frames, even if an earlier COND defined
    // some.
    cond.nrep = 0;
    cond_m::ku.fill(0);
    for (;;) {
        std::string line(128, ' ');
        int32_t n = 0;
        rlig("data", line, n);
        if (n == 0) break;
        // All four characters are compared, so the three-letter option must be followed by a
        // blank.
        const std::string head = sub(line, 1, 4);
        // The option word outlives every read of its block: the place only
        // views it.
        const std::string option = sub(line, 1, 3) + " ";
        const RecordPlace place{"COND", option, 0};
        if (head == "DDL ")
            lecddl(place, flags);
        else if (head == "NUL ")
            nul_block(place, flags);
        else if (head == "IMP ")
            imp_block(place, flags);
        else if (head == "REP ")
            rep_block(place);
        else {
            // The next module's keyword: left for the module loop.
            io_backspace(esexe.data_unit);
            break;
        }
    }

    // All blocks must be read by now, since the numbering depends on the full set of marks.
    konfig(model::knte, model::kpnte, model::kdlnc, cond_m::ku, cond_m::vu, model::kneq, model::kld, model::knemm,
           cond_m::kloce, model::vdimp);

    const int32_t ndim = codl.ndim;
    const int64_t nangles = int64_t{std::max(ndim - 1, 0)} * cond.nrep;
    // Done once, after the last block, so that angles from repeated blocks are not scaled twice.
    // From here on vrepv is in radians: 90 becomes about 1.5708.
    for (int64_t k = 1; k <= nangles; ++k) model::vrepv(k) *= kDegree;
    ConditionSet set;
    set.nclt = cond.nclt;
    set.nclnz = cond.nclnz;
    set.nrep = cond.nrep;
    // ku is no longer a table of marks at this point: its first nclt entries are taken as
    // degree-of-freedom numbers, matched one to one with the first nclt values of vdimp.
    for (int32_t k = 1; k <= cond.nclt; ++k) {
        set.dofs.push_back(cond_m::ku(k));
        set.values.push_back(model::vdimp(k));
    }
    for (int32_t i = 1; i <= cond.nrep; ++i) set.nodes.push_back(model::krepn(i));
    // The set takes all first angles and then all second ones, unlike vrepv, which keeps the
    // angles of a node together. Two frames in 3D are taken in the order 1, 3, 2, 4.
    for (int32_t a = 1; a <= ndim - 1; ++a)
        for (int32_t i = 1; i <= cond.nrep; ++i) set.angles.push_back(model::vrepv((i - 1) * (ndim - 1) + a));
    write_condition_set(set);

    if (esexe.mexe > 0) {
        listing_line("");
        afvali("CONDNDLT", codl.ndlt, 60, 11);
        afvali("CONDNCLZ", cond.nclz, 60, 11);
        afvali("CONDNCLNZ", cond.nclnz, 60, 11);
        afvali("CONDNCLT", cond.nclt, 60, 11);
        afvali("CONDNEQ", reso.neq, 60, 11);
        listing_line("");
        afvali("CONDNREP", cond.nrep, 60, 11);
        listing_line("");
        listing_line("");
        afvali("CONDLABAMX", reso.hmax, 60, 11);
        afvali("CONDLABAMO", reso.hmean, 60, 11);
        listing_line("");
    }
    if (esexe.mexe > 1 && (flags.zero || flags.nonzero)) print_tables();
}

void blcond() {
    int32_t mexe = 0;
    read_values(RecordPlace{"COND"}, "INDICE D IMPRESSION M", mexe);
    if (mexe > 2) mexe = 2;
    esexe.mexe = mexe;
    if (mexe > 0) aftimo("TITGDOCOND", "COND", 4, 1);

    const int32_t ndlt = codl.ndlt, nnt = codl.nnt, nelt = elem.nelt, ndim = codl.ndim;
    // These arrays belong to the model and outlive the module, whereas those of cond_m serve one
    // COND and are freed below.
    allocate_if_needed(model::kneq, ndlt, 0);
    allocate_if_needed(model::vdimp, ndlt, 0.0);
    allocate_if_needed(model::krepn, nnt, 0);
    allocate_if_needed(model::vrepv, int64_t{std::max(ndim - 1, 0)} * nnt, 0.0);
    allocate_if_needed(model::kld, int64_t{ndlt} + 1, int64_t{0});
    allocate_if_needed(model::knemm, 2 * int64_t{nelt}, 0);
    allocate_if_needed(model::kimso, nnt, 0);
    allocate_if_needed(model::kimrc, nelt, 0);
    // vdimp may have been shrunk by an earlier COND.
    if (model::vdimp.size() < ndlt) alloc_m::motabr(model::vdimp, ndlt);

    cond_m::ku.allocate(ndlt);
    cond_m::ku.fill(0);
    cond_m::vu.allocate(ndlt);
    cond_m::vu.fill(0.0);
    // Node lists may hold every node even where nodes carry no degree of
    // freedom.
    cond_m::ktrav.allocate(std::max(ndlt, nnt));
    cond_m::ktrav.fill(0);
    // Two angles per node is the most a 3D frame block can read.
    cond_m::vtrav.allocate(2 * int64_t{nnt});
    cond_m::vtrav.fill(0.0);
    cond_m::kloce.allocate(std::max<int64_t>(int64_t{nnt} * codl.ndln, 1));

    excond();

    cond_m::ku.deallocate();
    cond_m::vu.deallocate();
    cond_m::ktrav.deallocate();
    cond_m::vtrav.deallocate();
    cond_m::kloce.deallocate();
    alloc_m::motabr(model::vdimp, ndlt);
}

} // namespace voran
