// The pieces the kernel families share: the contribution of one singular
// point to each static kernel, the free-term rule and the stops.
#pragma once

#include "kernel/array.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace voran::kernel_parts {

using Vec3 = std::array<double, 3>;

inline constexpr double pi = 3.141592653589793;
inline constexpr double two_pi = 6.283185307179586;
inline constexpr double four_pi = 12.566370614359172;
inline constexpr double eight_pi = 25.132741228718345;
inline constexpr double sixteen_pi = 50.26548245743669;

// The stops of the kernels.  Each writes its lines on the listing and ends
// the run at once.
// ICAL not provided by the family `routine` ("NOYA01", ...).
[[noreturn]] void ical_stop(int32_t ical, std::string_view routine);
// An IS value the kernel `routine` ("DEPY1", ...) does not know.
[[noreturn]] void is_stop(std::string_view routine);
// A negative Fourier harmonic sent to an axisymmetric kernel.
[[noreturn]] void harmonic_stop(int32_t n, std::string_view routine);
// Refuses a kernel whose NPS exceeds the singular-point capacity of the
// caller's blocks (noya word 3), naming the family routine.
void check_point_count(std::string_view routine);

// A heading of an incident-field print from column 16 after two empty
// lines, `dashes` dashes under it (by default as long as the heading without
// its final " :"), two empty lines after.
void source_heading(std::string_view text, int32_t dashes = -1);

// The free-term rule: the first singular point marked in is(1..nps); 1 when
// nps < 1 or is(1) is marked, nps + 1 when none is.
int32_t free_term_point(FView<int32_t> is, int32_t nps);

// Contributions of one singular point at s, with load `load` in direction k,
// added to acc.  2D points are (s(1), s(2)); acc(j) is component j.
// Plane strain displacement (8 pi mu (1 - nu) denominator); stops with
// "VALEUR DE IS NON CONNUE (DEPY1)".
void plane_displacement(FView<double> s, FView<double> x, double e, double nu, double load, int32_t is, int32_t k,
                        Vec3 &acc);
// Plane traction with the normal vn normalised; stops for IS 0 and unknown values.
void plane_traction(FView<double> s, FView<double> x, FView<double> vn, double nu, double load, int32_t is,
                    int32_t k, Vec3 &acc);
// 3D Kelvin displacement and traction (the normal as given); points of 3 reals.
void kelvin_displacement(const Vec3 &s, const Vec3 &x, double e, double nu, double load, int32_t is, int32_t k,
                         Vec3 &acc);
void kelvin_traction(const Vec3 &s, const Vec3 &x, const Vec3 &n, double nu, double load, int32_t is, int32_t k,
                     Vec3 &acc);
// Laplace potential with conductivity k and flux (the normal as given).
double laplace_potential(FView<double> s, FView<double> x, double k, double load, int32_t is);
double laplace_flux(FView<double> s, FView<double> x, FView<double> vn, double load, int32_t is);
// The sector between the 2D vectors a and b: its angle theta (pi for a
// smooth boundary, a = -b) and its unit bisector (0, 0 when a = -b).
struct Sector {
    double theta = 0.0;
    double s1 = 0.0, s2 = 0.0;
};
Sector sector(FView<double> a, FView<double> b);

} // namespace voran::kernel_parts
