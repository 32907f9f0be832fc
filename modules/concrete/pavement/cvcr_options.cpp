// The option reader of CVCR.
#include "modules/concrete/pavement/cvcr_options.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"

namespace voran {
namespace {

// Dispatches on the first three characters of each CVCR option line and hands the settings back
// through reference arguments. lecvcr sets the defaults before it reads, so an absent option keeps
// them, and a repeated one overwrites the earlier values. TET goes on to read_temperatures, which
// checks the profile as it reads it. Bad data end the run there, so lecvcr returns no error value.
constexpr const char *kRoutine = "LECVCR";
constexpr int32_t kProfileSlots = 100;

bool listing_apart() { return eclav.screen != esexe.listing_unit; }

// TET: one temperature, or a profile of NCTETA (depth, temperature) pairs
// by decreasing depth, which the law interpolates between two points.
void read_temperatures(int32_t &idteta, int32_t &ncteta, FView<double> cotez, FView<double> teta) {
    const RecordPlace place{"CVCR", "TET "};
    read_values(place, "INDICATEUR IDTETA", idteta);
    if (idteta == 0) {
        read_values(place, "NTETA    (IDTETA=0)", teta(1));
        return;
    }
    if (idteta != 1) cvcr_stop(fformat("(/,'Mauvaise valeur de IDTETA !')"));
    read_values(place, "NCTETA    (IDTETA=1)", ncteta);
    // COTEZ and TETA hold 100 points; the interpolation needs two.
    if (ncteta < 2 || ncteta > kProfileSlots) ervali(kRoutine, "TET NCTETA", ncteta);
    // The pairs are read as one run of 2 NCTETA values, odd k going to the depth and even k to the
    // temperature: k = 3 fills COTEZ(2), k = 4 fills TETA(2).
    read_each(place, "COTEZ(I),TETA(I),I=1,NCTETA", 2 * int64_t{ncteta}, [&](int64_t k) {
        const int64_t i = (k + 1) / 2;
        return k % 2 == 1 ? FRef(cotez(i)) : FRef(teta(i));
    });
    // The negated comparison refuses NaN as well as equal depths. layer_temperature divides by the
    // difference of neighbouring depths, which must not be zero.
    for (int32_t i = 2; i <= ncteta; ++i)
        if (!(cotez(i) < cotez(i - 1)))
            refuse_real_value(kRoutine, "TET COTEZ(" + std::to_string(i) + ")", cotez(i));
}

} // namespace

void cvcr_stop(const std::vector<std::string> &lines) {
    if (listing_apart())
        for (const std::string &line : lines) io_write_line(esexe.listing_unit, line);
    stop_at_once(lines);
}

void lecvcr(int32_t &idteta, int32_t &isor, int32_t &ncteta, FView<double> cotez, FView<double> teta,
            int32_t &icpu) {
    if (listing_apart()) fwrite(eclav.screen, "()");
    idteta = 0;
    ncteta = 0;
    // Only the first entry of TETA gets a default; the other entries and COTEZ keep what they
    // held.
    teta(1) = 0.0;
    isor = 0;
    icpu = 1;

    std::string text;
    while (next_option_line(text)) {
        const std::string word = text.substr(0, 3);
        if (word == "TET") {
            read_temperatures(idteta, ncteta, cotez, teta);
        } else if (word == "SOR") {
            isor = 1;
        } else if (word == "MUL") {
            // IGND and IIO: the driver took them when it looked ahead.
            int32_t ignd = 0, iio = 0;
            read_values(RecordPlace{"CVCR", "MUL "}, "IGND,IIO", ignd, iio);
        } else if (word == "CPU") {
            read_values(RecordPlace{"CVCR", "CPU "}, "ICPU", icpu);
        } else {
            io_backspace(esexe.data_unit);
            return;
        }
        if (listing_apart()) fwrite(eclav.screen, "(10X,'Passage dans le mot-cle ',A3)", word);
    }
}

} // namespace voran
