// Nodal solution print, pivot report and the head of the sequential results
// file.
#include "fe/nodal_print.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/fatal.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace voran {

namespace {

// Value of degree of freedom j: the solution, the prescribed value or 0,
// and 0 for a degree of freedom of no active element.
double dof_value(int32_t j, FView<double> vdimp, FView<int32_t> kneq, FView<double> u, bool round4) {
    const int32_t k = kneq(j);
    double v = 0.0;
    // Rounding to 4 bytes and back makes the listing show the value at the precision of the
    // results file.
    if (k > 0)
        v = round4 ? static_cast<double>(to_real4(u(k))) : u(k);
    else if (k < 0)
        v = vdimp(-k);
    // This test comes last so that it also overrides a prescribed value. The bounds are checked
    // before the entry is read, so a degree of freedom outside the array keeps its value.
    const auto &kdlei = model::kdlei;
    if (kdlei.allocated() && j >= kdlei.lower() && j <= kdlei.upper() && kdlei(j) == 1) v = 0.0;
    return v;
}

void write_resu(const BigEndianWriter &w) { resu_record(w.bytes()); }

} // namespace

float to_real4(double v) {
    // Every NaN becomes the same quiet NaN, whatever its sign or payload.
    if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
    // Beyond the largest 4-byte value plus half its last unit the nearest
    // 4-byte value is infinite.
    if (std::fabs(v) >= 3.4028235677973366e38) return std::copysign(std::numeric_limits<float>::infinity(), v);
    return static_cast<float>(v);
}

// Selects the nodes first, then chooses one layout for all of them: one node a line when their
// numbers of degrees of freedom differ from NDLN, several nodes a line otherwise.
void prsol(FView<int32_t> kdlnc, FView<double> vdimp, FView<int32_t> kneq, FView<double> u, FView<int32_t> kimso,
           FView<int32_t> work) {
    if (impr.impsol == 0) return;
    const int32_t nnt = codl.nnt, ndln = codl.ndln;
    const int32_t lu = esexe.listing_unit;
    int32_t f = 0;
    // f ends as the number of selected nodes, so work needs room for up to NNT entries.
    for (int32_t n = 1; n <= nnt; ++n)
        if (kimso(n) == 1) work(++f) = n;
    bool mixed = false;
    for (int32_t i = 1; i <= f; ++i) {
        const int32_t n = work(i);
        // kdlnc(n) is the number of the last degree of freedom before node n: with kdlnc(4) = 6
        // and kdlnc(5) = 8, node 4 owns 7 and 8. Only selected nodes can make the print mixed.
        if (kdlnc(n + 1) - kdlnc(n) != ndln) mixed = true;
    }
    if (mixed) {
        aftipa(6);
        for (int32_t i = 1; i <= f; ++i) {
            const int32_t n = work(i);
            FItems items{FItem(n)};
            for (int32_t j = kdlnc(n) + 1; j <= kdlnc(n + 1); ++j) items.emplace_back(dof_value(j, vdimp, kneq, u, false));
            fwrite_items(lu, "(1P,5X,I7,4X,7(E14.6E3,3X))", items);
        }
        return;
    }
    aftipa(ndln);
    // The nodes per line must agree with the repeat count in the format chosen below. With NDLN =
    // 2 and five nodes the lines hold nodes 1-2, 3-4 and 5 of the selection.
    const int32_t g = ndln == 1 ? 3 : (ndln <= 3 ? 2 : 1);
    const char *fmt = ndln == 1   ? "(1P,3(4X,I7,2X,E13.5,4X))"
                      : ndln == 2 ? "(1P,2(5X,I7,4X,E14.6E3,3X,E14.6E3,6X))"
                      : ndln == 3 ? "(1P,2(5X,I7,3(2X,E14.6E3),2X))"
                                  : "(1P,5X,I7,4X,7(E14.6E3,3X))";
    for (int32_t first = 1; first <= f; first += g) {
        FItems items;
        for (int32_t i = first; i <= std::min(f, first + g - 1); ++i) {
            const int32_t n = work(i);
            items.emplace_back(n);
            for (int32_t j = kdlnc(n) + 1; j <= kdlnc(n + 1); ++j) items.emplace_back(dof_value(j, vdimp, kneq, u, true));
        }
        fwrite_items(lu, fmt, items);
    }
}

void prpvts(FView<double> pivots) {
    const int32_t neq = reso.neq;
    const int32_t lu = esexe.listing_unit;
    if (esexe.mexe > 1) {
        fwrite(lu, "(//,10X,'PIVOTS DE LA MATRICE GLOBALE',/)");
        FItems items;
        for (int32_t i = 1; i <= neq; ++i) items.emplace_back(pivots(i));
        fwrite_items(lu, "(1P,5X,10E12.5)", items);
    }
    // The comparisons accept equality, so among equal minima the last equation is reported.
    // Equation 0 means that no pivot was at or below 1e38, as when NEQ is 0.
    double minabs = 1e38, minval = 1e38;
    int32_t eqabs = 0, eqval = 0;
    for (int32_t i = 1; i <= neq; ++i) {
        const double p = pivots(i);
        if (std::fabs(p) <= minabs) {
            minabs = std::fabs(p);
            eqabs = i;
        }
        if (p <= minval) {
            minval = p;
            eqval = i;
        }
    }
    // The determinant is the product of the pivots, kept as mant times 10**expo so that a long
    // product does not leave the range of a double. Pivots 1e6 and 1e6 give 1e12, stored as 100
    // and 10; a single pivot 1e-12 gives 0.01 and -10.
    double mant = 1.0;
    int32_t expo = 0;
    for (int32_t i = 1; i <= neq; ++i) {
        mant *= pivots(i);
        if (std::fabs(mant) >= 1e10) {
            mant /= 1e10;
            expo += 10;
        } else {
            // A zero mantissa cannot be scaled up: the determinant is 0.
            while (mant != 0.0 && std::fabs(mant) <= 1e-10) {
                mant *= 1e10;
                expo -= 10;
            }
        }
    }
    const auto edit = [](double v) { return fformat1("(1P,1D12.5)", v); };
    fwrite(lu, "(A)", std::string(15, ' ') + "PIVOT MINIMUM VALEUR ABSOLUE= " + edit(minabs) + " EQUATION:" +
                          std::to_string(eqabs));
    fwrite(lu, "(A)", std::string(29, ' ') + "VALEUR ALGEBRIQUE= " + edit(minval) + " EQUATION:" + std::to_string(eqval));
    fwrite(lu, "(A)", std::string(29, ' ') + "DETERMINANT= " + edit(mant) + " *10**" + std::to_string(expo));
}

void resu_record(const std::vector<unsigned char> &bytes) {
    if (io_write_record(fresu.unit, bytes) == IO_OK) return;
    // A unit without a file name is reported as a scratch file.
    const std::string name = io_file_name(fresu.unit);
    fortio_fatal("cannot write on unit " + std::to_string(fresu.unit) +
                 (name.empty() ? std::string(" (a scratch file)") : " (" + name + ")"));
}

void resu_int_record(int32_t value) {
    BigEndianWriter w;
    w.put_i4(value);
    write_resu(w);
}

// Times keep about seven significant digits, so two close steps may be stored with the same time.
void resu_time_record(double value) {
    BigEndianWriter w;
    w.put_r4(to_real4(value));
    write_resu(w);
}

void resu_real_record(FView<double> values, int32_t count) {
    BigEndianWriter w;
    for (int32_t i = 1; i <= count; ++i) w.put_r4(to_real4(values(i)));
    write_resu(w);
}

namespace {

// The count record is written even when it is 0, which tells a reader that no values record
// follows.
void label_and_count(std::string_view type, std::string_view name, int32_t count) {
    BigEndianWriter w;
    w.put_text(type, 10);
    w.put_text(name, 30);
    write_resu(w);
    resu_int_record(count);
}

} // namespace

void resu_int_table(std::string_view name, FView<int32_t> values, int32_t count) {
    label_and_count("INT*4", name, count);
    if (count <= 0) return;
    BigEndianWriter w;
    for (int32_t i = 1; i <= count; ++i) w.put_i4(values(i));
    write_resu(w);
}

void resu_real_table(std::string_view name, FView<double> values, int32_t count, bool flush_tiny) {
    label_and_count("REAL*4", name, count);
    if (count <= 0) return;
    BigEndianWriter w;
    for (int32_t i = 1; i <= count; ++i) {
        const double v = values(i);
        // The threshold lies above the smallest normal 4-byte real, about 1.18e-38, so flushing
        // leaves no subnormal values in the file. A NaN fails the comparison and is stored as NaN.
        w.put_r4(flush_tiny && std::fabs(v) < 1e-37 ? 0.0f : to_real4(v));
    }
    write_resu(w);
}

// Four fixed records and three tables of three records make the 13; a table with no entries has
// one record less.
void sores1(std::string_view keyword, FView<int32_t> kprop, FView<double> vprop, FView<int32_t> kdlnc) {
    if (fadres.ipresu != 1) return;
    const std::string build = nompr.build_type();
    // Both names are compared at 11 characters, so the shorter one carries two trailing blanks.
    const bool dated = build == "RECHERCHE  " || build == "INTEGRATION";
    std::string title = nompr.program() + "xxx" + nompr.version() + nompr.date() + " ";
    // Either branch adds exactly 30 characters, the date text being padded and then cut, so the
    // title length does not depend on the build type.
    title += dated ? (datexe.text + std::string(30, ' ')).substr(0, 30) : std::string(30, ' ');
    BigEndianWriter w;
    w.put_text(title, 80);
    w.put_text(keyword, 4);
    w.put_text(etumo.study(), 5);
    w.put_text(etumo.model(), 5);
    write_resu(w);
    // The writer is reused, so it is emptied after each record to keep earlier bytes out of the
    // next one.
    w.clear();
    w.put_text("", 80);
    write_resu(w);
    w.clear();
    for (int32_t v : {codl.ndim, codl.nnt, codl.ndlt, elem.nelt, elem.ngrpe, cont.nsig}) w.put_i4(v);
    write_resu(w);
    w.clear();
    for (int32_t v : {elem.ncg, elem.ncm, elem.nprel}) w.put_i4(v);
    write_resu(w);
    resu_int_table("KPROP", kprop, elem.ncg * elem.ngrpe);
    resu_real_table("VPROP", vprop, (elem.ncm + elem.nprel) * elem.ngrpe);
    // The pointer array has one entry more than there are nodes, which closes the range of the
    // last node.
    resu_int_table("KDLNC", kdlnc, codl.nnt + 1);
}

// Entry i of flags belongs to step i - 1. With n = 4 and flags 1, 0, 1, 0, 1 the records are 5,
// the five flags, then 3, the number of positive flags.
void sores2(int32_t n, FView<int32_t> flags) {
    if (fadres.ipresu != 1) return;
    resu_int_record(n + 1);
    BigEndianWriter w;
    int32_t stored = 0;
    for (int32_t i = 1; i <= n + 1; ++i) {
        w.put_i4(flags(i));
        if (flags(i) > 0) ++stored;
    }
    write_resu(w);
    resu_int_record(stored);
}

} // namespace voran
