// The face loads of the increment in the fracture parameters.  A crack whose
// faces carry tractions t releases, besides the strain energy, the work of
// those tractions: the Rice integral of the tip is that of a path minus the
// work rate of t along the crack direction on the faces within the path,
// J = J_path - sum_faces int t . du/dx1 ds, and the virtual extension adds
// the work of the change of the nodal forces of the loaded faces that the
// motion stretches, G = (-u . Delta K u / 2 + u . Delta f) / Da.  Each face
// is the quadratic (three nodes: ends, then middle) or linear edge that the
// load routine found, its traction per unit length in its current position.
#include "modules/fracture/fracture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace voran {

namespace {

// Shape functions of a face of nnf nodes at xi in [-1, 1], and their
// derivatives: ends at -1 and 1, the middle node at 0.
void face_shape(int32_t nnf, double xi, std::array<double, 3> &n, std::array<double, 3> &dn) {
    if (nnf == 3) {
        n = {-0.5 * xi * (1.0 - xi), 0.5 * xi * (1.0 + xi), 1.0 - xi * xi};
        dn = {xi - 0.5, xi + 0.5, -2.0 * xi};
    } else {
        n = {0.5 * (1.0 - xi), 0.5 * (1.0 + xi), 0.0};
        dn = {-0.5, 0.5, 0.0};
    }
}

// The traction per unit of the face parameter at xi (traction times
// |dx/dxi|), and the tangent dx/dxi, of a face at positions xy.
void traction_at(const LoadedFace &f, const std::array<double, 6> &xy, double xi, std::array<double, 3> &n,
                 double &tx, double &ty, double &fx, double &fy) {
    std::array<double, 3> dn{};
    face_shape(f.nnf, xi, n, dn);
    tx = ty = 0.0;
    double p = 0.0;
    for (int32_t k = 0; k < f.nnf; ++k) {
        const auto at = static_cast<std::size_t>(k);
        tx += dn[at] * xy[2 * at];
        ty += dn[at] * xy[2 * at + 1];
        p += n[at] * f.values[at];
    }
    // Kinds 1 and 2 along the right normal of the face's direction, 3 and
    // 4 along the face.
    if (f.kind == 1 || f.kind == 2) {
        fx = p * ty;
        fy = -p * tx;
    } else {
        fx = p * tx;
        fy = p * ty;
    }
}

constexpr double kGauss3[3][2] = {{-0.7745966692414834, 5.0 / 9.0}, {0.0, 8.0 / 9.0}, {0.7745966692414834, 5.0 / 9.0}};
constexpr double kGauss4[4][2] = {{-0.8611363115940526, 0.3478548451374538},
                                  {-0.3399810435848563, 0.6521451548625461},
                                  {0.3399810435848563, 0.6521451548625461},
                                  {0.8611363115940526, 0.3478548451374538}};

} // namespace

void loaded_face_forces(const LoadedFace &face, const std::array<double, 6> &xy, std::array<double, 6> &force) {
    force.fill(0.0);
    for (const auto &g : kGauss3) {
        std::array<double, 3> n{};
        double tx = 0, ty = 0, fx = 0, fy = 0;
        traction_at(face, xy, g[0], n, tx, ty, fx, fy);
        for (int32_t k = 0; k < face.nnf; ++k) {
            const auto at = static_cast<std::size_t>(k);
            force[2 * at] += g[1] * n[at] * fx;
            force[2 * at + 1] += g[1] * n[at] * fy;
        }
    }
}

void loaded_face_change(FView<int32_t> kn, int32_t n, FView<double> vcore, FView<double> w, double c, double s,
                        double da, FView<double> df) {
    for (const LoadedFace &face : loaded_faces) {
        std::array<int32_t, 3> at{};
        bool edge = face.nnf >= 2;
        for (int32_t m = 0; m < face.nnf && edge; ++m) {
            int32_t found = 0;
            for (int32_t k = 1; k <= n && found == 0; ++k)
                if (kn(k) == face.nodes[static_cast<std::size_t>(m)]) found = k;
            at[static_cast<std::size_t>(m)] = found;
            edge = found != 0;
        }
        if (!edge) continue;
        bool rigid = true;
        for (int32_t m = 1; m < face.nnf; ++m) rigid = rigid && w(at[static_cast<std::size_t>(m)]) == w(at[0]);
        if (rigid) continue;
        std::array<double, 6> xy{}, moved{}, before{}, after{};
        for (int32_t m = 0; m < face.nnf; ++m) {
            const auto q = static_cast<std::size_t>(m);
            const int32_t k = at[q];
            xy[2 * q] = vcore(2 * k - 1);
            xy[2 * q + 1] = vcore(2 * k);
            moved[2 * q] = xy[2 * q] + w(k) * da * c;
            moved[2 * q + 1] = xy[2 * q + 1] + w(k) * da * s;
        }
        loaded_face_forces(face, xy, before);
        loaded_face_forces(face, moved, after);
        for (int32_t m = 0; m < face.nnf; ++m) {
            const auto q = static_cast<std::size_t>(m);
            df(at[q]) += after[2 * q] - before[2 * q];
            df(n + at[q]) += after[2 * q + 1] - before[2 * q + 1];
        }
    }
}

double face_traction_work(FView<double> vcorg, const std::function<void(int32_t, double &, double &)> &u, double c,
                          double s, double xt, double yt, const std::vector<double> &breaks,
                          const std::function<double(double)> &q) {
    const double reach = breaks.empty() ? HUGE_VAL : *std::max_element(breaks.begin(), breaks.end());
    double work = 0.0;
    for (const LoadedFace &face : loaded_faces) {
        if (face.nnf < 2) continue;
        std::array<double, 6> xy{}, uv{};
        double nearest = HUGE_VAL;
        for (int32_t m = 0; m < face.nnf; ++m) {
            const auto at = static_cast<std::size_t>(m);
            const int32_t node = face.nodes[at];
            xy[2 * at] = vcorg(2 * int64_t{node} - 1);
            xy[2 * at + 1] = vcorg(2 * int64_t{node});
            u(node, uv[2 * at], uv[2 * at + 1]);
            nearest = std::min(nearest, std::hypot(xy[2 * at] - xt, xy[2 * at + 1] - yt));
        }
        if (nearest > reach) continue;
        auto rho = [&](double xi) {
            std::array<double, 3> n{}, dn{};
            face_shape(face.nnf, xi, n, dn);
            double x = 0.0, y = 0.0;
            for (int32_t k = 0; k < face.nnf; ++k) {
                x += n[static_cast<std::size_t>(k)] * xy[2 * static_cast<std::size_t>(k)];
                y += n[static_cast<std::size_t>(k)] * xy[2 * static_cast<std::size_t>(k) + 1];
            }
            return std::hypot(x - xt, y - yt);
        };
        // The face is cut where it crosses a radius of `breaks`, so that
        // each piece integrates a smooth weight.
        std::vector<double> cuts = {-1.0, 1.0};
        for (const double b : breaks) {
            double lo = -1.0, hi = 1.0;
            const double flo = rho(lo) - b, fhi = rho(hi) - b;
            if (!(flo * fhi < 0.0)) continue;
            for (int32_t it = 0; it < 80; ++it) {
                const double mid = 0.5 * (lo + hi);
                if ((rho(mid) - b) * flo > 0.0)
                    lo = mid;
                else
                    hi = mid;
            }
            cuts.push_back(0.5 * (lo + hi));
        }
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t piece = 0; piece + 1 < cuts.size(); ++piece) {
            const double a = cuts[piece], b = cuts[piece + 1], half = 0.5 * (b - a);
            if (!(half > 0.0)) continue;
            for (const auto &g : kGauss4) {
                const double xi = a + half * (1.0 + g[0]);
                std::array<double, 3> n{}, dn{};
                face_shape(face.nnf, xi, n, dn);
                double tx = 0, ty = 0, fx = 0, fy = 0, dux = 0, duy = 0;
                traction_at(face, xy, xi, n, tx, ty, fx, fy);
                for (int32_t k = 0; k < face.nnf; ++k) {
                    dux += dn[static_cast<std::size_t>(k)] * uv[2 * static_cast<std::size_t>(k)];
                    duy += dn[static_cast<std::size_t>(k)] * uv[2 * static_cast<std::size_t>(k) + 1];
                }
                // A face across the crack direction is no crack face.
                const double along = c * tx + s * ty, length = std::hypot(tx, ty);
                if (!(std::fabs(along) >= 0.5 * length)) continue;
                // t . du/dx1 ds = (f . du/dxi) / (dx1/dxi) dxi, f the
                // traction times |dx/dxi|.
                work += g[1] * half * q(rho(xi)) * (fx * dux + fy * duy) / along;
            }
        }
    }
    return work;
}

} // namespace voran
