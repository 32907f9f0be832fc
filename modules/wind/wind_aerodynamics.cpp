// The aerodynamic data of module ZEZE: block ADY (per beam group its width
// and its static tables Ct, Cn, Cm against the angle of incidence), then
// block FLT (CRT, SPC, STA: the 18 flutter derivatives A1..A6, H1..H6,
// P1..P6 against the reduced speed) or block IND (TMP, GEN: nine records of
// six indicial coefficients), and block AMR (the damping ratio of each
// mode).  The tables are gathered as their values come, so that a count
// the data cannot fill stops at the end of the file.
//
// In block ADY, per group: IGRPE (read, not used), the width, then three
// times a label line (its first two characters, not compared) and the
// 2 IAERO values angle, value, ... of the table.  In FLT, per group: IGRPE
// and 18 times a label line and 2 IFLUT values Vred, value, ...  In IND,
// per group: IGRPE and nine times a label line and six values.
#include "modules/wind/zeze.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"

#include <string>
#include <vector>

namespace voran {

namespace {

const RecordPlace kAdy{"ZEZE", "ADY "};

const char *const kStaticNames[3] = {"Ct", "Cn", "Cm"};
const char *const kDerivativeNames[18] = {"A1", "A2", "A3", "A4", "A5", "A6", "H1", "H2", "H3",
                                          "H4", "H5", "H6", "P1", "P2", "P3", "P4", "P5", "P6"};

// A label line: the next record of the data file, read "(A2)".
void skip_label_line(std::string_view label) {
    std::string text(2, ' ');
    const int status = fread(esexe.data_unit, "(A2)", text);
    if (status != IO_OK) record_failed(kAdy, label, status);
}

// The next `count` values, read as one record, appended to `table`.
void append_table(std::vector<double> &table, int64_t count, std::string_view label) {
    FArray<double> values;
    read_new_array(kAdy, label, values, count);
    if (count > 0) table.insert(table.end(), values.data(), values.data() + count);
}

void read_group_number() {
    int32_t igrpe = 0;
    read_values(kAdy, "IGRPE", igrpe);
}

void print_static_tables() {
    const int32_t lu = esexe.listing_unit, iaero = profi.iaero;
    fwrite(lu, "(//,5X,'CARACTERISTIQUES AERODYNAMIQUES DE LA STRUCTURE',/,5X,46('-'),//,5X,"
               "'COEFFICIENTS AERODYNAMIQUES',/)");
    for (int32_t g = 1; g <= profi.ngrpp; ++g) {
        fwrite(lu, "(/,5X,'GROUPE :',I3,/,5X,'LARGEUR :',F10.3)", g, zeze_m::vlarg(g));
        for (int32_t c = 1; c <= 3; ++c) {
            fwrite(lu, "(/,8X,'ANGLE',7X,'\"',A,'\"',/)", std::string(kStaticNames[c - 1]));
            const FView<double> t = zeze_m::vaero.at(2 * int64_t{iaero} * (3 * (g - 1) + c - 1) + 1);
            for (int32_t k = 1; k <= iaero; ++k) fwrite(lu, "(5X,F7.3,5X,F7.3)", t(2 * k - 1), t(2 * k));
        }
    }
}

void print_aeroelastic_tables() {
    const int32_t lu = esexe.listing_unit, iflut = profi.iflut;
    fwrite(lu, "(//,5X,'COEFFICIENTS AEROELASTIQUES',/,5X,26('-'),/)");
    fwrite(lu, "(/,5X,'ANGLE D''INCIDENCE :',F7.3)", vent.incidence);
    for (int32_t g = 1; g <= profi.ngrpp; ++g) {
        fwrite(lu, "(/,5X,'GROUPE :',I3)", g);
        for (int32_t k = 1; k <= 18; ++k) {
            fwrite(lu, "(/,10X,'Vred',7X,'\"',A,'\"',/)", std::string(kDerivativeNames[k - 1]));
            const FView<double> t = zeze_m::vflut.at(2 * int64_t{iflut} * (18 * (g - 1) + k - 1) + 1);
            for (int32_t p = 1; p <= iflut; ++p) fwrite(lu, "(5X,F9.3,3X,F9.3)", t(2 * p - 1), t(2 * p));
        }
    }
}

// Record r of a group is force N, T or M (r = 1-3, 4-6, 7-9) under motion
// p, h or a; its values are X0, C0 to C4.
void print_indicial_tables() {
    const int32_t lu = esexe.listing_unit;
    const char *const parameters[6] = {"X0", "C0", "C1", "C2", "C3", "C4"};
    const char forces[3] = {'N', 'T', 'M'}, motions[3] = {'p', 'h', 'a'};
    fwrite(lu, "(//,5X,'COEFFICIENTS INDICIELS     ',/,5X,26('-'),/)");
    fwrite(lu, "(/,5X,'ANGLE D''INCIDENCE :',F7.3)", vent.incidence);
    for (int32_t g = 1; g <= profi.ngrpp; ++g) {
        fwrite(lu, "(/,5X,'GROUPE :',I3,//)", g);
        for (int32_t r = 1; r <= 9; ++r)
            for (int32_t v = 1; v <= 6; ++v) {
                const std::string name = std::string(parameters[v - 1]) + "_" + forces[(r - 1) / 3] +
                                         motions[(r - 1) % 3];
                fwrite(lu, "(12X,A,'= ',F8.4)", name, zeze_m::vflut(54 * int64_t{g - 1} + 6 * (r - 1) + v));
            }
    }
}

} // namespace

void lecaero(const std::string &option, int32_t nvalp) {
    const bool indicial = option == "TMP" || option == "GEN";
    const int32_t ngrpp = profi.ngrpp;

    expect_sub_keyword("ADY");
    std::vector<double> vaero;
    for (int32_t g = 1; g <= ngrpp; ++g) {
        read_group_number();
        read_values(kAdy, "VLARG(I)", zeze_m::vlarg(g));
        for (int32_t c = 1; c <= 3; ++c) {
            skip_label_line("MOT CLE BLC2");
            append_table(vaero, 2 * int64_t{profi.iaero}, "VAERO(K),K=IDEB1,IFIN1");
        }
    }
    zeze_m::vaero.adopt(std::move(vaero));

    expect_sub_keyword(indicial ? "IND" : "FLT");
    std::vector<double> vflut;
    const int32_t tables = indicial ? 9 : 18;
    const int64_t values = indicial ? 6 : 2 * int64_t{profi.iflut};
    for (int32_t g = 1; g <= ngrpp; ++g) {
        read_group_number();
        for (int32_t k = 1; k <= tables; ++k) {
            skip_label_line("MOT CLE BLC3");
            append_table(vflut, values, "VFLUT(K),K=IDEB2,IFIN2");
        }
    }
    zeze_m::vflut.adopt(std::move(vflut));

    std::string text;
    next_data_line(text);
    const std::string word = text.substr(0, 3);
    if (word != "AMR") unknown_sub_keyword(word);
    afmocl(word);
    // Damping ratios dissipate: none is negative, and the spectral response
    // needs every mode damped, or its resonance peaks are as high as the
    // frequency grid lets them be.
    const ValueRange damping = option == "SPC" ? above(0.0) : at_least(0.0);
    for (int32_t i = 1; i <= nvalp; ++i) {
        read_values(RecordPlace{"ZEZE", "AMR "}, "VAMOR(I)", zeze_m::vamor(i));
        check_datum_range("LECAERO", "ZEZE AMR", "VAMOR(" + std::to_string(i) + ")", zeze_m::vamor(i), damping);
    }

    print_static_tables();
    if (indicial)
        print_indicial_tables();
    else
        print_aeroelastic_tables();
}

} // namespace voran
