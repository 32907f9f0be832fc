// LIMI's element operations on unit MBQ4 squares against hand values: the
// strain rates of linear velocity fields, the element areas, the loads of
// the prescribed degrees of freedom, the self weight with buoyancy, the
// reaction resultants and the nodal strain rates.
#include "tests/modules/large_strain/limi_model.hpp"

#include "kernel/fortio/units.hpp"
#include "records/fe.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

namespace voran::testing {
namespace {

using limi_m::vcone;
using Field = std::array<double, 2>;

class LimiElements : public LimiModel {
  protected:
    double det = 0.0;
    int32_t npi = 0;

    void rates(int32_t e, FArray<double> &u) {
        using namespace limi_m;
        dfpint(e, unit(), kinte2.view(), u.view(), vint.view(), vcore.view(), kloce.view(), vfe.view(), vdle.view(),
               vcone.view(), det, npi, 711);
    }
};

// Strain rates: tensor shear in plane strain and stress, and also in
// axisymmetry, where the family's engineering shear is halved.
TEST_F(LimiElements, StrainRatesOfLinearFields) {
    read_model(false);
    struct Case {
        int32_t inat;
        Field (*f)(double, double);
        double want[4];
    };
    const Case cases[] = {
        {1, [](double x, double y) { return Field{2 * x + 3 * y, -y}; }, {2, -1, 1.5, 0}},
        {3, [](double x, double y) { return Field{2 * x + 3 * y, -y}; }, {2, -1, 1.5, 0}},
        {2, [](double x, double) { return Field{0, x}; }, {0, 0, 0.5, 0}},
        {2, [](double x, double y) { return Field{x, 4 * y}; }, {1, 4, 0, 1}},
    };
    for (const Case &c : cases) {
        material(1, 11, c.inat, {0, 1000, 0.3, 1});
        FArray<double> u = velocity(c.f);
        rates(1, u);
        EXPECT_EQ(npi, 4);
        EXPECT_NEAR(det, 0.25, 1e-14);
        for (int32_t j = 1; j <= npi; ++j)
            for (int32_t i = 1; i <= 4; ++i)
                EXPECT_NEAR(vcone(4 * (j - 1) + i), c.want[i - 1], 1e-12) << "INAT " << c.inat << " point " << j;
    }
}

TEST_F(LimiElements, AreasAndTheirSum) {
    read_model(true);
    clsurf(unit(), limi_m::kinte2.view(), limi_m::kloce.view(), limi_m::vcore.view(), limi_m::vint.view(),
           limi_m::detc.view());
    EXPECT_NEAR(limi_m::detc(1), 1.0, 1e-14);
    EXPECT_NEAR(limi_m::detc(2), 1.0, 1e-14);
    EXPECT_NEAR(limi_m::detc(3), 2.0, 1e-14);
}

// Two load cases on nodes 1 (both fixed at 0) and 2 (y fixed): each load of
// a prescribed degree of freedom in its row; with no load case nothing is
// read.
TEST_F(LimiElements, LoadsOfThePrescribedDegreesOfFreedom) {
    read_model(false, {{1, 1, 0.0}, {1, 2, 0.0}, {2, 2, 0.0}});
    ASSERT_EQ(cond.nclt, 3);
    IoOpenSpec spec;
    spec.name = "loads";
    spec.form = IoForm::Unformatted;
    spec.status = IoStatus::Replace;
    ASSERT_EQ(io_open(40, spec), IO_OK);
    fchar.unit_vectors = 40;
    for (int32_t c = 1; c <= 2; ++c) {
        BigEndianWriter w;
        for (int32_t k = 1; k <= codl.ndlt; ++k) w.put_r8(100.0 * c + k);
        w.put_i4(0);
        io_write_record(40, w.bytes());
    }
    FArray<double> vtrav(codl.ndlt), vreac(int64_t{cond.nclt} * 2);
    vreac.fill(-1.0);
    cchar.nchar = 0;
    clreac(vtrav.view(), vreac.view(), cond.nclt);
    for (int64_t i = 1; i <= vreac.size(); ++i) EXPECT_EQ(vreac(i), -1.0);
    cchar.nchar = 2;
    clreac(vtrav.view(), vreac.view(), cond.nclt);
    int32_t stored = 0;
    for (int32_t k = 1; k <= codl.ndlt; ++k) {
        const int32_t q = model::kneq(k);
        if (q >= 0) continue;
        ++stored;
        for (int32_t c = 1; c <= 2; ++c) EXPECT_EQ(vreac(int64_t(c - 1) * cond.nclt - q), 100.0 * c + k) << k;
    }
    EXPECT_EQ(stored, 3);
}

// Self weight of the two stacked squares (group 1 below, group 2 above),
// gamma = 20, gamma_w = 10, water up to the top of the lower square (the
// water height 1 - y where positive) or over both (height 1 at every
// node).  A buoyant group (jdej 1) weighs gamma - gamma_w under water in
// its load vector, and the water's vector gets gamma_w downwards there, the
// buoyancy that its gradient holds.
TEST_F(LimiElements, SelfWeightWithBuoyancy) {
    read_model(true);
    material(1, 11, 1, {20, 1000, 0.3, 1});
    material(2, 11, 1, {20, 1000, 0.3, 1});
    FArray<double> load1(reso.neq), load2(reso.neq), water(reso.neq), vchyd(codl.nnt);
    FArray<int32_t> jord(2), jdej(2);
    const auto weight = [&](FArray<double> &v) {
        double s = 0.0;
        for (int32_t n = 1; n <= codl.nnt; ++n) {
            EXPECT_EQ(v(model::kneq(model::kdlnc(n) + 1)), 0.0);
            s += v(model::kneq(model::kdlnc(n) + 2));
        }
        return s;
    };
    const auto run = [&](int32_t j1, int32_t j2, int32_t dej, bool both) {
        load1.fill(0.0);
        load2.fill(0.0);
        water.fill(0.0);
        for (int32_t n = 1; n <= codl.nnt; ++n) vchyd(n) = both ? 1.0 : std::max(1.0 - model::vcorg(2 * n), 0.0);
        jord(1) = j1;
        jord(2) = j2;
        jdej(1) = jdej(2) = dej;
        calpvv(limi_m::kinte2.view(), unit(), limi_m::kloce.view(), limi_m::vcore.view(), limi_m::vint.view(),
               load1.view(), load2.view(), water.view(), limi_m::vfe.view(), limi_m::vdeje.view(), vchyd.view(),
               jord.view(), jdej.view(), 10.0);
    };
    run(1, 1, 1, false);
    EXPECT_NEAR(weight(load1), -30.0, 1e-12);
    EXPECT_EQ(weight(load2), 0.0);
    EXPECT_NEAR(weight(water), -10.0, 1e-12);
    run(1, 2, 1, false);
    EXPECT_NEAR(weight(load1), -10.0, 1e-12);
    EXPECT_NEAR(weight(load2), -20.0, 1e-12);
    EXPECT_NEAR(weight(water), -10.0, 1e-12);
    run(1, 2, 1, true);
    EXPECT_NEAR(weight(load1), -10.0, 1e-12);
    EXPECT_NEAR(weight(load2), -10.0, 1e-12);
    EXPECT_NEAR(weight(water), -20.0, 1e-12);
    // Not buoyant: the full weight, the water's vector untouched.
    run(1, 2, 0, true);
    EXPECT_NEAR(weight(load1), -20.0, 1e-12);
    EXPECT_NEAR(weight(load2), -20.0, 1e-12);
    EXPECT_EQ(weight(water), 0.0);
    // A group whose weight goes nowhere keeps its buoyancy in the water.
    run(3, 1, 1, false);
    EXPECT_NEAR(weight(load1), -20.0, 1e-12);
    EXPECT_EQ(weight(water), 0.0);
}

// Reactions of u = (0, y) on the square held at y = 0 under the tensor of
// RO = 2: sigma_yy = RO D_yy = 2, pulled down by 2 over the base.
TEST_F(LimiElements, ReactionResultants) {
    read_model(false, {{1, 2, 0.0}, {2, 2, 0.0}});
    material(1, 11, 1, {0, 1000, 0.3, 1});
    bidon.ro = 2.0;
    limi.icom = 0;
    FArray<double> u = velocity([](double, double y) { return Field{0, y}; });
    FArray<double> loads(codl.ndlt), acc(cond.nclt);
    loads.fill(0.0);
    double rx = 9, ry = 9, rz = 9;
    const auto run = [&] {
        eqlimi(limi_m::kinte2.view(), unit(), u.view(), loads.view(), limi_m::vcore.view(), limi_m::kloce.view(),
               limi_m::vke.view(), limi_m::vfe.view(), limi_m::vint.view(), limi_m::vdle.view(), acc.view(), rx, ry,
               rz);
    };
    for (int32_t nsym : {0, 1}) { // packed or full element matrices
        asse.nsym = nsym;
        run();
        EXPECT_NEAR(rx, 0.0, 1e-12);
        EXPECT_NEAR(ry, -2.0, 1e-12);
        EXPECT_EQ(rz, 0.0);
    }
    // The loads of the prescribed degrees of freedom are taken off.
    loads(model::kdlnc(1) + 2) = 0.5;
    run();
    EXPECT_NEAR(ry, -2.5, 1e-12);
}

TEST_F(LimiElements, NoPrescribedDegreeOfFreedomNoReaction) {
    read_model(false);
    material(1, 11, 1, {0, 1000, 0.3, 1});
    bidon.ro = 2.0;
    FArray<double> u = velocity([](double x, double y) { return Field{x, y}; });
    FArray<double> loads(codl.ndlt), acc(1);
    loads.fill(0.0);
    double rx = 9, ry = 9, rz = 9;
    eqlimi(limi_m::kinte2.view(), unit(), u.view(), loads.view(), limi_m::vcore.view(), limi_m::kloce.view(),
           limi_m::vke.view(), limi_m::vfe.view(), limi_m::vint.view(), limi_m::vdle.view(), acc.view(), rx, ry, rz);
    EXPECT_EQ(rx, 0.0);
    EXPECT_EQ(ry, 0.0);
    EXPECT_EQ(rz, 0.0);
}

// Nodal strain rates with tensor shears; the groups' model numbers are
// given back (a DUVU that follows must see its criteria).
TEST_F(LimiElements, NodalStrainRatesKeepTheModelNumbers) {
    read_model(true);
    material(1, 25, 1, {0, 1000, 0.3, 0, 0, 1, 0.5, 30});
    material(2, 11, 1, {0, 1000, 0.3, 1});
    FArray<double> u = velocity([](double x, double y) { return Field{x + y, -y}; });
    calsgm(limi_m::kinte2.view(), u.view(), unit(), limi_m::vcore.view(), limi_m::kloce.view(), limi_m::vdle.view(),
           limi_m::vint.view(), limi_m::vcone.view(), limi_m::vcoel.view());
    EXPECT_EQ(model::kprop(1), 25);
    EXPECT_EQ(model::kprop(elem.ncg + 1), 11);
    const double want[4] = {1, -1, 0.5, 0};
    for (int32_t e = 1; e <= 2; ++e)
        for (int32_t k = 1; k <= 4; ++k)
            for (int32_t i = 1; i <= 4; ++i)
                EXPECT_NEAR(limi_m::vcoel(int64_t(e - 1) * cont.nsig + 4 * (k - 1) + i), want[i - 1], 1e-12)
                    << "element " << e << " node " << k;
}

} // namespace
} // namespace voran::testing
