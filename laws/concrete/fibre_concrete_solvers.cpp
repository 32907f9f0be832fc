// Local solvers of material model 119, one member per set of active
// surfaces: slvc and the set's code for plane strain, axisymmetry and 3D,
// slps and the set's code for plane stress.  Each family shares one body
// driven by the table below: try the sub-sets whose solver has not run,
// solve the set's linear system for its multipliers (a fixed-point loop on
// the flow directions where the deviators turn), mark the member as run and
// hand the multipliers to chcond.  The plane-stress body also solves for the
// out-of-plane strain D33 that leaves the total zz stress unchanged; its
// deviators turn with D33, so every set holding a cone iterates.
#include "laws/concrete/fibre_concrete.hpp"

#include "kernel/stop.hpp"

#include <cmath>

namespace voran {

namespace {

constexpr int32_t kMaxPasses = 100;
constexpr double kNormChange = 1e-10;

struct Member {
    int32_t code;
    int32_t n;                    // surfaces of the set
    std::array<int32_t, 4> surf;  // in increasing number
    int32_t nsub;                 // sub-sets tried first
    std::array<int32_t, 4> subs;  // in this order
    bool own_crack;               // the point's cracked flag in the check (fibre-only sets)
    bool iterative;               // fibre cone with a matrix cone
};

constexpr Member kMembers[] = {
    {2, 1, {1}, 0, {}, false, false},
    {3, 1, {2}, 0, {}, false, false},
    {4, 1, {3}, 0, {}, false, false},
    {10, 1, {4}, 0, {}, true, false},
    {20, 1, {5}, 0, {}, true, false},
    {5, 2, {1, 2}, 2, {2, 3}, false, false},
    {7, 2, {2, 3}, 2, {3, 4}, false, false},
    {12, 2, {1, 4}, 2, {2, 10}, false, false},
    {13, 2, {2, 4}, 2, {3, 10}, false, false},
    {14, 2, {3, 4}, 2, {4, 10}, false, false},
    {22, 2, {1, 5}, 2, {2, 20}, false, false},
    {30, 2, {4, 5}, 2, {10, 20}, true, false},
    {15, 3, {1, 2, 4}, 3, {5, 12, 13}, false, false},
    {17, 3, {2, 3, 4}, 3, {7, 13, 14}, false, false},
    {32, 3, {1, 4, 5}, 3, {12, 22, 30}, false, false},
    {23, 2, {2, 5}, 2, {3, 20}, false, true},
    {24, 2, {3, 5}, 2, {4, 20}, false, true},
    {25, 3, {1, 2, 5}, 3, {5, 22, 23}, false, true},
    {27, 3, {2, 3, 5}, 3, {7, 23, 24}, false, true},
    {33, 3, {2, 4, 5}, 3, {13, 30, 23}, false, true},
    {34, 3, {3, 4, 5}, 3, {14, 30, 24}, false, true},
    {35, 4, {1, 2, 4, 5}, 4, {15, 32, 25, 33}, false, true},
    {37, 4, {2, 3, 4, 5}, 4, {17, 27, 33, 34}, false, true},
};

const Member *find_member(int32_t code) {
    for (const Member &m : kMembers)
        if (m.code == code) return &m;
    return nullptr;
}

// Entry (i, j) of the local system matrix, surfaces numbered 1 to 5.
double system_entry(const FibreConstants &k, int32_t i, int32_t j) {
    // Phase vectors u_s: the trace weights of each surface on (matrix, fibre).
    const double um[6] = {0, 1.0, k.a1, k.a2, 0.0, 0.0};
    const double uf[6] = {0, 0.0, 0.0, 0.0, 1.0, k.a3};
    const double cmm = k.km + k.mv, cmf = -k.mv, cff = k.kf + k.mv;
    double v = 9.0 * (um[i] * (cmm * um[j] + cmf * uf[j]) + uf[i] * (cmf * um[j] + cff * uf[j]));
    if ((i == 2 || i == 3) && (j == 2 || j == 3)) v += 2.0 * (k.gm + k.md);
    if (i == 5 && j == 5) v += 2.0 * (k.gf + k.md);
    return v;
}

// The surface functions at the trial traces and the deviator norms qm, qf,
// with the cracked matrix strengths.
double right_hand_side(const FibreSolverArgs &a, int32_t s, double qm, double qf) {
    const FibreConstants &k = a.k;
    const double c = 0.816496580927726;
    switch (s) {
    case 1: return a.trial.i1m - k.fmtcr;
    case 2: return k.a1 * a.trial.i1m + qm - k.r * (c - k.a1) * k.fmc;
    case 3: return k.a2 * a.trial.i1m + qm - k.r * (c - k.a2) * k.fmc;
    case 4: return a.trial.i1f - k.fft;
    default: return k.a3 * a.trial.i1f + qf - (c - k.a3) * k.ffc;
    }
}

// Solves the set's system with the norms qm, qf into dl.
void solve(const Member &m, const FibreSolverArgs &a, const double *matrix, double qm, double qf,
           std::array<double, 5> &dl) {
    double r[4] = {}, x[4] = {};
    for (int32_t i = 0; i < m.n; ++i) r[i] = right_hand_side(a, m.surf[static_cast<std::size_t>(i)], qm, qf);
    if (m.n == 1) {
        x[0] = r[0] / matrix[0];
    } else {
        // A zero pivot leaves the inverse at zero: no multiplier.
        double inv[16] = {};
        invert(matrix, m.n, inv);
        mulvec(inv, r, m.n, x);
    }
    dl = {};
    for (int32_t i = 0; i < m.n; ++i) dl[static_cast<std::size_t>(m.surf[static_cast<std::size_t>(i)] - 1)] = x[i];
}

// s_M* = s_M,tr + 2 M_d dl5 n_F and s_F* = s_F,tr + 2 M_d (dl2 + dl3) n_M.
void effective(const FibreSolverArgs &a, const std::array<double, 5> &dl, const Tensor &nm, const Tensor &nf,
               Tensor &sm, Tensor &sf) {
    const double md2 = 2.0 * a.k.md;
    for (int32_t i = 1; i <= 9; ++i) {
        sm(i) = a.trial.sm(i) + md2 * dl[4] * nf(i);
        sf(i) = a.trial.sf(i) + md2 * (dl[1] + dl[2]) * nm(i);
    }
}

// A zero norm keeps the previous direction.
void renormalise(const Tensor &s, double q, Tensor &n) {
    if (q > 0.0) sclmat(1.0 / q, s, n);
}

void run_member(const Member &m, FibreSolverArgs &a) {
    for (int32_t j = 0; j < m.nsub; ++j) {
        const int32_t sub = m.subs[static_cast<std::size_t>(j)];
        if (a.tried[static_cast<std::size_t>(sub - 1)] != 1) {
            slvc(sub, a);
            if (a.code == 0) return;
        }
    }
    a.d = Tensor{};
    std::array<double, 5> dl{};
    double matrix[16] = {};
    for (int32_t i = 0; i < m.n; ++i)
        for (int32_t j = 0; j < m.n; ++j)
            matrix[i * m.n + j] =
                system_entry(a.k, m.surf[static_cast<std::size_t>(i)], m.surf[static_cast<std::size_t>(j)]);
    Tensor nm = a.trial.nm, nf = a.trial.nf;
    if (!m.iterative) {
        solve(m, a, matrix, getmag(a.trial.sm), getmag(a.trial.sf), dl);
    } else {
        Tensor sm, sf;
        double am = 0.0, bf = 0.0;
        for (int32_t pass = 1; pass <= kMaxPasses; ++pass) {
            effective(a, dl, nm, nf, sm, sf);
            const double qa = getmag(sm), qb = getmag(sf);
            solve(m, a, matrix, qa, qb, dl);
            effective(a, dl, nm, nf, sm, sf);
            am = getmag(sm);
            bf = getmag(sf);
            if (std::abs(qa - am) + std::abs(qb - bf) < kNormChange) break;
            renormalise(sm, am, nm);
            renormalise(sf, bf, nf);
        }
        renormalise(sm, am, nm);
        renormalise(sf, bf, nf);
    }
    a.tried[static_cast<std::size_t>(m.code - 1)] = 1;
    chcond(a, dl, nm, nf, m.own_crack ? a.cracked : 1);
}

// Plane-stress matrix: row and column 0 belong to D33, the change of the
// total zz stress; rows 1 to 5 are the surfaces' system.
double plane_entry(const FibreConstants &k, int32_t i, int32_t j) {
    if (i == 0 && j == 0) return k.km + k.kf + 4.0 / 3.0 * (k.gm + k.gf);
    if (i == 0 || j == 0) {
        const int32_t s = i + j;
        const double beta[6] = {0.0, 1.0, k.a1, k.a2, 1.0, k.a3};
        return -3.0 * (s <= 3 ? k.km : k.kf) * beta[s];
    }
    return system_entry(k, i, j);
}

void run_plane_member(const Member &m, FibreSolverArgs &a) {
    for (int32_t j = 0; j < m.nsub; ++j) {
        const int32_t sub = m.subs[static_cast<std::size_t>(j)];
        if (a.tried[static_cast<std::size_t>(sub - 1)] != 1) {
            slps(sub, a);
            if (a.code == 0) return;
        }
    }
    const int32_t n = m.n + 1;
    std::array<int32_t, 5> rows{};
    bool matrix_cone = false, fibre_cone = false;
    for (int32_t i = 0; i < m.n; ++i) {
        const int32_t s = m.surf[static_cast<std::size_t>(i)];
        rows[static_cast<std::size_t>(i + 1)] = s;
        if (s == 2 || s == 3) matrix_cone = true;
        if (s == 5) fibre_cone = true;
    }
    double matrix[25] = {}, inv[25] = {};
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            matrix[i * n + j] = plane_entry(a.k, rows[static_cast<std::size_t>(i)], rows[static_cast<std::size_t>(j)]);
    // The matrix does not change from pass to pass; a zero pivot leaves the
    // inverse cleared, so D33 and the multipliers stay 0.
    invert(matrix, n, inv);
    const FibreConstants &k = a.k;
    std::array<double, 5> dl{};
    double d33 = 0.0;
    Tensor nm = a.trial.nm, nf = a.trial.nf;
    double qm = getmag(a.trial.sm), qf = getmag(a.trial.sf);
    for (int32_t pass = 1; pass <= kMaxPasses; ++pass) {
        double r[5] = {}, x[5] = {};
        r[0] = 2.0 * k.gm * (dl[1] + dl[2]) * nm(3, 3) + 2.0 * k.gf * dl[4] * nf(3, 3);
        for (int32_t i = 1; i < n; ++i) r[i] = right_hand_side(a, rows[static_cast<std::size_t>(i)], qm, qf);
        mulvec(inv, r, n, x);
        d33 = x[0];
        dl = {};
        for (int32_t i = 1; i < n; ++i) dl[static_cast<std::size_t>(rows[static_cast<std::size_t>(i)] - 1)] = x[i];
        if (!matrix_cone && !fibre_cone) break;
        // Effective deviators with the directions of this pass.
        Tensor d, devd, sm, sf;
        d(3, 3) = d33;
        finddv(d, devd);
        for (int32_t i = 1; i <= 9; ++i) {
            sm(i) = a.trial.sm(i) + 2.0 * k.gm * devd(i) + 2.0 * k.md * dl[4] * nf(i);
            sf(i) = a.trial.sf(i) + 2.0 * k.gf * devd(i) + 2.0 * k.md * (dl[1] + dl[2]) * nm(i);
        }
        double change = 0.0, qm2 = qm, qf2 = qf;
        if (matrix_cone) {
            qm2 = getmag(sm);
            renormalise(sm, qm2, nm);
            change += std::abs(qm - qm2);
        }
        if (fibre_cone) {
            qf2 = getmag(sf);
            renormalise(sf, qf2, nf);
            change += std::abs(qf - qf2);
        }
        if (change < kNormChange) break;
        qm = qm2;
        qf = qf2;
    }
    a.d = Tensor{};
    a.d(3, 3) = d33;
    a.tried[static_cast<std::size_t>(m.code - 1)] = 1;
    chcond(a, dl, nm, nf, m.own_crack ? a.cracked : 1);
}

} // namespace

bool has_slvc(int32_t code) { return find_member(code) != nullptr; }

void slvc(int32_t code, FibreSolverArgs &a) {
    const Member *m = find_member(code);
    if (m == nullptr) {
        slvc99(a);
        return;
    }
    run_member(*m, a);
}

void slvc99(FibreSolverArgs &a) {
    if (a.tried[35 - 1] != 1) slvc35(a);
    if (a.code == 0) return;
    if (a.tried[37 - 1] != 1) {
        slvc37(a);
        if (a.code == 0) return;
    }
    stop_with_text(" Sous-programme SLVC99 ");
}

void slvc02(FibreSolverArgs &a) { slvc(2, a); }
void slvc03(FibreSolverArgs &a) { slvc(3, a); }
void slvc04(FibreSolverArgs &a) { slvc(4, a); }
void slvc05(FibreSolverArgs &a) { slvc(5, a); }
void slvc07(FibreSolverArgs &a) { slvc(7, a); }
void slvc10(FibreSolverArgs &a) { slvc(10, a); }
void slvc12(FibreSolverArgs &a) { slvc(12, a); }
void slvc13(FibreSolverArgs &a) { slvc(13, a); }
void slvc14(FibreSolverArgs &a) { slvc(14, a); }
void slvc15(FibreSolverArgs &a) { slvc(15, a); }
void slvc17(FibreSolverArgs &a) { slvc(17, a); }
void slvc20(FibreSolverArgs &a) { slvc(20, a); }
void slvc22(FibreSolverArgs &a) { slvc(22, a); }
void slvc23(FibreSolverArgs &a) { slvc(23, a); }
void slvc24(FibreSolverArgs &a) { slvc(24, a); }
void slvc25(FibreSolverArgs &a) { slvc(25, a); }
void slvc27(FibreSolverArgs &a) { slvc(27, a); }
void slvc30(FibreSolverArgs &a) { slvc(30, a); }
void slvc32(FibreSolverArgs &a) { slvc(32, a); }
void slvc33(FibreSolverArgs &a) { slvc(33, a); }
void slvc34(FibreSolverArgs &a) { slvc(34, a); }
void slvc35(FibreSolverArgs &a) { slvc(35, a); }
void slvc37(FibreSolverArgs &a) { slvc(37, a); }

void slps(int32_t code, FibreSolverArgs &a) {
    const Member *m = find_member(code);
    if (m == nullptr) {
        slps99(a);
        return;
    }
    run_plane_member(*m, a);
}

void slps99(FibreSolverArgs &a) {
    if (a.tried[35 - 1] != 1) slps35(a);
    if (a.code == 0) return;
    if (a.tried[37 - 1] != 1) {
        slps37(a);
        if (a.code == 0) return;
    }
    stop_with_text(" Sous-programme SLPS99 ");
}

void slps02(FibreSolverArgs &a) { slps(2, a); }
void slps03(FibreSolverArgs &a) { slps(3, a); }
void slps04(FibreSolverArgs &a) { slps(4, a); }
void slps05(FibreSolverArgs &a) { slps(5, a); }
void slps07(FibreSolverArgs &a) { slps(7, a); }
void slps10(FibreSolverArgs &a) { slps(10, a); }
void slps12(FibreSolverArgs &a) { slps(12, a); }
void slps13(FibreSolverArgs &a) { slps(13, a); }
void slps14(FibreSolverArgs &a) { slps(14, a); }
void slps15(FibreSolverArgs &a) { slps(15, a); }
void slps17(FibreSolverArgs &a) { slps(17, a); }
void slps20(FibreSolverArgs &a) { slps(20, a); }
void slps22(FibreSolverArgs &a) { slps(22, a); }
void slps23(FibreSolverArgs &a) { slps(23, a); }
void slps24(FibreSolverArgs &a) { slps(24, a); }
void slps25(FibreSolverArgs &a) { slps(25, a); }
void slps27(FibreSolverArgs &a) { slps(27, a); }
void slps30(FibreSolverArgs &a) { slps(30, a); }
void slps32(FibreSolverArgs &a) { slps(32, a); }
void slps33(FibreSolverArgs &a) { slps(33, a); }
void slps34(FibreSolverArgs &a) { slps(34, a); }
void slps35(FibreSolverArgs &a) { slps(35, a); }
void slps37(FibreSolverArgs &a) { slps(37, a); }

} // namespace voran
