// Convergence follow-up of the non-linear modules: the summary table of the
// increments, the heads of the iteration and sub-increment tables, the
// array copy the modules keep state vectors with, and three debugging
// prints.
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "output/nonlinear_outputs.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

namespace voran {

void suivic(FView<int32_t> kiter, FView<double> vconv, int32_t n, int32_t mode) {
    if (mode == 0) {
        const int32_t i = bfgs.incr;
        kiter(i) = bfgs.iter;
        vconv(3 * int64_t(i - 1) + 1) = ratios.word(2);
        vconv(3 * int64_t(i - 1) + 2) = ratios.word(5);
        vconv(3 * int64_t(i - 1) + 3) = ratios.word(3);
        return;
    }
    const int32_t lu = esexe.listing_unit;
    afflbl(5);
    aftitr("SUIVGLCONV", 11, 4, "-");
    int32_t lines = 5;
    afmult("LEGSUIGLCV", lines, 16, 1, 1);
    fwrite(lu, "(15X,73('-'),/,15X,'!    INCR    !   NITER  !     RATIO1    !',"
               "'     RATIO2    !     RATIO3    !',/,15X,73('-'))");
    for (int32_t i = 1; i <= n; ++i) {
        const int64_t at = 3 * int64_t(i - 1);
        fwrite(lu, "(15X,'!',2X,I7,3X,'!',2X,I6,2X,'!',1P,3(1X,E12.5,2X,'!'))", i, kiter(i), vconv(at + 1),
               vconv(at + 2), vconv(at + 3));
    }
    fwrite(lu, "(15X,73('-'))");
}

namespace {

// The head of a follow-up table: blank lines, the title underlined at its
// column, the legend at column 31 between blank lines, the column heads.
void table_head(int32_t blank_lines, std::string_view title, int32_t column, std::string_view legend,
                int32_t legend_lines, std::string_view heads) {
    afflbl(blank_lines);
    aftitr(title, column, 4, "-");
    afmult(legend, legend_lines, 31, 1, 1);
    fwrite(esexe.listing_unit, heads);
}

} // namespace

void impmet(const Plas &method, int32_t mode) {
    switch (mode) {
    case 1: afimet(method.imet, 11); return;
    case 2:
        table_head(3, "SUIVCONVER", 51, "LEGENSUICV", 5,
                   "(30X,69('-'),/,30X,'!   ITER   !    RATIO1    !    RATIO2    !',"
                   "'    RATIO3    !   QITER   !',/,30X,69('-'))");
        return;
    case 5:
        table_head(5, "SUIVPROCES", 46, "LEGSUIPROC", 6,
                   "(30X,77('-'),/,30X,'!    NSI   !   NITER  !  FACTCH   !',"
                   "'    RATIO1   !    RATIO2   !    RATIO3   !',/,30X,77('-'))");
        return;
    default: return;
    }
}

void sauver(FView<double> source, FView<double> target, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) target(i) = source(i);
}

namespace {

// vector(first..last) in free format on the listing.
void list_values(FView<double> vector, int64_t first, int64_t last) {
    FItems items;
    for (int64_t i = first; i <= last; ++i) items.push_back(vector(i));
    lwrite_items(esexe.listing_unit, items);
}

} // namespace

void imcrou(FView<double> vector, int32_t n, int32_t i0, int32_t flag) {
    if (flag == 0) return;
    const int32_t lu = esexe.listing_unit;
    const int64_t c2 = 2 * int64_t{cont.nsig};
    fwrite(lu, "(///,'IMPRESSION DE CROU 1ER ELEMENT',///)");
    list_values(vector, c2 + n + i0, c2 + 2 * int64_t{n});
    fwrite(lu, "(/,'IMPRESSION DE H 1ER ELEMENT',///)");
    list_values(vector, c2 + i0, c2 + n);
}

void impdbg(FView<double> stresses, FView<double> states, FView<double> stress_copy, FView<double> state_copy,
            FView<int32_t> selection) {
    const int32_t lu = esexe.listing_unit;
    const int32_t c = cont.nsig, npts = pint.npg_max, ncmp = 2 * codl.ndim;
    const int64_t block = 2 * int64_t{c} + 2 * int64_t{npts};
    fwrite(lu, "(////////,30X,' Ecriture en certains elements pour validation ',/,"
               "30X,'-----------------------------------------------',/////)");
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (selection(e) == 0) continue;
        fwrite(lu, "(20X,' Element numero ',I7,//)", e);
        for (int64_t i = 1; i <= block; ++i) state_copy(i) = states((e - 1) * block + i);
        for (int64_t i = 1; i <= c; ++i) stress_copy(i) = stresses(int64_t(e - 1) * c + i);
        fwrite(lu, "(4X,'Point',6X,'Sxx',11X,'Syy',11X,'Sxy',11X,'Szz',8X,'F(S,Ep)',7X,'Sp',13X,'S',13X,'T',"
                   "11X,'F(s,t)',/)");
        // Point k's values are the k-th group of six of the copy; the points
        // whose group passes the element's C values are not printed.
        for (int32_t k = 1; k <= npts && 6 * int64_t(k - 1) + ncmp <= c; ++k) {
            FItems items{k};
            for (int32_t i = 1; i <= ncmp; ++i) items.push_back(stress_copy(6 * int64_t(k - 1) + i));
            fwrite_items(lu, "(5X,I2,1X,4(2X,E12.5))", items);
        }
    }
}

void imploc(std::string_view name, FView<double> vector, int32_t n) {
    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(5X,'Ecriture du vecteur ',A5,//)", std::string(name));
    FItems items;
    for (int32_t i = 1; i <= n; ++i) items.push_back(vector(i));
    fwrite_items(lu, "(10(1X,E12.5))", items);
}

} // namespace voran
