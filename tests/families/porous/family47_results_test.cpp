// Result printing of family 47 (impr47, impc47) on a selection of four
// nodes, and its two spare routines fndi and calmu.
#include "families/porous/family47.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "kernel/stop.hpp"
#include "laws/porous/multiphase.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

std::vector<std::string> lines_of(const std::string &s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

int count_of(const std::vector<std::string> &lines, const std::string &line) {
    return int(std::count(lines.begin(), lines.end(), line));
}

// Three Q4 elements: 1 (nodes 1-4) and 2 (3, 4, 5, 6) in group 1, 3 (5, 6,
// 7, 8) in group 2; two phases, node rows of 12 values.  The row of node
// slot j of element e holds 1000 e + 10 j + k at position k.
class Family47Printers : public testing::Sandbox {
  protected:
    FArray<int32_t> knte = FArray<int32_t>(12), kpnte = FArray<int32_t>(4), kpgre = FArray<int32_t>(3),
                    kimrc = FArray<int32_t>(3), kcount = FArray<int32_t>(8), kprop = FArray<int32_t>(50);
    FArray<std::string> ktype = FArray<std::string>(3);
    FArray<double> vsig = FArray<double>(3 * 48), vnod = FArray<double>(8 * 12);

    void SetUp() override {
        Sandbox::SetUp();
        esexe.listing_unit = 6;
        codl.ndim = 2;
        codl.nnt = 8;
        elem.nelt = 3;
        cont.ncomp = 12;
        cont.nsig = 48;
        pint.npg_max = 4;
        const int32_t nodes[12] = {1, 2, 3, 4, 3, 4, 5, 6, 5, 6, 7, 8};
        for (int32_t k = 1; k <= 12; ++k) knte(k) = nodes[k - 1];
        for (int32_t e = 1; e <= 4; ++e) kpnte(e) = 4 * (e - 1) + 1;
        kpgre(1) = kpgre(2) = 1;
        kpgre(3) = 2;
        for (int32_t e = 1; e <= 3; ++e) ktype(e) = "ABQ4   5";
        for (int32_t e = 1; e <= 3; ++e)
            for (int32_t j = 1; j <= 4; ++j)
                for (int32_t k = 1; k <= 12; ++k) vsig((e - 1) * 48 + (j - 1) * 12 + k) = 1000 * e + 10 * j + k;
        kimrc.fill(0);
        kimrc(1) = 1;
        kprop.fill(0);
        kprop(1) = 1;
        kprop(2) = 1;
        kprop(3) = 2;
    }

    std::vector<std::string> print(int32_t icod, int32_t g = 1) {
        rgdt.icod = icod;
        PrinterCall c;
        c.vsig = vsig.view();
        c.vnod = vnod.view();
        c.kcount = kcount.view();
        c.knte = &knte;
        c.kpnte = &kpnte;
        c.ktype = &ktype;
        c.kpgre = &kpgre;
        c.kimrc = &kimrc;
        c.kprop = kprop.view();
        c.g = g;
        const size_t mark = screen().size();
        impr47(c);
        return lines_of(screen().substr(mark));
    }
};

std::string e14(double v) {
    char b[32];
    // 0.ddddd E+0x in a field of 14.
    int ex = 0;
    double m = v;
    while (m >= 1.0) {
        m /= 10.0;
        ++ex;
    }
    std::snprintf(b, sizeof b, "%14s", (std::to_string(m).substr(0, 7) + "E+0" + std::to_string(ex)).c_str());
    return b;
}

std::string node_line(std::initializer_list<std::pair<int, std::pair<double, double>>> nodes) {
    std::string s = "     ";
    bool first = true;
    for (const auto &[n, v] : nodes) {
        char id[16];
        std::snprintf(id, sizeof id, first ? "%6d" : "%14d", n);
        s += std::string(id) + "  " + e14(v.first) + e14(v.second);
        first = false;
    }
    return s;
}

// Nodes 1 to 4 of the selected element: node 3 and 4 averaged over the two
// elements of group 1 (not over element 3 of group 2); three nodes a line,
// then the fourth, for each phase and for the heat.
TEST_F(Family47Printers, FourSelectedNodesAveragedOverTheGroup) {
    const std::vector<std::string> got = print(7);
    EXPECT_EQ(count_of(got, "          RESULTATS EN CONTRAINTES POUR LES ELEMENTS DU GROUPE :  1 (FAMILLE 47: "
                            "ELEMENTS BIDIMENSIONNELS EN THERMO-PORO-MECANIQUE)"),
              1);
    EXPECT_EQ(count_of(got, "          " + std::string(121, '-')), 1);
    EXPECT_EQ(count_of(got, "          RESULTATS EN VECTEURS COURANT POUR LES ELEMENTS DU GROUPE :  1 (FAMILLE 47: "
                            "ELEMENTS BIDIMENSIONNELS EN THERMO-PORO-MECANIQUE)"),
              1);
    for (int k = 1; k <= 2; ++k)
        EXPECT_EQ(count_of(got, "                    VALEURS DES VECTEURS COURANT DE MASSE FLUIDE AUX NOEUDS: FLUIDE N0 " +
                                    std::to_string(k)),
                  1);
    EXPECT_EQ(count_of(got, "                    VALEURS DES VECTEURS COURANT DE CHALEUR AUX NOEUDS"), 1);
    // Node 3: slot 3 of element 1 and slot 1 of element 2; node 4: slots 4
    // and 2.
    for (int k : {5, 7, 9}) {
        const double n1 = 1010 + k, n2 = 1020 + k, n3 = (1030 + k + 2010 + k) / 2.0, n4 = (1040 + k + 2020 + k) / 2.0;
        EXPECT_EQ(count_of(got, node_line({{1, {n1, n1 + 1}}, {2, {n2, n2 + 1}}, {3, {n3, n3 + 1}}})), 1)
            << k << '\n' << screen();
        EXPECT_EQ(count_of(got, node_line({{4, {n4, n4 + 1}}})), 1) << k;
    }
    // The heading of the three vector tables, with its rule and two blank
    // lines after.
    const std::string titles = "     NOEUDS          GX            GY            NOEUDS          GX            GY"
                               "            NOEUDS          GX            GY";
    EXPECT_EQ(count_of(got, titles), 3);
    const auto at = std::find(got.begin(), got.end(), titles);
    ASSERT_NE(at, got.end());
    ASSERT_LT(at + 4, got.end());
    EXPECT_EQ(at[1], "     ------" + std::string(38, ' ') + "------" + std::string(38, ' ') + "------");
    EXPECT_EQ(at[2], "");
    EXPECT_EQ(at[3], "");
}

// No selected element: every heading, no value line; a print code other
// than 7 and 77 prints nothing.
TEST_F(Family47Printers, HeadingsWithoutFlaggedNodesAndOtherCodes) {
    kimrc.fill(0);
    const std::vector<std::string> got = print(7);
    EXPECT_EQ(count_of(got, "                    VALEURS DES VECTEURS COURANT DE CHALEUR AUX NOEUDS"), 1);
    for (const std::string &l : got) EXPECT_EQ(l.find("E+0"), std::string::npos) << l;
    for (int32_t icod : {1, 2, 71, 72}) {
        EXPECT_TRUE(print(icod).empty()) << icod;
    }
}

// The stress table is printed for the linear and non-linear elastic models
// (1, 78), not for the others (60).
TEST_F(Family47Printers, StressTableByModel) {
    kprop(1) = 1;
    const size_t linear = print(7).size();
    kprop(1) = 78;
    EXPECT_EQ(print(7).size(), linear);
    kprop(1) = 60;
    EXPECT_LT(print(7).size(), linear);
}

// impc47 on model 77 (liquid, gas): the liquid's enthalpy (p - P0l)/ROl at
// T0, the gas's from the law; prescribed values are used, a degree of
// freedom without equation counts 0; nothing is printed for another code.
TEST_F(Family47Printers, FreeEnthalpiesOfTheSelectedNodes) {
    namespace m77 = multiphase_layout::m77;
    FArray<double> vprop(40);
    vprop.fill(0.0);
    vprop(m77::kLiquidDensity) = 1000.0;
    vprop(m77::kLiquidPressure) = 1e5;
    vprop(m77::kGasDensity) = 1.2;
    vprop(m77::kGasPressure) = 1e5;
    vprop(m77::reference_temperature(3)) = 293.15;
    kprop(1) = 77;
    // Five unknowns a node; node n's are 5 (n - 1) + 1 .. 5 n.
    FArray<int32_t> kdlnc(9), kneq(40), knod(8);
    for (int32_t n = 1; n <= 9; ++n) kdlnc(n) = 5 * (n - 1);
    FArray<double> vut(40), vdimp(40);
    for (int32_t d = 1; d <= 40; ++d) {
        kneq(d) = d;
        vut(d) = 0.0;
    }
    for (int32_t n = 1; n <= 8; ++n) {
        vut(5 * (n - 1) + 3) = 1e5 + 1000.0 * n;
        vut(5 * (n - 1) + 4) = 1e5;
        vut(5 * n) = 293.15;
    }
    // Node 1's temperature prescribed; node 2's liquid pressure without
    // equation.
    kneq(5) = -1;
    vdimp(1) = 293.15;
    vut(5) = -1.0;
    kneq(8) = 0;
    rgdt.icod = 7;
    impc47(kdlnc.view(), vdimp.view(), kneq.view(), vut.view(), knod.view(), knte, kpnte, kpgre, kimrc,
           vprop.view(), kprop.view(), 1);
    const std::vector<std::string> got = lines_of(screen());
    double g2 = 0.0;
    enthal(77, vprop.view(), 1e5, 293.15, g2, 2, 2);
    const auto line = [&](int n, double g1) {
        char b[128];
        std::snprintf(b, sizeof b, "     %7d    %12.5E   %12.5E   ", n, g1, g2);
        std::string s(b);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(count_of(got, "          RESULTATS EN ENTHALPIES LIBRES POUR LES ELEMENTS DU GROUPE :  1 (FAMILLE 47: "
                            "ELEMENTS BIDIMENSIONNELS EN THERMO-PORO-MECANIQUE)"),
              1)
        << screen();
    EXPECT_EQ(count_of(got, "   NOEUDS    VALEURS DES ENTHALPIES"), 1);
    int values = 0;
    for (const std::string &l : got)
        if (l.find("E+") != std::string::npos || l.find("E-") != std::string::npos) ++values;
    EXPECT_EQ(values, 4);
    EXPECT_EQ(count_of(got, line(1, 1.0)), 1) << screen();
    EXPECT_EQ(count_of(got, line(2, -100.0)), 1) << screen();
    EXPECT_EQ(count_of(got, line(4, 4.0)), 1) << screen();
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(knod(i), i);
    const size_t mark = screen().size();
    rgdt.icod = 77;
    impc47(kdlnc.view(), vdimp.view(), kneq.view(), vut.view(), knod.view(), knte, kpnte, kpgre, kimrc,
           vprop.view(), kprop.view(), 1);
    EXPECT_EQ(screen().size(), mark);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(knod(i), i);
}

// fndi: half of unknown k of each mid-side node to the corners of its side,
// in component order (mode 1) and node order (mode 2); an unknown beyond
// the node's count and a shape without mid-side table stop.
TEST_F(Family47Printers, MidSideTreatmentOfOneUnknown) {
    FArray<double> v(48);
    for (int32_t m : {1, 2}) {
        for (int32_t k = 1; k <= 48; ++k) v(k) = k;
        fndi(v.view(), 3, m, 8, "ABQ8   6");
        const auto at = [&](int32_t node) { return m == 1 ? 2 * 8 + node : (node - 1) * 6 + 3; };
        const double mid[4] = {double(at(5)), double(at(6)), double(at(7)), double(at(8))};
        EXPECT_EQ(v(at(5)), 0.0);
        EXPECT_EQ(v(at(8)), 0.0);
        EXPECT_EQ(v(at(1)), at(1) + 0.5 * mid[0] + 0.5 * mid[3]) << m;
        EXPECT_EQ(v(at(3)), at(3) + 0.5 * mid[1] + 0.5 * mid[2]) << m;
        // Other unknowns untouched.
        EXPECT_EQ(v(m == 1 ? 8 + 5 : 4 * 6 + 2), m == 1 ? 13.0 : 26.0);
    }
    for (int32_t k = 1; k <= 18; ++k) v(k) = k;
    fndi(v.view(), 2, 1, 6, "ABT6   5");
    EXPECT_EQ(v(6 + 1), 7.0 + 0.5 * 10.0 + 0.5 * 12.0);
    EXPECT_EQ(v(6 + 4), 0.0);
    EXPECT_THROW(fndi(v.view(), 7, 2, 8, "ABQ8   6"), RunStop);
    EXPECT_NE(errors().find("STOP (FNDI)"), std::string::npos);
    EXPECT_THROW(fndi(v.view(), 3, 2, 4, "ABQ4   6"), RunStop);
    EXPECT_NE(screen().find("Le type d element ABQ4   6 n est pas prevu (FNDI)"), std::string::npos) << screen();
}

// calmu: mu = VPROP(34) dt for models 6 and 76 with the range of |G1 - G2|
// kept per iteration and printed; 0 for another model.
TEST_F(Family47Printers, PhaseChangeCoefficient) {
    namespace m6 = multiphase_layout::m6;
    FArray<double> vprop(40), p(3);
    vprop.fill(0.0);
    vprop(m6::density(1)) = 1000.0;
    vprop(m6::reference_pressure(3, 1)) = 0.0;
    vprop(m6::density(2)) = 1.2;
    vprop(m6::reference_pressure(3, 2)) = 1e5;
    vprop(m6::reference_temperature(3)) = 293.15;
    vprop(m6::heat_capacity(3, 2)) = 1000.0;
    vprop(34) = 2.0;
    p(2) = 1.5e5;
    pas.dt = 0.5;
    kprop(1) = 1;
    double mu = 9.0;
    calmu(kprop.view(), vprop.view(), FView<double>(), p.view(), 293.15, mu, 2);
    EXPECT_EQ(mu, 0.0);
    EXPECT_EQ(screen(), "");
    kprop(1) = 76;
    bfgs.iter = 0;
    bfgs.incr = 1;
    calmu(kprop.view(), vprop.view(), FView<double>(), p.view(), 293.15, mu, 2);
    EXPECT_EQ(mu, 1.0);
    EXPECT_EQ(comu.range[0], 0.0);
    EXPECT_EQ(comu.range[1], 0.0);
    // Iteration 1: |G1 - G2| with G2 of phase 2 at p2 fixed and G1 =
    // p1 / rho1.
    double g2 = 0.0;
    enthal(76, vprop.view(), 1.5e5, 293.15, g2, 2, 2);
    ASSERT_GT(g2, 5.0);
    bfgs.iter = 1;
    bfgs.incr = 1;
    for (double p1 : {3000.0, 1000.0, 5000.0}) {
        p(1) = p1;
        calmu(kprop.view(), vprop.view(), FView<double>(), p.view(), 293.15, mu, 2);
    }
    // G2 lies above every G1: the smallest distance at p1 = 5000.
    EXPECT_DOUBLE_EQ(comu.range[0], g2 - 5.0);
    EXPECT_DOUBLE_EQ(comu.range[1], g2 - 1.0);
    bfgs.iter = 2;
    p(1) = 2000.0;
    calmu(kprop.view(), vprop.view(), FView<double>(), p.view(), 293.15, mu, 2);
    EXPECT_DOUBLE_EQ(comu.range[2], g2 - 5.0);
    EXPECT_DOUBLE_EQ(comu.range[3], g2 - 1.0);
    EXPECT_DOUBLE_EQ(comu.range[0], std::fabs(2.0 - g2));
    EXPECT_DOUBLE_EQ(comu.range[1], std::fabs(2.0 - g2));
    EXPECT_NE(screen().find("          Min(|Gv-Ga|)(k)..........="), std::string::npos);
    EXPECT_NE(screen().find("          Max(|Gv-Ga|)(k)..........="), std::string::npos);
}

} // namespace
} // namespace voran
