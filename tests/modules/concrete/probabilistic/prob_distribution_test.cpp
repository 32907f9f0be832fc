// The random distribution of module PROB (distal) on generated plates of
// six-node triangles with an FDQ6 interface on every inner side: the
// extended group counts, the size-effect statistics against their closed
// forms, the seeds and the first draws against values computed by hand from
// the generator, the moments of many draws, the bond groups, the fibre
// weights and efficiencies, the characteristics records, and the stops.
#include "modules/concrete/probabilistic/prob.hpp"

#include "fe/mesh_queries.hpp"
#include "kernel/fortio/units.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// A plate of nx x ny squares of side h, each cut along its diagonal into two
// counter-clockwise MBT6 triangles with nodes of their own; an FDQ6 on every
// side that two triangles share: nodes 1, 2 the corners of the first
// triangle's side, 3, 4 those of the second's, 5 and 6 the middles of the
// two sides.  normal: the unit normal of each interface (0 for solids).
struct Plate {
    std::vector<std::array<double, 2>> xy;
    std::vector<testing::TestElement> elements;
    std::vector<std::array<double, 2>> normal;
    int32_t solids = 0, interfaces = 0;
};

Plate make_plate(int nx, int ny, double h, bool interfaces_first = false, int32_t solid_group = 1,
                 int32_t interface_group = 2) {
    Plate p;
    auto add = [&](double x, double y) {
        p.xy.push_back({x, y});
        return static_cast<int32_t>(p.xy.size());
    };
    struct Side {
        int32_t a, b, mid;
    };
    // For each geometric side (by its two corner positions), the triangle
    // sides that lie on it.
    std::map<std::array<long, 4>, std::vector<Side>> sides;
    std::vector<testing::TestElement> solids, interfaces;
    auto key = [&](double x1, double y1, double x2, double y2) {
        std::array<long, 2> s{std::lround(x1 / h * 2), std::lround(y1 / h * 2)}, t{std::lround(x2 / h * 2),
                                                                                    std::lround(y2 / h * 2)};
        if (t < s) std::swap(s, t);
        return std::array<long, 4>{s[0], s[1], t[0], t[1]};
    };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double x0 = i * h, y0 = j * h;
            const std::array<std::array<double, 2>, 4> c{{{x0, y0}, {x0 + h, y0}, {x0 + h, y0 + h}, {x0, y0 + h}}};
            for (auto t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
                int32_t n[6];
                for (int k = 0; k < 3; ++k) n[k] = add(c[t[k]][0], c[t[k]][1]);
                for (int k = 0; k < 3; ++k) {
                    const auto &a = c[t[k]], &b = c[t[(k + 1) % 3]];
                    n[3 + k] = add((a[0] + b[0]) / 2, (a[1] + b[1]) / 2);
                    sides[key(a[0], a[1], b[0], b[1])].push_back({n[k], n[(k + 1) % 3], n[3 + k]});
                }
                solids.push_back({"MBT6", {n[0], n[1], n[2], n[3], n[4], n[5]}, solid_group});
            }
        }
    std::vector<std::array<double, 2>> normals;
    for (const auto &[k, list] : sides) {
        if (list.size() != 2) continue;
        const Side &s = list[0], &t = list[1];
        interfaces.push_back({"FDQ6", {s.a, s.b, t.b, t.a, s.mid, t.mid}, interface_group});
        const auto &a = p.xy[static_cast<size_t>(s.a - 1)], &b = p.xy[static_cast<size_t>(s.b - 1)];
        const double dx = b[0] - a[0], dy = b[1] - a[1], len = std::hypot(dx, dy);
        normals.push_back({-dy / len, dx / len});
    }
    p.solids = static_cast<int32_t>(solids.size());
    p.interfaces = static_cast<int32_t>(interfaces.size());
    const auto &first = interfaces_first ? interfaces : solids;
    const auto &second = interfaces_first ? solids : interfaces;
    for (const auto *part : {&first, &second})
        for (const auto &e : *part) {
            p.elements.push_back(e);
            p.normal.push_back(e.type == "FDQ6" ? normals[static_cast<size_t>(&e - interfaces.data())]
                                                : std::array<double, 2>{0.0, 0.0});
        }
    return p;
}

class Distal : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        testing::ModelSandbox::SetUp();
        elem.ncg = 10;
        elem.ncm = 20;
        elem.nprel = 1;
        codl.ndim = 2;
        tact2.word(1) = 3;
        anif = Anif{};
        tacf = Tacf{};
        acb1.word.fill(0);
        frep = Frep{};
    }
    void TearDown() override {
        prob_m::release_all();
        testing::ModelSandbox::TearDown();
    }

    int32_t l() const { return elem.ncm + elem.nprel; }

    // The model of the plate with ngrpe groups, all properties 0.
    void model_of(const Plate &p, int32_t ngrpe) {
        plate = p;
        codl.nnt = static_cast<int32_t>(p.xy.size());
        model::vcorg.allocate(2 * int64_t{codl.nnt});
        for (int32_t n = 1; n <= codl.nnt; ++n) {
            model::vcorg(2 * n - 1) = p.xy[static_cast<size_t>(n - 1)][0];
            model::vcorg(2 * n) = p.xy[static_cast<size_t>(n - 1)][1];
        }
        testing::set_elements(p.elements);
        testing::clear_group_properties(ngrpe);
    }
    int32_t &kp(int32_t k, int32_t g) { return model::kprop(int64_t{g - 1} * elem.ncg + k); }
    double &vp(int32_t k, int32_t g) { return model::vprop(int64_t{g - 1} * l() + k); }

    // A model-108 group: YOUNG, RECO, DIAM, the laws of KPROP(3) and (4),
    // INAT and COMU (RTM and ECART for law 2).
    void group108(int32_t g, double young, double reco, double diam, int32_t law3 = 1, int32_t law4 = 1,
                  int32_t inat = 1, double comu = 0.5, double rtm = 0.0, double ecart = 0.0) {
        kp(1, g) = 108;
        kp(2, g) = inat;
        kp(3, g) = law3;
        kp(4, g) = law4;
        kp(5, g) = 1;
        vp(1, g) = 2.4;
        vp(2, g) = young;
        vp(3, g) = 0.2;
        vp(4, g) = diam;
        vp(5, g) = reco;
        vp(6, g) = comu;
        vp(7, g) = rtm;
        vp(8, g) = ecart;
    }
    // A family-6 group: stiffness coefficient, tensile strength, cohesion.
    void interface_group(int32_t g, double k, double rt, double c) {
        kp(1, g) = 1;
        kp(2, g) = 1;
        vp(1, g) = k;
        vp(2, g) = rt;
        vp(3, g) = c;
    }

    // The arrays of module PROB as its driver sizes them, the node lists and
    // the copy of the group data, then distal; the exit status (-1 when it
    // returns).
    int run(int32_t nprm1, int32_t nprm2) {
        const int32_t nelt = elem.nelt, nnt = codl.nnt, ngrpe = elem.ngrpe;
        using namespace prob_m;
        for (auto *a : {&kpgret, &kacb, &kprob, &kgprob, &kpilot}) a->allocate(nelt);
        for (auto *a : {&dfibr, &emoy, &ecart, &vtot, &gmaag, &gmabg, &rtmoy}) a->allocate(nelt);
        kmail.allocate(2 * int64_t{nelt});
        pfibr.allocate(3 * int64_t{nelt});
        vpr00.allocate(2 * int64_t{nelt});
        prob_m::kprop.allocate(int64_t{elem.ncg} * nelt);
        prob_m::vprop.allocate(int64_t{l()} * nelt);
        for (auto *a : {&ktrac}) a->allocate(ngrpe);
        kgr.allocate(2 * int64_t{ngrpe});
        for (auto *a : {&coc, &rc, &vgrain}) a->allocate(ngrpe);
        for (int64_t k = 1; k <= int64_t{elem.ncg} * ngrpe; ++k) prob_m::kprop(k) = model::kprop(k);
        for (int64_t k = 1; k <= int64_t{l()} * ngrpe; ++k) prob_m::vprop(k) = model::vprop(k);
        kpnig.allocate(nnt + 2);
        knig.allocate(model::knte.size());
        iknteg(model::knte, model::kpnte, knig.view(), kpnig.view(), model::kpgre, nnt, nelt, 0);
        vpte.allocate(6 * int64_t{nelt});
        for (int32_t e = 1; e <= nelt; ++e)
            for (int32_t pt = 0; pt < 3; ++pt)
                for (int32_t d = 0; d < 2; ++d)
                    vpte(6 * int64_t{e - 1} + 2 * pt + d + 1) = plate.normal[static_cast<size_t>(e - 1)][d];
        return exit_status_of([&] {
            distal(model::kpnte.view(), model::knte.view(), kpnig.view(), knig.view(), prob_m::kprop.view(),
                   model::ktype.view(), model::kpgre.view(), kpgret.view(), kprob.view(), ktrac.view(),
                   kgprob.view(), kgr.view(), kpilot.view(), kmail.view(), model::vcorg.view(),
                   prob_m::vprop.view(), model::vprop.view(), coc.view(), rc.view(), vgrain.view(), vtot.view(),
                   gmaag.view(), gmabg.view(), rtmoy.view(), vpr00.view(), kacb.view(), dfibr.view(),
                   pfibr.view(), emoy.view(), ecart.view(), vpte.view(), ngext, nprm1, nprm2);
        });
    }

    double pv(int32_t k, int32_t g) { return prob_m::vprop(int64_t{g - 1} * l() + k); }
    bool has(const std::string &text) { return listing().find(text) != std::string::npos; }

    Plate plate;
    int32_t ngext = 0;
};

// The grain diameter whose sphere is 1/1000 of the volume v.
double diameter_for_ratio_1000(double v) { return 2.0 * std::cbrt(v / 1000.0 / 4.1887902047863905); }

// One square of side 1: two solids, one interface; every volume (the
// interface's two solids, the mean around each solid) is 1, the grain
// 1/1000 of it.
TEST_F(Distal, SizeEffectAtVolumeRatio1000) {
    model_of(make_plate(1, 1, 1.0), 2);
    group108(1, 33000.0, 40.0, diameter_for_ratio_1000(1.0));
    interface_group(2, 33000.0, 3.0, 1.0);
    ASSERT_EQ(run(1234, 77), -1) << errors();
    EXPECT_EQ(ngext, 3); // the second solid gets group 3
    EXPECT_NEAR(prob_m::vtot(2), 1.0, 1e-14);
    EXPECT_NEAR(prob_m::rtmoy(2), 2.7072, 5e-5);
    EXPECT_NEAR(prob_m::gmabg(2), 0.2443, 5e-5);
    for (int32_t g : {1, 3}) EXPECT_NEAR(prob_m::gmaag(g), 807.10, 5e-3) << g;
    EXPECT_EQ(prob_m::kprob(1), 1);
    EXPECT_EQ(prob_m::kprob(2), 2);
    EXPECT_EQ(prob_m::kprob(3), 1);
    EXPECT_EQ(prob_m::ktrac(1), 1);
    EXPECT_EQ(prob_m::ktrac(2), 2);
}

// RECO 0: the compressive strength (YOUNG / 11000)^3 = 27 enters the
// size effect: aE = 27 x 0.0027 + 0.16 - 27^2 x 3.4e-6.
TEST_F(Distal, CompressiveStrengthFromYoung) {
    model_of(make_plate(1, 1, 1.0), 2);
    group108(1, 33000.0, 0.0, diameter_for_ratio_1000(1.0));
    interface_group(2, 33000.0, 3.0, 1.0);
    ASSERT_EQ(run(1234, 77), -1) << errors();
    EXPECT_NEAR(prob_m::gmaag(1), 1007.7227, 5e-4);
    // The interface takes 27 from its own stiffness coefficient 33000:
    // a = 0.25 - 27 x 0.0036 + 27^2 x 1.3e-5, rtmoy = 6.5 x 1000^-a.
    EXPECT_NEAR(prob_m::rtmoy(2), 6.5 * std::pow(1000.0, -(0.25 - 27 * 0.0036 + 729 * 1.3e-5)), 1e-12);
}

// Plane stress with EP 0.2: the interface volume is 0.2 (A1 + A2); in
// axisymmetry 2 pi (x1 A1 + x2 A2) with the centroids' radii.
TEST_F(Distal, InterfaceVolumesByProblemKind) {
    model_of(make_plate(1, 1, 1.0), 2);
    group108(1, 33000.0, 40.0, 0.02, 1, 1, 3);
    vp(elem.ncm + 1, 1) = 0.2;
    interface_group(2, 33000.0, 3.0, 1.0);
    ASSERT_EQ(run(1, 2), -1) << errors();
    EXPECT_NEAR(prob_m::vtot(2), 0.2, 1e-14);
    // The interface's thickness is the smaller of its solids'.
    EXPECT_EQ(pv(elem.ncm + 1, 2), 0.2);

    model_of(make_plate(1, 1, 1.0), 2);
    group108(1, 33000.0, 40.0, 0.02, 1, 1, 2);
    interface_group(2, 33000.0, 3.0, 1.0);
    ASSERT_EQ(run(1, 2), -1) << errors();
    // Triangles (0,0),(1,0),(1,1) and (0,0),(1,1),(0,1): radii 2/3, 1/3.
    EXPECT_NEAR(prob_m::vtot(2), 2 * 3.141592653589793 * (2.0 / 3 * 0.5 + 1.0 / 3 * 0.5), 1e-13);
}

struct CountCase {
    int nx, ny;
    int32_t law3;
    bool bond; // the solids also form bond group 1
};

class DistalCounts : public Distal, public ::testing::WithParamInterface<CountCase> {};

// n solids and m interfaces of one probabilistic group: NGEXT = NGRPE +
// (n - 1) + (m - 1); with integer property 3 at 0 only the interfaces
// split; a bond group of k elements adds k - 1.
TEST_P(DistalCounts, ExtendedGroupCount) {
    const CountCase c = GetParam();
    const int32_t ngrpe = c.bond ? 3 : 2;
    model_of(make_plate(c.nx, c.ny, 0.1), ngrpe);
    group108(1, 33000.0, 40.0, 0.02, c.law3);
    interface_group(2, 33000.0, 3.0, 1.0);
    if (c.bond) {
        interface_group(3, 0.0, 0.0, 0.0);
        // Group 3 holds the solids of the first square.
        model::kpgre(1) = model::kpgre(2) = 3;
        acb1.word(1) = 1;
        acb1.word(2) = 3;
        acb2.word(1) = 0.1;
        acb2.word(101) = 0.05;
    }
    ASSERT_EQ(run(11, 12), -1) << errors();
    const int32_t n = plate.solids - (c.bond ? 2 : 0), m = plate.interfaces;
    // The interfaces of the first square border group 3: they stay in
    // group 2 with their neighbours set only at the end.
    const int32_t inner = c.bond ? m - 3 : m;
    EXPECT_EQ(ngext, ngrpe + (c.law3 != 0 ? n - 1 : 0) + (inner - 1) + (c.bond ? 1 : 0));
    int32_t recorded = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e)
        if (model::ktype(e).compare(0, 4, "FDQ6") == 0) {
            EXPECT_GT(prob_m::kmail(2 * e - 1), 0) << e;
            EXPECT_GT(prob_m::kmail(2 * e), 0) << e;
            ++recorded;
        }
    EXPECT_EQ(recorded, m);
    EXPECT_EQ(tact2.word(12), m);
    if (c.bond) {
        EXPECT_EQ(prob_m::kacb(1), 1);
        EXPECT_EQ(prob_m::kacb(2), 1);
        EXPECT_EQ(prob_m::kpilot(prob_m::kpgret(2)), 3);
        EXPECT_EQ(prob_m::kpgret(1), 3);
        EXPECT_TRUE(has("     RT      INTERFACE"));
    }
}

INSTANTIATE_TEST_SUITE_P(Plates, DistalCounts,
                         ::testing::Values(CountCase{2, 2, 1, false}, CountCase{3, 2, 0, false},
                                           CountCase{2, 2, 1, true}));

// The seed lines and the first deviates: (1234, 12, 1) gives the standard
// normal deviates -0.100362657579909 and -0.868606825899800 to the first two
// solid groups; (77, 24, 1) 2.12122826749170 to the first interface group;
// (5, 24, 1) 2.31614166725750 to the first fibre efficiency.
TEST_F(Distal, SeedsAndFirstDraws) {
    model_of(make_plate(1, 1, 1.0), 2);
    group108(1, 33000.0, 40.0, diameter_for_ratio_1000(1.0));
    interface_group(2, 33000.0, 3.0, 1.0);
    anif.ianisf = 1;
    anif.igermf = 5;
    tacf.nfibr1 = 5;
    for (int32_t k = 1; k <= 3; ++k) tacf.ai(k) = 1.0;
    tacf.ai(4) = 1.2;
    tacf.ai(5) = 0.3;
    ASSERT_EQ(run(1234, 77), -1) << errors();
    EXPECT_TRUE(has("     YOUNG      GERME =        1234          12           1\n")) << listing();
    EXPECT_TRUE(has("     RT         GERME =          77          24           1\n"));
    EXPECT_TRUE(has("     FIBRES     GERME =           5          24           1\n"));
    const double s = prob_m::gmaag(1);
    EXPECT_NEAR((pv(2, 1) - 33000.0) / s, -0.10036265757990902, 1e-12);
    EXPECT_NEAR((pv(2, 3) - 33000.0) / prob_m::gmaag(3), -0.86860682589979987, 1e-12);
    EXPECT_NEAR((pv(2, 2) - prob_m::rtmoy(2)) / prob_m::gmabg(2), 2.1212282674917011, 1e-12);
    const int32_t fd = 3; // the interface follows the two solids
    EXPECT_EQ(prob_m::emoy(fd), 1.2);
    EXPECT_EQ(prob_m::ecart(fd), 0.3);
    EXPECT_NEAR(prob_m::dfibr(fd), 1.0 + 0.25 * 2.3161416672575017, 1e-12);
    // The interface takes the smaller modulus of its solids, its cohesion
    // is COMU times its strength.
    EXPECT_EQ(pv(1, 2), std::min(pv(2, 1), pv(2, 3)));
    EXPECT_EQ(prob_m::vpr00(3), pv(2, 2));
    EXPECT_DOUBLE_EQ(prob_m::vpr00(4), 0.5 * pv(2, 2));
    EXPECT_TRUE(has("           MODULE D YOUNG ELEMENTS DE MASSIF"));
    EXPECT_TRUE(has("     Resistance a la Traction\n"));
    EXPECT_TRUE(has("     Module d Young\n"));
}

// Law 0 of the strength: the mean without scatter, yet two numbers per
// group are consumed; law 2: RTM and ECART of the group.
TEST_F(Distal, StrengthLaws) {
    model_of(make_plate(1, 1, 1.0), 2);
    group108(1, 33000.0, 40.0, diameter_for_ratio_1000(1.0), 1, 0);
    interface_group(2, 33000.0, 3.0, 1.0);
    ASSERT_EQ(run(1234, 77), -1) << errors();
    EXPECT_EQ(pv(2, 2), prob_m::rtmoy(2));

    model_of(make_plate(1, 1, 1.0), 2);
    group108(1, 33000.0, 40.0, diameter_for_ratio_1000(1.0), 1, 2, 1, 0.5, 3.5, 0.35);
    interface_group(2, 33000.0, 3.0, 1.0);
    ASSERT_EQ(run(1234, 77), -1) << errors();
    EXPECT_NEAR(pv(2, 2), 3.5 + 0.35 * 2.1212282674917011, 1e-12);
}

// Equal seeds write byte-identical characteristics records; the first
// record is NGEXT, the last NGRPE and the group kinds.
TEST_F(Distal, EqualSeedsGiveIdenticalRecords) {
    std::string bytes[2];
    for (int k = 0; k < 2; ++k) {
        model_of(make_plate(2, 1, 0.1), 2);
        group108(1, 33000.0, 40.0, 0.02);
        interface_group(2, 33000.0, 3.0, 1.0);
        IoOpenSpec spec;
        spec.name = "chars" + std::to_string(k);
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(30, spec), IO_OK);
        frep.write_unit = 30;
        ASSERT_EQ(run(1234, 77), -1) << errors();
        io_close(30);
        bytes[k] = read_file("chars" + std::to_string(k));
    }
    ASSERT_FALSE(bytes[0].empty());
    EXPECT_EQ(bytes[0], bytes[1]);
    // Record 1: length 4, NGEXT.
    const std::string first = bytes[0].substr(0, 12);
    EXPECT_EQ(first.substr(0, 4), std::string("\0\0\0\4", 4));
    EXPECT_EQ(static_cast<unsigned char>(first[7]), static_cast<unsigned>(ngext));
}

// The characteristics block of a draw read back (option INI) restores the
// groups, properties, pilots, neighbours and fibre values, and (option
// STK) is copied byte for byte; a block of another mesh is refused before
// anything is stored.
TEST_F(Distal, CharacteristicsReadBackAndCopied) {
    model_of(make_plate(2, 1, 0.1), 2);
    group108(1, 33000.0, 40.0, 0.02);
    interface_group(2, 33000.0, 3.0, 1.0);
    IoOpenSpec spec;
    spec.name = "chars";
    spec.form = IoForm::Unformatted;
    spec.status = IoStatus::Replace;
    ASSERT_EQ(io_open(30, spec), IO_OK);
    frep.write_unit = 30;
    const int32_t ngrpe = elem.ngrpe, nelt = elem.nelt;
    ASSERT_EQ(run(1234, 77), -1) << errors();
    io_close(30);
    ASSERT_GT(ngext, ngrpe);
    using namespace prob_m;
    const FArray<int32_t> kp0 = prob_m::kprop, kg0 = kpgret, kpil0 = kpilot, km0 = kmail, kt0 = ktrac;
    const FArray<double> vp0 = prob_m::vprop, df0 = dfibr, pf0 = pfibr;
    for (auto *a : {&prob_m::kprop, &kpilot, &kmail, &ktrac, &model::kpgre}) a->fill(0);
    for (auto *a : {&prob_m::vprop, &dfibr, &pfibr}) a->fill(0.0);
    elem.ngrpe = ngrpe;

    spec.status = IoStatus::Old;
    ASSERT_EQ(io_open(30, spec), IO_OK);
    spec.name = "copy";
    spec.status = IoStatus::Replace;
    ASSERT_EQ(io_open(31, spec), IO_OK);
    frep.read_unit = 30;
    frep.write_unit = 31;
    auto lital_ = [&] {
        lital(prob_m::kprop.view(), prob_m::vprop.view(), kpilot.view(), kmail.view(), model::kpgre.view(),
              ktrac.view(), dfibr.view(), pfibr.view());
    };
    lital_();
    EXPECT_EQ(elem.ngrpe, ngext);
    for (int64_t k = 1; k <= int64_t{elem.ncg} * ngext; ++k) ASSERT_EQ(prob_m::kprop(k), kp0(k)) << k;
    for (int64_t k = 1; k <= int64_t{l()} * ngext; ++k) ASSERT_EQ(prob_m::vprop(k), vp0(k)) << k;
    for (int32_t e = 1; e <= nelt; ++e) {
        EXPECT_EQ(model::kpgre(e), kg0(e));
        EXPECT_EQ(kpilot(e), kpil0(e));
        EXPECT_EQ(dfibr(e), df0(e));
    }
    for (int64_t k = 1; k <= 2 * int64_t{nelt}; ++k) EXPECT_EQ(kmail(k), km0(k));
    for (int64_t k = 1; k <= 3 * int64_t{nelt}; ++k) EXPECT_EQ(pfibr(k), pf0(k));
    for (int32_t g = 1; g <= ngrpe; ++g) EXPECT_EQ(ktrac(g), kt0(g));
    io_close(31);
    EXPECT_EQ(read_file("copy"), read_file("chars"));

    // Without a file to write nothing is written; a mesh of one element
    // fewer does not take the block, and the groups stay as they were.
    frep.write_unit = 0;
    elem.ngrpe = ngrpe;
    lital_();
    EXPECT_EQ(elem.ngrpe, ngext);
    elem.ngrpe = ngrpe;
    model::kpgre.fill(7);
    elem.nelt = nelt - 1;
    EXPECT_EQ(exit_status_of(lital_), 1);
    elem.nelt = nelt;
    EXPECT_NE(errors().find("LITAL : FICHIER DE REPRISE chars : ENREGISTREMENT 4 DE " + std::to_string(4 * nelt) +
                            " OCTETS AU LIEU DE " + std::to_string(4 * (nelt - 1))),
              std::string::npos)
        << errors();
    EXPECT_EQ(model::kpgre(1), 7);
    EXPECT_EQ(elem.ngrpe, ngrpe);
    io_close(30);
}

// 4000 solids of one deviation s (every solid borders interfaces of the
// same volume): the sample mean lies within 4 s / sqrt(4000) of YOUNG and
// the sample deviation within 5 % of s.
TEST_F(Distal, MomentsOfManyDraws) {
    model_of(make_plate(50, 40, 0.05), 2);
    ASSERT_EQ(plate.solids, 4000);
    group108(1, 33000.0, 40.0, 0.01);
    interface_group(2, 33000.0, 3.0, 1.0);
    ASSERT_EQ(run(4321, 99), -1) << errors();
    const double s = prob_m::gmaag(1);
    double sum = 0.0, sq = 0.0;
    for (int32_t e = 1; e <= plate.solids; ++e) {
        const int32_t g = prob_m::kpgret(e);
        EXPECT_NEAR(prob_m::gmaag(g), s, 1e-9 * s);
        sum += pv(2, g);
    }
    const double mean = sum / plate.solids;
    for (int32_t e = 1; e <= plate.solids; ++e) sq += std::pow(pv(2, prob_m::kpgret(e)) - mean, 2);
    EXPECT_NEAR(mean, 33000.0, 4.0 * s / std::sqrt(4000.0));
    EXPECT_NEAR(std::sqrt(sq / (plate.solids - 1)), s, 0.05 * s);
}

// IANISF 3: the weights of an interface along the first axis, at 45
// degrees and along the second axis; the efficiencies have mean 1.
TEST_F(Distal, FibreWeightsAndEfficiencies) {
    model_of(make_plate(20, 20, 0.1), 2);
    group108(1, 33000.0, 40.0, 0.02);
    interface_group(2, 33000.0, 3.0, 1.0);
    anif.ianisf = 3;
    tacf.nfibr1 = tacf.nfibr2 = tacf.nfibr3 = 5;
    const double means[3] = {1.0, 2.0, 3.0}, devs[3] = {0.1, 0.2, 0.3};
    for (int32_t k = 0; k < 3; ++k) {
        tacf.ai(100 * k + 4) = means[k];
        tacf.ai(100 * k + 5) = devs[k];
    }
    ASSERT_EQ(run(1, 2), -1) << errors();
    int32_t seen[3] = {};
    double sum = 0.0;
    int32_t n = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (model::ktype(e).compare(0, 2, "FD") != 0) {
            EXPECT_EQ(prob_m::dfibr(e), 0.0);
            continue;
        }
        const auto nv = plate.normal[static_cast<size_t>(e - 1)];
        const double a = std::fabs(nv[0]);
        // Normal along x (a vertical side): the first list; along y: the
        // second; a diagonal: the 45-degree list.
        const int32_t which = a > 0.99 ? 0 : a < 0.01 ? 1 : 2;
        ++seen[which];
        for (int32_t w = 0; w < 3; ++w)
            EXPECT_NEAR(prob_m::pfibr(3 * (e - 1) + w + 1), w == which ? 1.0 : 0.0, 1e-12) << e;
        EXPECT_NEAR(prob_m::emoy(e), means[which], 1e-12);
        EXPECT_NEAR(prob_m::ecart(e), devs[which], 1e-12);
        sum += prob_m::dfibr(e);
        ++n;
    }
    for (int32_t k = 0; k < 3; ++k) EXPECT_GT(seen[k], 0) << k;
    EXPECT_NEAR(sum / n, 1.0, 4.0 * 0.1 / std::sqrt(n));
    EXPECT_TRUE(has("U MOYENNE"));
    EXPECT_TRUE(has("TETA MOYENNE"));
}

// The solids numbered after the interfaces: no earlier solid carries the
// middle nodes, the interfaces take their stiffness from their recorded
// neighbours.
TEST_F(Distal, InterfacesBeforeSolidsTakeTheirNeighbours) {
    model_of(make_plate(2, 1, 0.1, true), 2);
    group108(1, 33000.0, 40.0, 0.02);
    interface_group(2, 33000.0, 3.0, 1.0);
    ASSERT_EQ(run(3, 4), -1) << errors();
    for (int32_t e = 1; e <= plate.interfaces; ++e) {
        const int32_t g1 = prob_m::kpgret(prob_m::kmail(2 * e - 1)), g2 = prob_m::kpgret(prob_m::kmail(2 * e));
        EXPECT_EQ(pv(1, prob_m::kpgret(e)), std::min(pv(2, g1), pv(2, g2))) << e;
    }
}

// An interface element with no solid on its middle nodes and no recorded
// neighbours (not an FDQ6) stops, naming it.
TEST_F(Distal, InterfaceWithoutAnyNeighbourStops) {
    Plate p = make_plate(1, 1, 1.0);
    testing::TestElement lone{"FDP12", {}, 2};
    for (int k = 0; k < 6; ++k) {
        p.xy.push_back({5.0 + k, 5.0});
        lone.nodes.push_back(static_cast<int32_t>(p.xy.size()));
    }
    p.elements.push_back(lone);
    p.normal.push_back({0.0, 1.0});
    model_of(p, 2);
    group108(1, 33000.0, 40.0, 0.02);
    interface_group(2, 33000.0, 3.0, 1.0);
    EXPECT_EQ(run(1, 2), 1);
    EXPECT_NE(errors().find("STOP DISTAL : INTERFACE 4 SANS ELEMENT DE MASSIF VOISIN"), std::string::npos)
        << errors();
    EXPECT_EQ(status_file(), " 9999\n");
}

// The first interface of the interface group lies between two groups (no
// neighbours recorded before the end): the statistics and the strength law
// of the group come from its first interface inside the probabilistic group.
TEST_F(Distal, PilotInterfaceWithoutNeighboursIsSkipped) {
    model_of(make_plate(2, 1, 1.0), 3);
    group108(1, 33000.0, 40.0, diameter_for_ratio_1000(1.0), 1, 2, 1, 0.5, 3.5, 0.35);
    interface_group(2, 33000.0, 3.0, 1.0);
    // The first square's solids form the elastic group 3: the first two
    // interfaces (its diagonal, then the side between the squares) lie in
    // no probabilistic group, the third inside group 1.
    kp(1, 3) = 1;
    vp(2, 3) = 30000.0;
    model::kpgre(1) = model::kpgre(2) = 3;
    ASSERT_EQ(run(1234, 77), -1) << errors();
    EXPECT_EQ(ngext, 3 + 1);
    EXPECT_EQ(prob_m::kprob(2), 2);
    // Law 2 of group 1 gives RTM + ECART z.
    EXPECT_NEAR(pv(2, 2), 3.5 + 0.35 * 2.1212282674917011, 1e-12);
}

// ---------------------------------------------------------------- stops

TEST_F(Distal, NoProbabilisticGroupIsAPlainStop) {
    model_of(make_plate(1, 1, 1.0), 2);
    interface_group(2, 33000.0, 3.0, 1.0);
    EXPECT_EQ(run(1, 2), 1);
    EXPECT_NE(errors().find("STOP  AUCUN GROUPE PROBABILISTE !"), std::string::npos) << errors();
    EXPECT_EQ(status_file(), " 9999\n");
}

// An FDQ6 whose middle node carries no other element ("CONTACT"), and one
// whose other elements are no solids (" CONTACT").
TEST_F(Distal, InterfaceWithoutSolidNeighbours) {
    Plate p = make_plate(1, 1, 1.0);
    p.xy.push_back({5.0, 5.0});
    p.elements.back().nodes[4] = static_cast<int32_t>(p.xy.size());
    model_of(p, 2);
    group108(1, 33000.0, 40.0, 0.02);
    interface_group(2, 33000.0, 3.0, 1.0);
    EXPECT_EQ(run(1, 2), 1);
    EXPECT_NE(errors().find("STOP CONTACT"), std::string::npos) << errors();

    p = make_plate(1, 1, 1.0);
    p.elements[0].type = "MTT10";
    model_of(p, 2);
    group108(1, 33000.0, 40.0, 0.02);
    interface_group(2, 33000.0, 3.0, 1.0);
    EXPECT_EQ(run(1, 2), 1);
    EXPECT_NE(errors().find("STOP  CONTACT"), std::string::npos) << errors();
}

// Each refusal ends the run before a draw, naming what it refuses.
TEST_F(Distal, RefusedData) {
    struct Case {
        const char *what;
        std::function<void()> change;
        const char *status;
        const char *text;
    };
    const std::vector<Case> cases = {
        {"DIAM 0", [&] { vp(4, 1) = 0.0; }, " 1001\n", "DIAM"},
        {"YOUNG 0 and RECO 0",
         [&] {
             vp(2, 1) = 0.0;
             vp(5, 1) = 0.0;
         },
         " 1001\n", "YOUNG"},
        {"negative YOUNG", [&] { vp(2, 1) = -5.0; }, " 1001\n", "YOUNG"},
        {"negative RTM",
         [&] {
             kp(4, 1) = 2;
             vp(7, 1) = -1.0;
         },
         " 1001\n", "RTM"},
        {"IANISF 4", [&] { anif.ianisf = 4; }, " 1001\n", "IANISF"},
        {"two values", [&] {
             anif.ianisf = 1;
             tacf.nfibr1 = 2;
             tacf.ai(1) = 1.2;
             tacf.ai(2) = 0.3;
         },
         " 1001\n", "NFIBR1"},
        {"mean 0", [&] {
             anif.ianisf = 1;
             tacf.nfibr1 = 5;
             tacf.ai(5) = 0.3;
         },
         " 1001\n", "AI1"},
    };
    for (const Case &c : cases) {
        model_of(make_plate(1, 1, 1.0), 2);
        group108(1, 33000.0, 40.0, 0.02);
        interface_group(2, 33000.0, 3.0, 1.0);
        anif = Anif{};
        tacf = Tacf{};
        c.change();
        const std::size_t before = screen().size();
        EXPECT_EQ(run(1, 2), 1) << c.what;
        EXPECT_EQ(status_file(), c.status) << c.what;
        EXPECT_NE(screen().substr(before).find(c.text), std::string::npos) << c.what << "\n" << screen();
    }
}

// A strength law that gives no non-negative value (an undefined
// deviation) stops after 1000 draws of its group.
TEST_F(Distal, EndlessRetriesStop) {
    model_of(make_plate(1, 1, 1.0), 2);
    group108(1, 33000.0, 40.0, 0.02, 1, 2, 1, 0.5, 3.5, std::nan(""));
    interface_group(2, 33000.0, 3.0, 1.0);
    EXPECT_EQ(run(1, 2), 1);
    EXPECT_NE(errors().find("STOP DISTAL : 1000 TIRAGES NEGATIFS POUR LE GROUPE 2"), std::string::npos) << errors();
    EXPECT_EQ(status_file(), " 9999\n");
}

// More groups than the group arrays hold: a bond group made of the
// probabilistic group's solids splits them a second time.
TEST_F(Distal, ExtendedNumberingBeyondTheGroupArraysStops) {
    model_of(make_plate(2, 2, 0.1), 2);
    group108(1, 33000.0, 40.0, 0.02);
    interface_group(2, 33000.0, 3.0, 1.0);
    acb1.word(1) = 1;
    acb1.word(2) = 1;
    EXPECT_EQ(run(1, 2), 1);
    EXPECT_EQ(status_file(), "  801\n");
}

// A solid bordering no interface keeps the mean modulus.
TEST_F(Distal, SolidWithoutInterfaceKeepsTheMean) {
    Plate p = make_plate(1, 1, 1.0);
    p.xy.push_back({3, 0});
    p.xy.push_back({4, 0});
    p.xy.push_back({3, 1});
    p.xy.push_back({3.5, 0});
    p.xy.push_back({3.5, 0.5});
    p.xy.push_back({3, 0.5});
    const int32_t n = static_cast<int32_t>(p.xy.size());
    p.elements.insert(p.elements.begin() + 2, testing::TestElement{"MBT6", {n - 5, n - 4, n - 3, n - 2, n - 1, n}, 1});
    p.normal.insert(p.normal.begin() + 2, {0.0, 0.0});
    model_of(p, 2);
    group108(1, 33000.0, 40.0, 0.02);
    interface_group(2, 33000.0, 3.0, 1.0);
    ASSERT_EQ(run(1, 2), -1) << errors();
    const int32_t g = prob_m::kpgret(3);
    EXPECT_EQ(prob_m::gmaag(g), 0.0);
    EXPECT_EQ(pv(2, g), 33000.0);
}

} // namespace
} // namespace voran
