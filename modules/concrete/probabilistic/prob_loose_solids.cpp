// The pieces of the plane model that the interface states leave free to
// move as rigid bodies, found before a factorisation of PROB's matrix.
//
// The nodes are grouped: all the nodes of a solid (MB) element, all the
// nodes of any element of another kind (which also holds its group: its
// stiffness is not looked at), and the two faces of every interface whose
// own pairs tie them firmly.  A pair restrains the relative motion of its
// two nodes across the layer (the normal) when its state keeps the normal
// stiffness in the matrix, and along it (the shear) when it keeps the shear
// stiffness too:
//   0 open: nothing;  3, 4 sliding: the normal;  1, 2, 5, 6 and the others:
//   both;  -s: as s (its stiffness leaves the matrix with the next rebuild);
//   law 3 (IMOD 3) has no shear stiffness, a group of zero stiffness none.
// A rigid motion (ux, uy, theta) of one group, the rest held, moves the
// node of a pair by u(x) = (ux - theta (y - y0), uy + theta (x - x0)); the
// pair's rows are n . u(x) and t . u(x).  A group is firmly tied to another
// when the rows of the interfaces between them reach rank 3, and it is
// loose when it holds a solid, no prescribed degree of freedom, no element
// of another kind, and the rows of the pairs on the borders of the free
// groups, taken over the motions of all of them at once (a pair ties the
// motions of its two groups; a held group does not move), leave a motion
// of it unrestrained: the matrix is then singular.  In axisymmetry only the
// axial translation uy is a rigid motion.
//
// The rows drop the part of the shear of the layer that the rotation of one
// face gives over the layer's thickness (of the order of thickness / size
// against the rest): a piece held only through it is as good as loose.
#include "modules/concrete/probabilistic/prob_loose_solids.hpp"

#include "kernel/fortio/listio.hpp"
#include "modules/concrete/probabilistic/prob_walk.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

namespace voran {

namespace {

// The node pairs of the three points of an FDQ6: face 1 nodes 1, 5, 2
// facing nodes 4, 6, 3 (the points sit at the pairs).
constexpr int32_t kLower[3] = {1, 5, 2}, kUpper[3] = {4, 6, 3};

struct Restraint {
    bool normal = false, shear = false;
};

Restraint restraint(int32_t s, int32_t imod) {
    if (s < 0) s = -s;
    Restraint r;
    if (s == 0) return r;
    r.normal = true;
    r.shear = s != 3 && s != 4 && imod != 3;
    return r;
}

class Groups {
  public:
    explicit Groups(int32_t n) : parent_(static_cast<std::size_t>(n) + 1) {
        std::iota(parent_.begin(), parent_.end(), 0);
    }
    int32_t find(int32_t a) {
        while (parent_[static_cast<std::size_t>(a)] != a) {
            int32_t &p = parent_[static_cast<std::size_t>(a)];
            p = parent_[static_cast<std::size_t>(p)];
            a = p;
        }
        return a;
    }
    // The smaller root stays, so that the grouping does not depend on the
    // order of the unions.
    void unite(int32_t a, int32_t b) {
        a = find(a);
        b = find(b);
        if (a == b) return;
        if (b < a) std::swap(a, b);
        parent_[static_cast<std::size_t>(b)] = a;
    }

  private:
    std::vector<int32_t> parent_;
};

// The symmetric Gram matrix of the rows of a group (3 x 3 by its upper
// triangle) and its rank.
struct Gram {
    std::array<double, 6> m{};
    void add(const std::array<double, 3> &r, int32_t nrbm) {
        int32_t k = 0;
        for (int32_t i = 0; i < nrbm; ++i)
            for (int32_t j = i; j < nrbm; ++j) m[static_cast<std::size_t>(k++)] += r[i] * r[j];
    }
    // Diagonal pivoting of the positive semi-definite matrix; a pivot at or
    // below 1e-12 of the largest diagonal is none.
    int32_t rank(int32_t nrbm) const {
        double a[3][3] = {};
        int32_t k = 0;
        for (int32_t i = 0; i < nrbm; ++i)
            for (int32_t j = i; j < nrbm; ++j) a[i][j] = a[j][i] = m[static_cast<std::size_t>(k++)];
        double scale = 0.0;
        for (int32_t i = 0; i < nrbm; ++i) scale = std::max(scale, a[i][i]);
        if (!(scale > 0.0)) return 0;
        bool used[3] = {false, false, false};
        int32_t r = 0;
        for (int32_t step = 0; step < nrbm; ++step) {
            int32_t p = -1;
            for (int32_t i = 0; i < nrbm; ++i)
                if (!used[i] && (p < 0 || a[i][i] > a[p][p])) p = i;
            if (!(a[p][p] > 1e-12 * scale)) break;
            used[p] = true;
            ++r;
            for (int32_t i = 0; i < nrbm; ++i)
                for (int32_t j = 0; j < nrbm; ++j)
                    if (!used[i] && !used[j]) a[i][j] -= a[i][p] * a[p][j] / a[p][p];
        }
        return r;
    }
};

// The frame of the rows of a group: the centre and half diagonal of the box
// of its pairs, so that the rotation's rows are of the size of the others.
struct Box {
    double lo[2] = {0.0, 0.0}, hi[2] = {0.0, 0.0};
    bool empty = true;
    void add(double x, double y) {
        if (empty) {
            lo[0] = hi[0] = x;
            lo[1] = hi[1] = y;
            empty = false;
            return;
        }
        lo[0] = std::min(lo[0], x);
        hi[0] = std::max(hi[0], x);
        lo[1] = std::min(lo[1], y);
        hi[1] = std::max(hi[1], y);
    }
    double cx() const { return 0.5 * (lo[0] + hi[0]); }
    double cy() const { return 0.5 * (lo[1] + hi[1]); }
    double size() const {
        const double s = 0.5 * std::hypot(hi[0] - lo[0], hi[1] - lo[1]);
        return s > 0.0 ? s : 1.0;
    }
};

// The row of direction (dx, dy) at (x, y) in the frame of box b.
std::array<double, 3> row(double x, double y, double dx, double dy, const Box &b, int32_t nrbm) {
    if (nrbm == 1) return {dy, 0.0, 0.0};
    const double ax = x - b.cx(), ay = y - b.cy();
    return {dx, dy, (ax * dy - ay * dx) / b.size()};
}

// The most free groups whose motions are ranked together.
constexpr int32_t kJoint = 300;

// The unknowns left without a pivot by the diagonal pivoting of the
// positive semi-definite matrix a (n x n by rows): a pivot at or below
// 1e-12 of the largest diagonal term is none.
std::vector<int64_t> deficient(std::vector<double> &a, int64_t n) {
    const auto at = [&](int64_t i, int64_t j) -> double & { return a[static_cast<std::size_t>(i * n + j)]; };
    double scale = 0.0;
    for (int64_t i = 0; i < n; ++i) scale = std::max(scale, at(i, i));
    std::vector<char> used(static_cast<std::size_t>(n), 0);
    for (int64_t step = 0; step < n; ++step) {
        int64_t p = -1;
        for (int64_t i = 0; i < n; ++i)
            if (!used[static_cast<std::size_t>(i)] && (p < 0 || at(i, i) > at(p, p))) p = i;
        if (!(at(p, p) > 1e-12 * scale)) break;
        used[static_cast<std::size_t>(p)] = 1;
        const double d = at(p, p);
        for (int64_t i = 0; i < n; ++i) {
            if (used[static_cast<std::size_t>(i)] || at(i, p) == 0.0) continue;
            const double f = at(i, p) / d;
            for (int64_t j = 0; j < n; ++j)
                if (!used[static_cast<std::size_t>(j)]) at(i, j) -= f * at(p, j);
        }
    }
    std::vector<int64_t> left;
    for (int64_t i = 0; i < n; ++i)
        if (!used[static_cast<std::size_t>(i)]) left.push_back(i);
    return left;
}

struct Pieces {
    FView<std::string> ktype;
    FView<int32_t> knte, kpnte, kpgre, kprop, kinte, kdlnc, kneq, ktac;
    FView<double> vprop, vcorg, vpte;
    std::vector<SlidingTie> *sliding = nullptr;
    int32_t nelt = 0, nnt = 0, npc = 0, nrbm = 3;

    double x(int32_t node) const { return vcorg(2 * int64_t{node} - 1); }
    double y(int32_t node) const { return vcorg(2 * int64_t{node}); }
    int32_t node(int32_t ie, int32_t slot) const { return knte(kpnte(ie) + slot - 1); }

    // An interface whose pairs are looked at one by one: an FDQ6 of three
    // points; the others are taken as firm ties.
    bool by_pairs(int32_t ie) const {
        return ktype(ie).compare(0, 4, "FDQ6") == 0 && kpnte(ie + 1) - kpnte(ie) == 6 && kinte(2 * int64_t{ie}) == 3;
    }
    bool stiff(int32_t ie) const { return prob_walk::group_vprop(vprop, kpgre(ie))(1) > 0.0; }
    int32_t imod(int32_t ie) const { return prob_walk::group_kprop(kprop, kpgre(ie))(1); }

    // The rows of pair p of interface ie (point offset o) in the frame b.
    template <class F> void pair_rows(int32_t ie, int64_t o, int32_t p, const Box &b, F add) const {
        const Restraint r = restraint(ktac(o + p), imod(ie));
        if (!r.normal && !r.shear) return;
        const int32_t a = node(ie, kLower[p - 1]);
        const double nx = vpte(int64_t{ie - 1} * 2 * npc + 2 * p - 1), ny = vpte(int64_t{ie - 1} * 2 * npc + 2 * p);
        if (r.normal) add(row(x(a), y(a), nx, ny, b, nrbm));
        if (r.shear) add(row(x(a), y(a), ny, -nx, b, nrbm));
    }

    // Whether the pairs of interface ie alone tie its two faces firmly.
    bool firm(int32_t ie, int64_t o) const {
        Box b;
        for (int32_t p = 1; p <= 3; ++p) b.add(x(node(ie, kLower[p - 1])), y(node(ie, kLower[p - 1])));
        Gram g;
        for (int32_t p = 1; p <= 3; ++p) pair_rows(ie, o, p, b, [&](const std::array<double, 3> &r) { g.add(r, nrbm); });
        return g.rank(nrbm) == nrbm;
    }

    // One pass: the loose groups, each with the open pairs of one interface
    // on its border put in state 2, or its sliding pairs when the border has
    // no open pair.  The lowest solid of every loose group that got a
    // closing is returned.
    std::vector<int32_t> close_once() {
        Groups groups(nnt);
        std::vector<char> held(static_cast<std::size_t>(nnt) + 1, 0), solid(static_cast<std::size_t>(nnt) + 1, 0);
        std::vector<int32_t> lowest(static_cast<std::size_t>(nnt) + 1, 0);
        std::vector<int64_t> point(static_cast<std::size_t>(nelt) + 1, -1);
        prob_walk::for_each_interface(ktype, [&](int32_t ie, const prob_walk::Offsets &w) {
            point[static_cast<std::size_t>(ie)] = w.point;
        });
        const auto nodes_of = [&](int32_t ie, auto f) {
            for (int32_t s = kpnte(ie); s < kpnte(ie + 1); ++s)
                if (knte(s) >= 1 && knte(s) <= nnt) f(knte(s));
        };
        for (int32_t ie = 1; ie <= nelt; ++ie) {
            if (prob_walk::interface_type(ktype(ie))) {
                if (!stiff(ie)) continue;
                if (by_pairs(ie) && !firm(ie, point[static_cast<std::size_t>(ie)])) continue;
            }
            int32_t first = 0;
            nodes_of(ie, [&](int32_t n) {
                if (first == 0) first = n;
                groups.unite(first, n);
            });
            if (first == 0) continue;
            if (prob_walk::solid_type(ktype(ie)))
                solid[static_cast<std::size_t>(first)] = 1;
            else if (!prob_walk::interface_type(ktype(ie)))
                held[static_cast<std::size_t>(first)] = 1;
        }
        // Marks and the lowest solid, carried to the roots.
        for (int32_t ie = 1; ie <= nelt; ++ie) {
            if (!prob_walk::solid_type(ktype(ie)) || kpnte(ie + 1) <= kpnte(ie)) continue;
            const int32_t n = knte(kpnte(ie));
            if (n < 1 || n > nnt) continue;
            int32_t &l = lowest[static_cast<std::size_t>(groups.find(n))];
            if (l == 0) l = ie;
        }
        for (int32_t n = 1; n <= nnt; ++n) {
            const std::size_t r = static_cast<std::size_t>(groups.find(n));
            solid[r] = solid[r] || solid[static_cast<std::size_t>(n)];
            held[r] = held[r] || held[static_cast<std::size_t>(n)];
            for (int32_t d = kdlnc(n) + 1; d <= kdlnc(n + 1); ++d)
                if (kneq(d) < 0) held[r] = 1;
        }
        const auto free_group = [&](int32_t g) {
            return solid[static_cast<std::size_t>(g)] && !held[static_cast<std::size_t>(g)];
        };
        // The pairs between groups: their boxes, then their rows; and the
        // interfaces with an open pair that could tie each group.
        const auto crossing = [&](int32_t ie, auto f) {
            if (!prob_walk::interface_type(ktype(ie)) || !stiff(ie) || !by_pairs(ie)) return;
            for (int32_t p = 1; p <= 3; ++p) {
                const int32_t a = groups.find(node(ie, kLower[p - 1])), b = groups.find(node(ie, kUpper[p - 1]));
                if (a != b) f(p, a, b);
            }
        };
        std::vector<Box> boxes(static_cast<std::size_t>(nnt) + 1);
        for (int32_t ie = 1; ie <= nelt; ++ie)
            crossing(ie, [&](int32_t p, int32_t a, int32_t b) {
                const int32_t n = node(ie, kLower[p - 1]);
                for (int32_t g : {a, b})
                    if (free_group(g)) boxes[static_cast<std::size_t>(g)].add(x(n), y(n));
            });
        std::vector<Gram> grams(static_cast<std::size_t>(nnt) + 1);
        // The interfaces that could tie each group: by open pairs, else by
        // sliding ones; each kind towards a held group when there is one.
        const std::size_t ngroups = static_cast<std::size_t>(nnt) + 1;
        std::vector<int32_t> candidate(ngroups, 0), toward_held(ngroups, 0), sliding_candidate(ngroups, 0),
            sliding_toward_held(ngroups, 0), index(ngroups, -1);
        int32_t nfree = 0;
        std::vector<int32_t> root;
        for (int32_t g = 1; g <= nnt; ++g)
            if (groups.find(g) == g && free_group(g)) {
                index[static_cast<std::size_t>(g)] = nfree++;
                root.push_back(g);
            }
        // The free groups together: a row ties the motions of both groups
        // of a pair, so that a linkage of groups each held by the others
        // is found too; beyond kJoint groups each is taken alone, the
        // others held.
        const bool joint = nfree <= kJoint;
        const int64_t nd = int64_t{nrbm} * nfree;
        std::vector<double> a(joint ? static_cast<std::size_t>(nd * nd) : 0);
        for (int32_t ie = 1; ie <= nelt; ++ie) {
            const int64_t o = point[static_cast<std::size_t>(ie)];
            crossing(ie, [&](int32_t p, int32_t ga, int32_t gb) {
                std::vector<std::array<double, 3>> rows[2];
                const int32_t both[2] = {ga, gb};
                for (int side = 0; side < 2; ++side) {
                    const int32_t g = both[side];
                    if (!free_group(g)) continue;
                    const std::size_t k = static_cast<std::size_t>(g);
                    pair_rows(ie, o, p, boxes[k], [&](const std::array<double, 3> &r) {
                        grams[k].add(r, nrbm);
                        rows[side].push_back(r);
                    });
                    const int32_t state = ktac(o + p);
                    if (state == 0) {
                        candidate[k] = ie;
                        if (!free_group(both[1 - side])) toward_held[k] = ie;
                    } else if (state == 3 || state == 4) {
                        sliding_candidate[k] = ie;
                        if (!free_group(both[1 - side])) sliding_toward_held[k] = ie;
                    }
                }
                if (!joint) return;
                const std::size_t nrow = std::max(rows[0].size(), rows[1].size());
                for (std::size_t q = 0; q < nrow; ++q) {
                    // The row over the dofs of the two groups: + on the
                    // first, - on the second.
                    std::vector<std::pair<int64_t, double>> terms;
                    for (int side = 0; side < 2; ++side) {
                        if (rows[side].empty()) continue;
                        const int64_t base = int64_t{nrbm} * index[static_cast<std::size_t>(both[side])];
                        for (int32_t c = 0; c < nrbm; ++c)
                            terms.emplace_back(base + c, (side == 0 ? 1.0 : -1.0) * rows[side][q][c]);
                    }
                    for (const auto &[i, vi] : terms)
                        for (const auto &[j, vj] : terms) a[static_cast<std::size_t>(i * nd + j)] += vi * vj;
                }
            });
        }
        std::vector<char> loose(static_cast<std::size_t>(nnt) + 1, 0);
        if (joint) {
            for (int64_t dof : deficient(a, nd))
                loose[static_cast<std::size_t>(root[static_cast<std::size_t>(dof / nrbm)])] = 1;
        } else {
            for (int32_t g = 1; g <= nnt; ++g)
                if (index[static_cast<std::size_t>(g)] >= 0 && grams[static_cast<std::size_t>(g)].rank(nrbm) < nrbm)
                    loose[static_cast<std::size_t>(g)] = 1;
        }
        std::vector<int32_t> freed;
        for (int32_t g = 1; g <= nnt; ++g) {
            const std::size_t k = static_cast<std::size_t>(g);
            if (!loose[k]) continue;
            int32_t ie = toward_held[k] != 0 ? toward_held[k] : candidate[k];
            const bool by_sliding = ie == 0;
            if (by_sliding) ie = sliding_toward_held[k] != 0 ? sliding_toward_held[k] : sliding_candidate[k];
            if (ie == 0) continue;
            const int64_t o = point[static_cast<std::size_t>(ie)];
            for (int32_t p = 1; p <= 3; ++p) {
                int32_t &s = ktac(o + p);
                if (s == 0) {
                    s = 2;
                } else if (by_sliding && (s == 3 || s == 4)) {
                    sliding->push_back({o + p, s});
                    s = 2;
                }
            }
            freed.push_back(lowest[k]);
        }
        return freed;
    }
};

} // namespace

std::vector<int32_t> prob_loose_pieces(FView<std::string> ktype, FView<int32_t> knte, FView<int32_t> kpnte,
                                       FView<int32_t> kpgre, FView<int32_t> kprop, FView<double> vprop,
                                       FView<int32_t> kinte, FView<int32_t> kdlnc, FView<int32_t> kneq,
                                       FView<double> vcorg, FView<double> vpte, FView<int32_t> ktac,
                                       std::vector<SlidingTie> &sliding) {
    std::vector<int32_t> freed;
    sliding.clear();
    if (codl.ndim != 2 || tact2.word(1) < 3) return freed;
    Pieces s{ktype, knte, kpnte, kpgre, kprop, kinte, kdlnc, kneq, ktac, vprop, vcorg, vpte, &sliding};
    s.nelt = elem.nelt;
    s.nnt = codl.nnt;
    s.npc = tact2.word(1);
    // In axisymmetry the radial motion strains the hoops.
    bool axisymmetric = false;
    prob_walk::for_each_interface(ktype, [&](int32_t ie, const prob_walk::Offsets &) {
        axisymmetric = axisymmetric || prob_walk::group_kprop(kprop, kpgre(ie))(2) == 2;
    });
    s.nrbm = axisymmetric ? 1 : 3;
    // Every pass ties each loose group to a neighbour; a tie can leave the
    // joined group loose still, hence the next pass.
    for (;;) {
        const std::vector<int32_t> more = s.close_once();
        if (more.empty()) break;
        freed.insert(freed.end(), more.begin(), more.end());
    }
    for (int32_t ie : freed) lwrite(esexe.listing_unit, "IE EST LIBRE !", ie);
    return freed;
}

} // namespace voran
