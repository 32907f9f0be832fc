// Kernel types 12 and 17: time-harmonic isotropic elastodynamics in space,
// time dependence e^(-i omega t) (outgoing waves e^(+ikr)).
//
//   12  linear elastic medium: RO, YOUNG, POISS
//   17  Zener visco-elastic medium: RO, YOUNG, POISS (relaxed), Kv, Mv, Ki, Mi
//
//   ICAL     computes (real part / imaginary part)
//   1 / 11   traction kernel, row KDLY, the normal normalised
//   2 / 21   displacement kernel, row KDLY (the Stokes solution)
//   3 / 31   free term row C(KDLY, j) of the trihedral corner, times the force
//            component of the singular point at the node
//   4 / 41   incident plane P or S wave at the singular points
//
// The kernels read the force components with a stride of 3, the free term
// and the incident field with the stride NDLY.  Flags per singular point:
// 1 the whole kernel, 0 the kernel less its static (Kelvin) part, 2 the
// static part, 3 the static part without its 1 / r (displacement) or
// 1 / r^2 (traction).
//
// Incident-field description: kprop(2) the model (1 point sources, not
// computed in 3D; 2 plane wave; 3, 4 printed only), kprop(3) the wave kind
// (1 P, 2 S) or, for model 1, the source kind, kprop(4) the number of
// point sources; the data from vprop(t + 1), t = 7 for type 17 and 3
// otherwise: amplitude, propagation vector, polarisation vector (S).
#include "boundary/kernel_parts.hpp"
#include "boundary/kernels.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "records/boundary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace voran {

using namespace kernel_parts;

namespace {

const Complex I(0.0, 1.0);

using CVec3 = std::array<Complex, 3>;

int32_t wave_data_offset(int32_t type) { return type == 17 ? 7 : 3; }

// A vector of the description, of unit length; a zero vector has no
// direction and is refused.
Vec3 unit_vector(FView<double> v, std::string_view what, std::string_view routine) {
    const double n = std::sqrt(v(1) * v(1) + v(2) * v(2) + v(3) * v(3));
    if (!(n > 0.0) || !std::isfinite(n)) {
        fwrite(esexe.listing_unit, "(//,15X,'Le vecteur ',A,' de l''onde incidente est nul')", std::string(what));
        stop_with_text(" ERREUR DE DONNEES ( " + std::string(routine) + " )");
    }
    return {v(1) / n, v(2) / n, v(3) / n};
}

// The wave routines weight three-component vectors: NDLY above 3 would read
// beyond them.
void check_components(std::string_view routine) {
    if (rgny.ndly > 3) stop_with_text(" NDLY SUPERIEUR A 3 (" + std::string(routine) + ")");
}

// r = 0, or a zero frequency for the dynamic flags, leaves the kernel
// without a finite value: refused, naming the kernel.
void check_point(double r, double omega, int32_t flag, const char *routine) {
    if (flag > 1) return;
    if (r == 0.0) stop_with_text(std::string(" DISTANCE NULLE AU POINT SINGULIER (") + routine + ")");
    if (omega == 0.0) stop_with_text(std::string(" FREQUENCE NULLE (") + routine + ")");
}

struct Ray3 {
    double r = 0.0;
    Vec3 e = {0.0, 0.0, 0.0};
    Ray3(FView<double> s, FView<double> x) {
        const double d[3] = {x(1) - s(1), x(2) - s(2), x(3) - s(3)};
        r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (r > 0.0)
            for (int j = 0; j < 3; ++j) e[j] = d[j] / r;
    }
};

// psi and chi of the Stokes solution and their derivatives in r.
struct Stokes {
    Complex psi, chi, dpsi, dchi;
    Stokes(Complex ks, Complex kp, Complex beta, double r) {
        const Complex es = std::exp(I * ks * r), ep = std::exp(I * kp * r);
        const Complex as = 1.0 / (ks * r), ap = 1.0 / (kp * r);
        psi = (es / r) * (1.0 + I * as - as * as) - beta * (ep / r) * (I * ap - ap * ap);
        chi = (es / r) * (1.0 + 3.0 * I * as - 3.0 * as * as) - beta * (ep / r) * (1.0 + 3.0 * I * ap - 3.0 * ap * ap);
        const double r2 = r * r;
        dpsi = (es / r2) * (I * ks * r - 2.0 - 3.0 * I * as + 3.0 * as * as) -
               beta * (ep / r2) * (-1.0 - 3.0 * I * ap + 3.0 * ap * ap);
        dchi = (es / r2) * (I * ks * r - 4.0 - 9.0 * I * as + 9.0 * as * as) -
               beta * (ep / r2) * (I * kp * r - 4.0 - 9.0 * I * ap + 9.0 * ap * ap);
    }
};

struct Medium3 {
    Complex mu, ks, kp, beta; // beta = (c_S / c_P)^2
    Complex nu;
};
Medium3 medium(Complex e, Complex nu, double rho, double omega) {
    Medium3 m;
    m.mu = e / (2.0 * (1.0 + nu));
    m.ks = omega * std::sqrt(rho / m.mu);
    m.beta = (0.5 - nu) / (1.0 - nu);
    m.kp = m.ks * std::sqrt(m.beta);
    m.nu = nu;
    return m;
}

double delta(int j, int k) { return j == k ? 1.0 : 0.0; }

} // namespace

void elac(int32_t type, FView<double> vprop, Complex &e, Complex &nu, double omega) {
    e = type == 17 ? zener_young(vprop, omega) : Complex(vprop(2));
    nu = vprop(3);
}

void depy12(FView<double> xs, FView<double> x, Complex *u, FView<double> vprop, Complex e, Complex nu, double omega,
            FView<double> f, int32_t nps, FView<int32_t> is, int32_t kdly) {
    u[0] = u[1] = u[2] = 0.0;
    if (kdly < 1 || kdly > 3) return;
    const Medium3 m = medium(e, nu, vprop(1), omega);
    const int k = kdly - 1;
    for (int32_t i = 1; i <= nps; ++i) {
        const int32_t flag = is(i);
        if (flag < 0 || flag > 3) continue;
        const double load = f(3 * (i - 1) + kdly);
        const Ray3 ray(xs.at(3 * i - 2), x);
        check_point(ray.r, omega, flag, "DEPY12");
        const double r = ray.r;
        CVec3 v = {0.0, 0.0, 0.0};
        if (flag != 1) {
            // Kelvin: ((3 - 4 nu) delta + r_k r_j) / (16 pi mu (1 - nu) r).
            const Complex c = 1.0 / (16.0 * pi * m.mu * (1.0 - nu) * (flag == 3 ? 1.0 : r));
            for (int j = 0; j < 3; ++j) v[j] = c * ((3.0 - 4.0 * nu) * delta(j, k) + ray.e[k] * ray.e[j]);
            if (flag != 0) {
                for (int j = 0; j < 3; ++j) u[j] += load * v[j];
                continue;
            }
        }
        const Stokes w(m.ks, m.kp, m.beta, r);
        for (int j = 0; j < 3; ++j) {
            const Complex whole = (w.psi * delta(j, k) - w.chi * ray.e[k] * ray.e[j]) / (4.0 * pi * m.mu);
            u[j] += load * (flag == 1 ? whole : whole - v[j]);
        }
    }
}

void cony12(FView<double> xs, FView<double> x, FView<double> vn, Complex *t, FView<double> vprop, Complex e,
            Complex nu, double omega, FView<double> f, int32_t nps, FView<int32_t> is, int32_t kdly) {
    t[0] = t[1] = t[2] = 0.0;
    if (kdly < 1 || kdly > 3) return;
    const Medium3 m = medium(e, nu, vprop(1), omega);
    const double ln = std::sqrt(vn(1) * vn(1) + vn(2) * vn(2) + vn(3) * vn(3));
    const Vec3 n = {vn(1) / ln, vn(2) / ln, vn(3) / ln};
    const int k = kdly - 1;
    const Complex ratio = 1.0 / m.beta - 2.0; // (c_P / c_S)^2 - 2 = lambda / mu
    for (int32_t i = 1; i <= nps; ++i) {
        const int32_t flag = is(i);
        if (flag < 0 || flag > 3) continue;
        const double load = f(3 * (i - 1) + kdly);
        const Ray3 ray(xs.at(3 * i - 2), x);
        check_point(ray.r, omega, flag, "CONY12");
        const double r = ray.r;
        const Vec3 &q = ray.e;
        const double drdn = q[0] * n[0] + q[1] * n[1] + q[2] * n[2];
        CVec3 v = {0.0, 0.0, 0.0};
        if (flag != 1) {
            const Complex c = -1.0 / (8.0 * pi * (1.0 - nu) * (flag == 3 ? 1.0 : r * r));
            for (int j = 0; j < 3; ++j)
                v[j] = c * (drdn * ((1.0 - 2.0 * nu) * delta(j, k) + 3.0 * q[k] * q[j]) -
                            (1.0 - 2.0 * nu) * (q[k] * n[j] - q[j] * n[k]));
            if (flag != 0) {
                for (int j = 0; j < 3; ++j) t[j] += load * v[j];
                continue;
            }
        }
        const Stokes w(m.ks, m.kp, m.beta, r);
        for (int j = 0; j < 3; ++j) {
            const Complex whole =
                ((w.dpsi - w.chi / r) * (delta(j, k) * drdn + q[j] * n[k]) -
                 (2.0 * w.chi / r) * (n[j] * q[k] - 2.0 * q[k] * q[j] * drdn) - 2.0 * w.dchi * q[k] * q[j] * drdn +
                 ratio * (w.dpsi - w.dchi - 2.0 * w.chi / r) * q[k] * n[j]) /
                (4.0 * pi);
            t[j] += load * (flag == 1 ? whole : whole - v[j]);
        }
    }
}

void cij12(FView<double> a1, FView<double> a2, FView<double> a3, Complex nu, Complex *c, int32_t kdly) {
    const Vec3 a[3] = {{a1(1), a1(2), a1(3)}, {a2(1), a2(2), a2(3)}, {a3(1), a3(2), a3(3)}};
    const auto dot = [](const Vec3 &p, const Vec3 &q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; };
    // Faces (a2, a3), (a3, a1), (a1, a2): normal away from the third vector,
    // bisector and angle of the face.
    Vec3 normal[3], bisector[3];
    double half_angle_sine[3];
    // A flat corner (coincident or coplanar vectors) spans no solid angle
    // and has no free term; its face normals would not be defined.
    const Vec3 cross23 = {a[1][1] * a[2][2] - a[1][2] * a[2][1], a[1][2] * a[2][0] - a[1][0] * a[2][2],
                          a[1][0] * a[2][1] - a[1][1] * a[2][0]};
    if (std::abs(dot(a[0], cross23)) <=
        1e-12 * std::sqrt(dot(a[0], a[0]) * dot(a[1], a[1]) * dot(a[2], a[2]))) {
        if (kdly >= 1 && kdly <= 3)
            for (int j = 0; j < 3; ++j) c[j] = 0.0;
        return;
    }
    for (int f = 0; f < 3; ++f) {
        const Vec3 &p = a[(f + 1) % 3], &q = a[(f + 2) % 3];
        Vec3 nf = {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
        const double ln = std::sqrt(dot(nf, nf));
        const double sign = dot(nf, a[f]) > 0.0 ? -1.0 : 1.0;
        Vec3 b = {p[0] + q[0], p[1] + q[1], p[2] + q[2]};
        const double lb = std::sqrt(dot(b, b));
        for (int j = 0; j < 3; ++j) {
            nf[j] *= sign / ln;
            b[j] /= lb;
        }
        normal[f] = nf;
        bisector[f] = b;
        half_angle_sine[f] = std::sin(std::acos(std::clamp(dot(p, q), -1.0, 1.0)) / 2.0);
    }
    const Vec3 &n23 = normal[0], &n31 = normal[1], &n12 = normal[2];
    const auto angle = [&](const Vec3 &p, const Vec3 &q) { return std::acos(std::clamp(-dot(p, q), -1.0, 1.0)); };
    const double omega = angle(n12, n31) + angle(n12, n23) + angle(n23, n31) - pi;
    if (kdly < 1 || kdly > 3) return;
    const int k = kdly - 1;
    for (int j = 0; j < 3; ++j) {
        Complex sum = 0.0;
        for (int f = 0; f < 3; ++f)
            sum += half_angle_sine[f] * (bisector[f][j] * normal[f][k] + normal[f][j] * bisector[f][k]);
        c[j] = delta(j, k) * omega / four_pi - sum / (eight_pi * (1.0 - nu));
    }
}

void ondp3d(FView<double> xs, Complex *u, FView<double> vprop, Complex e, Complex nu, double a, FView<double> d,
            double omega, FView<double> f, int32_t nps) {
    check_components("ONDP3D");
    const int32_t ndly = rgny.ndly, ndim = codl.ndim;
    for (int32_t j = 1; j <= ndly; ++j) u[j - 1] = 0.0;
    // The stored vector stays as the user gave it.
    const Vec3 dir = unit_vector(d, "propagation", "ONDP3D");
    const Complex mp = e * (1.0 - nu) / ((1.0 + nu) * (1.0 - 2.0 * nu));
    const Complex k = omega / std::sqrt(mp / vprop(1));
    for (int32_t i = 1; i <= nps; ++i) {
        const FView<double> y = xs.at(ndim * (i - 1) + 1);
        const Complex phase = a * std::exp(I * k * (dir[0] * y(1) + dir[1] * y(2) + dir[2] * y(3)));
        for (int32_t j = 1; j <= ndly; ++j) u[j - 1] += f(ndly * (i - 1) + j) * dir[j - 1] * phase;
    }
}

void onds3d(FView<double> xs, Complex *u, FView<double> vprop, Complex e, Complex nu, double a, FView<double> d,
            FView<double> p, double omega, FView<double> f, int32_t nps) {
    check_components("ONDS3D");
    const int32_t ndly = rgny.ndly, ndim = codl.ndim;
    for (int32_t j = 1; j <= ndly; ++j) u[j - 1] = 0.0;
    const Vec3 dir = unit_vector(d, "propagation", "ONDS3D");
    const Vec3 pol = unit_vector(p, "polarisation", "ONDS3D");
    const Complex k = omega / std::sqrt(e / (2.0 * (1.0 + nu)) / vprop(1));
    for (int32_t i = 1; i <= nps; ++i) {
        const FView<double> y = xs.at(ndim * (i - 1) + 1);
        const Complex phase = a * std::exp(I * k * (dir[0] * y(1) + dir[1] * y(2) + dir[2] * y(3)));
        for (int32_t j = 1; j <= ndly; ++j) u[j - 1] += f(ndly * (i - 1) + j) * pol[j - 1] * phase;
    }
}

void check_incident_waves12(FView<int32_t> kprop, FView<double> vprop, std::string_view routine) {
    const int32_t model = kprop(2), kind = kprop(3), t = wave_data_offset(kprop(1));
    if (model < 2 || model > 4) return;
    (void)unit_vector(vprop.at(t + 2), "propagation", routine);
    if (model != 4 && kind == 2) (void)unit_vector(vprop.at(t + 5), "polarisation", routine);
}

void impn12(FView<int32_t> kprop, FView<double> vprop) {
    const int32_t unit = esexe.listing_unit;
    const int32_t model = kprop(2), kind = kprop(3), t = wave_data_offset(kprop(1)), ndim = codl.ndim;
    const auto line = [&](const char *label, int32_t word) {
        fwrite(unit, std::string("(15X,'") + label + "',E12.5)", vprop(word));
    };
    const auto propagation = [&](int32_t first) {
        line("Vecteur propagation suivant X..................=", first);
        line("Vecteur propagation suivant Y..................=", first + 1);
        line("Vecteur propagation suivant Z..................=", first + 2);
    };
    fwrite(unit, "(//,5X,'CARACTERISTIQUES DE LA SOURCE',/,5X,29('-'))");
    switch (model) {
    case 1: {
        if (kind == 1) source_heading("SOURCES PONCTUELLES (ONDE RADIALE) :");
        else if (kind == 2) source_heading("SOURCES PONCTUELLES (ONDE ROTATIONNELLE) :");
        else fwrite(unit, "(/)");
        const int32_t ns = kprop(4), m = std::max(ns, 1);
        fwrite(unit, "(15X,'Nombre de sources ponctuelles.................=',I4)", ns);
        for (int32_t s = 1; s <= m; ++s) {
            FItems v;
            for (int32_t j = 1; j <= ndim; ++j) v.emplace_back(vprop(t + ndim * (s - 1) + j));
            const std::string head = s == 1 ? "(15X,'Coordonnees des sources ponctuelles...........='," : "(62X,";
            fwrite_items(unit, head + "3E12.5)", v);
        }
        fwrite(unit, "(/)");
        for (int32_t s = 1; s <= m; ++s) {
            const std::string head = s == 1 ? "(15X,'Amplitudes des sources ponctuelles............='," : "(62X,";
            fwrite(unit, head + "E12.5)", vprop(t + ndim * m + s));
        }
        return;
    }
    case 2:
    case 3: {
        if (kind != 1 && kind != 2) return;
        const bool plane = model == 2;
        // The S headings carry one dash more than their text.
        if (kind == 1)
            source_heading(plane ? "ONDE PLANE INCIDENTE P :" : "ONDE LIBRE CREEE PAR UNE ONDE PLANE P :");
        else
            source_heading(plane ? "ONDE PLANE INCIDENTE S :" : "ONDE LIBRE CREEE PAR UNE ONDE PLANE S :",
                           plane ? 23 : 38);
        line("Amplitude de l''onde incidente.................=", t + 1);
        propagation(t + 2);
        if (kind == 2) {
            fwrite(unit, "(/)");
            line("Vecteur polarisation suivant X.................=", t + 5);
            line("Vecteur polarisation suivant Y.................=", t + 6);
            line("Vecteur polarisation suivant Z.................=", t + 7);
        }
        return;
    }
    case 4:
        source_heading("ONDE DE RAYLEIGH :");
        line("Amplitude horizontale a la surface du sol......=", t + 1);
        propagation(t + 2);
        return;
    default:
        fwrite(unit, "(//,15X,'Le modele ',I4,' n''est pas prevu : ERREUR PROBABLE')", model);
        stop_with_text(" ERREUR DE DONNEES ( IMPF33 )");
    }
}

void noya12(FView<int32_t> kprop, FView<double> vprop, FView<double> xs, FView<double>, FView<double> x,
            FView<double> vn, FView<double> out, FView<int32_t> is) {
    check_point_count("NOYA12");
    const int32_t ical = rgny.ical, nps = rgny.nps, ndly = rgny.ndly, kdly = rgny.kdly;
    const double omega = two_pi * dynf.f;
    Complex e, nu;
    elac(kprop(1), vprop, e, nu, omega);
    const bool real = ical < 10;
    const int32_t kind = real ? ical : ical / 10;
    if (!(ical >= 1 && ical <= 4) && ical != 11 && ical != 21 && ical != 31 && ical != 41) ical_stop(ical, "NOYA12");
    FView<double> f = vprop.at(noya.noya6 + 1);
    CVec3 v = {0.0, 0.0, 0.0};
    switch (kind) {
    case 2:
        depy12(xs, x, v.data(), vprop, e, nu, omega, f, nps, is, kdly);
        break;
    case 1:
        cony12(xs, x, vn, v.data(), vprop, e, nu, omega, f, nps, is, kdly);
        break;
    case 3: {
        if (ndly <= 0) return;
        // The weight is the force component of the singular point at the
        // node; a call that marks none would read beyond the components.
        const int32_t b = free_term_point(is, nps);
        if (nps >= 1 && b > nps) stop_with_text(" AUCUN POINT SINGULIER MARQUE POUR LE TERME LIBRE (NOYA12)");
        const double weight = vprop(noya.noya6 + kdly + int64_t{ndly} * (b - 1));
        cij12(vn.at(1), vn.at(4), vn.at(7), nu, v.data(), kdly);
        for (int32_t j = 1; j <= std::min(ndly, 3); ++j) out(j) = weight * (real ? v[j - 1].real() : v[j - 1].imag());
        return;
    }
    default: {
        const int32_t model = kprop(2);
        if (model == 1) {
            if (nps >= 1) stop_with_text("NON PREVU");
        } else if (model == 2) {
            const int32_t t = wave_data_offset(kprop(1));
            if (kprop(3) == 1) ondp3d(xs, v.data(), vprop, e, nu, vprop(t + 1), vprop.at(t + 2), omega, f, nps);
            if (kprop(3) == 2)
                onds3d(xs, v.data(), vprop, e, nu, vprop(t + 1), vprop.at(t + 2), vprop.at(t + 5), omega, f, nps);
        } else {
            fwrite(esexe.listing_unit, "(//,15X,'Le modele ',I4,' n''est pas prevu : ERREUR PROBABLE')", model);
            stop_with_text(" ERREUR DE DONNEES ( NOYA12 )");
        }
        break;
    }
    }
    for (int32_t j = 1; j <= std::min(ndly, 3); ++j) out(j) = real ? v[j - 1].real() : v[j - 1].imag();
}

} // namespace voran
