// Kernel types 31 to 34: time-harmonic acoustics in the plane (Helmholtz
// equation for the pressure), time dependence e^(-i omega t).
//
//   31  air: density RO, speed of sound C
//   32  air with flow resistance: RO, C, Rs, Omega, K (complex RO and C)
//   33  locally absorbing surface: RO, C, VK, e (Delany-Bazley impedance)
//   34  asymptotic porous surface: RO, C, Rs, Omega, K, e
//
//   ICAL     computes (real part / imaginary part)
//   1 / 11   normal derivative (i/4) k dr/dn D(kr), the normal as given
//   2 / 21   pressure RO (i/4) H0(kr); types 33, 34 times i omega / Z
//   3 / 31   free term theta / (2 pi) (real)
//   4 / 41   incident field: a plane wave or point sources
//
// One source strength per singular point, f(i) = vprop(noya6 + i).
#include "boundary/hankel.hpp"
#include "boundary/kernel_parts.hpp"
#include "boundary/kernels.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "records/boundary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {

using namespace kernel_parts;

namespace {

const Complex I(0.0, 1.0);
// Radians per degree, pi / 180, for the incidence angle that ond31 receives in degrees.
constexpr double degree = 0.017453292519943295;

// The number of material constants of an acoustic type.
int32_t constant_count(int32_t type) {
    // The count is also an offset: the incident-field data start in vprop right after the
    // constants, and impn31 and noya31 both find them through it. For type 33 a plane wave has its
    // amplitude in vprop(5) and its angle in vprop(6). Type 31 takes the default, so a new type
    // with other than two constants needs its own case.
    switch (type) {
    case 32:
        return 5;
    case 33:
        return 4;
    case 34:
        return 6;
    default:
        return 2;
    }
}

double distance(FView<double> s, FView<double> x) {
    const double d1 = x(1) - s(1), d2 = x(2) - s(2);
    return std::sqrt(d1 * d1 + d2 * d2);
}

// H0 and D have no value at z = 0 (a field point on its singular point, or
// a zero frequency): refused, naming the kernel.
void check_argument(Complex z, const char *routine) {
    // The comparison is exact, so a tiny non-zero argument passes.
    if (z == Complex(0.0, 0.0)) stop_with_text(std::string(" ARGUMENT NUL DE LA FONCTION DE HANKEL (") + routine + ")");
}

// cot w from the exponential that decays, so that a thick damped layer
// (large imaginary part of w) gives -i or +i instead of inf / inf.
Complex cot(Complex w) {
    // Both forms equal cot w; they differ by a factor e^(-2iw) above and below. For w = 400i, e =
    // exp(-800) underflows to 0 and the result is -i, where the other form would overflow to inf /
    // inf.
    if (w.imag() >= 0.0) {
        const Complex e = std::exp(2.0 * I * w);
        return I * (e + 1.0) / (e - 1.0);
    }
    const Complex e = std::exp(-2.0 * I * w);
    return I * (1.0 + e) / (1.0 - e);
}

} // namespace

void calson(FView<int32_t> kprop, FView<double> vprop, double omega, Complex &rho, Complex &c) {
    // Types 31, 33 and 34 keep the real constants of the air and ignore omega; for 33 and 34 the
    // absorption enters through calz instead.
    switch (kprop(1)) {
    case 31:
    case 33:
    case 34:
        rho = vprop(1);
        c = vprop(2);
        return;
    case 32: {
        const double rho0 = vprop(1), c0 = vprop(2), sigma = vprop(3), porosity = vprop(4), shape = vprop(5);
        // The medium is replaced by an equivalent fluid. With sigma = 0, l, h and m vanish,
        // leaving rho = rho0 shape / porosity and c = c0 / sqrt(shape), which is type 31 when
        // shape and porosity are 1. With positive constants m + 1.4 h is positive, so c has a
        // negative imaginary part and k = omega / c a positive one: under e^(-i omega t) the waves
        // then decay with distance.
        rho = Complex(rho0 * shape / porosity, sigma / omega);
        const double l = sigma / (0.71 * omega * rho0);
        const double h = porosity * sigma / (shape * omega * rho0);
        const double m = (1.4 - 1.0) * (l - h) / (1.0 + l * l);
        c = c0 / (std::sqrt(shape) * std::sqrt(Complex(1.0 + l * m, m + 1.4 * h)));
        return;
    }
    default:
        stop_with_text("MODELE NON PREVU (CALSON)");
    }
}

// z is set for types 33 and 34 only and is left untouched for the others, so the caller must test
// the type first, as noya31 does.
void calz(FView<int32_t> kprop, FView<double> vprop, double omega, Complex &z) {
    const double rho0 = vprop(1), c0 = vprop(2);
    if (kprop(1) == 33) {
        const double sigma = vprop(3), d = vprop(4);
        // omega / two_pi turns the pulsation back into the frequency in Hz, which the power laws
        // below take.
        const double xr = sigma / (rho0 * (omega / two_pi));
        const Complex zc = rho0 * c0 * Complex(1.0 + 0.0571 * std::pow(xr, 0.754), 0.087 * std::pow(xr, 0.732));
        // From this thickness on, the layer counts as infinitely deep and its depth drops out.
        // This agrees with the formula below: cot tends to -i for a thick damped layer, and i zc
        // (-i) = zc.
        if (d >= 10000.0) {
            z = zc;
            return;
        }
        const Complex kc = (omega / c0) * Complex(1.0 + 0.0978 * std::pow(xr, 0.7), 0.189 * std::pow(xr, 0.595));
        z = I * zc * cot(kc * d);
    } else if (kprop(1) == 34) {
        const double sigma = vprop(3), porosity = vprop(4), shape = vprop(5), d = vprop(6);
        const double m = porosity * sigma / (shape * omega * rho0);
        const double lambda = sigma / (0.71 * omega * rho0);
        const Complex w = 0.2857142857142857 / Complex(1.0, lambda);
        // With positive constants the radicand has a positive imaginary part, and so has its
        // principal root s. The imaginary part of kd is then positive too, and z tends to zc as d
        // grows, here without a threshold on d.
        const Complex s = std::sqrt(1.4 * shape * Complex(1.0, m) * (1.0 - w) - 1.0);
        const Complex zc = rho0 * c0 * (shape / porosity) * Complex(1.0, m) / s;
        const Complex kd = (omega * d / c0) * s;
        z = I * zc * cot(kd);
    }
}

// Sums the pressure at x over the nps points, two coordinates each, so point 3 starts at xs(5).
// The flag of a point picks what it adds: 1 the complete kernel, 2 its logarithmic singular part,
// 0 the remainder, 3 the bare coefficient of log(r). Any other flag adds nothing.
void depy31(FView<double> xs, FView<double> x, Complex &g, Complex rho, Complex c, double omega, FView<double> f,
            int32_t nps, FView<int32_t> is) {
    const Complex k = omega / c;
    g = 0.0;
    for (int32_t i = 1; i <= nps; ++i) {
        const int32_t flag = is(i);
        if (flag < 0 || flag > 3) continue;
        const double r = distance(xs.at(2 * i - 1), x);
        if (flag == 3) {
            g -= f(i) * rho / two_pi;
            continue;
        }
        if (flag == 2) {
            g -= f(i) * rho * std::log(r) / two_pi;
            continue;
        }
        const Complex z = k * r;
        check_argument(z, "DEPY31");
        Complex h0, a, b;
        hankel(z, h0, a, b);
        // H0 varies as log(kr) = log(k) + log(r) near the point, but flag 2 takes only log(r). The
        // log(k) share therefore stays with the regular part, so that flags 0 and 2 add up to flag
        // 1.
        if (flag == 1)
            g += f(i) * rho * (I / 4.0) * h0;
        else
            g += f(i) * rho * ((I / 4.0) * a - std::log(k) / two_pi);
    }
}

// Unlike depy31 this takes no density: q is the normal derivative of the pressure divided by rho.
// The sign follows the normal vn, with r running from the singular point to x.
void cony31(FView<double> xs, FView<double> x, FView<double> vn, Complex &q, Complex c, double omega,
            FView<double> f, int32_t nps, FView<int32_t> is) {
    const Complex k = omega / c;
    q = 0.0;
    for (int32_t i = 1; i <= nps; ++i) {
        const int32_t flag = is(i);
        if (flag < 0 || flag > 3) continue;
        FView<double> s = xs.at(2 * i - 1);
        const double d1 = x(1) - s(1), d2 = x(2) - s(2);
        const double r = std::sqrt(d1 * d1 + d2 * d2);
        const double drdn = (d1 * vn(1) + d2 * vn(2)) / r;
        if (flag == 3) {
            q -= f(i) * drdn / two_pi;
            continue;
        }
        if (flag == 2) {
            q -= f(i) * drdn * std::log(r) / two_pi;
            continue;
        }
        const Complex z = k * r;
        check_argument(z, "CONY31");
        Complex d, dd2, dd3, dd4;
        hanked(z, d, dd2, dd3, dd4);
        q += f(i) * (I / 4.0) * k * drdn * (flag == 1 ? d : dd2);
    }
}

// The free term is the share of the full turn held by the angle between edges a and b: 0.5 on a
// smooth boundary, where theta = pi, and 0.25 at a right angle.
void cij31(FView<double> a, FView<double> b, FView<double> cf) {
    cf(1) = sector(a, b).theta / two_pi;
    cf(2) = 0.0;
}

void ond31(FView<double> xs, Complex &p, Complex c, double a, double alpha, double omega, FView<double> f,
           int32_t nps) {
    const Complex k = omega / c;
    const double ca = std::cos(alpha * degree), sa = std::sin(alpha * degree);
    const int32_t ndim = codl.ndim;
    p = 0.0;
    for (int32_t i = 1; i <= nps; ++i) {
        const double xi = xs(ndim * (i - 1) + 1), yi = xs(ndim * (i - 1) + 2);
        // With the time factor e^(-i omega t) this wave travels towards the direction alpha,
        // measured from the first axis; at alpha = 90 the phase depends on y alone. Each point's
        // value is weighted by f(i), without any flag.
        p += f(i) * a * std::exp(I * k * (xi * ca + yi * sa));
    }
}

void impn31(FView<int32_t> kprop, FView<double> vprop) {
    const int32_t unit = esexe.listing_unit;
    // Under INAT 2 the model and the source count sit two places further in kprop, at 5 and 6
    // instead of 3 and 4. noya31 applies the same shift, and the two must agree.
    const int32_t shift = kprop(2) == 2 ? 2 : 0;
    const int32_t model = kprop(3 + shift), nsrc = kprop(4 + shift);
    // The incident data follow the type's own constants.
    const int32_t base = constant_count(kprop(1));
    const int32_t ndim = codl.ndim;
    fwrite(unit, "(//,5X,'CARACTERISTIQUES DE LA SOURCE',/,5X,29('-'))");
    if (model == 1) {
        fwrite(unit, "(//,15X,'SOURCES PONCTUELLES :',/,15X,19('-'),//)");
        fwrite(unit, "(15X,'Nombre de sources ponctuelles.................=',I4)", nsrc);
        // All coordinates come first, then one amplitude per source. For type 31 in the plane with
        // 3 sources, the coordinates fill vprop(3) to vprop(8) and the amplitudes vprop(9) to
        // vprop(11).
        for (int32_t s = 1; s <= nsrc; ++s) {
            FItems v;
            for (int32_t j = 1; j <= ndim; ++j) v.emplace_back(vprop(base + ndim * (s - 1) + j));
            // The label is printed for the first source only; 62X is its width with the margin, 15
            // + 47, which keeps the following rows aligned.
            const std::string head = s == 1 ? "(15X,'Coordonnees des sources ponctuelles...........=',"
                                            : "(62X,";
            fwrite(unit, head + std::to_string(ndim) + "E12.5)", v);
        }
        fwrite(unit, "(//)");
        for (int32_t s = 1; s <= nsrc; ++s) {
            const double amp = vprop(base + ndim * nsrc + s);
            const std::string head = s == 1 ? "(15X,'Amplitudes des sources ponctuelles............=',"
                                            : "(62X,";
            fwrite(unit, head + "E12.5)", amp);
        }
        return;
    }
    if (model == 2) {
        fwrite(unit, "(//,15X,'ONDE PLANE INCIDENTE :',/,15X,20('-'),//)");
        fwrite(unit, "(15X,'Amplitude de l''onde incidente.................=',E12.5)", vprop(base + 1));
        fwrite(unit, "(15X,'Angle d''incidence (degres)....................=',E12.5)", vprop(base + 2));
        return;
    }
    fwrite(unit, "(//,15X,'Le modele ',I4,' n''est pas prevu : ERREUR PROBABLE')", model);
    stop_with_text(" ERREUR DE DONNEES ( IMPF33 )");
}

// Computes the complex value v for the request in rgny.ical and returns one real number in out(1),
// so a full complex coefficient takes two calls, for instance ical 2 and then 21.
void noya31(FView<int32_t> kprop, FView<double> vprop, FView<double> xs, FView<double>, FView<double> x,
            FView<double> vn, FView<double> out, FView<int32_t> is) {
    check_point_count("NOYA31");
    const int32_t ical = rgny.ical, type = kprop(1), nps = rgny.nps;
    const double omega = two_pi * dynf.f;
    const auto plane_only = [&] {
        if (kprop(2) != 1 && kprop(2) != 3) stop_with_text(" VALEUR DE INAT NON PREVUE (NOYA31)");
    };
    FView<double> f = vprop.at(noya.noya6 + 1);
    Complex v, rho, c;
    switch (ical) {
    case 2:
    case 21:
        calson(kprop, vprop, omega, rho, c);
        plane_only();
        depy31(xs, x, v, rho, c, omega, f, nps, is);
        if (type == 33 || type == 34) {
            Complex z;
            calz(kprop, vprop, omega, z);
            // Across an absorbing surface the normal derivative of the pressure over rho is i
            // omega p / Z, so this factor makes the pressure kernel a term of the same kind as the
            // one from cony31.
            v = I * omega * v / z;
        }
        break;
    case 1:
    case 11:
        calson(kprop, vprop, omega, rho, c);
        plane_only();
        cony31(xs, x, vn, v, c, omega, f, nps, is);
        break;
    case 3:
    case 31: {
        plane_only();
        double cf[2] = {0.0, 0.0};
        // For the free term vn carries no normal but the two edge vectors, in vn(1..2) and
        // vn(3..4). The term is real, so ical 31 gives 0, and the case returns without passing
        // through the last line.
        cij31(vn.at(1), vn.at(3), FView<double>(cf, 2));
        out(1) = ical == 3 ? vprop(noya.noya6 + free_term_point(is, nps)) * cf[0] : 0.0;
        return;
    }
    case 4:
    case 41: {
        const int32_t shift = kprop(2) == 2 ? 2 : 0;
        const int32_t model = kprop(3 + shift);
        const int32_t nc = constant_count(type);
        if (model == 2) {
            calson(kprop, vprop, omega, rho, c);
            ond31(xs, v, c, vprop(nc + 1), vprop(nc + 2), omega, f, nps);
        } else if (model == 1) {
            calson(kprop, vprop, omega, rho, c);
            const int32_t nsrc = kprop(4 + shift);
            // Every source gives its complete field, whatever the caller's
            // flags (which are sized for the singular points).
            std::vector<int32_t> flags(static_cast<size_t>(std::max(nsrc, 1)), 1);
            FView<double> sources = vprop.at(nc + 1);
            FView<double> amplitudes = vprop.at(nc + 2 * nsrc + 1);
            const int32_t ndim = codl.ndim;
            v = 0.0;
            for (int32_t i = 1; i <= nps; ++i) {
                plane_only();
                Complex p;
                // The roles change here: the point sources act as singular points, and each
                // singular point of the element becomes the field point whose incident pressure is
                // weighted by f(i). A point lying exactly on a source stops in check_argument.
                // With no sources p stays 0.
                depy31(sources, xs.at(ndim * (i - 1) + 1), p, rho, c, omega, amplitudes, nsrc,
                       FView<int32_t>(flags.data(), static_cast<int32_t>(flags.size())));
                v += f(i) * p;
            }
        } else {
            fwrite(esexe.listing_unit, "(//,15X,'Le modele ',I4,' n''est pas prevu : ERREUR PROBABLE')", model);
            stop_with_text(" ERREUR DE DONNEES ( NOYA31 )");
        }
        break;
    }
    default:
        ical_stop(ical, "NOYA31");
    }
    // One-digit requests return the real part, two-digit ones the imaginary part; a new code must
    // keep to this split.
    out(1) = (ical < 10) ? v.real() : v.imag();
}

} // namespace voran
