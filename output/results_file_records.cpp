// The record layer of the direct-access results file, its text copy, the
// file header with the two property records, and the result-set headers.
#include "output/results_file.hpp"

#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace voran {

namespace {

// Both record layouts fill this size: 250 values of 4 bytes, or a header of 100 x 4 + 100 x 4 + 4
// x 50 bytes.
constexpr int32_t kRecordBytes = 1000;

// A write or read of the results file that fails has no recovery.
[[noreturn]] void results_io_failed(std::string_view what, int32_t unit, int64_t record, int status) {
    const std::string where = " (unit " + std::to_string(unit) + ", record " + std::to_string(record) +
                              ", status " + std::to_string(status) + ")";
    stop_at_once({" STOP : fichier resultats .rsv4, echec " + std::string(what == "write" ? "d'ecriture" : "de lecture") +
                      where,
                  " STOP : results file .rsv4, " + std::string(what) + " failed" + where});
}

// All record writes of this layer pass through here, so none of them returns after a failure. A
// short record is handed over with its own length; no padding is added at this level.
void put_record(int32_t unit, int32_t record, const BigEndianWriter &w) {
    const auto &b = w.bytes();
    const int status = io_write_direct(unit, record, b.data(), b.size());
    if (status != IO_OK) results_io_failed("write", unit, record, status);
}

// One record of at most `per_record` values, count n.
template <class T> void write_values_record(int32_t unit, int32_t record, const T *values, int32_t n) {
    // n must stay within one record, 250 values. With n = 0 the loop does not run and `values` is
    // not touched, which lets callers pass a null pointer.
    BigEndianWriter w;
    w.bytes().reserve(static_cast<std::size_t>(std::max(n, 0)) * 4);
    for (int32_t i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<T, float>)
            w.put_r4(values[i]);
        else
            w.put_i4(values[i]);
    }
    put_record(unit, record, w);
}

// Splits the values over consecutive records: 600 values from record 10 on, 250 to a record, fill
// 10, 11 and 12, and `next` returns 13. The shared cursor is not moved here; callers store `next`
// in it themselves.
template <class T>
void write_part(int32_t unit, int32_t first, FView<T> values, int32_t n, int32_t per_record, int32_t &next) {
    next = first;
    const int32_t per = per_record > 0 ? per_record : 250;
    if (n <= per) {
        // An empty part has no first value to take the address of, hence the null pointer. It
        // still uses up a record, and the record counts in the headers, such as (n - 1) / 250 + 2,
        // rely on that.
        write_values_record(unit, next, n > 0 ? &values(1) : static_cast<const T *>(nullptr), std::max(n, 0));
        ++next;
        return;
    }
    for (int32_t k = 0; k <= (n - 1) / per; ++k) {
        const int32_t lo = per * k + 1;
        // The last part is cut at n: for 600 values and k = 2 it runs from 501 to min(600, 750) =
        // 600, which is 100 values.
        const int32_t hi = std::min(n, per * (k + 1));
        write_values_record(unit, next, &values(lo), hi - lo + 1);
        ++next;
    }
}

} // namespace

void inik(FView<int32_t> ktab, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) ktab(i) = 0;
}

void iniv(FView<float> vtab, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) vtab(i) = 0.0f;
}

void inic(FView<std::string> ctab, int32_t n, int32_t l) {
    for (int32_t i = 1; i <= n; ++i) {
        std::string &t = ctab(i);
        const auto k = static_cast<std::size_t>(std::max(l, 0));
        // The text must reach l characters before the fill, or the fill would run past its end. A
        // longer text keeps its characters beyond l.
        if (t.size() < k) t.resize(k, ' ');
        std::fill(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(k), ' ');
    }
}

// The counts must not exceed the sizes of the three arrays; a ResultsHeader is cleared with 100,
// 100, 4 and 50.
void inihead(FArray<int32_t> &ktab, FArray<float> &vtab, FArray<std::string> &ctab, int32_t nk, int32_t nv,
             int32_t nc, int32_t lc) {
    inik(ktab.view(), nk);
    iniv(vtab.view(), nv);
    inic(ctab.view(), nc, lc);
}

// Writes at the record given and leaves the shared cursor alone, as ecrien does for integers.
void ecrisp(FView<float> values, int32_t n, int32_t record, int32_t unit) {
    write_values_record(unit, record, n > 0 ? &values(1) : static_cast<const float *>(nullptr), std::max(n, 0));
}

void ecrien(FView<int32_t> values, int32_t n, int32_t record, int32_t unit) {
    write_values_record(unit, record, n > 0 ? &values(1) : static_cast<const int32_t *>(nullptr), std::max(n, 0));
}

void ecrrea(int32_t unit, int32_t first, FView<float> values, int32_t n, int32_t per_record, int32_t &next) {
    write_part(unit, first, values, n, per_record, next);
}

void ecrint(int32_t unit, int32_t first, FView<int32_t> values, int32_t n, int32_t per_record, int32_t &next) {
    write_part(unit, first, values, n, per_record, next);
}

void gepsil(FView<float> values, int32_t n) {
    // An empty list returns before any value is read.
    if (n < 1) return;
    // Both constants are single-precision values, widened.
    double m = static_cast<double>(1.0e-30f);
    for (int32_t i = 1; i <= n; ++i) m = std::max(m, std::fabs(static_cast<double>(values(i))));
    // With a largest magnitude of 2.0e5 the threshold is about 2.0e-3: 1.5e-3 becomes 0 and 3.0e-3
    // stays. For a list of zeros the floor gives about 1.0e-38, below the smallest normal
    // single-precision number, which is why the product is formed in double precision.
    const double t = m * static_cast<double>(1.0e-8f);
    for (int32_t i = 1; i <= n; ++i)
        if (std::fabs(static_cast<double>(values(i))) <= t) values(i) = 0.0f;
}

// The order and widths of the three loops are the file layout; read_results_header must repeat
// them exactly.
void write_results_header(int32_t unit, int32_t record, const ResultsHeader &h) {
    BigEndianWriter w;
    w.bytes().reserve(kRecordBytes);
    for (int32_t i = 1; i <= 100; ++i) w.put_i4(h.ktab(i));
    for (int32_t i = 1; i <= 100; ++i) w.put_r4(h.vtab(i));
    for (int32_t i = 1; i <= 4; ++i) w.put_text(h.ctab(i), 50);
    put_record(unit, record, w);
}

int read_results_header(int32_t unit, int32_t record, ResultsHeader &h) {
    unsigned char bytes[kRecordBytes];
    const int status = io_read_direct(unit, record, bytes, kRecordBytes);
    // The status goes back to the caller instead of stopping the run, since walks along the header
    // chain end by reading past the last record. The header passed in is still unchanged at this
    // point.
    if (status != IO_OK) return status;
    BigEndianReader r(bytes, kRecordBytes, unit);
    for (int32_t i = 1; i <= 100; ++i) r.get_i4(h.ktab(i));
    for (int32_t i = 1; i <= 100; ++i) r.get_r4(h.vtab(i));
    for (int32_t i = 1; i <= 4; ++i) r.get_text(h.ctab(i), 50);
    return IO_OK;
}

// The switch works as two choices: 1 and 3 turn the text copy on, 2 and 3 the scan in verlec, so 3
// does both.
bool results_copy_on() { return fadres.iverfc == 1 || fadres.iverfc == 3; }

namespace {

FItems int_items(const FArray<int32_t> &a, int32_t n) {
    FItems items;
    items.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 1; i <= n; ++i) items.emplace_back(a(i));
    return items;
}

FItems real_items(const FArray<float> &a, int32_t n) {
    FItems items;
    items.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 1; i <= n; ++i) items.emplace_back(a(i));
    return items;
}

FItems text_items(const FArray<std::string> &a) {
    FItems items;
    // Each text is brought to 50 characters, so that the four "(A50)" lines have the same width.
    for (int32_t i = 1; i <= 4; ++i) items.emplace_back(fixed(a(i), 50));
    return items;
}

} // namespace

void copy_results_header(const ResultsHeader &h, std::string_view vtab_format) {
    if (!results_copy_on()) return;
    // Each format is reused until its items run out: 100 integers at 20 to a line take 5 lines,
    // 100 reals at 10 to a line take 10, and the texts take 4.
    fwrite_items(fadres.copy_unit, "(20I6)", int_items(h.ktab, 100));
    fwrite_items(fadres.copy_unit, vtab_format, real_items(h.vtab, 100));
    fwrite_items(fadres.copy_unit, "(A50)", text_items(h.ctab));
}

namespace {

void copy_ints(FView<int32_t> values, int32_t n, std::string_view format) {
    FItems items;
    // A negative count would turn into a huge unsigned size in the reservation, so it is raised to
    // 0.
    items.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int32_t i = 1; i <= n; ++i) items.emplace_back(values(i));
    fwrite_items(fadres.copy_unit, format, items);
}

void copy_reals(FView<float> values, int32_t n) {
    FItems items;
    items.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int32_t i = 1; i <= n; ++i) items.emplace_back(values(i));
    fwrite_items(fadres.copy_unit, "(10E13.5)", items);
}

// Set by headfi: the module that heads the file.
std::string heading_module;

} // namespace

const std::string &results_file_module() { return heading_module; }

// Puts the module name back to the state before the first headfi of a run, so results_file_module
// returns an empty text again.
void fresh_results_file_records() { heading_module.clear(); }

// Starts the file anew: it empties the file, writes the header at record 1, then lets ecprop and
// ecproc append at the cursor. It must come before the other writers of a module, whose records
// the truncation would remove.
void headfi(int32_t identifier, std::string_view keyword, FView<int32_t> kprop, FView<double> vprop,
            FView<float> work, int32_t steady) {
    ResultsHeader h;
    inihead(h);

    // Date field: the build date only for development builds.
    const std::string build = nompr.build_type();
    // The build type is compared with its trailing blanks, as a text of 11 characters. Any other
    // value leaves 30 blanks, so the field keeps its width.
    const std::string date =
        (build == "RECHERCHE  " || build == "INTEGRATION") ? fixed(datexe.text, 30) : std::string(30, ' ');

    // The module's output replaces the file from record 1; records an earlier
    // module wrote beyond this one's last would otherwise read as part of it.
    fadres.next_rec = 1;
    const int cut = io_truncate_direct(fadres.unit, 0);
    if (cut != IO_OK) results_io_failed("write", fadres.unit, 1, cut);

    h.ktab(1) = 1;
    h.ktab(2) = identifier;
    // No data records belong to the file header, so the next header is the very next record,
    // "Characteristics" at record 2.
    h.ktab(3) = 1;
    h.ktab(4) = codl.ndim;
    h.ktab(5) = codl.nnt;
    h.ktab(6) = elem.nelt;
    h.ktab(7) = elem.ngrpe;
    h.ktab(8) = codl.ndlt;
    h.ctab(1) = fixed("File", 50);
    // The keyword takes exactly 4 characters, padded or cut, because lecdfr reads back the first 4
    // of CTAB(2). The steady-state mark is added behind them and does not disturb that.
    std::string key = fixed(trim_right(keyword), 4);
    if (steady == 1) key += " SteadyState";
    h.ctab(2) = fixed(key, 50);
    // The program text must have at least 14 characters: substr throws when its start lies beyond
    // the end.
    h.ctab(3) = fixed(nompr.program() + " " + nompr.text.substr(14, 5) + " " + date, 50);
    h.ctab(4) = fixed(etumo.study().substr(0, 20) + " " + etumo.model().substr(0, 20), 50);

    write_results_header(fadres.unit, fadres.next_rec, h);
    fadres.next_rec = 2;
    // Keeps the whole trimmed keyword, not the 4 characters stored in the header.
    heading_module = std::string(trim_right(keyword));
    if (results_copy_on()) {
        // The copy carries neither version nor date.
        ResultsHeader copy = h;
        copy.ctab(3) = fixed("VORAN solver", 50);
        copy_results_header(copy);
    }

    // Both calls write where the cursor stands, so their order is the order in the file. `work` is
    // overwritten by the first.
    ecprop(kprop, vprop, work);
    ecproc(kprop);
}

void ecprop(FView<int32_t> kprop, FView<double> vprop, FView<float> work) {
    const int32_t b = elem.ngrpe * elem.ncg;
    const int32_t a = elem.ngrpe * (elem.ncm + elem.nprel);
    ResultsHeader h;
    inihead(h);
    h.ktab(1) = 2;
    h.ktab(2) = 1;
    // One header plus the records of two separately started parts. With 300 integers and 500 reals
    // this is 1 + 1 + 3 = 5: the header, two records of integers and two of reals.
    h.ktab(3) = (b - 1) / 250 + (a - 1) / 250 + 3;
    h.ktab(4) = b;
    h.ktab(5) = a;
    h.ctab(1) = fixed("Characteristics", 50);
    write_results_header(fadres.unit, fadres.next_rec, h);
    ++fadres.next_rec;
    copy_results_header(h);

    int32_t next = 0;
    ecrint(fadres.unit, fadres.next_rec, kprop, b, fadres.values_per_rec, next);
    fadres.next_rec = next;
    if (results_copy_on()) copy_ints(kprop, b, "(10I8)");

    // The file holds 4-byte reals, so the properties are narrowed into `work`, which needs room
    // for all of them; vprop itself is unchanged. No small-value flush is applied, so the text
    // copy shows the same values as the file.
    for (int32_t i = 1; i <= a; ++i) work(i) = static_cast<float>(vprop(i));
    ecrrea(fadres.unit, fadres.next_rec, work, a, fadres.values_per_rec, next);
    fadres.next_rec = next;
    if (results_copy_on()) copy_reals(work, a);
}

void ecproc(FView<int32_t> kprop) {
    constexpr int32_t kMaxGroups = 100000;
    const int32_t ngrpe = elem.ngrpe;
    if (ngrpe > kMaxGroups) msgerr("ECPROC", 440, 0, 9999);
    const int32_t ncg = elem.ncg;
    // At least one entry is allocated, even with no groups.
    FArray<int32_t> slots(std::max(2 * ngrpe, 1));
    for (int32_t g = 1; g <= ngrpe; ++g) {
        // Takes the last two integer properties of each group. With 30 properties per group, group
        // 2 supplies kprop(59) and kprop(60) to slots 3 and 4.
        slots(2 * g - 1) = kprop((g - 1) * ncg + ncg - 1);
        slots(2 * g) = kprop((g - 1) * ncg + ncg);
    }
    ResultsHeader h;
    inihead(h);
    h.ktab(1) = 2;
    h.ktab(2) = 1;
    // 130 groups give 260 values, so 259 / 250 + 2 = 3 records: the header and two of data.
    h.ktab(3) = (2 * ngrpe - 1) / 250 + 2;
    h.ktab(4) = 2 * ngrpe;
    h.ctab(1) = fixed("Otherproperties", 50);
    write_results_header(fadres.unit, fadres.next_rec, h);
    ++fadres.next_rec;
    copy_results_header(h);

    int32_t next = 0;
    ecrint(fadres.unit, fadres.next_rec, slots.view(), 2 * ngrpe, fadres.values_per_rec, next);
    fadres.next_rec = next;
    if (results_copy_on()) copy_ints(slots.view(), 2 * ngrpe, "(10I8)");
}

// Fills the caller's arrays in place and writes them at the cursor, so the caller gets the
// completed header back. Entries it does not set, such as KTAB(5) onward and VTAB, go to the file
// as the caller left them.
void headen(FArray<int32_t> &ktab, FArray<float> &vtab, FArray<std::string> &ctab, int32_t identifier,
            std::string_view set_type, int32_t number) {
    const std::string type50 = fixed(set_type, 50);
    // Number and type are also kept in the shared record as the current result set, in step with
    // the header written below.
    postpro.step = number;
    postpro.set_type = type50;

    ktab(1) = 2;
    ktab(2) = identifier;
    // The next header follows at once for the set types without data of their own; "TimeFunctions"
    // replaces this value below.
    ktab(3) = 1;
    ktab(4) = number;

    for (int32_t i = 1; i <= 4; ++i)
        if (ctab(i).size() != 50) ctab(i) = fixed(ctab(i), 50);
    const std::string_view t = trim_right(set_type);
    const std::string blank(50, ' ');
    if (t == "LoadingCase") {
        // The caller's CTAB(2) is kept for a loading case; the other types blank it too.
        ctab(3) = blank;
        ctab(4) = blank;
    } else if (t == "Increment" || t == "EigenVector" || t == "FrequencyStepReal" || t == "FrequencyStepImaginary" ||
               t == "Fourier" || t == "TimeStep" || t == "BucklingLoad") {
        ctab(2) = ctab(3) = ctab(4) = blank;
    } else if (t == "TimeFunctions") {
        ctab(2) = ctab(3) = ctab(4) = blank;
        // The times stand between this header and the next table header, so the chain must step
        // over them: 600 times give 599 / 250 + 2 = 4, the header and three records.
        ktab(3) = (number - 1) / 250 + 2;
    } else {
        // A programming error of the calling module: stops at once, its
        // text on the error output.
        io_write_line(0, "Cas non prevu dans HEADEN");
        stop_at_once({});
    }
    ctab(1) = type50;

    ResultsHeader h;
    h.ktab = ktab;
    h.vtab = vtab;
    h.ctab = ctab;
    write_results_header(fadres.unit, fadres.next_rec, h);
    ++fadres.next_rec;

    if (results_copy_on()) {
        const std::string_view m = modex.keyword;
        // The clearing comes after the record is written, so it affects the text copy and the
        // caller's VTAB but not the file. It covers the first three entries, and h takes the
        // changed array again before it is copied.
        if (m == "DUVU" || m == "RODO" || m == "TCNL") {
            // Signed comparison: negative values are cleared too.
            for (int32_t i = 1; i <= 3; ++i)
                if (vtab(i) < 1.0e-8f) vtab(i) = 0.0f;
            h.vtab = vtab;
        }
        copy_results_header(h, "(10E12.4)");
    }
}

// The shared copy writers of the data blocks.
void copy_block_ints(FView<int32_t> values, int32_t n, std::string_view format) { copy_ints(values, n, format); }
// Gives the data blocks access to the file-local writer. It does not flush small values;
// write_reals calls gepsil beforehand.
void copy_block_reals(FView<float> values, int32_t n) { copy_reals(values, n); }

} // namespace voran
