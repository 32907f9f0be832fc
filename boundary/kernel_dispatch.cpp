// The kernel dispatch `libnoy` and what the kernel families share: the
// free-term rule, the singular-point pieces of the static kernels and the
// stops.
//
// Every stop of the kernels writes its lines on the listing and ends the run
// at once (9999 in the status file).
#include "boundary/kernel_parts.hpp"
#include "boundary/kernels.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "records/boundary.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace kernel_parts {

[[noreturn]] void ical_stop(int32_t ical, std::string_view routine) {
    fwrite(esexe.listing_unit, "(//,5X,'VALEUR DE ICAL NON ENCORE PREVUE , ICAL =',I3,/,5X,'SOUS PROGRAMME ',A)",
           ical, std::string(routine));
    stop_at_once({});
}

[[noreturn]] void is_stop(std::string_view routine) {
    stop_with_text("VALEUR DE IS NON CONNUE (" + std::string(routine) + ")");
}

// The doubled apostrophe in the format prints as a single one.
[[noreturn]] void harmonic_stop(int32_t n, std::string_view routine) {
    fwrite(esexe.listing_unit, "(//,5X,'VALEUR DE L''HARMONIQUE NON PREVUE , N =',I3,/,5X,'SOUS PROGRAMME ',A)", n,
           std::string(routine));
    stop_at_once({});
}

// NPS equal to the capacity passes; only a larger count stops.
void check_point_count(std::string_view routine) {
    // The caller's blocks XS, XS2 and IS hold noya word 3 points.
    if (rgny.nps <= noya.nnny) return;
    fwrite(esexe.listing_unit,
           "(//,5X,'NOMBRE DE POINTS SINGULIERS NPS =',I3,' SUPERIEUR A NNNY =',I3,/,5X,'SOUS PROGRAMME ',A)",
           rgny.nps, noya.nnny, std::string(routine));
    stop_at_once({});
}

void source_heading(std::string_view text, int32_t dashes) {
    // By default the last two characters are not underlined: "SOURCE :" has 8 characters and gets
    // 6 dashes. The text becomes part of the format, so an apostrophe in it must come doubled, and
    // the default length then counts both.
    const size_t n = dashes >= 0 ? static_cast<size_t>(dashes) : text.size() >= 2 ? text.size() - 2 : text.size();
    fwrite(esexe.listing_unit, "(//,15X,'" + std::string(text) + "',/,15X," + std::to_string(n) + "('-'),//)");
}

// Any nonzero value is a mark, -1 included. With is = (0, 0, 2) the result is 3, and with three
// zeros it is 4, so a caller recognises "none" by a result above nps. The test on nps comes first,
// so is(1) is not read when there are no points.
int32_t free_term_point(FView<int32_t> is, int32_t nps) {
    if (nps < 1 || is(1) != 0) return 1;
    for (int32_t i = 2; i <= nps; ++i)
        if (is(i) != 0) return i;
    return nps + 1;
}

namespace {
double delta(int32_t j, int32_t k) { return j == k ? 1.0 : 0.0; }
} // namespace

// Splits the kernel into a ln r term, present when j = k, and a bounded term in the direction
// cosines. IS 2 gives the first, IS 0 the second and IS 1 their sum, so a change to one case must
// keep 1 = 0 + 2.
void plane_displacement(FView<double> s, FView<double> x, double e, double nu, double load, int32_t is, int32_t k,
                        Vec3 &acc) {
    // Tested before the range check, which would otherwise stop on -1.
    if (is == -1) return;
    if (is < 0 || is > 3) is_stop("DEPY1");
    // Only the two plane directions carry a load.
    if (k < 1 || k > 2) return;
    // The shear modulus E / (2 (1 + nu)).
    const double mu = e / (2.0 * nu + 2.0);
    const double d = eight_pi * mu * (1.0 - nu);
    const double d1 = x(1) - s(1), d2 = x(2) - s(2);
    // The field point must differ from the singular point for IS 0, 1 and 2; IS 3 uses neither r
    // nor the direction cosines.
    const double r = std::sqrt(d1 * d1 + d2 * d2);
    const double rh[2] = {d1 / r, d2 / r};
    const double rk = rh[k - 1];
    switch (is) {
    case 1:
        for (int32_t j = 1; j <= 2; ++j)
            acc[j - 1] += load * ((4.0 * nu - 3.0) * std::log(r) * delta(j, k) + rh[j - 1] * rk) / d;
        return;
    case 0:
        for (int32_t j = 1; j <= 2; ++j) acc[j - 1] += load * rh[j - 1] * rk / d;
        return;
    case 2:
        acc[k - 1] += load * (4.0 * nu - 3.0) * std::log(r) / d;
        return;
    default: // 3: the coefficient of ln r
        acc[k - 1] += load * (4.0 * nu - 3.0) / d;
        return;
    }
}

void plane_traction(FView<double> s, FView<double> x, FView<double> vn, double nu, double load, int32_t is,
                    int32_t k, Vec3 &acc) {
    if (is == -1) return;
    // The whole traction varies as 1 / r, so there is no bounded remainder for IS 0 to give, and
    // IS 1 and IS 2 yield the same value.
    if (is < 1 || is > 3) is_stop("CONY1");
    if (k < 1 || k > 2) return;
    const double g = four_pi * (1.0 - nu);
    // The length of vn has no effect on the result, but it must not be zero.
    const double vnorm = std::sqrt(vn(1) * vn(1) + vn(2) * vn(2));
    const double n[2] = {vn(1) / vnorm, vn(2) / vnorm};
    const double d1 = x(1) - s(1), d2 = x(2) - s(2);
    const double r = std::sqrt(d1 * d1 + d2 * d2);
    const double rh[2] = {d1 / r, d2 / r};
    const double drdn = rh[0] * n[0] + rh[1] * n[1];
    const double c = 1.0 - 2.0 * nu;
    // IS 3: the coefficient of 1 / r.
    const double scale = is == 3 ? g : g * r;
    for (int32_t j = 1; j <= 2; ++j) {
        // The second part changes sign when j and k are exchanged and vanishes for j = k. For nu =
        // 0.25, x one unit from s along the normal and j = k = 1: drdn = 1, c = 0.5, t = 2.5, g =
        // 3 pi, and the load times -0.265 is added.
        const double t = drdn * (c * delta(j, k) + 2.0 * rh[j - 1] * rh[k - 1]) +
                         c * (rh[j - 1] * n[k - 1] - rh[k - 1] * n[j - 1]);
        acc[j - 1] -= load * t / scale;
    }
}

// Every term varies as 1 / R, so IS 0 adds nothing and IS 1 and 2 agree. For nu = 0.25 and a load
// along the line from s to x, t is 3 in that direction, against 2 for a load across it.
void kelvin_displacement(const Vec3 &s, const Vec3 &x, double e, double nu, double load, int32_t is, int32_t k,
                         Vec3 &acc) {
    if (is == 0 || is == -1) return;
    if (is < 0 || is > 3) is_stop("DEPY2");
    if (k < 1 || k > 3) return;
    const double mu = e / (2.0 * nu + 2.0);
    const double d3 = sixteen_pi * mu * (1.0 - nu);
    const Vec3 d = {x[0] - s[0], x[1] - s[1], x[2] - s[2]};
    const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // IS 3: the coefficient of 1 / R.
    const double scale = is == 3 ? d3 : d3 * r;
    for (int32_t j = 1; j <= 3; ++j) {
        const double t = (3.0 - 4.0 * nu) * delta(j, k) + (d[j - 1] / r) * (d[k - 1] / r);
        acc[j - 1] += load * t / scale;
    }
}

// The normal enters linearly and is not normalised, so its length scales the traction, unlike in
// plane_traction. For nu = 0.25, a unit normal and load along d, and R = 2: t = 3.5, the scale is
// 24 pi, and the load times -0.0464 is added.
void kelvin_traction(const Vec3 &s, const Vec3 &x, const Vec3 &n, double nu, double load, int32_t is, int32_t k,
                     Vec3 &acc) {
    if (is == 0 || is == -1) return;
    if (is < 0 || is > 3) is_stop("CONY2");
    if (k < 1 || k > 3) return;
    const double g3 = eight_pi * (1.0 - nu);
    const Vec3 d = {x[0] - s[0], x[1] - s[1], x[2] - s[2]};
    const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const Vec3 rh = {d[0] / r, d[1] / r, d[2] / r};
    const double drdn = rh[0] * n[0] + rh[1] * n[1] + rh[2] * n[2];
    const double c = 1.0 - 2.0 * nu;
    // IS 3: the coefficient of 1 / R squared.
    const double scale = is == 3 ? g3 : g3 * r * r;
    for (int32_t j = 1; j <= 3; ++j) {
        const double t = drdn * (c * delta(j, k) + 3.0 * rh[j - 1] * rh[k - 1]) +
                         c * (rh[j - 1] * n[k - 1] - rh[k - 1] * n[j - 1]);
        acc[j - 1] -= load * t / scale;
    }
}

double laplace_potential(FView<double> s, FView<double> x, double k, double load, int32_t is) {
    if (is == 0 || is == -1) return 0.0;
    if (is < 0 || is > 3) is_stop("DEPY21");
    // Returns before the distance is formed, so the coefficient of ln r can be taken with x on the
    // singular point.
    if (is == 3) return -load / (two_pi * k);
    const double d1 = x(1) - s(1), d2 = x(2) - s(2);
    return -load * std::log(std::sqrt(d1 * d1 + d2 * d2)) / (two_pi * k);
}

// The conductivity times the normal derivative of laplace_potential, which is why k does not
// appear. With s at the origin, x = (2, 0), vn = (1, 0) and a unit load it gives -1 / (4 pi). IS 3
// still divides by r to get the direction, so x must differ from s here.
double laplace_flux(FView<double> s, FView<double> x, FView<double> vn, double load, int32_t is) {
    if (is == 0 || is == -1) return 0.0;
    if (is < 0 || is > 3) is_stop("CONY21");
    const double d1 = x(1) - s(1), d2 = x(2) - s(2);
    const double r = std::sqrt(d1 * d1 + d2 * d2);
    const double drdn = (d1 * vn(1) + d2 * vn(2)) / r;
    return is == 3 ? -load * drdn / two_pi : -load * drdn / (two_pi * r);
}

// Adds the two unit vectors to find the bisector, so the lengths of a and b do not matter but
// neither may be zero. For a = (1, 0) and b = (0, 1) the bisector is (0.707, 0.707), the cosine
// 0.707 and theta pi / 2. The angle lies between 0 and pi and does not depend on the order of a
// and b.
Sector sector(FView<double> a, FView<double> b) {
    const double la = std::sqrt(a(1) * a(1) + a(2) * a(2)), lb = std::sqrt(b(1) * b(1) + b(2) * b(2));
    const double a1 = a(1) / la, a2 = a(2) / la;
    const double s1 = a1 + b(1) / lb, s2 = a2 + b(2) / lb;
    const double ls = std::sqrt(s1 * s1 + s2 * s2);
    Sector out;
    // For a = -b the sum is only rounding residue, whose direction means nothing. The bisector
    // then stays (0, 0), the cosine below is 0 and theta comes out as pi.
    if (ls > 1e-10) {
        out.s1 = s1 / ls;
        out.s2 = s2 / ls;
    }
    // Half the angle between a and b is the angle between a and the bisector.
    // A cosine that rounds beyond 1 (a and b alike) is a zero angle.
    out.theta = 2.0 * std::acos(std::clamp(a1 * out.s1 + a2 * out.s2, -1.0, 1.0));
    return out;
}

} // namespace kernel_parts

void libnoy(FView<int32_t> kprop, FView<double> vprop, FView<double> xs, FView<double> xs2, FView<double> x,
            FView<double> vn, FView<double> out, FView<int32_t> is) {
    using Family = void (*)(FView<int32_t>, FView<double>, FView<double>, FView<double>, FView<double>,
                            FView<double>, FView<double>, FView<int32_t>);
    Family family = nullptr;
    std::string_view name;
    // Types that share a routine are told apart inside it, since kprop is passed on whole. A new
    // type needs its case here with both the routine and the name used in the stop message.
    switch (kprop(1)) {
    case 1: family = noya01; name = "NOYA01"; break;
    case 2: family = noya02; name = "NOYA02"; break;
    case 11:
    case 16: family = noya11; name = "NOYA11"; break;
    case 12:
    case 17: family = noya12; name = "NOYA12"; break;
    case 21: family = noya21; name = "NOYA21"; break;
    case 31:
    case 32:
    case 33:
    case 34: family = noya31; name = "NOYA31"; break;
    // This branch ends the run, so family is set whenever the call below is reached.
    default:
        fwrite(esexe.listing_unit, "(///5X,'La famille',I3,' n''est pas disponible')", kprop(1));
        stop_with_text(" ERREUR D'UTILISATION (LIBNOY)");
    }
    // Must come before the call, since the families work on blocks sized for NNNY points.
    kernel_parts::check_point_count(name);
    family(kprop, vprop, xs, xs2, x, vn, out, is);
}

} // namespace voran
