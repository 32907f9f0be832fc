/*
 * Decides whether the skyline matrices stay in memory as one block or are cut into blocks of whole
 * columns, and prints what was decided. Both planners compare the storage wanted with what is left
 * under alloc.matrix_limit; when it falls short, they derive a block length and let the column
 * cutter fill keb and kpb. They leave lbloc, nrec and nrect in the shared record matrix, which the
 * report routines read, so a planner has to run before a skyline report. For the other solvers the
 * reports take their figures from other records.
 */
#include "fe/skyline_plan.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/text.hpp"
#include "kernel/vocabulary.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <limits>
#include <string>

namespace voran {

namespace {

// A 128-column debug line: a blank, `text` from column 2, and from column
// `label_col` the label followed by the value in "(I11)" within 12 columns.
std::string debug_line(const std::string &text, int32_t label_col, const std::string &label, int64_t value) {
    // Both labels used in this file bring the number to the same columns: ": " from column 45 and
    // "LBLOC : " from column 39 each put the I11 value in columns 47 to 57. The label is written
    // last, so it covers any text that runs that far.
    std::string line(128, ' ');
    set_sub(line, 2, std::min<int64_t>(128, 1 + static_cast<int64_t>(text.size())), text);
    const std::string field = fixed(label + fformat1("(I11)", value), label.size() + 12);
    set_sub(line, label_col, label_col + static_cast<int64_t>(field.size()) - 1, field);
    return std::string(trim_right(line));
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647, so an oversized count does not
// turn negative.
int32_t narrowed(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The largest k <= b with keb(k) <= m.
int32_t first_needed_block(FView<int32_t> keb, int32_t b, int64_t m) {
    // The search runs down from b, so keb(1..b) must already be filled. With keb = 1, 3, 6, b = 3
    // and m = 4 it passes 6 and stops at 3, giving block 2.
    int32_t k = b;
    while (k > 1 && keb(k) > m) --k;
    return k;
}

} // namespace

// One pass over the columns: s counts the terms of the open block, m is the topmost row its
// columns reach. Block b covers columns keb(b) to keb(b + 1) - 1, so keb needs one entry more than
// there are blocks. Example: heights 1, 2, 3, 2 with lbloc 5 put columns 1 and 2 in block 1,
// because column 3 would bring the sum to 6. The result is keb = 1, 3, 5 and nbloc = 2, with
// kpb(2) = 1 since column 3 reaches row 1.
void eqbloc(FView<int64_t> kld, int32_t lbloc, int32_t &nbloc, int32_t neq, FView<int32_t> keb, FView<int32_t> kpb) {
    const int32_t max_blocks = nbloc;
    keb(1) = 1;
    kpb(1) = 1;
    int32_t b = 1;
    int64_t s = 0;
    int64_t m = 1;
    for (int32_t j = 1; j <= neq; ++j) {
        const int64_t h = kld(j + 1) - kld(j);
        // A column is not split between blocks, so one taller than lbloc is reported with its
        // number and height.
        if (h > lbloc) msg803("EQBLOC", j, narrowed(h), lbloc);
        s += h;
        if (s > lbloc) {
            if (b + 1 > max_blocks) msg802("EQBLOC", j);
            keb(b + 1) = j;
            // kpb(b) is settled before m restarts at j, since m still describes the block being
            // closed.
            kpb(b) = first_needed_block(keb, b, m);
            ++b;
            m = j;
            s = h;
        }
        // Column j holds rows j - h + 1 to j, so its top row can only lower m.
        m = std::min<int64_t>(m, j - h + 1);
    }
    kpb(b) = first_needed_block(keb, b, m);
    keb(b + 1) = neq + 1;
    nbloc = b;
}

void gesma1(int32_t ntri, int32_t ndiv, FView<int64_t> kld, FView<int32_t> keb, FView<int32_t> kpb, int32_t &nbloc) {
    // For this solver nothing is planned: nbloc, keb, kpb and the record keep their values.
    if (types::isolv == 1) return;
    const int64_t words_left = int64_t(alloc.matrix_limit) - alloc.in_use - 1;
    const int64_t needed = int64_t(ntri) * asse.nkg;
    if (esdbg.mdbg == 1) {
        wlig("l+e", " ");
        wlig("l+e", debug_line(message_text("ESPACMATRI"), 45, ": ", needed));
        wlig("l+e", debug_line(message_text("ESPMSGSPDS"), 45, ": ", words_left));
    }
    const int32_t neq = reso.neq;
    if (needed <= words_left) {
        matrix.lbloc = asse.nkg;
        nbloc = 1;
        keb(1) = 1;
        keb(2) = neq + 1;
        kpb(1) = 1;
    } else {
        // The ndiv buffers share the space left. If that is negative, lbloc is negative too and
        // the length test below catches it.
        matrix.lbloc = narrowed(words_left / ndiv);
        const int64_t r = reso.hmean;
        const int64_t shortest = r * r / 5;
        if (matrix.lbloc < shortest) {
            // The shortfall per buffer is rounded up in steps of 10000 and added to the present
            // limit. With ndiv 2, shortest 25000 and lbloc 10000 this asks for 40000 words more.
            const int64_t suggested = int64_t(ndiv) * ((shortest - matrix.lbloc) / 10000 + 1) * 10000 +
                                      alloc.matrix_limit;
            msg300("GESMA1", narrowed(suggested));
        }
        eqbloc(kld, matrix.lbloc, nbloc, neq, keb, kpb);
    }
    if (esdbg.mdbg == 1) {
        const std::string how = message_text(nbloc == 1 ? "CALCULMEMO" : "CALCULFICH") + " ,";
        wlig("l+e", debug_line(how, 39, "LBLOC : ", matrix.lbloc));
        wlig("l+e", " ");
    }
    // Each block takes whole records of ndir terms: lbloc 1000 with ndir 300 gives 4 records, and
    // so does 900, because one is added to an exact quotient as well.
    matrix.nrec = matrix.lbloc / acdir.ndir + 1;
    matrix.nrect = narrowed(int64_t(matrix.nrec) * nbloc);
}

// Follows the same plan as gesma1, but has no solver test, finds the number of buffers itself and
// writes its own message on a shortage.
void gesmat(int32_t ntri, FView<int64_t> kld, FView<int32_t> keb, FView<int32_t> kpb, int32_t &nbloc) {
    const int64_t words_left = int64_t(alloc.matrix_limit) - alloc.in_use;
    const int32_t neq = reso.neq;
    if (int64_t(ntri) * asse.nkg <= words_left) {
        matrix.lbloc = asse.nkg;
        nbloc = 1;
        keb(1) = 1;
        keb(2) = neq + 1;
        kpb(1) = 1;
    } else {
        const std::string module = modex.keyword;
        const int32_t d = (module == "MODE" || module == "FLAM" || module == "DYNI" || module == "DYNL") ? 1 : ntri;
        // Two buffers are reserved for each of the d triangles, so with d = 2 a block gets a
        // quarter of the space.
        matrix.lbloc = narrowed(words_left / (2 * d));
        const int64_t r = reso.hmean;
        const int64_t shortest = r * r / 5;
        if (matrix.lbloc < shortest) {
            // This is an increase, not a new total as in gesma1; the factor 20000 is the step of
            // 10000 for each of the two buffers.
            const int64_t amount = int64_t(d) * ((shortest - matrix.lbloc) / 10000 + 1) * 20000;
            const char *fmt = "(//,' **** Espace insuffisant dans VA pour un bon deroulement ','du calcul **** ',/,"
                              "6X,'---> augmenter LVA de',I8,' environ ...')";
            fwrite(eclav.screen, fmt, amount);
            fwrite(esexe.listing_unit, fmt, amount);
            gsterr("GESMAT", 300, 1);
        }
        eqbloc(kld, matrix.lbloc, nbloc, neq, keb, kpb);
    }
    matrix.nrec = matrix.lbloc / acdir.ndir + 1;
    matrix.nrect = narrowed(int64_t(matrix.nrec) * nbloc);
}

void carsto(int32_t nsym, int32_t complex_flag, int32_t unit, std::string_view name, int64_t count, int32_t mode) {
    if (unit == 0) return;
    double megabytes = 0.0;
    if (mode == 1) {
        // The count passed in is replaced here. With nsym 1, complex_flag 1 and nrect 40 the file
        // holds 2 * 2 * 40 = 160 records.
        count = int64_t(nsym + 1) * (complex_flag + 1) * matrix.nrect;
        megabytes = double(acdir.ndir) * acdir.iclb * alloc.per_word * 1.0e-6 * double(count);
    }
    std::string line = std::string(15, ' ') + message_text("FICHIER") + " " + fformat1("(I3)", unit) +
                       fixed(" (" + std::string(trim_right(name)) + ")", 42);
    line = fixed(line, 128);
    const int32_t last = len_trim(line);
    // Dots lead from the name to column 68, leaving one blank after the name; a text ending beyond
    // column 66 has no room for them.
    if (last <= 66)
        for (int32_t c = last + 2; c <= 68; ++c) line[c - 1] = '.';
    set_sub(line, 69, 70, " =");
    line = line.substr(0, 70) + fformat1("(I12)", count);
    line = std::string(trim_right(line)) + " " + message_text(count == 1 ? "ENREGISTRS" : "ENREGISTRP");
    wlig("l", line);
    if (mode == 1) {
        wlig("l", std::string(15, ' ') + "(" + message_text("OCCUPDISQU") + " : " + fformat1("(F8.1)", megabytes) +
                      " " + message_text("MEGAOCTETS") + ")");
        wlig("l", " ");
    }
}

void carmat(int32_t ntri, int32_t nmat, int32_t ndiv, int32_t nsym, int32_t complex_flag, int32_t unit_blocks,
            int32_t unit_factors, int32_t unit_second, int32_t unit_mass, int32_t unit_damping) {
    FArray<std::string> names(12);
    names.fill(std::string(32, ' '));
    int32_t lmax = 0;
    vocabu("TYPEMATRIC", names, 32, lmax, 12);
    const std::string module = modex.keyword;

    afflbl(3);
    aftitr("GESMATGLO", 11, 4, "-");
    afflbl(1);
    if (types::isolv == 1) {
        aftitr("METMULTIFR", 16, 1, " ");
        aftitr(types::ignd == 1 ? "AVECMETIS" : "SANSMETIS", 16, 1, " ");
        afflbl(1);
        if (types::iio == 0) {
            aftitr("MATFACMEMO", 16, 1, " ");
            afflbl(1);
            afvali("NBMOTLAMAT", narrowed(stat_fac::totspace_r), 55, 16);
        } else if (types::iio == 1) {
            aftitr("STOCKBLOCT", 16, 1, " ");
            afflbl(1);
            if (nsym == 0) {
                // In mode 1 carsto reads matrix.nrect, so the record is loaded with each file's
                // own count before the call. It still holds nrec_r afterwards.
                matrix.nrect = rec_param::nrec_i;
                carsto(nsym, 0, stofac::mfaci, names(11), 0, 1);
                matrix.nrect = rec_param::nrec_r;
                carsto(nsym, 0, stofac::mfacr, names(12), 0, 1);
            }
        }
    } else if (types::isolv == 2) {
        aftitr("METPARDISO", 16, 1, " ");
        afflbl(1);
    } else {
        aftitr("METSKYLINE", 16, 1, " ");
        afflbl(1);
        if (matrix.nbloc == 1) {
            const int32_t words = narrowed(int64_t(ntri) * matrix.lbloc);
            if (nmat == 1) {
                aftitr("UNEMATRMEM", 16, 1, " ");
                afflbl(1);
                afvali("NBMOTLAMAT", words, 55, 16);
            } else if (nmat >= 2) {
                const std::string line = std::string(15, ' ') + message_text("PLSMATMEM1") + fformat1("(I2)", nmat) + " ";
                wlig("l", std::string(trim_right(line)) + " " + message_text("PLSMATMEM2"));
                aftitr("PLSMATMEM3", 16, 1, " ");
                afflbl(1);
                afvali("PLSMATMEM4", words, 55, 16);
            }
        } else if (matrix.nbloc > 1) {
            const int32_t words = narrowed(int64_t(ndiv) * matrix.lbloc);
            aftitr("STOCKBLOCT", 16, 1, " ");
            afflbl(1);
            afvali("STOCKBLOC1", matrix.lbloc, 55, 16);
            afvali("STOCKBLOC2", ndiv, 55, 16);
            afvali("STOCKBLOC3", words, 55, 16);
            afflbl(1);
            aftitr("REPARTBLOC", 16, 1, " ");
            fwrite(esexe.listing_unit, "()");
            if (nsym == 1 && module != "DYNF") {
                afblma("BLOCMTRSUP", matrix.nbloc, 15);
                afblma("BLOCMTRINF", matrix.nbloc, 15);
            }
            if (module == "MODE") {
                afblma("BLOCMTRRIG", matrix.nbloc, 15);
                afblma("BLOCMTRMAS", matrix.nbloc, 15);
            }
            if (complex_flag == 1) {
                if (module == "LINC") {
                    afblma("BLOCMTRCPX", matrix.nbloc, 15);
                    afblma("BLOCMTRREE", matrix.nbloc, 15);
                } else if (module == "DYNF") {
                    afblma("BLOCMTCXNS", matrix.nbloc, 15);
                    afblma("BLOCMTRENS", matrix.nbloc, 15);
                }
                wlig("l", " ");
                aftitr("MSGFACPLX1", 16, 1, " ");
                aftitr("MSGFACPLX2", 16, 1, " ");
            }
            wlig("l", " ");
            // Units equal to 0 print nothing, so the files are passed without testing which exist;
            // the module keyword selects only the name shown.
            carsto(nsym, 0, unit_blocks, names(module == "FLAM" ? 6 : module == "DYNF" ? 8 : 1), 0, 1);
            // The flag 1 doubles the record count for these two modules, whatever complex_flag
            // says.
            if (module == "LINC" || module == "DYNF")
                carsto(nsym, 1, unit_second, names(7), 0, 1);
            else
                carsto(nsym, 0, unit_second,
                       names(module == "FLAM" ? 5 : (module == "DTLI" || module == "NAPP") ? 10 : 1), 0, 1);
            carsto(nsym, 0, unit_mass, names(3), 0, 1);
            carsto(nsym, 0, unit_damping, names(4), 0, 1);
            // The factors get a line only when they have a file of their own; otherwise the
            // blocks' file would be listed twice.
            if (unit_factors > 0 && unit_factors != unit_blocks)
                carsto(nsym, 0, unit_factors, names(module == "DYNF" ? 9 : 2), 0, 1);
        }
    }

    if (int64_t(fint.unit) + fint.unit2 + fint.nrect == 0) return;
    FArray<std::string> kinds(3);
    kinds.fill(std::string(32, ' '));
    vocabu("TYPEINTEGR", kinds, 32, lmax, 3);
    afflbl(2);
    aftitr("GESPINTCAL", 11, 4, "-");
    afflbl(1);
    if (fint.unit != 0) {
        if (fint.nrect == 0) return;
        // Mode 0 prints the count given here and leaves out the disk usage, which carsto works out
        // only from record matrix.
        carsto(nsym, 0, fint.unit, kinds(1), fint.nrect, 0);
    }
    if (fint.unit2 != 0 && fint.nrect != 0) carsto(nsym, 0, fint.unit2, kinds(module == "MODE" ? 2 : 3), fint.nrect, 0);
}

} // namespace voran
