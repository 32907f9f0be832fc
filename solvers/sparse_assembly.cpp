#include "solvers/sparse_assembly.hpp"

#include "fe/dense_products.hpp"
#include "fe/element_batches.hpp"
#include "fe/element_ranges.hpp"
#include "fe/element_vectors.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/workfiles.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/thread_counts.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/compressed_row.hpp"
#include "solvers/csc_pattern.hpp"

#include <algorithm>
#include <functional>
#include <vector>

namespace voran {

namespace {

// Entries from..to of a matrix set to zero, by pieces of 8 MB taken in turn
// by the team: at the first assembly the pages come fresh, and their faults
// and the stores then spread over the team instead of one thread.  Zeros are
// zeros whoever writes them.
void clear_entries(FView<double> a, int64_t from, int64_t to) {
    if (to < from) return;
    constexpr int64_t piece = int64_t{1} << 20;
    const int64_t pieces = (to - from + piece) / piece;
    const int team = pieces > 1 ? solver_threads() : 1;
#pragma omp parallel for num_threads(team) schedule(dynamic, 1) if (team > 1)
    for (int64_t q = 0; q < pieces; ++q) {
        const int64_t first = from + q * piece, last = std::min(first + piece - 1, to);
        std::fill(&a(first), &a(last) + 1, 0.0);
    }
}

// The element loop shared by the sparse assemblies: every active element's
// matrix (and prescribed-value forces) computed through the family routine,
// then handed to `add` unless FLAG is 2.  `team.share`, when given, is the
// same addition restricted to one part of the matrix's columns, which the
// team runs on the matrices computed side by side; `team.handed` sees each
// of them first, in element order on the calling thread.
struct TeamAddition {
    // add_before: has the team add the elements handed before this one now.
    std::function<void(int32_t e, int32_t ndle, FView<int32_t> loce, const std::function<void()> &add_before)>
        handed;
    ElementBatch::Share share;
};

void element_loop(int32_t icod, int32_t nsym, const AssemblyModel &m, int32_t flag, AssemblyWork &w,
                  FView<double> vflim,
                  const std::function<void(int32_t e, int32_t ndle, FView<int32_t> loce, FView<double> ke)> &add,
                  const TeamAddition &team = {}) {
    const int32_t nelt = elem.nelt;
    const int32_t ncg = elem.ncg, ncm = elem.ncm, nprel = elem.nprel;
    const bool full = nsym == 1;
    typea.name = std::string(8, ' ');
    // Element matrices side by side: only for the family's own routine and
    // no printed matrices.
    ElementBatch::ElementData data;
    data.vdle = w.vdle;
    data.vfe = w.vfe;
    data.vpts = w.vblk;
    data.vlong = w.vslice;
    data.state = m.igather > 0 || m.nval > 0 || m.nblk > 0;
    ElementBatch batch(icod, m.routine == nullptr && flag != 2 && esdbg.mdbg <= 12, w.vke.size(), w.loce.size(),
                       w.vcore.size(), w.vint.size(), data);
    if (m.nval > 0 && lvec.npage == 1) batch.keep_states_in({m.vlong, m.nval, lvec.lbuf});
    // What the element records of the matrix it gave (the point states of
    // a joint) goes back with its state.
    const auto store = [&](int32_t e) {
        if (m.nval > 0 && lvec.npage == 1)
            evlong(e, elem.nelt, lvec.npage, m.nval, w.vslice, lvec.lbuf, m.vlong, fvec.unit);
    };
    const auto forces = [&](int32_t, int32_t ndle, FView<int32_t> loce, FView<double> ke) {
        if (flag != 0 && cond.nclnz != 0) modfg(ndle, nsym, loce, m.vdimp, ke, vflim);
    };
    const auto assemble = [&](int32_t e, int32_t ndle, FView<int32_t> loce, FView<double> ke) {
        forces(e, ndle, loce, ke);
        if (flag == 2) return;
        add(e, ndle, loce, ke);
    };
    const std::function<void()> add_before = [&] { batch.share_handed(); };
    // A staged element's state is stored by its worker when the batch keeps
    // the states.
    const auto store_staged = [&](int32_t e) {
        if (!batch.keeps_states()) store(e);
    };
    const auto flush = [&] {
        if (team.share && flag != 2)
            batch.flush([&](int32_t e, int32_t ndle, FView<int32_t> loce, FView<double> ke) {
                store_staged(e);
                forces(e, ndle, loce, ke);
                if (team.handed) team.handed(e, ndle, loce, add_before);
            }, team.share);
        else
            batch.flush([&](int32_t e, int32_t ndle, FView<int32_t> loce, FView<double> ke) {
                store_staged(e);
                assemble(e, ndle, loce, ke);
            });
    };
    for (int32_t ie = 1; ie <= nelt; ++ie) {
        assmie.element = ie;
        const int32_t igr = (*m.kpgre)(ie);
        const std::string &type = (*m.ktype)(ie);
        int32_t nnel = 0, ndle = 0, prescribed = 0;
        cacore(*m.knte, *m.kpnte, ie, *m.vcorg, w.vcore, codl.ndim, nnel);
        cacrep(*m.knte, *m.kpnte, ie, *m.krepn, *m.vrepv, cond.nrep, codl.ndim, crep.nrepe, crep.positions.view(),
               crep.angles.view());
        caloce(*m.knte, *m.kpnte, ie, *m.kdlnc, *m.kneq, w.loce, prescribed, type, codl.ndln, nnel, ndle);
        if (flag == 2 && prescribed == 0) continue;
        int32_t npi = 0;
        levint(*m.knte, *m.kpnte, *m.ktype, *m.kpgre, ie, *m.kprop, m.kinte, m.fint->unit, w.vint, pint.lpint, npi,
               m.routine);
        if (m.igather > 0) dlelem(w.loce, m.vglobal, m.vprescribed, w.vdle, ndle);
        const int64_t group_props = int64_t(igr - 1) * ncg;
        const bool skipped = (murta.words(1) == 1 && murta.words(igr + 1) > bfgs.incr) ||
                             (*m.kprop)(group_props + ncg - 1) == 0;
        const bool staged = !skipped && batch.active() && batch.accepts(type, m.kprop->at(group_props + 1));
        if (m.nval > 0 && !(staged && batch.keeps_states())) {
            lvlong(ie, lvec.npage, m.nval, w.vslice, lvec.lbuf, m.vlong, fvec.unit);
            if (!batch.empty()) batch.slice_read();
        }
        if (m.nblk > 0)
            for (int32_t i = 1; i <= m.nblk; ++i) w.vblk(i) = m.vblock(int64_t(ie - 1) * m.nblk + i);
        const int64_t lke = full ? int64_t(ndle) * ndle : int64_t(ndle) * (ndle + 1) / 2;
        for (int64_t i = 1; i <= lke; ++i) w.vke(i) = 0.0;
        if (skipped) continue;

        ElementCall c;
        c.kprop = m.kprop->at(group_props + 1);
        c.nodes = m.knte->at((*m.kpnte)(ie));
        const int64_t real_props = int64_t(igr - 1) * (ncm + nprel);
        c.vprel = m.vprop->at(real_props + 1);
        c.vpree = m.vprop->at(real_props + ncm + 1);
        c.vcore = w.vcore;
        c.kloce = w.loce;
        c.vdle = w.vdle;
        c.vke = w.vke;
        c.vfe = w.vfe;
        c.vint = w.vint;
        c.vpts = w.vblk;
        c.vlong = w.vslice;
        if (staged) {
            c.ie = ie;
            c.type = type;
            batch.stage(c, nnel, ndle, npi, lke, m.kinte(2 * int64_t(ie) - 1), w.vcore, w.loce, w.vint);
            if (batch.full()) flush();
            continue;
        }
        flush();
        call_element(c, m.routine, ie, nnel, ndle, type, npi, icod);
        store(ie);
        // Relation elements keep one equation per node and give back their
        // own degree-of-freedom count.
        ndle = c.idle;

        if (esdbg.mdbg > 12) {
            fwrite(esexe.listing_unit, "(//,'MATRICE ELEMENTAIRE, ELEMENT:',I5,'  ICOD=',I5,/)", ie, icod);
            FItems items;
            for (int64_t i = 1; i <= lke; ++i) items.emplace_back(w.vke(i));
            fwrite_items(esexe.listing_unit, "(5X,10E12.5)", items);
        }
        assemble(ie, ndle, w.loce, w.vke);
    }
    flush();
}

// Dense accumulators of askcsc_ns.  Every entry gathered back
// was scattered for the same column first, so no clearing is needed between
// columns (clearing NEQ entries per element would make assembly quadratic).
FArray<double> &ns_work(int which, int32_t neq) {
    static FArray<double> w1, w2, w3;
    FArray<double> &w = which == 1 ? w1 : (which == 2 ? w2 : w3);
    if (!w.allocated() || w.size() != neq) w.allocate(neq);
    return w;
}

} // namespace

void askcsc_ns(int32_t neq, int32_t ndle, FView<int32_t> loce, FView<double> ke, FView<int64_t> kjcn,
               FView<int32_t> kicn, FView<double> vaval, FView<int64_t> kajsup, FView<int64_t> kajinf,
               FView<int32_t> kaicn, FView<double> vaaval, FView<int32_t> kp1) {
    FArray<double> &w1 = ns_work(1, neq);
    FArray<double> &w2 = ns_work(2, neq);
    FArray<double> &w3 = ns_work(3, neq);
    const bool multifrontal = types::isolv == 1;
    auto k = [&](int32_t a, int32_t b) { return ke(int64_t(b - 1) * ndle + a); }; // KE(a, b)
    for (int32_t i = 1; i <= ndle; ++i) {
        const int32_t e = loce(i);
        if (e < 1) continue;
        int32_t p = 0;
        if (multifrontal) {
            p = kp1(e);
            w3(p) = 0.0;
            for (int64_t q = kajinf(p); q <= kajsup(p + 1) - 1; ++q) w2(kaicn(q)) = vaaval(q);
            for (int64_t q = kajsup(p); q <= kajinf(p) - 1; ++q) w3(kaicn(q)) = vaaval(q);
        }
        for (int64_t q = kjcn(e); q <= kjcn(e + 1) - 1; ++q) w1(kicn(q)) = vaval(q);
        for (int32_t j = 1; j <= ndle; ++j) {
            const int32_t f = loce(j);
            if (f < 1) continue;
            if (multifrontal) {
                w1(f) += k(j, i);
                const int32_t q = kp1(f);
                if (q >= p) {
                    w2(q) += k(j, i);
                    w3(q) += k(i, j);
                }
            } else if (types::isolv == 2) {
                w1(f) += k(i, j);
            }
        }
        for (int64_t q = kjcn(e); q <= kjcn(e + 1) - 1; ++q) vaval(q) = w1(kicn(q));
        if (multifrontal) {
            for (int64_t q = kajinf(p); q <= kajsup(p + 1) - 1; ++q) vaaval(q) = w2(kaicn(q));
            for (int64_t q = kajsup(p); q <= kajinf(p) - 1; ++q) vaaval(q) = w3(kaicn(q));
        }
    }
}

namespace {

// A stamp of the two patterns of the symmetric sparse path (module matrix
// and solver's matrix by original columns), read every assembly: each piece
// of columns has a stamp of its own, in eight lanes (the long row lists go
// four entries at a time to four lanes each, whose chains of
// multiplications overlap), found on the team; the pieces' stamps are then
// mixed in order, so the stamp does not depend on the team.
uint64_t pattern_stamp(int32_t n, FView<int64_t> kjcn, FView<int32_t> kicn, FView<int64_t> kbjcn,
                       FView<int32_t> kbicn, FView<int32_t> knb, int threads) {
    constexpr uint64_t prime = 0x100000001b3ull;
    const auto mix = [](uint64_t &lane, uint64_t x) { lane = (lane ^ x) * prime; };
    constexpr int32_t width = 4096;
    const int32_t pieces = (n + width - 1) / width;
    std::vector<uint64_t> piece_stamps(static_cast<std::size_t>(pieces), 0);
    const int team = std::max(1, std::min(threads, pieces));
#pragma omp parallel for num_threads(team) schedule(dynamic, 1) if (team > 1)
    for (int32_t g = 0; g < pieces; ++g) {
        uint64_t h[8] = {0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull, 0x27d4eb2f165667c5ull,
                         0x85ebca77c2b2ae63ull, 0xff51afd7ed558ccdull, 0xc4ceb9fe1a85ec53ull, 0x94d049bb133111ebull};
        // count row numbers from r on into lanes l to l + 3.
        const auto rows = [&](const int32_t *r, int64_t count, int l) {
            uint64_t a = h[l], b = h[l + 1], c = h[l + 2], d = h[l + 3];
            int64_t k = 0;
            for (; k + 4 <= count; k += 4) {
                mix(a, static_cast<uint64_t>(r[k]));
                mix(b, static_cast<uint64_t>(r[k + 1]));
                mix(c, static_cast<uint64_t>(r[k + 2]));
                mix(d, static_cast<uint64_t>(r[k + 3]));
            }
            for (; k < count; ++k) mix(a, static_cast<uint64_t>(r[k]));
            h[l] = a, h[l + 1] = b, h[l + 2] = c, h[l + 3] = d;
        };
        const int32_t c0 = g * width + 1, c1 = std::min(n, (g + 1) * width);
        for (int32_t c = c0; c <= c1 + 1; ++c) mix(h[1], static_cast<uint64_t>(kjcn(c)));
        const int64_t entries = kjcn(c1 + 1) - kjcn(c0);
        if (entries > 0) {
            (void)kicn(kjcn(c1 + 1) - 1);
            rows(&kicn(kjcn(c0)), entries, 0);
        }
        for (int32_t c = c0; c <= c1; ++c) {
            mix(h[5], static_cast<uint64_t>(kbjcn(c)) ^ (static_cast<uint64_t>(knb(c)) << 40));
            if (knb(c) > 0) {
                (void)kbicn(kbjcn(c) + knb(c) - 1);
                rows(&kbicn(kbjcn(c)), knb(c), 4);
            }
        }
        uint64_t stamp = 0;
        for (int l = 0; l < 8; ++l) stamp ^= h[l] * static_cast<uint64_t>(2 * l + 1);
        piece_stamps[static_cast<std::size_t>(g)] = stamp;
    }
    uint64_t stamp = 0x9e3779b97f4a7c15ull;
    mix(stamp, static_cast<uint64_t>(n));
    mix(stamp, static_cast<uint64_t>(kjcn(1)));
    for (const uint64_t p : piece_stamps) mix(stamp, p);
    return stamp;
}

// True when the element lists an equation twice (its terms would then reach
// an entry of the two matrices in different orders).
bool repeats_an_equation(int32_t ndle, FView<int32_t> loce, tab_mul::SolverCopy &copy, int32_t neq) {
    if (copy.seen.size() != static_cast<std::size_t>(neq) + 1) {
        copy.seen.assign(static_cast<std::size_t>(neq) + 1, 0);
        copy.mark = 0;
    }
    if (++copy.mark == 0) {
        std::fill(copy.seen.begin(), copy.seen.end(), 0u);
        copy.mark = 1;
    }
    for (int32_t j = 1; j <= ndle; ++j) {
        const int32_t c = loce(j);
        if (c <= 0 || c > neq) continue;
        if (copy.seen[static_cast<std::size_t>(c)] == copy.mark) return true;
        copy.seen[static_cast<std::size_t>(c)] = copy.mark;
    }
    return false;
}

// An assembly at kept places (from the third of a pattern on) whose every
// element is computed on workers runs in element ranges
// (fe/element_ranges.hpp): each range localises, computes and adds its own
// elements, so that no element is staged and no thread reads another's
// matrix.
namespace ranges {

// Elements per range at least: fewer do not pay for the terms kept aside.
constexpr int32_t kLeastPerRange = 64;

// Element e's kept places, when its equations are those they were kept for
// in the order given.
const uint32_t *kept_places_of(const tab_mul::SolverCopy &copy, int32_t e, int32_t ndle, FView<int32_t> loce) {
    const auto index = static_cast<std::size_t>(e);
    if (index >= copy.first_place.size() || copy.first_place[index] < 0) return nullptr;
    const auto f = static_cast<std::size_t>(copy.first_equation[index]);
    if (copy.equations[f] != ndle) return nullptr;
    for (int32_t i = 1; i <= ndle; ++i)
        if (copy.equations[f + static_cast<std::size_t>(i)] != loce(i)) return nullptr;
    return copy.places.data() + copy.first_place[index];
}

// Whether element e has kept places for the equations it has now, in
// whatever order its routine gives them.
bool keeps_the_equations(const tab_mul::SolverCopy &copy, int32_t e, int32_t ndle, FView<int32_t> loce) {
    const auto index = static_cast<std::size_t>(e);
    if (index >= copy.first_place.size() || copy.first_place[index] < 0) return false;
    const auto f = static_cast<std::size_t>(copy.first_equation[index]);
    if (copy.equations[f] != ndle) return false;
    // Per thread: the test runs for every element of every assembly.
    thread_local std::vector<int32_t> kept, now;
    kept.assign(copy.equations.begin() + int64_t(f) + 1, copy.equations.begin() + int64_t(f) + 1 + ndle);
    now.assign(loce.data(), loce.data() + ndle);
    std::sort(kept.begin(), kept.end());
    std::sort(now.begin(), now.end());
    return kept == now;
}

struct Loop {
    int32_t icod;
    const AssemblyModel &m;
    const AssemblyWork &w;
    const tab_mul::SolverCopy &copy;
    FView<int64_t> kjcn;
    FView<int32_t> kicn;
    FView<double> vaval;
    bool state;
    MeshArrays mesh;
    StateSlices states;
    IntegrationBlocks blocks;
    std::vector<RangeWork> work;
    // The equations marked by range: an entry one of whose equations only
    // one range's elements have gets all its terms from that range.
    ElementRanges::Marks equations;
    // By range: the places of an element whose routine orders its
    // equations otherwise, and the row places that find them.
    std::vector<std::vector<uint32_t>> places;
    std::vector<FArray<int64_t>> found;

    bool skipped(int32_t igr) const {
        const int32_t ncg = elem.ncg;
        return (murta.words(1) == 1 && murta.words(igr + 1) > bfgs.incr) ||
               (*m.kprop)(int64_t(igr - 1) * ncg + ncg - 1) == 0;
    }

    // Whether element e can go to a range: computed on workers, with its
    // kept places (or skipped in this assembly).
    bool in_ranges(int32_t range, int32_t e) {
        const int32_t igr = (*m.kpgre)(e);
        if (!ElementBatch::computes_on_workers((*m.ktype)(e), m.kprop->at(int64_t(igr - 1) * elem.ncg + 1), icod,
                                              state))
            return false;
        if (skipped(igr)) return true;
        RangeWork &r = work[static_cast<std::size_t>(range)];
        r.localise(mesh, e);
        for (int32_t i = 1; i <= r.ndle; ++i)
            if (r.kloce(i) > 0) equations.mark(range, r.kloce(i));
        return keeps_the_equations(copy, e, r.ndle, r.kloce.view());
    }

    // Element e computed and added on its range's arrays; on the calling
    // thread with the records of its localisation set as the one-thread
    // loop sets them.
    void element(ElementRanges &ranges, int32_t range, int32_t e, bool on_caller) {
        RangeWork &r = work[static_cast<std::size_t>(range)];
        const int32_t igr = (*m.kpgre)(e);
        r.localise(mesh, e);
        if (skipped(igr)) return;
        const int32_t ndle = r.ndle;
        // The values, vector, point values and state past the element's own
        // as a staged element finds them: the loop's work arrays.
        RangeWork::copy(r.vdle, w.vdle);
        RangeWork::copy(r.vfe, w.vfe);
        RangeWork::copy(r.vpts, w.vblk);
        states.copy_past_state(w.vslice, r.vlong.view());
        if (m.igather > 0) dlelem(r.kloce.view(), m.vglobal, m.vprescribed, r.vdle.view(), ndle);
        if (m.nval > 0) states.read(e, r.vlong.view());
        for (int32_t i = 1; i <= m.nblk; ++i) r.vpts(i) = m.vblock(int64_t(e - 1) * m.nblk + i);
        for (int64_t i = 1; i <= int64_t(ndle) * (ndle + 1) / 2; ++i) r.vke(i) = 0.0;
        ElementCall c;
        c.kprop = m.kprop->at(int64_t(igr - 1) * elem.ncg + 1);
        c.nodes = m.knte->at((*m.kpnte)(e));
        const int64_t real_props = int64_t(igr - 1) * (elem.ncm + elem.nprel);
        c.vprel = m.vprop->at(real_props + 1);
        c.vpree = m.vprop->at(real_props + elem.ncm + 1);
        r.give_to(c, e, (*m.ktype)(e), blocks.of(e), blocks.points(m.kinte, e), icod);
        if (on_caller) {
            assmie.element = e;
            r.frames_into_records();
        }
        libele(c);
        if (m.nval > 0) states.store(e, r.vlong.view());
        r.last = e;
        // The routine gives the equations in the order of its matrix: an
        // order other than the kept one has its places found again.
        const int32_t idle = c.idle;
        const int64_t lke = int64_t(idle) * (idle + 1) / 2;
        const uint32_t *kept = kept_places_of(copy, e, idle, r.kloce.view());
        if (kept == nullptr) {
            std::vector<uint32_t> &own = places[static_cast<std::size_t>(range)];
            FArray<int64_t> &rows = found[static_cast<std::size_t>(range)];
            own.assign(static_cast<std::size_t>(lke), 0u);
            if (!rows.allocated()) rows.allocate(reso.neq);
            find_places_part(idle, r.kloce.view(), kjcn, kicn, own.data(), rows, 0, 1);
            kept = own.data();
        }
        // Term (a, b), b <= a, of the packed matrix: the elements that give
        // its entry terms have both equations, so it is the range's own
        // when either equation is.
        int64_t k = 0;
        for (int32_t a = 1; a <= idle; ++a)
            for (int32_t b = 1; b <= a; ++b) {
                const uint32_t q = kept[k++];
                if (q == 0) continue;
                if (equations.owned_by(range, r.kloce(a)) || equations.owned_by(range, r.kloce(b)))
                    vaval(q) += r.vke(k);
                else
                    ranges.keep_aside(range, q, r.vke(k));
            }
    }
};

} // namespace ranges

// The assembly at kept places by element ranges, when the loop is one that
// stages elements and every element of it is computed on workers with its
// kept places; false leaves the loop to element_loop.
bool add_in_element_ranges(int32_t icod, const AssemblyModel &m, const AssemblyWork &w,
                           const tab_mul::SolverCopy &copy, FView<int64_t> kjcn, FView<int32_t> kicn,
                           FView<double> vaval, int threads) {
    using namespace ranges;
    const int32_t nelt = elem.nelt;
    if (m.routine != nullptr || esdbg.mdbg > 12 || copy.places.empty()) return false;
    const bool state = m.igather > 0 || m.nval > 0 || m.nblk > 0;
    if (!(icod == 2 || (state && (icod == 21 || icod == 213)))) return false;
    ElementRanges ranges(nelt, threads, kLeastPerRange);
    if (ranges.count() < 2) return false;
    Loop loop{icod,
              m,
              w,
              copy,
              kjcn,
              kicn,
              vaval,
              state,
              {*m.knte, *m.kpnte, *m.vcorg, *m.krepn, *m.vrepv, *m.kdlnc, *m.kneq, *m.ktype},
              {},
              {},
              {},
              {},
              {},
              {}};
    if (m.nval > 0) {
        if (lvec.npage != 1) return false;
        loop.states = StateSlices{m.vlong, m.nval, lvec.lbuf};
        if (!loop.states.usable(w.vslice.size())) return false;
    }
    const auto count = static_cast<std::size_t>(ranges.count());
    loop.work.resize(count);
    loop.places.resize(count);
    loop.found.resize(count);
    for (RangeWork &r : loop.work)
        r.size({w.vcore.size(), w.loce.size(), w.vdle.size(), w.vfe.size(), w.vblk.size(), w.vslice.size(),
                w.vke.size()});
    loop.equations.reset(reso.neq);
    if (!ranges.all_of([&](int32_t r, int32_t e) { return loop.in_ranges(r, e); })) return false;
    if (!loop.blocks.read(*m.knte, *m.kpnte, *m.ktype, *m.kpgre, *m.kprop, m.kinte, m.fint->unit, w.vint, pint.lpint,
                          m.routine))
        return false;
    ranges.run([&](int32_t r, int32_t e, bool on_caller) { loop.element(ranges, r, e, on_caller); });
    ranges.add_aside(vaval);
    // The records and the state slice as the one-thread loop leaves them.
    assmie.element = nelt;
    cacrep(*m.knte, *m.kpnte, nelt, *m.krepn, *m.vrepv, cond.nrep, codl.ndim, crep.nrepe, crep.positions.view(),
           crep.angles.view());
    for (int32_t r = ranges.count() - 1; r >= 0; --r)
        if (loop.work[static_cast<std::size_t>(r)].last != 0) {
            if (m.nval > 0) RangeWork::copy_back(w.vslice, loop.work[static_cast<std::size_t>(r)].vlong);
            break;
        }
    return true;
}

} // namespace

void assemo(const Rgdt &rgdt, const AssemblyModel &m, int32_t flag, AssemblyWork &w, FView<int64_t> kjcn,
            FView<int32_t> kicn, FView<double> vaval, FView<double> vmat, FView<double> vflim, FView<int64_t> kajsup,
            FView<int64_t> pat1, FView<int32_t> pat2, FView<int32_t> knb, FView<int32_t> kp1) {
    const int32_t neq = reso.neq;
    const int32_t nsym = asse.nsym;
    if (flag == 0 || flag == 1) {
        if (nsym == 0) {
            clear_entries(vaval, 1, neq + stat_fac::nnz);
            if (types::isolv != 2)
                clear_entries(tab_mul::vbaval.view(), stat_fac::totspace_r - neq - stat_fac::nnz + 1,
                              stat_fac::totspace_r);
        } else {
            clear_entries(vaval, 1, stat_fac::nnz);
            if (types::isolv != 2) clear_entries(tab_mul::vaaval.view(), 1, stat_fac::nnz);
        }
    }
    if (flag == 1 || flag == 2)
        for (int32_t i = 1; i <= neq; ++i) vflim(i) = 0.0;
    // From the second assembly of a pattern on, one thread adds the
    // elements into the module matrix only and then copies each entry of the
    // solver's matrix from it: both receive the same terms in the same
    // order, so the copy has the bits the additions would give, for half the
    // scattered additions.  An element that lists an equation twice ends
    // this: the copy is taken there, and the elements from it on go into
    // both matrices.  The module places of each element's terms are kept
    // from its first addition on (askcsc_module_kept).
    bool copying = false;
    tab_mul::SolverCopy &copy = tab_mul::solver_copy;
    const int threads = solver_threads();
    if (nsym == 0 && types::isolv == 1 && (flag == 0 || flag == 1)) {
        const uint64_t stamp = pattern_stamp(neq, kjcn, kicn, pat1, pat2, knb, threads);
        if (copy.assemblies == 0 || copy.stamp != stamp) {
            copy = tab_mul::SolverCopy();
            copy.stamp = stamp;
        }
        if (++copy.assemblies >= 2 && !copy.tried) {
            copy.tried = true;
            copy.usable = solver_entries_in_module(neq, kjcn, kicn, pat1, pat2, knb, copy.map, threads);
            if (!copy.usable) std::vector<int64_t>().swap(copy.map);
        }
        copying = copy.usable;
    }
    const auto add = [&](int32_t e, int32_t ndle, FView<int32_t> loce, FView<double> ke) {
        if (nsym == 0) {
            if (copying) {
                if (!repeats_an_equation(ndle, loce, copy, neq)) {
                    askcsc_module_kept(e, neq, ndle, loce, kjcn, kicn, vaval, ke, copy);
                    return;
                }
                gather_solver_entries(neq, pat1, knb, vaval, vmat, copy.map, threads);
                copying = false;
            }
            askcsc(neq, ndle, loce, kjcn, kicn, vaval, pat1, pat2, vmat, knb, kp1, ke);
        } else {
            askcsc_ns(neq, ndle, loce, ke, kjcn, kicn, vaval, kajsup, pat1, pat2, vmat, kp1);
        }
    };
    // The accumulators of the threads that share the additions, for this
    // loop only; taken here, where a refused allocation stops the run
    // cleanly (the pages are mapped only as the additions touch them).
    std::vector<CscAccumulators> parts_acc(static_cast<std::size_t>(threads));
    if (nsym == 0 && parts_acc.size() > 1)
        for (CscAccumulators &a : parts_acc) {
            a.module.allocate(neq);
            a.solver.allocate(neq);
        }
    // How the team adds each element computed side by side, set in element
    // order as `add` would: at its kept module places (the first), with the
    // module matrix's marks, or with both matrices' marks.
    // The places reserved for an element at its first addition are found
    // by the team, each part those of its columns, before it adds there.
    constexpr int64_t kModuleMarks = -1, kBothMarks = -2;
    std::vector<int64_t> route;
    std::vector<uint8_t> places_to_find;
    TeamAddition team;
    if (nsym == 0) {
        team.handed = [&](int32_t e, int32_t ndle, FView<int32_t> loce, const std::function<void()> &add_before) {
            const auto index = static_cast<std::size_t>(e);
            if (route.size() <= index) {
                route.resize(index + 1, kBothMarks);
                places_to_find.resize(index + 1, 0);
            }
            int64_t &r = route[index];
            places_to_find[index] = 0;
            if (copying) {
                if (!repeats_an_equation(ndle, loce, copy, neq)) {
                    bool fresh = false;
                    const int64_t first = reserve_places(e, neq, ndle, loce, kjcn, copy, fresh);
                    r = first >= 0 ? first : kModuleMarks;
                    places_to_find[index] = fresh ? 1 : 0;
                    return;
                }
                // The copy is taken once the elements before this one are in.
                add_before();
                gather_solver_entries(neq, pat1, knb, vaval, vmat, copy.map, threads);
                copying = false;
            }
            r = kBothMarks;
        };
        team.share = [&](int32_t e, int32_t ndle, FView<int32_t> loce, FView<double> ke, int part, int parts) {
            const int64_t r = route[static_cast<std::size_t>(e)];
            if (r >= 0) {
                uint32_t *const places = copy.places.data() + r;
                if (places_to_find[static_cast<std::size_t>(e)] != 0)
                    find_places_part(ndle, loce, kjcn, kicn, places,
                                     parts_acc.at(static_cast<std::size_t>(part)).module, part, parts);
                add_kept_part(ndle, loce, places, vaval, ke, part, parts);
            } else
                askcsc_part(neq, ndle, loce, kjcn, kicn, vaval, pat1, pat2, vmat, knb, kp1, ke, part, parts,
                            parts_acc.at(static_cast<std::size_t>(part)), r == kBothMarks);
        };
    }
    const bool by_ranges = copying && nsym == 0 && (flag == 0 || (flag == 1 && cond.nclnz == 0)) &&
                           add_in_element_ranges(rgdt.icod, m, w, copy, kjcn, kicn, vaval, threads);
    if (!by_ranges) element_loop(rgdt.icod, nsym, m, flag, w, vflim, add, team);
    if (copying) gather_solver_entries(neq, pat1, knb, vaval, vmat, copy.map, threads);
}

namespace int_sol {

void asscsc(const Rgdt &rgdt, const Asse &asse_rec, const AssemblyModel &m, int32_t flag, AssemblyWork &w,
            FView<int64_t> kjcn, FView<int32_t> kicn, FView<double> vaval, FView<double> vflim) {
    using namespace tab_mul;
    if (asse_rec.nsym == 0) {
        assemo(rgdt, m, flag, w, kjcn, kicn, vaval, solver_matrix_values(), vflim, kajsup.view(), kbjcn.view(),
               kbicn.view(), knb.view(), kp1.view());
    } else if (asse_rec.nsym == 1) {
        assemo(rgdt, m, flag, w, kjcn, kicn, vaval, vaaval.view(), vflim, kajsup.view(), kajinf.view(),
               kaicn.view(), knb.view(), kp1.view());
    }
}

} // namespace int_sol

void assmsr(int32_t icod, const AssemblyModel &m, int32_t flag, AssemblyWork &w, FView<int64_t> ptr,
            FView<int32_t> col, FView<double> vdiag, FView<double> voff, FView<double> vflim) {
    const int32_t neq = reso.neq;
    if (flag < 2)
        for (int32_t i = 1; i <= neq; ++i) vdiag(i) = 0.0;
    if (flag >= 1)
        for (int32_t i = 1; i <= neq; ++i) vflim(i) = 0.0;
    element_loop(icod, 0, m, flag, w, vflim,
                 [&](int32_t, int32_t ndle, FView<int32_t> loce, FView<double> ke) {
                     askmor(ndle, loce, ptr, col, ke, voff, vdiag);
                 });
}

} // namespace voran
