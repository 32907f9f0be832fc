// The fixture of the interface tests of module PROB: a strip of n (1 to 3)
// FDQ6 of length 2 along y = 0 between MBT6 triangles below and above.
// Nodes: the lower face line (corners x = 0, 2, ... and mid-points), the
// upper face line at the same places, then the apexes of the lower and of
// the upper triangles.  Elements: the lower triangles 1..n, the upper ones
// n+1..2n (group 1, elastic), the interfaces 2n+1..3n (group 1 + k for
// interface k, Coulomb law, stiffness 1e4); interface k separates
// triangles k and n + k and its point normals are (0, 1), face 1 below.
// Every degree of freedom is free (NEQ = 2 NNT), the integration data are
// on a work file.
#pragma once

#include "fe/shapes/integration.hpp"
#include "model/numbering.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"
#include "tests/modules/interface_mesh.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace voran::testing {

class ProbStrip : public ModelSandbox {
  protected:
    static constexpr double kEptac = 0.01, kStiffness = 1e4;
    int32_t n = 0, nlines = 0;
    FArray<int32_t> kinte, kloce, kmail, kvois, kacb, kfrt, ktac, ku;
    FArray<double> vint, vcore, vke, vfe, vdle, vcone, vpte, vsig, vcrit, vpr01, vut, vui, vdim, vres, vdvn, vsni,
        dfibr, pfibr, vu;

    void SetUp() override {
        ModelSandbox::SetUp();
        elem.ncg = 10;
        elem.ncm = 20;
        elem.nprel = 1;
        modex.keyword = "PROB";
        frep = Frep{};
        tacf.nfibr1 = tacf.nfibr2 = tacf.nfibr3 = 0;
        anif = Anif{};
        tact1.word(3) = kEptac;
        esexe.mexe = 0;
        asse.nsym = 0;
    }

    // The interface k's element number.
    int32_t fd(int32_t k) const { return 2 * n + k; }
    // The lower and upper line node at position j (0 .. 2n: x = j).
    int32_t lower(int32_t j) const { return j + 1; }
    int32_t upper(int32_t j) const { return nlines + j + 1; }

    void build(int32_t count) {
        n = count;
        nlines = 2 * n + 1;
        layout();
    }

  private:
    void layout() {
        InterfaceMesh m;
        for (int32_t face = 0; face < 2; ++face)
            for (int32_t j = 0; j < nlines; ++j) m.node(j, 0.0);
        std::vector<int32_t> apex_low, apex_up, mids;
        for (int32_t k = 0; k < n; ++k) apex_low.push_back(m.node(2 * k + 1, -1.0));
        for (int32_t k = 0; k < n; ++k) apex_up.push_back(m.node(2 * k + 1, 1.0));
        // Mid-side nodes of the slanted sides: lower triangle k, sides b-apex
        // and apex-a; then the upper ones, sides b-apex and apex-a.
        std::vector<int32_t> low_s1, low_s2, up_s1, up_s2;
        for (int32_t k = 0; k < n; ++k) {
            low_s1.push_back(m.node(2 * k + 1.5, -0.5));
            low_s2.push_back(m.node(2 * k + 0.5, -0.5));
        }
        for (int32_t k = 0; k < n; ++k) {
            up_s1.push_back(m.node(2 * k + 1.5, 0.5));
            up_s2.push_back(m.node(2 * k + 0.5, 0.5));
        }
        for (int32_t k = 0; k < n; ++k) {
            const int32_t a = 2 * k, b = a + 2;
            m.element("MBT6", {lower(b), lower(a), apex_low[size_t(k)], lower(a + 1), low_s2[size_t(k)], low_s1[size_t(k)]},
                      1);
        }
        for (int32_t k = 0; k < n; ++k) {
            const int32_t a = 2 * k, b = a + 2;
            m.element("MBT6", {upper(a), upper(b), apex_up[size_t(k)], upper(a + 1), up_s1[size_t(k)], up_s2[size_t(k)]}, 1);
        }
        for (int32_t k = 0; k < n; ++k) {
            const int32_t a = 2 * k, b = a + 2;
            // Face 1: nodes 1, 2, 5 below; face 2: 4 facing 1, 3 facing 2, 6.
            m.element("FDQ6", {lower(a), lower(b), upper(b), upper(a), lower(a + 1), upper(a + 1)}, 2 + k);
        }
        m.install(1 + n);
        InterfaceMesh::kprop(1, 1) = 1;
        InterfaceMesh::kprop(1, 2) = 1;
        InterfaceMesh::vprop(1, 2) = 30000.0;
        InterfaceMesh::vprop(1, 3) = 0.2;
        for (int32_t k = 1; k <= n; ++k) {
            InterfaceMesh::kprop(1 + k, 1) = 2;
            InterfaceMesh::kprop(1 + k, 2) = 1;
            InterfaceMesh::kprop(1 + k, 3) = 1;
            InterfaceMesh::vprop(1 + k, 1) = kStiffness;
        }
        number();
        integrate();
        arrays();
    }

    void number() {
        const int32_t nnt = codl.nnt;
        codl.ndln = 2;
        codl.ndlt = 2 * nnt;
        model::kdlnc.allocate(nnt + 1);
        for (int32_t i = 1; i <= nnt + 1; ++i) model::kdlnc(i) = 2 * (i - 1);
        ku.allocate(codl.ndlt);
        ku.fill(0);
        vu.allocate(codl.ndlt);
        vu.fill(0.0);
        cond = Cond{};
        model::kneq.allocate(codl.ndlt);
        model::kld.allocate(codl.ndlt + 1);
        model::knemm.allocate(2 * elem.nelt);
        model::vdimp.allocate(1);
        model::krepn.allocate(1);
        model::vrepv.allocate(2);
        kloce.allocate(12);
        konfig(model::knte, model::kpnte, model::kdlnc, ku, vu, model::kneq, model::kld, model::knemm, kloce,
               model::vdimp, &model::ktype);
    }

    void integrate() {
        pint.lpint = 1152;
        IoOpenSpec spec;
        spec.name = "vint.work";
        spec.access = IoAccess::Direct;
        spec.form = IoForm::Unformatted;
        spec.recl = int64_t(acdir.ndir) * acdir.iclb * alloc.per_word;
        ASSERT_EQ(io_open(24, spec), IO_OK);
        fint.unit = 24;
        kinte.allocate(2 * elem.nelt);
        vint.allocate(pint.lpint);
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(), 24,
               pint.lpint, pint.lpint / acdir.ndir + 1, 1);
    }

    void arrays() {
        const int32_t nelt = elem.nelt, neq = reso.neq, npts = 3 * n;
        vcore.allocate(3 * 27);
        vke.allocate(2 * 12 * 12);
        vfe.allocate(12);
        vdle.allocate(24);
        vcone.allocate(12);
        vpte.allocate(int64_t{nelt} * 6);
        vpte.fill(0.0);
        for (int32_t k = 1; k <= n; ++k)
            for (int32_t p = 1; p <= 3; ++p) vpte(int64_t{fd(k) - 1} * 6 + 2 * p) = 1.0;
        kmail.allocate(2 * nelt);
        kmail.fill(0);
        for (int32_t k = 1; k <= n; ++k) {
            kmail(2 * fd(k) - 1) = k;
            kmail(2 * fd(k)) = n + k;
        }
        kvois.allocate(nelt);
        kvois.fill(0);
        kacb.allocate(nelt);
        kacb.fill(0);
        kfrt.allocate(nelt);
        kfrt.fill(0);
        ktac.allocate(2 * npts);
        ktac.fill(1);
        vsig.allocate(2 * 12 * n);
        vsig.fill(0.0);
        vcrit.allocate(npts);
        vdvn.allocate(2 * npts);
        vdvn.fill(0.0);
        vsni.allocate(npts);
        vsni.fill(0.0);
        vpr01.allocate(2 * (1 + n));
        vpr01.fill(0.0);
        vut.allocate(neq);
        vut.fill(0.0);
        vui.allocate(neq);
        vui.fill(0.0);
        vres.allocate(neq);
        vres.fill(0.0);
        vdim.allocate(1);
        vdim.fill(0.0);
        dfibr.allocate(nelt);
        dfibr.fill(1.0);
        pfibr.allocate(3 * nelt);
        pfibr.fill(1.0);
    }

  protected:
    // Equation of the y (d = 2) or x (d = 1) displacement of node `node`.
    static int32_t eq(int32_t node, int32_t d) { return model::kneq(model::kdlnc(node) + d); }
    // Moves the upper face of interface k by (dx, dy) in vector v.
    void move_upper(FArray<double> &v, int32_t k, double dx, double dy) const {
        for (int32_t j = 2 * (k - 1); j <= 2 * k; ++j) {
            v(eq(upper(j), 1)) = dx;
            v(eq(upper(j), 2)) = dy;
        }
    }
    // State of point p of interface k (current half).
    int32_t &state(int32_t k, int32_t p) { return ktac(3 * (k - 1) + p); }
    // Stress component c of point p of interface k.
    double &sig(int32_t k, int32_t p, int32_t c) { return vsig(12 * (k - 1) + 4 * (p - 1) + c); }
    int32_t &kp(int32_t g, int32_t w) { return InterfaceMesh::kprop(g, w); }
    double &vp(int32_t g, int32_t w) { return InterfaceMesh::vprop(g, w); }
};

} // namespace voran::testing
