// Module ZEZE: wind on a structure of 3D beams (PT2 elements of family 4),
// in the coordinates of the eigenmodes that MODE stored in its eigenmode
// file.  Options: CRT (critical flutter speeds), SPC (spectral response to
// turbulence), STA (static equivalent wind only), TMP (response in time to
// wind histories) and GEN (input file of a wind generator only).  Every
// option reads the site (terrain profile and turbulence zones) and the
// aerodynamic data of the beam groups, and computes the static equivalent
// wind forces, written to "zeze_vent.bin".
//
// The beams that carry the wind are the first NELP elements of the mesh,
// and their groups are the groups 1 to NGRPP.  Node coordinates are read
// three per node; the vertical axis is z.  ZEZE computes and writes in a
// "TEST" run as in an "EXEC" run.
#pragma once

#include "kernel/array.hpp"
#include "modules/dynamics/complex_values.hpp"

#include <array>
#include <complex>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace voran {

// The counts of the wind data, set by the driver.
struct Profi {
    int32_t icoor = 0;  // word 1: points of the terrain profile
    int32_t iturb = 0;  // word 2: turbulence zones
    int32_t iaero = 0;  // word 3: points of each static aerodynamic table
    int32_t iflut = 0;  // word 4: points of each aeroelastic table (CRT, SPC, STA)
    int32_t ngrpp = 0;  // word 5: beam groups (groups 1 to NGRPP)
    int32_t nelp = 0;   // word 6: beam elements (elements 1 to NELP)
    int32_t indref = 0; // word 7: reference node of the critical-speed search (CRT)
};
inline Profi profi;

// The critical-speed search (CRT).
struct Vcrt {
    double umin = 0.0;   // word 1: first wind speed
    double umax = 0.0;   // word 2: last wind speed
    double udelta = 0.0; // word 3: speed increment
    int32_t itmax = 0;   // word 4: largest number of iterations
};
inline Vcrt vcrt;

// The frequencies of the spectral response (SPC, STA).
struct Spec {
    double alim = 0.0;   // word 1: first frequency
    double blim = 0.0;   // word 2: last frequency
    double deltaf = 0.0; // word 3: frequency increment
    int32_t iadmt = 0;   // word 4: type of aerodynamic admittance
};
inline Spec spec;

// The time steps of the time-domain options (TMP, GEN).
struct Tempo {
    double dt = 0.0;    // word 1: time step
    double temps = 0.0; // word 2: total simulated time (TMP: the time of the current step)
    int32_t inelp = 0;  // word 3: beam elements selected for the time-domain output
};
inline Tempo tempo;

// The air.
struct Vent {
    double rho = 0.0;       // word 1: density of the air (block TUR)
    double incidence = 0.0; // word 2: angle of incidence of the aeroelastic listing, never assigned
};
inline Vent vent;

// Wind axes DVENT(i, j): row i holds the global direction cosines of wind
// axis i (1 along the mean wind, 2 and 3 across it).
using WindAxes = FArray2<double>;

// Work arrays of module ZEZE, allocated by the driver for its option (those
// of the data tables by their readers, as the values come) and released
// when the module ends.
namespace zeze_m {
// Every option: the site, the aerodynamic data, the beams and the static wind.
inline FArray<double> vcorp, vdist, velev, vturb, vaero, vflut, vlarg, vlong, vcosdi, vvtsn, vvtsp, vaerop, vfstat;
inline FArray<int32_t> ktytrb;
// The frequency-domain options (CRT, SPC, STA) and, partly, the time-domain ones.
inline FArray<double> vaagen, vbagen, vkgen, vmgen, vcgen, vtrav, valp, vecpr, vmtrav, vamor, vtemp, vkgda, vkgdb,
    vkgia, vkgsa, vkgib, vkgsb, vkgdd, vkgid, vkgsd, vimped, vmtrav2, vmtrav3, vtrans, vinteg, vfrq, vtrv, vecart,
    vcore, vdle, vint, vcone, vui, vefc, vcoel, vsolli;
inline FArray<int32_t> ktrav2, khj, klj, knde, kcmp, kloce, kinte;
// The time-domain options only (TMP, GEN).
inline FArray<double> vforc, vkchp, vkchpi, vit1, vitdt1, vqdtjs, vqpdtjs, vfaero1, vqdtja, vqpdtja, vfaero;
inline FArray<int32_t> kpoutt, knoeud, knodo, ksre, ktrav;
inline FArray<float> tabsp;

// The counts of the allocation beyond the records and the model.
struct Sizes {
    int32_t nvalp = 0; // modes of the eigenmode file
    int32_t nf = 0;    // SPC, STA: half the number of frequencies
    int32_t npas1 = 0; // TMP, GEN: time steps
};
// The arrays of every option, then those of the option's domain.
void allocate(std::string_view option, const Sizes &sizes);
void release_all();
} // namespace zeze_m

// The driver: general records, option word, eigenmode file and its header,
// the option's records, the arrays, then the run of the option.
void bleole();

// The frequency-domain run (CRT, SPC, STA): data print, site and
// aerodynamic data, beam frames, static wind, then the option's
// computation.  iunit: the eigenmode file, rewound; a computation that
// closes it sets it to 0.
void exeole(const std::string &option, int32_t &iunit, int32_t nvalp);
// The time-domain run (TMP, GEN).
void exeolet(const std::string &option, int32_t &iunit, int32_t nvalp, int32_t npas1);

// ---------------------------------------------------------------------------
// Site and aerodynamic data (read from the data file, printed on the listing).

// Block COR (terrain profile) with block TUR (lecturb) inside it: node
// abscissae along the profile axis (vdist), heights above the terrain
// (velev), the turbulence zones (vturb, ktytrb) and DVENT.
void lecprof(WindAxes &dvent);
// Block TUR: RHO, DVENT, the zone records and the zone of every node.
void lecturb(WindAxes &dvent);
// Block ADY: widths and static tables of the beam groups, the FLT
// (aeroelastic) or IND (indicial) tables by option, and block AMR, the
// damping ratio of each of the nvalp modes.
void lecaero(const std::string &option, int32_t nvalp);

// ---------------------------------------------------------------------------
// Mean wind speeds, beam frames and modal matrix tools.

// Mean speed V(n) of every node, from its zone's roughness z0 and height z:
// V = Uref ln(z / z0) / ln(zref / z0) for z > z0 (and z > 0), else 0, with
// Uref, zref = the zone's U10 and 10 m for iopt 1, else u and zref; the
// speed of beam e is the mean of its two end nodes.
void calvit(FView<double> velev, FView<double> vturb, FView<double> vvtsn, FView<double> vvtsp,
            FView<int32_t> ktytrb, FView<int32_t> knte, FView<int32_t> kpnte, int32_t iopt, double u, double zref);

// Local frames of the NELP beams (x1..x3, y1..y3, z1..z3 each): x from end
// node a to end node b, y the group's section axis (reals NCM + 11 to 13)
// less its component along x, z = x cross y.  An element of another type
// keeps the frame last computed.  A section axis parallel to its beam is
// refused.  Returns the number of PT2 frames computed.
int32_t chanrp(FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kpgre, FView<double> vcorg,
               FView<double> vprop, FView<std::string> ktype, FView<double> vcosdi);

// A(i, j) := 0 for the n x n real matrix a.
void effacer(FView<double> a, int32_t n);
// Z(i, j) := 0 + 0i for the m x n complex matrix z (two reals per entry).
void effacerc(FView<double> z, int32_t m, int32_t n);
// C(i, i) := 2 xi_i sqrt(lambda_i), i = 1..n; the other terms are left.
void amorgen(FView<double> c, FView<double> lambda, FView<double> xi, int32_t n);
// klj(i) := the largest k in 0..n - i with khj(i + k) >= k: how far to the
// right of the diagonal row i reaches in the upper profile.
void profmat(FView<int32_t> khj, FView<int32_t> klj, int32_t n);
// G (m x m) += Phi^T A Phi for the non-symmetric skyline matrix A of
// diagonal d, upper triangle s by columns and lower triangle l by rows on
// the pointers kld; phi and w are n x m (w is work).
void prodmat2(FView<double> phi, FView<double> d, FView<double> s, FView<double> l, FView<int64_t> kld,
              FView<int32_t> khj, FView<double> g, int32_t m, int32_t n, FView<double> w, FView<int32_t> klj);

// ---------------------------------------------------------------------------
// Static equivalent wind.

// Angle of incidence, aerodynamic coefficients and wind-axis projections of
// every beam (vaerop), its length (vlong) and the nodal loads in global axes
// (vfstat), printed and written to "zeze_vent.bin".
void calstat(const WindAxes &dvent);

// Coefficients (Ct, Cn, Cm) and their slopes per radian at angle alpha
// (degrees) from a group's table: column 1 the IAERO angles, 2 to 4 the
// values of Ct, Cn, Cm.  Interpolated on the parabola through three
// consecutive points whose window holds alpha, or through the nearest
// window; all zero at 90 degrees exactly.
struct Coefficients {
    std::array<double, 3> value{}, slope{};
};
void interp1(double alpha, FArray2<double> &table, Coefficients &c);

// Value and slope at x of the parabola through (x1, y1), (x2, y2), (x3, y3).
void quadra(double x, double x1, double x2, double x3, double y1, double y2, double y3, double &value,
            double &slope);

// ---------------------------------------------------------------------------
// The option computations after the static wind.

// CRT: the flutter critical speeds.
void calflot(int32_t &iunit, int32_t nvalp);
// SPC: the spectral response to turbulence.
void calspec(const WindAxes &dvent, int32_t &iunit, int32_t nvalp);
// SPC: the standard deviations of the internal forces of the beams.
void calsolli(double &work1, double &work2, int32_t nvalp);

// The modes of the eigenmode file (rewound): eigenvalues into valp, the
// first NEQ values of each mode vector into column m of vecpr; the file is
// closed and iunit set to 0.  A missing or short record stops the run
// (message 400 in `routine`).
void read_modes(std::string_view routine, int32_t &iunit, int32_t nvalp);
// The frequency-domain options (CRT, SPC) take each mode's frequency
// sqrt(valp) and damping 2 xi omega: a negative eigenvalue stops the run
// naming it (code 1001, in `routine`).
void refuse_negative_eigenvalues(std::string_view routine, int32_t nvalp);
// khj(1) = 0, khj(j) = kld(j + 1) - kld(j), and the row extents klj.
void column_heights();
// The modes (read_modes), the column heights, the modal matrices M = I,
// K = diag(valp), C = diag(2 xi sqrt(valp)) and the mean wind speeds.
void prepare_modal_response(std::string_view routine, int32_t &iunit, int32_t nvalp);
// The table of the standard deviations of the displacements, from six
// variances per node.
void print_displacement_deviations(FView<double> variances);

// ---------------------------------------------------------------------------
// Complex matrices: two reals per entry (real part first), column by column.

inline Complex centry(FView<double> z, int64_t i, int64_t j, int64_t ld) {
    const int64_t k = 2 * ((i - 1) + (j - 1) * ld) + 1;
    return {z(k), z(k + 1)};
}
inline void set_centry(FView<double> z, int64_t i, int64_t j, int64_t ld, Complex v) {
    const int64_t k = 2 * ((i - 1) + (j - 1) * ld) + 1;
    z(k) = v.real();
    z(k + 1) = v.imag();
}

// Z = p^2 M + p (C - A) + (K - B), all n x n (M, K, C, A, B real).
void matflt(FView<double> m, FView<double> k, FView<double> c, FView<double> a, FView<double> b, Complex p,
            FView<double> z, int32_t n);
// LU factors of the complex n x n matrix z (leading dimension ld) in place,
// Crout's method with implicit partial pivoting; indx(j) the row exchanged
// with row j, d = +-1 the parity; flag -1 for a row of zeros (z left as it
// stands from that row on), else 1.
void callu(FView<double> z, int32_t n, int32_t ld, FView<int32_t> indx, Complex &d, int32_t &flag);
// det(Z) from the factors of callu (z overwritten); 0 for a singular flag.
void caldet(FView<double> z, int32_t n, FView<int32_t> indx, Complex &det);
// Solves Z x = b in place (b: n complex values) from the factors of callu.
void sustinv(FView<double> z, int32_t n, int32_t ld, FView<int32_t> indx, FView<double> b);

// ---------------------------------------------------------------------------
// Self-excited forces (flutter derivatives) and the buffeting load matrix D.

// A non-symmetric skyline matrix on model::kld: diagonal, upper triangle by
// columns, lower triangle by rows.
struct SkylineMatrix {
    FView<double> d, s, l;
};
// Term (r, c) of a skyline matrix, 0 outside the profile (khj the column heights).
double skyline_term(const SkylineMatrix &a, FView<int64_t> kld, FView<int32_t> khj, int32_t r, int32_t c);
// Adds v to term (r, c), which lies in the profile.
void add_skyline_term(const SkylineMatrix &a, FView<int64_t> kld, int32_t r, int32_t c, double v);
// Clears the diagonal (NEQ terms) and both triangles (the profile length).
void clear_skyline(const SkylineMatrix &a);

// Value at x of the table of n points (X(k), Y(k)), X ascending: the line
// through the origin before X(1), the last segment extended beyond X(n).
void interp2(FView<double> x, FView<double> y, double xv, int32_t n, double &value);
// The 18 flutter derivatives A1..A6, H1..H6, P1..P6 of group g at reduced speed vred.
void calscan(FView<double> vflut, FView<double> values, double vred, int32_t iflut, int32_t g);
// G (n x n) += R^T A R, A m x m, R m x n.
void prodmat(FView<double> r, FView<double> a, FView<double> g, int32_t n, int32_t m);
// The aeroelastic damping and stiffness skyline matrices of the NELP beams
// at circular frequency omega (cleared first).
void assema(double omega, const SkylineMatrix &damping, const SkylineMatrix &stiffness);

// D of the NELP beams at frequency n (hertz), with the admittance of type
// IADMT; cleared first, khj recomputed.
void assemd(double n, const SkylineMatrix &dm);
// D of the beams elements(1..count), without admittance.
void assemdt(FView<int32_t> elements, int32_t count, const SkylineMatrix &dm);
// out = D v (NEQ reals).
void prodvct(FView<double> v, const SkylineMatrix &dm, FView<int64_t> kld, FView<int32_t> khj, FView<int32_t> klj,
             FView<double> out, int32_t neq);
// out = A D and out = A D^T for the complex m x NEQ matrix A.
void prodmat3(FView<double> a, const SkylineMatrix &dm, FView<int64_t> kld, FView<int32_t> khj, FView<int32_t> klj,
              FView<double> out, int32_t m, int32_t neq);
void prodmat4(FView<double> a, const SkylineMatrix &dm, FView<int64_t> kld, FView<int32_t> khj, FView<int32_t> klj,
              FView<double> out, int32_t m, int32_t neq);

// ---------------------------------------------------------------------------
// Turbulence: one-point spectra S(n) (velocity^2 per hertz, n in hertz; at
// n = 0 their finite limits), coherence, admittance and cross-spectral density.

double skarmu(double n, double l, double u, double i);
double skarme(double n, double l, double u, double i);
double skaimu(double n, double z, double u, double i);
double skaimv(double n, double z, double u, double i);
double skaimw(double n, double z, double u, double i);
double ssimiu(double n, double z, double u, double i);
double ssimiv(double n, double z, double u, double i);
double ssimiw(double n, double z, double u, double i);
double sharru(double n, double u, double i);
double sdavenu(double n, double u, double i);
// The spectra (u, v, w) of type t (1 von Karman, 2 Kaimal, 3 Simiu, 4
// Harris, else Davenport) at a point of mean speed u and height z, with
// the intensities i and the length scales l (Lxu, Lxv, Lxw) of its zone.
std::array<double, 3> one_point_spectra(int32_t t, double n, double u, double z, const std::array<double, 3> &i,
                                        const std::array<double, 3> &l);
double coher(double n, double u1, double u2, double cx, double cy, double cz, double dx, double dy, double dz);
// The squared Davenport admittance of a beam of width b in a mean wind u.
double admidav(double n, double u, double b);
// The one-point spectra (u, v, w) of the nodes at one frequency, by
// spectrum type, each computed once for the many pairs of a frequency.
struct PointSpectra {
    double n = -1.0;
    std::vector<std::array<double, 3>> values; // (type - 1) NNT + node
    std::vector<bool> known;
};
// The cross-spectral density of turbulence component k (1 u, 2 v, 3 w)
// between nodes a and b at frequency n; s is left for another k.
void denspec(const WindAxes &dvent, double n, int32_t a, int32_t b, int32_t k, double &s,
             PointSpectra *kept = nullptr);

// ---------------------------------------------------------------------------
// The spectral response.

// Z = (K - B) - omega^2 M + i omega (C - A), omega = 2 pi f.
void conimp(double f, FView<double> k, FView<double> m, FView<double> c, FView<double> a, FView<double> b, int32_t n,
            FView<double> z);
// H = Z^-1 (z overwritten by its factors); a singular Z stops the run.
void invmatc(FView<double> z, FView<double> h, int32_t n, FView<int32_t> indx);
// Simpson's rule of the spectral computation over 2N samples y(1..2N)
// spanning [a, b].
double fintsim(FView<double> y, double a, double b, int32_t n);

// ---------------------------------------------------------------------------
// The time-domain options.

// Block PTR: the INELP selected beams (kpoutt), the generation points (the
// distinct end nodes of those beams, in increasing order, in knodo) and,
// for GEN, the wind generator's input file "genvnt".  Returns NPGEN.
int32_t gendon(const WindAxes &dvent, const std::string &option);
// TMP: the modal response in time to the wind histories "traju1",
// "trajv1", "trajw1", its stored steps, and the variances of the modal
// coordinates into vecart.
void caltmp(int32_t npgen, int32_t &iunit, int32_t nvalp);

// The six indicial coefficients X0, C0 .. C4 of block k (1 to 9) of group g.
struct IndicialBlock {
    double x0 = 0.0, c0 = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0;
};
IndicialBlock recind(FView<double> vflut, int32_t g, int32_t k);
// The memory state of one exponential term a exp(-b s) of an indicial
// function after a step dt under the constant velocity xdot:
// exp(b dt) previous + a xdot (exp(b dt) - 1) / b; 0 when a or b is 0.
double aprcon(double a, double b, double dt, double previous, double xdot);
// Adds the self-excited nodal forces of the selected beams, in global axes,
// to vfaero from the displacements vqdtja and velocities vqpdtja; the
// memory states go from vit1 to vitdt1.
void indicial_forces();

// ---------------------------------------------------------------------------
// Helpers of the wind readers.

// Words of a turbulence zone record (vturb).
constexpr int32_t kZoneWords = 25;

// Coordinate d (1 to 3) of node n.
double node_coordinate(int32_t n, int32_t d);

// The next non-blank line of the data file, echoed on the screen: its first
// three characters.
std::string read_sub_keyword();
// An option word or sub-keyword other than the one expected: the line of
// `format` (the word in place of its A) on the screen, and the end of the
// run (code 500).
constexpr std::string_view kUnknownSubKeyword = "(/5X,'LE SOUS-MOT CLE \"',A,'\" N''EXISTE PAS')";
[[noreturn]] void unknown_sub_keyword(std::string_view word, std::string_view format = kUnknownSubKeyword);
// The sub-keyword line of a block, which must be `wanted`.
void expect_sub_keyword(std::string_view wanted, std::string_view format = kUnknownSubKeyword);
// Refused wind data: a French and an English line, then the invalid-value
// stop (code 1001) in `routine`.
[[noreturn]] void refuse_wind_data(std::string_view routine, const std::string &french, const std::string &english);

} // namespace voran
