// End-of-run outputs of the non-linear modules on hand-made histories: the
// formatted results file read from a storage file, the DEPGMS curves and the
// Gauss-point file read from its scratch file.
#include "output/nonlinear_outputs.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "records/model_arrays.hpp"
#include "tests/output/output_fixture.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// Framing of a sequential unformatted record.
void append_record(std::string &file, const BigEndianWriter &w) {
    // The byte count is written as a big-endian four-byte integer both before and after the data,
    // so a record of 12 bytes takes 20 bytes in the file.
    BigEndianWriter n;
    n.put_i4(static_cast<int32_t>(w.bytes().size()));
    const std::string length(n.bytes().begin(), n.bytes().end());
    file += length + std::string(w.bytes().begin(), w.bytes().end()) + length;
}

class EndOfRun : public testing::OutputSandbox {
  protected:
    void SetUp() override {
        OutputSandbox::SetUp();
        for (int32_t unit : {21, 22, 30, 31}) cfic.set_slot(unit, "QFP");
    }

    // A storage file of one monitored node (number 7) and one load case:
    // `written` increments of the `announced` ones, the last cut after its
    // displacements when `cut`.
    void storage_file(int32_t ndim, int32_t announced, int32_t written, bool cut) {
        // Stresses and plastic strains have 4 components in 2D and 6 in 3D, which is twice the
        // dimension in both cases.
        const int32_t ncmp = 2 * ndim;
        std::string file;
        BigEndianWriter w;
        // The first record gives the number of announced increments and then their numbers. These
        // are 2, 4, 6, so that an increment number cannot be mistaken for its position.
        w.put_i4(announced);
        for (int32_t i = 1; i <= announced; ++i) w.put_i4(2 * i);
        append_record(file, w);
        w.clear();
        // The second record gives the count of monitored nodes and their numbers, here the single
        // node 7.
        w.put_i4(1);
        w.put_i4(7);
        append_record(file, w);
        // A whole increment takes five records: its number, the displacements, the stresses, the
        // plastic strains and the load factor. The reader depends on this order, since the records
        // carry no names.
        for (int32_t in = 1; in <= written; ++in) {
            w.clear();
            w.put_i4(2 * in);
            append_record(file, w);
            w.clear();
            // Component i of increment in is 0.001 * in * i. In 3D the second increment therefore
            // moves by 0.002, 0.004 and 0.006.
            for (int32_t i = 1; i <= ndim; ++i) w.put_r8(0.001 * in * i);
            append_record(file, w);
            // Stopping here leaves the last increment with its number and displacements but
            // without stresses, strains and factor.
            if (cut && in == written) break;
            // One loop writes both tensors and only the scale differs. Component 1 of increment 2
            // is 10 x (2 + 1) = 30 as a stress and 0.0003 as a plastic strain.
            for (double scale : {10.0, 0.0001}) {
                w.clear();
                for (int32_t c = 1; c <= ncmp; ++c) w.put_r8(scale * (in + c));
                append_record(file, w);
            }
            w.clear();
            w.put_r8(0.5 * in);
            append_record(file, w);
        }
        write_file("s_m.sto", file);
        fstok.set_ficsto("s_m.sto");
        ficop(fstok.ficsto(), "SEQ", "BIN", "PERM", stok.mbin);
        fstok.set_ficres("s_m.res");
        stok.mfor = 1;
        cchar.nchar = 1;
    }

    // ecresu into arrays for up to 3 increments, returning the formatted file.
    std::string read_back(int32_t ndim) {
        codl.ndim = ndim;
        FArray<double> u(3 * ndim), s(3 * 2 * ndim), ep(3 * 2 * ndim), factors(3);
        FArray<int32_t> kincr(3), knumo(1);
        ecresu(u.view(), s.view(), ep.view(), factors.view(), kincr.view(), knumo.view(), nstok, numo, 3);
        // Only a value of 15 or more is taken for an open unit to flush. The 1 set beforehand is a
        // request and stays below that. Flushing comes before the file is read, as text may still
        // be in the buffer.
        if (stok.mfor >= 15) io_flush(stok.mfor);
        return read_file("s_m.res");
    }

    // Both start at -1, so a result of 0 shows that ecresu set them itself.
    int32_t nstok = -1, numo = -1;
};

TEST_F(EndOfRun, EcresuLaysOutThe3DTablesWithoutClosingRules) {
    storage_file(3, 2, 2, false);
    const std::string text = read_back(3);
    EXPECT_EQ(nstok, 2);
    const std::string rule = std::string(10, ' ') + std::string(60, '-') + "\n";
    // The rows use the stored increment numbers 2 and 4, not the positions 1 and 2. The factors
    // are 0.5 and 1.0, and the head is enclosed by two rules.
    EXPECT_NE(text.find(rule + "          !    Incr    !    VFT    !     u    !    v    !    w    !\n" + rule +
                        "          !        2 !  0.50000E+00 !  0.10000E-02 !  0.20000E-02 !  0.30000E-02 !\n"
                        "          !        4 !  0.10000E+01 !  0.20000E-02 !  0.40000E-02 !  0.60000E-02 !\n" + rule +
                        "\n"),
              std::string::npos)
        << text;
    // The pairs are the factor and the third displacement: at the first increment 0.5 and 0.001 x
    // 1 x 3 = 0.003.
    EXPECT_NE(text.find(" VFT(1,IN) EN FONCTION DE W\n\n\n   0.50000E+00      0.30000E-02\n"), std::string::npos) << text;
    EXPECT_NE(text.find("          !  Incr  !    Sxx    !    Syy    !    Szz    !    Sxy    !    Syz    !    Sxz    !\n"),
              std::string::npos)
        << text;
    // The last stress row is followed by the next title, no rule between.
    EXPECT_NE(text.find("          !     4  !  0.30000E+02  !  0.40000E+02  !  0.50000E+02  !  0.60000E+02  !"
                        "  0.70000E+02  !  0.80000E+02  !\n1\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("          !  Incr  !   EPxx   !   EPyy   !   EPzz   !   EPxy   !   EPyz   !   EPxz   !\n"),
              std::string::npos)
        << text;
}

TEST_F(EndOfRun, EcresuOfAShortFileLaysOutTheWholeIncrementsItHolds) {
    // Three increments are announced and begun, but the third ends after its displacements, so
    // only two count as read.
    storage_file(2, 3, 3, true);
    const std::string text = read_back(2);
    EXPECT_EQ(nstok, 2);
    EXPECT_EQ(numo, 1);
    EXPECT_NE(text.find("          !      4     !  0.10000E+01 !  0.20000E-02 !  0.40000E-02 ! \n"
                        "          " + std::string(59, '-') + "\n"),
              std::string::npos)
        << text;
    // Increment 6 is the cut one. Its displacements are in the file, yet it must not get a row in
    // the tables.
    EXPECT_EQ(text.find("!      6     !"), std::string::npos) << text;
}

TEST_F(EndOfRun, EcresuWithoutStorageFileReadsNothing) {
    stok.mbin = 1; // asked, never opened
    stok.mfor = 1;
    fstok.set_ficsto("s_m.sto");
    fstok.set_ficres("s_m.res");
    read_back(2);
    EXPECT_EQ(nstok, 0);
    EXPECT_EQ(numo, 0);
    // The formatted file was asked for, but without stored data it must not even be created.
    EXPECT_FALSE(exists("s_m.res"));
    EXPECT_NE(listing().find("no storage file: formatted results file not written"), std::string::npos);
}

TEST_F(EndOfRun, EcresuRefusesAStorageFileOfAnotherModel) {
    storage_file(2, 2, 2, false);
    codl.ndim = 2;
    FArray<double> u(2), s(4), ep(4), factors(1);
    FArray<int32_t> kincr(1), knumo(1); // room for one increment only
    // The file announces two increments while the arrays and the limit passed last allow one, so
    // the call has to stop before it writes past them.
    EXPECT_EQ(exit_status_of([&] {
                  ecresu(u.view(), s.view(), ep.view(), factors.view(), kincr.view(), knumo.view(), nstok, numo, 1);
              }),
              1);
    EXPECT_NE(status_file().find("400"), std::string::npos);
}

// ------------------------------------------------------------ DEPGMS

class Depgms : public EndOfRun {
  protected:
    // The results file is opened here because depgms writes its curves there. The material has E =
    // 1000 and nu = 0.25, which the total strains checked below depend on.
    void SetUp() override {
        EndOfRun::SetUp();
        open_sequential_results();
        vprop.fill(0.0);
        vprop(2) = 1000.0; // E
        vprop(3) = 0.25;   // nu
        kprop.fill(0);
        kprop(1) = 1;
        kprop(2) = 1; // plane strain
    }
    struct Curve {
        std::string absc, ordo;
        std::vector<float> x, y;
    };
    // Reads the curves back from the framed records of the results file. Each curve takes five
    // records, of which the second holds the names, the third the number of points and the last
    // two the abscissas and ordinates.
    std::vector<Curve> curves() {
        // Unit 32 is flushed first, since curves still in the buffer would be missing from the
        // bytes read.
        io_flush(32);
        const auto records = framed_records(read_bytes("s_m.resu"));
        std::vector<Curve> out;
        // The bound r + 4 keeps the five accesses inside the list, so an incomplete group at the
        // end is not read.
        for (std::size_t r = 0; r + 4 < records.size(); r += 5) {
            Curve c;
            // The record holds 4 characters of heading, then two names of 10 characters each,
            // filled up with blanks.
            const std::string names(records[r + 1].begin(), records[r + 1].end());
            EXPECT_EQ(names.substr(0, 4), "PLAS");
            c.absc = names.substr(4, 10);
            c.ordo = names.substr(14, 10);
            // The blanks at the end are removed for the comparison. A name of blanks only becomes
            // empty, because npos + 1 wraps to 0.
            c.absc.erase(c.absc.find_last_not_of(' ') + 1);
            c.ordo.erase(c.ordo.find_last_not_of(' ') + 1);
            BigEndianReader n(records[r + 2]), x(records[r + 3]), y(records[r + 4]);
            int32_t count = 0;
            n.get_i4(count);
            c.x.resize(std::size_t(count));
            c.y.resize(std::size_t(count));
            for (int32_t i = 0; i < count; ++i) {
                x.get_r4(c.x[std::size_t(i)]);
                y.get_r4(c.y[std::size_t(i)]);
            }
            out.push_back(c);
        }
        return out;
    }
    FArray<double> vprop = FArray<double>(10);
    FArray<int32_t> kprop = FArray<int32_t>(50);
};

// P and Q of principal values.
double p_of(double a, double b, double c) { return -(a + b + c) / 3.0; }
// For (0, -50, -30) the squared differences are 2500, 400 and 900, so Q is the root of 1900, about
// 43.59. Equal values give 0.
double q_of(double a, double b, double c) {
    return std::sqrt(((a - b) * (a - b) + (b - c) * (b - c) + (a - c) * (a - c)) / 2.0);
}

TEST_F(Depgms, AllCurvesOfATwoDimensionalHistoryInTheirOrder) {
    codl.ndim = 2;
    // Two stored increments of two nodes: the curves follow the first.
    FArray<double> u{0.1, 0.2, 9.0, 9.0, 0.3, 0.4, 9.0, 9.0};
    // In 2D the components are ordered xx, yy, xy, zz. For the first node the circle has its
    // centre at -25 and the radius sqrt(15² + 20²) = 25, which gives 0 and -50 in the plane and
    // -30 from zz. The 999 values belong to the second node and must not reach a curve.
    FArray<double> s{-10.0, -40.0, 20.0, -30.0, 999.0, 999.0, 999.0, 999.0,
                     -60.0, -60.0, 0.0,  -60.0, 999.0, 999.0, 999.0, 999.0};
    FArray<double> ep{0.001, -0.002, 0.0, 0.0005, 9.0, 9.0, 9.0, 9.0, 0.002, -0.004, 0.0, 0.001, 9.0, 9.0, 9.0, 9.0};
    FArray<double> vft{0.5, 1.0};
    // The counts are the stored increments, then the nodes. The last argument, 99, asks for the
    // whole set of curves, whereas 11 gives one curve in the 3D test.
    depgms(u.view(), vft.view(), s.view(), ep.view(), vprop.view(), kprop.view(), 2, 2, 99);
    const std::vector<Curve> c = curves();
    const std::vector<std::pair<std::string, std::string>> names = {
        {"U", "VFT"},        {"V", "VFT"},        {"U", "Sxx"},        {"V", "Syy"},
        {"U", "Q"},          {"V", "Q"},          {"P", "Q"},          {"P", "Q/P"},
        {"EPSP1", "Q"},      {"EPSP2", "Q"},      {"EPSP3", "Q"},      {"EPSP1", "EPSVOLPLAS"},
        {"EPSP2", "EPSVOLPLAS"}, {"EPSP3", "EPSVOLPLAS"}, {"EPS1", "SIG1"}, {"EPS2", "SIG2"},
        {"EPS3", "SIG3"},    {"EPS1", "EPSVOL"},  {"EPS2", "EPSVOL"},  {"EPS3", "EPSVOL"},
        {"EPS1", "EPSVOLPLAS"}, {"EPS2", "EPSVOLPLAS"}, {"EPS3", "EPSVOLPLAS"}, {"EPSVOL", "EPSDEV"}};
    ASSERT_EQ(c.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(c[i].absc, names[i].first) << i;
        EXPECT_EQ(c[i].ordo, names[i].second) << i;
    }
    // The origin, then the first node's values only.
    EXPECT_EQ(c[0].x, (std::vector<float>{0.0f, 0.1f, 0.3f}));
    EXPECT_EQ(c[0].y, (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(c[3].y, (std::vector<float>{0.0f, -40.0f, -60.0f}));
    // Principal stresses (0, -50, -30) and (-60, -60, -60).
    ASSERT_EQ(c[6].x.size(), 2u);
    EXPECT_NEAR(c[6].x[0], p_of(0, -50, -30), 1e-5);
    EXPECT_NEAR(c[6].y[0], q_of(0, -50, -30), 1e-5);
    // The second increment is hydrostatic at -60, so P is 60, compression being positive, and Q
    // vanishes.
    EXPECT_NEAR(c[6].x[1], 60.0, 1e-5);
    EXPECT_NEAR(c[6].y[1], 0.0, 1e-5);
    EXPECT_EQ(c[14].y, (std::vector<float>{0.0f, 0.0f, -60.0f})); // SIG1
    EXPECT_EQ(c[16].y, (std::vector<float>{0.0f, -30.0f, -60.0f})); // SIG3 is zz
    // The plastic volume change, the negated sum of the normal components.
    EXPECT_NEAR(c[11].y[1], 0.0005, 1e-9);
    // Total strains: the elastic strains of plane strain plus the plastic
    // ones; their first principal value at the first increment.
    const double exx = -10.0 / 800 + 0.25 / 1000 * 80 + 0.001, eyy = -40.0 / 800 + 0.02 - 0.002, exy = 20.0 / 800;
    // The 800 is E / (1 + nu), so sxy / 800 is the tensor shear strain and not its double. With
    // exx = 0.0085, eyy = -0.032 and exy = 0.025 the first principal strain is about 0.0204.
    const double e1 = (exx + eyy) / 2 + std::sqrt((exx - eyy) * (exx - eyy) / 4 + exy * exy);
    EXPECT_NEAR(c[14].x[1], e1, 1e-7);
    EXPECT_NE(screen().find("     Passage dans le module de stockage DEPGMS\n     Fin du module de stockage DEPGMS\n"),
              std::string::npos)
        << screen();
}

TEST_F(Depgms, ThreeDimensionalStressesUseTheFullTensor) {
    codl.ndim = 3;
    FArray<double> u{0.1, 0.2, 0.3};
    // The 3D order is xx, yy, zz, xy, yz, xz. The 5 is the yz shear between two normal stresses of
    // -20, which splits them into -15 and -25 while xx stays at -10.
    FArray<double> s{-10.0, -20.0, -20.0, 0.0, 5.0, 0.0}, ep(6), vft{1.0};
    ep.fill(0.0);
    depgms(u.view(), vft.view(), s.view(), ep.view(), vprop.view(), kprop.view(), 1, 1, 11);
    const std::vector<Curve> c = curves();
    ASSERT_EQ(c.size(), 1u);
    // Principal values -10, -15, -25.
    EXPECT_NEAR(c[0].x[0], p_of(-10, -15, -25), 1e-5);
    EXPECT_NEAR(c[0].y[0], q_of(-10, -15, -25), 1e-5);
}

TEST_F(Depgms, NoStoredIncrementGivesTheOriginAlone) {
    codl.ndim = 2;
    FArray<double> none(1);
    depgms(none.view(), none.view(), none.view(), none.view(), vprop.view(), kprop.view(), 0, 1, 99);
    const std::vector<Curve> c = curves();
    // Of the 24 curves of a full history, P-Q and P-Q/P do not start from the origin, so they
    // vanish when there is no increment. The other 22 keep their single point.
    EXPECT_EQ(c.size(), 22u); // curves 11 and 12 have no point
    for (const Curve &k : c) EXPECT_EQ(k.x, std::vector<float>{0.0f});
}

// ------------------------------------------------------------ Gauss points

TEST_F(EndOfRun, GaussPointFileIn3DContinuesEachValueLine) {
    codl.ndim = 3;
    elem.nelt = 2;
    FArray<std::string> ktype{"MTH8    ", "MTH8    "};
    // The scratch file is opened on the unit held in stok.gau. Its records are written by hand
    // below in the order in which ecripg reads them.
    fictrv(2, stok.gau);
    BigEndianWriter w;
    // The first record of an element is its number of integration points, which tells how many
    // coordinate records follow.
    w.put_i4(1);
    io_write_record(stok.gau, w.bytes());
    // The four records are the coordinates of the point, its stresses, its total strains and a
    // third tensor, each tensor having six components in 3D.
    for (const std::vector<double> &values : {std::vector<double>{1.0, 2.0, 3.0}, {1, 2, 3, 4, 5, 6},
                                              {-1, -2, -3, -4, -5, -6}, {0.5, 0, 0, 0, 0, 0.25}}) {
        w.clear();
        for (double v : values) w.put_r8(v);
        io_write_record(stok.gau, w.bytes());
    }
    fstok.set_ficgau("s_m.gau");
    // The element written is number 2 at position 1 of the list, so the text must name element 2
    // and not the position.
    FArray<int32_t> knelm{2};
    ecripg(knelm.view(), 1, ktype.view(), 1);
    const std::string text = read_file("s_m.gau");
    EXPECT_NE(text.find("elements finis tridimensionnels"), std::string::npos) << text;
    EXPECT_EQ(text.find("   1    \n"), text.rfind("   1    \n")); // the three-point diagram once
    EXPECT_NE(text.find(" POINT D INTEGRATION No       1 (X,Y,Z)=  0.10000000E+01  0.20000000E+01  0.30000000E+01\n"),
              std::string::npos)
        << text;
    // A line takes four values after the element, point and increment numbers. The fifth and sixth
    // components continue on a line of their own.
    EXPECT_NE(text.find("  CONTRAINTES  # elt      2 # point       1 # incr.       1 #    0.10000000E+01    "
                        "0.20000000E+01    0.30000000E+01    0.40000000E+01\n"
                        "    0.50000000E+01    0.60000000E+01\n"
                        "  DEF. TOTALES # elt      2 # point       1 # incr.       1 #   -0.10000000E+01   "),
              std::string::npos)
        << text;
}

TEST_F(EndOfRun, GaussPointFileTakesElementsOfManyPoints) {
    // 160 points: more than a fixed table of 300 coordinates holds in 2D.
    codl.ndim = 2;
    elem.nelt = 1;
    FArray<std::string> ktype{"MBQ8    "};
    constexpr int32_t npg = 160;
    fictrv(2, stok.gau);
    BigEndianWriter w;
    w.put_i4(npg);
    io_write_record(stok.gau, w.bytes());
    for (int32_t k = 1; k <= npg; ++k) {
        w.clear();
        // Point k lies at (k, -k), so the last line must show 160 and -160. Coordinates stored in
        // too small a table would be lost or replaced there.
        w.put_r8(k);
        w.put_r8(-k);
        io_write_record(stok.gau, w.bytes());
    }
    // Three records of 4 values per point follow the coordinates, one for each tensor. Their
    // values do not matter here and are zero.
    for (int32_t b = 0; b < 3; ++b) {
        w.clear();
        for (int32_t i = 1; i <= 4 * npg; ++i) w.put_r8(0.0);
        io_write_record(stok.gau, w.bytes());
    }
    fstok.set_ficgau("s_m.gau");
    FArray<int32_t> knelm{1};
    ecripg(knelm.view(), 1, ktype.view(), 1);
    EXPECT_NE(read_file("s_m.gau").find(" POINT D INTEGRATION No     160 (X,Y)=  0.16000000E+03 -0.16000000E+03\n"),
              std::string::npos);
}

// ------------------------------------------------------------ stress jumps

TEST_F(EndOfRun, CalerrTakesEveryElementAroundANode) {
    // 120 two-node elements around node 1; the last one gives another sxx.
    constexpr int32_t n = 120;
    codl.ndim = 2;
    // Node 1 is shared by all elements and each element brings one outer node, which makes n + 1
    // nodes.
    codl.nnt = n + 1;
    elem.nelt = n;
    cont.nsig = 8;
    model::knte.allocate(2 * n);
    model::kpnte.allocate(n + 1);
    model::kpgre.allocate(n);
    FArray<double> stresses(8 * n);
    for (int32_t e = 1; e <= n; ++e) {
        // Element e has its two nodes at places 2e - 1 and 2e of knte, the first being the common
        // node.
        model::kpnte(e) = 2 * e - 1;
        model::knte(2 * e - 1) = 1;
        model::knte(2 * e) = e + 1;
        model::kpgre(e) = 1;
        for (int32_t i = 1; i <= 8; ++i) stresses(8 * (e - 1) + i) = 1.0;
    }
    // The entry after the last element closes the list, so that the node count of element 120 is
    // 241 - 239 = 2.
    model::kpnte(n + 1) = 2 * n + 1;
    // The differing value is given to the last element, so a search that ended after a fixed
    // number of neighbours would not find the jump.
    stresses(8 * (n - 1) + 1) = 3.0;
    calerr(stresses.view(), 0.5, 1);
    // Only node 1 may be listed. The outer nodes belong to one element each and so have no
    // neighbour to differ from.
    EXPECT_NE(listing().find("AUX NOEUDS SUIVANTS :\n\n\n\n\n          1\n"), std::string::npos) << listing();
}

} // namespace
} // namespace voran
