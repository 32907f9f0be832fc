// A whole LINE run on a distorted patch of four plane-strain MBQ8 elements
// whose boundary follows the linear field u = (a x + b y, c x + d y): the
// stresses are uniform (sigma below) in every element.  The fixture keeps
// the model, reads the element stresses of the run back from its results
// file, and prepares the arrays a non-linear module hands to its outputs:
// displacements of the field, integration data, state vectors (plastic
// strains and internal variables left to each test) and work arrays.
//
// Nodes: the 3 x 3 corners of the elements, the 12 mid-side nodes, and node
// 22 that no element carries.
#pragma once

#include "fe/shapes/integration.hpp"
#include "kernel/run_files.hpp"
#include "kernel/startup.hpp"
#include "kernel/unit_table.hpp"
#include "output/nonlinear_outputs.hpp"
#include "records/fe.hpp"
#include "records/modules.hpp"
#include "tests/output/output_fixture.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace voran::testing {

class PatchOutputs : public OutputSandbox {
  protected:
    // The field's gradient and the material: plane strain, E = 1300,
    // nu = 0.3 (lambda 750, mu 500).
    static constexpr double ga = 0.01, gb = 0.001, gc = 0.003, gd = 0.02;
    static constexpr double lambda = 750.0, mu = 500.0;
    // Strains (tensor shear, as the element routines give them) and
    // stresses xx, yy, xy, zz.
    static constexpr std::array<double, 4> epsilon = {ga, gd, (gb + gc) / 2, 0.0};
    static constexpr std::array<double, 4> sigma = {lambda * (ga + gd) + 2 * mu * ga, lambda * (ga + gd) + 2 * mu * gd,
                                                    mu * (gb + gc), lambda * (ga + gd)};

    void SetUp() override {
        Sandbox::SetUp();
        build_mesh();
        write_file("s_m.data", data_file());
        ASSERT_EQ(exit_status_of([] { cmain_api("s", "m"); }), -1) << screen() << read_file("s_m.list");
        const std::vector<unsigned char> results = read_bytes("s_m.rsv4");
        open_units();
        // Files opened by the routines keep off the fixture's units.
        for (int32_t unit : {21, 22, 30, 31}) cfic.set_slot(unit, "QFP");
        modex.keyword = "DUVU";
        impr.impsol = impr.impcon = 0;
        esexe.mexe = 0;
        prepare_arrays();
        read_stresses(results);
    }

    // ------------------------------------------------------------------ mesh

    std::vector<std::array<double, 2>> x; // node n at x[n - 1]
    std::vector<std::array<int32_t, 8>> elements;
    std::vector<bool> boundary;

    std::array<double, 2> field(int32_t n) const {
        const auto &p = x[static_cast<std::size_t>(n - 1)];
        return {ga * p[0] + gb * p[1], gc * p[0] + gd * p[1]};
    }

    // The area of the patch: the shoelace formula over its outline.
    double patch_area() const {
        const int32_t outline[8] = {corner_[0][0], corner_[1][0], corner_[2][0], corner_[2][1],
                                    corner_[2][2], corner_[1][2], corner_[0][2], corner_[0][1]};
        double s = 0.0;
        for (int32_t i = 0; i < 8; ++i) {
            const auto &p = x[static_cast<std::size_t>(outline[i] - 1)];
            const auto &q = x[static_cast<std::size_t>(outline[(i + 1) % 8] - 1)];
            s += p[0] * q[1] - q[0] * p[1];
        }
        return s / 2.0;
    }

    // ---------------------------------------------------------------- arrays

    int32_t c = 0, npts = 0, nvar = 2;
    FArray<int32_t> kinte, kloce, knbre, kincr, knumo, kiter, ksre;
    FArray<double> vut, vplas, vcore, vdle, vint, vcone, vnoli, vtrav, vcont, save, vft, vcoel, vconv;
    FArray<float> tabsp;
    IncrementArrays a;

    // Sets the plastic strains (xx, yy, xy, zz) of every point of every
    // element.
    void uniform_plastic_strain(const std::array<double, 4> &p) {
        for (int32_t e = 1; e <= elem.nelt; ++e)
            for (int32_t j = 1; j <= npts; ++j)
                for (int32_t k = 0; k < 4; ++k)
                    vplas(int64_t(e - 1) * pinl.value + c + (j - 1) * 4 + k + 1) = p[std::size_t(k)];
    }
    // Internal variable k of point j of element e.
    double &variable(int32_t e, int32_t k, int32_t j) {
        return vplas(int64_t(e - 1) * pinl.value + 2 * c + int64_t(k - 1) * npts + j);
    }
    // The stresses sigma at every point of every element.
    void point_stresses() {
        for (int32_t e = 1; e <= elem.nelt; ++e)
            for (int32_t i = 0; i < c; ++i) vcoel(int64_t(e - 1) * c + i + 1) = sigma[std::size_t(i % 4)];
    }
    // Value i of node slot k (from 0) of element e in a buffer of C per element.
    double slot(const FArray<double> &buffer, int32_t e, int32_t k, int32_t i) const {
        return buffer(int64_t(e - 1) * c + int64_t{k} * 4 + i);
    }

  private:
    int32_t corner_[3][3] = {};

    void build_mesh() {
        // Corners of a 2 x 2 grid, the inner ones moved off the grid.
        const double offsets[3][3][2] = {{{0, 0}, {0, 0.1}, {0, 0}},
                                         {{-0.1, 0}, {0.15, -0.1}, {0.2, 0}},
                                         {{0, 0}, {0, -0.15}, {0, 0}}};
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j) {
                x.push_back({i + offsets[i][j][0], j + offsets[i][j][1]});
                boundary.push_back(i != 1 || j != 1);
                corner_[i][j] = static_cast<int32_t>(x.size());
            }
        std::map<std::pair<int32_t, int32_t>, int32_t> mids;
        const auto mid = [&](int32_t p, int32_t q) {
            const auto key = std::minmax(p, q);
            if (auto it = mids.find(key); it != mids.end()) return it->second;
            const auto &u = x[std::size_t(p - 1)], &v = x[std::size_t(q - 1)];
            x.push_back({(u[0] + v[0]) / 2, (u[1] + v[1]) / 2});
            // Every edge between two boundary corners lies on the outline.
            boundary.push_back(boundary[std::size_t(p - 1)] && boundary[std::size_t(q - 1)]);
            const int32_t n = static_cast<int32_t>(x.size());
            mids.emplace(key, n);
            return n;
        };
        for (int32_t a = 0; a < 2; ++a)
            for (int32_t b = 0; b < 2; ++b) {
                const int32_t n1 = corner_[a][b], n2 = corner_[a + 1][b], n3 = corner_[a + 1][b + 1],
                              n4 = corner_[a][b + 1];
                elements.push_back({n1, n2, n3, n4, mid(n1, n2), mid(n2, n3), mid(n3, n4), mid(n4, n1)});
            }
        x.push_back({5.0, 5.0});
        boundary.push_back(false);
    }

    static std::string real(double v) {
        char b[40];
        std::snprintf(b, sizeof b, "%.16E", v);
        return b;
    }

    std::string data_file() const {
        const int32_t nnt = static_cast<int32_t>(x.size());
        std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(nnt) + " 2\n";
        for (const auto &p : x) s += real(p[0]) + " " + real(p[1]) + "\n";
        s += "ELEM\n1 0\n4 1\n1 9 17 25 33\n";
        for (const auto &e : elements) {
            for (int32_t n : e) s += std::to_string(n) + " ";
            s += "\n";
        }
        s += "MBQ8 MBQ8 MBQ8 MBQ8\n1 1 1 1\nsolid group 1\n1 1 0.0 1300.0 0.3\n";
        s += "COND\n1\nIMP\n";
        for (int32_t rank = 1; rank <= 2; ++rank) {
            std::string nodes, values;
            int32_t count = 0;
            for (int32_t n = 1; n <= nnt; ++n) {
                if (!boundary[std::size_t(n - 1)]) continue;
                ++count;
                nodes += " " + std::to_string(n);
                values += real(field(n)[std::size_t(rank - 1)]) + "\n";
            }
            s += "2\n" + std::to_string(count) + nodes + "\n" + std::to_string(rank) + "\n" + values;
        }
        return s + "0\nLINE\n1\n0 0\nSTOP\n";
    }

    // The element stresses of the run's "2D Stress tensor" blocks, into vcoel.
    void read_stresses(const std::vector<unsigned char> &bytes) {
        const auto records = static_cast<int32_t>(bytes.size() / 1000);
        const auto record_of = [&](int32_t r) {
            return std::vector<unsigned char>(bytes.begin() + std::ptrdiff_t(r - 1) * 1000,
                                              bytes.begin() + std::ptrdiff_t(r) * 1000);
        };
        bool found = false;
        for (int32_t r = 1; r <= records; ++r) {
            const auto h = record_of(r);
            if (int_at(h, 1) != 3 || ctab(h, 1).rfind("ElementsByGroup", 0) != 0 ||
                ctab(h, 2).rfind("2D Stress tensor", 0) != 0)
                continue;
            found = true;
            const int32_t n = int_at(h, 5), p = int_at(h, 6);
            ASSERT_EQ(n, 4);
            for (int32_t v = 0; v < n * p * 4; ++v) {
                const auto data = record_of(r + 1 + v / 250);
                const int32_t e = v / (p * 4) + 1, within = v % (p * 4);
                vcoel(int64_t(e - 1) * c + within + 1) = real_at(data, v % 250 + 1);
            }
        }
        ASSERT_TRUE(found);
    }

    void prepare_arrays() {
        const int32_t nelt = elem.nelt, nnt = codl.nnt;
        c = cont.nsig;
        npts = pint.npg_max;
        tvplas.nvar = nvar;
        pinl.value = 2 * c + nvar * npts;
        plas.npg = npts;
        kinte.allocate(2 * nelt);
        vint.allocate(pint.lpint);
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fictrv(3, fint.unit);
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(),
               fint.unit, pint.lpint, fint.nrec_block, 1);
        vut.allocate(std::max(reso.neq, 1));
        for (int32_t n = 1; n <= nnt; ++n)
            for (int32_t d = 1; d <= model::kdlnc(n + 1) - model::kdlnc(n); ++d) {
                const int32_t q = model::kneq(model::kdlnc(n) + d);
                if (q > 0) vut(q) = field(n)[std::size_t(d - 1)];
            }
        vplas.allocate(int64_t{nelt} * pinl.value);
        vplas.fill(0.0);
        for (auto *v : {&vtrav, &vcoel}) {
            v->allocate(int64_t{nelt} * c);
            v->fill(0.0);
        }
        tabsp.allocate(int64_t{nelt} * c);
        kloce.allocate(std::max(asse.ndle, 16));
        vcore.allocate(81);
        vdle.allocate(std::max(asse.ndle, 16));
        vcone.allocate(c);
        vnoli.allocate(pinl.value);
        vcont.allocate(int64_t{nnt} * std::max(cont.ncomp, 4));
        save.allocate(int64_t{nelt} * npts);
        knbre.allocate(nnt);
        a.vdim2 = model::vdimp.view();
        a.kinte2 = kinte.view();
        a.int_unit = fint.unit;
        a.vut = vut.view();
        a.vplas = vplas.view();
        a.kloce = kloce.view();
        a.vcore = vcore.view();
        a.vdle = vdle.view();
        a.vint = vint.view();
        a.vcone = vcone.view();
        a.vnoli = vnoli.view();
        a.vtrav = vtrav.view();
        a.vcont = vcont.view();
        a.save = save.view();
        a.vcoel = vcoel.view();
        a.knbre = knbre.view();
        a.tabsp = tabsp.view();
        increments(1, 1);
    }

  public:
    // Increment arrays for nincr increments and nchar load cases, every
    // increment stored.
    void increments(int32_t nincr, int32_t nchar) {
        cchar.nchar = nchar;
        a.nincr = nincr;
        kiter.allocate(nincr);
        vconv.allocate(3 * nincr);
        ksre.allocate(nincr);
        ksre.fill(1);
        kincr.allocate(nincr);
        kincr.fill(0);
        vft.allocate(std::max(nincr * nchar, 1));
        for (int32_t i = 1; i <= nincr * nchar; ++i) vft(i) = 0.25 * i;
        a.kiter = kiter.view();
        a.vconv = vconv.view();
        a.ksre = ksre.view();
        a.kincr = kincr.view();
        a.vft = vft.view();
    }
};

} // namespace voran::testing
