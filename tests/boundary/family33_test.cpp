// Family 33 (FS special elements): the group reader prel33 with the packed
// matrices it reads, names or generates and the right-hand sides, its
// refusals, and the element routine elem33 (rows of the kernel's node,
// scaling by the type letter, part letters, incident field).
#include "tests/boundary/kernel_fixture.hpp"

#include "boundary/boundary_elements.hpp"
#include "kernel/fortio/units.hpp"
#include "records/kernel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran::testing {
namespace {

class Family33 : public KernelSandbox {
  protected:
    FArray<int32_t> knte, kpnte, kpgre, ktrav, gkprop = FArray<int32_t>(50);
    FArray<std::string> ktype;
    FArray<double> gvprop = FArray<double>(700);

    // The elements of group 1 (types and node counts given), then one FB2S
    // element of group 2; node k of element e is 10 e + k.
    void model(const std::vector<std::string> &types, int32_t nodes, int32_t ndim = 2,
               const std::vector<int32_t> &counts = {}) {
        const int32_t n = static_cast<int32_t>(types.size()) + 1;
        elem.nelt = n;
        ktype.allocate(n);
        kpgre.allocate(n);
        kpnte.allocate(n + 1);
        ktrav.allocate(n);
        std::vector<int32_t> list;
        kpnte(1) = 1;
        for (int32_t e = 1; e <= n; ++e) {
            ktype(e) = e < n ? types[e - 1] : std::string("FB2S   2");
            kpgre(e) = e < n ? 1 : 2;
            const int32_t m = e < n ? (counts.empty() ? nodes : counts[e - 1]) : 2;
            for (int32_t k = 1; k <= m; ++k) list.push_back(10 * e + k);
            kpnte(e + 1) = kpnte(e) + m;
        }
        knte.allocate(static_cast<int64_t>(list.size()));
        for (std::size_t k = 0; k < list.size(); ++k) knte(static_cast<int64_t>(k) + 1) = list[k];
        codl.ndim = ndim;
        gkprop.fill(0);
        gvprop.fill(0.0);
    }
    void read(const std::string &record, int32_t mexe = 0) {
        data(record);
        esexe.mexe = mexe;
        GroupReaderCall c;
        c.g = 1;
        c.knte = &knte;
        c.kpnte = &kpnte;
        c.ktype = &ktype;
        c.kpgre = &kpgre;
        c.kprop = gkprop.view();
        c.vprop = gvprop.view();
        c.ktrav = &ktrav;
        prel33(c);
    }
    // The reals of the first record of a unit.
    std::vector<double> record(int32_t unit) {
        std::vector<unsigned char> bytes;
        io_rewind(unit);
        EXPECT_EQ(io_read_record(unit, bytes), IO_OK);
        std::vector<double> v(bytes.size() / 8);
        BigEndianReader r(bytes);
        for (double &x : v) r.get_r8(x);
        return v;
    }
    void write_values(const std::string &name, const std::vector<double> &v) {
        IoOpenSpec spec;
        spec.name = name;
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(30, spec), IO_OK);
        BigEndianWriter w;
        for (double x : v) w.put_r8(x);
        ASSERT_EQ(io_write_record(30, w.bytes()), IO_OK);
        io_close(30);
    }
    static void expect_values(const std::vector<double> &got, const std::vector<double> &want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-15) << k;
    }
};

TEST_F(Family33, MatricesReadNamedOrGenerated) {
    // Two nodes, two degrees each: the 10 packed values over three lines.
    model({"FS2K    ", "FS2K    "}, 2);
    read(" 0 5\n 1. 2. 3.\n 4. 5. 6. 7.\n 8. 9. 10.\n");
    EXPECT_EQ(rgdt.nnel, 2);
    EXPECT_EQ(codl.ndln, 2);
    EXPECT_EQ(rgdt.ndle, 4);
    EXPECT_EQ(gkprop(1), 0);
    EXPECT_EQ(gkprop(3), -1) << "an unknown transfer code: no matrix";
    expect_values(record(gkprop(2)), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // A named file (element matrix) and a transfer matrix of two linear
    // sub-elements on a 3-node element with one degree per node.
    write_values("k.bin", {1, 2, 3, 4, 5, 6, 7});
    model({"FS1R    "}, 3);
    read(" 1 2\nk.bin\n 2 2 1.\n 1 2 2 3\n");
    expect_values(record(gkprop(2)), {1, 2, 3, 4, 5, 6, 7});
    expect_values(record(gkprop(3)), {1.0 / 3, 1.0 / 6, 2.0 / 3, 0.0, 1.0 / 6, 1.0 / 3});
    // Quadratic sub-element: DL x the products of the quadratic shapes.
    double rm[9];
    pass2(15.0, 3, FView<double>(rm, 9));
    const double want[9] = {2, -0.5, 1, -0.5, 2, 1, 1, 1, 8};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(rm[k], want[k], 1e-14) << k;
    pass2(2.0, 1, FView<double>(rm, 9));
    EXPECT_EQ(rm[0], 0.0);
    // A large group is read whole: 100 nodes of one degree, 5050 values.
    model({"FS1K    "}, 100);
    std::string values;
    for (int k = 1; k <= 5050; ++k) values += " " + std::to_string(k) + (k % 10 == 0 ? ".\n" : ".");
    read(" 0 3\n" + values);
    const std::vector<double> big = record(gkprop(2));
    ASSERT_EQ(big.size(), 5050u);
    EXPECT_EQ(big.back(), 5050.0);
}

TEST_F(Family33, SubElementTableLimits) {
    // NE x NN = 1000 is read; 1001 stops; NN above 3 and local nodes outside
    // the element are refused with the group.
    model({"FS1K    "}, 3);
    std::string table;
    for (int k = 0; k < 1000; ++k) table += (k % 2 == 0 ? " 1" : " 2");
    read(" 3 2\n 500 2 1.\n" + table + "\n");
    EXPECT_GT(gkprop(3), 0);
    const auto stop_for = [&](const std::string &data) { return stop_of([&] { read(data); }); };
    Stop s = stop_for(" 3 2\n 1001 1 1.\n");
    expect_stop(s);
    EXPECT_NE(s.listing.find("* * *  Nombre de sous elements lus  * * *"), std::string::npos);
    EXPECT_EQ(s.errors, "STOP PREL33\n");
    s = stop_for(" 3 2\n 1 4 1.\n 1 2 3 1\n");
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.listing.find("NN"), std::string::npos) << s.listing;
    s = stop_for(" 3 2\n 1 2 1.\n 1 4\n");
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.listing.find("KTRAV"), std::string::npos) << s.listing;
}

TEST_F(Family33, RefusedGroups) {
    // A named file too short for the matrix names the file.
    write_values("short.bin", {1, 2});
    model({"FS1K    "}, 2);
    Stop s = stop_of([&] { read(" 1 3\nshort.bin\n"); });
    expect_stop(s);
    EXPECT_NE(s.listing.find("short.bin"), std::string::npos) << s.listing;
    // Character 3 not a digit; type letters that differ within the group.
    model({"FS K    "}, 2);
    s = stop_of([&] { read(" 3 3\n"); });
    EXPECT_NE(s.listing.find("ELEMENT      1 DE TYPE FS K     : LE CARACTERE 3 N EST PAS UN CHIFFRE"),
              std::string::npos)
        << s.listing;
    model({"FS1K    ", "FS1F    "}, 2);
    s = stop_of([&] { read(" 0 0\n 1. 2.\n"); });
    EXPECT_NE(s.listing.find("ELEMENT      1 DE TYPE FS1K     : LETTRE DE TYPE DIFFERENTE"), std::string::npos)
        << s.listing;
    // An unknown type letter.
    model({"FS1X    "}, 2);
    s = stop_of([&] { read(" 3 3\n"); });
    EXPECT_NE(s.listing.find("Le type d element FS1X                   n est pas disponible dans VORAN-GRMT"),
              std::string::npos)
        << s.listing;
    // F groups: a kernel type the tables do not know, an unknown source
    // model, a source description beyond the group's property row.
    model({"FS2F    "}, 2);
    for (const char *d : {"500 1\n", "13 1\n"}) {
        s = stop_of([&] { read(d); });
        EXPECT_EQ(s.status, 1) << d;
        EXPECT_NE(s.listing.find("IMOD"), std::string::npos) << s.listing;
    }
    s = stop_of([&] { read("31 1 1.2 340.\n 7\n"); });
    EXPECT_NE(s.listing.find("Le modele de generation de second membre numero   7 n'est pas disponible"),
              std::string::npos)
        << s.listing;
    // Point sources whose reals reach the slots that the assembly gives the
    // kernel group (after 3 NCM / 4 = 150): 2 + 3 x 50 = 152 reals.  The
    // acoustic kernel reads the model and the number of sources, whatever
    // the element's degrees per node.
    for (const char *d : {"31 1 1.2 340.\n 1 300\n", "31 1 1.2 340.\n 1 50\n"}) {
        s = stop_of([&] { read(d); });
        EXPECT_EQ(s.status, 1) << d;
        EXPECT_NE(s.listing.find("LES REELS DE LA SOURCE DEPASSENT LES   150 PLACES LAISSEES PAR LE GROUPE DE NOYAUX"),
                  std::string::npos)
            << s.listing;
        EXPECT_NE(s.listing.find("READING PROPERTIES OF GROUP:       1"), std::string::npos) << s.listing;
    }
    // 49 sources, 149 reals, fit.
    std::string sources = "31 1 1.2 340.\n 1 49";
    for (int k = 1; k <= 147; ++k) sources += " 1.";
    read(sources + "\n");
    EXPECT_EQ(gkprop(4), 49);
    // A wave kind the elastodynamic kernels do not know; in 3D a zero
    // polarisation vector.
    s = stop_of([&] { read("11 1 1. 2.5 0.25\n 2 5 1. 30.\n"); });
    EXPECT_EQ(s.errors, "STOP  ERREUR DE DONNEES ( PREL33 )\n");
    model({"FS2F    "}, 1, 3);
    s = stop_of([&] { read("12 1. 2.5 0.25\n 2 2 0.5 1. 2. 2. 0. 0. 0.\n"); });
    EXPECT_NE(s.listing.find("Le vecteur polarisation de l'onde incidente est nul"), std::string::npos) << s.listing;
    EXPECT_EQ(s.errors, "STOP  ERREUR DE DONNEES ( PREL33 )\n");
    // Elements that do not share the group's node count or degrees per node.
    model({"FS2K    ", "FS2K    "}, 0, 2, {2, 3});
    s = stop_of([&] { read(" 3 3\n"); });
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.listing.find("ELEMENT      1 DE TYPE FS2K     :  2 NOEUDS DE 2 DDL AU LIEU DES  3 NOEUDS DE 2 DDL DU GROUPE"),
              std::string::npos)
        << s.listing;
    model({"FS2K    ", "FS1K    "}, 2);
    s = stop_of([&] { read(" 3 3\n"); });
    EXPECT_NE(s.listing.find("ELEMENT      2 DE TYPE FS1K     :  2 NOEUDS DE 1 DDL AU LIEU DES  2 NOEUDS DE 2 DDL DU GROUPE"),
              std::string::npos)
        << s.listing;
}

// The elastic constants of an incident field's kernel, refused as the group
// is read naming the group and the value (status 1001); 0.5 stays for the
// static kernels only.
TEST_F(Family33, ElasticConstantsOfTheKernelOutOfRangeAreRefused) {
    struct Case {
        int32_t ndim;
        const char *record, *text;
    };
    for (const Case &k : {Case{2, "11 1 1. -2.5 0.25\n", "YOUNG = -2.50000E+00"},
                          Case{2, "11 1 1. 2.5 0.5\n", "NU = 5.00000E-01"},
                          Case{3, "12 1. 2.5 -1.5\n", "NU = -1.50000E+00"}}) {
        model({"FS2F    "}, 1, k.ndim);
        const Stop s = stop_of([&] { read(k.record); });
        EXPECT_EQ(s.status, 1) << k.record;
        EXPECT_EQ(status_file(), " 1001\n") << k.record;
        EXPECT_NE(s.screen.find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << s.screen;
        EXPECT_NE(s.screen.find(std::string(" **** ") + k.text + " incorrect value ****"), std::string::npos)
            << k.record << "\n"
            << s.screen;
    }
}

TEST_F(Family33, RightHandSideGroups) {
    // Given values: NDLE = 4 reals on one scratch record.
    model({"FS2F    "}, 2);
    read(" 0 0\n 1. 2. 3. 4.\n");
    EXPECT_EQ(gkprop(1), 0);
    expect_values(record(gkprop(2)), {1, 2, 3, 4});
    // A kernel of type 31 with a plane wave: the kernel record, the source
    // model and its two reals; the print names the wave.
    model({"FS1F    "}, 1);
    read("31 1 1.2 340.\n 2 2.5 0.\n", 1);
    EXPECT_EQ(gkprop(1), 31);
    EXPECT_EQ(gkprop(2), 1);
    EXPECT_EQ(gkprop(3), 2);
    EXPECT_EQ(gvprop(2), 340.0);
    EXPECT_EQ(gvprop(3), 2.5);
    EXPECT_EQ(gvprop(4), 0.0);
    const std::string l = listing();
    EXPECT_NE(l.find("GROUPE D ELEMENTS N0 :  1  ( ELEMENTS SPECIAUX D'EQUATIONS INTEGRALES )"), std::string::npos);
    EXPECT_NE(l.find("CALCUL EN PROBLEME PLAN"), std::string::npos) << l;
    EXPECT_NE(l.find("ONDE PLANE INCIDENTE :"), std::string::npos) << l;
    // 3D, type 12, one degree a node: the source record holds the model
    // and the wave kind as for three degrees (the kernel reads both), then
    // for an S wave the amplitude, the propagation and the polarisation.
    for (const char *type : {"FS1F    ", "FS3F    "}) {
        model({type}, 1, 3);
        read("12 1. 2.5 0.25\n 2 2 0.5 1. 0. 0. 0. 1. 0.\n");
        EXPECT_EQ(gkprop(2), 2) << type;
        EXPECT_EQ(gkprop(3), 2) << type;
        EXPECT_EQ(gvprop(4), 0.5) << type;
        EXPECT_EQ(gvprop(9), 1.0) << type;
        EXPECT_EQ(gvprop(10), 0.0) << type;
    }
}

// The incident S wave of a type-12 F group of one degree a node, at one
// singular point y: the displacement A p exp(i k_S d . y) (rho = 1, mu =
// E / (2 (1 + nu)) = 1, so k_S = omega), weighted by the point's force
// components; real parts for option 6, imaginary parts for 65.  Read
// without its wave kind, the group's incident field was 0.
TEST_F(Family33, IncidentWaveOfAGroupOfOneDegreeANode) {
    model({"FS1F    "}, 1, 3);
    read("12 1. 2.5 0.25\n 2 2 0.5 0.6 0.8 0. 0. 0. 1.\n");
    FArray<double> vcore(40), vdle(3), vke(18), vfe(3);
    FArray<int32_t> kloce(10);
    dynf.f = 0.3;
    const double omega = 2.0 * 3.141592653589793 * 0.3;
    const double y[3] = {0.4, -0.7, 1.1}, f[3] = {0.0, 0.0, 2.0};
    for (int32_t icod : {6, 65}) {
        eletyp.name = "FS1F    ";
        rgdt = Rgdt{icod, 1, 1};
        rgny.ndly = 3;
        rgny.nps = 1;
        elem.nnel = 1;
        noya.nnny = 4;
        noya.noya6 = 3 * elem.ncm / 4;
        for (int32_t k = 1; k <= 3; ++k) {
            vcore(3 + k) = y[k - 1];
            gvprop(noya.noya6 + k) = f[k - 1];
        }
        vfe.fill(-7.0);
        ElementCall c;
        c.kprop = gkprop.view();
        c.vprel = gvprop.view();
        c.vcore = vcore.view();
        c.kloce = kloce.view();
        c.vdle = vdle.view();
        c.vke = vke.view();
        c.vfe = vfe.view();
        c.icod = icod;
        c.type = eletyp.name;
        elem33(c);
        const double phase = omega * (0.6 * y[0] + 0.8 * y[1]);
        const double want = 2.0 * 0.5 * (icod == 6 ? std::cos(phase) : std::sin(phase));
        EXPECT_NEAR(vfe(1), 0.0, 1e-15) << icod;
        EXPECT_NEAR(vfe(2), 0.0, 1e-15) << icod;
        EXPECT_NEAR(vfe(3), want, 1e-14) << icod;
        EXPECT_GT(std::abs(want), 0.1);
    }
}

class Family33Element : public Family33 {
  protected:
    FArray<double> vcore = FArray<double>(40), vdle = FArray<double>(6), vke = FArray<double>(2 * 2 * 6),
                   vfe = FArray<double>(3);
    FArray<int32_t> kloce = FArray<int32_t>(2 * 6 + 3);

    // A 3-node element of two degrees per node (NDLE 6), NDLY 2, whose
    // node `kernel_node` is the current kernel's singular point.
    ElementCall element(int32_t icod, const std::string &type, int32_t kernel_node) {
        eletyp.name = type;
        rgdt = Rgdt{icod, 3, 6};
        rgny.ndly = 2;
        rgny.nps = 1;
        codl.ndim = 2;
        codl.ndln = 2;
        elem.nnel = 3;
        noya.nnny = 4;
        kloce.fill(0);
        if (kernel_node > 0) kloce(12 + kernel_node) = 1;
        vke.fill(-7.0);
        vfe.fill(-7.0);
        ElementCall c;
        c.kprop = gkprop.view();
        c.vprel = gvprop.view();
        c.vcore = vcore.view();
        c.kloce = kloce.view();
        c.vdle = vdle.view();
        c.vke = vke.view();
        c.vfe = vfe.view();
        c.icod = icod;
        c.type = type;
        return c;
    }
    // The element matrix A(i, j) = 10 i + j and the transfer matrix B(i, j) = i + j, packed.
    void matrices() {
        std::vector<double> a, b;
        for (int j = 1; j <= 6; ++j)
            for (int i = 1; i <= j; ++i) {
                a.push_back(10.0 * std::min(i, j) + std::max(i, j));
                b.push_back(i + j);
            }
        write_values("a.bin", a);
        write_values("b.bin", b);
        model({"FS2K    "}, 3);
        read(" 1 1\na.bin\nb.bin\n");
    }
};

TEST_F(Family33Element, RowsOfTheKernelNodeScaledByTheTypeLetter) {
    matrices();
    const auto a = [](int i, int j) { return 10.0 * std::min(i, j) + std::max(i, j); };
    dynf.f = 1.0;
    const struct {
        char letter;
        double factor;
    } letters[] = {{'K', 1.0}, {'R', 1.0}, {'M', -39.47841760435743}, {'A', 6.283185307179586}};
    for (const auto &l : letters) {
        const std::string type = std::string("FS2") + l.letter + "    ";
        ElementCall c = element(l.letter == 'A' ? 25 : 2, type, 2);
        elem33(c);
        for (int r = 1; r <= 2; ++r)
            for (int j = 1; j <= 6; ++j) {
                EXPECT_NEAR(vke((r - 1) * 6 + j), l.factor * a(2 + r, j), 1e-12) << l.letter << r << j;
                EXPECT_EQ(vke(12 + (r - 1) * 6 + j), 2.0 + r + j) << "transfer rows are not scaled";
            }
        EXPECT_EQ(rgny.kdly, 3);
    }
    // Which passes a letter takes: R and M only the real one, A only the
    // imaginary one; part letter R skips option 25, I skips option 2.
    const struct {
        const char *type;
        int32_t icod;
        bool writes;
    } passes[] = {{"FS2K    ", 25, true}, {"FS2R    ", 25, false}, {"FS2M    ", 21, true}, {"FS2M    ", 25, false},
                  {"FS2A    ", 2, false}, {"FS2KR   ", 25, false}, {"FS2KI   ", 2, false}, {"FS2KI   ", 26, true}};
    for (const auto &p : passes) {
        ElementCall c = element(p.icod, p.type, 1);
        elem33(c);
        EXPECT_EQ(vke(1) != -7.0, p.writes) << p.type << " " << p.icod;
    }
    // No node of the element is a kernel point: both matrices are 0.
    ElementCall c = element(2, "FS2K    ", 0);
    elem33(c);
    for (int k = 1; k <= 24; ++k) EXPECT_EQ(vke(k), 0.0);
    // No element matrix: matrix 1 stays 0, matrix 2 holds the transfer rows.
    gkprop(2) = -1;
    c = element(2, "FS2K    ", 3);
    elem33(c);
    EXPECT_EQ(vke(1), 0.0);
    EXPECT_EQ(vke(13), 5.0 + 1.0);
    // The kernel's rows beyond the element's degrees stop the run.
    gkprop(2) = gkprop(3);
    c = element(2, "FS2K    ", 3);
    rgny.ndly = 3;
    expect_stop(stop_of([&] { elem33(c); }));
}

TEST_F(Family33Element, RightHandSidesAndOtherOptions) {
    // Given values: the components of the kernel node.
    model({"FS2F    "}, 3);
    read(" 0 0\n 1. 2. 3. 4. 5. 6.\n");
    ElementCall c = element(2, "FS2F    ", 3);
    elem33(c);
    EXPECT_EQ(vfe(1), 5.0);
    EXPECT_EQ(vfe(2), 6.0);
    c = element(21, "FS2F    ", 3);
    elem33(c);
    EXPECT_EQ(vfe(1), -7.0) << "only options 2 and 25";
    // The incident field of a type-31 kernel: a plane wave along x at one
    // singular point (x, 0): F A cos(kx) and F A sin(kx).
    model({"FS1F    "}, 1);
    read("31 1 1.2 340.\n 2 2.5 0.\n");
    dynf.f = 100.0;
    const double k = 2.0 * 3.141592653589793 * 100.0 / 340.0, x = 0.7;
    noya.noya6 = 3 * elem.ncm / 4;
    gvprop(noya.noya6 + 1) = 3.0;
    for (int32_t icod : {6, 65}) {
        c = element(icod, "FS1F    ", 0);
        rgny.ndly = 1;
        codl.ndim = 2;
        vcore(2 * 3 + 1) = x;
        vcore(2 * 3 + 2) = 0.0;
        elem33(c);
        EXPECT_NEAR(vfe(1), 3.0 * 2.5 * (icod == 6 ? std::cos(k * x) : std::sin(k * x)), 1e-12) << icod;
        EXPECT_EQ(rgny.ical, icod == 6 ? 4 : 41);
    }
    // Option 3 clears the normal; option 60 does nothing; option 7 stops.
    c = element(3, "FS1F    ", 0);
    vdle.fill(1.0);
    elem33(c);
    EXPECT_EQ(vdle(1), 0.0);
    EXPECT_EQ(vdle(2), 0.0);
    c = element(60, "FS1F    ", 0);
    elem33(c);
    EXPECT_EQ(vfe(1), -7.0);
    c = element(7, "FS1F    ", 0);
    const Stop s = stop_of([&] { elem33(c); });
    expect_stop(s);
    EXPECT_EQ(s.listing, "\n\n     VALEUR DE ICOD NON ENCORE PREVUE , ICOD =  7\n     SOUS PROGRAMME ELEM33\n");
}

} // namespace
} // namespace voran::testing
