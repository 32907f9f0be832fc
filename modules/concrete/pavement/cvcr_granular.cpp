// The Boyce law of the granular layers of CVCR and its isotropic variant:
// stress from strain, strain from stress, and the walk over a line.
#include "modules/concrete/pavement/cvcr_granular.hpp"

#include "kernel/fortio/format.hpp"
#include "modules/concrete/pavement/cvcr_options.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {
namespace {

// The vertical normal and the number of values in the law order.
int32_t vertical(const GranularLaw &law) { return law.ndim == 2 ? 1 : 2; }
int32_t law_size(const GranularLaw &law) { return law.ndim == 2 ? 4 : 6; }

// [(a1 - a2)^2 + (a2 - a3)^2 + (a1 - a3)^2] / 6 + the shears squared.
double second_invariant(const double *a, int32_t size) {
    // For a stress this is J2, from which boyini takes q = sqrt(3 J2). A uniaxial stress (-0.3, 0,
    // 0) gives (0.09 + 0 + 0.09) / 6 = 0.03 and so q = 0.3. The shears must be tensor components
    // here, not engineering ones.
    double sum = ((a[0] - a[1]) * (a[0] - a[1]) + (a[1] - a[2]) * (a[1] - a[2]) + (a[0] - a[2]) * (a[0] - a[2])) / 6.0;
    for (int32_t k = 3; k < size; ++k) sum += a[k] * a[k];
    return sum;
}

// sqrt(normals squared + 2 x shears squared), law order.
double law_norm(const double *s, int32_t size) {
    double sum = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
    for (int32_t k = 3; k < size; ++k) sum += 2.0 * s[k] * s[k];
    return std::sqrt(sum);
}

// Stored order <-> law order: 2D stored (xx, yy, xy, zz), law (xx, yy, zz,
// xy); 3D the same in both.
int32_t stored_index(int32_t ndim, int32_t k) {
    if (ndim != 2) return k;
    // In 2D places 3 and 4 change over, so the same mapping serves in both directions.
    return k == 3 ? 4 : (k == 4 ? 3 : k);
}

[[noreturn]] void stop_line(const std::string &text) { cvcr_stop({"", text, ""}); }

} // namespace

// The anisotropy is a change of variable: the vertical strain is divided by Gamma, the isotropic
// Boyce law is applied, and the vertical stress is divided by Gamma again. Tension is positive in
// both tensors while p is positive in compression. The caller must have set beta, and n must lie
// strictly between 0 and 1.
void sigboy(const GranularLaw &law, const double *e, double *s) {
    const int32_t v = vertical(law), size = law_size(law);
    double et[6];
    std::copy(e, e + size, et);
    et[v] /= law.gamma;
    const double eps_v = et[0] + et[1] + et[2];
    const double eps_q = std::sqrt(4.0 * second_invariant(et, size) / 3.0);
    // The general branch divides by eps_q, so a purely volumetric strain takes the closed form
    // further down.
    if (eps_q != 0.0) {
        const double n = law.n;
        // The ratio eps_v / eps_q depends on q/p alone and leads to beta x^2 - 2 beta h x - 1 = 0
        // with x = q/p. Its positive root, h + sqrt(1/beta + h^2), is the divisor in p below. A
        // negative beta could make the root's argument negative.
        const double h = eps_v / (eps_q * (1.0 - n));
        const double p =
            law.pa * std::pow(3.0 * law.ga * eps_q / ((h + std::sqrt(1.0 / law.beta + h * h)) * law.pa), 1.0 / n);
        const double g2 = 2.0 * law.ga * std::pow(p / law.pa, 1.0 - n);
        // The deviator comes from the scaled strain and -p restores the mean, so the vertical
        // stress must be divided by Gamma after this loop, not before it.
        for (int32_t k = 0; k < 3; ++k) s[k] = g2 * (et[k] - eps_v / 3.0) - p;
        s[v] /= law.gamma;
        // Shears are not scaled by Gamma, so e and et hold the same values here.
        for (int32_t k = 3; k < size; ++k) s[k] = g2 * e[k];
        return;
    }
    // A positive volumetric strain would put a negative base under the power 1/n. A zero one
    // passes and gives p = 0, hence zero stress.
    if (eps_v > 0.0)
        stop_line("LA DEFORMATION DE CISAILLEMENT EST NULLE ET "
                  "LA DEFORMATION VOLUMIQUE EST POSITIVE (TRACTION) EN UN POINT "
                  "DE CALCUL DE LA COUCHE DE GRAVES ELASTIQUE NON LINEAIRE. "
                  "CE CAS DE FIGURE NE PERMET PAS LE CALCUL DE LA CONTRAINTE "
                  "SPHERIQUE. CF NOTICE.");
    // This inverts -eps_v = (Pa/Ka) (p/Pa)^n. With Pa = 100, Ka = 10000 and n = 0.5, a strain of
    // -0.01 gives p = 100 and -0.02 gives p = 400.
    const double p = law.pa * std::pow(-eps_v * law.ka / law.pa, 1.0 / law.n);
    for (int32_t k = 0; k < 3; ++k) s[k] = -p;
    s[v] /= law.gamma;
    for (int32_t k = 3; k < size; ++k) s[k] = 0.0;
}

// Each scaling of sigboy is undone in reverse: the vertical stress is multiplied by Gamma on entry
// and the vertical strain on exit. The strain found here is what enlboy uses as the starting point
// of the total strain.
void boyini(const GranularLaw &law, const double *s, double *e) {
    const int32_t v = vertical(law), size = law_size(law);
    double st[6];
    std::copy(s, s + size, st);
    st[v] *= law.gamma;
    const double p = -(st[0] + st[1] + st[2]) / 3.0;
    if (p < 0.0)
        stop_line("LA CONTRAINTE SPHERIQUE DU TENSEUR DES "
                  "CONTRAINTES INITIALES EST NEGATIVE OU NULLE EN UN "
                  "POINT DE CALCUL SITUE DANS UNE COUCHE DE GRAVES. CECI"
                  " EST INCOMPATIBLE AVEC LA LOI DE BOYCE. CF NOTICE.");
    // Zero pressure means zero strain, whatever the deviator; leaving here also keeps q / p below
    // from dividing by zero.
    if (p == 0.0) {
        std::fill(e, e + size, 0.0);
        return;
    }
    const double q = std::sqrt(3.0 * second_invariant(st, size));
    const double l = std::pow(p / law.pa, 1.0 - law.n);
    // Shear lowers this term. With beta = 0.25 it is 0.75 at q/p = 1, zero at 2 and -1.25 at 3.
    // Only the exact zero stops, since k3 divides by it; a negative value passes and, for positive
    // Ka, gives a dilating volumetric strain.
    const double o = 1.0 - law.beta * (q / p) * (q / p);
    if (o == 0.0)
        stop_line("LE MODULE DE COMPRESSIBILITE VOLUMIQUE "
                  "K(P,Q) LIE AUX CONTRAINTES INITIALES INTRODUITES "
                  "DANS UNE COUCHE ELASTIQUE NON LINEAIRE EST INDEFENI. "
                  "EN EFFET LE TERME (1-BETA*(Q/P)^2) DANS BOYCE EST NUL. "
                  "VOUS POUVEZ Y REMEDIER EN MODIFIANT LES CARACTERISTIQUES "
                  "DE LA COUCHE DE GRAVES.");
    const double g2 = 2.0 * law.ga * l;
    const double k3 = 3.0 * law.ka * l / o;
    const double t = p / k3;
    // The first term is the strain deviator, whose normals sum to zero, so the volumetric strain
    // is -3t = -3p / k3.
    for (int32_t k = 0; k < 3; ++k) e[k] = (st[k] + p) / g2 - t;
    e[v] *= law.gamma;
    for (int32_t k = 3; k < size; ++k) e[k] = s[k] / g2;
}

// Hooke's law with a Young's modulus that depends on the pressure it produces. The pressure is
// solved for in closed form first, so no iteration is needed. Here Ga is the Poisson's ratio.
void sigtet(const GranularLaw &law, const double *e, double *s) {
    const int32_t size = law_size(law);
    const double nu = law.ga;
    if (nu < 0.0 || nu >= 0.5) stop_line("COEFFICIENT DE POISSON DU SOL NON VALIDE ");
    const double eps_v = e[0] + e[1] + e[2];
    if (eps_v > 0.0) stop_line(fformat1("(A,E12.5)", "ETAT DILATANT--PHYDRO INDEFINI", eps_v));
    // w is p / Pa, found by putting E = Ka w^(1-n) into p = -eps_v E / (3 (1 - 2 nu)). Zero
    // volumetric strain gives w = 0, a zero modulus and zero stress, even if shear strain is
    // present.
    const double w = std::pow(law.ka * (-eps_v) / (3.0 * (1.0 - 2.0 * nu) * law.pa), 1.0 / law.n);
    const double young = law.ka * std::pow(w, 1.0 - law.n);
    const double g2 = young / (1.0 + nu);
    const double lambda = young * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
    for (int32_t k = 0; k < 3; ++k) s[k] = g2 * e[k] + lambda * eps_v;
    for (int32_t k = 3; k < size; ++k) s[k] = g2 * e[k];
}

void tetini(const GranularLaw &law, const double *s, double *e) {
    const int32_t size = law_size(law);
    const double nu = law.ga;
    if (nu < 0.0 || nu >= 0.5) stop_line("COEFFICIENT DE POISSON DU SOL NON VALIDE");
    // sigtet has no such test; in enlboy the points pass through here at iter 1 before sigtet is
    // first applied.
    if (law.ka <= 0.0 || law.pa <= 0.0) stop_line("VALEUR DE PARAMETRE NON VALABLE");
    const double m = (s[0] + s[1] + s[2]) / 3.0;
    if (m == 0.0) {
        std::fill(e, e + size, 0.0);
        return;
    }
    if (m > 0.0) stop_line("PRESSION SPHERIQUE NEGATIVE : MODULE E INDEFINI");
    // With n = 0.5, a mean pressure of 4 Pa gives (4)^0.5 = 2, so E = 2 Ka.
    const double young = law.ka * std::pow(-m / law.pa, 1.0 - law.n);
    // 3 m is the trace of the stress, which makes this the usual inverse of Hooke's law.
    for (int32_t k = 0; k < 3; ++k) e[k] = ((1.0 + nu) * s[k] - 3.0 * nu * m) / young;
    for (int32_t k = 3; k < size; ++k) e[k] = (1.0 + nu) * s[k] / young;
}

void enlboy(FView<double> vcoel, FView<double> vcoini, const FArray<double> &vprop, FView<double> vdef,
            int32_t nlign, double &dsmax, double &smax, int32_t first, int64_t offset, int32_t iter) {
    GranularLaw law;
    law.ndim = codl.ndim;
    law.ka = vprop(offset + 4);
    law.ga = vprop(offset + 5);
    law.pa = vprop(offset + 6);
    law.pc = vprop(offset + 7);
    law.n = vprop(offset + 8);
    law.gamma = vprop(offset + 9);
    // Gamma and Pa are divisors in the laws and Ga is one in beta just below, so this test has to
    // come first. It runs on each call, iter 0 included.
    if (law.ka == 0.0 || law.ga == 0.0 || law.pa == 0.0 || law.gamma == 0.0)
        stop_line("UN OU PLUSIEURS PARAMETRES (Ka, Ga, Pa, GAMMA), "
                  "DE LA LOI DE BOYCE, EST (SONT) NUL(S). LA VALEUR ZERO "
                  "N'EST PAS ADMISE POUR CES PARAMETRES. MODIFIEZ "
                  "VOTRE JEU DE DONNEES EN CONSEQUENCE. CF NOTICE.");
    if (law.n <= 0.0 || law.n >= 1.0)
        stop_line("LA VALEUR DE L EXPOSANT N POUR LA LOI DE BOYCE "
                  "N'EST PAS VALABLE. N DOIT ETRE STRICTEMENT COMPRIS ENTRE"
                  " 0 ET 1 POUR QUE L INVERSION DE LA LOI SOIT POSSIBLE.");
    law.beta = (1.0 - law.n) * law.ka / (6.0 * law.ga);
    // The comparison is exact: a Gamma of 999.9 is still treated by the anisotropic form.
    const bool isotropic = law.gamma == 1000.0;
    const int32_t size = law_size(law), ndim = law.ndim;
    for (int32_t e = first; e < first + nlign; ++e) {
        for (int32_t p = 1; p <= pdg.npoints; ++p) {
            const int64_t b = int64_t{e - 1} * cont.nsig + int64_t{p - 1} * pdg.ncomp;
            if (iter == 0) {
                // This changes vcoini in place, so iter 0 must run once only and before iter 1. An
                // initial normal stress of -50 with Pc = 20 becomes -70; shears are left alone.
                for (int32_t k = 0; k < 3; ++k) vcoini(b + stored_index(ndim, k + 1)) -= law.pc;
                continue;
            }
            double strain[6], stress[6], start[6], before[6], change[6];
            for (int32_t k = 0; k < size; ++k) {
                const int32_t i = stored_index(ndim, k + 1);
                // The law works on tensor shears, half the engineering values of vdef.
                strain[k] = k < 3 ? vdef(b + i) : 0.5 * vdef(b + i);
                before[k] = vcoel(b + i);
            }
            if (iter == 1) {
                double initial[6];
                for (int32_t k = 0; k < size; ++k) initial[k] = vcoini(b + stored_index(ndim, k + 1));
                if (isotropic)
                    tetini(law, initial, start);
                else
                    boyini(law, initial, start);
                // The strain goes back in law order, not stored order, and is read back the same
                // way below. From here on vcoini no longer holds stresses for these points, so a
                // second pass at iter 1 would invert a strain.
                for (int32_t k = 0; k < size; ++k) vcoini(b + k + 1) = start[k];
            } else {
                for (int32_t k = 0; k < size; ++k) start[k] = vcoini(b + k + 1);
            }
            // The law is non-linear, so it has to act on the total strain; stresses of separate
            // increments could not be added.
            for (int32_t k = 0; k < size; ++k) strain[k] += start[k];
            if (isotropic)
                sigtet(law, strain, stress);
            else
                sigboy(law, strain, stress);
            for (int32_t k = 0; k < 3; ++k) stress[k] += law.pc;
            for (int32_t k = 0; k < size; ++k) {
                vcoel(b + stored_index(ndim, k + 1)) = stress[k];
                change[k] = stress[k] - before[k];
            }
            // The maxima run on from line to line; aiguil sets them to zero at the start of its
            // sweep.
            dsmax = std::max(dsmax, law_norm(change, size));
            smax = std::max(smax, law_norm(stress, size));
        }
    }
}

void check_granular_groups(const FArray<int32_t> &kprop, const FArray<double> &vprop) {
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        if (kprop(int64_t{g - 1} * elem.ncg + 1) != 83) continue;
        const int64_t offset = int64_t{g - 1} * (elem.ncm + elem.nprel);
        const double ka = vprop(offset + 4), ga = vprop(offset + 5), gamma = vprop(offset + 9);
        // Ka = 300, Ga = -100 and n = 0.5 give beta = -0.25, so sigboy would take sqrt(h^2 - 4). A
        // zero product passes here and is stopped in enlboy, and with Gamma = 1000 Ga is a
        // Poisson's ratio, for which beta is not used.
        if (gamma == 1000.0 || ka * ga >= 0.0) continue;
        const std::string group = std::to_string(g);
        cvcr_stop({"", " CVCR : groupe " + group + " : loi de Boyce avec Ka et Ga de signes opposes (Ka*Ga < 0)",
                   " CVCR: group " + group + ": Boyce law with Ka and Ga of opposite signs (Ka*Ga < 0)", ""});
    }
}

} // namespace voran
