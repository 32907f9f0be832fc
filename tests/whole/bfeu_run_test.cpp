// Module BFEU from data files: a unit cube of MTH8 under uniform
// temperatures (ITU) crushed or restrained, the temperatures of a DTLI run
// read back (TFI) on a plane-strain square, the stops and refusals, the
// TEST run, blocks against memory, two modules in one file, LINE and LINH
// after BFEU, the tables of the results files, the initial stresses of the
// load cases and the options.
#include "box_mesh.hpp"
#include "diffusion_data.hpp"
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <map>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

std::string heat_results();

const std::vector<std::array<double, 3>> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Big-endian 4-byte integer and real number k (from 0) of a record.
int32_t int32_be(const std::string &r, size_t k = 0) {
    uint32_t x = 0;
    for (size_t i = 0; i < 4; ++i) x = (x << 8) | static_cast<unsigned char>(r[4 * k + i]);
    return static_cast<int32_t>(x);
}
float float32_be(const std::string &r, size_t k) {
    const uint32_t x = static_cast<uint32_t>(int32_be(r, k));
    float f = 0.0f;
    std::memcpy(&f, &x, sizeof f);
    return f;
}

// The cube of side 1, nodes 1-4 at z = 0 and 5-8 at z = 1, one group; with
// `spare`, a node of no element comes first (the cube's nodes are 2 to 9).
std::string cube(const std::string &material, bool spare = false) {
    const int o = spare ? 1 : 0;
    std::ostringstream d;
    d << "COOR\n1 0\n" << 8 + o << " 3\n" << (spare ? "5. 5. 5.\n" : "")
      << "0. 0. 0.\n1. 0. 0.\n1. 1. 0.\n0. 1. 0.\n0. 0. 1.\n1. 0. 1.\n1. 1. 1.\n0. 1. 1.\n"
      << "ELEM\n1 0\n1 1\n1\n9\n";
    for (int n = 1; n <= 8; ++n) d << n + o << ' ';
    d << "\nMTH8\n1\ngroup 1\n" << material << '\n';
    return d.str();
}

// u_x = 0 on x = 0, u_y = 0 on y = 0, u_z = 0 on z = 0 and uz_top on z = 1
// (nodes shifted by one with `spare`).
std::string cube_supports(const std::string &uz_top, bool spare = false) {
    const int o = spare ? 1 : 0;
    auto nodes = [&](std::vector<int> v) {
        std::string t = "4";
        for (int n : v) t += " " + std::to_string(n + o);
        return t + "\n";
    };
    const std::string top = uz_top + " " + uz_top + " " + uz_top + " " + uz_top;
    return "COND\n1\nIMP\n2\n" + nodes({1, 4, 5, 8}) + "1\n0. 0. 0. 0.\n2\n" + nodes({1, 2, 5, 6}) +
           "2\n0. 0. 0. 0.\n2\n" + nodes({1, 2, 3, 4}) + "3\n0. 0. 0. 0.\n2\n" + nodes({5, 6, 7, 8}) + "3\n" +
           top + "\n0\n";
}

std::string bfeu(int mexe, int npas1, const std::string &tol, int icasil, const std::string &options) {
    std::ostringstream d;
    d << "BFEU\n" << mexe << '\n' << npas1 << ' ' << tol << ' ' << icasil << '\n' << options;
    return d.str();
}

// The zz stress of every point of the cube's group in set `set`.
std::vector<double> szz(const Rsv4File &f, size_t set, int component = 2) {
    std::vector<double> out;
    if (set >= f.sets.size()) return out;
    const Rsv4Block *b = f.sets[set].find("ElementsByGroup", 1, "3D Stress tensor");
    if (b == nullptr) return out;
    each_value(*b, 6, [&](int c, double v, int, int) {
        if (c == component) out.push_back(v);
    });
    return out;
}

// fc 30 (law 6) or E 30000 (law 7), nu 0.2, alpha.
std::string material(int law, const std::string &alpha) {
    return std::to_string(law) + " 0. " + (law == 6 ? "30." : "30000.") + " 0.2 " + alpha;
}

// Under law 6 at 500 degrees with u_z = -0.003 added at every step: the
// rising cubic, the peak fc kc(500), the linear fall; sigma_xx and
// sigma_yy stay 0.
TEST(BfeuRun, UniaxialCompressionFollowsTheFireLawAt500) {
    const Study study = run_voran("EXEC\n" + cube(material(6, "0.")) + cube_supports("-0.003") +
                                  bfeu(0, 9, "1.E-8", 1, "ITU\n500.\nNIT\n20\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.sets.size(), 9u);
    const double expected[8] = {-6.6335, -12.9070, -18.0325, -21.2102, -22.2000, -18.3943, -14.5886, -10.7829};
    for (size_t w = 1; w <= 8; ++w) {
        EXPECT_EQ(f.sets[w].type(), "TimeStep");
        EXPECT_EQ(f.sets[w].number(), int(w));
        const std::vector<double> zz = szz(f, w);
        ASSERT_EQ(zz.size(), 8u) << w;
        for (double v : zz) EXPECT_NEAR(v, expected[w - 1], 1e-4 * std::fabs(expected[w - 1])) << "step " << w;
        for (int c : {0, 1})
            for (double v : szz(f, w, c)) EXPECT_NEAR(v, 0.0, 1e-4) << "step " << w << " component " << c;
    }
    keep_on_failure(study);
}

// u_z = 0 on both z faces, heated to 420: sigma_zz = -E alpha (T - 20) under
// law 7 and the fire law's value under law 6, from step 1 on.  A node of no
// element numbered first: the temperatures still reach the cube's nodes.
TEST(BfeuRun, RestrainedCubeUnderUniformHeating) {
    struct Case {
        int law;
        double sigma;
        bool spare;
    };
    for (const Case &c : {Case{7, -120.0, false}, Case{6, -13.2310, false}, Case{7, -120.0, true}}) {
        const Study study = run_voran("EXEC\n" + cube(material(c.law, "1.E-5"), c.spare) +
                                      cube_supports("0.", c.spare) +
                                      bfeu(0, 3, "1.E-8", 1, "ITU\n420.\nNIT\n20\n") + "STOP\n");
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
        ASSERT_EQ(f.sets.size(), 3u);
        for (size_t w = 1; w <= 2; ++w) {
            const std::vector<double> zz = szz(f, w);
            ASSERT_EQ(zz.size(), 8u);
            for (double v : zz) EXPECT_NEAR(v, c.sigma, 1e-4 * std::fabs(c.sigma)) << c.law << " step " << w;
        }
        keep_on_failure(study);
    }
}

// The fire law's stress of a body restrained from every strain, calcareous
// aggregate (kc of the table as single-precision constants), fc 30, nu 0.2:
// the mechanical strain is -alpha (T - 20) in the three directions and each
// normal stress is -Es alpha (T - 20) / (1 - 2 nu), Es the secant of the
// volumetric strain x = 3 alpha (T - 20): the rising cubic up to 0.999 a,
// the linear fall from 1.001 a, their mean between (a = (1 - 2 nu) epsc,
// b = (1 - 2 nu) epsu).
double restrained_fire_stress(double t, double alpha) {
    const double temps[] = {20, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200};
    const double kc[] = {1.0,           1.0,           double(0.97f), double(0.91f), double(0.85f),
                         double(0.74f), double(0.60f), double(0.43f), double(0.27f), double(0.15f),
                         double(0.06f), double(0.02f), double(0.001f)};
    const double ec[] = {0.0025, 0.004, 0.0055, 0.007, 0.01, 0.015, 0.025, 0.025, 0.025, 0.025, 0.025, 0.025, 0.025};
    const double eu[] = {0.02, 0.0225, 0.025, 0.0275, 0.03, 0.0325, 0.035, 0.0375, 0.04, 0.0425, 0.045, 0.0475, 0.05};
    int k = 0;
    while (!(temps[k] < t && t <= temps[k + 1])) ++k;
    const auto at = [&](const double (&v)[13]) {
        return v[k] + (v[k + 1] - v[k]) * (t - temps[k]) / (temps[k + 1] - temps[k]);
    };
    const double nu = 0.2, fct = 30.0 * at(kc), epsc = at(ec), epsu = at(eu);
    const double eth = alpha * (t - 20.0), x = 3.0 * eth, a = (1 - 2 * nu) * epsc, b = (1 - 2 * nu) * epsu;
    const double rising = 3.0 * fct / (epsc * (2.0 + std::pow(x / a, 3))), falling = (b / x - 1.0) * fct / (epsu - epsc);
    const double es = x <= 0.999 * a ? rising : x > 0.999 * b ? 0.001 : x > 1.001 * a ? falling : 0.5 * (rising + falling);
    return -es * eth / (1 - 2 * nu);
}

// A plane-strain bar of 4 MBQ8 (4 x 1), each face held normally, heated
// uniformly (ITU) under law 6: every point takes the fire law's stress in
// xx, yy and zz, at the tabulated temperatures and at 700 degrees with
// alpha = (1 - 2 nu) epsc / (3 x 680), where the restrained bar starts at
// the peak of the law, x = a: there its tangent is singular (the factors
// find a pivot of 4.5e-13, the rounding of 0; solved with it the first
// iteration's displacements were rounding over that pivot and the run
// stopped 200 after NITER iterations): the elastic matrix takes that
// iteration, and the bar keeps the law's peak stress, -fcT / 3.
TEST(BfeuRun, RestrainedPlaneStrainBarTakesTheFireLawsStressAtItsPeak) {
    std::vector<std::array<double, 3>> nodes;
    std::map<std::pair<int, int>, int> number; // half-step indices
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 8; ++i) {
            if (i % 2 == 1 && j % 2 == 1) continue;
            nodes.push_back({0.5 * i, 0.5 * j, 0.0});
            number[{i, j}] = int(nodes.size());
        }
    std::vector<MeshElement> cells;
    for (int c = 0; c < 4; ++c) {
        std::vector<int> e;
        for (const auto &o : {std::pair{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}})
            e.push_back(number.at({2 * c + o.first, o.second}));
        cells.push_back({e, "MBQ8", 1});
    }
    std::vector<int> faces[4]; // x = 0, x = 4 (u_x), y = 0, y = 1 (u_y)
    for (const auto &[ij, n] : number) {
        if (ij.first == 0) faces[0].push_back(n);
        if (ij.first == 8) faces[1].push_back(n);
        if (ij.second == 0) faces[2].push_back(n);
        if (ij.second == 2) faces[3].push_back(n);
    }
    std::ostringstream cond;
    cond << "COND\n1\nIMP\n";
    for (int f = 0; f < 4; ++f) {
        cond << "2\n" << faces[f].size();
        for (int n : faces[f]) cond << ' ' << n;
        cond << '\n' << (f < 2 ? 1 : 2) << '\n';
        for (size_t k = 0; k < faces[f].size(); ++k) cond << "0. ";
        cond << '\n';
    }
    cond << "0\n";
    const double peak = 0.6 * 0.025 / (3.0 * 680.0);
    struct Case {
        double t, alpha;
    };
    for (const Case &c : {Case{100.0, 1e-5}, Case{600.0, 1e-5}, Case{700.0, 1e-5}, Case{1200.0, 1e-5}, Case{700.0, peak}}) {
        SCOPED_TRACE(std::to_string(c.t) + " alpha " + std::to_string(c.alpha));
        char material[96];
        std::snprintf(material, sizeof material, "6 1 0. 30. 0.2 %.17g", c.alpha);
        char t[32];
        std::snprintf(t, sizeof t, "%.1f", c.t);
        const Study study = run_voran("EXEC\n" + mesh_records(nodes, 2, cells, {material}) + cond.str() +
                                      bfeu(0, 2, "1.E-8", 1, "ITU\n" + std::string(t) + "\nNIT\n20\n") + "STOP\n");
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
        ASSERT_EQ(f.sets.size(), 2u);
        const Rsv4Block *b = f.sets[1].find("ElementsByGroup", 1, "2D Stress tensor");
        ASSERT_NE(b, nullptr);
        const double sigma = restrained_fire_stress(c.t, c.alpha);
        int checked = 0;
        each_value(*b, 4, [&](int comp, double v, int, int) {
            EXPECT_NEAR(v, comp == 2 ? 0.0 : sigma, 1e-6 * std::fabs(sigma)) << comp;
            ++checked;
        });
        EXPECT_EQ(checked, 4 * 8 * 4);
        if (c.alpha == peak) {
            EXPECT_NEAR(sigma, -30.0 * double(0.43f) / 3.0, 1e-9);
            EXPECT_NE(study.screen.find("Tangent matrix singular: the elastic matrix at iteration    1"),
                      std::string::npos)
                << study.screen;
        }
        keep_on_failure(study);
    }
}

// NITER 1: the first iteration never converges, message 200 at step 1.
// ITU with TFI: the four lines and status 9999.
TEST(BfeuRun, StopsOfTheIterationsAndOfTheOptions) {
    const std::string model = cube(material(7, "1.E-5")) + cube_supports("0.");
    {
        const Study study = run_voran("EXEC\n" + model + bfeu(0, 3, "1.E-8", 1, "ITU\n420.\nNIT\n1\n") + "STOP\n");
        EXPECT_EQ(study.exit_status, 2) << study.screen;
        EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n");
        keep_on_failure(study);
    }
    {
        const Study study = run_voran_with("EXEC\n" + model + bfeu(0, 3, "1.E-8", 1, "ITU\n420.\nTFI\nheat.rsv4\n") +
                                               "STOP\n",
                                           {{"heat.rsv4", heat_results()}});
        EXPECT_NE(study.screen.find("ATTENTION : TFI et ITU sont exclusifs !"), std::string::npos) << study.screen;
        EXPECT_NE(study.screen.find("Modifier les donnees..."), std::string::npos);
        EXPECT_EQ(study.read("etude_calc.mesg"), " 9999\n");
        keep_on_failure(study);
    }
}

// The data BFEU cannot compute refused at its start (status 1001): a solid
// group of another law, a Poisson's ratio of 0.5 or -1, NPAS1 below 1, a 2D
// group in plane stress.
TEST(BfeuRun, RefusesGroupsAndInstantsItCannotCompute) {
    struct Case {
        const char *name;
        std::string material;
        int npas1;
        const char *word;
    };
    const std::vector<Case> cases = {{"law 10", "10 0. 30000. 0.2 10. 30. 0.", 3, "IMOD"},
                                     {"nu 0.5", "7 0. 30000. 0.5 1.E-5", 3, "NU"},
                                     {"nu -1", "7 0. 30000. -1. 1.E-5", 3, "NU"},
                                     {"NPAS1 0", "7 0. 30000. 0.2 1.E-5", 0, "NPAS1"}};
    for (const Case &c : cases) {
        const Study study = run_voran("EXEC\n" + cube(c.material) + cube_supports("0.") +
                                      bfeu(0, c.npas1, "1.E-8", 1, "ITU\n420.\n") + "STOP\n");
        EXPECT_EQ(study.exit_status, 1) << c.name << study.screen;
        EXPECT_EQ(study.read("etude_calc.mesg"), " 1001\n") << c.name;
        EXPECT_NE(study.screen.find(c.word), std::string::npos) << c.name << study.screen;
        keep_on_failure(study);
    }
    const Study plane_stress = run_voran(
        "EXEC\n" + mesh_records(kSquare, 2, {{{1, 2, 3, 4}, "MBQ4", 1}}, {"7 3 0. 30000. 0.2 1.E-5\n1."}) +
        bfeu(0, 2, "1.E-8", 1, "ITU\n420.\n") + "STOP\n");
    EXPECT_EQ(plane_stress.read("etude_calc.mesg"), " 1001\n");
    EXPECT_NE(plane_stress.screen.find("INAT"), std::string::npos) << plane_stress.screen;
    keep_on_failure(plane_stress);
}

// ------------------------------------------------------------ TFI chain

// A DTLI run holding every node of a DBQ4 square at 20, 220 and 420 (LIM
// multipliers) at times 0, 1 and 2; its results file.
std::string heat_results() {
    const std::string data = "EXEC\n" + mesh_records(kSquare, 2, {{{1, 2, 3, 4}, "DBQ4", 1}}, {"1 1 1. 1. 0. 1."}) +
                             "COND\n1\nIMP\n2\n4\n1 2 3 4\n1\n20. 20. 20. 20.\n0\n" +
                             "DTLI\n0\n3\n0. 1. 1.\nLIM\n1 1 1\n1. 11. 21.\n" + "STOP\n";
    const Study study = run_voran(data);
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    const std::string bytes = study.read("etude_calc.rsv4");
    keep_on_failure(study);
    return bytes;
}

// The plane-strain MBQ4 square on the same nodes, u_x = 0 on x = 0 and
// u_y = 0 on y = 0, law 7.
std::string square_model() {
    return mesh_records(kSquare, 2, {{{1, 2, 3, 4}, "MBQ4", 1}}, {"7 1 0. 30000. 0.2 1.E-5"}) +
           "COND\n1\nIMP\n2\n2\n1 4\n1\n0. 0.\n2\n2\n1 2\n2\n0. 0.\n0\n";
}

TEST(BfeuRun, TemperaturesOfAHeatRunDriveAPlaneStrainSquare) {
    const std::string heat = heat_results();
    ASSERT_FALSE(heat.empty());
    const Study study = run_voran_with("EXEC\n" + square_model() + bfeu(0, 3, "1.E-8", 2, "TFI\nheat.rsv4\n") +
                                           "STOP\n",
                                       {{"heat.rsv4", heat}});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.sets.size(), 3u);
    for (size_t w = 1; w <= 2; ++w) {
        const Rsv4Set &set = f.sets[w];
        EXPECT_EQ(set.type(), "TimeStep");
        EXPECT_FLOAT_EQ(set.head.v[0], float(w));
        // The free corner (node 3) moves (1 + nu) alpha (T - 20) both ways.
        const double u = 1.2e-5 * 200.0 * double(w);
        const Rsv4Block *d = set.find("NodesByGroup", 1, "2D Displacements");
        ASSERT_NE(d, nullptr);
        EXPECT_NEAR(d->values[4], u, 1e-6 * u);
        EXPECT_NEAR(d->values[5], u, 1e-6 * u);
        const Rsv4Block *t = set.find("NodesByGroup", 1, "Temperature");
        ASSERT_NE(t, nullptr);
        for (int n = 0; n < 4; ++n) EXPECT_FLOAT_EQ(t->values[size_t(n)], float(20.0 + 200.0 * double(w)));
        const Rsv4Block *s = set.find("ElementsByGroup", 1, "2D Stress tensor");
        ASSERT_NE(s, nullptr);
        each_value(*s, 4, [&](int c, double v, int, int) {
            const double expected = c == 3 ? -60.0 * double(w) : 0.0;
            EXPECT_NEAR(v, expected, 1e-6 * 120.0) << "step " << w << " component " << c;
        });
    }
    keep_on_failure(study);
}

// A TEST run prints the header values and the aggregate, opens the TFI
// file and computes nothing.
TEST(BfeuRun, TestRunPrintsTheDataAndOpensTheTemperatureFile) {
    const Study study = run_voran_with("TEST\n" + square_model() + bfeu(0, 3, "1.E-8", 1, "TFI\nheat.rsv4\n") +
                                           "STOP\n",
                                       {{"heat.rsv4", heat_results()}});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    for (const char *text : {"ANALYSIS OF FIRE EFFECT ON A CONCRETE STRUCTURE", "Number of time steps",
                             "Relative tolerance on convergence", "Max. number of iteration per computation",
                             "Calcareous aggregates"})
        EXPECT_NE(listing.find(text), std::string::npos) << text;
    EXPECT_NE(study.screen.find("nom fichier heat.rsv4"), std::string::npos);
    EXPECT_EQ(study.screen.find("Time step number"), std::string::npos);
    // Without the file the TEST run stops where it opens it.
    const Study missing =
        run_voran("TEST\n" + square_model() + bfeu(0, 3, "1.E-8", 1, "TFI\nheat.rsv4\n") + "STOP\n");
    EXPECT_EQ(missing.read("etude_calc.mesg"), "  404\n");
    keep_on_failure(study);
    keep_on_failure(missing);
}

// The last "3D Displacements" block of a results file.
std::vector<float> last_displacements(const Study &study) {
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    for (auto s = f.sets.rbegin(); s != f.sets.rend(); ++s)
        if (const Rsv4Block *b = s->find("NodesByGroup", 1, "3D Displacements"))
            return std::vector<float>(b->values.begin(), b->values.begin() + std::min<std::ptrdiff_t>(
                                                                                 3 * b->count(), b->values.size()));
    return {};
}

// The skyline in blocks gives the results in memory bit for bit; two BFEU
// modules each read their own data; a LINE or a LINH after BFEU finds the
// model's supports and prescribed values again.
TEST(BfeuRun, BlocksSecondModuleAndLineAfterBfeu) {
    const std::string model = cube(material(7, "1.E-5")) + cube_supports("-0.003");
    const std::string module = bfeu(0, 3, "1.E-8", 1, "ITU\n420.\nNIT\n20\n");
    const Study memory = run_voran("EXEC\n" + model + module + "STOP\n");
    ASSERT_EQ(memory.exit_status, 0) << memory.screen;
    const Study blocks = run_voran_with("EXEC\n" + model + module + "STOP\n", {{"DEDIVA", "200 20000\n"}});
    ASSERT_EQ(blocks.exit_status, 0) << blocks.screen;
    EXPECT_NE(blocks.read("etude_calc.list").find("BLOCK STORAGE"), std::string::npos);
    EXPECT_EQ(blocks.read("etude_calc.rsv4"), memory.read("etude_calc.rsv4"));

    // The second module: 2 instants, ITU 20 (no thermal strain): sigma_zz
    // is E times the strain of one step.
    const Study two =
        run_voran("EXEC\n" + model + module + bfeu(0, 2, "1.E-8", 1, "ITU\n20.\n") + "STOP\n");
    ASSERT_EQ(two.exit_status, 0) << two.screen;
    const Rsv4File f = read_rsv4(two.read("etude_calc.rsv4"));
    ASSERT_EQ(f.sets.size(), 2u);
    for (double v : szz(f, 1)) EXPECT_NEAR(v, -90.0, 1e-4 * 90.0);

    // LINE (which numbers the model again) and LINH (which takes the
    // numbering in force) on the same cube under law 1.
    const std::string linear = cube("1 0. 30000. 0.2") + cube_supports("-0.003");
    for (const std::string later : {"LINE\n1\n0 0\n", "LINH\n0\n0.\n"}) {
        const Study alone = run_voran("EXEC\n" + linear + later + "STOP\n");
        const Study after = run_voran("EXEC\n" + linear + module + later + "STOP\n");
        ASSERT_EQ(alone.exit_status, 0) << alone.screen;
        ASSERT_EQ(after.exit_status, 0) << after.screen;
        const std::vector<float> a = last_displacements(alone), b = last_displacements(after);
        ASSERT_EQ(a.size(), 24u) << later;
        ASSERT_EQ(b.size(), a.size()) << later;
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(b[i], a[i], 1e-12) << later << i;
        EXPECT_NEAR(a[6 * 3 + 2], -0.003, 1e-9) << later;
        keep_on_failure(alone);
        keep_on_failure(after);
    }
    for (const Study *s : {&memory, &blocks, &two}) keep_on_failure(*s);
}

// The sequential results file: per stored instant the time, "DEPLA" with
// NDIM + 1 values per node (the temperature last) and "CONTR" with
// 2 cont(1) values per element.
TEST(BfeuRun, SequentialResultsTables) {
    const Study study = run_voran("EXEC\nGEFI\n1 0\n" + cube(material(7, "1.E-5")) + cube_supports("0.") +
                                  bfeu(0, 2, "1.E-8", 1, "ITU\n420.\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<std::string> records = records_of(study.read("etude_calc.resu"));
    std::vector<size_t> depla, contr;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].rfind("REAL*4    DEPLA", 0) == 0) depla.push_back(i);
        if (records[i].rfind("REAL*4    CONTR", 0) == 0) contr.push_back(i);
    }
    ASSERT_EQ(depla.size(), 2u);
    ASSERT_EQ(contr.size(), 2u);
    EXPECT_NE(study.read("etude_calc.resu").find("VOVA"), std::string::npos);
    for (size_t k = 0; k < 2; ++k) {
        const std::string &count = records[depla[k] + 1];
        ASSERT_EQ(count.size(), 4u);
        EXPECT_EQ(int32_be(count), 32);
        const std::string &values = records[depla[k] + 2];
        ASSERT_EQ(values.size(), 32u * 4u);
        for (int n = 0; n < 8; ++n) EXPECT_FLOAT_EQ(float32_be(values, size_t(4 * n + 3)), 420.0f) << n;
        EXPECT_EQ(int32_be(records[contr[k] + 1]), 96);
        EXPECT_EQ(records[contr[k] + 2].size(), 96u * 4u);
    }
    keep_on_failure(study);
}

// Two elements with different initial stresses (load type SIG): each
// element's stresses at its own points in the results of instant 0.
TEST(BfeuRun, InitialStressesOfTheLoadCasesReachTheirElements) {
    const BoxMesh m({1.0, 1.0, 2.0}, {1, 1, 2}, 3, [](const Point &p) { return p[2] < 1.0 ? 1 : 2; });
    const std::string data = "EXEC\n" + model_data(m, {material(7, "0."), material(7, "0.")}) +
                             "CHAR\n1\nSIG\n0 0\n1\n1 1 -1. -2. -3. 0. 0. 0.\nSIG\n0 0\n1\n1 2 -4. -5. -6. 0. 0. 0.\n" +
                             bfeu(0, 1, "1.E-8", 1, "ITU\n20.\n") + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_EQ(f.sets.size(), 1u);
    for (int g = 1; g <= 2; ++g) {
        const Rsv4Block *b = f.sets[0].find("ElementsByGroup", g, "3D Stress tensor");
        ASSERT_NE(b, nullptr) << g;
        int values = 0;
        each_value(*b, 6, [&](int c, double v, int, int) {
            const double expected = c < 3 ? -(3.0 * (g - 1) + c + 1) : 0.0;
            EXPECT_NEAR(v, expected, 1e-6) << "group " << g << " component " << c;
            ++values;
        });
        EXPECT_EQ(values, 48) << g;
    }
    keep_on_failure(study);
}

// The options: CFT without a load case drops its NPAS1 values, LIM and ISD
// change nothing, ITG 12 becomes 1 with the two screen lines, NIT sets
// NITER, SRE leaves instant 1 out of the results file.
TEST(BfeuRun, OptionsAndStoredInstants) {
    const std::string options = "CFT\n1. 2.\n3.\nLIM\n1. 1. 1.\nISD\nITG\n12\nNIT\n7\nSRE\n1 0 1\n0\nITU\n420.\n";
    const Study study = run_voran("EXEC\n" + cube(material(7, "1.E-5")) + cube_supports("0.") +
                                  bfeu(0, 3, "1.E-8", 2, options) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_NE(study.screen.find("mauvaise valeur de ICOD1 :"), std::string::npos) << study.screen;
    EXPECT_NE(study.screen.find("  ---> ICOD1 remis a "), std::string::npos);
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("Siliceous aggregates"), std::string::npos);
    const size_t niter = listing.find("Max. number of iteration per computation");
    ASSERT_NE(niter, std::string::npos);
    EXPECT_NE(listing.substr(niter, listing.find('\n', niter) - niter).find(" 7"), std::string::npos);
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_EQ(f.sets.size(), 2u);
    EXPECT_EQ(f.sets[0].number(), 0);
    EXPECT_EQ(f.sets[1].number(), 2);
    for (double v : szz(f, 1)) EXPECT_NEAR(v, -120.0, 1e-4 * 120.0);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
