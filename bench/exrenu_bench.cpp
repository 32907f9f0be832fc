// The node renumbering of module MECR (exrenu) on a generated T6 mesh.
//
//   exrenu_bench [NX [NY]]
//
// NY rows of NX squares (default 158 x 158, about 10^5 nodes), each cut
// into two MBT6 triangles, the nodes numbered at random (a fixed seed).
// Prints the node and element counts, the profile before and after and the
// time of the call.
#include "bench/measure.hpp"
#include "modules/fracture/node_ordering.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace voran;
using bench::seconds_since;

// Builds the mesh in 1-based arrays, takes the baseline MAXB and SURF from bande, then times one
// exrenu call on the same arrays and prints both pairs of figures.
int main(int argc, char **argv) {
    // NY follows NX when left out, so one argument 50 gives 50 x 50; text that atoi reads as 0
    // ends in the usage message.
    const int32_t nx = argc > 1 ? std::atoi(argv[1]) : 158;
    const int32_t ny = argc > 2 ? std::atoi(argv[2]) : nx;
    if (nx < 1 || ny < 1) {
        std::fprintf(stderr, "usage: exrenu_bench [NX [NY]]\n");
        return 2;
    }
    // Nodes on the (2 NX + 1) x (2 NY + 1) lattice of the vertices and the
    // mid-side points.
    const int32_t cols = 2 * ny + 1, nnt = (2 * nx + 1) * cols;
    // Lattice points count from 1 with j running fastest: for NY = 158, cols is 317 and at(1, 0)
    // is 318.
    const auto at = [&](int32_t i, int32_t j) { return i * cols + j + 1; };
    std::vector<int32_t> perm(static_cast<std::size_t>(nnt));
    std::iota(perm.begin(), perm.end(), 1);
    std::mt19937 gen(17u);
    // The shuffle is written out because std::shuffle may draw differently in each standard
    // library; with mt19937 and a fixed seed this loop gives the same numbering everywhere.
    for (std::size_t i = perm.size(); i > 1; --i) std::swap(perm[i - 1], perm[gen() % i]);
    const auto node = [&](int32_t i, int32_t j) { return perm[static_cast<std::size_t>(at(i, j) - 1)]; };

    const int32_t nelt = 2 * nx * ny;
    FArray<int32_t> knte(6 * int64_t{nelt}), kpnte(nelt + 1), kni(6 * int64_t{nelt}), kpni(nnt + 2),
        knts(6 * int64_t{nelt}), kpnts(nelt + 1);
    const int64_t work = std::max(nnt, nelt + 1);
    FArray<int32_t> w1(work), w2(work), w3(work), w4(work), w5(work);
    FArray<float> key(nelt);
    FArray<double> vcorg(2 * int64_t{nnt}), vtmp(2 * int64_t{nnt});
    FArray<std::string> ktype(nelt);
    for (int32_t i = 0; i <= 2 * nx; ++i)
        for (int32_t j = 0; j <= 2 * ny; ++j) {
            const int32_t n = node(i, j);
            // Node n keeps x at 2n - 1 and y at 2n; the factor 0.5 gives the squares unit sides.
            vcorg(2 * n - 1) = 0.5 * i;
            vcorg(2 * n) = 0.5 * j;
        }
    int64_t k = 1;
    int32_t e = 0;
    kpnte(1) = 1;
    for (int32_t i = 0; i < nx; ++i)
        for (int32_t j = 0; j < ny; ++j) {
            const int32_t x = 2 * i, y = 2 * j;
            // Both triangles run counterclockwise and share the diagonal from (x, y) to (x + 2, y
            // + 2), hence also its midpoint. Corners come first, then the midpoints of sides 1-2,
            // 2-3 and 3-1.
            for (const auto &t : {std::vector<int32_t>{node(x, y), node(x + 2, y), node(x + 2, y + 2), node(x + 1, y),
                                                       node(x + 2, y + 1), node(x + 1, y + 1)},
                                  std::vector<int32_t>{node(x, y), node(x + 2, y + 2), node(x, y + 2),
                                                       node(x + 1, y + 1), node(x + 1, y + 2), node(x, y + 1)}}) {
                for (const int32_t n : t) knte(k++) = n;
                ++e;
                // Element e fills knte from kpnte(e) to kpnte(e + 1) - 1: after the first triangle
                // k is 7, so kpnte(2) = 7.
                kpnte(e + 1) = static_cast<int32_t>(k);
                ktype(e) = "MBT6    ";
            }
        }
    codl.ndim = 2;
    esexe.mexe = 1;
    for (int64_t m = 1; m <= 2 * int64_t{nnt}; ++m) vtmp(m) = vcorg(m);
    int32_t maxb0 = 0;
    int64_t surf0 = 0;
    // The identity in w1 makes bande measure the shuffled numbering as it stands.
    for (int32_t n = 1; n <= nnt; ++n) w1(n) = n;
    bande(nnt, nelt, knte.view(), kpnte.view(), w1.view(), w2.view(), w3.view(), maxb0, surf0);

    int32_t maxb = 0;
    int64_t surf = 0;
    // The clock starts after the mesh and the baseline, so only exrenu is timed.
    const auto t0 = std::chrono::steady_clock::now();
    exrenu(knte.view(), kpnte.view(), nnt, nelt, kni.view(), kpni.view(), w1.view(), w2.view(), w3.view(), maxb, surf,
           w4.view(), w5.view(), key.view(), vcorg.view(), vtmp.view(), ktype.view(), knts.view(), kpnts.view());
    const double seconds = seconds_since(t0);
    std::printf("nodes %d elements %d\n", nnt, nelt);
    std::printf("before: MAXB %d SURF %lld\nafter:  MAXB %d SURF %lld\n", maxb0, static_cast<long long>(surf0), maxb,
                static_cast<long long>(surf));
    std::printf("exrenu: %.3f s, peak memory%s\n", seconds, bench::peak_memory().c_str());
    return 0;
}
