#include "model/penalty.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "model/cond.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

[[noreturn]] void read_failed(int32_t unit, int status) {
    const std::string where = " unit " + std::to_string(unit) + " (status " + std::to_string(status) + ")";
    stop_at_once({" STOP : erreur de lecture dans PENALD," + where, " STOP : read error in PENALD," + where});
}

// Reads the next unformatted record of `unit`.
BigEndianReader next_record(int32_t unit, std::vector<unsigned char> &bytes) {
    const int status = io_read_record(unit, bytes);
    if (status != IO_OK) read_failed(unit, status);
    return BigEndianReader(bytes, unit);
}

void read_reals(int32_t unit, FView<double> values, int64_t n) {
    std::vector<unsigned char> bytes;
    BigEndianReader in = next_record(unit, bytes);
    for (int64_t i = 1; i <= n; ++i)
        if (!in.get_r8(values(i))) read_failed(unit, IO_BAD_RECORD);
}

// The diagonal as assembled: record 1 of the saved-diagonal file.
void restore_diagonal(int32_t mdiag, FView<double> diag) {
    io_rewind(mdiag);
    read_reals(mdiag, diag, reso.neq);
}

// The next condition set of the scratch file that prescribes something
// (sets with no condition are written but not counted, so they are passed
// over as every other reader does) into ktrav and vdimp, with its frame
// nodes and angles; record cond words 1, 3 and 4 receive its counts.
void read_set(FView<int32_t> ktrav, FView<double> vdimp, FView<int32_t> krepn, FView<double> vrepv) {
    ConditionSet set;
    if (!read_condition_set(set)) read_failed(fcond.unit, IO_BAD_RECORD);
    cond.nclt = set.nclt;
    cond.nclnz = set.nclnz;
    cond.nrep = set.nrep;
    for (int32_t i = 1; i <= set.nclt; ++i) {
        ktrav(i) = set.dofs[static_cast<std::size_t>(i - 1)];
        vdimp(i) = set.values[static_cast<std::size_t>(i - 1)];
    }
    // All nodes' first angles, then their second angles: vrepv(i, j) with
    // NDIM - 1 rows.
    const int32_t nrep = set.nrep;
    const int32_t rows = codl.ndim - 1;
    if (set.angles.size() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(nrep) ||
        set.nodes.size() != static_cast<std::size_t>(nrep))
        read_failed(fcond.unit, IO_BAD_RECORD);
    for (int32_t j = 1; j <= nrep; ++j) krepn(j) = set.nodes[static_cast<std::size_t>(j - 1)];
    for (int32_t i = 1; i <= rows; ++i)
        for (int32_t j = 1; j <= nrep; ++j)
            vrepv(i, j, rows) = set.angles[static_cast<std::size_t>((i - 1) * nrep + (j - 1))];
}

// P = 10^(trunc(mean of log10 |d|) + 8), the mean over all NEQ equations,
// zero diagonals included.  With no equation the mean is taken as 0 (there
// is nothing to average and nothing to penalise).
void penalty_coefficient(FView<double> diag, int32_t mdiag) {
    const int32_t neq = reso.neq;
    if (mdiag > 0) restore_diagonal(mdiag, diag);
    double s = 0.0;
    for (int32_t i = 1; i <= neq; ++i)
        if (diag(i) != 0.0) s += std::log10(std::fabs(diag(i)));
    const double mean = neq > 0 ? s / neq : 0.0;
    const int32_t power = static_cast<int32_t>(std::trunc(mean)) + 8;
    penal.p = std::pow(10.0, power);
    afflbl(2);
    afvalr("COEFFPENAL", penal.p, 55, 11);
    afflbl(1);
}

} // namespace

void penald(FView<double> diag, int32_t mdiag, FView<double> rhs, FView<int32_t> kcond, FView<double> vcond,
            FView<int32_t> krepn, FView<double> vrepv, FView<int32_t> ktrav, FView<double> vdimp, int32_t ld,
            int32_t istep, double t0, double t1, double t, int32_t iopt, int32_t &ichang) {
    const int32_t nset = condt.nset;
    const int32_t now = istep + 1; // column of the current step
    switch (iopt) {
    case 3:
        penalty_coefficient(diag, mdiag);
        ichang = 0;
        return;
    case 0:
    case 5:
    case 6:
        ichang = 1;
        break;
    case 2:
    case 4:
        ichang = 0;
        break;
    case 1:
        ichang = 0;
        for (int32_t s = 1; s <= nset; ++s)
            if (kcond(s, now, ld) != kcond(s, istep, ld)) ichang = 1;
        break;
    case 41:
    case 42:
        ichang = nset > 0 ? 1 : 0;
        break;
    default:
        return;
    }
    if (nset == 0) return;

    const double p = penal.p;
    if (iopt == 0 || iopt == 5 || (iopt == 1 && ichang == 1)) restore_diagonal(mdiag, diag);
    if (iopt == 6) {
        io_rewind(mdiag);
        read_reals(mdiag, diag, reso.neq);
        read_reals(mdiag, rhs, reso.neq);
    }
    const double f = iopt == 41 ? p : 1.0;

    // The sets are read through the model's frame arrays: they get the
    // model's frames back at the end, for the passes that follow.
    const std::vector<int32_t> frame_nodes(krepn.data(), krepn.data() + krepn.size());
    const std::vector<double> frame_angles(vrepv.data(), vrepv.data() + vrepv.size());
    const int32_t nrep = cond.nrep;
    io_rewind(fcond.unit);
    for (int32_t s = 1; s <= nset; ++s) {
        read_set(ktrav, vdimp, krepn, vrepv);
        const int32_t nclt = cond.nclt;
        if (iopt == 6) {
            // The values to impose: the saved right-hand side w (the second
            // record read over the first), whatever the set's activity.
            io_rewind(mdiag);
            read_reals(mdiag, vdimp, reso.neq);
            read_reals(mdiag, vdimp, reso.neq);
        }
        if (kcond(s, now, ld) != 1 || nclt <= 0) continue;
        const double m1 = vcond(s, now, ld);
        for (int32_t i = 1; i <= nclt; ++i) {
            const int32_t k = ktrav(i);
            const double v = vdimp(i);
            switch (iopt) {
            case 0:
                diag(k) = p;
                rhs(k) = p * m1 * v;
                break;
            case 1:
                if (ichang == 1) diag(k) = p;
                rhs(k) = m1 * p * v;
                break;
            case 2:
                rhs(k) = m1 * v;
                break;
            case 4:
                rhs(k) = m1 * v * p;
                break;
            case 5:
                diag(k) = p;
                rhs(k) = 0.0;
                break;
            case 6:
                diag(k) = p;
                rhs(k) = p * vdimp(k);
                break;
            default: // 41, 42
                if (kcond(s, istep, ld) == 0) {
                    rhs(k) = m1 * v * f;
                } else {
                    const double m0 = vcond(s, istep, ld);
                    const double w = (t - t0) * m1 + (t1 - t) * m0;
                    rhs(k) = (w * v / (t1 - t0)) * f;
                }
            }
        }
    }
    std::copy(frame_nodes.begin(), frame_nodes.end(), krepn.data());
    std::copy(frame_angles.begin(), frame_angles.end(), vrepv.data());
    cond.nrep = nrep;
}

} // namespace voran
