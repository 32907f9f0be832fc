// Kernel types 31 to 34, 2D acoustics, against closed forms: the pressure
// (i/4) rho H0(kr), its split into a static and a regular part, the limit
// of the Laplace kernel at low frequency, the normal derivative against a
// difference quotient of the pressure, the impedances, the incident fields
// and the stops.
#include "tests/boundary/kernel_fixture.hpp"

#include "boundary/hankel.hpp"
#include "records/boundary.hpp"
#include "records/model.hpp"

#include <cmath>
#include <complex>

namespace voran {
namespace {

using testing::kPi;
const Complex I(0.0, 1.0);

class AcousticKernel : public testing::KernelSandbox {
  protected:
    void SetUp() override {
        KernelSandbox::SetUp();
        codl.ndim = 2;
        // f = 1 Hz and c = 2 pi: k = 1.
        dynf.f = 1.0;
        group(31);
        vprop(1) = 1.0;
        vprop(2) = 2.0 * kPi;
    }
    Complex pressure(int32_t nps = 1) {
        call(2, nps, 1, 1);
        const double re = out(1);
        call(21, nps, 1, 1);
        return {re, out(1)};
    }
    Complex derivative(int32_t nps = 1) {
        call(1, nps, 1, 1);
        const double re = out(1);
        call(11, nps, 1, 1);
        return {re, out(1)};
    }
    Complex incident(int32_t nps = 1) {
        call(4, nps, 1, 1);
        const double re = out(1);
        call(41, nps, 1, 1);
        return {re, out(1)};
    }
};

TEST_F(AcousticKernel, PressureAtUnitDistanceIsAQuarterOfH0) {
    force(1) = 1.0;
    point(1, 0.2, -0.1);
    field(0.8, 0.7); // r = 1
    const Complex g = pressure();
    EXPECT_NEAR(g.real(), -0.0220642, 1e-7);
    EXPECT_NEAR(g.imag(), 0.1912994, 1e-7);
    // The density and the strength scale it; reciprocity: source and field
    // points exchanged give the same value.
    vprop(1) = 1.2;
    force(1) = -2.0;
    point(1, 0.8, 0.7);
    field(0.2, -0.1);
    const Complex h = pressure();
    EXPECT_LT(std::abs(h - (-2.4) * Complex(-0.022064241053919, 0.19129942163949)), 1e-7);
}

TEST_F(AcousticKernel, RegularAndStaticPartsAddUpToTheKernel) {
    // Air with flow resistance as well: complex density and wave number.
    for (int32_t type : {31, 32}) {
        group(type);
        vprop(3) = 2.0e4;
        vprop(4) = 0.9;
        vprop(5) = 1.5;
        force(1) = 0.7;
        point(1, 0.0, 0.0);
        for (double r : {1e-3, 0.3, 2.0, 12.0}) {
            field(0.6 * r, 0.8 * r);
            is(1) = 1;
            const Complex whole = pressure();
            is(1) = 0;
            const Complex regular = pressure();
            is(1) = 2;
            const Complex singular = pressure();
            EXPECT_LT(std::abs(regular + singular - whole), 1e-12) << type << " " << r;
            // The static part: -rho ln r / (2 pi), its coefficient -rho / (2 pi).
            if (type == 31) {
                EXPECT_NEAR(singular.real(), -0.7 * std::log(r) / (2.0 * kPi), 1e-15);
                is(1) = 3;
                EXPECT_NEAR(pressure().real(), -0.7 / (2.0 * kPi), 1e-15);
            }
        }
    }
    // Flags below 0 or above 3 add nothing.
    group(31);
    for (int32_t flag : {-1, 4}) {
        is(1) = flag;
        EXPECT_EQ(pressure(), Complex(0.0, 0.0));
        EXPECT_EQ(derivative(), Complex(0.0, 0.0));
    }
}

TEST_F(AcousticKernel, LowFrequencyTendsToTheLaplaceKernel) {
    // k = 1e-6: the normal derivative is the Laplace flux -dr/dn / (2 pi r)
    // and pressure differences are those of -ln r / (2 pi).
    dynf.f = 1e-6;
    force(1) = 1.0;
    point(1, 0.0, 0.0);
    normal(0.0, 2.0); // not normalised
    field(0.3, 0.4);
    const Complex q = derivative();
    EXPECT_NEAR(q.real(), -(0.8 / 0.5) / (2.0 * kPi * 0.5), 1e-9);
    EXPECT_NEAR(q.imag(), 0.0, 1e-9);
    const Complex g1 = pressure();
    field(1.5, 2.0);
    const Complex g2 = pressure();
    EXPECT_NEAR((g2 - g1).real(), -std::log(2.5 / 0.5) / (2.0 * kPi), 1e-9);
    EXPECT_NEAR((g2 - g1).imag(), 0.0, 1e-9);
}

TEST_F(AcousticKernel, NormalDerivativeIsTheSlopeOfThePressure) {
    group(32);
    vprop(3) = 0.5;
    vprop(4) = 0.95;
    vprop(5) = 1.2;
    vprop(1) = 1.0;
    force(1) = 1.3;
    point(1, 0.1, 0.2);
    const double n[2] = {0.6, -0.8};
    for (double r : {0.05, 1.0, 7.0, 11.0}) {
        const double px = 0.1 + r * 0.28, py = 0.2 + r * 0.96;
        normal(n[0], n[1]);
        field(px, py);
        const Complex q = derivative();
        // Fourth-order difference of the pressure over rho along n.
        Complex rho, c;
        calson(kprop.view(), vprop.view(), 2.0 * kPi * dynf.f, rho, c);
        const double h = 1e-3 * r;
        Complex g[4];
        const double steps[4] = {-2.0, -1.0, 1.0, 2.0};
        for (int m = 0; m < 4; ++m) {
            field(px + steps[m] * h * n[0], py + steps[m] * h * n[1]);
            g[m] = pressure() / rho;
        }
        const Complex slope = (g[0] - 8.0 * g[1] + 8.0 * g[2] - g[3]) / (12.0 * h);
        EXPECT_LT(std::abs(q - slope), 1e-7 * std::abs(q)) << r;
        // IS 0 is the kernel minus the static flux -dr/dn / (2 pi r).
        field(px, py);
        is(1) = 0;
        const double drdn = 0.28 * n[0] + 0.96 * n[1];
        EXPECT_LT(std::abs(derivative() - (q + 1.3 * drdn / (2.0 * kPi * r))), 1e-12 * (1.0 + std::abs(q))) << r;
        is(1) = 2;
        EXPECT_NEAR(derivative().real(), -1.3 * drdn * std::log(r) / (2.0 * kPi), 1e-14) << r;
        is(1) = 3;
        EXPECT_NEAR(derivative().real(), -1.3 * drdn / (2.0 * kPi), 1e-14) << r;
        is(1) = 1;
    }
}

TEST_F(AcousticKernel, DensityAndSpeedOfTheTypes) {
    Complex rho, c;
    vprop(1) = 1.2;
    vprop(2) = 340.0;
    calson(kprop.view(), vprop.view(), 100.0, rho, c);
    EXPECT_EQ(rho, Complex(1.2, 0.0));
    EXPECT_EQ(c, Complex(340.0, 0.0));
    // Type 32 without resistance, porosity 1 and shape factor 1 is air.
    group(32);
    vprop(3) = 0.0;
    vprop(4) = 1.0;
    vprop(5) = 1.0;
    calson(kprop.view(), vprop.view(), 100.0, rho, c);
    EXPECT_LT(std::abs(rho - 1.2), 1e-15);
    EXPECT_LT(std::abs(c - 340.0), 1e-12);
    // Its density: rho0 K / Omega + i sigma / omega.
    vprop(3) = 1.0e4;
    vprop(4) = 0.8;
    vprop(5) = 2.0;
    calson(kprop.view(), vprop.view(), 100.0, rho, c);
    EXPECT_LT(std::abs(rho - Complex(3.0, 100.0)), 1e-12);
    group(35);
    const Stop s = stop_of([&] { calson(kprop.view(), vprop.view(), 100.0, rho, c); });
    expect_stop(s);
    EXPECT_EQ(s.errors, "STOP MODELE NON PREVU (CALSON)\n");
}

TEST_F(AcousticKernel, AbsorbingSurfacesScaleThePressureByTheirImpedance) {
    force(1) = 1.0;
    point(1, 0.0, 0.0);
    field(0.0, 1.0);
    vprop(1) = 1.2;
    vprop(2) = 2.0 * kPi;
    const Complex air = pressure();
    normal(0.0, 1.0);
    const Complex air_q = derivative();
    const double omega = 2.0 * kPi, sigma = 1.0e4;
    // Delany-Bazley: X = sigma / (rho0 f).
    const double xr = sigma / 1.2;
    const Complex zc = 1.2 * 2.0 * kPi * Complex(1.0 + 0.0571 * std::pow(xr, 0.754), 0.087 * std::pow(xr, 0.732));
    group(33);
    vprop(3) = sigma;
    for (double d : {10000.0, 2.0e4}) {
        vprop(4) = d;
        Complex z;
        calz(kprop.view(), vprop.view(), omega, z);
        EXPECT_LT(std::abs(z - zc), 1e-9 * std::abs(zc)) << d;
        EXPECT_LT(std::abs(pressure() - I * omega * air / zc), 1e-12) << d;
        EXPECT_LT(std::abs(derivative() - air_q), 1e-15) << d;
    }
    // A layer of 0.05 on a rigid backing: i Zc cot(kc d).
    vprop(4) = 0.05;
    const Complex kc = (omega / (2.0 * kPi)) * Complex(1.0 + 0.0978 * std::pow(xr, 0.7), 0.189 * std::pow(xr, 0.595));
    Complex z;
    calz(kprop.view(), vprop.view(), omega, z);
    EXPECT_LT(std::abs(z - I * zc / std::tan(kc * 0.05)), 1e-9 * std::abs(z));
    // Type 34 with a thick layer (imaginary part of kd about 1445): cot is -i
    // for a damped wave, so Z is Zc = rho0 c0 (K / Omega)(1 + i m) / S.
    group(34);
    vprop(3) = sigma;
    vprop(4) = 0.9;
    vprop(5) = 1.3;
    vprop(6) = 50.0;
    calz(kprop.view(), vprop.view(), omega, z);
    const double m = 0.9 * sigma / (1.3 * omega * 1.2), lambda = sigma / (0.71 * omega * 1.2);
    const Complex w = (2.0 / 7.0) / Complex(1.0, lambda);
    const Complex sq = std::sqrt(1.4 * 1.3 * Complex(1.0, m) * (1.0 - w) - 1.0);
    const Complex zc34 = 1.2 * 2.0 * kPi * (1.3 / 0.9) * Complex(1.0, m) / sq;
    EXPECT_LT(std::abs(z - zc34), 1e-9 * std::abs(zc34));
}

TEST_F(AcousticKernel, FreeTermIsTheCornerAngle) {
    force(1) = 5.0;
    force(2) = 8.0;
    vn(1) = 1.0;
    vn(2) = 0.0;
    vn(3) = 0.0;
    vn(4) = 1.0;
    is(1) = 0;
    is(2) = 1;
    call(3, 2, 1, 1);
    EXPECT_NEAR(out(1), 8.0 / 4.0, 1e-15);
    call(31, 2, 1, 1);
    EXPECT_EQ(out(1), 0.0);
    // A smooth boundary: one half.
    vn(3) = -1.0;
    vn(4) = 0.0;
    call(3, 2, 1, 1);
    EXPECT_NEAR(out(1), 4.0, 1e-15);
}

TEST_F(AcousticKernel, IncidentPlaneWaveAndPointSources) {
    kprop(3) = 2;
    vprop(3) = 1.5;  // amplitude
    vprop(4) = 0.0;  // angle
    force(1) = 2.0;
    point(1, 0.7, 3.0);
    EXPECT_LT(std::abs(incident() - 2.0 * 1.5 * std::exp(I * 0.7)), 1e-15);
    // At 90 degrees the wave travels along y; two points add.
    vprop(4) = 90.0;
    force(2) = -1.0;
    point(2, 5.0, -0.4);
    EXPECT_LT(std::abs(incident(2) - (3.0 * std::exp(I * 3.0) - 1.5 * std::exp(-0.4 * I))), 1e-14);
    // Point sources: every source gives its complete field, whatever the
    // caller's flags.
    kprop(3) = 1;
    kprop(4) = 3;
    const double src[3][2] = {{0.0, 0.0}, {1.0, 1.0}, {-2.0, 0.5}};
    const double amp[3] = {1.0, 0.5, -0.25};
    for (int s = 0; s < 3; ++s) {
        vprop(3 + 2 * s) = src[s][0];
        vprop(4 + 2 * s) = src[s][1];
        vprop(9 + s) = amp[s];
    }
    is(1) = 1;
    is(2) = 0;
    Complex expected = 0.0;
    const double fs[2] = {2.0, -1.0}, ps[2][2] = {{0.7, 3.0}, {5.0, -0.4}};
    for (int i = 0; i < 2; ++i)
        for (int s = 0; s < 3; ++s) {
            Complex h0, a, b;
            hankel(std::hypot(ps[i][0] - src[s][0], ps[i][1] - src[s][1]), h0, a, b);
            expected += fs[i] * amp[s] * (I / 4.0) * h0;
        }
    EXPECT_LT(std::abs(incident(2) - expected), 1e-14);
}

TEST_F(AcousticKernel, Stops) {
    force(1) = 1.0;
    point(1, 0.0, 0.0);
    // The field point on its singular point, or no frequency.
    field(0.0, 0.0);
    for (int32_t ical : {1, 2}) {
        const Stop s = stop_of([&] { call(ical, 1, 1, 1); });
        expect_stop(s);
        EXPECT_EQ(s.errors, std::string("STOP  ARGUMENT NUL DE LA FONCTION DE HANKEL (") +
                                (ical == 2 ? "DEPY31" : "CONY31") + ")\n");
    }
    field(1.0, 0.0);
    dynf.f = 0.0;
    is(1) = 0;
    expect_stop(stop_of([&] { call(2, 1, 1, 1); }));
    dynf.f = 1.0;
    is(1) = 1;
    // Only the plane problems.
    group(31, 2);
    for (int32_t ical : {1, 2, 3}) {
        const Stop s = stop_of([&] { call(ical, 1, 1, 1); });
        expect_stop(s);
        EXPECT_EQ(s.errors, "STOP  VALEUR DE INAT NON PREVUE (NOYA31)\n");
    }
    // A plane wave under INAT 2 takes its model two words further on.
    kprop(5) = 2;
    vprop(3) = 1.0;
    vprop(4) = 0.0;
    EXPECT_LT(std::abs(incident() - std::exp(I * 0.0)), 1e-15);
    group(31);
    kprop(3) = 7;
    const Stop s = stop_of([&] { call(4, 1, 1, 1); });
    expect_stop(s);
    EXPECT_EQ(s.listing, "\n\n               Le modele    7 n'est pas prevu : ERREUR PROBABLE\n");
    EXPECT_EQ(s.errors, "STOP  ERREUR DE DONNEES ( NOYA31 )\n");
}

TEST_F(AcousticKernel, IncidentFieldPrint) {
    // Type 33: the data follow its four constants; one amplitude per source.
    group(33);
    kprop(3) = 1;
    kprop(4) = 2;
    const double data[] = {1.0, 2.0, 3.0, 4.0, 0.5, -0.25};
    for (int j = 0; j < 6; ++j) vprop(5 + j) = data[j];
    const std::string before = listing();
    impn31(kprop.view(), vprop.view());
    const std::string printed = listing().substr(before.size());
    EXPECT_NE(printed.find("CARACTERISTIQUES DE LA SOURCE"), std::string::npos);
    EXPECT_NE(printed.find("Nombre de sources ponctuelles.................=   2"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Coordonnees des sources ponctuelles...........= 0.10000E+01 0.20000E+01\n" +
                           std::string(62, ' ') + " 0.30000E+01 0.40000E+01\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("Amplitudes des sources ponctuelles............= 0.50000E+00\n" + std::string(62, ' ') +
                           "-0.25000E+00\n"),
              std::string::npos)
        << printed;
    kprop(3) = 2;
    vprop(5) = 2.5;
    vprop(6) = 30.0;
    const std::string before2 = listing();
    impn31(kprop.view(), vprop.view());
    const std::string wave = listing().substr(before2.size());
    EXPECT_NE(wave.find("Amplitude de l'onde incidente.................= 0.25000E+01"), std::string::npos) << wave;
    EXPECT_NE(wave.find("Angle d'incidence (degres)....................= 0.30000E+02"), std::string::npos) << wave;
}

} // namespace
} // namespace voran
