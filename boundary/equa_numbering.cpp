// The joint numbering of the coupled system of module EQUA.  Each degree of
// freedom of a kernel point that meets free unknowns at its first node gets
// an equation number, and those unknowns get the same number (the unknown
// paired with an equation is its diagonal term); free unknowns no kernel
// point takes get no equation.  Then the skyline profile of the
// unsymmetric matrix: every coefficient coupling a row of a kernel point
// connected to an element with an unknown of that element.
//
// The slots of a node and the kernel points of a first node are found
// through indexes built once per numbering, so the work is linear in the
// model and kernel sizes plus the size of the profile.
#include "boundary/equa.hpp"

#include "kernel/fortio/format.hpp"
#include "records/boundary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace voran {

namespace {

constexpr int32_t kNoEquation = std::numeric_limits<int32_t>::max();

// Ragged lists of integers: items of key k at first[k] .. first[k + 1] - 1.
struct Index {
    std::vector<int32_t> first, items;
    Index(int32_t keys, const std::vector<std::pair<int32_t, int32_t>> &pairs) : first(keys + 2, 0) {
        for (const auto &p : pairs) ++first[p.first + 1];
        for (int32_t k = 1; k <= keys + 1; ++k) first[k] += first[k - 1];
        items.resize(pairs.size());
        std::vector<int32_t> next(first.begin(), first.end() - 1);
        for (const auto &p : pairs) items[next[p.first]++] = p.second; // stable: input order kept
    }
};

struct Numbering {
    const FArray<int32_t> &knte, &kpnte, &knty, &kpnty, &kdlyc;
    const FArray<std::string> &ktype;
    std::vector<int32_t> element_of_slot; // slot -> element
    Index slots_of_node;                  // node -> its slots, element then slot order
    Index points_of_node;                 // node -> kernel points of that first node, in order

    static std::vector<std::pair<int32_t, int32_t>> node_slots(const FArray<int32_t> &knte, int32_t ndt) {
        std::vector<std::pair<int32_t, int32_t>> p;
        for (int32_t s = 1; s <= ndt; ++s)
            if (knte(s) >= 1 && knte(s) <= codl.nnt) p.emplace_back(knte(s), s);
        return p;
    }
    static std::vector<std::pair<int32_t, int32_t>> first_nodes(const FArray<int32_t> &knty,
                                                                 const FArray<int32_t> &kpnty) {
        std::vector<std::pair<int32_t, int32_t>> p;
        for (int32_t m = 1; m <= noya.nyt; ++m) {
            if (kpnty(m + 1) <= kpnty(m)) continue;
            const int32_t n = knty(kpnty(m));
            if (n >= 1 && n <= codl.nnt) p.emplace_back(n, m);
        }
        return p;
    }

    Numbering()
        : knte(model::knte), kpnte(model::kpnte), knty(equa_m::knty), kpnty(equa_m::kpnty), kdlyc(equa_m::kdlyc),
          ktype(model::ktype), element_of_slot(static_cast<size_t>(chdl.ndt) + 1, 0),
          slots_of_node(codl.nnt, node_slots(model::knte, chdl.ndt)),
          points_of_node(codl.nnt, noya.nyt > 0 ? first_nodes(equa_m::knty, equa_m::kpnty)
                                                : std::vector<std::pair<int32_t, int32_t>>{}) {
        for (int32_t e = 1; e <= elem.nelt; ++e)
            for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s) element_of_slot[static_cast<size_t>(s)] = e;
    }

    // One step for node n and index i; `secondary` picks the slot arrays.
    void step(const FArray<int32_t> &pointers, FArray<int32_t> &markers, int32_t n, int32_t i, bool secondary,
              std::vector<int32_t> &candidates) {
        candidates.clear();
        bool boundary = false;
        for (int32_t k = slots_of_node.first[n]; k < slots_of_node.first[n + 1]; ++k) {
            const int32_t s = slots_of_node.items[static_cast<size_t>(k)];
            const int32_t v = secondary ? s : n;
            const int32_t c = pointers(v) + i;
            if (c > pointers(v + 1) || markers(c) <= 0) continue;
            if (ktype(element_of_slot[static_cast<size_t>(s)])[0] == 'F') boundary = true;
            if (std::find(candidates.begin(), candidates.end(), c) == candidates.end()) candidates.push_back(c);
        }
        if (candidates.empty()) return;
        int32_t number = 0;
        if (boundary)
            for (int32_t k = points_of_node.first[n]; k < points_of_node.first[n + 1]; ++k) {
                const int32_t m = points_of_node.items[static_cast<size_t>(k)];
                const int32_t d = kdlyc(m) + i;
                if (d > kdlyc(m + 1) || equa_m::kyeq(d) > 0) continue;
                number = ++reso.neq;
                equa_m::kyeq(d) = number;
                break;
            }
        for (int32_t c : candidates) markers(c) = number;
    }
};

} // namespace

void confeq() {
    const int32_t nnt = codl.nnt, nelt = elem.nelt, ndyt = nydl.ndyt, ngrpe = elem.ngrpe;
    reso.neq = 0;
    for (int32_t d = 1; d <= ndyt; ++d) equa_m::kyeq(d) = 0;
    FArray<int32_t> &kneq = model::kneq, &kdeq = equa_m::kdeq, &kdlnc = model::kdlnc, &kdldc = equa_m::kdldc;
    {
        Numbering numbering;
        std::vector<int32_t> candidates;
        for (int32_t n = 1; n <= nnt; ++n)
            for (int32_t i = 1; i <= kdlnc(n + 1) - kdlnc(n); ++i) numbering.step(kdlnc, kneq, n, i, false, candidates);
        // The secondary indices run to the largest count of the node's
        // slots: a slot may hold more secondary unknowns than its node has
        // primal ones, and an index left out would keep its free marker.
        for (int32_t n = 1; n <= nnt; ++n) {
            int32_t count = kdlnc(n + 1) - kdlnc(n);
            for (int32_t k = numbering.slots_of_node.first[n]; k < numbering.slots_of_node.first[n + 1]; ++k) {
                const int32_t s = numbering.slots_of_node.items[static_cast<size_t>(k)];
                count = std::max(count, kdldc(s + 1) - kdldc(s));
            }
            for (int32_t i = 1; i <= count; ++i) numbering.step(kdldc, kdeq, n, i, true, candidates);
        }
    }

    // Heights, held as height(j) in kld(j + 1).  The rows of the kernel
    // points connected to an element group are the same for all its
    // elements: gathered once per group, with their smallest equation.
    FArray<int64_t> &kld = model::kld;
    const int32_t neq = reso.neq;
    for (int32_t j = 2; j <= std::max(ndyt, neq) + 1; ++j) kld(j) = 0;
    std::vector<std::vector<int32_t>> rows(static_cast<size_t>(ngrpe) + 1);
    std::vector<int32_t> lowest(static_cast<size_t>(ngrpe) + 1, kNoEquation);
    std::vector<std::vector<int32_t>> connected(static_cast<size_t>(noya.ngrpy) + 1);
    for (int32_t k = 1; k <= noya.ngrpy; ++k)
        for (int32_t g = 1; g <= ngrpe; ++g)
            if (equa_m::kcgg(int64_t{k - 1} * ngrpe + g) != 0) connected[static_cast<size_t>(k)].push_back(g);
    for (int32_t m = 1; m <= noya.nyt; ++m) {
        for (int32_t g : connected[static_cast<size_t>(equa_m::kpgry(m))]) {
            for (int32_t d = equa_m::kdlyc(m) + 1; d <= equa_m::kdlyc(m + 1); ++d) {
                const int32_t r = equa_m::kyeq(d);
                if (r == 0) continue;
                rows[static_cast<size_t>(g)].push_back(r);
                lowest[static_cast<size_t>(g)] = std::min(lowest[static_cast<size_t>(g)], r);
            }
        }
    }
    std::vector<int32_t> group_lo(static_cast<size_t>(ngrpe) + 1, kNoEquation);
    const FArray<int32_t> &knte = model::knte, &kpnte = model::kpnte, &kdte = equa_m::kdte;
    asse.ndle = 0;
    std::vector<int32_t> list;
    for (int32_t e = 1; e <= nelt; ++e) {
        list.clear();
        for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s) {
            const int32_t n = knte(s);
            if (n == 0) continue;
            for (int32_t d = kdlnc(n) + 1; d <= kdlnc(n + 1); ++d) list.push_back(kneq(d));
        }
        asse.ndle = std::max(asse.ndle, static_cast<int32_t>(list.size()));
        for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s)
            if (kdte(s) != 0)
                for (int32_t d = kdldc(s) + 1; d <= kdldc(s + 1); ++d) list.push_back(kdeq(d));
        int32_t lo = kNoEquation, hi = 0;
        for (int32_t c : list)
            if (c > 0) {
                lo = std::min(lo, c);
                hi = std::max(hi, c);
            }
        model::knemm(2 * e - 1) = lo;
        model::knemm(2 * e) = hi;
        const int32_t g = model::kpgre(e);
        group_lo[static_cast<size_t>(g)] = std::min(group_lo[static_cast<size_t>(g)], lo);
        const int32_t u = lowest[static_cast<size_t>(g)];
        for (int32_t c : list)
            if (c > 0 && u != kNoEquation) kld(c + 1) = std::max<int64_t>(kld(c + 1), int64_t{c} - u);
    }
    // A kernel row r reaches down to the smallest unknown of the elements
    // of each group it is connected to.
    for (int32_t g = 1; g <= ngrpe; ++g)
        if (group_lo[static_cast<size_t>(g)] != kNoEquation)
            for (int32_t r : rows[static_cast<size_t>(g)])
                kld(r + 1) = std::max<int64_t>(kld(r + 1), int64_t{r} - group_lo[static_cast<size_t>(g)]);

    reso.hmax = 0;
    reso.hmean = 0;
    if (neq >= 1) {
        int64_t largest = 0;
        double sum = 0.0;
        for (int32_t j = 1; j <= neq; ++j) {
            largest = std::max(largest, kld(j + 1));
            sum += static_cast<double>(kld(j + 1));
        }
        reso.hmax = static_cast<int32_t>(largest);
        reso.hmean = static_cast<int32_t>(sum / neq) + 1;
    }
    kld(1) = 1;
    for (int32_t j = 1; j <= neq; ++j) kld(j + 1) += kld(j);
    asse.nkg = static_cast<int32_t>(std::min<int64_t>(kld(neq + 1) - 1, std::numeric_limits<int32_t>::max()));
    asse.nke = asse.ndle * asse.ndle;

    if (esdbg.mdbg > 0) {
        const int32_t unit = esexe.listing_unit;
        fwrite(unit, "(//,'Impression du COMMON/ASSE/',/,'   nsym =',I9,'   nkg =',I9,'   nke =',I9,'   ndle =',I9)",
               asse.nsym, asse.nkg, asse.nke, asse.ndle);
        fwrite(unit, "(//,'Impression du COMMON/RESO/',/,'   neq =',I9,'   nlaba =',I9,'   nlabam =',I9)", reso.neq,
               reso.hmax, reso.hmean);
        if (esdbg.mdbg > 1) {
            imptab("kneq ", kneq.view(), codl.ndlt);
            imptab("kdeq ", kdeq.view(), chdl.nddt);
            imptab("kyeq ", equa_m::kyeq.view(), ndyt);
            FArray<int32_t> pointers(ndyt + 1);
            for (int32_t j = 1; j <= ndyt + 1; ++j)
                pointers(j) = static_cast<int32_t>(std::min<int64_t>(kld(j), std::numeric_limits<int32_t>::max()));
            imptab("kld  ", pointers.view(), ndyt + 1);
            imptab("knemm", model::knemm.view(), 2 * int64_t{nelt});
        }
    }
}

} // namespace voran
