// The mesh check of module CVCR on a generated 2D layered mesh.
//
//   cvcr_mesh_check_bench [NX [NY]]
//
// NY rows of NX unit MBQ8 elements (default 100 x 1000: 10^5 elements in
// 1000 lines), numbered row by row, one group of the visco-elastic model
// 102.  Times the check itself (verifm with the right NLIGN), then the
// tracing of the same lines by the element scan (calign, of order NELT per
// line) for comparison, and says whether both give the same lines.
#include "bench/measure.hpp"
#include "modules/concrete/pavement/cvcr_mesh_check.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace voran;
using bench::seconds_since;

int main(int argc, char **argv) {
    const int32_t nx = argc > 1 ? std::atoi(argv[1]) : 100;
    const int32_t ny = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (nx < 1 || ny < 1) {
        std::fprintf(stderr, "usage: cvcr_mesh_check_bench [NX [NY]]\n");
        return 2;
    }
    const int32_t gx = 2 * nx + 1, gy = 2 * ny + 1;
    auto node = [&](int32_t i, int32_t j) { return j * gx + i + 1; };

    codl.ndim = 2;
    codl.nnt = gx * gy;
    model::vcorg.allocate(2 * int64_t{codl.nnt});
    for (int32_t j = 0; j < gy; ++j)
        for (int32_t i = 0; i < gx; ++i) {
            model::vcorg(2 * int64_t{node(i, j) - 1} + 1) = 0.5 * i;
            model::vcorg(2 * int64_t{node(i, j) - 1} + 2) = 0.05 * j;
        }
    const int32_t nelt = nx * ny;
    elem.nelt = nelt;
    model::ktype.allocate(nelt);
    model::kpgre.allocate(nelt);
    model::kpnte.allocate(int64_t{nelt} + 1);
    model::knte.allocate(8 * int64_t{nelt});
    model::kpnte(1) = 1;
    for (int32_t ey = 0; ey < ny; ++ey)
        for (int32_t ex = 0; ex < nx; ++ex) {
            const int32_t e = ey * nx + ex + 1, i = 2 * ex, j = 2 * ey;
            const int32_t nodes[8] = {node(i, j),     node(i + 2, j),     node(i + 2, j + 2), node(i, j + 2),
                                      node(i + 1, j), node(i + 2, j + 1), node(i + 1, j + 2), node(i, j + 1)};
            model::ktype(e) = "MBQ8    ";
            model::kpgre(e) = 1;
            for (int k = 0; k < 8; ++k) model::knte(8 * int64_t{e - 1} + k + 1) = nodes[k];
            model::kpnte(e + 1) = 8 * e + 1;
        }
    elem.ngrpe = 1;
    model::kprop.allocate(elem.ncg);
    model::kprop.fill(0);
    model::kprop(1) = 102;
    model::vprop.allocate(1);

    FArray<double> vcg(3 * int64_t{nelt});
    vcg.fill(0.0);
    FArray<int32_t> kwork(4 * int64_t{nelt}), ksort(4 * (int64_t{nelt} + 1));
    FArray<float> vx(nelt);

    int32_t result = nx;
    auto t0 = std::chrono::steady_clock::now();
    verifm(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, vcg.view(), model::kprop,
           model::vprop, kwork.view(), ksort.view(), vx.view(), nx, result);
    const double check = seconds_since(t0);

    // The lines of the first-column elements by the element scan.
    const CentroidLines index(vcg.view(), nelt);
    FArray<int32_t> a(nelt), b(nelt);
    FArray<float> xb(nelt);
    bool same = true;
    double scan = 0.0;
    for (int32_t ey = 0; ey < ny; ++ey) {
        const int32_t e0 = ey * nx + 1;
        int32_t na = 0, nb = 0;
        const auto s0 = std::chrono::steady_clock::now();
        calign(vcg.view(), vx.view(), nelt, e0, a.view(), na);
        scan += seconds_since(s0);
        index.line(e0, xb.view(), b.view(), nb);
        same = same && na == nb;
        for (int32_t i = 1; same && i <= na; ++i) same = a(i) == b(i) && vx(i) == xb(i);
    }

    std::printf("%d elements in %d lines of %d: check %.3f s (result %d); lines by the element scan %.3f s, %s\n",
                nelt, ny, nx, check, result, scan, same ? "same lines" : "LINES DIFFER");
    std::printf("peak memory%s\n", bench::peak_memory().c_str());
    return same && result == nx ? 0 : 1;
}
