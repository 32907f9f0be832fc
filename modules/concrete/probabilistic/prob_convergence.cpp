// The convergence measures of the iterations of module PROB (fconvt) and
// the applied load vector of an increment (fcharg).
//
//   RDEP = sqrt(sum vui^2 / sum vut^2)            (0 when sum vut^2 is 0)
//   RENE = |sum vui vres / (l sum vut vpj)|       (0 when the denominator is 0)
//   RRES = sqrt(sum vres^2) / (l RNORM)           (unscaled when l RNORM is 0)
// with l the load fraction of the solution (tact1 word 1).  The iteration
// has converged when RRES is 0 past the first iteration, at the iteration
// limit, or when the three measures are within TOL.
#include "modules/concrete/probabilistic/prob.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {

void fconvt(FView<double> vui, FView<double> vut, FView<double> vres, FView<double> vpj, double rnorm, int32_t iter,
            int32_t niter, int32_t &iconv, double tol, double &rres, double &rene, double &rdep, int32_t mode) {
    const int32_t neq = reso.neq;
    const double lambda = tact1.word(1);
    if (mode == 1) {
        rene = 0.0;
        rdep = 0.0;
        if (iter == 1) return;
        double uu = 0.0, up = 0.0, dd = 0.0, dr = 0.0;
        for (int32_t i = 1; i <= neq; ++i) {
            uu += vut(i) * vut(i);
            up += vut(i) * vpj(i);
            dd += vui(i) * vui(i);
            dr += vui(i) * vres(i);
        }
        if (uu != 0.0) rdep = std::sqrt(dd / uu);
        const double work = lambda * up;
        if (work != 0.0) rene = std::fabs(dr / work);
        return;
    }
    if (mode != 2) return;
    double rr = 0.0;
    for (int32_t i = 1; i <= neq; ++i) rr += vres(i) * vres(i);
    rres = std::sqrt(rr);
    if (lambda * rnorm != 0.0) rres = std::sqrt(rr) / (lambda * rnorm);
    iconv = 0;
    if (rres == 0.0 && iter > 1) iconv = 1;
    if (iter == niter) iconv = 1;
    if (rres <= tol && rene <= tol && rdep <= tol) iconv = 1;
}

namespace {

// A load-case file that ends before its NCAS cases, or a record that is
// not one of ours, stops naming the file and the case.
[[noreturn]] void unreadable_case(int32_t unit, int32_t i) {
    // The load-case file is a scratch file of the run: its unit names it.
    const std::string name = io_file_name(unit);
    const std::string file = name.empty() ? "(UNITE " + std::to_string(unit) + ")" : name;
    stop_with_text("FCHARG : FICHIER DES CAS DE CHARGE " + file + " : CAS " + std::to_string(i) + " SUR " +
                   std::to_string(cchar.nchar) + " ILLISIBLE");
}

} // namespace

void fcharg(FView<double> vpj, FView<double> vtrav, FView<double> vft, int32_t n, int32_t nincr) {
    const int32_t unit = fchar.unit_vectors, ndlt = codl.ndlt;
    io_rewind(unit);
    for (int32_t j = 1; j <= ndlt; ++j) vtrav(j) = 0.0;
    std::vector<unsigned char> bytes;
    for (int32_t i = 1; i <= cchar.nchar; ++i) {
        const double f = vft(int64_t{i - 1} * nincr + n);
        if (io_read_record(unit, bytes) != IO_OK) unreadable_case(unit, i);
        BigEndianReader r(bytes);
        for (int32_t j = 1; j <= ndlt; ++j)
            if (!r.get_r8(vpj(j))) unreadable_case(unit, i);
        int32_t flag = 0;
        if (!r.get_i4(flag)) unreadable_case(unit, i);
        // Initial stresses do not enter the increment's loads.
        if (flag != 0 && io_read_record(unit, bytes) != IO_OK) unreadable_case(unit, i);
        for (int32_t j = 1; j <= ndlt; ++j) vtrav(j) += f * vpj(j);
    }
}

} // namespace voran
