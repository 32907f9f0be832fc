// Result printers of the damage-with-diffusion families 61 and 62: the mean
// of the records of the elements that share a node, the tables each option
// prints, the lines of three (family 61) or two (family 62) nodes, the
// plastic indicator of the 3D stresses and the node limit of that table.
#include "fe/family_routines.hpp"

#include "kernel/fortio/format.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

// The lines of `text` after the first line holding `from`, up to the first
// line holding `to` (or the end), that hold a real.
std::vector<std::string> value_lines(const std::string &text, const std::string &from, const std::string &to) {
    // The line holding `from` is itself left out, and `to` is looked for only after it, so the
    // same words earlier in the listing do not end the search. An empty `to` reads to the end.
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside) {
            inside = has(line, from);
            continue;
        }
        if (!to.empty() && has(line, to)) break;
        // The exponent tells rows of values from titles and blank lines. A zero counts as well,
        // since it prints as 0.00000E+00.
        if (has(line, "E+") || has(line, "E-")) out.push_back(line);
    }
    return out;
}

// Three elements of three nodes: 1 (1, 2, 3) and 2 (2, 4, 3) in group 1,
// 3 (3, 5, 1) in group 2; value j of slot s of element e: 100 e + 10 s + j.
class DamagePrinters : public testing::ModelSandbox, public testing::PrinterWork {
  protected:
    DamagePrinters() : PrinterWork(3, 3, 8, 36, 12, 4000) {}

    // Call this before changing single records: it rewrites nnt, the groups and the model, so a
    // value set earlier would be lost.
    void setup(int32_t nv, const std::vector<int32_t> &connectivity, int32_t nnt = 5) {
        codl.nnt = nnt;
        lvec.lbuf = 100000000;
        lvec.npage = 1;
        elem.nelt = 3;
        cont.nsig = 3 * nv;
        cont.ncomp = nv;
        for (int32_t i = 1; i <= 9; ++i) knte(i) = connectivity[std::size_t(i - 1)];
        // Start of each element's nodes in knte: 1, 4 and 7, with 10 as the end of the third
        // element.
        for (int32_t e = 1; e <= 4; ++e) kpnte(e) = 3 * e - 2;
        // Entry e is the group of element e. A test that wants element 3 in group 1 overwrites the
        // third entry after setup().
        kpgre(1) = kpgre(2) = 1;
        kpgre(3) = 2;
        kimrc.fill(1);
        kprop.fill(0);
        kprop(1) = 1;
        kprop(2) = 1;
        // With nv = 8, value 3 of slot 1 of element 2 lies at 24 + 0 + 3 = 27 and holds 213. Past
        // nine values the sum carries into the tens: value 10 of slot 1 of element 1 is 120.
        for (int32_t e = 1; e <= 3; ++e)
            for (int32_t s = 1; s <= 3; ++s)
                for (int32_t j = 1; j <= nv; ++j) vsig((e - 1) * cont.nsig + (s - 1) * nv + j) = 100.0 * e + 10.0 * s + j;
    }
    // Nodes 2 and 3 are shared inside group 1. Nodes 1 and 3 also belong to element 3 of group 2,
    // whose values must stay out of the means of group 1.
    void setup(int32_t nv) { setup(nv, {1, 2, 3, 2, 4, 3, 3, 5, 1}); }
};

TEST_F(DamagePrinters, SharedNodesPrintTheMean) {
    setup(8);
    rgdt.icod = 7;
    PrinterCall c = printer_call(1, 0);
    impr61(c);
    // Node 2: slot 2 of element 1 and slot 1 of element 2.
    for (int32_t j = 1; j <= 8; ++j) EXPECT_EQ(vnod(8 + j), (120.0 + j + 210.0 + j) / 2.0) << j;
    // Node 5 is only another group's.
    for (int32_t j = 1; j <= 8; ++j) EXPECT_EQ(vnod(32 + j), 0.0);
    // The gradients are values 5 and 6. Node 1 has 110 + j from element 1 alone, giving 115 and
    // 116. Node 3 has the mean of 130 + j and 230 + j, giving 185 and 186; the 310 + j of element
    // 3 is left out because of its group.
    const std::vector<std::string> lines = value_lines(listing(), "VALEURS DES GRADIENTS AUX NOEUDS", "");
    ASSERT_EQ(lines.size(), 2u) << listing();
    const std::string first =
        fformat("(5X,I6,2X,2E14.5,I14,2X,2E14.5,I14,2X,2E14.5)", 1, 115.0, 116.0, 2, 170.0, 171.0, 3, 185.0, 186.0)[0];
    EXPECT_EQ(lines[0], first);
    // Three nodes fill a line, so node 4 stands alone on the second, with the values of element 2,
    // slot 2.
    EXPECT_EQ(lines[1], fformat("(5X,I6,2X,2E14.5)", 4, 225.0, 226.0)[0]);
}

TEST_F(DamagePrinters, TablesOfEachOption) {
    struct Case {
        int32_t icod;
        bool stresses, gradients, velocities;
    };
    for (const Case t : {Case{7, true, true, false}, Case{77, true, true, true}, Case{72, false, false, false},
                         Case{2, false, false, false}}) {
        setup(8);
        rgdt.icod = t.icod;
        // The listing grows from case to case. Only the part added by this call is searched, or
        // the tables of an earlier option would be found again.
        const std::size_t before = listing().size();
        PrinterCall c = printer_call(1, 0);
        impr61(c);
        const std::string out = listing().substr(before);
        EXPECT_EQ(has(out, "RESULTATS EN CONTRAINTES POUR LES ELEMENTS DU GROUPE :  1 (FAMILLE 61"), t.stresses)
            << t.icod;
        EXPECT_EQ(has(out, "VALEURS DES GRADIENTS AUX NOEUDS"), t.gradients) << t.icod;
        EXPECT_EQ(has(out, "VALEURS DES VITESSES AUX NOEUDS"), t.velocities) << t.icod;
        if (t.velocities) {
            // The velocities are values 7 and 8, so node 4 shows 220 + 7 and 220 + 8.
            const std::vector<std::string> lines = value_lines(out, "VALEURS DES VITESSES AUX NOEUDS", "");
            ASSERT_EQ(lines.size(), 2u) << out;
            EXPECT_EQ(lines[1], fformat("(5X,I6,2X,2E14.5)", 4, 227.0, 228.0)[0]);
        }
    }
}

TEST_F(DamagePrinters, SevenMarkedNodesGiveLinesOfThreeThreeAndOne) {
    // Elements (1, 2, 3), (4, 5, 6), (7, 1, 2) of group 1 on eight nodes.
    setup(8, {1, 2, 3, 4, 5, 6, 7, 1, 2}, 8);
    // Element 3 joins group 1, which marks nodes 1 to 7. Node 8 is in no element and must not be
    // printed.
    kpgre(3) = 1;
    rgdt.icod = 77;
    PrinterCall c = printer_call(1, 0);
    impr61(c);
    const std::string out = listing();
    const std::vector<std::string> gradients =
        value_lines(out, "VALEURS DES GRADIENTS AUX NOEUDS", "RESULTATS EN VITESSES");
    ASSERT_EQ(gradients.size(), 3u) << out;
    // Counting E+ is enough here because the means are all above 100 and so have positive
    // exponents. At two gradients a node, lines of three, three and one nodes hold 6, 6 and 2
    // reals.
    const auto count_reals = [](const std::string &line) {
        int32_t n = 0;
        for (std::size_t p = line.find("E+"); p != std::string::npos; p = line.find("E+", p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count_reals(gradients[0]), 6);
    EXPECT_EQ(count_reals(gradients[1]), 6);
    EXPECT_EQ(count_reals(gradients[2]), 2);
    // The node number follows five blanks in a field of six, so the 7 is the eleventh character.
    EXPECT_EQ(gradients[2].substr(0, 11), "          7");
    EXPECT_EQ(value_lines(out, "VALEURS DES VITESSES AUX NOEUDS", "").size(), 3u) << out;
}

TEST_F(DamagePrinters, ThreeDimensionalTablesWhateverTheOption) {
    setup(12);
    codl.ndim = 3;
    // Option 0 is set to show that impr62 prints its stresses and velocities without the options
    // impr61 depends on.
    rgdt.icod = 0;
    PrinterCall c = printer_call(1, 0);
    impr62(c);
    const std::string out = listing();
    EXPECT_TRUE(has(out, "RESULTATS EN CONTRAINTES POUR LES ELEMENTS DU GROUPE :  1 (FAMILLE 62 : ELEMENTS DE "
                         "CONSOLIDATION TRIDIMENSIONNELS)"))
        << out;
    EXPECT_TRUE(has(out, "VALEURS DES VITESSES  AUX NOEUDS")) << out;
    EXPECT_FALSE(has(out, "GRADIENTS")) << out;
    // Velocities (values 10 to 12), two nodes a line.
    const std::vector<std::string> lines = value_lines(out, "VALEURS DES VITESSES  AUX NOEUDS", "");
    ASSERT_EQ(lines.size(), 2u) << out;
    // Node 2 averages 120 + j and 210 + j, so its values 10 to 12 are 175 to 177.
    EXPECT_EQ(lines[0], fformat("(5X,I6,2X,3E14.5,I14,2X,3E14.5)", 1, 120.0, 121.0, 122.0, 2, 175.0, 176.0,
                                177.0)[0]);
}

TEST_F(DamagePrinters, PlasticIndicatorOfThe3dStresses) {
    setup(12);
    codl.ndim = 3;
    kprop(1) = 11;
    // The base is not zero, so the indicator is found only if the printer adds the offset it is
    // given: the entry set below is 82 + 72 + 2 = 156.
    const int32_t nval = 2 * cont.nsig + 10;
    vlong.fill(0.0);
    // Element 2, node slot 2 (node 4) plastic.
    vlong(nval + 2 * cont.nsig + 2) = 1.0;
    PrinterCall c = printer_call(1, nval);
    impr62(c);
    const std::string out = listing();
    EXPECT_TRUE(has(out, "NOEUDS    IPLAST      SIGMA XX        SIGMA YY")) << out;
    // This table has one node a line, hence four lines for the four nodes of group 1. Stopping at
    // the velocity title keeps the rows of the next table out of the count.
    const std::vector<std::string> lines = value_lines(out, "IPLAST", "RESULTATS EN VITESSES");
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(lines[3], fformat("(1X,I6,6X,I4,4X,6(E12.5,4X))", 4, 1, 221.0, 222.0, 223.0, 224.0, 225.0, 226.0)[0]);
    EXPECT_EQ(lines[0].substr(0, 17), fformat("(1X,I6,6X,I4)", 1, 0)[0]);
}

TEST_F(DamagePrinters, PlasticTableStopsPast5000Nodes) {
    setup(12);
    codl.ndim = 3;
    kprop(1) = 11;
    // One node past the limit. The elements still use nodes 1 to 5 only, so it is the node total
    // of the model that causes the stop, not the number of nodes marked.
    codl.nnt = 5001;
    FArray<double> vnod_big(5001 * 12);
    FArray<int32_t> count_big(5001);
    PrinterCall c = printer_call(1, 0);
    // The arrays are sized for 5001 nodes of 12 values to match the raised total. They are
    // declared ahead of the call and must outlive it, since the call holds views of them.
    c.vnod = vnod_big.view();
    c.kcount = count_big.view();
    EXPECT_EQ(exit_status_of([&] { impr62(c); }), 1);
    EXPECT_TRUE(has(listing(), "  ARRET SOUS PROGRAMME ICSPL2  ")) << listing();
}

} // namespace
} // namespace voran
