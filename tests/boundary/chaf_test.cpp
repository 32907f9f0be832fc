// Sub-module CHAF on small boundary meshes whose secondary unknowns are laid
// out by hand as module EQUA lays them (one block of jddl unknowns per
// element-node slot), with a stand-in for EQUA's numbering: the prescribed
// values against hand values and closed forms, the condition sets read back
// byte by byte, the frames, and the refused data.
#include "boundary/chaf.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "records/boundary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/boundary/boundary_mesh.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// The numbering of the secondary unknowns as module EQUA does it (mode 2):
// the p-th prescribed unknown k gets -(NDLT + p) and its value goes to
// vdimp(NDLT + p); flags(1..p) becomes the list of prescribed unknowns.
void numbering_stand_in(FView<int32_t> flags, FView<double> values, FView<double> vdimp, FView<int32_t> numbers,
                        int32_t mode) {
    ASSERT_EQ(mode, 2);
    int32_t p = 0, free = 0, nonzero = 0;
    for (int32_t k = 1; k <= chdl.nddt; ++k) {
        if (flags(k) > 0) {
            ++p;
            numbers(k) = -(codl.ndlt + p);
            vdimp(codl.ndlt + p) = values(k);
            flags(p) = k;
            if (std::fabs(values(k)) > 1e-10) ++nonzero;
        } else {
            numbers(k) = ++free;
        }
    }
    chaf.nclt = p;
    chaf.nclnz = nonzero;
    chaf.nclz = p - nonzero;
}

struct Set {
    std::vector<int32_t> numbers;
    std::vector<double> values;
};

class Chaf : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        IoOpenSpec spec;
        spec.name = "chaf.sets";
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(24, spec), IO_OK);
        fchaf.unit = 24;
        chaft = Chaft{}; // no set written on the fresh set file yet
        voran::chaf = voran::Chaf{};
        chaf_m::numbering = numbering_stand_in;
        elem.nnel = 3;
    }
    void TearDown() override {
        chaf_m::numbering = nullptr;
        ModelSandbox::TearDown();
    }

    // The model: coordinates (ndim per node), elements, and the secondary
    // unknowns of their slots (jddl of the type, none for node 0).
    void mesh(int32_t ndim, const std::vector<double> &x, const std::vector<testing::TestElement> &elements) {
        codl.ndim = ndim;
        codl.nnt = static_cast<int32_t>(x.size()) / ndim;
        model::vcorg.allocate(static_cast<int64_t>(x.size()));
        for (std::size_t k = 0; k < x.size(); ++k) model::vcorg(static_cast<int64_t>(k) + 1) = x[k];
        testing::set_elements(elements);
        chdl.ndt = model::kpnte(elem.nelt + 1) - 1;
        equa_m::kdldc.allocate(chdl.ndt + 1);
        equa_m::kdldc(1) = 0;
        for (int32_t e = 1; e <= elem.nelt; ++e)
            for (int32_t j = model::kpnte(e); j < model::kpnte(e + 1); ++j)
                equa_m::kdldc(j + 1) = equa_m::kdldc(j) + (model::knte(j) != 0 ? model::ktype(e)[7] - '0' : 0);
        chdl.nddt = equa_m::kdldc(chdl.ndt + 1);
        equa_m::kdeq.allocate(std::max(chdl.nddt, 1));
        for (int32_t k = 1; k <= chdl.nddt; ++k) equa_m::kdeq(k) = k;
        codl.ndlt = 2 * codl.nnt;
        asse.ndle = 6;
    }
    // A chain of n 2-node elements of type `type` along x: nodes 1 .. n + 1.
    void chain(int32_t n, const std::string &type = "FB2S   2", int32_t extra_nodes = 0) {
        std::vector<double> x;
        for (int32_t i = 0; i <= n + extra_nodes; ++i) x.insert(x.end(), {double(i), 0.0});
        std::vector<testing::TestElement> els;
        for (int32_t i = 1; i <= n; ++i) els.push_back({type, {i, i + 1}});
        mesh(2, x, els);
    }

    int run(const std::string &text) {
        data(text);
        return exit_status_of([] { blchaf(); });
    }

    // The condition sets on the fchaf unit, from its start.
    std::vector<Set> sets() {
        io_flush(24);
        io_rewind(24);
        std::vector<Set> all;
        std::vector<unsigned char> r;
        while (io_read_record(24, r) == IO_OK) {
            BigEndianReader head(r);
            int32_t n = 0;
            EXPECT_TRUE(head.get_i4(n));
            Set s;
            EXPECT_EQ(io_read_record(24, r), IO_OK);
            BigEndianReader numbers(r);
            for (int32_t k = 0; k < n; ++k) EXPECT_TRUE(numbers.get_i4(s.numbers.emplace_back()));
            EXPECT_EQ(io_read_record(24, r), IO_OK);
            BigEndianReader values(r);
            for (int32_t k = 0; k < n; ++k) EXPECT_TRUE(values.get_r8(s.values.emplace_back()));
            all.push_back(s);
        }
        return all;
    }
    // The prescribed value of every secondary unknown of the last set (NaN
    // where none).
    std::vector<double> prescribed() {
        std::vector<double> v(static_cast<std::size_t>(chdl.nddt), std::nan(""));
        const auto all = sets();
        if (all.empty()) return v;
        for (std::size_t k = 0; k < all.back().numbers.size(); ++k)
            v[static_cast<std::size_t>(all.back().numbers[k] - 1)] = all.back().values[k];
        return v;
    }
    std::string status_file() {
        io_flush(21);
        return read_file("study.mesg");
    }
    std::string next_line() {
        std::string line;
        return io_read_line(20, line) == IO_OK ? line : std::string("<eof>");
    }
};

void expect_values(const std::vector<double> &got, const std::vector<double> &want, double tol = 1e-14) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        if (std::isnan(want[k]))
            EXPECT_TRUE(std::isnan(got[k])) << "unknown " << k + 1 << " is prescribed";
        else
            EXPECT_NEAR(got[k], want[k], tol) << "unknown " << k + 1;
    }
}

const double kNone = std::nan("");

// Each distributed kind on the face (0,0)-(1,0) of one 2-node element: the
// pressure along the normal (t_y, -t_x)/|t|, the shear along the tangent,
// surface forces and fluxes as given.
TEST_F(Chaf, DistributedKindsOnAStraightFace) {
    struct Case {
        const char *option;
        const char *values;
        const char *type;
        std::vector<double> want;
        int32_t nvf;
    };
    const Case cases[] = {
        {"PUR", " 3.", "FB2S   2", {0.0, -3.0, 0.0, -3.0}, 1},
        {"CUR", " 3.", "FB2S   2", {3.0, 0.0, 3.0, 0.0}, 1},
        {"PNU", " 3. 5.", "FB2S   2", {0.0, -3.0, 0.0, -5.0}, 2},
        {"CNU", " 3. 5.", "FB2S   2", {3.0, 0.0, 5.0, 0.0}, 2},
        {"FOS", " 1. 2. 3. 4.", "FB2S   2", {1.0, 2.0, 3.0, 4.0}, 4},
        {"FLU", " 7.", "FB2S   1", {7.0, 7.0}, 1},
        {"FNU", " 7. 8.", "FB2S   1", {7.0, 8.0}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        mesh(2, {0.0, 0.0, 1.0, 0.0}, {{c.type, {1, 2}}});
        chaft = Chaft{};
        ASSERT_EQ(run(std::string(" 0\n") + c.option + "\n 1 2\n 1 2\n" + c.values + "\nFIN\n"), -1);
        EXPECT_EQ(next_line(), "FIN");
        expect_values(prescribed(), c.want);
        EXPECT_EQ(forep.nvf, c.nvf);
        io_rewind(24);
    }
}

// A 3D triangle (0,0,0), (1,0,0), (0,1,0): the normal a x b is (0, 0, 1).
TEST_F(Chaf, PressureOnATriangleIsAlongItsNormal) {
    mesh(3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{"FTT3   3", {1, 2, 3}}});
    codl.ndlt = 9;
    ASSERT_EQ(run(" 0\nPUR\n 1 3\n 1 2 3\n 2.5\n"), -1);
    expect_values(prescribed(), {0, 0, 2.5, 0, 0, 2.5, 0, 0, 2.5});
    EXPECT_EQ(chaf.nclt, 9);
    EXPECT_EQ(chaf.nclnz, 3);
    EXPECT_EQ(chaf.nclz, 6);
}

// A circle of 16 curved elements numbered counter-clockwise under PUR 1:
// at a middle node the normal is the radial one (the tangent of the
// parabola there is the circle's); at an end node it is the normal of the
// parabola through the element's three nodes, 1.857e-3 rad off the radius,
// towards the element.
TEST_F(Chaf, PressureOnACircleOfCurvedElements) {
    testing::Mesh m;
    testing::add_circle(m, 16, 1.0, false);
    std::vector<double> x;
    for (const auto &p : m.x) x.insert(x.end(), {p[0], p[1]});
    std::vector<testing::TestElement> els;
    std::string faces;
    for (const auto &e : m.nodes) {
        els.push_back({"FB3S   2", {e[0] + 1, e[1] + 1, e[2] + 1}});
        faces += " " + std::to_string(e[0] + 1) + " " + std::to_string(e[1] + 1) + " " + std::to_string(e[2] + 1);
    }
    mesh(2, x, els);
    ASSERT_EQ(run(" 0\nPUR\n 16 3\n" + faces + "\n 1.\n"), -1);
    const auto v = prescribed();
    for (int32_t e = 0; e < 16; ++e) {
        for (int32_t q = 0; q < 3; ++q) {
            const auto &p = m.x[static_cast<std::size_t>(m.nodes[static_cast<std::size_t>(e)][q])];
            const double bx = v[static_cast<std::size_t>(6 * e + 2 * q)],
                         by = v[static_cast<std::size_t>(6 * e + 2 * q + 1)];
            EXPECT_NEAR(std::hypot(bx, by), 1.0, 1e-12);
            if (q == 2) {
                EXPECT_NEAR(bx, p[0], 1e-12) << "element " << e + 1;
                EXPECT_NEAR(by, p[1], 1e-12) << "element " << e + 1;
            } else {
                // Counter-clockwise angle from the radius to the vector.
                const double angle = std::atan2(p[0] * by - p[1] * bx, p[0] * bx + p[1] * by);
                EXPECT_NEAR(angle, q == 0 ? 1.857e-3 : -1.857e-3, 1e-6) << "element " << e + 1 << " end " << q + 1;
            }
        }
    }
}

// The work areas are sized from each option's data: one FLU option that
// loads every face of a ring of 32 curved elements of one unknown a node
// (a face table of 32 x 4 = 128 places, beyond NELT + NNT = 96 and nddt =
// 96), and SOL lists of more nodes than those.  They used to be refused.
TEST_F(Chaf, OptionsLargerThanTheModelsCountsAreRead) {
    testing::Mesh m;
    testing::add_circle(m, 32, 1.0, false);
    std::vector<double> x;
    for (const auto &p : m.x) x.insert(x.end(), {p[0], p[1]});
    std::vector<testing::TestElement> els;
    std::string faces, nodes;
    for (const auto &e : m.nodes) {
        els.push_back({"FB3S   1", {e[0] + 1, e[1] + 1, e[2] + 1}});
        faces += " " + std::to_string(e[0] + 1) + " " + std::to_string(e[1] + 1) + " " + std::to_string(e[2] + 1);
    }
    for (int32_t k = 1; k <= 100; ++k) nodes += " " + std::to_string(k);
    mesh(2, x, els);
    ASSERT_EQ(chdl.nddt, 96);
    ASSERT_EQ(run(" 0\nFLU\n 32 3\n" + faces + "\n 2.5\n"), -1) << listing();
    const auto v = prescribed();
    for (int32_t k = 0; k < 96; ++k) EXPECT_EQ(v[static_cast<std::size_t>(k)], 2.5) << k;
    chaft = Chaft{};
    io_rewind(24);
    // 100 nodes, 36 of them in no element (warned about); 100 values.
    std::string values;
    for (int32_t k = 1; k <= 100; ++k) values += " " + std::to_string(k) + ".";
    ASSERT_EQ(run(" 0\nSOL\n 0\n 2\n 100" + nodes + "\n 1\n" + values + "\n 0\n"), -1) << listing();
    const auto w = prescribed();
    // Node 1 is the first node of element 1 and the second of element 32.
    EXPECT_EQ(w[0], 1.0);
    EXPECT_EQ(w[94], 1.0);
    EXPECT_EQ(chaf_m::ignored, 36);
}

// SOL: generated lists (also backwards, also empty), listed nodes, a node
// shared by two elements prescribed in both of its slots, and a node in no
// element warned about and counted.
TEST_F(Chaf, ConcentratedValuesReachEverySlotOfTheirNodes) {
    chain(4, "FB2S   2", 1); // nodes 1 .. 5 on elements (1,2) .. (4,5); node 6 in none
    ASSERT_EQ(
        run(" 1\nSOL\n 0\n 1\n 5 1 -2\n 2\n 10. 20. 30.\n 1\n 1 5 -1\n 1\n 0.\n 2\n 2 6 2\n 1\n 4. 5.\n 0\nFIN\n"), -1);
    EXPECT_EQ(next_line(), "FIN");
    // Slots: 1 (1), 2 3 (2), 4 5 (3), 6 7 (4), 8 (5); two unknowns each.
    std::vector<double> want(16, kNone);
    want[16 - 1] = 10.0;               // node 5, slot 8
    want[8 - 1] = want[10 - 1] = 20.0; // node 3, slots 4 and 5
    want[2 - 1] = 30.0;                // node 1, slot 1
    want[3 - 1] = want[5 - 1] = 5.0;   // node 2, slots 2 and 3
    expect_values(prescribed(), want);
    const std::string list = listing();
    EXPECT_NE(list.find("     * ATTENTION : LE NOEUD      6 N APPARTIENT A AUCUN ELEMENT : IGNORE"), std::string::npos)
        << list;
    EXPECT_NE(
        list.find("          NOMBRE DE NOEUDS ET DE FACES SANS ELEMENT FRONTIERE (IGNORES)...............=     1"),
        std::string::npos)
        << list;
    EXPECT_NE(list.find(" 1) SOLLICITATIONS CONCENTREES\n     --------------------------"), std::string::npos) << list;
}

// SOL from a binary file: n and the unknown numbers, then the values.
TEST_F(Chaf, ConcentratedValuesFromAFile) {
    chain(2);
    {
        IoOpenSpec spec;
        spec.name = "values.bin";
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(30, spec), IO_OK);
        BigEndianWriter a, b;
        for (int32_t v : {2, 7, 1}) a.put_i4(v);
        for (double v : {1.5, -2.5}) b.put_r8(v);
        ASSERT_EQ(io_write_record(30, a.bytes()), IO_OK);
        ASSERT_EQ(io_write_record(30, b.bytes()), IO_OK);
        io_close(30);
    }
    ASSERT_EQ(run(" 0\nSOL\n 1\nvalues.bin\nREP\n 0 2\n\n 0\n\n\nEQUA\n"), -1);
    EXPECT_EQ(next_line(), "EQUA");
    expect_values(prescribed(), {-2.5, kNone, kNone, kNone, kNone, kNone, 1.5, kNone});
}

// A value of the SOL file that is not finite is refused naming the file.
TEST_F(Chaf, ConcentratedValueOfAFileThatIsNotFiniteIsRefused) {
    chain(2);
    {
        IoOpenSpec spec;
        spec.name = "values.bin";
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(30, spec), IO_OK);
        BigEndianWriter a, b;
        for (int32_t v : {2, 7, 1}) a.put_i4(v);
        for (double v : {1.5, std::numeric_limits<double>::infinity()}) b.put_r8(v);
        ASSERT_EQ(io_write_record(30, a.bytes()), IO_OK);
        ASSERT_EQ(io_write_record(30, b.bytes()), IO_OK);
        io_close(30);
    }
    modex.keyword = "CHAF";
    EXPECT_EQ(run(" 0\nSOL\n 1\nvalues.bin\nREP\n 0 2\n\n 0\n\n\nEQUA\n"), 1);
    EXPECT_NE(screen().find(" **** Module CHAF: file values.bin holds a real that is not a finite number"),
              std::string::npos)
        << screen();
}

// REP: the frames of every slot of the elements that the faces repeat, the
// second angle of a 3D frame read NR places after its first, in radians.
TEST_F(Chaf, FramesOfTheSlotsOfRepeatedElements) {
    constexpr double deg = 3.141592653589793 / 180.0;
    chain(2);
    ASSERT_EQ(run(" 0\nREP\n 2 2\n 1 2 2 3\n 1\n 90.\n 1 1 1 1\n"), -1);
    EXPECT_EQ(chaf.nrep, 4);
    EXPECT_EQ(chaft.nsets, 0) << "a CHAF of frames only writes no set";
    EXPECT_TRUE(sets().empty());
    for (int32_t c = 1; c <= 4; ++c) {
        EXPECT_EQ(model::krepn(codl.nnt + c), c);
        EXPECT_NEAR(model::vrepv(codl.nnt + c), 90.0 * deg, 1e-15);
    }

    mesh(3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{"FTT3   3", {1, 2, 3}}});
    chaft = Chaft{};
    model::krepn.deallocate();
    model::vrepv.deallocate();
    ASSERT_EQ(run(" 0\nREP\n 1 3\n 1 2 3\n 2\n 10 20 30 40\n 1 2 1\n"), -1);
    EXPECT_EQ(chaf.nrep, 3);
    const double want[6] = {10, 30, 20, 40, 10, 30};
    for (int32_t m = 1; m <= 6; ++m) EXPECT_NEAR(model::vrepv(2 * codl.nnt + m), want[m - 1] * deg, 1e-15) << m;
    for (int32_t c = 1; c <= 3; ++c) EXPECT_EQ(model::krepn(codl.nnt + c), c);
}

// Two CHAF on the 4-slot chain of two elements append two sets at the end
// of the file, three framed records each; the second CHAF gives back the
// lengths of model arrays that another module left shorter.
TEST_F(Chaf, TwoSubModulesAppendTwoSets) {
    chain(2);
    ASSERT_EQ(run(" 0\nSOL\n 0\n 2\n 1 2\n 1\n 5.\n 0\nCHAF\n"), -1);
    EXPECT_EQ(chaft.nsets, 1);
    model::vdimp.deallocate();
    model::vdimp.allocate(1);
    model::krepn.deallocate();
    model::krepn.allocate(1);
    // A longer array is left as it is once a set has been written.
    model::vrepv.deallocate();
    model::vrepv.allocate(codl.nnt + chdl.ndt + 5);
    ASSERT_EQ(run(" 0\nPUR\n 1 2\n 2 3\n 1.\n"), -1);
    EXPECT_EQ(chaft.nsets, 2);
    EXPECT_EQ(model::vdimp.size(), codl.ndlt + chdl.nddt);
    EXPECT_EQ(model::krepn.size(), codl.nnt + chdl.ndt);
    EXPECT_EQ(model::vrepv.size(), codl.nnt + chdl.ndt + 5);
    io_flush(24);
    const auto be4 = [](int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        return std::vector<unsigned char>{static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
                                          static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
    };
    const auto be8 = [](double v) {
        uint64_t u = 0;
        std::memcpy(&u, &v, 8);
        std::vector<unsigned char> b;
        for (int s = 56; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(u >> s));
        return b;
    };
    std::vector<unsigned char> want;
    const auto record = [&](const std::vector<std::vector<unsigned char>> &words) {
        std::vector<unsigned char> body;
        for (const auto &w : words) body.insert(body.end(), w.begin(), w.end());
        const auto len = be4(static_cast<int32_t>(body.size()));
        want.insert(want.end(), len.begin(), len.end());
        want.insert(want.end(), body.begin(), body.end());
        want.insert(want.end(), len.begin(), len.end());
    };
    // Set 1: node 2, unknown 1 of slots 2 and 3.  Set 2: the face (2,3) of
    // element 2 (slots 3 and 4), normal (0, -1).
    record({be4(2)});
    record({be4(3), be4(5)});
    record({be8(5.0), be8(5.0)});
    record({be4(4)});
    record({be4(5), be4(6), be4(7), be4(8)});
    record({be8(0.0), be8(-1.0), be8(0.0), be8(-1.0)});
    EXPECT_EQ(read_bytes("chaf.sets"), want);
    // The numbering of the last set is left in kdeq and model::vdimp.
    const int32_t kdeq[8] = {1, 2, 3, 4, -(codl.ndlt + 1), -(codl.ndlt + 2), -(codl.ndlt + 3), -(codl.ndlt + 4)};
    for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(equa_m::kdeq(k), kdeq[k - 1]) << k;
    EXPECT_EQ(model::vdimp(codl.ndlt + 2), -1.0);
}

// The report: the summary, and with MEXE 2 the conditions element by
// element; keywords followed by text are options, a fourth letter or lower
// case ends CHAF.
TEST_F(Chaf, ReportAndKeywords) {
    chain(2);
    reso = Reso{7, 3, 2};
    ASSERT_EQ(run(" 2\nPUR the top\n 1 2\n 2 3\n 1.\nSOL\n 0\n 2\n 1 1\n 2\n 0.\n 0\npur\n"), -1);
    EXPECT_EQ(next_line(), "pur");
    const std::string list = listing();
    const char *lines[] = {
        "\n\n DEFINITIONS DES CONDITIONS AUX LIMITES EN CHARGEMENT  ( C H A F )\n "
        "=================================================================\n",
        " 1) FORCES REPARTIES\n     ----------------\n",
        " 2) SOLLICITATIONS CONCENTREES\n",
        "          NOMBRE TOTAL DE DEGRES DE LIBERTE SUR LES INCONNUES SECONDAIRES..............=     8\n"
        "          NOMBRE DE CONDITIONS AUX LIMITES NULLES SUR LES INCONNUES SECONDAIRES........=     3\n"
        "          NOMBRE DE CONDITIONS AUX LIMITES NON NULLES SUR LES INCONNUES SECONDAIRES....=     2\n"
        "          NOMBRE TOTAL DE CONDITIONS AUX LIMITES SUR LES INCONNUES SECONDAIRES.........=     5\n"
        "          NOMBRE D EQUATIONS...........................................................=     7\n"
        "          NOMBRE DE CHANGEMENTS DE REPERE SUR LES INCONNUES SECONDAIRES................=     0\n\n"
        "          LARGEUR DE BANDE MAXIMUM.....................................................=      3\n",
        "     ELEMENTS     NOEUDS     PARAMETRE(VALEUR DU PARAMETRE)\n     --------\n",
        "\n           1 -----       1           2( 0.0000E+00)\n",
        "\n           2 -----       2           1( 0.0000E+00)        2(-0.1000E+01)\n"
        "                       3           1( 0.0000E+00)        2(-0.1000E+01)\n",
    };
    for (const char *l : lines) EXPECT_NE(list.find(l), std::string::npos) << l << "\n--- in ---\n" << list;
    // A CHAF with no option: no set, zero counts.
    ASSERT_EQ(run(" 0\nPURE\n"), -1);
    EXPECT_EQ(next_line(), "PURE");
    EXPECT_EQ(chaft.nsets, 1);
    EXPECT_EQ(chaf.nclt, 0);
    EXPECT_EQ(sets().size(), 1u);
}

// With MEXE 3 the face tables, the values read and the angles by face
// position; with MEXE 4 the nodal vectors of each face.
TEST_F(Chaf, FaceTablesAndValuesAtMexe3And4) {
    chain(2);
    ASSERT_EQ(run(" 4\nPNU\n 2 2\n 1 2 2 3\n 1. 2. 3. 4.\nREP\n 2 2\n 1 2 2 3\n 1\n 90.\n 1 1 1 1\n"), -1);
    const std::string list = listing();
    const std::string blank24(24, ' ');
    const std::string faces = "          1          1     2" + blank24 + "      2          2     3\n";
    const std::string values = std::string(21, ' ') + "  0.100E+01  0.200E+01  0.300E+01  0.400E+01\n";
    const std::string angles = std::string(21, ' ') + "  0.900E+02  0.900E+02  0.900E+02  0.900E+02\n";
    const std::string heading = "   NUMERO" + std::string(13, ' ') + "NUMEROTATION" + std::string(15, ' ') + "NUMERO";
    for (const std::string &l :
         {faces, values, angles, heading,
          std::string("              + VALEURS DE LA PRESSION NON UNIFORME ( 2 VALEURS PAR FACE) :\n\n"),
          std::string("          VECTEURS CONTRAINTES NODAUX, ELEMENT:      2\n\n"
                      "      0.00000E+00-0.30000E+01 0.00000E+00-0.40000E+01\n"),
          std::string("               ANGLES DEFINISSANT LES CHANGEMENTS DE REPERE :\n\n")})
        EXPECT_NE(list.find(l), std::string::npos) << l << "\n--- in ---\n" << list;
}

// exchaf clears the values with the flags: an unknown that no option
// prescribes has no value left from earlier use of the area.
TEST_F(Chaf, TheValuesAreClearedWithTheFlags) {
    chain(1);
    FArray<int32_t> itrav(8), kcls(4);
    FArray<double> vtrav(4), vcoef(6), vfef(6), vdnf(18), vdfe(6), vcls(4);
    kcls.fill(1);
    vcls.fill(99.0);
    model::vdimp.allocate(codl.ndlt + 4);
    data("SOL\n 0\n 2\n 1 2\n 1\n 5.\n 0\n");
    exchaf(equa_m::kdldc.view(), equa_m::kdeq.view(), vcoef.view(), vfef.view(), vdnf.view(), vdfe.view(), itrav,
           vtrav, kcls.view(), vcls.view());
    EXPECT_EQ(chaf.nclt, 1);
    EXPECT_EQ(kcls(1), 3);
    const double want[4] = {0.0, 0.0, 5.0, 0.0};
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(vcls(k), want[k - 1]) << k;
}

// With EQUA's own marking, a CHAF of one prescribed unknown gives it the
// first prescribed index after the NDLT primal places and numbers the
// others in order.
TEST_F(Chaf, TheMarkingOfModuleEquaNumbersTheSecondaryUnknowns) {
    chain(1);
    chaf_m::numbering = nullptr;
    ASSERT_EQ(run(" 0\nSOL\n 0\n 2\n 1 2\n 1\n 5.\n 0\n"), -1) << listing() << errors();
    ASSERT_GE(chaf.nclt, 1);
    EXPECT_EQ(chaf.nclnz, chaf.nclt);
    int32_t prescribed = 0;
    for (int32_t j = 1; j <= chdl.nddt; ++j)
        if (equa_m::kdeq(j) < 0) {
            ++prescribed;
            EXPECT_EQ(equa_m::kdeq(j), -(codl.ndlt + prescribed));
            EXPECT_EQ(model::vdimp(codl.ndlt + prescribed), 5.0);
        }
    EXPECT_EQ(prescribed, chaf.nclt);
    // The free ones are numbered 1, 2, ... in order.
    int32_t free = 0;
    for (int32_t j = 1; j <= chdl.nddt; ++j)
        if (equa_m::kdeq(j) > 0) {
            EXPECT_EQ(equa_m::kdeq(j), ++free);
        }
    EXPECT_EQ(free + prescribed, chdl.nddt);
}

// Data that CHAF refuses: each stops the run (exit status 1) with its line
// on the listing, the status file's code, and nothing on the set file.
struct Refusal {
    const char *name;
    const char *data;
    const char *line;
    int code = 9999;
    const char *type = "FB2S   2";
};

void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

const Refusal kRefusals[] = {
    {"NnelpBeyondNnel", " 0\nFLU\n 1 4\n", "option FLU : NNELP =           4"},
    {"Idl0", " 0\nSOL\n 0\n 2\n 1 2\n 0\n 1.\n", "option SOL : IDL =           0"},
    {"Idl9", " 0\nSOL\n 0\n 2\n 1 2\n 9\n 1.\n", "le noeud 2 porte 2 inconnues secondaires dans l element 1"},
    {"Ipas0", " 0\nSOL\n 0\n 1\n 1 3 0\n", "option SOL : IPAS =           0"},
    {"ShortFile", " 0\nSOL\n 1\nshort.bin\n", "premier enregistrement trop court"},
    {"FileWithoutValues", " 0\nSOL\n 1\nhalf.bin\n", "second enregistrement absent ou illisible"},
    {"FileNumberBeyondNddt", " 0\nSOL\n 1\nfar.bin\n", "option SOL : NUMERO =           9"},
    {"PressureOnAFluxElement", " 0\nPUR\n 1 2\n 1 2\n 1.\n", "option PUR : FACE =           1", 9999, "FB2S   1"},
    {"SurfaceForcesOnAFluxElement", " 0\nFOS\n 1 2\n 1 2\n 1. 2. 3. 4.\n", "option FOS : FACE =           1", 9999,
     "FB2S   1"},
    {"AFaceWithANodeOfAnotherElement", " 0\nPUR\n 1 3\n 1 2 3\n 1.\n", "le noeud 3 n est pas un noeud de l element"},
    {"AFaceListingANodeTwice", " 0\nFLU\n 1 3\n 1 1 2\n 1.\n", "element 1 : le noeud 1 figure deux fois dans la face"},
    {"Igen3", " 0\nSOL\n 0\n 3\n", "                          : Erreur de donnees"},
    {"M1Is2", " 0\nSOL\n 2\n", " Module CHAF , option SOL : M1 =   2"},
    {"RepFaceInAnotherOrder", " 0\nREP\n 1 2\n 2 1\n",
     " * * * LA NUMEROTATION DU   1 EME ELEMENT EST MAUVAISE. ERREUR DE DONNEES PROBABLE ...* * *"},
    {"RepIndexBeyondNr", " 0\nREP\n 1 2\n 1 2\n 1\n 30.\n 1 2\n",
     " * * * MAUVAISE INITIALISATION DE JCR . ERREUR DE DONNEES PROBABLE ...* * *"},
    {"AnUnreadableRecord", " 0\nPNU\n 1 x\n", "NELP,NNELP", 1000},
    // Counts that the data cannot fill stop at the end of their list before
    // a table of gigabytes is sized from them.
    {"GeneratedRangeLongerThanItsValues", " 0\nSOL\n 0\n 1\n 1 2147483647 1\n 1\n 1. 2.\n", "VF(I),I=1,NP", 1000},
    {"FaceCountLongerThanItsList", " 0\nFOS\n 2147483647 2\n 1 2\n", "KNFP(I),I=1,NC", 1000},
    {"FrameFaceCountLongerThanItsList", " 0\nREP\n 2147483647 2\n 1 2\n", "KNFP(I),I=1,NC", 1000},
};

class ChafRefusal : public Chaf, public ::testing::WithParamInterface<Refusal> {
  protected:
    void file(const std::string &name, const std::vector<int32_t> &head, const std::vector<double> &values,
              bool second) {
        BigEndianWriter a, b;
        for (int32_t v : head) a.put_i4(v);
        for (double v : values) b.put_r8(v);
        IoOpenSpec spec;
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Replace;
        spec.name = name;
        ASSERT_EQ(io_open(30, spec), IO_OK);
        ASSERT_EQ(io_write_record(30, a.bytes()), IO_OK);
        if (second) {
            ASSERT_EQ(io_write_record(30, b.bytes()), IO_OK);
        }
        io_close(30);
    }
};

TEST_P(ChafRefusal, StopsWithItsMessage) {
    const Refusal &c = GetParam();
    chain(2, c.type);
    file("short.bin", {3, 1, 2}, {}, false);
    file("half.bin", {2, 1, 2}, {}, false);
    file("far.bin", {2, 1, 9}, {1.0, 2.0}, true);
    EXPECT_EQ(run(c.data), 1);
    EXPECT_NE(listing().find(c.line), std::string::npos) << listing();
    EXPECT_EQ(std::stoi(status_file()), c.code);
    io_flush(24);
    EXPECT_TRUE(read_bytes("chaf.sets").empty());
}

INSTANTIATE_TEST_SUITE_P(Chaf, ChafRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

// A curved element whose middle node lies a quarter of the chord from an
// end has no tangent there: a pressure on it is refused, naming the face's
// node (the values used to be 0 / 0).
TEST_F(Chaf, APressureWhereTheFaceHasNoTangentStops) {
    mesh(2, {0.0, 0.0, 1.0, 0.0, 0.25, 0.0}, {{"FB3S   2", {1, 2, 3}}});
    EXPECT_EQ(run(" 0\nPUR\n 1 3\n 1 2 3\n 1.\n"), 1);
    EXPECT_NE(listing().find("option PUR : FACE =           1"), std::string::npos) << listing();
    EXPECT_NE(listing().find("element 1 : tangente nulle au noeud 1"), std::string::npos) << listing();
    // Surface forces take no direction from the face.
    io_rewind(24);
    EXPECT_EQ(run(" 0\nFOS\n 1 3\n 1 2 3\n 1. 2. 3. 4. 5. 6.\n"), -1) << listing();
}

// A quadrilateral face is not provided by the face derivatives.
TEST_F(Chaf, AQuadrilateralFaceStops) {
    elem.nnel = 4;
    mesh(3, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{"FTQ4   3", {1, 2, 3, 4}}});
    EXPECT_EQ(run(" 0\nFLU\n 1 4\n 1 2 3 4\n 1.\n"), 1);
    EXPECT_NE(listing().find("\n\n\n               * * * MAUVAIS TYPE D ELEMENT (INTN) * * *\n"), std::string::npos)
        << listing();
}

// Shear on a 3D face is not provided.
TEST_F(Chaf, ShearOnA3DFaceStops) {
    mesh(3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{"FTT3   3", {1, 2, 3}}});
    EXPECT_EQ(run(" 0\nCUR\n 1 3\n 1 2 3\n 1.\n"), 1);
    EXPECT_NE(errors().find("STOP NON PREVU (PREF3D)"), std::string::npos) << errors();
}

} // namespace
} // namespace voran
