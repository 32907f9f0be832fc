// Reading the direct-access results file back: the verification scan, the
// result-set finder, the record readers and the two scatters.
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "output/results_file.hpp"
#include "records/model.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace voran {

namespace {

// Ends the run with the message in French and English. The scan and the finder do not come here:
// they take a failed header read as the end of their walk.
[[noreturn]] void read_failed(int32_t unit, int64_t record, int status) {
    const std::string where = " (unit " + std::to_string(unit) + ", record " + std::to_string(record) +
                              ", status " + std::to_string(status) + ")";
    stop_at_once({" STOP : fichier resultats .rsv4, echec de lecture" + where,
                  " STOP : results file .rsv4, read failed" + where});
}

// Next header of a walk; false when the chain cannot go on.  A KTAB(3)
// below 1 (a damaged file) ends the walk as the end of the file would: it
// would otherwise stay on the same record or move backwards.
bool next_header(int32_t record, const ResultsHeader &h, int32_t &next) {
    const int32_t step = h.ktab(3);
    // A step of at least 1 makes the record number grow at each header, so a walk cannot loop. The
    // upper bound is tested by subtraction, before the addition that could overflow.
    if (step < 1 || record > INT32_MAX - step) return false;
    next = record + step;
    return true;
}

// Mirror of write_part in the record layer, and it must split the values the same way. With 600
// values, 250 to a record, from record 10 on, it reads 1-250, 251-500 and 501-600 from records 10,
// 11 and 12 and returns 13 in `next`.
template <class T>
void read_part(int32_t unit, int32_t first, FView<T> values, int32_t n, int32_t per_record, int32_t &next) {
    const int32_t per = per_record > 0 ? per_record : 250;
    next = first;
    std::array<unsigned char, 1000> bytes{};
    auto read_one = [&](int32_t record, int32_t lo, int32_t count) {
        const std::size_t nbytes = static_cast<std::size_t>(count) * 4;
        // The buffer holds one record of 1000 bytes, that is 250 values. A larger part stops the
        // run here, before the read could write past the buffer.
        if (nbytes > bytes.size()) read_failed(unit, record, IO_ERROR);
        const int status = io_read_direct(unit, record, bytes.data(), nbytes);
        if (status != IO_OK) read_failed(unit, record, status);
        BigEndianReader r(bytes.data(), nbytes, unit);
        for (int32_t i = 0; i < count; ++i) {
            if constexpr (std::is_same_v<T, float>)
                r.get_r4(values(lo + i));
            else
                r.get_i4(values(lo + i));
        }
    };
    // A count of 0 or below still reads zero bytes of one record and steps past it, as the writer
    // gives an empty part its own record.
    if (n <= per) {
        read_one(next, 1, std::max(n, 0));
        ++next;
        return;
    }
    for (int32_t k = 0; k <= (n - 1) / per; ++k) {
        const int32_t lo = per * k + 1;
        const int32_t hi = std::min(n, per * (k + 1));
        read_one(next, lo, hi - lo + 1);
        ++next;
    }
}

} // namespace

// Walks the header chain from record 1 and lists one line per header; data records are stepped
// over, not read. The walk ends at the first header read that does not return IO_OK.
void verlec() {
    if (fadres.iverfc != 2 && fadres.iverfc != 3) return;
    static const std::array<std::string, 4> titre = {"   FICHIER      ", "     ENTITE     ", "       TABLE    ",
                                                     "   xxxxxxxxx    "};
    int32_t cursor = 1;
    wlig("l", " ");
    wlig("l", " ");
    wlig("l+e", " ");
    wlig("l+e", " VERIFICATION .rsv4 par balayage des en-tetes :");
    wlig("l+e", " ");
    ResultsHeader h;
    while (read_results_header(fadres.unit, cursor, h) == IO_OK) {
        const int32_t kind = h.ktab(1);
        if (kind >= 1 && kind <= 3) {
            std::string line = fformat1("(10X,A,1X,A,I5)", titre[static_cast<std::size_t>(kind - 1)], "enreg. No", cursor);
            // An entity is identified by its set type in CTAB(1). File and table headers hold a
            // constant or a block kind there, so their CTAB(2), the keyword or the title, is shown
            // instead.
            const std::string &text = kind == 2 ? h.ctab(1) : h.ctab(2);
            // The formatted part is 10 + 16 + 1 + 9 + 5 = 41 characters wide; with 3 blanks and 36
            // characters of text the line comes to 80.
            line = fixed(line, 41) + "   " + fixed(text, 36);
            wlig("l+e", line);
        } else {
            wlig("l+e", fformat1("(10X,A,1X,A,I5)", titre[3], "enreg. No", cursor));
            wlig("l+e", "             Type d'en-tete non reconnu");
        }
        int32_t next = 0;
        if (!next_header(cursor, h, next)) {
            // A damaged chain ends the scan on this record.
            ++cursor;
            break;
        }
        cursor = next;
    }
    // The cursor stands on the record that could not be read, so the last one is just before it.
    // If the last header is at record 5 with KTAB(3) = 3, the read at 8 fails and the total is 7,
    // data records included.
    cursor = cursor - 1;
    fadres.next_rec = cursor;
    wlig("l+e", " ");
    wlig("l+e", fformat1("(A,I6,A)", " FIN du fichier, ", cursor, " enregistrements lus"));
    wlig("l+e", " ");
}

void lecdfr(int32_t unit, std::string &keyword, int32_t &number, int32_t &record, int32_t &last_record,
            int32_t &count, int32_t &mode) {
    static const std::array<std::string_view, 7> typent = {"LoadingCase", "Increment",     "TimeStep", "EigenVector",
                                                           "BucklingLoad", "FrequencyStep", "Fourier"};
    int32_t start = 1;
    if (mode < 0) {
        // Only a negative mode uses `record` as input; the other modes start at record 1 and use
        // it for the result alone.
        start = record;
        mode = 1;
    }
    count = 0;
    // Saved because `number` is also an output.
    const int32_t wanted = number;
    int32_t r = start;
    ResultsHeader h;
    while (read_results_header(unit, r, h) == IO_OK) {
        if (h.ktab(1) == 1) {
            // Each file header met replaces the keyword. A search begun further on may meet none
            // and then leaves the caller's text as it was.
            keyword = h.ctab(2).substr(0, 4);
        } else if (h.ktab(1) == 2) {
            const std::string_view type = trim_right(h.ctab(1));
            // The type test is needed because the property records are headers of kind 2 as well:
            // the KTAB(4) of "Characteristics" is a count of integers and could equal the wanted
            // number.
            const bool known = std::find(typent.begin(), typent.end(), type) != typent.end();
            if (known) {
                // Mode 0 does not stop at a match: each known set overwrites the one before, so
                // the last remains and `count` ends as the number of sets met.
                if (mode == 0) {
                    number = h.ktab(4);
                    record = r;
                    ++count;
                } else if (h.ktab(4) == wanted) {
                    number = h.ktab(4);
                    record = r;
                    ++count;
                    // This return skips the assignment of `last_record`, which is set when the
                    // walk runs to its end.
                    return;
                }
            }
        }
        int32_t next = 0;
        if (!next_header(r, h, next)) {
            // A damaged chain ends the walk as the end of the file does.
            ++r;
            break;
        }
        r = next;
    }
    last_record = r - 1;
    if (count == 0) {
        if (mode == 0) msg400("LECDFR", unit, 3);
        msg417("LECDFR", wanted);
    }
}

void lectsp(FView<float> values, int32_t n, int32_t record, int32_t unit) {
    int32_t next = 0;
    // A request above 250 values is cut to one record, and the following record number is dropped.
    read_part(unit, record, values, std::min(n, 250), 250, next);
}

void lecrea(int32_t unit, int32_t first, FView<float> values, int32_t n, int32_t per_record, int32_t &next) {
    read_part(unit, first, values, n, per_record, next);
}

void lecint(int32_t unit, int32_t first, FView<int32_t> values, int32_t n, int32_t per_record, int32_t &next) {
    read_part(unit, first, values, n, per_record, next);
}

// Runs of the block follow the order of the group's elements, not their numbers. With stride 12, h
// = 12 and group elements 2 and 5, block values 1-12 go to positions 13-24 and 13-24 to positions
// 49-60. When h is below the stride, the rest of each element's row keeps its values.
void ranebg(FView<float> block, FView<double> element_values, FView<int32_t> kpgre, int32_t elements,
            int32_t points, int32_t components, int32_t stride, int32_t group) {
    const int64_t h = int64_t{points} * components;
    int64_t k = 0;
    const int64_t nelt = elem.nelt;
    // The block holds `elements` runs: further elements of the group keep
    // their values.
    for (int64_t i = 1; i <= nelt && k < elements; ++i) {
        if (kpgre(i) != group) continue;
        for (int64_t j = 1; j <= h; ++j) element_values(stride * (i - 1) + j) = static_cast<double>(block(h * k + j));
        ++k;
    }
}

void rannbg(FView<float> block, FView<double> nodal_values, FView<int32_t> knte, FView<int32_t> kpnte,
            FView<int32_t> kpgre, FView<int32_t> work, int32_t &count, int32_t nelt, int32_t nnt, int32_t group) {
    // `work` first serves as a flag per node, so a node shared by several elements of the group is
    // counted once.
    for (int32_t n = 1; n <= nnt; ++n) work(n) = 0;
    for (int32_t e = 1; e <= nelt; ++e) {
        if (kpgre(e) != group) continue;
        // The nodes of element e end just before the start of the next one, so kpnte needs nelt +
        // 1 entries.
        for (int32_t p = kpnte(e); p < kpnte(e + 1); ++p)
            if (knte(p) > 0) work(knte(p)) = 1;
    }
    // The flags are packed into the node list in the same array. This works because `count` never
    // passes n, so no flag is overwritten before it is read. Flags on nodes 2, 5 and 6 give the
    // list 2, 5, 6 in ascending order, the order in which the block's values are taken.
    count = 0;
    for (int32_t n = 1; n <= nnt; ++n)
        if (work(n) != 0) work(++count) = n;
    for (int32_t k = 1; k <= count; ++k) nodal_values(work(k)) = static_cast<double>(block(k));
}

} // namespace voran
