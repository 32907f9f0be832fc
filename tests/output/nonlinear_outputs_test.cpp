// The per-increment writers and end-of-run outputs of the non-linear modules
// fed with the stresses of a LINE run over a distorted MBQ8 patch under a
// uniform stress, and with synthetic state vectors.
#include "output/nonlinear_outputs.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/text.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "output/increment_passes.hpp"
#include "tests/output/line_patch_fixture.hpp"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::PatchOutputs;

std::vector<int32_t> ints_of(const std::vector<unsigned char> &record) {
    BigEndianReader r(record);
    std::vector<int32_t> v(record.size() / 4);
    for (int32_t &x : v) r.get_i4(x);
    return v;
}

std::vector<double> reals_of(const std::vector<unsigned char> &record) {
    BigEndianReader r(record);
    std::vector<double> v(record.size() / 8);
    for (double &x : v) r.get_r8(x);
    return v;
}

// ------------------------------------------------------------ stress jumps

TEST_F(PatchOutputs, CalerrFindsNoJumpInTheUniformStresses) {
    calerr(a.vcoel, 0.01, 2);
    EXPECT_NE(listing().find("\n" + std::string(15, ' ') +
                             "LES SAUTS DE CONTRAINTES SONT ADMISSIBLES SUR L ENSEMBLE DU MAILLAGE\n"),
              std::string::npos)
        << listing();
}

TEST_F(PatchOutputs, CalerrListsExactlyTheNodesWithASeededJump) {
    // Node 5 (the centre, four elements): element 1 gives more syy; node 12
    // (elements 1 and 2): element 2 more sxy; node 11 (elements 1 and 3):
    // element 1 gives sxy = -2 against 2, a jump of 4 / |-2|; node 1
    // belongs to element 1 alone, so its different value is no jump.
    vcoel(2 * 4 + 2) += 10.0;      // element 1, third node (5)
    vcoel(c + 4 * 4 + 3) = 3.0;    // element 2, fifth node (12)
    vcoel(5 * 4 + 3) = -2.0;       // element 1, sixth node (11)
    vcoel(1) = 99.0;               // element 1, first node (1)
    const int32_t ncomp = cont.ncomp;
    calerr(a.vcoel, 0.01, 2);
    const std::string text = listing();
    EXPECT_NE(text.find("LES SAUTS DE CONTRAINTES NE SONT PAS ADMISSIBLES AUX NOEUDS SUIVANTS :\n\n\n\n\n"
                        "          5         11         12\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("          NOEUD                    SAUT DE CONTRAINTES Sxx, Syy, Sxy, Szz\n"
                        "               5      0.00000E+00      0.23529E+00      0.00000E+00      0.00000E+00\n"
                        "              11      0.00000E+00      0.00000E+00      0.20000E+01      0.00000E+00\n"
                        "              12      0.00000E+00      0.00000E+00      0.50000E+00      0.00000E+00\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(cont.ncomp, ncomp);

    // MERR 1: the list without the table.
    const std::size_t mark = listing().size();
    calerr(a.vcoel, 0.01, 1);
    EXPECT_EQ(listing().find("SAUT DE CONTRAINTES Sxx", mark), std::string::npos);
}

TEST(Extrem, SmallestAndLargestInOnePass) {
    FArray<double> v{2.0, -1.0, 3.0, 0.5};
    double lo = 0, hi = 0;
    extrem(v.view(), lo, hi, 4);
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(hi, 3.0);
    extrem(v.view(), lo, hi, 0);
    EXPECT_EQ(lo, 2.0);
    EXPECT_EQ(hi, 2.0);
}

// ------------------------------------------------------------ mesh integrals

TEST_F(PatchOutputs, HomperIntegratesOverTheDistortedPatchExactly) {
    point_stresses();
    const MeshIntegrals m = mesh_integrals(a, a.vcoel);
    const double area = patch_area();
    EXPECT_NEAR(m.measure / area, 1.0, 1e-12) << m.measure << " " << area;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(m.stresses[i], sigma[i] * area, 1e-10 * std::fabs(sigma[i] * area)) << i;
        EXPECT_NEAR(m.strains[i], epsilon[i] * area, 1e-10 * std::fabs(epsilon[i] * area) + 1e-15) << i;
    }

    homper(a, a.vcoel);
    const std::string text = listing();
    EXPECT_NE(text.find(std::string(22, '-') + "   SORTIES SPECIFIQUES MOT CLE HPE  " + std::string(22, '-') + "\n"),
              std::string::npos)
        << text;
    // The outline of the patch is the square of side 2.
    const std::string label = " SURFACE TOTALE DU MAILLAGE";
    const std::size_t at = text.find(label);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NEAR(std::stod(text.substr(at + label.size())), 4.0, 1e-12);
    EXPECT_NE(text.find(" MOYENNE DES CONTRAINTES SXX,SYY,SXY,SZZ\n"
                        "      0.325000E+02      0.425000E+02      0.200000E+01      0.225000E+02\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" MOYENNE DES DEFORMATIONS EXX,EYY,EXY,EZZ\n"
                        "      0.100000E-01      0.200000E-01      0.200000E-02      0.000000E+00\n"),
              std::string::npos)
        << text;
}

TEST_F(PatchOutputs, HomperStopsOnAMeshOfNoMeasure) {
    for (int32_t e = 1; e <= elem.nelt; ++e) kinte(2 * e) = 0; // no element with integration points
    EXPECT_EQ(exit_status_of([&] { homper(a, a.vcoel); }), 1);
    EXPECT_NE(listing().find("VOL = 0"), std::string::npos) << listing();
}

// ------------------------------------------------------------ dispatcher

TEST_F(PatchOutputs, ImsortWritesTheFrobeniusNormOfAUniformPlasticStrainAtEveryNode) {
    // A plastic model, so that the nodal pass gives the nodal norm; storage
    // kind 2 writes no result set of the module.
    model::kprop(1) = 10;
    stok.kind = 2;
    const std::array<double, 4> p = {0.003, -0.001, 0.002, -0.002};
    uniform_plastic_strain(p);
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t j = 1; j <= npts; ++j) variable(e, 1, j) = 100.0 * e + j;
    const FArray<double> states = vplas;
    const int32_t ncomp = cont.ncomp;
    bfgs.incr = 1;
    bfgs.iter = 7;
    ratios.word(2) = 0.5;
    imsort(a);

    EXPECT_EQ(kiter(1), 7);
    EXPECT_EQ(vconv(1), 0.5);
    const auto header = record(1);
    EXPECT_EQ(ctab(header, 1).substr(0, 8), "AllNodes");
    EXPECT_EQ(ctab(header, 2).substr(0, 17), "NormPlasticStrain");
    EXPECT_EQ(int_at(header, 5), 22);
    const double norm = std::sqrt(p[0] * p[0] + p[1] * p[1] + 2 * p[2] * p[2] + p[3] * p[3]);
    const auto values = record(2);
    for (int32_t n = 1; n <= 21; ++n) EXPECT_NEAR(real_at(values, n), norm, 1e-6 * norm) << n;
    EXPECT_EQ(real_at(values, 22), 0.0f);
    // The state vectors are left as they were found.
    for (int64_t i = 1; i <= vplas.size(); ++i) ASSERT_EQ(vplas(i), states(i)) << i;
    EXPECT_EQ(cont.ncomp, ncomp);
}

TEST_F(PatchOutputs, ImsortWritesTheIncrementsDisplacementsAndStressesByGroup) {
    stok.kind = 0;
    bfgs.incr = 1;
    EXPECT_EQ(exit_status_of([&] { imsort(a); }), -1) << screen();
    bool displacements = false, stresses = false;
    for (int32_t r = 1; r < fadres.next_rec; ++r) {
        const auto rec = record(r);
        const std::string kind = ctab(rec, 1), title = ctab(rec, 2);
        displacements =
            displacements || (kind.starts_with("NodesByGroup") && title.find("Displacements") != std::string::npos);
        stresses = stresses || (kind.starts_with("ElementsByGroup") && title.find("Stress") != std::string::npos);
    }
    EXPECT_TRUE(displacements);
    EXPECT_TRUE(stresses);
}

TEST_F(PatchOutputs, ImsortOfAnIncrementNotStoredKeepsOnlyItsFigures) {
    increments(2, 1);
    ksre(1) = 0;
    fadres.ipresu = 1;
    open_sequential_results();
    bfgs.incr = 1;
    bfgs.iter = 3;
    imsort(a);
    EXPECT_EQ(kiter(1), 3);
    EXPECT_EQ(records_in_file(), 0);
    io_flush(32);
    const auto records = framed_records(read_bytes("s_m.resu"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(ints_of(records[0]), std::vector<int32_t>{2});
}

TEST_F(PatchOutputs, SorndpTakesNodalSlotsTwoNdimWideWhateverContWordTwoHolds) {
    // Types of the tensor branch; a model with shells or beams would leave
    // a larger width in cont word 2.
    for (int32_t e = 1; e <= elem.nelt; ++e) model::ktype(e) = "AXQ8    ";
    cont.ncomp = 6;
    const std::array<double, 4> p = {0.003, -0.001, 0.002, -0.002};
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t k = 0; k < 9; ++k)
            for (int32_t i = 0; i < 4; ++i) vtrav(int64_t(e - 1) * c + k * 4 + i + 1) = p[std::size_t(i)];
    FArray<double> sums(codl.nnt);
    sorndp(sums.view(), a.vtrav, a.tabsp, model::kpnte.view(), model::knte.view(), a.knbre, model::ktype.view(),
           model::kpgre.view(), model::kprop.view());
    const double norm = std::sqrt(p[0] * p[0] + p[1] * p[1] + 2 * p[2] * p[2] + p[3] * p[3]);
    for (int32_t n = 1; n <= 21; ++n) EXPECT_NEAR(sums(n), norm, 1e-15) << n;
    EXPECT_EQ(sums(22), 0.0);
}

// ------------------------------------------------------------ element quantities

TEST_F(PatchOutputs, SordvdGivesTracesAndDeviatorNormsOfElasticAndPlasticStrains) {
    const std::array<double, 4> p = {0.004, -0.001, 0.0005, -0.002};
    uniform_plastic_strain(p);
    sordvd(a);
    // Hand values: e = epsilon - p in (xx, yy, xy, zz), tensor shears.
    const auto invariants = [](const std::array<double, 4> &v) {
        const double tr = v[0] + v[1] + v[3], m = tr / 3;
        const double dev = std::sqrt((v[0] - m) * (v[0] - m) + (v[1] - m) * (v[1] - m) + (v[3] - m) * (v[3] - m) +
                                     2 * v[2] * v[2]);
        return std::array<double, 2>{tr, dev};
    };
    std::array<double, 4> e{};
    for (std::size_t i = 0; i < 4; ++i) e[i] = epsilon[i] - p[i];
    const auto ie = invariants(e), ip = invariants(p);
    EXPECT_NEAR(ie[0], 0.029, 1e-15);
    EXPECT_NEAR(ip[0], 0.001, 1e-15);
    for (int32_t el = 1; el <= elem.nelt; ++el)
        for (int32_t k = 0; k < 8; ++k) {
            EXPECT_NEAR(slot(vtrav, el, k, 1), ie[0], 1e-12) << el << " " << k;
            EXPECT_NEAR(slot(vtrav, el, k, 2), ie[1], 1e-12) << el << " " << k;
            EXPECT_NEAR(slot(vtrav, el, k, 3), ip[0], 1e-12) << el << " " << k;
            EXPECT_NEAR(slot(vtrav, el, k, 4), ip[1], 1e-12) << el << " " << k;
        }
}

// The group made a toolbox group with damage law 1 and nothing before the
// damage block: its layout set as the element reader sets it.
void damage_group() {
    model::kprop(1) = 10000;
    model::kprop(15) = 1; // an isotropic damage law
    model::kprop(elem.ncg - 2) = 1;
    inikbo(model::kprop.view(), model::vprop.view(), 2);
}

TEST_F(PatchOutputs, SorcmpClampsTheDamageToZeroOne) {
    damage_group();
    const double damage[4] = {1.2, -0.1, 0.5, 0.75};
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t j = 1; j <= npts; ++j) variable(e, 1, j) = damage[e - 1];
    const FArray<double> states = vplas;
    sorcmp(a, 1);
    const double expected[4] = {1.0, 0.0, 0.5, 0.75};
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t k = 0; k < 8; ++k) EXPECT_NEAR(slot(vtrav, e, k, 1), expected[e - 1], 1e-12) << e << " " << k;
    for (int64_t i = 1; i <= vplas.size(); ++i) ASSERT_EQ(vplas(i), states(i)) << i;
    // One block of kind 11, none for kind 12 (no orthotropic damage).
    EXPECT_EQ(ctab(record(1), 2).substr(0, 25), "Isotropic damage variable");
    EXPECT_EQ(records_in_file(), 2);

    sorcmp(a, 0);
    EXPECT_NEAR(slot(vtrav, 1, 0, 1), 1.2, 1e-12);
}

// Under IMET 2 the damage block lies one variable further on (after the
// plastic indicator): the damage written is its first word, not variable 1.
TEST_F(PatchOutputs, SorcmpReadsTheDamageBlockUnderImet2) {
    damage_group();
    plas.imet = 2;
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t j = 1; j <= npts; ++j) {
            variable(e, 1, j) = 1.0; // the plastic indicator
            variable(e, 2, j) = 0.25 * e;
        }
    sorcmp(a, 1);
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t k = 0; k < 8; ++k) EXPECT_NEAR(slot(vtrav, e, k, 1), 0.25 * e, 1e-12) << e << " " << k;
}

TEST_F(PatchOutputs, SorcmaOnOrdinaryGroupsWritesNoReinforcement) {
    // Integer property 13 of an ordinary group counts no reinforcement: the
    // variables pass writes zeros, HEC the first internal variables.
    model::kprop(13) = 5;
    tvplas.nvar = 4;
    pinl.value = 2 * c + 4 * npts;
    vplas.allocate(int64_t{elem.nelt} * pinl.value);
    vnoli.allocate(pinl.value);
    a.vplas = vplas.view();
    a.vnoli = vnoli.view();
    vplas.fill(0.0);
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t j = 1; j <= npts; ++j)
            for (int32_t k = 1; k <= 4; ++k) variable(e, k, j) = 10.0 * k;
    increment::save_states(a);
    tbmul.rfs = 1;
    sorcma(a);
    for (int32_t i = 1; i <= c * elem.nelt; ++i) ASSERT_EQ(vtrav(i), 0.0) << i;
    tbmul.rfs = 2;
    sorcma(a);
    const double hec[4] = {10.0, 20.0, 40.0, 30.0};
    for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(slot(vtrav, 2, 3, i), hec[i - 1], 1e-12) << i;
    // Matrix stresses of a model without reinforced groups: the stresses at
    // the nodes; no block of kinds 4 to 7 for ordinary groups.
    tbmul.rfs = 0;
    tbmul.cma = 1;
    point_stresses();
    sorcma(a);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(slot(vtrav, 3, 7, i), sigma[std::size_t(i - 1)], 1e-12) << i;
    EXPECT_EQ(records_in_file(), 0);
}

// ------------------------------------------------------------ pore pressures

TEST_F(PatchOutputs, SorprsWithoutUndrainedGroupsWritesZerosAndConvertsTheFile) {
    // A name longer than 16 characters names its own file.
    fprs.file = fixed("pore_pressures_of_the_study.bin", 256);
    fprs.divisor = 2.0;
    fprs.constant = 5.0;
    sorprs(a);
    const auto header = record(1);
    EXPECT_EQ(ctab(header, 2).substr(0, 20), "Excess Pore Pressure");
    for (int32_t n = 1; n <= 22; ++n) EXPECT_EQ(real_at(record(2), n), 0.0f) << n;
    auto r = framed_records(read_bytes("pore_pressures_of_the_study.bin"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(reals_of(r[0]), std::vector<double>(22, 5.0));

    // IN 2 with the file of the earlier increment: its values are added.
    fprs.initial = fprs.file;
    sorprs(a);
    r = framed_records(read_bytes("pore_pressures_of_the_study.bin"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(reals_of(r[0]), std::vector<double>(22, 10.0));

    // Without a divisor nothing is converted, the constant included.
    fprs.divisor = 0.0;
    fprs.initial = std::string(256, ' ');
    sorprs(a);
    EXPECT_EQ(reals_of(framed_records(read_bytes("pore_pressures_of_the_study.bin"))[0]), std::vector<double>(22, 0.0));
}

TEST_F(PatchOutputs, SorprsStopsOnAMissingOrShortFileOfInitialValues) {
    fprs.file = fixed("s_m.prs", 256);
    fprs.initial = fixed("earlier.prs", 256);
    EXPECT_EQ(exit_status_of([&] { sorprs(a); }), 1);
    EXPECT_NE(listing().find("earlier.prs"), std::string::npos) << listing();
    EXPECT_FALSE(exists("earlier.prs"));

    BigEndianWriter w;
    for (int32_t n = 1; n <= 3; ++n) w.put_r8(1.0);
    std::vector<unsigned char> bytes = {0, 0, 0, 24};
    bytes.insert(bytes.end(), w.bytes().begin(), w.bytes().end());
    bytes.insert(bytes.end(), {0, 0, 0, 24});
    write_file("earlier.prs", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(exit_status_of([&] { sorprs(a); }), 1);
}

// ------------------------------------------------------------ storage module

class Storage : public PatchOutputs {
  protected:
    void SetUp() override {
        PatchOutputs::SetUp();
        increments(3, 2);
        stok.kind = 1;
        stok.mbin = 1;
        fstok.set_ficsto("s_m.sto");
        knumo_.allocate(2);
        knumo_(1) = 5;
        knumo_(2) = 22;
        a.knumo = knumo_.view();
        a.numo = 2;
        uniform_plastic_strain(p);
    }
    void run(int32_t first, int32_t last) {
        for (int32_t incr = first; incr <= last; ++incr) {
            bfgs.incr = incr;
            bfgs.iter = 4;
            stocka(a, a.vcoel);
        }
        io_flush(stok.mbin);
    }
    FArray<int32_t> knumo_;
    const std::array<double, 4> p = {0.003, -0.001, 0.002, -0.002};
};

TEST_F(Storage, RecordsAToGOfTwoNodesAndTwoLoadCases) {
    kincr(1) = 2;
    kincr(2) = 3;
    a.nstok = 2;
    const int32_t ncomp = cont.ncomp;
    run(1, 3);
    EXPECT_EQ(cont.ncomp, ncomp);
    const auto r = framed_records(read_bytes("s_m.sto"));
    ASSERT_EQ(r.size(), 2u + 2u * 9u);
    EXPECT_EQ(ints_of(r[0]), (std::vector<int32_t>{2, 2, 3}));
    EXPECT_EQ(ints_of(r[1]), (std::vector<int32_t>{2, 5, 22}));
    for (int32_t incr = 2; incr <= 3; ++incr) {
        const std::size_t at = 2 + 9 * std::size_t(incr - 2);
        EXPECT_EQ(ints_of(r[at]), std::vector<int32_t>{incr});
        const auto d = reals_of(r[at + 1]);
        ASSERT_EQ(d.size(), 2u);
        EXPECT_NEAR(d[0], field(5)[0], 1e-14);
        EXPECT_NEAR(d[1], field(5)[1], 1e-14);
        EXPECT_EQ(reals_of(r[at + 2]), (std::vector<double>{0.0, 0.0}));
        const auto stresses = reals_of(r[at + 3]);
        ASSERT_EQ(stresses.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(stresses[i], sigma[i]) << i;
        // Node 22 belongs to no element: 0, not a division by zero.
        EXPECT_EQ(reals_of(r[at + 4]), (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
        const auto plastic = reals_of(r[at + 5]);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(plastic[i], p[i], 1e-15) << i;
        EXPECT_EQ(reals_of(r[at + 6]), (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
        EXPECT_EQ(reals_of(r[at + 7]), std::vector<double>{0.25 * incr});
        EXPECT_EQ(reals_of(r[at + 8]), std::vector<double>{0.25 * (incr + 3)});
    }
    EXPECT_NE(screen().find("     Ouverture du fichier binaire s_m.sto"), std::string::npos) << screen();
    EXPECT_NE(screen().find("     Passage dans le module de stockage STO pour l'increment    3     Niter =      4\n"),
              std::string::npos)
        << screen();

    // Read back into the histories and laid out.
    stok.mfor = 1;
    fstok.set_ficres("s_m.res");
    FArray<double> u(2 * 2 * 3), s(4 * 2 * 3), ep(4 * 2 * 3), factors(3 * 2);
    FArray<int32_t> kincr2(3), knumo2(2);
    int32_t nstok = -1, numo = -1;
    ecresu(u.view(), s.view(), ep.view(), factors.view(), kincr2.view(), knumo2.view(), nstok, numo, 3);
    EXPECT_EQ(nstok, 2);
    EXPECT_EQ(numo, 2);
    EXPECT_EQ(kincr2(2), 3);
    EXPECT_EQ(knumo2(2), 22);
    EXPECT_EQ(factors(2), 0.75);
    EXPECT_EQ(factors(3 + 2), 1.5);
    EXPECT_EQ(s(4 * 2 + 2), sigma[1]); // syy of node 5 at the second stored increment
    io_flush(stok.mfor);
    const std::string text = read_file("s_m.res");
    EXPECT_NE(text.find("1\n\n\n\n\n\n\n\n" + std::string(25, ' ') + " DEPLACEMENTS AU NOEUD       5\n"),
              std::string::npos)
        << text;
    const std::string rule(59, '-');
    EXPECT_NE(text.find("          " + rule + "\n          !    Incr    !      VFT     !       u      !       v      !\n"
                        "          " + rule + "\n"
                        "          !      2     !  0.50000E+00 !  0.12400E-01 !  0.21450E-01 ! \n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" VFT(1,IN) EN FONCTION DE V\n\n\n   0.50000E+00      0.21450E-01\n   0.75000E+00      0.21450E-01\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("FONCTION DE W"), std::string::npos);
    EXPECT_NE(text.find("          !     2  !  0.32500E+02  !  0.42500E+02  !  0.20000E+01  !  0.22500E+02  !\n"
                        "          !     3  !  0.32500E+02"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("          !  Incr  !      EPxx     !      EPyy     !      EPxy     !      EPzz     !\n"),
              std::string::npos)
        << text;
}

TEST_F(Storage, NstokAtLeastNincrStoresEveryIncrementFromTheFirstOneReached) {
    // A restart: the module starts at increment 2; NSTOK above NINCR reads
    // no list.
    a.nstok = 5;
    run(2, 3);
    const auto r = framed_records(read_bytes("s_m.sto"));
    ASSERT_EQ(r.size(), 2u + 2u * 9u);
    EXPECT_EQ(ints_of(r[0]), (std::vector<int32_t>{3, 1, 2, 3}));
    EXPECT_EQ(ints_of(r[2]), std::vector<int32_t>{2});
}

TEST_F(Storage, NothingWithoutMbinOrBelowOneIncrement) {
    a.nstok = 0;
    kincr(1) = 1;
    run(1, 3);
    EXPECT_FALSE(exists("s_m.sto"));
    stok.mbin = 0;
    a.nstok = 3;
    run(1, 3);
    EXPECT_FALSE(exists("s_m.sto"));
}

// ------------------------------------------------------------ Gauss points

TEST_F(PatchOutputs, GaussPointHistoryOfChosenElementsInIncreasingOrder) {
    point_stresses();
    const std::array<double, 4> p = {0.003, -0.001, 0.002, -0.002};
    uniform_plastic_strain(p);
    stok.gau = 1;
    fstok.set_ficgau("s_m.gau");
    FArray<int32_t> knelm{3, 1, 3};
    // The module starts at increment 2 (a restart): the scratch file opens.
    for (int32_t incr = 2; incr <= 3; ++incr) {
        bfgs.incr = incr;
        impgau(a, knelm.view(), 3);
    }
    ecripg(knelm.view(), 3, model::ktype.view(), 4);
    const std::string text = read_file("s_m.gau");
    EXPECT_NE(text.find("=  IMPRESSION AUX POINTS D INTEGRATION  ="), std::string::npos) << text;
    EXPECT_NE(text.find("IMPRESSION AUX POINTS DE GAUSS - increment No      1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("IMPRESSION AUX POINTS DE GAUSS - increment No      2\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("increment No      3"), std::string::npos) << text;
    // Element 1 first, then 3, each labelled with its own blocks.
    const std::size_t first = text.find("Element numero :     1 - type :MBQ8");
    const std::size_t third = text.find("Element numero :     3 - type :MBQ8");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(third, std::string::npos) << text;
    EXPECT_LT(first, third);
    EXPECT_NE(text.find("  CONTRAINTES  # elt      3 # point       9 # incr.       2 #    0.32500000E+02    "
                        "0.42500000E+02    0.20000000E+01    0.22500000E+02\n"
                        "  DEF. TOTALES # elt      3 # point       9 # incr.       2 #    0.10000000E-01    "
                        "0.20000000E-01    0.20000000E-02    0.00000000E+00\n"
                        "  DEF. PLAST.  # elt      3 # point       9 # incr.       2 #    0.30000000E-02   "
                        "-0.10000000E-02    0.20000000E-02   -0.20000000E-02\n"),
              std::string::npos)
        << text;
    // Point 5 of the 3 x 3 rule of element 1, at its centre: the mean of its
    // corners (0, 0), (0.9, 0), (1.15, 0.9), (0, 1.1).
    const std::string centre = " POINT D INTEGRATION No       5 (X,Y)=";
    const std::size_t at = text.find(centre);
    ASSERT_NE(at, std::string::npos) << text;
    std::size_t used = 0;
    EXPECT_NEAR(std::stod(text.substr(at + centre.size()), &used), 0.5125, 1e-8);
    EXPECT_NEAR(std::stod(text.substr(at + centre.size() + used)), 0.5, 1e-8);
    EXPECT_EQ(stok.gau, 0); // the scratch file closed and gone
}

// ------------------------------------------------------- reinforced groups

// Model 43 with one family along x (code 0, angle 0): the matrix stresses
// are the stresses less the family's stress s1 on xx.
TEST_F(PatchOutputs, SorcmaTakesTheInclusionsOfModel43OutOfTheMatrixStresses) {
    bfgs.incr = 1;
    model::kprop(1) = 43;
    model::vprop(7) = 1.0;
    model::vprop(8) = 0.0;
    model::vprop(9) = 2.0e5;
    model::vprop(13) = 0.0;
    model::vprop(15) = 0.01;
    tvplas.nvar = 4;
    pinl.value = 2 * c + 4 * npts;
    vplas.allocate(int64_t{elem.nelt} * pinl.value);
    vnoli.allocate(pinl.value);
    a.vplas = vplas.view();
    a.vnoli = vnoli.view();
    vplas.fill(0.0);
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t j = 1; j <= npts; ++j) variable(e, 1, j) = 7.0;
    increment::save_states(a);
    tbmul.cma = 1;
    point_stresses();
    sorcma(a);
    for (int32_t i = 1; i <= 4; ++i)
        EXPECT_NEAR(slot(vtrav, 3, 7, i), sigma[std::size_t(i - 1)] - (i == 1 ? 7.0 : 0.0), 1e-12) << i;
}

// A toolbox group that no module has laid out (its group number not stored)
// is refused by the layout routines with message 1104 (the stop closes the
// work files: one writer per test).
TEST_F(PatchOutputs, PointWriterRefusesAToolboxGroupNotLaidOut) {
    bfgs.incr = 1;
    model::kprop(14) = 1;
    EXPECT_EQ(exit_status_of([&] { sorprs(a); }), 1);
    EXPECT_NE(screen().find(" STOP in VAR000, IERRVQ = 1104"), std::string::npos) << screen();
}

TEST_F(PatchOutputs, ReinforcementWriterRefusesAToolboxGroupNotLaidOut) {
    bfgs.incr = 1;
    model::kprop(1) = 10000;
    model::kprop(13) = 1;
    tbmul.cma = 1;
    EXPECT_EQ(exit_status_of([&] { sorcma(a); }), 1);
    EXPECT_NE(screen().find(" STOP in PAR000, IERRVQ = 1104"), std::string::npos) << screen();
}

} // namespace
} // namespace voran
