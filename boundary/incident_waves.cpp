// The incident fields of kernel types 11 and 16 (ICAL 4 and 41): plane P,
// SV and SH waves, the free field of such a wave at the free surface
// x2 = 0 (incident plus reflected waves), and point sources; the print of
// the incident-field description of a group.
//
// Description in the group's properties, q = 3 (5 when INAT = 2), o = 4
// for type 11 and 8 for type 16:
//   kprop(q)      model: 1 point sources, 2 plane wave, 3 free field,
//                 4 Rayleigh wave (printed only)
//   kprop(q + 1)  in-plane: wave kind (1 P, 2 SV) or source kind (1 radial,
//                 2 rotational); anti-plane point sources: their number NS
//   kprop(q + 2)  in-plane point sources: their number NS
//   vprop(o), vprop(o + 1)   plane waves: amplitude, angle in degrees from x1
//   vprop(o ...)  point sources: 2 coordinates each, then one amplitude each
//
// Each field is weighted by the force components of the singular points,
// NDLY per point (one per point for the anti-plane fields).
#include "boundary/hankel.hpp"
#include "boundary/kernel_parts.hpp"
#include "boundary/kernels.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "records/boundary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

using namespace kernel_parts;

namespace {

// Sums, over the singular points of a group, an incident displacement field multiplied by the
// force components held there, and leaves one complex total per component in w. incident_field11
// drives the work: it reads the model number from kprop, finds the wave or source data in vprop
// through Layout, and hands over to a plane-wave, free-field or point-source routine. Point
// counts, strides and the start of the weights come from the shared records rgny, codl and noya,
// which must be filled beforehand. check_incident_kind11 tests the wave kind ahead of a
// computation, and impn11 prints the same description using the same offsets.
const Complex I(0.0, 1.0);
constexpr double degree = 0.017453292519943295;

// Positions, counted from 1, at which the description starts: q in kprop, o in vprop. Readers and
// printer both go through it, so a shift made here moves them together.
struct Layout {
    int32_t q, o;
};
// The two offsets depend on different entries: INAT moves q, the kernel type moves o. Type 16 with
// INAT = 1 gives q = 3 and o = 8, so the model is kprop(3), the amplitude vprop(8) and the angle
// vprop(9).
Layout layout(FView<int32_t> kprop) { return {kprop(2) == 2 ? 5 : 3, kprop(1) == 16 ? 8 : 4}; }

// The P-wave modulus lambda + 2 mu.
Complex p_modulus(Complex e, Complex nu) { return e * (1.0 - nu) / ((1.0 + nu) * (1.0 - 2.0 * nu)); }
// With nu = 0.25 this gives 0.4 e against 1.2 e for p_modulus. Unlike p_modulus, it stays finite
// at nu = 0.5.
Complex shear_modulus(Complex e, Complex nu) { return e / (2.0 * (1.0 + nu)); }

// Writes the rejected kind to the listing, then stops under the name of the calling routine. It
// never returns, so callers carry on without an else branch.
[[noreturn]] void kind_stop(int32_t kind, std::string_view routine) {
    fwrite(esexe.listing_unit,
           "(//,15X,'Le type d''onde ou de source ',I4,' n''est pas prevu : 1 (P ou radiale) ou 2 (SV ou "
           "rotationnelle)')",
           kind);
    stop_with_text(" ERREUR DE DONNEES ( " + std::string(routine) + " )");
}

// Adds F(i, j) u_j(y_i) over the singular points, j = 1 to min(NDLY, count).
template <class Field>
void weighted_sum(FView<double> xs, FView<double> f, int32_t nps, int32_t count, Complex *w, const Field &field) {
    // The strides are the full NDLY and NDIM, whatever count is. With NDLY = 3, the second point
    // takes its weights from f(4) to f(6), even if only two are used.
    const int32_t ndly = rgny.ndly, ndim = codl.ndim;
    for (int32_t i = 1; i <= nps; ++i) {
        // Reset for each point, so a component that the field does not set contributes zero. The
        // three slots also mean that count must not exceed 3.
        Complex u[3] = {0.0, 0.0, 0.0};
        field(xs(ndim * (i - 1) + 1), xs(ndim * (i - 1) + 2), u);
        // Accumulates into w without resetting it: callers clear w first.
        for (int32_t j = 1; j <= std::min(ndly, count); ++j) w[j - 1] += f(ndly * (i - 1) + j) * u[j - 1];
    }
}

void clear(Complex *w, int32_t count) {
    for (int32_t j = 1; j <= std::min(rgny.ndly, count); ++j) w[j - 1] = 0.0;
}

} // namespace

// Checks the in-plane wave or source kind before any field is computed. INAT = 4 returns at once
// because kprop(q + 1) is then not a kind but, for point sources, their number. Models outside 1
// to 3 also return without a message; incident_field11 deals with those itself.
void check_incident_kind11(FView<int32_t> kprop, std::string_view routine) {
    const Layout l = layout(kprop);
    const int32_t model = kprop(l.q);
    if (kprop(2) == 4 || model < 1 || model > 3) return;
    const int32_t kind = kprop(l.q + 1);
    if (kind != 1 && kind != 2) kind_stop(kind, routine);
}

// Incident plane wave alone, without reflection. P and SV share the phase and differ in wave speed
// and in direction of motion. All NDLY entries of w are reset, so w needs room for them.
void ondp(FView<double> xs, Complex *w, FView<double> vprop, Complex e, Complex nu, double a, double theta,
          double omega, FView<double> f, int32_t nps, int32_t kind) {
    clear(w, rgny.ndly);
    if (kind != 1 && kind != 2) kind_stop(kind, "ONDP");
    const double rho = vprop(1);
    // Wave number omega / speed, with speed = sqrt(modulus / density). A complex modulus makes k
    // complex, so the amplitude then varies along the path.
    const Complex k = omega / std::sqrt((kind == 1 ? p_modulus(e, nu) : shear_modulus(e, nu)) / rho);
    const double c = std::cos(theta * degree), s = std::sin(theta * degree);
    // P moves along the direction of travel (c, s), SV at right angles to it, (-s, c). At 90
    // degrees the wave travels along x2: P moves along (0, 1), SV along (-1, 0).
    const double d1 = kind == 1 ? c : -s, d2 = kind == 1 ? s : c;
    weighted_sum(xs, f, nps, 2, w, [&](double x1, double x2, Complex *u) {
        const Complex phase = a * std::exp(I * k * (x1 * c + x2 * s));
        u[0] = d1 * phase;
        u[1] = d2 * phase;
    });
}

// Anti-plane counterpart of ondp: a single component, so there is one weight f(i) per point and
// only w[0] is written.
void ondsh(FView<double> xs, Complex *w, FView<double> vprop, Complex e, Complex nu, double a, double theta,
           double omega, FView<double> f, int32_t nps) {
    w[0] = 0.0;
    // Only the real part of the wave number is kept, so the modulus of the wave is the same at
    // every point, even with a complex shear modulus.
    const double k = (omega * std::sqrt(vprop(1) / shear_modulus(e, nu))).real();
    const double c = std::cos(theta * degree), s = std::sin(theta * degree);
    for (int32_t i = 1; i <= nps; ++i) {
        const int32_t ndim = codl.ndim;
        const double x1 = xs(ndim * (i - 1) + 1), x2 = xs(ndim * (i - 1) + 2);
        w[0] += f(i) * a * std::exp(I * k * (x1 * c + x2 * s));
    }
}

// Free field as the sum of three plane waves: the incident one, its reflection of the same kind,
// and the converted one. The reflected amplitudes cancel the tractions on x2 = 0. A kind other
// than 1 or 2 leaves w at zero.
void ondl(FView<double> xs, Complex *w, FView<double> vprop, Complex e, Complex nu, double a, double theta,
          double omega, FView<double> f, int32_t nps, int32_t kind) {
    clear(w, 3);
    const double rho = vprop(1);
    const Complex kp = omega / std::sqrt(p_modulus(e, nu) / rho);
    const Complex ks = omega / std::sqrt(shear_modulus(e, nu) / rho);
    // Ratio of the S speed to the P speed, which is also kp / ks. For nu = 0.25 it is sqrt(1/3),
    // about 0.577.
    const Complex sr = std::sqrt((0.5 - nu) / (1.0 - nu));
    const double c = std::cos(theta * degree), s = std::sin(theta * degree);
    const double sin2 = 2.0 * s * c;
    if (kind == 1) {
        // A P wave reflects as P at its own angle and as SV at theta_S.
        const Complex cs = sr * c, ss = std::sqrt(1.0 - cs * cs);
        // Setting cs = sr * c makes ks * cs equal to kp * c, so all three waves keep the same
        // phase along x1; the boundary condition could not hold at every x1 otherwise.
        const Complex sin2s = 2.0 * ss * cs, cos2s = cs * cs - ss * ss;
        const Complex delta = sr * sr * sin2 * sin2s + cos2s * cos2s;
        // At 90 degrees sin2 = 0 and cos2s = -1, which gives rp = -a and rs = 0: nothing is
        // converted.
        const Complex rp = a * (sr * sr * sin2 * sin2s - cos2s * cos2s) / delta;
        const Complex rs = -2.0 * a * sr * sin2 * cos2s / delta;
        weighted_sum(xs, f, nps, 3, w, [&](double x1, double x2, Complex *u) {
            const Complex in = a * std::exp(I * kp * (x1 * c + x2 * s));
            // A reflected wave has the sign of x2 reversed in its phase, and its direction of
            // motion follows: (c, -s) for P, (ss, cs) for the converted SV.
            const Complex back = rp * std::exp(I * kp * (x1 * c - x2 * s));
            const Complex shear = rs * std::exp(I * ks * (x1 * cs - x2 * ss));
            u[0] = c * in + c * back + ss * shear;
            // At 90 degrees on the surface, in = a and back = -a add up to 2a: the free surface
            // doubles the incident motion.
            u[1] = s * in - s * back + cs * shear;
        });
    } else if (kind == 2) {
        // An SV wave reflects as SV at its own angle and as P at theta_P,
        // evanescent beyond the critical angle.
        const Complex cp = c / sr, sp = std::sqrt(1.0 - cp * cp);
        // cp may exceed 1, hence the complex root for sp. With nu = 0.25 and 30 degrees, cp * cp =
        // 0.75 * 3 = 2.25 and 1 - 2.25 = -1.25, so sp is imaginary, where a real root would give
        // NaN.
        const Complex sin2p = 2.0 * sp * cp;
        const double cos2 = c * c - s * s;
        const Complex delta = sr * sr * sin2 * sin2p + cos2 * cos2;
        // Same form as for P with the roles exchanged. At 45 degrees cos2 = 0, so rs = a and rp =
        // 0: the wave comes back entirely as SV.
        const Complex rs = a * (sr * sr * sin2 * sin2p - cos2 * cos2) / delta;
        const Complex rp = 2.0 * a * sr * sin2 * cos2 / delta;
        weighted_sum(xs, f, nps, 3, w, [&](double x1, double x2, Complex *u) {
            const Complex in = a * std::exp(I * ks * (x1 * c + x2 * s));
            const Complex back = rs * std::exp(I * ks * (x1 * c - x2 * s));
            const Complex press = rp * std::exp(I * kp * (x1 * cp - x2 * sp));
            u[0] = -s * in + s * back + cp * press;
            u[1] = c * in + c * back - sp * press;
        });
    }
}

// Anti-plane free field. SH converts to no other wave and reflects with its full amplitude and the
// same sign.
void ondlsh(FView<double> xs, Complex *w, FView<double> vprop, Complex e, Complex nu, double a, double theta,
            double omega, FView<double> f, int32_t nps) {
    w[0] = 0.0;
    // Kept complex here, whereas ondsh takes the real part.
    const Complex k = omega / std::sqrt(shear_modulus(e, nu) / vprop(1));
    const double c = std::cos(theta * degree), s = std::sin(theta * degree);
    for (int32_t i = 1; i <= nps; ++i) {
        const int32_t ndim = codl.ndim;
        const double x1 = xs(ndim * (i - 1) + 1), x2 = xs(ndim * (i - 1) + 2);
        // On x2 = 0 both exponentials are equal, giving twice the incident wave, and their x2
        // derivatives cancel, which is the traction-free condition.
        w[0] += f(i) * a * (std::exp(I * k * (x1 * c + x2 * s)) + std::exp(I * k * (x1 * c - x2 * s)));
    }
}

// Displacement at one point y, summed over ns sources. u is overwritten, not added to, and the
// weighting by f is left to the caller.
void dep11p(FView<double> sources, FView<double> y, Complex *u, FView<double> vprop, Complex e, Complex nu,
            double omega, FView<double> amplitudes, int32_t ns, int32_t kind) {
    u[0] = u[1] = 0.0;
    if (kind != 1 && kind != 2) kind_stop(kind, "DEP11P");
    const Complex m = kind == 1 ? p_modulus(e, nu) : shear_modulus(e, nu);
    const double k = (omega * std::sqrt(vprop(1) / m)).real();
    for (int32_t s = 1; s <= ns; ++s) {
        const double d1 = y(1) - sources(2 * s - 1), d2 = y(2) - sources(2 * s);
        const double r = std::sqrt(d1 * d1 + d2 * d2);
        const double z = k * r;
        // z is zero when y lies on a source or when omega is zero. The stop must precede hanked
        // and the divisions by r, which have no finite value there.
        if (z == 0.0) stop_with_text(" ARGUMENT NUL DE LA FONCTION DE HANKEL (DEP11P)");
        Complex d, d2r, d3, d4;
        hanked(z, d, d2r, d3, d4);
        // Only the full derivative d is used; hanked returns the reduced forms as well, so they
        // need somewhere to go.
        const Complex radial = amplitudes(s) * d / m;
        // Projects the radial value on the unit vector from source to point. A source at (0, 0)
        // and y = (3, 4) give r = 5 and factors 0.6 and 0.8.
        u[0] += radial * (d1 / r);
        u[1] += radial * (d2 / r);
    }
}

// Overwrites at most two entries of w, fewer if NDLY is 1. The weights f start just after position
// noya6 in vprop.
void incident_field11(FView<int32_t> kprop, FView<double> vprop, FView<double> xs, Complex e, Complex nu,
                      double omega, Complex *w) {
    const Layout l = layout(kprop);
    const int32_t inat = kprop(2), model = kprop(l.q), nps = rgny.nps, ndly = rgny.ndly, ndim = codl.ndim;
    FView<double> f = vprop.at(noya.noya6 + 1);
    clear(w, 2);
    const bool in_plane = inat == 1 || inat == 3;
    switch (model) {
    case 1: {
        if (nps >= 1 && !in_plane && inat != 4) stop_with_text(" VALEUR DE INAT NON PREVUE (NOYA11)");
        const int32_t ns = in_plane ? kprop(l.q + 2) : kprop(l.q + 1);
        // Amplitudes follow all the coordinate pairs. Type 11 with three sources has coordinates
        // in vprop(4) to vprop(9) and amplitudes in vprop(10) to vprop(12).
        FView<double> sources = vprop.at(l.o), amplitudes = vprop.at(l.o + 2 * ns);
        // Every source gives its complete field; the caller's flags are
        // sized for the singular points, not for the sources.
        std::vector<int32_t> whole(static_cast<size_t>(std::max(ns, 1)), 1);
        // A view on the vector's storage, so whole must outlive the loop. Its length of at least 1
        // gives the view an element even when ns is 0.
        const FView<int32_t> flags(whole.data(), static_cast<int32_t>(whole.size()));
        for (int32_t i = 1; i <= nps; ++i) {
            FView<double> y = xs.at(ndim * (i - 1) + 1);
            Complex u[2] = {0.0, 0.0};
            if (in_plane)
                dep11p(sources, y, u, vprop, e, nu, omega, amplitudes, ns, kprop(l.q + 1));
            else
                depy51(sources, y, u[0], vprop, e, nu, omega, amplitudes, ns, flags);
            // For anti-plane sources depy51 receives only u[0], so the second component adds zero.
            for (int32_t j = 1; j <= std::min(ndly, 2); ++j) w[j - 1] += f(ndly * (i - 1) + j) * u[j - 1];
        }
        return;
    }
    case 2:
    case 3: {
        const double a = vprop(l.o), theta = vprop(l.o + 1);
        // Stays zero when INAT matches none of the four calls below, and w then receives zeros.
        // Three slots are needed because ondl clears and fills up to three.
        Complex r[3] = {0.0, 0.0, 0.0};
        if (in_plane && model == 2) ondp(xs, r, vprop, e, nu, a, theta, omega, f, nps, kprop(l.q + 1));
        if (in_plane && model == 3) ondl(xs, r, vprop, e, nu, a, theta, omega, f, nps, kprop(l.q + 1));
        if (inat == 4 && model == 2) ondsh(xs, r, vprop, e, nu, a, theta, omega, vprop.at(noya.noya6 + 1), nps);
        if (inat == 4 && model == 3) ondlsh(xs, r, vprop, e, nu, a, theta, omega, vprop.at(noya.noya6 + 1), nps);
        for (int32_t j = 1; j <= std::min(ndly, 2); ++j) w[j - 1] = r[j - 1];
        return;
    }
    default:
        // Model 4 also ends here: impn11 can print a Rayleigh wave, but no field is computed for
        // it.
        fwrite(esexe.listing_unit, "(//,15X,'Le modele ',I4,' n''est pas prevu : ERREUR PROBABLE')", model);
        stop_with_text(" ERREUR DE DONNEES ( NOYA11 )");
    }
}

// Prints the description without computing or checking the wave kind.
void impn11(FView<int32_t> kprop, FView<double> vprop) {
    const int32_t unit = esexe.listing_unit;
    const Layout l = layout(kprop);
    const int32_t inat = kprop(2), model = kprop(l.q), kind = kprop(l.q + 1);
    const bool in_plane = inat == 1 || inat == 3;
    const auto wave_titles = [&](const char *p, const char *sv, const char *sh) {
        // A null title means an INAT or kind without a heading; blank lines are then printed and
        // the data still follow.
        const char *t = in_plane ? (kind == 1 ? p : (kind == 2 ? sv : nullptr)) : (inat == 4 ? sh : nullptr);
        if (t != nullptr)
            source_heading(t);
        else
            fwrite(unit, "(/)");
    };
    const auto wave = [&] {
        fwrite(unit, "(15X,'Amplitude de l''onde incidente.................=',E12.5)", vprop(l.o));
        fwrite(unit, "(15X,'Angle d''incidence (degres)....................=',E12.5)", vprop(l.o + 1));
    };
    fwrite(unit, "(//,5X,'CARACTERISTIQUES DE LA SOURCE',/,5X,29('-'))");
    switch (model) {
    case 1: {
        wave_titles("SOURCES PONCTUELLES (ONDE RADIALE) :", "SOURCES PONCTUELLES (ONDE ROTATIONNELLE) :",
              "SOURCES PONCTUELLES (ONDE SH) :");
        // For INAT = 4 the slot read as kind holds the number of sources, as in incident_field11.
        const int32_t ns = inat == 4 ? kind : kprop(l.q + 2), ndim = codl.ndim;
        fwrite(unit, "(15X,'Nombre de sources ponctuelles.................=',I4)", ns);
        for (int32_t s = 1; s <= ns; ++s) {
            FItems v;
            for (int32_t j = 1; j <= ndim; ++j) v.emplace_back(vprop(l.o + 2 * (s - 1) + j - 1));
            // The label appears on the first row only. It is 47 characters after 15 blanks, so 62X
            // lines up the later rows under it. The repeat count comes from NDIM, giving 2E12.5 in
            // two dimensions.
            const std::string head = s == 1 ? "(15X,'Coordonnees des sources ponctuelles...........='," : "(62X,";
            fwrite_items(unit, head + std::to_string(ndim) + "E12.5)", v);
        }
        fwrite(unit, "(/)");
        for (int32_t s = 1; s <= ns; ++s) {
            const std::string head = s == 1 ? "(15X,'Amplitudes des sources ponctuelles............='," : "(62X,";
            fwrite(unit, head + "E12.5)", vprop(l.o + 2 * ns + s - 1));
        }
        return;
    }
    case 2:
        wave_titles("ONDE PLANE INCIDENTE P :", "ONDE PLANE INCIDENTE SV :", "ONDE PLANE INCIDENTE SH :");
        wave();
        return;
    case 3:
        wave_titles("ONDE LIBRE CREEE PAR UNE ONDE PLANE P :", "ONDE LIBRE CREEE PAR UNE ONDE PLANE SV :",
              "ONDE LIBRE (INCIDENTE + REFLECHIE) :");
        wave();
        return;
    case 4:
        source_heading("ONDE DE RAYLEIGH :");
        fwrite(unit, "(15X,'Amplitude horizontale a la surface du sol.....=',E12.5)", vprop(l.o));
        return;
    default:
        fwrite(unit, "(//,15X,'Le modele ',I4,' n''est pas prevu : ERREUR PROBABLE')", model);
        stop_with_text(" ERREUR DE DONNEES ( IMPF33 )");
    }
}

} // namespace voran
