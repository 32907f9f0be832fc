// Module VOVA: the option reader lemexo.  The options fill the work arrays
// of vova_m, set dhyd, nefn, plas, iterlo and the DTO flag, open the files
// they name, and choose the iteration mode at their end.
#include "modules/concrete/early_age/vova.hpp"

#include "fe/print_helpers.hpp"
#include "fe/element_helpers.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "modules/concrete/early_age/transfer_files.hpp"
#include "output/nonlinear_outputs.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <string>
#include <vector>

namespace voran {

namespace {

constexpr const char *kRoutine = "LEMEXO";
constexpr std::size_t kNameWidth = 256;

bool prints_tables() { return esexe.mexe > 0 || typex.value != 1; }

// Each column of the table is one function of NPAS1 values, printed under its own number.
void print_functions(std::string_view key, int32_t count, int32_t before, FArray2<double> &table, int32_t npas1) {
    afflbl(before);
    afvali(key, count, 55, 11);
    afflbl(1);
    for (int32_t i = 1; i <= count; ++i) {
        afnume("FONCTION", i, 11, 1, 0, 1, " ");
        imprva(npas1, table.column(i));
    }
}

// CFT and LIM: NPAS1 multipliers per load case or condition set; without
// any, one record of NPAS1 values is read and dropped.
void read_functions(const RecordPlace &place, bool any, FArray2<double> &table, int32_t count, int32_t npas1,
                    std::string_view label, std::string_view key, int32_t before) {
    // The data hold a record of NPAS1 values even when there is nothing to multiply. It must be
    // consumed, or its numbers would be taken for the next option line. The buffer has one spare
    // place because j starts at 1.
    if (!any) {
        std::vector<double> dropped(std::size_t(npas1) + 1);
        read_each(place, "SSSS,J=1,NPAS1", npas1, [&](int64_t j) { return FRef(dropped[std::size_t(j)]); });
        return;
    }
    // One column per load case or condition set, one row per instant. The steps later look up row
    // k + 1 for step k, so row 1 belongs to the initial state. The product is formed in 64 bits.
    read_array(place, label, table.view(), int64_t{npas1} * count);
    if (prints_tables()) print_functions(key, count, before, table, npas1);
}

void print_method() {
    impmet(plas, 1);
    afflbl(4);
    afvali("NBREITERAT", plas.niter, 55, 11);
    afvalr("TOLRELACVG", iterlo.tol, 55, 11);
    afflbl(1);
}

// The prescribed values of vdim2 from the displacements by degree of
// freedom, then vum packed to equation order.
void take_prescribed_and_pack(FArray<double> &vum) {
    // A negative equation number -p marks a prescribed degree of freedom with place p in vdim2.
    // With kneq = (1, -1, 2) and vum = (a, b, c), b goes to vdim2(1) and the packed vum starts
    // with a, c. This loop must come before focond, which packs vum onto itself.
    for (int32_t i = 1; i <= codl.ndlt; ++i) {
        const int32_t k = model::kneq(i);
        if (k < 0) vova_m::vdim2(-k) = vum(i);
    }
    focond(vum.view(), vum.view(), model::kneq.view(), codl.ndlt);
}

// One record of exactly n 8-byte reals of the restart or displacement
// file on `unit`; a record of another length stops with message 312.
void read_file_record(int32_t unit, FView<double> v, int64_t n) {
    std::vector<unsigned char> bytes;
    // The length is tested before any value is stored: for n = 3 the record must have exactly 24
    // bytes. A file from another mesh size therefore stops here instead of filling the array
    // partly.
    if (io_read_record(unit, bytes) != IO_OK || bytes.size() != 8 * std::size_t(n))
        inconsistent_file(kRoutine, unit, -1);
    BigEndianReader in(bytes, unit);
    for (int64_t i = 1; i <= n; ++i) in.get_r8(v(v.lower() + i - 1));
}

// Moves past a record whose values are not wanted. Its length is still checked, so a restart file
// that does not fit the model is refused even when INU supplies the displacements.
void skip_file_record(int32_t unit, int64_t n) {
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK || bytes.size() != 8 * std::size_t(n))
        inconsistent_file(kRoutine, unit, -1);
}

// M3 selects the source: 0 a list in the data, 1 one value for every degree of freedom, 3 a file
// of one record. These sources fill vum by degree of freedom, prescribed ones included, so the
// same packing follows them.
void read_initial_displacements(const RecordPlace &place) {
    using namespace vova_m;
    int32_t m3 = 0;
    read_values(place, "M3", m3);
    if (m3 == 0) {
        read_array(place, "VUM(I),I=1,NDLT    (M3=0)", vum.view(), codl.ndlt);
    } else if (m3 == 1) {
        double valu = 0.0;
        read_values(place, "VALU               (M3=1)", valu);
        for (int32_t i = 1; i <= codl.ndlt; ++i) vum(i) = valu;
    } else if (m3 == 3) {
        std::string name(kNameWidth, ' ');
        int32_t unit = 0;
        ficndo(2, 1, unit, name);
        read_file_record(unit, vum.view(), codl.ndlt);
        ficclo(unit);
    }
    take_prescribed_and_pack(vum);
}

// Reads the records in the order somexo writes them for STK: displacements, stresses, state
// values, residual forces. After an INU the displacements and the residual are passed over, so
// those of INU stay, while stresses and state values still come from the file. INU counts here
// only if its line precedes INI.
void read_restart(bool after_inu, VovaOptions &o) {
    using namespace vova_m;
    // This flag also keeps the initial-stress load cases from being added to the stresses at the
    // initial state, since the file already supplies the stresses.
    o.ini = 1;
    std::string name(kNameWidth, ' ');
    ficndo(2, 1, o.restart_unit, name);
    int32_t unit = o.restart_unit;
    const int64_t ndlt = codl.ndlt, al = int64_t{cont.nsig} * elem.nelt;
    if (after_inu) {
        skip_file_record(unit, ndlt);
    } else {
        read_file_record(unit, vum.view(), ndlt);
        take_prescribed_and_pack(vum);
    }
    read_file_record(unit, vcoel.view(), al);
    read_file_record(unit, vplas.view(), int64_t{pinl.value} * elem.nelt);
    if (after_inu) {
        skip_file_record(unit, ndlt);
    } else {
        read_file_record(unit, vres.view(), ndlt);
        // somexo stores the residual by degree of freedom, with 0 at the prescribed ones. The time
        // steps add vres to the right-hand side by equation, hence the packing.
        focond(vres.view(), vres.view(), model::kneq.view(), codl.ndlt);
    }
    ficclo(unit);
}

// The step table of TXO and PTX from M0, NPAS2 the stored steps.
void step_table(const RecordPlace &place, int32_t m0, int32_t npas1, int32_t npas2) {
    using namespace vova_m;
    if (m0 == 0) {
        if (npas1 != npas2) stop_on_step_count(npas1, npas2);
        // Stored steps are numbered from 0: with NPAS1 = 4 the table is 0, 1, 2, 3.
        for (int32_t j = 1; j <= npas1; ++j) kpas(j) = j - 1;
    } else if (m0 == 1) {
        read_array(place, "KPAS(I),I=1,NPAS1", kpas.view(), npas1);
        for (int32_t j = 1; j <= npas1; ++j) {
            // The highest valid number is NPAS2 - 1, so with 10 stored steps 9 is accepted and 10
            // is refused.
            if (kpas(j) >= npas2) {
                for (int32_t unit : {eclav.screen, esexe.listing_unit})
                    fwrite(unit, "(//1X,'DEVO : NPAS2 =',I5)", npas2);
                msgerr(kRoutine, 419, 1, 9999);
            }
        }
        // The instants of the steps are those of the file's steps: they
        // must not go back.
        check_step_number_list(TimeList{"VOVA", kRoutine, "KPAS(I),I=1,NPAS1"}, kpas.view(), 1, npas1);
    }
}

// TXO (results file) or PTX (transfer file): false when both are given.
bool read_thermal_source(const RecordPlace &place, bool txo, int32_t npas1, VovaOptions &o) {
    (txo ? o.txo : o.ptx) = 1;
    // Both flags are already set at this point. The caller stops reading options, and finish finds
    // the two flags and issues message 420.
    if (o.txo == 1 && o.ptx == 1) return false;
    int32_t m0 = 0;
    read_values(place, "M0", m0);
    afflbl(3);
    int32_t npas2 = 0;
    if (txo) {
        std::string keyword;
        npas2 = open_thermal_results(o.thermal_unit, npas1, keyword);
    } else {
        std::string name(kNameWidth, ' ');
        ficndo(2, 1, o.thermal_unit, name);
        std::vector<unsigned char> bytes;
        int32_t words[5] = {};
        // The first record is five 4-byte integers, hence 20 bytes; the fourth is the number of
        // stored steps.
        if (io_read_record(o.thermal_unit, bytes) != IO_OK || bytes.size() != 20)
            inconsistent_file(kRoutine, o.thermal_unit, -1);
        BigEndianReader in(bytes);
        for (int32_t &w : words) in.get_i4(w);
        npas2 = words[3];
        print_thermal_step_counts(words[2], npas2, npas1);
    }
    afflbl(2);
    step_table(place, m0, npas1, npas2);
    return true;
}

void read_efn(const RecordPlace &place, int32_t npas1, VovaOptions &o) {
    nefn.active = 1;
    o.iept = 1;
    o.xc = o.yc = 0.0;
    // The first character of the next non-blank line: a letter (the next
    // keyword) means no records.
    int64_t line_place = 0;
    // The place in the data file is kept so that the line looked at below can be read again,
    // either as the IEPT record or as the next option.
    if (io_tell(esexe.data_unit, line_place) != IO_OK) gsterr(kRoutine, 9999, 1);
    std::string text(1, ' ');
    int32_t length = 0;
    rlig("data", text, length);
    if (io_seek(esexe.data_unit, line_place) != IO_OK) gsterr(kRoutine, 9999, 1);
    // Digits, signs and the decimal point have ASCII codes below 65, the code of 'A'. Without
    // records EFN stays active with the defaults set above.
    if (length == 0 || static_cast<unsigned char>(text[0]) > 64) return;
    read_values(place, "IEPT,XC,YC", o.iept, o.xc, o.yc);
    read_each(place, "VNM(I,J J=1,3 I=1,NPAS1", 3 * int64_t{npas1}, [&](int64_t k) {
        // The values come row by row, three per instant: k = 5 gives i = 2, j = 2.
        const int64_t i = (k - 1) / 3 + 1, j = (k - 1) % 3 + 1;
        return FRef(vova_m::vnm(i, j));
    });
}

void read_dhy(const RecordPlace &place) {
    read_values(place, "IYOU,NYOU", dhyd.iyou, dhyd.nyou);
    if (dhyd.iyou < 0 || dhyd.iyou > 2) ervali(kRoutine, "IYOU", dhyd.iyou);
    // The table limit of 20 pairs is checked before the pairs are read. IYOU = 2 needs at least
    // one pair; with NYOU = 0 the loop reads nothing.
    if (dhyd.nyou > 20) msgerr(kRoutine, 805, 1, 20);
    if (dhyd.iyou == 2 && dhyd.nyou < 1) ervali(kRoutine, "NYOU", dhyd.nyou);
    for (int32_t i = 1; i <= dhyd.nyou; ++i) read_values(place, "VYOUX(I),VYOUY(I)", dhyd.vyoux(i), dhyd.vyouy(i));
}

// Only 1 and 11 are accepted. Another value is replaced by 1 with a message, and the run goes on.
// The value becomes the option code of the integration set-up in the initial state.
void read_itg(const RecordPlace &place, VovaOptions &o) {
    read_values(place, "ICOD1", o.icod1);
    if (o.icod1 == 1 || o.icod1 == 11) return;
    o.icod1 = 1;
    wlig("e", "mauvaise valeur de ICOD1 :");
    wlig("e", "  ---> ICOD1 remis a " + std::to_string(o.icod1));
}

void open_output_file(int32_t &unit) {
    std::string name(kNameWidth, ' ');
    ficndo(2, 3, unit, name);
}

// The iteration mode and its defaults; a viscosity law needs the times.
void finish(VovaOptions &o, bool nit) {
    if (o.txo == 1 && o.ptx == 1) msgerr(kRoutine, 420, 1, 9999);
    int32_t n105 = 0, nvis = 0;
    cal105(model::kprop.view(), n105, nvis);
    if (nit) {
        // NIT was given, but neither the two counts of cal105 nor EFN call for iterations: mode 0
        // makes each step a single solution. With nvis at 0, the check of the times below is not
        // needed either.
        if (nvis == 0 && n105 == 0 && nefn.active == 0) {
            o.mode = 0;
            return;
        }
    } else if (nefn.active == 1 || n105 > 0) {
        o.mode = 2;
        // With EFN as the sole reason to iterate, this flag makes the steps leave out the
        // end-of-step pass 514.
        if (nefn.active == 1 && n105 == 0 && nvis == 0) nefn.forces_only = 1;
        // Method 1 keeps the tangent of the first iteration for the whole step; the steps rebuild
        // it only for method 2.
        plas.imet = 1;
        plas.niter = 100;
        iterlo.tol = 0.001;
        print_method();
    }
    if (nvis == 0) return;
    if (o.tim == 0 && o.txo == 0) msgerr(kRoutine, 421, 1, 9999);
}

} // namespace

void lemexo(int32_t npas1, VovaOptions &o) {
    using namespace vova_m;
    // These records are shared and outlast a module, so a second VOVA module in the same data file
    // would otherwise inherit the options of the first.
    nefn.active = nefn.forces_only = 0;
    o = VovaOptions{};
    dhyd.iyou = dhyd.nyou = 0;
    plas.niter = 1;
    tbmul.dto = 0;
    wlig("e", " ");
    bool nit = false, inu = false;
    for (;;) {
        std::string text;
        if (!next_option_line(text)) break;
        // Only the first three characters select the option.
        const std::string word = text.substr(0, 3);
        const std::string option = word + " ";
        const RecordPlace place{"VOVA", option};
        if (word == "CFT") {
            read_functions(place, cchar.nchar > 0, vft, cchar.nchar, npas1, "VFT(J,I) J=1,NPAS1 I=1,NCHAR",
                           "NBRFONCCHA", 1);
        } else if (word == "LIM") {
            read_functions(place, cond.nclnz > 0, vct, condt.nset, npas1, "VCT(J,I) J=1,NPAS1 I=1,NCOND",
                           "NBRFONCDEP", 3);
        } else if (word == "EFN" && codl.ndim == 2) {
            read_efn(place, npas1, o);
        } else if (word == "INI") {
            read_restart(inu, o);
        } else if (word == "INU") {
            read_initial_displacements(place);
            inu = true;
        } else if (word == "NIT") {
            read_values(place, "IMET,NITER,TOL", plas.imet, plas.niter, iterlo.tol);
            check_tolerance("VOVA", kRoutine, "TOL", iterlo.tol);
            nit = true;
            o.mode = 1;
            print_method();
        } else if (word == "SRE") {
            // Entry k + 1 belongs to step k, entry 1 to the initial state; somexo gives no result
            // sets for an instant whose entry is below 1.
            read_array(place, "KSRE(I),I=1,NPAS1", ksre.view(), npas1);
            int32_t isrc = 0;
            read_values(place, "ISRC", isrc);
        } else if (word == "STK") {
            open_output_file(o.stk_unit);
        } else if (word == "STU") {
            open_output_file(o.stu_unit);
        } else if (word == "TIM") {
            // Without a thermal file the first value is the starting time and the others are step
            // lengths: 0, 2, 3 gives the instants 0, 2 and 5.
            read_array(place, "VTIM(J),J=1,NPAS1", vtim.view(), npas1);
            check_start_and_step_list(TimeList{"VOVA", kRoutine, "VTIM(J),J=1,NPAS1"}, vtim.view(), npas1);
            o.tim = 1;
        } else if (word == "TXO" || word == "PTX") {
            if (!read_thermal_source(place, word == "TXO", npas1, o)) {
                io_backspace(esexe.data_unit);
                break;
            }
        } else if (word == "DHY") {
            read_dhy(place);
        } else if (word == "ITG") {
            read_itg(place, o);
        } else if (word == "MUL") {
            // IGND and IIO were taken by the driver's look-ahead; a MUL line
            // that ends the data file has no record.
            int32_t ignd = 0, iio = 0;
            if (data_record_follows()) read_values(place, "IGND,IIO", ignd, iio);
        } else if (word == "DTO") {
            tbmul.dto = 1;
        } else {
            // The line is already consumed, so it is put back for the module loop. An EFN line in
            // a model that is not two-dimensional also ends here.
            io_backspace(esexe.data_unit);
            break;
        }
        afmocl(word);
    }
    wlig("e", " ");
    // The mode is chosen after the last option because it depends on NIT, EFN and the time sources
    // together, whatever order they came in.
    finish(o, nit);
}

} // namespace voran
