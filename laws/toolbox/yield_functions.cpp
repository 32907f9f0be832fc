// The evaluator of the toolbox's criteria and plastic potentials, which
// share one numbering: fns000 picks a code's parameters, hardening words and
// state words and calls its family function; crt000 and der000 run it over
// the three mechanisms; devdes and derdev reduce a gradient to the scalar
// measures the hardening laws use.
//
// Stresses are 3 x 3 tensors, tension positive; blocks of 15 reals (word 1
// the code), state buffers of 99 reals; the data's angles in degrees,
// turned into radians here (by (pi/4)/45 for codes 34 to 39).
//
// Codes: 1 Tresca, 2 von Mises, 3 Coulomb, 4 Mohr-Coulomb, 5 Drucker-Prager,
// 6 modified Cam-Clay, 7 parabolic, 8 to 10 Vermeer's mechanisms, 11 to 13
// oriented, 14 Hoek-Brown, 15 Mohr-Coulomb varying with depth, 16
// Menetrey-Willam, 17 Bigoni-Piccolroaz, 19 egg Cam-Clay, 22 and 23 Hill,
// 24 HiSS, 25 and 27 kinematic von Mises and Drucker-Prager, 26 S-Clay1,
// 28 and 29 Hill-Lourenco, 30 modified HiSS, 31 to 33 hardening soil and
// friction hardening, 34 to 41 H1 and H2, 51 and 52 GSSM.
#include "laws/toolbox/yield_functions.hpp"

#include "kernel/messages.hpp"
#include "kernel/stop.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;

int32_t code_of(FView<double> block) { return static_cast<int32_t>(block(1)); }

// A back stress of six state words from word w on, subtracted.
Tensor shifted(const Tensor &sig, FView<double> varh, int32_t w) {
    Tensor x;
    vecmat(x, varh.at(w), 1);
    Tensor out;
    for (int32_t k = 1; k <= 9; ++k) out(k) = sig(k) - x(k);
    return out;
}

// The principal-stress family on the plane of the major and minor stresses.
void principal(const Tensor &sig, FView<double> crt, FView<double> varh, double &f, Tensor &df, double x, double y,
               double z, int32_t code, int32_t mode) {
    if (code == 14 && crt(5) < 0.3) stop_with_text("VALEUR DE ALPHA TROP PETITE");
    std::array<double, 3> sp{};
    Tensor d1, d2, d3;
    dersig(sig, sp, d1, d2, d3, mode);
    double p1 = 0.0, p2 = 0.0, p3 = 0.0, p4 = 0.0;
    parmcd(crt, varh, p1, p2, p3, p4, x, y, z, code);
    potmcd(1, 3, p1, p2, p3, p4, 0.0, df, sp, d1, d2, d3, f, code, mode);
}

// The normal of the oriented criteria 11 to 13 (data angles in degrees).
void oriented_normal(FView<double> crt, double x, double y, double z, int32_t inat, int32_t code, double &nx,
                     double &ny, double &nz) {
    nx = ny = nz = 0.0;
    if (code == 11) {
        if (inat == 2) stop_with_text(" CRITERE ORIENTE EN AXISYMETRIQUE");
        if (inat == 3) stop_with_text(" CRITERE ORIENTE EN CONTRAINTES PLANES");
        if (inat == 4) {
            nx = crt(4);
            ny = crt(5);
            nz = crt(6);
        } else {
            nx = std::cos(crt(4) * kDegree);
            ny = std::sin(crt(4) * kDegree);
        }
        return;
    }
    if (inat == 1) stop_with_text(" CRITERE ORIENTE FRACTURES AXI EN DEF PLANES");
    if (inat == 3) stop_with_text(" CRITERE ORIENTE FRACTURES AXI EN CONT PLANES");
    if (code == 13) {
        if (inat == 4) stop_with_text("MODELE ICRIT13 NON ENCORE IMPLEMENTE EN 3D");
        // Curved chevrons: the angle a at the radius R, 90 degrees further
        // from the plane at the radius b.
        const double a = crt(4) * kDegree, b = crt(5), r = crt(6);
        const double g = std::atan((b * b - r * r) * std::tan(a) / (b * b - x * x)) + 90.0 * kDegree;
        nx = std::cos(g);
        ny = std::sin(g);
        return;
    }
    if (inat == 2) {
        const double g = (90.0 + crt(4)) * kDegree;
        nx = std::cos(g);
        ny = std::sin(g);
        return;
    }
    // Conical chevrons around the gallery axis through P0 along d: the
    // normal leans from the radial direction e_r towards d by g.
    const double a = crt(7) * kDegree, b = crt(8) * kDegree;
    const double d[3] = {std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)};
    const double q[3] = {x - crt(4), y - crt(5), z - crt(6)};
    const double lambda = q[0] * d[0] + q[1] * d[1] + q[2] * d[2];
    double er[3] = {q[0] - lambda * d[0], q[1] - lambda * d[1], q[2] - lambda * d[2]};
    const double len = std::sqrt(er[0] * er[0] + er[1] * er[1] + er[2] * er[2]);
    // On the axis there is no radial direction, hence no chevron plane.
    if (len <= 1e-10 * std::max(1.0, std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2])))
        stop_with_text(" CRITERE ORIENTE : POINT SUR L'AXE DE LA GALERIE");
    for (double &v : er) v /= len;
    const double g = (90.0 + crt(9)) * kDegree;
    nx = er[0] * std::cos(g) + d[0] * std::sin(g);
    ny = er[1] * std::cos(g) + d[1] * std::sin(g);
    nz = er[2] * std::cos(g) + d[2] * std::sin(g);
}

// The H1 hardening factor R = 1 + VARH(1) a / (VARH(1) + b) under the
// hardening codes 1 to 3, else 1.
double h1_factor(int32_t ecr, double v1, double a, double b) {
    return ecr >= 1 && ecr <= 3 ? 1.0 + v1 * a / (v1 + b) : 1.0;
}

} // namespace

void fns000(const Tensor &sig, FView<double> crt, FView<double> ecr, FView<double> varh, double &f, Tensor &df,
            double x, double y, double z, int32_t inat, int32_t mode) {
    f = -1.0;
    df = Tensor{};
    const int32_t code = code_of(crt);
    if (code == 0) return;
    const int32_t iecr = code_of(ecr);
    const double h1deg = std::atan(1.0) / 45.0;
    double pout = 0.0, qout = 0.0;
    switch (code) {
    case 1:
    case 3:
    case 4:
    case 14:
    case 15:
    case 32:
    case 33:
    case 51:
    case 52: principal(sig, crt, varh, f, df, x, y, z, code, mode); break;
    case 2: {
        double k = crt(2);
        if (iecr == 1) k = varh(1);
        if (iecr == 2 || iecr == 3) {
            const double u = varh(1);
            k = ecr(2) / std::sqrt(3.0) * (u + ecr(3) * u * u) / (1.0 + u * u);
        }
        potdrp(k, 0.0, sig, df, f, mode);
        break;
    }
    case 5: {
        double k = crt(2), phi = crt(3) * kDegree;
        if (iecr == 1) k = varh(1);
        if (iecr >= 2 && iecr <= 4) {
            const double w = varh(1);
            k = crt(2) * (1.0 + w);
            phi = std::atan(std::tan(phi) * (1.0 + w));
        }
        potdrp(k, phi, sig, df, f, mode);
        break;
    }
    case 6: potccm(crt(2), varh(1), sig, df, f, pout, qout, mode); break;
    case 7: potpar(crt(2), crt(3), sig, df, f, mode); break;
    case 8: potvr1(crt(2), crt(3), crt(4), varh(1), sig, df, f, mode); break;
    case 9: potvr2(varh(1), sig, df, f, mode); break;
    case 10: potvr3(crt(2), sig, df, f, mode); break;
    case 11:
    case 12:
    case 13: {
        double nx = 0.0, ny = 0.0, nz = 0.0;
        oriented_normal(crt, x, y, z, inat, code, nx, ny, nz);
        potco(crt(2), crt(3) * kDegree, nx, ny, nz, sig, df, f, mode);
        break;
    }
    case 16: potmw(crt(2), crt(3) * kDegree, sig, df, f, mode); break;
    case 17: potbp(crt(2), crt(3) * kDegree, crt(4), crt(5), sig, df, f, mode); break;
    case 18: stop_with_text("arret CRT000 valeur incorrecte CRT=18 / Rowe");
    case 19: potecc(crt(2), varh(1), crt(4), crt(5), sig, df, f, pout, qout, mode); break;
    case 22:
    case 23:
    case 28:
    case 29: {
        double p[36];
        calcp(FView<double>(p, 36), crt, 0.0, code, x, y, z);
        const bool hill = code == 22 || code == 23;
        const int32_t w = code == 28 ? 6 : 9; // PSI, then TETA, PHI in 3D
        const double teta = inat == 4 ? crt(w + 1) : 0.0, phi = inat == 4 ? crt(w + 2) : 0.0;
        pothil(FView<double>(p, 36), hill ? crt(8) : 1.0, crt(w), teta, phi, code, sig, df, f, mode);
        break;
    }
    case 24: pothis(varh(1), crt(2), crt(3), crt(4), crt(5), crt(7), code, sig, df, f, mode); break;
    case 25: potdrp(crt(2), 0.0, shifted(sig, varh, 1), df, f, mode); break;
    case 26: potkar(crt(2), crt(3), crt(4), varh, code, sig, df, f, mode); break;
    case 27: potdrp(crt(2), crt(3) * kDegree, shifted(sig, varh, 1), df, f, mode); break;
    case 30:
        // A hardening code other than 1 to 3 leaves the function unset.
        if (iecr < 1 || iecr > 3) break;
        pothi2(crt(2), crt(3), varh(1), crt(5), crt(6), code, iecr == 3 ? shifted(sig, varh, 2) : sig, df, f, mode);
        break;
    case 31: {
        std::array<double, 3> sp{};
        Tensor d1, d2, d3;
        dersig(sig, sp, d1, d2, d3, mode);
        poths1(1, 3, crt(2), crt(3) * kDegree, crt(4) * kDegree, crt(5), crt(6), crt(7), crt(8), crt(9), varh(1),
               varh(2), varh(3), sig, df, sp, d1, d2, d3, f, mode);
        break;
    }
    case 34:
    case 36: {
        const double r = h1_factor(iecr, varh(1), ecr(2), ecr(3));
        if (code == 34)
            potdpsh(crt(2), crt(3) * h1deg, r, sig, df, f, pout, qout, mode);
        else
            potdpsh1(crt(2), crt(3) * h1deg, r, sig, df, f, pout, qout, mode);
        break;
    }
    case 35: potsh(crt(2) * h1deg, crt(3), varh(1), sig, df, f, pout, qout, mode); break;
    case 37: {
        double mc = iecr == 1 ? 1.0 : varh(5);
        potsh1(mc, crt(2) * h1deg, crt(3), crt(4), varh(1), sig, df, f, pout, qout, mode);
        break;
    }
    case 38:
    case 39: {
        Tensor alpha;
        vecmat(alpha, varh, 1);
        if (code == 38)
            poth2(crt(2), crt(3), crt(4) * h1deg, alpha, sig, df, f, mode);
        else
            potshh2(crt(2) * h1deg, crt(3), crt(4), crt(5) * h1deg, alpha, varh(7), sig, df, f, mode);
        break;
    }
    case 40: {
        const double r = h1_factor(iecr, varh(1), varh(3), ecr(2));
        potdpsh12(crt(2), varh(2), r, sig, df, f, pout, qout, mode);
        break;
    }
    case 41: {
        double r = 0.0, angle = 0.0;
        if (iecr == 3) {
            r = varh(2);
            angle = varh(3);
        } else if (iecr == 1) {
            r = 1.0;
            angle = ecr(3);
        }
        poth1(crt(2), r, 0.0, angle, sig, df, f, pout, qout, mode);
        break;
    }
    default: msgerr("FNSOOO", 1101, 1, code);
    }
}

void crt000(const Tensor &sig, FView<double> crt1, FView<double> ecr1, FView<double> varh1, double &f1,
            FView<double> crt2, FView<double> ecr2, FView<double> varh2, double &f2, FView<double> crt3,
            FView<double> ecr3, FView<double> varh3, double &f3, double x, double y, double z, int32_t inat,
            double &fglob) {
    Tensor scratch;
    auto one = [&](FView<double> crt, FView<double> ecr, FView<double> varh, double &fk) {
        fk = -1.0;
        if (code_of(crt) != 0) fns000(sig, crt, ecr, varh, fk, scratch, x, y, z, inat, 0);
    };
    one(crt1, ecr1, varh1, f1);
    one(crt2, ecr2, varh2, f2);
    one(crt3, ecr3, varh3, f3);
    fglob = std::max({f1, f2, f3});
}

void der000(const Tensor &sig, FView<double> pot1, FView<double> ecr1, FView<double> varh1, Tensor &df1, double &f1,
            FView<double> pot2, FView<double> ecr2, FView<double> varh2, Tensor &df2, double &f2, FView<double> pot3,
            FView<double> ecr3, FView<double> varh3, Tensor &df3, double &f3, double x, double y, double z,
            int32_t inat) {
    auto one = [&](FView<double> pot, FView<double> ecr, FView<double> varh, Tensor &df, double &fk) {
        df = Tensor{};
        fk = -1.0;
        if (code_of(pot) > 0) fns000(sig, pot, ecr, varh, fk, df, x, y, z, inat, 1);
    };
    one(pot1, ecr1, varh1, df1, f1);
    one(pot2, ecr2, varh2, df2, f2);
    one(pot3, ecr3, varh3, df3, f3);
}

void devdes(double &dq, const Tensor & /*e*/, const Tensor &sig, FView<double> crt, FView<double> ecr,
            FView<double> varh, double &f, Tensor &df, int32_t inat) {
    fns000(sig, crt, ecr, varh, f, df, 0.0, 0.0, 0.0, inat, 1);
    Tensor d;
    deviat(d, df);
    double dd = 0.0;
    procon(dd, d, d, 1);
    dq = std::sqrt(2.0 / 3.0 * dd);
}

void derdev(double &dq, const Tensor &e, double &dv, const Tensor &sig, FView<double> crt, FView<double> ecr,
            FView<double> varh, double &f, Tensor &df, double x, double y, double z, int32_t inat) {
    fns000(sig, crt, ecr, varh, f, df, x, y, z, inat, 1);
    dv = df(1, 1) + df(2, 2) + df(3, 3);
    Tensor de, dd;
    deviat(de, e);
    deviat(dd, df);
    double ee = 0.0, ed = 0.0, gg = 0.0;
    procon(ee, de, de, 1);
    procon(ed, de, dd, 1);
    procon(gg, dd, dd, 1);
    const double norm = std::sqrt(2.0 / 3.0 * ee);
    dq = norm < 1e-10 ? std::sqrt(2.0 / 3.0 * gg) : 2.0 / 3.0 * ed / norm;
}

} // namespace voran
