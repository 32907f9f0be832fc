// The group scan of DUVU on one-element groups whose properties are set by
// hand: the method changes and their warnings, the non-symmetric matrix of a
// non-associated law, the execution variants, the stiffness and
// reinforcement flags, and the stops on data DUVU cannot use; and the choice
// of the elements the initial constitutive pass visits.
#include "modules/nonlinear/duvu.hpp"

#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "tests/output/output_fixture.hpp"

#include <array>
#include <string>
#include <vector>

namespace voran {
namespace {

// A group as the scan sees it: type name of its element, material model,
// problem kind and real properties P(1), P(2), ...
struct Group {
    std::string type;
    int32_t imod = 1;
    int32_t kind = 1;
    std::vector<double> p;
};

class GroupScan : public testing::OutputSandbox {
  protected:
    void SetUp() override {
        OutputSandbox::SetUp();
        modex.keyword = "DUVU";
        codl.ndim = 2;
        gespou.value = 0;
        tbmul.ecm = 0;
        tibrex.value = 0;
        matini = Matini{};
        proto = Proto{};
    }

    // One element per group; returns the variant.
    int32_t scan(const std::vector<Group> &groups, int32_t &imet) {
        const int32_t n = static_cast<int32_t>(groups.size());
        elem.ngrpe = n;
        elem.nelt = n;
        const int32_t nreal = elem.ncm + elem.nprel;
        model::kprop.deallocate();
        model::kprop.allocate(std::max(1, n * elem.ncg));
        model::vprop.deallocate();
        model::vprop.allocate(std::max(1, n * nreal));
        model::ktype.deallocate();
        model::ktype.allocate(std::max(1, n));
        model::kpgre.deallocate();
        model::kpgre.allocate(std::max(1, n));
        for (int32_t g = 1; g <= n; ++g) {
            const Group &group = groups[static_cast<std::size_t>(g - 1)];
            model::ktype(g) = (group.type + "        ").substr(0, 8);
            model::kpgre(g) = g;
            model::kprop((g - 1) * elem.ncg + 1) = group.imod;
            model::kprop((g - 1) * elem.ncg + 2) = group.kind;
            for (std::size_t i = 0; i < group.p.size(); ++i)
                model::vprop((g - 1) * nreal + 1 + static_cast<int32_t>(i)) = group.p[i];
        }
        int32_t variant = 0;
        calgor(model::kprop.view(), model::vprop.view(), model::ktype.view(), model::kpgre.view(), imet, variant);
        return variant;
    }

    // The reason lines of the method-change warnings printed so far.
    std::vector<std::string> warnings() {
        std::vector<std::string> found;
        const std::string text = listing();
        for (std::size_t at = text.find("WARNING"); at != std::string::npos; at = text.find("WARNING", at + 1)) {
            const std::size_t colon = text.find(':', at);
            const std::size_t end = text.find('\n', at);
            std::string reason = text.substr(colon + 1, end - colon - 1);
            reason.erase(0, reason.find_first_not_of(' '));
            found.push_back(reason);
        }
        return found;
    }
};

// Mohr-Coulomb with friction angle phi and dilatancy psi.
Group mohr_coulomb(double phi, double psi, int32_t kind = 1) {
    return Group{"MBQ8", 10, kind, {0.0, 1e4, 0.3, 10.0, phi, psi}};
}

const std::string kNonAssociated = "At least one non-associative plastic law is specified";

TEST_F(GroupScan, MethodFollowsTheFlowRule) {
    const struct Case {
        const char *name;
        std::vector<Group> groups;
        int32_t imet_in, imet_out, nsym;
        std::vector<std::string> warnings;
    } cases[] = {
        {"non-associated, accelerated 14", {mohr_coulomb(30.0, 29.99)}, 14, 1, 0, {kNonAssociated}},
        {"non-associated, tangent", {mohr_coulomb(30.0, 29.99)}, 2, 2, 1, {}},
        {"non-associated, mixed 3", {mohr_coulomb(30.0, 29.99)}, 3, 3, 0, {}},
        {"non-associated, mixed 4", {mohr_coulomb(30.0, 29.99)}, 4, 4, 1, {}},
        {"non-associated, secant 12", {mohr_coulomb(30.0, 29.99)}, 12, 12, 0, {}},
        {"non-associated, 101", {mohr_coulomb(30.0, 29.99)}, 101, 101, 0, {}},
        {"associated within 0.001", {mohr_coulomb(30.0, 29.9991)}, 2, 2, 0, {}},
        {"associated, accelerated 14", {mohr_coulomb(30.0, 29.9991)}, 14, 14, 0, {}},
        {"model 16 is non-associated", {Group{"MBQ4", 16, 1, {}}}, 11, 1, 0, {kNonAssociated}},
        {"model 98 compares P(11) and P(12)",
         {Group{"MBQ4", 98, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0, 2.0}}}, 2, 2, 1, {}},
        {"plane stress, model 10",
         {mohr_coulomb(30.0, 30.0, 3)}, 2, 1, 0, {"IMET=2 not available for IMOD=10, 19 or 88 in plane stress"}},
        {"plane stress, model 10, method 1", {mohr_coulomb(30.0, 30.0, 3)}, 1, 1, 0, {}},
        {"no group", {}, 2, 2, 0, {}},
        // Groups other than continua and beams are not looked at.
        {"special element", {Group{"SP2D", 16, 1, {}}}, 14, 14, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = warnings().size();
        asse.nsym = 0;
        int32_t imet = c.imet_in;
        EXPECT_EQ(scan(c.groups, imet), 1);
        EXPECT_EQ(imet, c.imet_out);
        EXPECT_EQ(asse.nsym, c.nsym);
        const std::vector<std::string> all = warnings();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.warnings);
    }
    // The warning gives both codes.
    EXPECT_NE(listing().find("IMET = 14 is changed in IMET = 1"), std::string::npos) << listing();
}

TEST_F(GroupScan, ExecutionVariants) {
    int32_t imet = 1;
    EXPECT_EQ(scan({Group{"MBQ4", 83, 1, {}}}, imet), 2);
    EXPECT_EQ(imet, 2);
    imet = 1;
    EXPECT_EQ(scan({mohr_coulomb(30, 30), Group{"MBQ4", 94, 1, {}}}, imet), 3);
    EXPECT_EQ(imet, 1);
    // A later rule still brings the method back to 1.
    gespou.value = 1;
    imet = 1;
    EXPECT_EQ(scan({Group{"MBQ4", 83, 1, {}}}, imet), 2);
    EXPECT_EQ(imet, 1);
    EXPECT_EQ(warnings().back(), "Non-linear beam elements are specified");
}

TEST_F(GroupScan, StiffnessAndReinforcementFlags) {
    int32_t imet = 1;
    matini = Matini{5, 0};
    scan({mohr_coulomb(30, 30)}, imet);
    EXPECT_EQ(matini.tangent, 0); // cleared by every scan
    scan({Group{"MBQ4", 25, 1, {}}}, imet);
    EXPECT_EQ(matini.tangent, 1);
    EXPECT_EQ(matini.per_increment, 0);
    // A beam group of model 2 rebuilds the stiffness at every increment; a
    // continuum of model 2 does not.
    scan({Group{"MBQ4", 2, 1, {}}}, imet);
    EXPECT_EQ(matini.per_increment, 0);
    scan({Group{"PBQ2", 2, 1, {}}}, imet);
    EXPECT_EQ(matini.per_increment, 1);

    // Reinforced soil: present, then active with one or two families of
    // inclusions (P(7)), their counts in P(8) and P(8 + 4 NDIM).
    const struct {
        double families, count1, count2;
        int32_t tibrex;
    } soils[] = {{0, 0, 0, 2}, {1, 0, 0, 2}, {1, 3, 0, 1}, {2, 0, 2, 1}};
    for (const auto &s : soils) {
        tibrex.value = 0;
        std::vector<double> p(16, 0.0);
        p[6] = s.families;
        p[7] = s.count1;
        p[15] = s.count2;
        imet = 1;
        scan({Group{"MBQ4", 43, 1, p}}, imet);
        EXPECT_EQ(tibrex.value, s.tibrex) << s.families << " " << s.count1 << " " << s.count2;
    }
    // The accelerated methods do not serve reinforced soil.
    imet = 11;
    scan({Group{"MBQ4", 43, 1, {}}}, imet);
    EXPECT_EQ(imet, 1);
    EXPECT_EQ(warnings().back(), "At least one reinforcement load is specified (modele 43)");
}

TEST_F(GroupScan, DamageBringsTheMethodBackToOne) {
    tbmul.ecm = 1;
    int32_t imet = 2;
    scan({}, imet);
    EXPECT_EQ(imet, 1);
    EXPECT_EQ(warnings().back(), "At least one damage model has been detected");
}

// Stops on data DUVU cannot use: message number and listing text.
struct Refused {
    const char *name;
    Group group;
    int32_t ndim;
    const char *status;
    const char *text;
};

class GroupScanStops : public GroupScan, public ::testing::WithParamInterface<Refused> {};

TEST_P(GroupScanStops, StopWithTheMessage) {
    const Refused &r = GetParam();
    codl.ndim = r.ndim;
    int32_t imet = 1;
    EXPECT_EQ(testing::exit_status_of([&] { scan({r.group}, imet); }), 1);
    EXPECT_NE(status_file().find(r.status), std::string::npos) << status_file();
    EXPECT_NE(listing().find(r.text), std::string::npos) << listing();
}

std::vector<double> reinforced(double families, double count1, double count2) {
    std::vector<double> p(16, 0.0);
    p[6] = families;
    p[7] = count1;
    p[15] = count2;
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    DuvuData, GroupScanStops,
    ::testing::Values(
        Refused{"ReinforcementCountFour", Group{"MBQ4", 43, 1, reinforced(1, 4, 0)}, 2, "1004",
                "invalid data for the reinforced soil model (IMOD=43)"},
        Refused{"SecondCountNegative", Group{"MBQ4", 43, 1, reinforced(2, 1, -1)}, 2, "1004",
                "invalid data for the reinforced soil model (IMOD=43)"},
        Refused{"CountBeyondAnyInteger", Group{"MBQ4", 43, 1, reinforced(1, 1e30, 0)}, 2, "1004",
                "invalid data for the reinforced soil model (IMOD=43)"},
        Refused{"AnisotropicTrescaIn3D", Group{"MTH8", 40, 1, {}}, 3, "415",
                "the anisotropic Tresca model (IMOD=40) is only available in plane strain"},
        Refused{"AnisotropicTrescaInPlaneStress", Group{"MBQ4", 40, 3, {}}, 2, "415",
                "the anisotropic Tresca model (IMOD=40) is only available in plane strain"},
        Refused{"BinghamIn3D", Group{"MTH8", 42, 1, {}}, 3, "416",
                "The Bingham equivalent model (IMOD=42) is only availbale in 2D"}),
    [](const ::testing::TestParamInfo<Refused> &info) { return std::string(info.param.name); });

TEST_F(GroupScan, AnisotropicTrescaInPlaneStrainPasses) {
    int32_t imet = 1;
    EXPECT_EQ(scan({Group{"MBQ4", 40, 1, {}}}, imet), 1);
}

TEST_F(GroupScan, ToolboxGroupNamesItselfAndLaysOutItsState) {
    // The group number goes into KPROP word NCG - 2 and the group's layout
    // into tkbo: an elastic law 0 alone ends its values at VPROP word 3.
    int32_t imet = 1;
    EXPECT_EQ(scan({mohr_coulomb(30, 30), Group{"MBQ4", 10000, 1, {}}}, imet), 1);
    EXPECT_EQ(model::kprop(elem.ncg + elem.ncg - 2), 2);
    EXPECT_EQ(tkbo.entry(kTkboHalf + elem.ncg + 1), 1);
    EXPECT_EQ(tkbo.entry(kTkboHalf + elem.ncg + 2), 3);
}

TEST(InitialPass, ElementsThePassVisits) {
    const struct {
        const char *type;
        int32_t imod;
        int32_t nonlinear_shells;
        bool pass;
    } cases[] = {
        {"MBQ8", 1, 0, false},  {"MBQ8", 4, 0, true},   {"MBQ8", 10, 0, false}, {"MBQ8", 11, 0, false},
        {"MBQ8", 12, 0, true},  {"MTH8", 43, 0, true},  {"MBQ8", 46, 0, false}, {"MBQ8", 66, 0, false},
        {"MBQ8", 98, 0, false}, {"MBQ8", 10000, 0, true}, {"EJ4 ", 50, 0, false}, {"BB2 ", 1, 0, true},
        {"KRB2", 1, 0, true},   {"COQ4", 50, 0, false}, {"COQ4", 1, 1, true},   {"CMQ4", 1, 1, true},
        {"PT2 ", 1, 0, false},  {"PT2 ", 5, 0, true},   {"PP2 ", 5, 0, true},   {"PP2 ", 10, 0, true},
        {"PP2 ", 106, 0, true},
    };
    for (const auto &c : cases) {
        gescoq.nonlinear = c.nonlinear_shells;
        EXPECT_EQ(gets_initial_pass(c.type, c.imod), c.pass) << c.type << " " << c.imod;
    }
}

// The initial pass over four quadrilaterals side by side: groups of model
// 1 (no pass), 12 (pass), a joint type (never) and a bar type (always).
// A stand-in element routine notes what it is handed and marks the state.
struct Visit {
    int32_t element, icod, nnel;
    std::vector<double> stresses, state;
};
std::vector<Visit> visits;

void noting_routine(ElementCall &c) {
    Visit v{c.ie, c.icod, c.inel, {}, {}};
    for (int32_t i = 1; i <= cont.nsig; ++i) v.stresses.push_back(c.vpts(i));
    for (int32_t i = 1; i <= pinl.value; ++i) v.state.push_back(c.vlong(i));
    visits.push_back(v);
    c.vlong(1) = 100.0 * c.ie;
}

// The four quadrilaterals of the groups of material models `models`; the
// pass is made on states 1 to 12 and initial stresses 11 to 18.
struct PassModel {
    FArray<int32_t> kinte = FArray<int32_t>(8), kloce = FArray<int32_t>(8);
    FArray<double> vint = sized(1), vcore = sized(8), vdle = sized(8), vke = sized(64), vfe = sized(8),
                   vnoli = sized(3), vcone = sized(2), vcoel = sized(8), vplas = sized(12);

    static FArray<double> sized(int64_t n) { return FArray<double>(n); }

    explicit PassModel(const std::array<int32_t, 4> &models) {
        codl.ndim = 2;
        codl.nnt = 10;
        elem.nelt = 4;
        elem.ngrpe = 4;
        cont.nsig = 2;
        pinl.value = 3;
        lvec.lbuf = 12;
        lvec.npage = 1;
        pint.lpint = 1;
        model::vcorg.allocate(20);
        for (int32_t n = 1; n <= 10; ++n) {
            model::vcorg(2 * n - 1) = (n - 1) % 5;
            model::vcorg(2 * n) = (n - 1) / 5;
        }
        model::kpnte = FArray<int32_t>{1, 5, 9, 13, 17};
        model::knte = FArray<int32_t>{1, 2, 7, 6, 2, 3, 8, 7, 3, 4, 9, 8, 4, 5, 10, 9};
        model::ktype = FArray<std::string>{"MBQ4    ", "MBQ4    ", "EJQ4    ", "BB2     "};
        model::kpgre = FArray<int32_t>{1, 2, 3, 4};
        model::kprop.allocate(4 * elem.ncg);
        model::vprop.allocate(4 * (elem.ncm + elem.nprel));
        for (int32_t g = 1; g <= 4; ++g) model::kprop((g - 1) * elem.ncg + 1) = models[size_t(g - 1)];
        for (int32_t i = 1; i <= 8; ++i) vcoel(i) = 10.0 + i;
        for (int32_t i = 1; i <= 12; ++i) vplas(i) = i;
    }

    void pass(InitialPass which) {
        Rgdt codes;
        codes.icod = 74;
        visits.clear();
        inipla(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop, 0, kinte.view(),
               vint.view(), vcoel.view(), vplas.view(), vnoli.view(), vcone.view(), model::vcorg, vcore.view(),
               kloce.view(), vdle.view(), vke.view(), vfe.view(), codes, which, noting_routine);
    }
};

TEST(InitialPass, SelectedElementsRunTheirRoutineOnTheirOwnState) {
    PassModel m({1, 12, 50, 1});
    m.pass(InitialPass::every_group);
    FArray<double> &vplas = m.vplas;

    ASSERT_EQ(visits.size(), 2u);
    EXPECT_EQ(visits[0].element, 2);
    EXPECT_EQ(visits[0].icod, 74);
    EXPECT_EQ(visits[0].nnel, 4);
    EXPECT_EQ(visits[0].stresses, (std::vector<double>{13.0, 14.0})); // its initial stresses
    EXPECT_EQ(visits[0].state, (std::vector<double>{4.0, 5.0, 6.0}));
    EXPECT_EQ(visits[1].element, 4);
    EXPECT_EQ(visits[1].stresses, (std::vector<double>{17.0, 18.0}));
    EXPECT_EQ(visits[1].state, (std::vector<double>{10.0, 11.0, 12.0}));
    // The states come back to their own slots; the others are untouched.
    const std::vector<double> expected{1, 2, 3, 200, 5, 6, 7, 8, 9, 400, 11, 12};
    for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(vplas(i), expected[static_cast<std::size_t>(i - 1)]) << i;
}

// The pass at the start of an increment: only the group that asks for it
// (a toolbox group of the non-linear elastic law NELAS 4) and the group whose
// phase begins now; the hardening law of group 2 and the bar keep their states.
TEST(InitialPass, AtAnIncrementOnlyTheGroupsThatRepeatItAndThoseStartingNow) {
    PassModel m({10000, 12, 50, 1});
    model::kprop(3) = 4;
    EXPECT_TRUE(repeats_initial_pass("MBQ4", model::kprop.at(1)));
    EXPECT_FALSE(repeats_initial_pass("MBQ4", model::kprop.at(elem.ncg + 1)));
    m.pass(InitialPass::repeating_groups);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].element, 1);

    // Groups by phase: the bar's group starts at increment 3.
    murta.words.fill(1);
    murta.words(5) = 3;
    bfgs.incr = 2;
    m.pass(InitialPass::repeating_groups);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].element, 1);
    bfgs.incr = 3;
    m.pass(InitialPass::repeating_groups);
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_EQ(visits[1].element, 4);
    bfgs.incr = 4;
    m.pass(InitialPass::repeating_groups);
    EXPECT_EQ(visits.size(), 1u);
    murta.words.fill(0);
    bfgs.incr = 0;
}

} // namespace
} // namespace voran
