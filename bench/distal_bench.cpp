// The random distribution of module PROB (distal) on a generated plate.
//
//   distal_bench [NX [NY]]
//
// NY rows of NX squares (default 100 x 200), each cut into two MBT6
// triangles with nodes of their own, an FDQ6 on every inner side: about
// 5 NX NY elements (10^5 by default), one probabilistic group of model 108
// with its Young modulus drawn per element and one interface group; fibres
// of IANISF 3.  The group data take 21 reals per group (NCM 20, NPREL 1)
// so that the group arrays stay small.  Prints the element count, the
// extended group count and the time of the call; the listing goes to
// distal_bench.list.
#include "bench/measure.hpp"
#include "fe/mesh_queries.hpp"
#include "kernel/fortio/units.hpp"
#include "modules/concrete/probabilistic/prob.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace voran;
using bench::seconds_since;

// Builds the mesh in plain vectors first, since the interface count is known only after the loops,
// then copies it into the 1-based model arrays, sizes the work arrays of prob_m from nelt, and
// times the node lists and distal separately.
int main(int argc, char **argv) {
    // atoi gives 0 for text that is not a number, so such an argument ends in the usage message
    // below.
    const int32_t nx = argc > 1 ? std::atoi(argv[1]) : 100;
    const int32_t ny = argc > 2 ? std::atoi(argv[2]) : 200;
    if (nx < 1 || ny < 1) {
        std::fprintf(stderr, "usage: distal_bench [NX [NY]]\n");
        return 2;
    }
    IoOpenSpec listing;
    listing.name = "distal_bench.list";
    listing.status = IoStatus::Replace;
    if (io_open(22, listing) != IO_OK) return 1;
    esexe.listing_unit = 22;
    // ncg and ncm + nprel are the strides from one group to the next in the integer and real group
    // data, so they must be set before any group array is sized or indexed.
    elem.ncg = 10;
    elem.ncm = 20;
    elem.nprel = 1;
    codl.ndim = 2;
    tact2.word(1) = 3;
    const double h = 0.05;

    std::vector<double> xy;
    // pnte holds 1-based starts into nte; with six nodes per element it runs 1, 7, 13, and its
    // last entry is one past the end.
    std::vector<int32_t> nte, pnte{1}, groups;
    std::vector<std::string> types;
    std::vector<std::array<double, 2>> normals;
    // Appends a node and returns its 1-based number. Coincident points are not merged, which is
    // what gives neighbouring triangles separate nodes along a common side.
    auto add = [&](double x, double y) {
        xy.push_back(x);
        xy.push_back(y);
        return static_cast<int32_t>(xy.size() / 2);
    };
    // Triangle t of square (i, j): 0 below the diagonal, 1 above; side s
    // runs from corner s to corner s + 1; mid[t][s] its middle node.
    struct Tri {
        int32_t corner[3], mid[3];
    };
    std::vector<Tri> tris(2 * static_cast<size_t>(nx) * ny);
    for (int32_t j = 0; j < ny; ++j)
        for (int32_t i = 0; i < nx; ++i) {
            const double x0 = i * h, y0 = j * h;
            const double c[4][2] = {{x0, y0}, {x0 + h, y0}, {x0 + h, y0 + h}, {x0, y0 + h}};
            // Both triangles run counter-clockwise. Sides 0, 1, 2 are bottom, right and diagonal
            // for triangle 0, and diagonal, top and left for triangle 1; the interface calls below
            // rely on this numbering.
            const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (int t = 0; t < 2; ++t) {
                Tri &tr = tris[2 * (static_cast<size_t>(j) * nx + i) + t];
                for (int k = 0; k < 3; ++k) tr.corner[k] = add(c[order[t][k]][0], c[order[t][k]][1]);
                for (int k = 0; k < 3; ++k) {
                    const auto &a = c[order[t][k]], &b = c[order[t][(k + 1) % 3]];
                    tr.mid[k] = add((a[0] + b[0]) / 2, (a[1] + b[1]) / 2);
                }
                for (int k = 0; k < 3; ++k) nte.push_back(tr.corner[k]);
                for (int k = 0; k < 3; ++k) nte.push_back(tr.mid[k]);
                pnte.push_back(static_cast<int32_t>(nte.size()) + 1);
                types.push_back("MBT6    ");
                groups.push_back(1);
                // A zero placeholder keeps normals indexed by element, in step with types and
                // groups.
                normals.push_back({0.0, 0.0});
            }
        }
    // The interface on side s of triangle a and side r of triangle b.
    auto interface = [&](const Tri &a, int s, const Tri &b, int r, double nxv, double nyv) {
        // As both triangles turn the same way, the common side is run in opposite directions:
        // corner s of a coincides with corner r + 1 of b. The four corners therefore go round the
        // interface, followed by the two middle nodes.
        for (int32_t n : {a.corner[s], a.corner[(s + 1) % 3], b.corner[r], b.corner[(r + 1) % 3], a.mid[s], b.mid[r]})
            nte.push_back(n);
        pnte.push_back(static_cast<int32_t>(nte.size()) + 1);
        types.push_back("FDQ6    ");
        groups.push_back(2);
        normals.push_back({nxv, nyv});
    };
    const double r2 = std::sqrt(0.5);
    // A second pass, because a square refers to triangles of its right and upper neighbours, which
    // must already have their nodes.
    for (int32_t j = 0; j < ny; ++j)
        for (int32_t i = 0; i < nx; ++i) {
            const size_t cell = static_cast<size_t>(j) * nx + i;
            const Tri &lo = tris[2 * cell], &up = tris[2 * cell + 1];
            interface(lo, 2, up, 0, r2, -r2); // the diagonal
            // Right side of the lower triangle against the left side of the next square's upper
            // triangle; the last column has no neighbour.
            if (i + 1 < nx) interface(lo, 1, tris[2 * (static_cast<size_t>(j) * nx + i + 1) + 1], 2, 1.0, 0.0);
            if (j + 1 < ny) interface(up, 1, tris[2 * (static_cast<size_t>(j + 1) * nx + i)], 0, 0.0, 1.0);
        }

    // By default 40000 triangles and 20000 + 19800 + 19900 = 59700 interfaces, 99700 elements in
    // all.
    const int32_t nelt = static_cast<int32_t>(types.size());
    elem.nelt = nelt;
    codl.nnt = static_cast<int32_t>(xy.size() / 2);
    model::vcorg.allocate(static_cast<int64_t>(xy.size()));
    for (size_t k = 0; k < xy.size(); ++k) model::vcorg(static_cast<int64_t>(k) + 1) = xy[k];
    model::knte.allocate(static_cast<int64_t>(nte.size()));
    for (size_t k = 0; k < nte.size(); ++k) model::knte(static_cast<int64_t>(k) + 1) = nte[k];
    model::kpnte.allocate(nelt + 1);
    model::ktype.allocate(nelt);
    model::kpgre.allocate(nelt);
    for (int32_t e = 1; e <= nelt; ++e) {
        model::kpnte(e) = pnte[static_cast<size_t>(e - 1)];
        model::ktype(e) = types[static_cast<size_t>(e - 1)];
        model::kpgre(e) = groups[static_cast<size_t>(e - 1)];
    }
    // The closing pointer gives the last element its end.
    model::kpnte(nelt + 1) = pnte.back();

    elem.ngrpe = 2;
    // With 20 + 1 = 21 reals per group, group 2 starts at vprop(22), and at kprop(11) in the
    // integer data.
    const int32_t l = elem.ncm + elem.nprel;
    model::kprop.allocate(2 * elem.ncg);
    model::vprop.allocate(2 * l);
    const int32_t k1[] = {108, 1, 1, 1, 1};
    for (int k = 0; k < 5; ++k) model::kprop(k + 1) = k1[k];
    const double v1[] = {2.4, 33000.0, 0.2, 0.01, 40.0, 0.5};
    for (int k = 0; k < 6; ++k) model::vprop(k + 1) = v1[k];
    model::kprop(elem.ncg + 1) = 1;
    model::vprop(l + 1) = 33000.0;
    model::vprop(l + 2) = 3.0;
    model::vprop(l + 3) = 1.0;
    anif.ianisf = 3;
    tacf.nfibr1 = tacf.nfibr2 = tacf.nfibr3 = 5;
    for (int k = 0; k < 3; ++k) {
        tacf.ai(100 * k + 4) = 1.0;
        tacf.ai(100 * k + 5) = 0.1;
    }

    using namespace prob_m;
    for (auto *a : {&kpgret, &kacb, &kprob, &kgprob, &kpilot}) a->allocate(nelt);
    for (auto *a : {&dfibr, &emoy, &ecart, &vtot, &gmaag, &gmabg, &rtmoy}) a->allocate(nelt);
    kmail.allocate(2 * int64_t{nelt});
    pfibr.allocate(3 * int64_t{nelt});
    vpr00.allocate(2 * int64_t{nelt});
    // Room for as many groups as elements, since distal extends the group list; only the two
    // starting groups are filled below. The qualifier tells these arrays from those of model.
    prob_m::kprop.allocate(int64_t{elem.ncg} * nelt);
    prob_m::vprop.allocate(int64_t{l} * nelt);
    ktrac.allocate(2);
    kgr.allocate(4);
    for (auto *a : {&coc, &rc, &vgrain}) a->allocate(2);
    for (int64_t k = 1; k <= 2 * int64_t{elem.ncg}; ++k) prob_m::kprop(k) = model::kprop(k);
    for (int64_t k = 1; k <= 2 * int64_t{l}; ++k) prob_m::vprop(k) = model::vprop(k);
    kpnig.allocate(codl.nnt + 2);
    knig.allocate(model::knte.size());
    vpte.allocate(6 * int64_t{nelt});
    // Each element has three points of two components, all given the same normal: element 2, p =
    // 1, d = 0 goes to entry 6 + 2 + 0 + 1 = 9.
    for (int32_t e = 1; e <= nelt; ++e)
        for (int p = 0; p < 3; ++p)
            for (int d = 0; d < 2; ++d)
                vpte(6 * int64_t{e - 1} + 2 * p + d + 1) = normals[static_cast<size_t>(e - 1)][d];

    auto t0 = std::chrono::steady_clock::now();
    // Must precede distal, which takes knig and kpnig as input.
    iknteg(model::knte, model::kpnte, knig.view(), kpnig.view(), model::kpgre, codl.nnt, nelt, 0);
    const double lists = seconds_since(t0);
    int32_t ngext = 0;
    // Restarting the clock keeps the node lists out of the time reported for distal.
    t0 = std::chrono::steady_clock::now();
    distal(model::kpnte.view(), model::knte.view(), kpnig.view(), knig.view(), prob_m::kprop.view(),
           model::ktype.view(), model::kpgre.view(), kpgret.view(), kprob.view(), ktrac.view(), kgprob.view(),
           kgr.view(), kpilot.view(), kmail.view(), model::vcorg.view(), prob_m::vprop.view(), model::vprop.view(),
           coc.view(), rc.view(), vgrain.view(), vtot.view(), gmaag.view(), gmabg.view(), rtmoy.view(), vpr00.view(),
           kacb.view(), dfibr.view(), pfibr.view(), emoy.view(), ecart.view(), vpte.view(), ngext, 1234, 77);
    const double time = seconds_since(t0);
    io_close(22);
    std::printf("elements %d  nodes %d  groups %d  node lists %.3f s  distal %.3f s  peak memory%s\n", nelt,
                codl.nnt, ngext, lists, time, bench::peak_memory().c_str());
    return 0;
}
