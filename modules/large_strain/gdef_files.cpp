// The side files of module GDEF: the restart file (option STK writes it at
// the end of a module, option INI reads it at the start of another) and the
// load-displacement curve file of the run.
//
// Restart file, sequential unformatted (big-endian, each record framed by
// its length), nine records, counts of 4 bytes and values of 8:
//   1  N1 = NDIM x NNT, the node coordinates (deformed: read back as the
//      current geometry of the module taken up, whose reference geometry
//      stays the model's)
//   2  NEQ, the total displacement by equation
//   3  the load factor AMDAT
//   4  N2 = NCONT x NELT, the element stresses of the last converged increment
//   5 to 8  M, the point-state tables 3, 4, 1 and 2 of record bk2 (M is 0,
//      or 270 x NELT once an increment of the total Lagrangian formulation
//      has converged)
//   9  NVAL x NELT, the element state vectors of the last converged
//      increment (plastic strains, criterion and hardening values of the
//      points); a file of an earlier version ends after record 8
// The file names no model: every count is compared with the model before
// anything is stored, so that a file of another mesh is refused.
//
// Curve file: study_model.gnp, one line "(2E15.8)" per converged increment.
#include "modules/large_strain/gdef.hpp"

#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <functional>
#include <vector>

namespace voran {

namespace {

constexpr std::string_view kRoutine = "EXGDEF";

void write_counted(int32_t unit, int64_t n, const std::function<double(int64_t)> &value) {
    BigEndianWriter w;
    w.put_i4(static_cast<int32_t>(n));
    for (int64_t i = 1; i <= n; ++i) w.put_r8(value(i));
    if (io_write_record(unit, w.bytes()) != IO_OK) gsterr(kRoutine, 9999, 1);
}

// One record of the file read: its count (none for the load factor) and
// its values.  A file that ends before the record, or a record shorter than
// its count says, is a damaged file (message 312).
struct CountedRecord {
    int32_t count = 0;
    std::vector<double> values;
};

CountedRecord counted_of(int32_t unit, const std::vector<unsigned char> &bytes, bool with_count) {
    BigEndianReader r(bytes, unit);
    CountedRecord rec;
    if (with_count && !r.get_i4(rec.count)) msgerr(kRoutine, 312, 1, 9999);
    const int64_t n = with_count ? rec.count : 1;
    if (n < 0 || r.remaining() < std::size_t(8) * static_cast<std::size_t>(n)) msgerr(kRoutine, 312, 1, 9999);
    rec.values.resize(static_cast<std::size_t>(n));
    for (double &v : rec.values) r.get_r8(v);
    return rec;
}

CountedRecord read_counted(int32_t unit, bool with_count) {
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK) msgerr(kRoutine, 312, 1, 9999);
    return counted_of(unit, bytes, with_count);
}

} // namespace

void write_gdef_restart(int32_t unit, double amdat, int64_t n2, int64_t m) {
    const int64_t n1 = int64_t{codl.ndim} * codl.nnt;
    write_counted(unit, n1, [](int64_t i) { return model::vcorg(i); });
    write_counted(unit, reso.neq, [](int64_t i) { return gdef_m::vut(i); });
    BigEndianWriter w;
    w.put_r8(amdat);
    if (io_write_record(unit, w.bytes()) != IO_OK) gsterr(kRoutine, 9999, 1);
    write_counted(unit, n2, [](int64_t i) { return gdef_m::vcon1(i); });
    for (int32_t table : {3, 4, 1, 2})
        write_counted(unit, m, [table](int64_t i) { return bk2.table(table)(i); });
    write_counted(unit, int64_t{pinl.value} * elem.nelt, [](int64_t i) { return gdef_m::vplas1(i); });
}

bool read_gdef_restart(int32_t unit, const std::string &name, double &amdat_restart, int64_t &n1, int64_t &n2,
                       int64_t &m) {
    CountedRecord rec[9];
    for (int32_t k = 0; k < 8; ++k) rec[k] = read_counted(unit, k != 2);
    std::vector<unsigned char> bytes;
    const int status = io_read_record(unit, bytes);
    if (status != IO_OK && status != IO_EOF) msgerr(kRoutine, 312, 1, 9999);
    const bool with_states = status == IO_OK;
    if (with_states) rec[8] = counted_of(unit, bytes, true);
    const std::string file = trim(name);
    auto refuse = [&](int32_t record, std::string_view count, int32_t value) {
        ervali(kRoutine, "GDEF restart file " + file + " record " + std::to_string(record) + " " + std::string(count),
               value);
    };
    const int64_t nelt = elem.nelt;
    if (rec[0].count != int64_t{codl.ndim} * codl.nnt) refuse(1, "N1", rec[0].count);
    if (rec[1].count != reso.neq) refuse(2, "NEQ", rec[1].count);
    if (rec[3].count != int64_t{cont.nsig} * nelt) refuse(4, "N2", rec[3].count);
    for (int32_t k = 4; k < 8; ++k) {
        const int32_t count = rec[k].count;
        if ((count != 0 && count != 270 * nelt) || count != rec[4].count) refuse(k + 1, "M", count);
    }
    const int64_t nval = pinl.value;
    if (with_states && rec[8].count != nval * nelt) refuse(9, "NVAL x NELT", rec[8].count);
    n1 = rec[0].count;
    for (int64_t i = 1; i <= n1; ++i) model::vcorg(i) = rec[0].values[size_t(i - 1)];
    reso.neq = rec[1].count;
    for (int64_t i = 1; i <= reso.neq; ++i) gdef_m::vinit(i) = rec[1].values[size_t(i - 1)];
    amdat_restart = rec[2].values[0];
    n2 = rec[3].count;
    for (int64_t i = 1; i <= n2; ++i) gdef_m::vcon1(i) = rec[3].values[size_t(i - 1)];
    m = rec[4].count;
    const int32_t tables[4] = {3, 4, 1, 2};
    for (int32_t k = 0; k < 4; ++k)
        for (int64_t i = 1; i <= m; ++i) bk2.table(tables[k])(i) = rec[k + 4].values[size_t(i - 1)];
    if (!with_states) {
        // The module starts its points afresh, as it did with such files.
        print_empty_line();
        print_message(" **** ATTENTION : le fichier de reprise GDEF " + file +
                      " ne contient pas les etats des elements : deformations plastiques et ecrouissages repartent"
                      " de leur etat initial ****");
        print_message(" **** WARNING: the GDEF restart file " + file +
                      " holds no element states: plastic strains and hardening values start afresh ****");
        return false;
    }
    for (int64_t i = 1; i <= rec[8].count; ++i) {
        gdef_m::vplas1(i) = rec[8].values[size_t(i - 1)];
        gdef_m::vplas(i) = gdef_m::vplas1(i);
    }
    return true;
}

void fresh_large_strain_records() { gdef_m::curve_unit = 0; }

void open_gdef_curve_file() {
    if (gdef_m::curve_unit > 0 && io_is_open(gdef_m::curve_unit)) return;
    const std::string study(trim_right(etumo.study())), model_name(trim_right(etumo.model()));
    std::string name = study + osclc.cpar1() + model_name + ".gnp";
    name = (name + std::string(48, ' ')).substr(0, 48);
    const std::string path = trim(name);
    int32_t unit = 0;
    open_output(kRoutine, path, "SEQUENTIAL", "FORMATTED", "UNKNOWN", unit);
    gdef_m::curve_unit = unit;
}

void write_curve_line(double d, double load) { fwrite(gdef_m::curve_unit, "(2E15.8)", d, load); }

} // namespace voran
