// Services of module GDEF against hand-computed answers: the convergence
// test, the listing texts, the contour area, the coordinate updates, the
// restart file (round trip, refusals) and the follower pressure of a bar;
// and, in-process, the state the module starts from after other modules.
#include "modules/large_strain/gdef.hpp"

#include "tests/modules/module_run.hpp"

#include "fe/shapes/integration.hpp"
#include "kernel/stop.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace voran::testing {
namespace {

int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// ------------------------------------------------------------------ convgd

// Two equations, TOL 0.01 unless said: the correction is 0.5 % of the
// increment, the residual 2 % of the load and |F / E| = 1e-5.
TEST(Convgd, MeasuresAndVerdicts) {
    const double y = std::sqrt(0.0004 - 0.002 * 0.002);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        int32_t icconv, incr;
        double tol, amdat0;
        std::vector<double> ui, uj, res, p;
        double desplm, residu, travail;
        int32_t converged;
    };
    const std::vector<double> ui{0.005, 0}, uj{1, 0}, res{0.002, y}, p{1, 0};
    const Case cases[] = {
        {"three measures", 1, 1, 0.01, 0.0, ui, uj, res, p, 0.5, 2.0, 0.1, 0},
        {"measures of exactly 1", 1, 1, 0.5, 0.0, {0.5, 0}, {1, 0}, {0.5, 0}, {1, 0}, 1.0, 1.0, 1.0, 1},
        {"residual only", 2, 1, 0.01, 0.0, ui, uj, res, p, 0.0, 2.0, 0.0, 0},
        {"scaled, increment 1: t = 1", 3, 1, 0.01, 0.5, ui, uj, res, p, 0.0, 2.0, 0.0, 0},
        {"scaled, increment 2: half of P", 3, 2, 0.01, 0.5, ui, uj, {0.001, 0}, p, 0.0, 0.2, 0.0, 1},
        {"scaled, increment 2: 4 x 0.5", 3, 2, 0.01, 0.5, ui, uj, {0.0025, 0}, p, 0.0, 0.5, 0.0, 1},
        {"no test: 4", 4, 1, 0.01, 0.0, ui, uj, res, p, 0.0, 0.0, 0.0, 1},
        {"no test: 0", 0, 1, 0.01, 0.0, ui, uj, res, p, 0.0, 0.0, 0.0, 1},
    };
    for (const Case &c : cases) {
        FArray<double> a{c.ui[0], c.ui[1]}, b{c.uj[0], c.uj[1]}, r{c.res[0], c.res[1]}, q{c.p[0], c.p[1]};
        double desplm = -1, residu = -1, travail = -1;
        int32_t converged = -1;
        convgd(a.view(), b.view(), r.view(), q.view(), c.tol, 2, 1, c.incr, desplm, residu, travail, 0.0, converged,
               c.icconv, c.amdat0);
        EXPECT_NEAR(desplm, c.desplm, 1e-12) << c.name;
        EXPECT_NEAR(residu, c.residu, 1e-12) << c.name;
        EXPECT_NEAR(travail, c.travail, 1e-12) << c.name;
        EXPECT_EQ(converged, c.converged) << c.name;
    }
    // A measure that is not a number fails the iteration: 0 / 0 without a
    // load P, a residual gone NaN, an infinite scale below increment 1.
    struct Bad {
        const char *name;
        int32_t icconv, incr;
        std::vector<double> res, p;
    };
    const Bad bad[] = {{"0 / 0 residual", 2, 1, {0, 0}, {0, 0}},
                       {"0 / 0 scaled residual", 3, 1, {0, 0}, {0, 0}},
                       {"NaN residual", 1, 1, {nan, 0}, {1, 0}},
                       {"increment 0: t = 0", 3, 0, {0.001, 0}, {1, 0}}};
    for (const Bad &c : bad) {
        FArray<double> a{0.005, 0}, b{1, 0}, r{c.res[0], c.res[1]}, q{c.p[0], c.p[1]};
        double desplm = 0, residu = 0, travail = 0;
        int32_t converged = -1;
        convgd(a.view(), b.view(), r.view(), q.view(), 0.01, 2, 1, c.incr, desplm, residu, travail, 0.0, converged,
               c.icconv, 0.5);
        EXPECT_EQ(converged, 0) << c.name;
    }
}

class GdefListing : public Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        esexe.listing_unit = 6;
    }
};

TEST_F(GdefListing, ConvgdStopsOnAZeroIncrement) {
    FArray<double> a{1, 0}, b{0, 0}, r{1, 0}, q{1, 0};
    double desplm = 0, residu = 0, travail = 0;
    int32_t converged = 0;
    EXPECT_EQ(exit_status_of([&] {
                  convgd(a.view(), b.view(), r.view(), q.view(), 0.01, 2, 1, 1, desplm, residu, travail, 0.0,
                         converged, 1, 0.0);
              }),
              1);
    EXPECT_NE(screen().find("1\n\n\n PROBLEME DANS CONVGD ! DIVISION PAR ZERO !" + std::string(76, ' ') + "BLGDEF"),
              std::string::npos)
        << screen();
    EXPECT_NE(screen().find("\n " + std::string(74, '=') + "\n"), std::string::npos);
}

TEST_F(GdefListing, FormulationLineAndTableHead) {
    imprkf(5, 1);
    EXPECT_EQ(screen(), "");
    imprkf(1, 1);
    EXPECT_EQ(screen(), "\n\n\n\n\n          Formulation lagrangienne totale.....................KF =   1\n");
    const std::string rule = "     " + std::string(119, '-') + "\n";
    imprkf(0, 2);
    EXPECT_NE(screen().find("\n\n" + rule + "  ! ITER!  ALPHA   !    BETA   !     LAMDA    !    AMDAT     !     "
                                            "DESPLM   !     RESIDU   !    TRAVAIL   ! E-P ! TAC ! TIC !\n" +
                            rule),
              std::string::npos)
        << screen();
}

// ------------------------------------------- contour, vectors, coordinates

TEST(Gsurf, UnitSquareBothWaysAndNoContour) {
    codl.ndim = 2;
    // Nodes 1 to 4 at (0,0), (1,0), (1,1), (0,1).
    FArray<double> x{0, 0, 1, 0, 1, 1, 0, 1};
    FArray<int32_t> ccw{1, 2, 3, 4, 1}, cw{1, 4, 3, 2, 1};
    double area = 7.0;
    gsurf(4, ccw.view(), x.view(), area);
    EXPECT_DOUBLE_EQ(area, 1.0);
    gsurf(4, cw.view(), x.view(), area);
    EXPECT_DOUBLE_EQ(area, -1.0);
    area = 7.0;
    gsurf(0, ccw.view(), x.view(), area);
    EXPECT_EQ(area, 7.0);
}

TEST(Asfeqc, AddsThePositiveEquationsOnly) {
    FArray<int32_t> loce{3, -2, 0, 5};
    FArray<double> global(5), element{1, 2, 3, 4};
    global.fill(10.0);
    asfeqc(loce.view(), global.view(), element.view(), 4);
    const std::vector<double> want{10, 10, 11, 10, 14};
    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(global(i), want[size_t(i - 1)]) << i;
    asfeqc(loce.view(), global.view(), element.view(), 0);
    EXPECT_EQ(global(3), 11.0);
}

// Two nodes of two translations; node 2's second one is prescribed.
TEST(Miscor, MovesTheFreeDirectionsOnly) {
    codl.ndim = 2;
    codl.nnt = 2;
    FArray<int32_t> kdlnc{0, 2, 4}, kneq{1, 2, 3, -1};
    FArray<double> x{0, 0, 1, 0}, uj{0.1, 0.2, 0.3};
    miscor(kdlnc, kneq, x, uj.view());
    const std::vector<double> want{0.1, 0.2, 1.3, 0.0};
    for (int32_t i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(x(i), want[size_t(i - 1)]) << i;
}

TEST(Sogpla, SavesArmsAndRestores) {
    codl.ndim = 2;
    codl.nnt = 2;
    FArray<double> x{1, 2, 3, 4}, saved(4);
    double armed = 9.0;
    for (int32_t nchar : {1, 2, 3}) {
        cchar.nchar = nchar;
        sogpla(x, saved, armed, 1);
        EXPECT_EQ(armed, 2.0 - nchar) << nchar;
    }
    x(3) = 30.0;
    sogpla(x, saved, armed, 2);
    EXPECT_EQ(x(3), 3.0);
    EXPECT_EQ(armed, -1.0);
    sogpla(x, saved, armed, 1);
    sogpla(x, saved, armed, 2);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(x(i), double(i));
}

// ------------------------------------------------------------ restart file

// A model of 3 nodes in 2D, 2 elements of 4 stresses, 5 equations.
class GdefRestart : public Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        esexe.listing_unit = 6;
        codl.ndim = 2;
        codl.nnt = 3;
        elem.nelt = 2;
        cont.nsig = 4;
        reso.neq = 5;
        model::vcorg.allocate(6);
        gdef_m::vut.allocate(5);
        gdef_m::vinit.allocate(5);
        gdef_m::vcon1.allocate(8);
        for (int32_t k = 1; k <= 4; ++k) bk2.table(k).allocate(Bk2::kLength);
        pinl.value = 3;
        gdef_m::vplas.allocate(6);
        gdef_m::vplas1.allocate(6);
        for (int32_t i = 1; i <= 6; ++i) gdef_m::vplas1(i) = 10.0 * i;
        for (int32_t i = 1; i <= 6; ++i) model::vcorg(i) = 0.5 * i;
        for (int32_t i = 1; i <= 5; ++i) gdef_m::vut(i) = -1.0 * i;
        for (int32_t i = 1; i <= 8; ++i) gdef_m::vcon1(i) = 100.0 + i;
        for (int32_t k = 1; k <= 4; ++k)
            for (int32_t i = 1; i <= 540; ++i) bk2.table(k)(i) = 1000.0 * k + i;
    }
    int32_t open(const std::string &name) {
        int32_t unit = 0;
        ficop(name, "SEQUENTIAL", "UNFORMATTED", "PERMANENT", unit);
        return unit;
    }
    void write(const std::string &name, int64_t m) {
        int32_t unit = open(name);
        write_gdef_restart(unit, 0.75, 8, m);
        ficclo(unit);
    }
    int read(const std::string &name, double &amdat, int64_t &n1, int64_t &n2, int64_t &m) {
        int32_t unit = open(name);
        const int status = exit_status_of([&] { read_gdef_restart(unit, name, amdat, n1, n2, m); });
        ficclo(unit);
        return status;
    }
};

uint32_t be32(const std::vector<unsigned char> &b, std::size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}

TEST_F(GdefRestart, NineRecordsRoundTrip) {
    write("state.stk", 540);
    // Framing: each record's byte count before and after it.
    const std::vector<unsigned char> bytes = read_bytes("state.stk");
    const std::vector<uint32_t> lengths{4 + 6 * 8, 4 + 5 * 8, 8, 4 + 8 * 8, 4 + 540 * 8, 4 + 540 * 8, 4 + 540 * 8,
                                        4 + 540 * 8, 4 + 6 * 8};
    std::size_t at = 0;
    for (uint32_t length : lengths) {
        ASSERT_LE(at + 8 + length, bytes.size());
        EXPECT_EQ(be32(bytes, at), length);
        EXPECT_EQ(be32(bytes, at + 4 + length), length);
        at += 8 + length;
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(be32(bytes, 4), 6u); // N1
    // Records 5 to 8 hold tables 3, 4, 1 and 2: check the first value of
    // record 5 (table 3, 3001).
    const std::vector<double> saved_tables{bk2.table(3)(1), bk2.table(4)(1), bk2.table(1)(1), bk2.table(2)(1)};
    for (int32_t i = 1; i <= 6; ++i) model::vcorg(i) = 0.0;
    for (int32_t k = 1; k <= 4; ++k) bk2.table(k).fill(0.0);
    gdef_m::vcon1.fill(0.0);
    gdef_m::vplas1.fill(0.0);
    double amdat = 0.0;
    int64_t n1 = 0, n2 = 0, m = 0;
    ASSERT_EQ(read("state.stk", amdat, n1, n2, m), -1) << screen();
    EXPECT_EQ(amdat, 0.75);
    EXPECT_EQ(n1, 6);
    EXPECT_EQ(n2, 8);
    EXPECT_EQ(m, 540);
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(model::vcorg(i), 0.5 * i);
    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(gdef_m::vinit(i), -1.0 * i);
    for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(gdef_m::vcon1(i), 100.0 + i);
    // The element state vectors, into the converged and the current ones.
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(gdef_m::vplas1(i), 10.0 * i);
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(gdef_m::vplas(i), 10.0 * i);
    for (int32_t k = 1; k <= 4; ++k) {
        EXPECT_EQ(bk2.table(k)(1), saved_tables[size_t(k == 3 ? 0 : k == 4 ? 1 : k == 1 ? 2 : 3)]);
        EXPECT_EQ(bk2.table(k)(540), 1000.0 * k + 540);
        EXPECT_EQ(bk2.table(k)(541), 0.0);
    }
}

// Without a converged total Lagrangian increment the tables are empty and
// reading the file leaves them as they are.
TEST_F(GdefRestart, EmptyTablesLeaveTheTablesAlone) {
    write("state.stk", 0);
    for (int32_t k = 1; k <= 4; ++k) bk2.table(k).fill(-3.0);
    double amdat = 0.0;
    int64_t n1 = 0, n2 = 0, m = 7;
    ASSERT_EQ(read("state.stk", amdat, n1, n2, m), -1) << screen();
    EXPECT_EQ(m, 0);
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(bk2.table(k)(1), -3.0);
}

// A file of another mesh is refused by its first count that does not fit,
// naming the file and the record, before anything is stored; a file cut
// short stops with message 312.
TEST_F(GdefRestart, AnotherMeshOrACutFileIsRefused) {
    write("state.stk", 540);
    struct Case {
        const char *name;
        int32_t nnt, neq, nsig, nelt;
        const char *record;
    };
    const Case cases[] = {{"more nodes", 4, 5, 4, 2, "record 1 N1"},
                          {"fewer equations", 3, 4, 4, 2, "record 2 NEQ"},
                          {"other stresses", 3, 5, 3, 2, "record 4 N2"},
                          {"more elements", 3, 5, 2, 4, "record 5 M"}};
    for (const Case &c : cases) {
        codl.nnt = c.nnt;
        reso.neq = c.neq;
        cont.nsig = c.nsig;
        elem.nelt = c.nelt;
        model::vcorg.fill(-9.0);
        double amdat = 0.0;
        int64_t n1 = 0, n2 = 0, m = 0;
        EXPECT_EQ(read("state.stk", amdat, n1, n2, m), 1) << c.name;
        EXPECT_NE(screen().find("GDEF restart file state.stk " + std::string(c.record)), std::string::npos)
            << c.name << screen();
        EXPECT_NE(screen().find("IERRVQ = 1001"), std::string::npos) << c.name;
        EXPECT_EQ(model::vcorg(1), -9.0) << c.name;
    }
    codl.nnt = 3;
    reso.neq = 5;
    cont.nsig = 4;
    elem.nelt = 2;
    // The first three records only, then a record 4 shorter than its count.
    const std::vector<unsigned char> bytes = read_bytes("state.stk");
    std::size_t at = 0;
    for (int k = 0; k < 3; ++k) at += 8 + be32(bytes, at);
    write_file("cut.stk", std::string(bytes.begin(), bytes.begin() + long(at)));
    std::vector<unsigned char> shorter(bytes.begin(), bytes.begin() + long(at));
    for (unsigned char b : std::vector<unsigned char>{0, 0, 0, 12, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12})
        shorter.push_back(b);
    write_file("short.stk", std::string(shorter.begin(), shorter.end()));
    for (const char *name : {"cut.stk", "short.stk"}) {
        double amdat = 0.0;
        int64_t n1 = 0, n2 = 0, m = 0;
        model::vcorg.fill(-9.0);
        EXPECT_EQ(read(name, amdat, n1, n2, m), 1) << name;
        EXPECT_NE(screen().find("IERRVQ = 312"), std::string::npos) << name << screen();
        EXPECT_EQ(model::vcorg(1), -9.0) << name;
    }
}


// --------------------------------------------------------- follower pressure

// One BB2 bar of length 2 from (0, 0), of law 2 with q2 = 5 (the pressure),
// and nothing held: the integration data built as GDEF builds them, then the
// pressure on the bar along x and turned by 90 degrees.
class GdefInProcess : public ModuleRun {
  protected:
    FArray<int32_t> kinte, kloce;
    FArray<double> vint, vcore, vfe, p, base;

    static std::string bar(int law) {
        return "COOR\n1 0\n2 2\n0 0  2 0\nELEM\n1 0\n1 1\n1 3\n1 2\nBB2\n1\nbar\n" + std::to_string(law) +
                " 0.0 5.0\nCOND\n1\nIMP\n0\n";
    }
    void prepare() {
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fictrv(3, fint.unit);
        kinte.allocate(2 * elem.nelt);
        vint.allocate(pint.lpint);
        kloce.allocate(asse.ndle);
        vcore.allocate(int64_t{codl.ndim} * elem.nnel);
        vfe.allocate(asse.ndle);
        p.allocate(codl.ndlt);
        base.allocate(codl.ndlt);
        rgdt.icod = 1;
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(),
               fint.unit, pint.lpint, fint.nrec_block, rgdt.icod);
    }
    void pressure(FArray<double> &coords) {
        asspsu(coords, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, model::kneq, kinte, vint, fint.unit, kloce, vcore, vfe, p.view(), base.view(),
               reso.neq);
    }
    // The force of node n in direction d.
    double force(int32_t n, int32_t d) { return p(model::kneq(model::kdlnc(n) + d)); }
};

TEST_F(GdefInProcess, PressureOnABarFollowsItsDirection) {
    start();
    run_modules(bar(2), [&](const std::string &keyword) {
        if (keyword != "COND") return;
        ASSERT_EQ(reso.neq, 4);
        prepare();
        pressure(model::vcorg);
        // p L = 10 normal to the bar, none along it.
        EXPECT_NEAR(force(1, 2) + force(2, 2), -10.0, 1e-12);
        EXPECT_NEAR(force(1, 2), force(2, 2), 1e-12);
        EXPECT_NEAR(force(1, 1), 0.0, 1e-12);
        EXPECT_NEAR(force(2, 1), 0.0, 1e-12);
        // The bar turned to (0, 0)-(0, 2): the forces are along x.
        FArray<double> turned{0, 0, 0, 2};
        pressure(turned);
        EXPECT_NEAR(force(1, 1) + force(2, 1), 10.0, 1e-12);
        EXPECT_NEAR(force(1, 2), 0.0, 1e-12);
        EXPECT_NEAR(force(2, 2), 0.0, 1e-12);
    });
}

// A bar of another law carries no pressure: P is load case 1 exactly.
TEST_F(GdefInProcess, WithoutFollowerPressureElementsPIsTheBase) {
    start();
    run_modules(bar(1), [&](const std::string &keyword) {
        if (keyword != "COND") return;
        prepare();
        for (int32_t i = 1; i <= 4; ++i) base(i) = 0.1 * i + 1.0 / 3.0;
        p.fill(-1.0);
        pressure(model::vcorg);
        for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(p(i), base(i)) << i;
    });
}


// ------------------------------------------------ the state GDEF starts from

// One MBQ4 unit square held on its bottom and left edges, pulled up at its
// top nodes; GDEF monitors degree of freedom 6 (node 3 upwards).
const std::string kSquare = "COOR\n1 0\n4 2\n0 0  1 0  1 1  0 1\nELEM\n1 0\n1 1\n1 5\n1 2 3 4\nMBQ4\n1\n"
                            "square\n11 1 0.0 100000. 0.3 100.\nCOND\n1\nIMP\n2\n2 1 2\n2\n0. 0.\n2\n2 1 4\n1\n"
                            "0. 0.\n0\nCHAR\n1\nSOL\n0\n2\n2 3 4\n2\n1. 1.\n0\nIMPR\n2 2\n";
std::string gdef(const std::string &options = "") {
    return "GDEF\n0\n3 5 0.01 1\n1\n0\n1. 1. 0.1 2.\n1. 6\n" + options;
}

// What a DUVU with a MUL line, a non-symmetric matrix and phases (option
// ACT) leaves behind: GDEF starts from the symmetric skyline with every
// group active, and its arrays are released when its run stops.
TEST_F(GdefInProcess, StartsFromTheSymmetricSkylineWithEveryGroupActive) {
    start();
    const int status = exit_status_of([&] {
        run_modules(kSquare + gdef(), [&](const std::string &keyword) {
            if (keyword != "IMPR") return;
            types::isolv = 1;
            asse.nsym = 1;
            murta.words(1) = 1;
        });
    });
    EXPECT_EQ(status, -1); // the module ran to its end: PMAX 1 reached
    EXPECT_NE(screen().find("Facteur de charge :  0.1000E+01"), std::string::npos) << screen();
    EXPECT_EQ(types::isolv, 0);
    EXPECT_EQ(asse.nsym, 0);
    EXPECT_EQ(murta.words(1), 0);
    EXPECT_EQ(plas.imet, 1);
    EXPECT_FALSE(gdef_m::vui.allocated());
    // The set-up got as far as the loads: load case 1 is P.
    EXPECT_TRUE(exists("etude_calc.gnp"));
}

// The iteration state GDEF keeps in record gpla while it runs (its
// iteration counter, restart switch, the plastic masks of a yielding
// square) is 0 again when it ends, as the laws of the later modules read
// it.
TEST_F(GdefInProcess, LeavesNoIterationStateBehind) {
    start();
    std::string data = kSquare + gdef();
    const std::string load = "2\n1. 1.\n";
    data.replace(data.find(load), load.size(), "2\n99. 99.\n");
    const int status = exit_status_of([&] { run_modules(data, [](const std::string &) {}); });
    EXPECT_EQ(status, -1) << screen();
    EXPECT_NE(screen().find("Facteur de charge :  0.1000E+01"), std::string::npos) << screen();
    for (int32_t w = 1; w <= 2006; ++w) EXPECT_EQ(gpla.word(w), 0) << "word " << w;
}

// Two TEST modules: the restart files of the first are closed at its end,
// so that the second reads the file the first named for writing, and the
// arrays are released in between.
TEST_F(GdefInProcess, RestartFilesAreClosedAtTheModuleEnd) {
    start();
    std::vector<std::string> seen;
    run_modules(kSquare + gdef("STK\nstate.stk\nINI\nold.stk\n") + gdef("INI\nstate.stk\n"),
                [&](const std::string &keyword) {
                    if (keyword == "IMPR") typex.value = 0;
                    if (keyword != "GDEF") return;
                    seen.push_back(keyword);
                    EXPECT_EQ(frep.read_unit, 0);
                    EXPECT_EQ(frep.write_unit, 0);
                    EXPECT_FALSE(gdef_m::vui.allocated());
                });
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(count_of(screen(), "Passage dans le mot-cle STK"), 1);
    EXPECT_EQ(count_of(screen(), "Passage dans le mot-cle INI"), 2);
}


// The curve file is the study name, '_', the model name and ".gnp"; a later
// module of the run appends to the file the first one opened.
TEST_F(GdefInProcess, CurveFileNameAndOneFileARun) {
    start();
    etumo.set_study("etude");
    etumo.set_model("modele");
    gdef_m::curve_unit = 0;
    open_gdef_curve_file();
    const int32_t unit = gdef_m::curve_unit;
    EXPECT_GT(unit, 0);
    write_curve_line(0.5, 2.0);
    open_gdef_curve_file();
    EXPECT_EQ(gdef_m::curve_unit, unit);
    write_curve_line(-0.25, 3.0);
    io_flush(unit);
    EXPECT_EQ(read_file("etude_modele.gnp"), " 0.50000000E+00 0.20000000E+01\n-0.25000000E+00 0.30000000E+01\n");
}

} // namespace
} // namespace voran::testing
