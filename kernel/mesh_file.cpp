/*
 * Writes the current mesh to its binary file once the data have been read, and guards the reading
 * of such a file against counts it cannot hold. macrit opens the file and hands the model's arrays
 * to masave, which checks them, writes the title record, leaves the other records to
 * write_mesh_records and closes the file. The functions share the unit in cmail1, which must be
 * open before masave or refuse_short_mesh_file is called.
 */
#include "kernel/mesh_file.hpp"

#include "kernel/clock.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace voran {

namespace {

[[noreturn]] void inconsistent_mesh(const std::string &what) {
    stop_at_once({" STOP in MASAVE : maillage incoherent, " + what, " STOP in MASAVE : inconsistent mesh, " + what});
}

// True when a(1 .. n) exists.
template <class T> bool holds(const FArray<T> &a, int64_t n) { return n <= 0 || (a.lower() <= 1 && a.upper() >= n); }

} // namespace

void masave(int32_t ndim, const FArray<double> &coordinates, int32_t nnt, const FArray<int32_t> &knte,
            const FArray<int32_t> &kpnte, const FArray<std::string> &ktype, int32_t nelt,
            const FArray<int32_t> &kpgre, int32_t ngrpe) {
    // This comes before the count checks, so a mesh without nodes never stops the run, whatever
    // the other arguments hold.
    if (nnt < 1) {
        ficraz(cmail1.unit);
        return;
    }

    // Nothing is read past the arrays: the counts must match what they hold.
    // With no element the connectivity is empty and starts at 1.
    const int64_t ncoor = int64_t{ndim} * nnt;
    // The product is formed in 64 bits so that large counts cannot wrap. ndim is tested by itself
    // because a negative product would pass holds, which accepts any n <= 0.
    if (ndim < 1 || !holds(coordinates, ncoor)) inconsistent_mesh("NDIM x NNT");
    if (nelt < 0 || !holds(ktype, nelt) || !holds(kpgre, nelt)) inconsistent_mesh("NELT");
    const bool has_pointers = holds(kpnte, int64_t{nelt} + 1);
    if (nelt > 0 && !has_pointers) inconsistent_mesh("KPNTE");
    // The last pointer is one past the end of the connectivity: elements of 3 and 4 nodes have
    // pointers 1, 4, 8, giving 7 entries. It is read only when the array is known to reach that
    // far.
    const int64_t nconn = has_pointers ? int64_t{kpnte(int64_t{nelt} + 1)} - 1 : 0;
    if (nconn < 0 || !holds(knte, nconn)) inconsistent_mesh("KNTE");

    DateRecord date;
    float t = 0.0f, s = 0.0f;
    sddate("XXXX", date, t, s);
    // The format yields 12 columns of date, 5 blanks and 8 columns of time, 25 in all, padded to
    // the 28 that the header reserves.
    const std::string when = fixed(fformat1("(I3,'/',I3,'/',I4,5X,I2,':',I2,':',I2)", date.day, date.month, date.year,
                                            date.hour, date.minute, date.second),
                                   28);
    // Must be set before header1 is built, because the header takes its state word from cmail2.
    cmail2.text = "DONE" + when;
    const std::string header1 = fixed("VORAN-GRMT " + sub(nompr.text, 7, 19) + " " + cmail2.state() + " " + when, 80);
    const std::string blank80(80, ' ');

    const int32_t unit = cmail1.unit;
    io_rewind(unit);
    BigEndianWriter w;

    w.put_text(etumo.study(), 5);
    w.put_text(nompr.text, 5);
    w.put_text(header1, 80);
    w.put_text(blank80, 80);
    w.put_text(blank80, 80);
    io_write_record(unit, w.bytes());

    write_mesh_records(unit, nnt, ndim, coordinates, nelt, ngrpe, kpnte, knte, ktype, kpgre);

    // Passes cmail1.unit and not the local copy, so that the shared record is the one reset.
    ficclo(cmail1.unit);
}

void refuse_short_mesh_file(std::string_view routine, int64_t bytes) {
    if (forma.value != 0) return;
    int64_t place = 0;
    std::error_code error;
    const auto size = std::filesystem::file_size(io_file_name(cmail1.unit), error);
    // A size or position that cannot be obtained is treated like a file that is too short.
    // Otherwise, a file of 1000 bytes read up to byte 260 has 740 left, and a request for 800 is
    // refused.
    if (error || io_tell(cmail1.unit, place) != IO_OK) msg400(routine, cmail1.unit, 1);
    if (static_cast<int64_t>(size) - place < bytes) msg400(routine, cmail1.unit, 1);
}

void macrit() {
    if (datafo.value != 0) return;
    // Opened even when there are no nodes, since masave needs the unit to delete the file.
    ficouv("mail", cmail1.unit);
    const bool has_nodes = codl.nnt >= 1;
    masave(codl.ndim, model::vcorg, codl.nnt, model::knte, model::kpnte, model::ktype, elem.nelt, model::kpgre,
           elem.ngrpe);
    // With no node the file was deleted: there is nothing to announce.
    if (!has_nodes) return;

    FArray<std::string> lines(1);
    lines(1) = std::string(128, ' ');
    int32_t lmax = 0;
    vocabu("MSGFIMAIL", lines, 128, lmax, 1);
    const std::string text = lines(1).substr(0, static_cast<std::size_t>(std::clamp(lmax, 0, 128)));
    // The stars span the 10 blanks of indentation plus the text: a text of 30 characters gets
    // lines of 40.
    const std::string stars(10 + text.size(), '*');
    io_write_line(eclav.screen, "");
    wlig("e", stars);
    wlig("e", std::string(10, ' ') + text);
    wlig("e", stars);
}

} // namespace voran
