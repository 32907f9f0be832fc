// PROB's crack-pattern plot file (.prob): per increment the kinds of the
// base groups and a flag per node from which an outside tool draws the
// cracked interfaces and the group boundaries.  Writer `prepeg`, base flags
// `trprb1`, increment flags `trprb2`, coincidence count `tstneu`.
#include "modules/concrete/probabilistic/prob.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "modules/concrete/probabilistic/prob_walk.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace voran {

namespace {

constexpr const char *kRoutine = "PREPEG";

// Plot flags: row r of column j.
int32_t &flag(FView<int32_t> ktrav1, int32_t r, int32_t j) { return ktrav1(r + 3 * int64_t{j - 1}); }

float coord(FView<double> vcorg, int32_t n, int32_t c) { return static_cast<float>(vcorg(2 * int64_t{n - 1} + c)); }

// The distance test of the coincidence count, in single precision.
bool within(float x, float y, float xm, float ym, float tol) {
    const float dx = x - xm, dy = y - ym;
    const float d = std::sqrt(dx * dx + dy * dy);
    return d <= tol;
}

// The nodes in cells of the tolerance's size over their single-precision
// coordinates: a node within tol of another lies at most two cells away
// (the margin covers the rounding of the distance).
class CoincidenceIndex {
  public:
    CoincidenceIndex(FView<double> vcorg, int32_t nnt, float tol) : vcorg_(vcorg), tol_(tol) {
        for (int32_t m = 1; m <= nnt; ++m) cells_[cell(coord(vcorg, m, 1), coord(vcorg, m, 2))].push_back(m);
    }
    // The other nodes within tol of (x, y), counted up to 2.
    int32_t count(int32_t n, float x, float y) const {
        const auto [cx, cy] = cell(x, y);
        int32_t ncoinc = 0;
        for (int64_t dx = -2; dx <= 2; ++dx)
            for (int64_t dy = -2; dy <= 2; ++dy) {
                const auto it = cells_.find({cx + dx, cy + dy});
                if (it == cells_.end()) continue;
                for (int32_t m : it->second) {
                    if (m == n || !within(x, y, coord(vcorg_, m, 1), coord(vcorg_, m, 2), tol_)) continue;
                    if (++ncoinc > 1) return ncoinc;
                }
            }
        return ncoinc;
    }

  private:
    std::pair<int64_t, int64_t> cell(float x, float y) const {
        auto index = [&](float v) {
            const double c = std::floor(static_cast<double>(v) / tol_);
            return static_cast<int64_t>(std::clamp(c, -4e18, 4e18));
        };
        return {index(x), index(y)};
    }
    FView<double> vcorg_;
    float tol_;
    std::map<std::pair<int64_t, int64_t>, std::vector<int32_t>> cells_;
};

// True when one of node n's elements lies in a base group of kind 0.
bool in_ordinary_group(int32_t n, FView<int32_t> knig, FView<int32_t> kpnig, FView<int32_t> kpgre0,
                       FView<int32_t> ktrav1) {
    for (int32_t p = kpnig(n); p < kpnig(n + 1); ++p)
        if (flag(ktrav1, 1, kpgre0(knig(p))) == 0) return true;
    return false;
}

} // namespace

void tstneu(int32_t n, float x, float y, int32_t nnt, FView<double> vcorg, int32_t &ncoinc, float tol) {
    ncoinc = 0;
    for (int32_t m = 1; m <= nnt; ++m) {
        if (m == n || !within(x, y, coord(vcorg, m, 1), coord(vcorg, m, 2), tol)) continue;
        if (++ncoinc > 1) return;
    }
}

void trprb1(FView<std::string> ktype, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> knig,
            FView<int32_t> kpnig, FView<int32_t> kpgre0, FView<int32_t> ktrav1, FView<int32_t> kliais,
            int32_t nliais, FView<int32_t> ktrac, FView<double> vcorg, float tol) {
    const int32_t nnt = codl.nnt, nelt = elem.nelt;
    for (int32_t g = 1; g <= grini.ngrini; ++g) flag(ktrav1, 1, g) = ktrac(g);
    // The coincidences through one index of all nodes, with the counts of
    // tstneu.
    const CoincidenceIndex index(vcorg, nnt, tol);
    for (int32_t n = 1; n <= nnt; ++n) {
        int32_t &f = flag(ktrav1, 2, n);
        f = 0;
        if (kpnig(n + 1) > kpnig(n) && in_ordinary_group(n, knig, kpnig, kpgre0, ktrav1)) {
            f = 1;
            continue;
        }
        if (index.count(n, coord(vcorg, n, 1), coord(vcorg, n, 2)) < 2) f = 1;
    }
    auto link = [&](int32_t w, int32_t l) { return kliais(w + 4 * int64_t{l - 1}); };
    for (int32_t l = 1; l <= nliais; ++l)
        if (flag(ktrav1, 1, link(3, l)) == 1 && link(4, l) == 2) flag(ktrav1, 2, link(1, l)) = flag(ktrav1, 2, link(2, l)) = 1;
    for (int32_t e = 1; e <= nelt; ++e) {
        const std::string &t = ktype(e);
        if (t.compare(0, 2, "MB") != 0 || t.size() < 4 || (t[3] != '8' && t[3] != '6')) continue;
        const int32_t nc = t[3] == '8' ? 4 : 3;
        auto node = [&](int32_t i) { return knte(kpnte(e) + i - 1); };
        for (int32_t j = 1; j <= nc; ++j) {
            const int32_t a = node(j), b = node(j == nc ? 1 : j + 1);
            if (flag(ktrav1, 2, a) + flag(ktrav1, 2, b) == 1) flag(ktrav1, 2, node(nc + j)) = 0;
        }
    }
    for (int32_t l = 1; l <= nliais; ++l) {
        if (flag(ktrav1, 1, link(3, l)) != 1 || link(4, l) != 1) continue;
        for (int32_t w = 1; w <= 2; ++w) {
            const int32_t n = link(w, l);
            if (kpnig(n + 1) <= kpnig(n)) continue;
            const int32_t e = knig(kpnig(n));
            for (int32_t i = 4; i <= 6; ++i)
                if (kpnte(e) + i - 1 < kpnte(e + 1) && knte(kpnte(e) + i - 1) == n) flag(ktrav1, 2, n) = 0;
        }
    }
}

void trprb2(FView<std::string> ktype, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> knig,
            FView<int32_t> kpnig, FView<int32_t> ktrav1, FView<int32_t> ktacx, FView<int32_t> kpgre0) {
    const int32_t nnt = codl.nnt;
    for (int32_t n = 1; n <= nnt; ++n) flag(ktrav1, 3, n) = flag(ktrav1, 2, n);
    auto row3 = [&](int32_t ie, int32_t i) -> int32_t & { return flag(ktrav1, 3, knte(kpnte(ie) + i - 1)); };
    auto marks = [](int32_t s) { return s == 0 || s > 2; };
    // Each step over every interface before the next.
    prob_walk::for_each_interface(ktype, [&](int32_t ie, const prob_walk::Offsets &o) {
        auto s = [&](int32_t p) { return ktacx(o.point + p); };
        if (marks(s(1))) row3(ie, 1) = row3(ie, 4) = 1;
        if (marks(s(2))) row3(ie, 5) = row3(ie, 6) = 1;
        if (marks(s(3))) row3(ie, 2) = row3(ie, 3) = 1;
    });
    prob_walk::for_each_interface(ktype, [&](int32_t ie, const prob_walk::Offsets &) {
        if (row3(ie, 5) != 0)
            for (int32_t i = 1; i <= 4; ++i) row3(ie, i) = 1;
    });
    prob_walk::for_each_interface(ktype, [&](int32_t ie, const prob_walk::Offsets &) {
        if (row3(ie, 1) + row3(ie, 2) == 1) row3(ie, 5) = 0;
        if (row3(ie, 3) + row3(ie, 4) == 1) row3(ie, 6) = 0;
    });
    prob_walk::for_each_interface(ktype, [&](int32_t ie, const prob_walk::Offsets &o) {
        const int32_t s2 = ktacx(o.point + 2);
        if (s2 == 1 || s2 == 2) row3(ie, 5) = row3(ie, 6) = 0;
    });
    for (int32_t n = 1; n <= nnt; ++n)
        if (kpnig(n + 1) > kpnig(n) && in_ordinary_group(n, knig, kpnig, kpgre0, ktrav1)) flag(ktrav1, 3, n) = 1;
}

void prepeg(FView<double> vcorg, FView<int32_t> knte, FView<int32_t> kpnte, FView<std::string> ktype,
            FView<int32_t> ktacx, FView<int32_t> kpgre0, FView<int32_t> knig, FView<int32_t> kpnig,
            FView<int32_t> ktrav1, FView<int32_t> ktrac, int32_t incr) {
    const int32_t nnt = codl.nnt, nelt = elem.nelt, nmax = std::max(nelt, nnt);
    if (incr < 2) {
        // The whole joined name, however long.
        prob_m::fprob = std::string(trim_right(etumo.study())) + "_" + std::string(trim_right(etumo.model())) + ".prob";
        prob_m::lprob = 98;
        open_side_file(kRoutine, prob_m::lprob, prob_m::fprob, true);
        // Every link is one segment of one element: at most eight each.
        FArray<int32_t> kliais(4 * 8 * int64_t{std::max(nelt, 1)});
        int32_t nliais = 0;
        liaiso(knte, kpnte, knig, kpnig, kpgre0, ktype, kliais.view(), nliais);
        invrs(knte, kpnte, knig, kpnig, kpgre0, nnt, nelt, 0);
        trprb1(ktype, knte, kpnte, knig, kpnig, kpgre0, ktrav1, kliais.view(), nliais, ktrac, vcorg, 1e-6f);
    }
    trprb2(ktype, knte, kpnte, knig, kpnig, ktrav1, ktacx, kpgre0);
    BigEndianWriter w;
    auto put = [&] {
        if (io_write_record(prob_m::lprob, w.bytes()) != IO_OK) gsterr(kRoutine, 9999, 1);
        w.clear();
    };
    w.put_i4(incr);
    w.put_i4(nmax);
    put();
    for (int64_t k = 1; k <= 3 * int64_t{nmax}; ++k) w.put_i4(ktrav1(k));
    put();
}

} // namespace voran
