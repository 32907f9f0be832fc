// A model read by a run of COOR, ELEM and COND for the element passes of
// DUVU: a 4 x 4 patch of plane-strain MBQ8 elements on [0, 4] x [0, 4]
// (group 1) whose inner corners are moved off the grid and whose inner
// edges are curved, and three unit MBQ4 squares apart from it (groups 2 to
// 4, elements 17 to 19, model 1; group 2 without stiffness).  The patch's
// left edge, or its whole outline, is prescribed; the squares are free.
// The fixture then builds the stress integration set and the duvu_m arrays
// of the residual passes.
//
// The linear field u = (a x + b y, c x + d y) of the tests gives the
// uniform stresses `sigma` in plane strain (E = 1300, nu = 0.3).
#pragma once

#include "fe/shapes/integration.hpp"
#include "kernel/run_files.hpp"
#include "kernel/startup.hpp"
#include "kernel/unit_table.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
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

class DuvuPatch : public OutputSandbox {
  protected:
    static constexpr double ga = 0.01, gb = 0.001, gc = 0.003, gd = 0.02;
    static constexpr double lambda = 750.0, mu = 500.0;
    static constexpr std::array<double, 4> sigma = {lambda * (ga + gd) + 2 * mu * ga, lambda * (ga + gd) + 2 * mu * gd,
                                                    mu * (gb + gc), lambda * (ga + gd)};

    // The run opens its own units: the fixture's come after it.
    void SetUp() override { Sandbox::SetUp(); }

    // The model, with the whole outline of the patch prescribed or its left
    // edge only.
    void read_model(bool whole_outline = false) {
        build_mesh();
        write_file("s_m.data", data_file(whole_outline));
        ASSERT_EQ(exit_status_of([] { cmain_api("s", "m"); }), -1) << screen() << read_file("s_m.list");
        open_units();
        for (int32_t unit : {21, 22, 30, 31}) cfic.set_slot(unit, "QFP");
        modex.keyword = "DUVU";
        esexe.mexe = 0;
        prepare_arrays();
    }

    // ------------------------------------------------------------- mesh

    std::vector<std::array<double, 2>> x; // node n at x[n - 1]
    std::vector<std::vector<int32_t>> elements;
    std::vector<bool> outline, left; // node on the patch's outline, on its left edge
    // The outline's quadratic edges (corner, middle, corner) with their
    // outward normals.
    struct Edge {
        int32_t n1, mid, n2;
        double nx, ny;
    };
    std::vector<Edge> edges;

    std::array<double, 2> field(int32_t n) const {
        const auto &p = x[std::size_t(n - 1)];
        return {ga * p[0] + gb * p[1], gc * p[0] + gd * p[1]};
    }
    // The nodes of element e.
    const std::vector<int32_t> &nodes_of(int32_t e) const { return elements[std::size_t(e - 1)]; }
    // The equation of degree of freedom d of node n (negative: prescribed).
    int32_t equation(int32_t n, int32_t d) const { return model::kneq(model::kdlnc(n) + d); }

    // ----------------------------------------------------------- arrays

    int32_t c = 0, npts = 0, neq = 0, patch_nodes = 0;
    ElementPassArrays a; // over the duvu_m arrays
    FArray<double> &vcoel = duvu_m::vcoel, &vplas = duvu_m::vplas, &vdim1 = duvu_m::vdim1;

    // A vector of the equations and vdim1 set to the field times `factor`,
    // on the patch and the squares or (squares false) on the patch only.
    FArray<double> field_vector(double factor = 1.0, bool squares = true) {
        FArray<double> v(std::max(neq, 1));
        v.fill(0.0);
        for (int32_t n = 1; n <= (squares ? codl.nnt : patch_nodes); ++n)
            for (int32_t d = 1; d <= 2; ++d) {
                const int32_t q = equation(n, d);
                if (q > 0) v(q) = factor * field(n)[std::size_t(d - 1)];
                if (q < 0) vdim1(-q) = factor * field(n)[std::size_t(d - 1)];
            }
        return v;
    }
    // The material of the patch's group: model imod, its values from
    // VPROP(4).
    void patch_material(int32_t imod, std::vector<double> values) {
        model::kprop(1) = imod;
        for (std::size_t k = 0; k < values.size(); ++k) model::vprop(4 + int64_t(k)) = values[k];
    }
    // Value i of the stresses of element e.
    double &stress(int32_t e, int32_t i) { return vcoel(int64_t(e - 1) * c + i); }
    double &state(int32_t e, int32_t i) { return vplas(int64_t(e - 1) * pinl.value + i); }

  private:
    void build_mesh() {
        constexpr int32_t n = 4;
        int32_t corner[n + 1][n + 1] = {};
        for (int32_t i = 0; i <= n; ++i)
            for (int32_t j = 0; j <= n; ++j) {
                const bool inner = i > 0 && i < n && j > 0 && j < n;
                const double dx = inner ? 0.12 * std::sin(1.7 * i + 0.9 * j) : 0.0;
                const double dy = inner ? 0.10 * std::cos(1.3 * i - 0.7 * j) : 0.0;
                add_node(i + dx, j + dy, !inner, i == 0);
                corner[i][j] = static_cast<int32_t>(x.size());
            }
        std::map<std::pair<int32_t, int32_t>, int32_t> mids;
        const auto mid = [&](int32_t p, int32_t q) {
            const auto key = std::minmax(p, q);
            if (auto it = mids.find(key); it != mids.end()) return it->second;
            const auto &u = x[std::size_t(p - 1)], &v = x[std::size_t(q - 1)];
            const bool on_outline =
                outline[std::size_t(p - 1)] && outline[std::size_t(q - 1)] && (u[0] == v[0] || u[1] == v[1]);
            // Inner edges bend.
            const double bend = on_outline ? 0.0 : 0.05 * std::sin(3.0 * (u[0] + v[1]));
            add_node((u[0] + v[0]) / 2 + bend, (u[1] + v[1]) / 2 - bend, on_outline,
                     left[std::size_t(p - 1)] && left[std::size_t(q - 1)]);
            const int32_t m = static_cast<int32_t>(x.size());
            mids.emplace(key, m);
            return m;
        };
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j) {
                const int32_t n1 = corner[i][j], n2 = corner[i + 1][j], n3 = corner[i + 1][j + 1], n4 = corner[i][j + 1];
                elements.push_back({n1, n2, n3, n4, mid(n1, n2), mid(n2, n3), mid(n3, n4), mid(n4, n1)});
            }
        for (int32_t k = 0; k < n; ++k) {
            edges.push_back({corner[k][0], mids[std::minmax(corner[k][0], corner[k + 1][0])], corner[k + 1][0], 0, -1});
            edges.push_back({corner[n][k], mids[std::minmax(corner[n][k], corner[n][k + 1])], corner[n][k + 1], 1, 0});
            edges.push_back({corner[k][n], mids[std::minmax(corner[k][n], corner[k + 1][n])], corner[k + 1][n], 0, 1});
            edges.push_back({corner[0][k], mids[std::minmax(corner[0][k], corner[0][k + 1])], corner[0][k + 1], -1, 0});
        }
        patch_nodes = static_cast<int32_t>(x.size());
        // Three unit squares apart.
        for (int32_t s = 0; s < 3; ++s) {
            const double x0 = 6.0 + 2.0 * s;
            std::vector<int32_t> square;
            for (const auto &p : {std::array<double, 2>{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
                add_node(x0 + p[0], p[1], false, false);
                square.push_back(static_cast<int32_t>(x.size()));
            }
            elements.push_back(square);
        }
    }

    void add_node(double px, double py, bool on_outline, bool on_left) {
        x.push_back({px, py});
        outline.push_back(on_outline);
        left.push_back(on_left);
    }

    static std::string real(double v) {
        char b[40];
        std::snprintf(b, sizeof b, "%.16E", v);
        return b;
    }

    std::string data_file(bool whole_outline) const {
        const int32_t nnt = static_cast<int32_t>(x.size()), nelt = static_cast<int32_t>(elements.size());
        std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(nnt) + " 2\n";
        for (const auto &p : x) s += real(p[0]) + " " + real(p[1]) + "\n";
        s += "ELEM\n1 0\n" + std::to_string(nelt) + " 4\n";
        int32_t pointer = 1;
        for (const auto &e : elements) {
            s += std::to_string(pointer) + " ";
            pointer += static_cast<int32_t>(e.size());
        }
        s += std::to_string(pointer) + "\n";
        for (const auto &e : elements) {
            for (int32_t node : e) s += std::to_string(node) + " ";
            s += "\n";
        }
        for (const auto &e : elements) s += e.size() == 8 ? "MBQ8 " : "MBQ4 ";
        s += "\n";
        for (int32_t k = 0; k < nelt; ++k) s += std::to_string(k < 16 ? 1 : k - 14) + " ";
        s += "\npatch\n1 1 0. 1300. 0.3\nno stiffness\n1 1 0. 0. 0.3\nphase\n1 1 0. 1300. 0.3\n";
        s += "square\n1 1 0. 1300. 0.3\nCOND\n1\nIMP\n";
        for (int32_t d = 1; d <= 2; ++d) {
            std::string nodes, values;
            int32_t count = 0;
            for (int32_t node = 1; node <= nnt; ++node) {
                const std::size_t k = std::size_t(node - 1);
                if (!(whole_outline ? outline[k] : left[k])) continue;
                ++count;
                nodes += " " + std::to_string(node);
                values += real(field(node)[std::size_t(d - 1)]) + "\n";
            }
            s += "2\n" + std::to_string(count) + nodes + "\n" + std::to_string(d) + "\n" + values;
        }
        return s + "0\nSTOP\n";
    }

    // DUVU's own arrays, sized for this model.
    void prepare_arrays() {
        using namespace duvu_m;
        const int32_t nelt = elem.nelt;
        neq = reso.neq;
        c = cont.nsig;
        npts = pint.npg_max;
        plas.npg = npts;
        tvplas.nvar = 4;
        pinl.value = 2 * c + 4 * npts;
        lvec.npage = 1;
        lvec.lbuf = nelt * pinl.value;
        kinte2.allocate(2 * nelt);
        vint.allocate(pint.lpint);
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fictrv(3, fint.unit2);
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte2.view(),
               fint.unit2, pint.lpint, fint.nrec_block, 1);
        vplas.allocate(lvec.lbuf);
        vcoel.allocate(int64_t{nelt} * c);
        vdim1.allocate(std::max(cond.nclt, 1));
        vrea.allocate(1);
        for (auto *v : {&vplas, &vcoel, &vdim1, &vrea}) v->fill(0.0);
        kloce.allocate(asse.ndle);
        vcore.allocate(int64_t{elem.nnel} * 2);
        vfe.allocate(asse.ndle);
        vcone.allocate(c);
        vdle.allocate(asse.ndle);
        vnoli.allocate(pinl.value + int64_t{elem.nnel} * 2);
        a = duvu_pass_arrays();
        plas.imet = 1;
        plas.niter = 10;
        bfgs.iter = bfgs.incr = 1;
        murta.words(1) = 0;
    }
};

} // namespace voran::testing
