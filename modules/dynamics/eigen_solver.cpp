// Subspace iteration (A X = B X Mu with A = K - VD B factorised by the
// caller), the generalized Jacobi solver of its projected problems, and the
// Sturm-sequence check.
//
// One iteration on the NSE columns of vecpr, which hold right-hand sides R:
//   X = A^-1 R,  Ar = X^T A X = X^T R,  Br = X^T B X,
//   Ar Phi = Br Phi Mu (jacobi),  R := (B X) Phi diag(Mu previous);
// an eigenvalue has converged when it changed by less than TOL (relative)
// from the previous iteration.  Each vector is flushed (misaze) before it
// enters a dot product or becomes a column.
#include "modules/dynamics/eigen_solver.hpp"

#include "fe/crout.hpp"
#include "fe/dense_solvers.hpp"
#include "fe/matvec.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "model/listing.hpp"
#include "modules/dynamics/eigen_modules.hpp"
#include "modules/linear/line.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/solvers.hpp"
#include "solvers/solver_interface.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

// Position of the entry (i, j) of a packed upper triangle.
int64_t packed(int32_t i, int32_t j) {
    if (i > j) std::swap(i, j);
    return i + int64_t{j} * (j - 1) / 2;
}

// Column j of an n-row column-major matrix.
FView<double> column(FView<double> m, int32_t n, int32_t j) { return m.at(int64_t{j - 1} * n + 1); }

// Starting vectors: column 1 all ones; column j (2..NSE) a block of at most
// seven ones from the row of the largest |A_ii / B_ii| in its range of rows
// (a single one where the block would cover every row).
void starting_vectors(ValproCall &c) {
    const int32_t neq = c.neq, nse = c.nse;
    FView<double> ratio = column(c.vecpr, neq, 1);
    if (nse >= 2) {
        for (int32_t i = 1; i <= neq; ++i) {
            if (c.vmgd(i) == 0.0) continue;
            ratio(i) = std::fabs(c.vkgd(i) / c.vmgd(i));
            for (int32_t j = 2; j <= nse; ++j) c.vecpr(i, j, neq) = 0.0;
        }
        const int32_t nd = neq / (nse - 1);
        int32_t row = 0; // the row chosen last, 0 before any
        for (int32_t j = 2; j <= nse; ++j) {
            const int32_t first = (j - 2) * nd + 1, last = (j - 1) * nd;
            double largest = 0.0;
            for (int32_t r = first; r <= last; ++r)
                if (ratio(r) > largest) {
                    largest = ratio(r);
                    row = r;
                }
            const int32_t from = std::max(row, 1);
            int32_t to = std::min(row + 6, last);
            // A block over every row would repeat column 1 (a problem of at
            // most seven equations): one 1 keeps the vectors independent.
            if (from == 1 && to == neq) to = from;
            for (int32_t r = from; r <= to; ++r) c.vecpr(r, j, neq) = 1.0;
        }
    }
    for (int32_t i = 1; i <= neq; ++i) ratio(i) = 1.0;
    for (int32_t j = 1; j <= nse; ++j) {
        c.valp(j) = 1.0;
        c.kord(j) = j;
        c.kconv(j) = 0;
    }
}

// vtrav := A^-1 vtrav with the caller's factors.
void solve(ValproCall &c) {
    int_sol::resou(c.vkgs, c.vkgi, c.vkgdt, c.vtrav, c.kld, c.neq, c.keb, c.kpb, c.iufac, matrix.nbloc,
                   matrix.lbloc, matrix.nrec, 1, asse, c.vaval, c.iufac);
}

// vtrav := B x.
void multiply_by_b(ValproCall &c, FView<double> x) {
    if (types::isolv != 0)
        multicsc(c.neq, tab_mul::kjcn.view(), tab_mul::kicn.view(), c.vavalm, x, c.vtrav);
    else
        multi(c.vmgs, c.vmgd, c.kld, x, c.vtrav, c.keb, c.neq, c.iumas, matrix.nbloc, matrix.lbloc, matrix.nrec);
}

void copy(FView<double> from, FView<double> to, int64_t n) {
    for (int64_t i = 1; i <= n; ++i) to(i) = from(i);
}

// A zero diagonal term of the projected B: the starting vectors do not span
// enough of the problem.
void zero_projected_mass(int64_t p) {
    const std::string warning = fixed(vocabulary_text("ATTENTION"), 9);
    const char *fmt = "(/1X,'**** ',A,', VAM(',I4,') = 0. (routine VALPRO)',/)";
    fwrite(esexe.listing_unit, fmt, warning, p);
    fwrite(eclav.screen, fmt, warning, p);
    int32_t lines = 2;
    afmult("MSGERR704", lines, 7, 0, 0);
    afmult("MSGERR704", lines, -7, 0, 0);
    gsterr("VALPRO", 704, 1);
}

// Steps 10 to 17 of one iteration; false when the iteration is the last.
void iterate(ValproCall &c, int32_t it) {
    const int32_t neq = c.neq, nse = c.nse;
    afnume("ITERATION", it, 31, 0, 0, 1, " ");
    if (esexe.listing_unit != eclav.screen) afiter(it, 6, 0, 0.0, " ");
    if (esexe.mexe > 1) afflbl(1);

    // X = A^-1 R and its projection X^T R, column by column: the columns
    // after j still hold their right-hand sides.
    for (int32_t j = 1; j <= nse; ++j) {
        copy(column(c.vecpr, neq, j), c.vtrav, neq);
        solve(c);
        misaze(c.vtrav, neq);
        for (int32_t i = j; i <= nse; ++i) {
            misaze(column(c.vecpr, neq, i), neq);
            c.var(packed(j, i)) = scaldp(c.vtrav, column(c.vecpr, neq, i), neq);
        }
        copy(c.vtrav, column(c.vecpr, neq, j), neq);
    }
    // B X and its projection X^T B X; column j becomes B x_j.
    for (int32_t j = 1; j <= nse; ++j) {
        multiply_by_b(c, column(c.vecpr, neq, j));
        misaze(column(c.vecpr, neq, j), neq);
        misaze(c.vtrav, neq);
        for (int32_t i = j; i <= nse; ++i) {
            misaze(column(c.vecpr, neq, i), neq);
            c.vam(packed(j, i)) = scaldp(c.vtrav, column(c.vecpr, neq, i), neq);
        }
        copy(c.vtrav, column(c.vecpr, neq, j), neq);
    }

    const int64_t npacked = int64_t{nse} * (nse + 1) / 2;
    copy(c.var, c.vas, npacked);
    copy(c.vam, c.vat, npacked);
    for (int32_t m = 1; m <= nse; ++m)
        if (c.vam(packed(m, m)) == 0.0) zero_projected_mass(packed(m, m));
    jacobi(c.vas, c.vat, nse, 15, 1e-10, c.vtrav, c.valp1, c.veca);
    trival(c.valp1, c.kord, nse);

    // R := (B X) Phi diag(Mu previous), row by row.
    for (int32_t i = 1; i <= neq; ++i) {
        for (int32_t k = 1; k <= nse; ++k) c.vtrav(k) = c.vecpr(i, k, neq);
        for (int32_t k = 1; k <= nse; ++k)
            c.vecpr(i, k, neq) = scaldp(c.vtrav, column(c.veca, nse, k), nse) * c.valp(k);
    }
    for (int32_t k = 1; k <= nse; ++k) {
        // A change that is not a number does not pass the test.
        c.kconv(k) = c.tol > std::fabs((c.valp1(k) - c.valp(k)) / c.valp(k)) ? 1 : 0;
        c.valp(k) = c.valp1(k);
    }
}

bool converged(const ValproCall &c) {
    for (int32_t r = 1; r <= c.nvalp; ++r)
        if (c.kconv(c.kord(r)) != 1) return false;
    return true;
}

// With a shift, the NVALP pairs nearest it are ranked again by |lambda|.
void rank_with_shift(ValproCall &c) {
    const int32_t nse = c.nse, nvalp = c.nvalp;
    for (int32_t k = 1; k <= nse; ++k) c.valp(k) += c.vd;
    for (int32_t i = 1; i <= nse; ++i) c.valp1(i) = c.valp(c.kord(i));
    trival(c.valp1, c.ktrav, nvalp);
    for (int32_t r = 1; r <= nvalp; ++r) c.kord(nse + r) = c.kord(c.ktrav(r));
    for (int32_t r = 1; r <= nvalp; ++r) c.kord(r) = c.kord(nse + r);
}

// Final step for each pair: phi = A^-1 r scaled so that |phi^T A phi| =
// |mu|; the column becomes A phi first (written to the file), then phi.
void normalise_and_store(ValproCall &c) {
    const int32_t neq = c.neq;
    for (int32_t r = 1; r <= c.nvalp; ++r) {
        const int32_t k = c.kord(r);
        FView<double> col = column(c.vecpr, neq, k);
        if (c.isv > 0) write_real_record(c.iumod, c.valp.at(k), 1, "VALPRO");
        copy(col, c.vtrav, neq);
        solve(c);
        const double s = scaldp(c.vtrav, col, neq);
        const double f = std::sqrt(std::fabs((c.valp(k) - c.vd) / s));
        for (int32_t i = 1; i <= neq; ++i) {
            c.vtrav(i) *= f;
            col(i) *= f;
        }
        if (c.isv > 0) {
            write_real_record(c.iumod, c.vtrav, neq, "VALPRO");
            write_real_record(c.iumod, col, neq, "VALPRO");
        }
        copy(c.vtrav, col, neq);
    }
}

} // namespace

void valpro(ValproCall &c) {
    starting_vectors(c);
    if (matrix.nbloc == 1 && types::isolv == 0) lectur(c.iumas, 1, c.vmgs, matrix.lbloc);
    if (esexe.listing_unit != eclav.screen) wlig("e", " ");

    int32_t count = c.niter;
    for (int32_t it = 1; it <= c.niter; ++it) {
        iterate(c, it);
        if (c.nvalp < 1 || converged(c)) {
            count = it;
            break;
        }
        for (int32_t k = 1; k <= c.nse; ++k) c.kconv(k) = 0;
    }

    if (c.vd != 0.0) rank_with_shift(c);
    if (c.nvalp >= 1) normalise_and_store(c);
    c.niter = count;
}

void jacobi(FView<double> a, FView<double> b, int32_t n, int32_t nsmax, double rtol, FView<double> d,
            FView<double> eigv, FView<double> x) {
    for (int32_t i = 1; i <= n; ++i) {
        d(i) = eigv(i) = a(packed(i, i)) / b(packed(i, i));
        for (int32_t j = 1; j <= n; ++j) x(i, j, n) = i == j ? 1.0 : 0.0;
    }
    const double eps2 = rtol * rtol;
    int32_t rotations = 0;
    for (int32_t sweep = 1;; ++sweep) {
        if (sweep > nsmax) {
            affipi("NCYM", nsmax, 3);
            msgerr("JACOBI", 703, 1, 9999);
        }
        // Coupling threshold of the sweep: 1e-4, 1e-8, ... down to 1e-30.
        const double threshold = std::max(std::pow(1.0e-4, sweep), 1.0e-30);
        for (int32_t j = 1; j < n; ++j)
            for (int32_t k = j + 1; k <= n; ++k) {
                const double ajj = a(packed(j, j)), akk = a(packed(k, k)), ajk = a(packed(j, k));
                const double bjj = b(packed(j, j)), bkk = b(packed(k, k)), bjk = b(packed(j, k));
                if (ajk * ajk / (ajj * akk) < threshold && bjk * bjk / (bjj * bkk) < threshold) continue;
                ++rotations;
                // The rotation [1 ca; cg 1] that zeroes (j, k) of both matrices.
                const double ajj_ = ajj * bjk - ajk * bjj;
                const double akk_ = akk * bjk - ajk * bkk;
                const double ab = ajj * bkk - akk * bjj;
                const double check = ab * ab / 4.0 + ajj_ * akk_;
                if (check < 0.0) {
                    affipi("I", j, 2);
                    affipi("J", k, 2);
                    affipr("DET", check, 3);
                    msgerr("JACOBI", 702, 1, 9999);
                }
                const double q = std::sqrt(check);
                const double plus = ab / 2.0 + q, minus = ab / 2.0 - q;
                const double den = std::fabs(minus) > std::fabs(plus) ? minus : plus;
                const double ca = den == 0.0 ? 0.0 : akk_ / den;
                const double cg = den == 0.0 ? -ajk / akk : -ajj_ / den;
                for (FView<double> m : {a, b}) {
                    for (int32_t i = 1; i <= n; ++i) {
                        if (i == j || i == k) continue;
                        const double ej = m(packed(i, j)), ek = m(packed(i, k));
                        m(packed(i, j)) = ej + cg * ek;
                        m(packed(i, k)) = ek + ca * ej;
                    }
                    const double mjj = m(packed(j, j)), mkk = m(packed(k, k)), mjk = m(packed(j, k));
                    m(packed(k, k)) = mkk + 2.0 * ca * mjk + ca * ca * mjj;
                    m(packed(j, j)) = mjj + 2.0 * cg * mjk + cg * cg * mkk;
                    m(packed(j, k)) = 0.0;
                }
                for (int32_t i = 1; i <= n; ++i) {
                    const double xj = x(i, j, n), xk = x(i, k, n);
                    x(i, j, n) = xj + cg * xk;
                    x(i, k, n) = xk + ca * xj;
                }
            }
        for (int32_t i = 1; i <= n; ++i) eigv(i) = a(packed(i, i)) / b(packed(i, i));
        if (esexe.mexe > 1) {
            afnume("VPITERJACO", sweep, 6, 1, 1, 1, " ");
            FItems values;
            for (int32_t i = 1; i <= n; ++i) values.emplace_back(eigv(i));
            fwrite_items(esexe.listing_unit, "(1P,1X,10E11.4)", values);
        }

        bool done = true;
        for (int32_t i = 1; i <= n && done; ++i) done = std::fabs(eigv(i) - d(i)) <= std::fabs(d(i) * rtol);
        for (int32_t i = 1; i < n && done; ++i)
            for (int32_t j = i + 1; j <= n && done; ++j) {
                const double aij = a(packed(i, j)), bij = b(packed(i, j));
                done = aij * aij / (a(packed(i, i)) * a(packed(j, j))) <= eps2 &&
                       bij * bij / (b(packed(i, i)) * b(packed(j, j))) <= eps2;
            }
        if (done) {
            for (int32_t k = 1; k <= n; ++k) {
                double length = 0.0;
                for (int32_t i = 1; i <= n; ++i) length += x(i, k, n) * x(i, k, n);
                length = std::sqrt(length);
                for (int32_t i = 1; i <= n; ++i) x(i, k, n) /= length;
            }
            if (esexe.mexe > 1) afcvja(sweep, rotations, 6, 2, 3);
            return;
        }
        for (int32_t i = 1; i <= n; ++i) d(i) = eigv(i);
    }
}

void trival(FView<double> v, FView<int32_t> ind, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) ind(i) = i;
    for (int32_t p = n - 1; p >= 1; --p)
        for (int32_t j = 1; j <= p; ++j)
            if (std::fabs(v(ind(j))) > std::fabs(v(ind(j + 1)))) std::swap(ind(j), ind(j + 1));
}

void misaze(FView<double> v, int32_t n) {
    double largest = 0.0;
    for (int32_t i = 1; i <= n; ++i) largest = std::max(largest, std::fabs(v(i)));
    const double small = 4e-15 * largest;
    for (int32_t i = 1; i <= n; ++i)
        if (std::fabs(v(i)) < small) v(i) = 0.0;
}

// ---------------------------------------------------------------------------
// Sturm-sequence check.

namespace {

// The number of negative pivots of A + shift B, factorised without a pivot
// test into vkgs (and the blocks on iufac) and vkgdt.
int32_t negative_pivots(VerifCall &c, double shift) {
    if (matrix.nbloc == 1) lectur(c.iurig, 1, c.vkgs, matrix.lbloc);
    somm2(c.vkgs, c.vkgs, c.vmgs, 1.0, shift, matrix.nbloc, matrix.lbloc, matrix.nrec, c.iufac, c.iurig, c.iumas);
    for (int32_t i = 1; i <= c.neq; ++i) c.vkgdt(i) = c.vkgd(i) + shift * c.vmgd(i);
    int32_t no_test = 0;
    sol0(c.vkgs, c.vkgdt, c.vtrav, c.kld, c.neq, c.keb, c.kpb, c.iufac, c.iufac, matrix.nbloc, matrix.lbloc,
         matrix.nrec, 0, no_test);
    int32_t count = 0;
    for (int32_t i = 1; i <= c.neq; ++i)
        if (c.vkgdt(i) < 0.0) ++count;
    return count;
}

void print_counts(int32_t unit, double lower, double upper, int32_t between, int32_t below) {
    fwrite(unit, "(1P,5X,A,E12.5,1X,A3,1X,E12.5,' =',I3)", fixed(vocabulary_text("NBVALCPENT"), 32), lower,
           fixed(vocabulary_text("ET"), 3), upper, between);
    fwrite(unit, "(5X,1P,A,E12.5,9X,' =',I3,/)", fixed(vocabulary_text("NBVALPRINF"), 40), lower, below);
}

} // namespace

VerifCall verif_call(const ValproCall &c, int32_t iurig) {
    VerifCall v;
    v.vkgd = c.vkgd;
    v.iurig = iurig;
    v.iufac = c.iufac;
    v.vmgd = c.vmgd;
    v.iumas = c.iumas;
    v.vkgs = c.vkgs;
    v.vmgs = c.vmgs;
    v.keb = c.keb;
    v.kpb = c.kpb;
    v.kld = c.kld;
    v.valp = c.valp;
    v.vtrav = c.vtrav;
    v.kord = c.kord;
    v.vkgdt = c.vkgdt;
    v.neq = c.neq;
    v.vd = c.vd;
    v.nvalp = c.nvalp;
    return v;
}

void verif(VerifCall &c) {
    // The bounds enclose the eigenvalues found whatever their signs: just
    // below the smallest and just above the largest.
    double low = c.valp(c.kord(1)), high = low;
    for (int32_t r = 2; r <= c.nvalp; ++r) {
        low = std::min(low, c.valp(c.kord(r)));
        high = std::max(high, c.valp(c.kord(r)));
    }
    const double lower = low - std::fabs(low) * 1e-4, upper = high + std::fabs(high) * 1e-4;
    // A + s B = K - sigma B for s = VD - sigma.
    const int32_t n_high = negative_pivots(c, c.vd - upper);
    const int32_t n_low = negative_pivots(c, c.vd - lower);
    const int32_t between = n_high - n_low;

    afflbl(3);
    aftitr("VERIRECHER", 11, 4, "-");
    afflbl(1);
    print_counts(esexe.listing_unit, lower, upper, between, n_low);
    afflbl(1);
    wlig("e", " ");
    aftitr("VERIRECHER", 11, -1, " ");
    wlig("e", " ");
    print_counts(eclav.screen, lower, upper, between, n_low);
    if (between != c.nvalp) {
        eigen_warning(integer_text(between) + " valeurs propres entre les bornes pour NVALP = " +
                          integer_text(c.nvalp) + " : un mode a pu etre manque",
                      integer_text(between) + " eigen values between the bounds for NVALP = " +
                          integer_text(c.nvalp) + ": a mode may have been missed");
    }
}

} // namespace voran
