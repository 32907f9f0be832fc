// Checks of a toolbox group's values while lec000 reads them: elastic
// constants outside their physical range, and values that a law of the
// group divides by or cannot evaluate (a zero spacing, reference pressure
// or modulus, a degenerate geometry), are refused naming the group and the
// value (code 1001), before any point is integrated.
//
// Pk (Ck for a criterion) is the k-th real after a block's code:
// VPROP(first + k - 1) for a block stored from VPROP(first); the codes are
// in KPROP, the ELAS reals from VPROP(2).
#include "laws/toolbox/toolbox.hpp"

#include "kernel/messages.hpp"

#include <cmath>
#include <initializer_list>
#include <string>

namespace voran {

namespace {

constexpr const char *kRoutine = "LEC000";

struct Block {
    FView<double> vprop;
    int32_t first = 2; // word of P1
    int32_t group = 0;
    std::string prefix; // "ELAS " or the keyword of the block
    double operator()(int32_t k) const { return vprop(first + k - 1); }
    std::string name(const char *label) const { return prefix + label; }
    void modulus(int32_t k, const char *label, bool zero_admitted = true) const {
        check_group_modulus(kRoutine, group, name(label), (*this)(k), zero_admitted);
    }
    void poisson(int32_t k, const char *label) const { check_group_poisson(kRoutine, group, name(label), (*this)(k)); }
    void nonzero(int32_t k, const char *label) const {
        if ((*this)(k) == 0.0) refuse_group_value(kRoutine, group, name(label), (*this)(k));
    }
    void refuse(int32_t k, const char *label) const { refuse_group_value(kRoutine, group, name(label), (*this)(k)); }
};

// A transversely isotropic law: E1, E2, nu1, nu2, G from Pk on, the plane of
// isotropy holding axis 1; the compliance is positive definite when E1, E2,
// G are and 1 - nu1 - 2 nu2^2 E1/E2 is positive (which also keeps the
// plane-stress divisor 1 - nu2^2 E1/E2 positive).
void transversely_isotropic(const Block &b, int32_t k) {
    b.modulus(k, "E1", false);
    b.modulus(k + 1, "E2", false);
    b.modulus(k + 4, "G", false);
    const double e1 = b(k), e2 = b(k + 1), nu1 = b(k + 2), nu2 = b(k + 3);
    if (!(nu1 > -1.0 && nu1 < 1.0)) b.refuse(k + 2, "NU1");
    if (!(1.0 - nu1 - 2.0 * nu2 * nu2 * e1 / e2 > 0.0)) b.refuse(k + 3, "NU2");
}

// An orthotropic law: E1, E2, E3, nu12, nu23, nu13 from P1, the shear
// moduli at the words given; the compliance must be positive definite.
void orthotropic(const Block &b, std::initializer_list<int32_t> shears) {
    b.modulus(1, "EB", false);
    b.modulus(2, "EH", false);
    b.modulus(3, "EN", false);
    for (const int32_t k : shears) b.modulus(k, k == 7 ? "GBH" : k == 8 ? "GHN" : "GBN", false);
    const double e1 = b(1), e2 = b(2), e3 = b(3), nu12 = b(4), nu23 = b(5), nu13 = b(6);
    const double nu21 = nu12 * e2 / e1, nu31 = nu13 * e3 / e1, nu32 = nu23 * e3 / e2;
    if (!(1.0 - nu12 * nu21 > 0.0)) b.refuse(4, "NUBH");
    if (!(1.0 - nu12 * nu21 - nu23 * nu32 - nu13 * nu31 - 2.0 * nu12 * nu23 * nu31 > 0.0)) b.refuse(5, "NUHN");
}

} // namespace

void check_toolbox_elastic(int32_t group, int32_t nelas, int32_t ndim, FView<double> vprop) {
    const Block b{vprop, 2, group, "ELAS "};
    switch (nelas) {
    case 0:
        b.modulus(1, "E");
        b.poisson(2, "NU");
        break;
    case 2:
    case 9: transversely_isotropic(b, 1); break;
    case 3:
        // K = (1 + e0)(-p)/kappa, nu from K/G.
        b.modulus(1, "G", false);
        b.nonzero(3, "KAPPA");
        b.modulus(4, "KMIN");
        break;
    case 4:
        b.poisson(2, "NU0");
        b.nonzero(6, "PREF");
        break;
    case 5: {
        b.modulus(1, "EUR_REF");
        b.poisson(2, "NU_UR");
        // E = EUR_REF ((c cos phi - s1 sin phi) / (c cos phi + pref sin phi))^m.
        const double phi = b(4) * 0.017453292519943295;
        const double divisor = b(3) * std::cos(phi) + b(6) * std::sin(phi);
        if (divisor == 0.0) refuse_group_value(kRoutine, group, b.name("C.COS(PHI)+PREF.SIN(PHI)"), divisor);
        break;
    }
    case 6:
        // (-p/pref)^n, s - m s1/sigma_c.
        b.nonzero(1, "SIGMA_C");
        b.modulus(5, "KMIN");
        b.nonzero(7, "PREF");
        b.poisson(9, "NU_O");
        break;
    case 7:
        // G0 (p/pa)^n exp(-q/alpha).
        b.modulus(1, "G0");
        b.nonzero(2, "PA");
        b.modulus(4, "GMIN");
        b.nonzero(5, "ALPHA");
        b.poisson(6, "NU");
        break;
    case 8:
        b.modulus(1, "E0");
        b.poisson(5, "NU");
        break;
    case 10:
    case 11:
        // The fractured rock: E2 = 1/(1/(KN D) + 1/E), G = 1/(2(1 + nu)/E +
        // 1/(KT D)) with the spacing D of the fractures.
        b.modulus(1, "E", false);
        b.poisson(2, "NU");
        b.modulus(3, "KN", false);
        b.modulus(4, "KT", false);
        if (nelas == 10) {
            b.modulus(5, "D", false);
        } else if (ndim == 2) {
            // theta = atan((B^2 - R^2) tan ALF0 / (B^2 - X^2)): with B = R
            // every angle is 0 but 0/0 at the wall.
            b.modulus(5, "D0", false);
            if (b(7) == b(8) || b(7) == -b(8)) b.refuse(8, "R");
        } else {
            // The chevrons' normal g = (2 s/A^2, 2 w/(B^2 q), w LAMBDA (q^2 - 1)/(B^2 q))
            // and the spacing D = |nz| P8: LAMBDA = 0 makes nz, hence D, 0
            // everywhere.
            b.nonzero(5, "A");
            b.nonzero(6, "B");
            b.nonzero(7, "LAMBDA");
            b.modulus(8, "D", false);
        }
        break;
    case 14:
    case 16:
        if (ndim == 2) orthotropic(b, {7});
        else orthotropic(b, {7, 8, 9});
        break;
    case 15:
    case 17:
        b.modulus(1, "EB", false);
        b.poisson(2, "VB");
        b.modulus(3, "EM", false);
        b.poisson(4, "VM");
        break;
    case 24:
        b.modulus(1, "GREF", false);
        b.poisson(7, "NU0");
        b.poisson(9, "NUUR");
        break;
    default: break; // 1: moduli along the depth; 18, 19: the stiffness itself
    }
}

void check_toolbox_undrained(int32_t group, FView<double> vprop, int32_t first) {
    // The water term KW/n.
    const Block b{vprop, first, group, "NDR "};
    b.modulus(1, "KW");
    if (!(b(2) > 0.0)) b.refuse(2, "POROSITE");
}

void check_toolbox_function(int32_t group, std::string_view keyword, int32_t code, FView<double> vprop,
                            int32_t first) {
    const Block b{vprop, first, group, std::string(keyword) + " "};
    switch (code) {
    case 8: b.nonzero(3, "P0"); break; // a (e/P0)^b
    case 13:
        // g = atan((b^2 - R^2) tan a / (b^2 - r^2)): with b = R the angle is
        // 0/0 at the radius R, where it must be a.
        if (b(4) == b(5) || b(4) == -b(5)) b.refuse(5, "R");
        break;
    case 22:
    case 23: b.nonzero(7, "SREF"); break; // the strengths are relative to SREF
    case 31:
        // The hyperbola divides by the current moduli, which scale Eur_ref
        // and E50_ref.
        b.modulus(7, "EUR_REF", false);
        b.modulus(8, "E50_REF", false);
        break;
    case 51: b.modulus(7, "H", false); break; // c and a vary as d/H
    default: break;
    }
}

void check_toolbox_hardening(int32_t group, std::string_view keyword, int32_t criterion, int32_t code) {
    // The start state of the egg-shaped Cam-Clay criterion knows the pairs
    // 19:0 to 19:2 only.
    if (criterion == 19 && code >= 3) refuse_group_value(kRoutine, group, std::string(keyword), code);
}

} // namespace voran
