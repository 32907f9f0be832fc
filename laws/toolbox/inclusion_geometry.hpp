// Directions of the arrangements of linear inclusions shared by the point
// routines of the toolbox reinforcement lines (rnfloc), of model 43
// (calren) and of the reinforced-soil families (calrn2).  Angles in
// degrees; the distance d below 1e-10 stops the run (message 126) naming
// the routine.
#pragma once

#include <cstdint>
#include <string_view>

namespace voran::inclusion {

inline constexpr double kDegree = 0.017453292519943295;

struct Direction {
    double theta = 0.0, phi = 0.0; // degrees
    double d = 1.0;                // distance to the centre or the axis
};

// The distance d of a point to a convergence point or an axis: below 1e-10
// the run stops (message 126, mode 1, code 9999).
void check_distance(double d, std::string_view routine);

// The in-space angles of a unit vector w: phi = asin(w3 / |w|), theta =
// atan(w2 / w1), plus 180 when w1 < 0; when w1 = 0, `w1_zero_signed`
// chooses 90 or -90 by the sign of w2, else 90.
void angles_of(const double w[3], bool w1_zero_signed, double &theta, double &phi);

// Axis through c with direction (alpha, beta) (degrees): the inclusion
// direction w = u cos gamma + r sin gamma at x, r the unit vector from the
// point's foot on the axis; d its distance to the axis.
Direction cylindrical(const double x[3], const double c[3], double alpha, double beta, double gamma,
                      std::string_view routine);

// Spherical arrangement around c: r = (x - c) / d.
Direction spherical(const double x[3], const double c[3], bool r1_zero_signed, std::string_view routine);

} // namespace voran::inclusion
