// Module FONC: one function curve, stored in the sequential results file.
#include "kernel/arrlec.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "model/data_records.hpp"
#include "model/listing.hpp"
#include "output/function_curves.hpp"
#include "records/kernel.hpp"
#include "records/output.hpp"

#include <string>
#include <vector>

namespace voran {

namespace {

constexpr RecordPlace kFonc{"FONC"};

// Reads from unit M1: one unformatted record per item.
std::vector<unsigned char> curve_record(int32_t unit, const char *label) {
    // A failed read is reported through arrlec with the label of the item; a positive status is
    // passed on as 1, any other failure as 0.
    std::vector<unsigned char> bytes;
    const int st = io_read_record(unit, bytes);
    if (st != IO_OK) arrlec("FONC", "    ", 0, st > 0 ? 1 : 0, label, eclav.screen, esexe.listing_unit, esexe.data_unit);
    return bytes;
}

// Fills v(1) to v(n) from a single record of 8-byte big-endian reals. A record too short for n
// values ends in arrlec; bytes beyond the n-th value are not looked at.
void read_reals(int32_t unit, const char *label, FArray<double> &v, int32_t n) {
    const std::vector<unsigned char> bytes = curve_record(unit, label);
    BigEndianReader r(bytes, unit);
    for (int32_t i = 1; i <= n; ++i)
        if (!r.get_r8(v(i))) arrlec("FONC", "    ", 0, 1, label, eclav.screen, esexe.listing_unit, esexe.data_unit);
}

} // namespace

void blfonc() {
    listing_line("1");
    listing_line("");
    listing_line(" TRACE DE FONCTION");
    listing_line(" " + std::string(17, '='));
    listing_line("");
    listing_line("");

    int32_t m1 = 0;
    read_values(kFonc, "M1 (0:DATA / 1: FICHIER)", m1);
    // M1 is also kept in the shared option table, besides steering the reads below.
    esexe.more(4) = m1;

    std::string modul(4, ' '), absc(10, ' '), ordo(10, ' ');
    int32_t n = 0;
    // Zero selects the data file. Any other value is used as the unit number itself, so M1 = 35
    // reads from unit 35.
    if (m1 == 0) {
        read_values(kFonc, "MODUL,ABSC,ORDO", modul, absc, ordo);
        read_values(kFonc, "N: NB DE POINTS DE LA COURBE", n);
    } else {
        // The curve comes from a file the run's environment connected to
        // unit M1.
        if (!io_is_open(m1) || m1 == eclav.screen || m1 == eclav.keyboard || m1 == 0) ervali("BLFONC", "M1", m1);
        // A user's file: its reals are checked as the data file's are.
        io_refuse_non_finite_reals(m1);
        // The unit must deliver its records in this order: names, N, VX, VY. The names record
        // holds 4, 10 and 10 characters, 24 bytes in all.
        const std::vector<unsigned char> names = curve_record(m1, "MODUL,ABSC,ORDO");
        BigEndianReader r(names);
        r.get_text(modul, 4);
        r.get_text(absc, 10);
        r.get_text(ordo, 10);
        const std::vector<unsigned char> count = curve_record(m1, "N: NB DE POINTS DE LA COURBE");
        BigEndianReader rc(count);
        if (!rc.get_i4(n))
            arrlec("FONC", "    ", 0, 1, "N: NB DE POINTS DE LA COURBE", eclav.screen, esexe.listing_unit,
                   esexe.data_unit);
    }
    // Whichever source was read, the three texts are brought back to their fixed widths before
    // sofonc gets them.
    modul = fixed(modul, 4);
    absc = fixed(absc, 10);
    ordo = fixed(ordo, 10);
    // An empty curve ends here, before any table is read, and sofonc is not called.
    if (n == 0) return;

    // A negative N gives arrays of size zero instead of a negative size.
    FArray<double> vx(std::max(n, 0)), vy(std::max(n, 0));
    vx.fill(0.0);
    vy.fill(0.0);
    // All abscissas come first, then all ordinates; they are not read as pairs.
    if (m1 == 0) {
        read_array(kFonc, "TABLEAU VX (N REELS)", vx.view(), n);
        read_array(kFonc, "TABLEAU VY (N REELS)", vy.view(), n);
    } else if (n > 0) {
        read_reals(m1, "TABLEAU VX (N REELS)", vx, n);
        read_reals(m1, "TABLEAU VY (N REELS)", vy, n);
    }
    sofonc(modul, absc, ordo, n, vx, vy);
}

} // namespace voran
