// Module RODO: the impactor and the unilateral contact.  actupv moves the
// sphere or the bar over one time step; ctunil tests every node against the
// ground plane (the last coordinate 0), the sphere or the bar and turns the
// nodes in contact into driven equations.
//
// A node's degrees of freedom kdlnc(n) + 1 .. + NDIM are its displacements
// along x, y (and z); the last of them is the vertical one, the direction
// of the impactor's motion.  ASPHER: 1 the radius (half-width of the bar),
// 2 the mass, 3..5 the centre, 6..8 the velocity (in 2D words 4, 5 and 7, 8
// are x and y), 9 the contact stiffness.
#include "modules/concrete/impact/rodo.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/listio.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <cmath>

namespace voran {

namespace {

constexpr double kOnTheStruckSurface = 1e-6;

// The equations of a node's displacements (0 or less: prescribed or none).
struct NodeDofs {
    int32_t w = 0;      // the vertical degree of freedom
    int32_t t1 = 0;     // x in 2D, y in 3D
    int32_t t2 = 0;     // x in 3D (none in 2D)
};

NodeDofs dofs_of(FView<int32_t> kneq, FView<int32_t> kdlnc, int32_t n, int32_t ndim) {
    NodeDofs d;
    const int32_t base = kdlnc(n);
    d.w = kneq(base + ndim);
    d.t1 = kneq(base + ndim - 1);
    if (ndim == 3) d.t2 = kneq(base + 1);
    return d;
}

void contact_message(int32_t incr, int32_t node) { afgtac(incr, node, 31, 4, 1); }

} // namespace

void actupv(FView<double> aspher, FView<int32_t> kmit, FView<double> vpene, double dt, int32_t isrt,
            double acceleration) {
    for (int32_t i = 1; i <= reso.neq; ++i) {
        kmit(i) = 0;
        vpene(i) = 0.0;
    }
    if (isrt != 2 && isrt != 3) return;
    const bool sphere = isrt == 2;
    const char *position = sphere ? "Position de la SPHERE : " : "Position de la BARRE : ";
    const char *velocity = sphere ? "Vitesse  de la SPHERE : " : "Vitesse  de la BARRE : ";
    lwrite(eclav.screen, position, aspher(5));
    lwrite(esexe.listing_unit, position, aspher(5));
    aspher(5) += dt * aspher(8) + 0.5 * dt * dt * acceleration;
    aspher(4) += dt * aspher(7);
    aspher(3) += dt * aspher(6);
    lwrite(eclav.screen, velocity, aspher(8));
    lwrite(esexe.listing_unit, velocity, aspher(8));
}

std::vector<int32_t> rodo_impactor_equations(FView<int32_t> kneq, FView<int32_t> kdlnc, FView<int32_t> ksurf,
                                             FView<int32_t> kmit) {
    const int32_t ndim = codl.ndim;
    std::vector<int32_t> driven;
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        if (kdlnc(n + 1) - kdlnc(n) < ndim) continue;
        const int32_t w = kneq(kdlnc(n) + ndim);
        if (w > 0 && ksurf(w) != 0 && kmit(w) == 1) driven.push_back(w);
    }
    return driven;
}

void ctunil(FView<double> vcorg, FView<int32_t> kneq, FView<int32_t> kdlnc, FView<double> vut, FView<double> vdu,
            FView<double> vtv, FView<double> vta, FView<int32_t> ksurf, FView<int32_t> kmit, FView<double> vpene,
            FView<double> aspher, double /*ksph*/, double zb, double xmin, double xmax, double ymin, double ymax,
            int32_t &istat, int32_t &ichg, int32_t iadh, int32_t incr, int32_t isrt) {
    istat = 1;
    ichg = 0;
    const int32_t ndim = codl.ndim, nnt = codl.nnt;
    const double r = aspher(1);
    for (int32_t n = 1; n <= nnt; ++n) {
        // A node without its NDIM displacements (none, or fewer) has no
        // vertical degree of freedom to drive.
        if (kdlnc(n + 1) - kdlnc(n) < ndim) continue;
        const NodeDofs d = dofs_of(kneq, kdlnc, n, ndim);
        const int32_t w = d.w;
        if (w <= 0) continue;
        const double x = vcorg(int64_t{ndim} * (n - 1) + 1), y = vcorg(int64_t{ndim} * (n - 1) + 2);
        const double z = vcorg(int64_t{ndim} * n);
        const double u = vut(w) + vdu(w);

        if (isrt == 1) {
            if (ksurf(w) != 0) continue;
            if (u <= 0.0 && std::abs(u) >= z) {
                ichg = 1;
                ksurf(w) = 2;
                contact_message(incr, n);
                vtv(w) = 0.0;
                vta(w) = 0.0;
                if (iadh != 0)
                    for (int32_t q : {d.t1, d.t2})
                        if (q > 0) {
                            ksurf(q) = 2;
                            vtv(q) = 0.0;
                            vta(q) = 0.0;
                        }
            }
            continue;
        }

        if (ksurf(w) != 0 && kmit(w) == 1) continue;
        const double v8 = aspher(8);
        // The settings of a node driven by the impactor: its vertical
        // displacement to impose, the impactor's velocity and, with
        // adhesion, the same for its tangential degrees of freedom.
        auto drive = [&](double pene, double pene_t1, double pene_t2) {
            ichg = 1;
            kmit(w) = 1;
            ksurf(w) = 2;
            vpene(w) = pene;
            vtv(w) = v8;
            if (iadh == 0) return;
            const int32_t q[2] = {d.t1, d.t2};
            const double pen[2] = {pene_t1, pene_t2}, vel[2] = {aspher(7), aspher(6)};
            for (int k = 0; k < 2; ++k)
                if (q[k] > 0) {
                    kmit(q[k]) = 1;
                    ksurf(q[k]) = 2;
                    vpene(q[k]) = pen[k];
                    vtv(q[k]) = vel[k];
                }
        };
        auto release = [&] {
            ksurf(w) = 0;
            if (iadh != 0)
                for (int32_t q : {d.t1, d.t2})
                    if (q > 0) ksurf(q) = 0;
        };
        const bool on_surface = std::abs(z - zb) <= kOnTheStruckSurface;

        if (isrt == 2) {
            // The node's offset from the centre, at the end of the step
            // without contact (`trial`) or where the step starts.
            struct Offset {
                double dz = 0.0, dx = 0.0, dy = 0.0, j = 0.0, gap = 0.0;
            };
            const auto offset = [&](bool trial) {
                const auto at = [&](int32_t q) { return q <= 0 ? 0.0 : vut(q) + (trial ? vdu(q) : 0.0); };
                Offset o;
                o.dz = aspher(5) - (z + at(w));
                double dist = 0.0;
                if (ndim == 2) {
                    o.dx = aspher(4) - (x + at(d.t1));
                    dist = std::sqrt(o.dx * o.dx + o.dz * o.dz);
                } else {
                    o.dy = aspher(4) - (y + at(d.t1));
                    o.dx = aspher(3) - (x + at(d.t2));
                    dist = std::sqrt(o.dx * o.dx + o.dy * o.dy + o.dz * o.dz);
                }
                o.gap = dist - r;
                // J scales the centre-to-node offsets to the way back to the
                // sphere's surface (0 when just touching).
                o.j = 1.0 - r / (o.gap + r);
                return o;
            };
            const Offset end = offset(true);
            // The node is driven from where the step starts to the sphere's
            // surface at its end: the displacement of the whole increment.
            const auto drive_to_surface = [&] {
                const Offset o = offset(false);
                const double t1 = ndim == 2 ? std::abs(o.dx) * o.j : std::abs(o.dy) * o.j;
                const double t2 = ndim == 2 ? 0.0 : std::abs(o.dx) * o.j;
                drive(std::abs(o.dz) * o.j, t1, t2);
            };
            if (end.gap <= 0.0) {
                if (!on_surface) continue;
                if (ksurf(w) == 0) contact_message(incr, n);
                drive_to_surface();
            } else if (end.gap > 0.0 && v8 <= 0.0) {
                release();
            } else if (end.gap > 0.0 && ksurf(w) != 0) {
                drive_to_surface();
            }
            continue;
        }

        if (isrt == 3) {
            const bool under = ndim == 2 ? (ymin <= x && x <= ymax)
                                         : (ymin <= y && y <= ymax && xmin <= x && x <= xmax);
            if (!under) continue;
            const double g = z + u, b = aspher(5) - r;
            // Driven from where the step starts to the bar's face.
            const double start = z + vut(w);
            if (g >= b) {
                if (!on_surface) continue;
                if (ksurf(w) == 0) contact_message(incr, n);
                drive(b - start, 0.0, 0.0);
            } else if (g < b && v8 <= 0.0) {
                release();
            } else if (g < b && ksurf(w) != 0) {
                drive(b - start, 0.0, 0.0);
            }
        }
    }
    if (ichg == 1) istat = 10;
}

} // namespace voran
