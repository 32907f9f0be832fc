#include "solvers/csc_pattern.hpp"

#include "records/solvers.hpp"

#include <algorithm>
#include <cstdint>
#include <new>
#include <omp.h>
#include <vector>

namespace voran {

void aspicn(int32_t n, int32_t nn, FView<int64_t> kpcn, FView<int32_t> kcn, FView<int32_t> kdlnc,
            FView<int32_t> kneq, FView<int32_t> order, FView<int32_t> position, FView<int64_t> start,
            FView<int32_t> rows, FView<int32_t> count, int32_t with_diagonal, int32_t close, int64_t first) {
    // node(e): the last node (in node order) that lists equation e.
    FArray<int32_t> node(n > 0 ? n : 0);
    for (int32_t k = 1; k <= nn; ++k)
        for (int32_t d = kdlnc(k) + 1; d <= kdlnc(k + 1); ++d) {
            const int32_t e = kneq(d);
            if (e > 0 && e <= n) node(e) = k;
        }
    int64_t slot = first;
    for (int32_t p = 1; p <= n; ++p) {
        const int32_t c = order(p);
        start(c) = slot;
        const int32_t k = node(c);
        if (k > 0) {
            for (int64_t q = kpcn(k); q <= kpcn(k + 1) - 1; ++q) {
                const int32_t m = kcn(q);
                for (int32_t d = kdlnc(m) + 1; d <= kdlnc(m + 1); ++d) {
                    const int32_t r = kneq(d);
                    if (r <= 0) continue;
                    const int32_t pr = position(r);
                    if (pr > p || (pr == p && with_diagonal != 0)) {
                        rows(slot) = r;
                        ++slot;
                    }
                }
            }
        }
        count(c) = static_cast<int32_t>(slot - start(c));
    }
    if (close != 0) start(n + 1) = slot;
}

namespace {
// Each element column goes straight into the matrix: the column's rows are
// first marked with their places (pos(r) = q), and a term of row r then
// adds at place pos(r).  A place is taken only inside the column and for
// its own row: a row outside the column's pattern keeps a stale place from
// another column, and its term is dropped.  Every entry receives the
// element's terms in the order of the element's rows, one addition each.
void add_columns(int32_t n, int32_t ndle, FView<int32_t> kloce, FView<int64_t> kjcn, FView<int32_t> kicn,
                 FView<double> vaval, FView<int64_t> kbjcn, FView<int32_t> kbicn, FView<double> vmat,
                 FView<int32_t> knb, FView<int32_t> kp1, FView<double> vke, int part, int parts,
                 CscAccumulators &acc, bool solver = true) {
    const bool multifrontal = types::isolv == 1 && solver;
    if (!acc.module.allocated() || acc.module.size() != n) acc.module.allocate(n);
    if (!acc.solver.allocated() || acc.solver.size() != n) acc.solver.allocate(n);
    FArray<int64_t> &pa = acc.module;
    FArray<int64_t> &pb = acc.solver;
    // The columns of one element lie far apart in the matrices: the next
    // column's rows and values are asked for while this one is added.
    const auto prefetch = [&](int32_t c) {
        const int64_t a0 = kjcn(c), a1 = kjcn(c + 1) - 1;
        for (int64_t q = a0; q <= a1; q += 16) __builtin_prefetch(&kicn(q));
        for (int64_t q = a0; q <= a1; q += 8) __builtin_prefetch(&vaval(q), 1);
        if (!multifrontal) return;
        const int64_t b0 = kbjcn(c), b1 = b0 + knb(c) - 1;
        for (int64_t q = b0; q <= b1; q += 16) __builtin_prefetch(&kbicn(q));
        for (int64_t q = b0; q <= b1; q += 8) __builtin_prefetch(&vmat(q), 1);
    };
    int32_t next = 1;
    const auto column_after = [&](int32_t i) {
        for (int32_t t = i + 1; t <= ndle; ++t) {
            const int32_t c = kloce(t);
            if (c > 0 && (parts <= 1 || c % parts == part)) return t;
        }
        return ndle + 1;
    };
    next = column_after(0);
    if (next <= ndle) prefetch(kloce(next));
    for (int32_t i = next; i <= ndle; i = next) {
        const int32_t ci = kloce(i);
        next = column_after(i);
        if (next <= ndle) prefetch(kloce(next));
        int64_t b0 = 0, b1 = -1;
        if (multifrontal) {
            b0 = kbjcn(ci);
            b1 = b0 + knb(ci) - 1;
            for (int64_t q = b0; q <= b1; ++q) pb(kbicn(q)) = q;
        }
        const int64_t a0 = kjcn(ci), a1 = kjcn(ci + 1) - 1;
        for (int64_t q = a0; q <= a1; ++q) pa(kicn(q)) = q;
        const int32_t ki = multifrontal ? kp1(ci) : 0;
        for (int32_t j = 1; j <= ndle; ++j) {
            const int32_t cj = kloce(j);
            if (cj <= 0) continue;
            const int64_t a = i < j ? i : j;
            const int64_t b = i < j ? j : i;
            const double v = vke(a + b * (b - 1) / 2);
            if (multifrontal && kp1(cj) >= ki) {
                const int64_t q = pb(cj);
                if (q >= b0 && q <= b1 && kbicn(q) == cj) vmat(q) += v;
            }
            if (cj >= ci) {
                const int64_t q = pa(cj);
                if (q >= a0 && q <= a1 && kicn(q) == cj) vaval(q) += v;
            }
        }
    }
}
} // namespace

void askcsc(int32_t n, int32_t ndle, FView<int32_t> kloce, FView<int64_t> kjcn, FView<int32_t> kicn,
            FView<double> vaval, FView<int64_t> kbjcn, FView<int32_t> kbicn, FView<double> vmat,
            FView<int32_t> knb, FView<int32_t> kp1, FView<double> vke) {
    static CscAccumulators acc;
    add_columns(n, ndle, kloce, kjcn, kicn, vaval, kbjcn, kbicn, vmat, knb, kp1, vke, 0, 1, acc);
}

void askcsc_part(int32_t n, int32_t ndle, FView<int32_t> kloce, FView<int64_t> kjcn, FView<int32_t> kicn,
                 FView<double> vaval, FView<int64_t> kbjcn, FView<int32_t> kbicn, FView<double> vmat,
                 FView<int32_t> knb, FView<int32_t> kp1, FView<double> vke, int part, int parts,
                 CscAccumulators &acc, bool solver) {
    add_columns(n, ndle, kloce, kjcn, kicn, vaval, kbjcn, kbicn, vmat, knb, kp1, vke, part, parts, acc, solver);
}

void askcsc_module(int32_t n, int32_t ndle, FView<int32_t> kloce, FView<int64_t> kjcn, FView<int32_t> kicn,
                   FView<double> vaval, FView<double> vke) {
    static CscAccumulators acc;
    add_columns(n, ndle, kloce, kjcn, kicn, vaval, {}, {}, {}, {}, {}, vke, 0, 1, acc, false);
}

// The room for kept places, by entry of the module matrix.  On regular
// meshes the elements' packed terms number fewer than two an entry for
// 20-node bricks, about 2.4 for 8-node bricks, 3 for 3-node triangles and
// 7 for 4-node tetrahedra.  At 4 bytes a place the room is at most 32
// bytes an entry, less than three times the module matrix (12 bytes an
// entry), which the factors outgrow many times over.
constexpr int64_t kPlacesPerEntry = 8;

int64_t reserve_places(int32_t e, int32_t n, int32_t ndle, FView<int32_t> kloce, FView<int64_t> kjcn,
                       tab_mul::SolverCopy &copy, bool &fresh) {
    fresh = false;
    const int64_t lke = int64_t(ndle) * (ndle + 1) / 2;
    const int64_t entries = kjcn(n + 1) - kjcn(1);
    const auto index = static_cast<std::size_t>(e);
    int64_t first = index < copy.first_place.size() ? copy.first_place[index] : -1;
    if (first >= 0) {
        // Kept for the equations it had then.
        const int64_t f = copy.first_equation[index];
        bool same = copy.equations[static_cast<std::size_t>(f)] == ndle;
        for (int32_t i = 1; same && i <= ndle; ++i) same = copy.equations[static_cast<std::size_t>(f + i)] == kloce(i);
        return same ? first : -1;
    }
    if (e < 1 || copy.places_refused || kjcn(n + 1) > int64_t{UINT32_MAX} ||
        static_cast<int64_t>(copy.places.size()) + lke > kPlacesPerEntry * entries)
        return -1;
    try {
        if (copy.first_place.size() <= index) {
            copy.first_place.resize(index + 1, -1);
            copy.first_equation.resize(index + 1, -1);
        }
        // Room for all at once: the pages are taken only as places are
        // written, and no growth copies them (nor moves the places that
        // the team reads and finds).
        if (copy.places.capacity() == 0) copy.places.reserve(static_cast<std::size_t>(kPlacesPerEntry * entries));
        // Grown by doubling: a reserve of just the room needed would copy
        // the list at every element.
        const std::size_t needed = copy.equations.size() + static_cast<std::size_t>(ndle) + 1;
        if (copy.equations.capacity() < needed)
            copy.equations.reserve(std::max(needed, 2 * copy.equations.capacity()));
        copy.places.resize(static_cast<std::size_t>(copy.places.size() + lke), 0u);
    } catch (const std::bad_alloc &) {
        // No memory for more places: the elements keep the marks.
        copy.places_refused = true;
        return -1;
    }
    first = static_cast<int64_t>(copy.places.size()) - lke;
    copy.first_place[index] = first;
    copy.first_equation[index] = static_cast<int64_t>(copy.equations.size());
    copy.equations.push_back(ndle);
    for (int32_t i = 1; i <= ndle; ++i) copy.equations.push_back(kloce(i));
    fresh = true;
    return first;
}

void find_places_part(int32_t ndle, FView<int32_t> kloce, FView<int64_t> kjcn, FView<int32_t> kicn,
                      uint32_t *places, FArray<int64_t> &pa, int part, int parts) {
    // The places of add_columns: term (i, j) of column i goes to row
    // cj >= ci of module column ci when that column holds the row.
    for (int32_t i = 1; i <= ndle; ++i) {
        const int32_t ci = kloce(i);
        if (ci <= 0 || ci % parts != part) continue;
        const int64_t a0 = kjcn(ci), a1 = kjcn(ci + 1) - 1;
        for (int64_t q = a0; q <= a1; ++q) pa(kicn(q)) = q;
        for (int32_t j = 1; j <= ndle; ++j) {
            const int32_t cj = kloce(j);
            if (cj <= 0 || cj < ci) continue;
            const int64_t q = pa(cj);
            if (q < a0 || q > a1 || kicn(q) != cj) continue;
            const int64_t a = i < j ? i : j, b = i < j ? j : i;
            places[a + b * (b - 1) / 2 - 1] = static_cast<uint32_t>(q);
        }
    }
}

int64_t kept_places(int32_t e, int32_t n, int32_t ndle, FView<int32_t> kloce, FView<int64_t> kjcn,
                    FView<int32_t> kicn, tab_mul::SolverCopy &copy) {
    bool fresh = false;
    const int64_t first = reserve_places(e, n, ndle, kloce, kjcn, copy, fresh);
    if (fresh) {
        static CscAccumulators acc;
        if (!acc.module.allocated() || acc.module.size() != n) acc.module.allocate(n);
        find_places_part(ndle, kloce, kjcn, kicn, copy.places.data() + first, acc.module, 0, 1);
    }
    return first;
}

void askcsc_module_kept(int32_t e, int32_t n, int32_t ndle, FView<int32_t> kloce, FView<int64_t> kjcn,
                        FView<int32_t> kicn, FView<double> vaval, FView<double> vke, tab_mul::SolverCopy &copy) {
    const int64_t first = kept_places(e, n, ndle, kloce, kjcn, kicn, copy);
    if (first < 0) {
        askcsc_module(n, ndle, kloce, kjcn, kicn, vaval, vke);
        return;
    }
    const int64_t lke = int64_t(ndle) * (ndle + 1) / 2;
    const uint32_t *const places = copy.places.data() + first;
    for (int64_t k = 1; k <= lke; ++k) {
        const uint32_t q = places[k - 1];
        if (q != 0) vaval(q) += vke(k);
    }
}

void add_kept_part(int32_t ndle, FView<int32_t> kloce, const uint32_t *places, FView<double> vaval,
                   FView<double> vke, int part, int parts) {
    // Term (a, b) goes to the module column of the smaller of its two
    // equations: the part of that equation's column adds it.  Each part
    // reads only its own equations' terms.
    for (int32_t a = 1; a <= ndle; ++a) {
        const int32_t ca = kloce(a);
        if (ca <= 0 || ca % parts != part) continue;
        const int64_t column_a = int64_t(a) * (a - 1) / 2;
        for (int32_t b = 1; b <= ndle; ++b) {
            if (kloce(b) < ca || (kloce(b) == ca && b != a)) continue;
            const int64_t k = b <= a ? b + column_a : a + int64_t(b) * (b - 1) / 2;
            const uint32_t q = places[k - 1];
            if (q != 0) vaval(q) += vke(k);
        }
    }
}

bool solver_entries_in_module(int32_t n, FView<int64_t> kjcn, FView<int32_t> kicn, FView<int64_t> kbjcn,
                              FView<int32_t> kbicn, FView<int32_t> knb, std::vector<int64_t> &map, int threads) {
    // Entry (c, r) of the solver's column c is the module's entry of column
    // min(c, r), row max(c, r).  Those of column c itself are found with the
    // places of module column c; the others (r < c) are sorted by r first,
    // and found with the places of module column r.  On a team, each
    // thread with places of its own: every entry's place is found once,
    // whatever the order, so the map is the same.
    std::vector<int64_t> start(static_cast<std::size_t>(n) + 2, 0);
    for (int32_t c = 1; c <= n; ++c)
        start[static_cast<std::size_t>(c) + 1] = start[static_cast<std::size_t>(c)] + knb(c);
    const int64_t total = start[static_cast<std::size_t>(n) + 1];
    map.assign(static_cast<std::size_t>(total), -1);
    const int team = std::max(1, std::min<int>(threads, n / 4096));
    std::vector<std::vector<int64_t>> places(static_cast<std::size_t>(team),
                                             std::vector<int64_t>(static_cast<std::size_t>(n) + 1, 0));
    const auto scatter = [&](std::vector<int64_t> &place, int32_t column) {
        for (int64_t q = kjcn(column); q < kjcn(column + 1); ++q) place[static_cast<std::size_t>(kicn(q))] = q;
    };
    const auto module_place = [&](const std::vector<int64_t> &place, int32_t column, int32_t row) {
        const int64_t m = place[static_cast<std::size_t>(row)];
        return m >= kjcn(column) && m < kjcn(column + 1) && kicn(m) == row ? m : int64_t{-1};
    };
    // first[r + 1]: how many entries lie above the diagonal in row r.
    std::vector<int64_t> first(static_cast<std::size_t>(n) + 2, 0);
    int outside = 0;
#pragma omp parallel for num_threads(team) schedule(dynamic, 256) reduction(| : outside) if (team > 1)
    for (int32_t c = 1; c <= n; ++c) {
        std::vector<int64_t> &place = places[static_cast<std::size_t>(omp_get_thread_num())];
        scatter(place, c);
        int64_t s = start[static_cast<std::size_t>(c)];
        for (int64_t q = kbjcn(c), e = q + knb(c); q < e; ++q, ++s) {
            const int32_t r = kbicn(q);
            if (r < 1 || r > n) {
                outside = 1;
            } else if (r >= c) {
                map[static_cast<std::size_t>(s)] = module_place(place, c, r);
            } else {
                __atomic_fetch_add(&first[static_cast<std::size_t>(r) + 1], 1, __ATOMIC_RELAXED);
            }
        }
    }
    if (outside != 0) return false;
    for (int32_t r = 1; r <= n; ++r) first[static_cast<std::size_t>(r) + 1] += first[static_cast<std::size_t>(r)];
    // The entries of each row above the diagonal (in any order) and their
    // columns.
    const auto above = static_cast<std::size_t>(first[static_cast<std::size_t>(n) + 1]);
    std::vector<int64_t> by_row(above), fill(first.begin(), first.end());
    std::vector<int32_t> column_by_row(above);
#pragma omp parallel for num_threads(team) schedule(dynamic, 256) if (team > 1)
    for (int32_t c = 1; c <= n; ++c) {
        int64_t s = start[static_cast<std::size_t>(c)];
        for (int64_t q = kbjcn(c), e = q + knb(c); q < e; ++q, ++s) {
            const int32_t r = kbicn(q);
            if (r >= c) continue;
            const auto t = static_cast<std::size_t>(
                __atomic_fetch_add(&fill[static_cast<std::size_t>(r)], 1, __ATOMIC_RELAXED));
            by_row[t] = s;
            column_by_row[t] = c;
        }
    }
#pragma omp parallel for num_threads(team) schedule(dynamic, 256) if (team > 1)
    for (int32_t r = 1; r <= n; ++r) {
        std::vector<int64_t> &place = places[static_cast<std::size_t>(omp_get_thread_num())];
        scatter(place, r);
        for (int64_t t = first[static_cast<std::size_t>(r)]; t < first[static_cast<std::size_t>(r) + 1]; ++t)
            map[static_cast<std::size_t>(by_row[static_cast<std::size_t>(t)])] =
                module_place(place, r, column_by_row[static_cast<std::size_t>(t)]);
    }
    int missing = 0;
#pragma omp parallel for num_threads(team) reduction(| : missing) if (team > 1)
    for (int64_t s = 0; s < total; ++s)
        if (map[static_cast<std::size_t>(s)] < 0) missing = 1;
    return missing == 0;
}

void gather_solver_entries(int32_t n, FView<int64_t> kbjcn, FView<int32_t> knb, FView<double> vaval,
                           FView<double> vmat, const std::vector<int64_t> &map, int threads) {
    // By pieces of columns on the team: a copy has the same bits whoever
    // makes it.
    constexpr int32_t width = 4096;
    const int32_t pieces = (n + width - 1) / width;
    std::vector<int64_t> first(static_cast<std::size_t>(pieces) + 1, 0);
    for (int32_t g = 0; g < pieces; ++g) {
        int64_t count = 0;
        for (int32_t c = g * width + 1, ce = std::min(n, (g + 1) * width); c <= ce; ++c) count += knb(c);
        first[static_cast<std::size_t>(g) + 1] = first[static_cast<std::size_t>(g)] + count;
    }
    const int team = std::min(threads, pieces);
#pragma omp parallel for num_threads(team) schedule(dynamic, 1) if (team > 1)
    for (int32_t g = 0; g < pieces; ++g) {
        auto s = static_cast<std::size_t>(first[static_cast<std::size_t>(g)]);
        for (int32_t c = g * width + 1, ce = std::min(n, (g + 1) * width); c <= ce; ++c)
            for (int64_t q = kbjcn(c), e = q + knb(c); q < e; ++q) vmat(q) = vaval(map[s++]);
    }
}

FView<double> solver_matrix_values() {
    const int64_t shift = stat_fac::tamponr - stat_fac::tamponi;
    return FView<double>(tab_mul::vbaval.data(), tab_mul::vbaval.size(), 1 - shift);
}

} // namespace voran
