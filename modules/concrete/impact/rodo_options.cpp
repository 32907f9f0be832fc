// Module RODO: the execution routine exmcci, that is its nineteen
// three-letter options (CFT, LIM, TIM, DIN, VIN, DPL, EXP, IMP, MIL, REA,
// SRT, GLP, SRE, STK, INI, VVV, AMO, HIL, MUL), their checks, the restart
// file read of option INI, then the increment loop of an EXEC run.
//
// The option lines end at the next module keyword or STOP, which is left
// for the module loop; any other line is passed over.  A TEST run opens no
// file for writing: STK, VVV and SRT then only read or form their names.
#include "modules/concrete/impact/rodo.hpp"

#include "fe/element_helpers.hpp"
#include "kernel/arrlec.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"
#include "solvers/solver_interface.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace voran {

namespace {

constexpr const char *kRoutine = "EXMCCI";
constexpr std::size_t kNameWidth = 256;
constexpr std::size_t kHistoryNameWidth = 48;
constexpr int32_t kMaxHistoryNodes = 30;

bool exec_run() { return typex.value == 1; }

std::string option_value(std::string_view option, std::string_view record, std::string_view name) {
    return "RODO " + std::string(option) + " \"" + std::string(record) + "\" " + std::string(name);
}

// The next record of the data file as a text of `width` characters (a read
// with format "(A)"); a failed read stops through arrlec under the label.
std::string read_text_record(std::string_view option, std::string_view label, std::size_t width) {
    std::string line;
    const int status = read_line_within(esexe.data_unit, line, width);
    if (status != IO_OK)
        arrlec("RODO", option, 0, status == IO_EOF ? 0 : 1, fixed(label, 28), eclav.screen, esexe.listing_unit,
               esexe.data_unit);
    return fixed(line, width);
}

// A file this run would write: never one of its inputs.
void refuse_over_input(const std::string &name) { check_output(kRoutine, name); }

// STK in a TEST run: the name is read and checked, the file is left alone.
void read_output_name_only(std::string_view option) {
    const std::string line = read_text_record(option, "NOM DE FICHIER EXTERNE", kNameWidth);
    if (is_blank(line)) record_failed(RecordPlace{"RODO", option}, "NOM DE FICHIER EXTERNE", 1);
    refuse_over_input(trim(line));
}

void close_unit(int32_t &unit) {
    if (unit != 0) ficclo(unit);
    unit = 0;
}

// The contact-force curve file: study, separator, model, separator, then
// "fct.gnp" (dalle_m1_fct.gnp for study dalle and model m1).
std::string curve_file_name() {
    const char sep = osclc.cpar1();
    std::string name = std::string(trim_right(etumo.study())) + sep + std::string(trim_right(etumo.model())) + sep;
    name = fixed(name, kHistoryNameWidth);
    name = fixed(std::string(trim_right(name)) + "fct.gnp", kHistoryNameWidth);
    return trim(name);
}

void read_cft(const RecordPlace &place) {
    const int32_t nincr = plas.nincr, nchar = cchar.nchar;
    read_array(place, "VFT(I,J) I=1,NINCR J=1,NCHAR", rodo_m::vft.view(), int64_t{nincr} * nchar);
}

void read_lim(const RecordPlace &place, RodoOptions &o) {
    const int32_t nincr = plas.nincr, ncond = std::max(condt.nset, 1);
    read_values(place, "ITOT", o.itot);
    read_array(place, "VCT(I,J) I=1,NINCR J=1,NCOND", rodo_m::vct.view(), int64_t{nincr} * ncond);
    if (o.itot != 1) return;
    for (int32_t j = 1; j <= ncond; ++j)
        for (int32_t i = nincr; i >= 2; --i) rodo_m::vct(i, j) -= rodo_m::vct(i - 1, j);
}

// Two records of NDLT reals, the second replacing the first.
void read_velocity_file(RodoOptions &o) {
    std::string name(kNameWidth, ' ');
    int32_t unit = 0;
    ficndo(2, 1, unit, name);
    const int32_t ndlt = codl.ndlt;
    for (int k = 1; k <= 2; ++k) {
        std::vector<unsigned char> bytes;
        if (io_read_record(unit, bytes) != IO_OK)
            stop_at_once({" EXMCCI : erreur de lecture du fichier des vitesses " + trim(name),
                          " EXMCCI: read error on the velocity file " + trim(name)});
        // A record of another length comes from another model.
        if (bytes.size() != 8 * std::size_t(ndlt))
            ervali(kRoutine, option_value("VIN", "VVIR(I),I=1,NDLT", "NDLT"), static_cast<int32_t>(bytes.size() / 8));
        BigEndianReader in(bytes, unit);
        for (int32_t i = 1; i <= ndlt; ++i) in.get_r8(rodo_m::vvir(i));
    }
    ficclo(unit);
    o.im = 2;
}

void read_vin(const RecordPlace &place, RodoOptions &o) {
    using namespace rodo_m;
    const int32_t ndim = codl.ndim, nnt = codl.nnt, ndlt = codl.ndlt;
    read_values(place, "IM", o.im);
    if (o.im == 1) {
        FArray<double> v0(ndim);
        read_array(place, "V0(I),I=1,NDIM", v0.view(), ndim);
        for (int32_t n = 1; n <= nnt; ++n) {
            const int32_t first = model::kdlnc(n), count = model::kdlnc(n + 1) - first;
            for (int32_t k = 1; k <= std::min(ndim, count); ++k) vvir(first + k) = v0(k);
        }
    } else if (o.im == 2) {
        read_array(place, "VVIR(I),I=1,NDLT", vvir.view(), ndlt);
    } else if (o.im == 3) {
        read_velocity_file(o);
    }
    focond(vtv.view(), vvir.view(), model::kneq.view(), ndlt);
    foimp(vdvt.view(), vvir.view(), model::kneq.view(), ndlt);
    o.initial_velocities = true;
}

void read_srt(const RecordPlace &place, RodoOptions &o) {
    const std::string curve = curve_file_name();
    refuse_over_input(curve);
    if (exec_run()) {
        close_unit(o.curve_unit);
        open_output(kRoutine, curve, "SEQUENTIAL", "FORMATTED", "UNKNOWN", o.curve_unit);
    }
    read_values(place, "ISRT", o.isrt);
    if (o.isrt < 0 || o.isrt > 3) ervali(kRoutine, option_value("SRT", "ISRT", "ISRT"), o.isrt);
    if (o.isrt <= 1) return;
    FArray<double> &a = o.aspher;
    a.fill(0.0);
    read_array(place, "ASPHER(I),I=1,9", a.view(), 9);
    // The contact search divides by the radius, the velocity update by the
    // mass.
    if (!(a(1) > 0.0)) refuse_real_value(kRoutine, option_value("SRT", "ASPHER(I),I=1,9", "ASPHER(1)"), a(1));
    if (!(a(2) > 0.0)) refuse_real_value(kRoutine, option_value("SRT", "ASPHER(I),I=1,9", "ASPHER(2)"), a(2));
    o.ksph = a(9);
    o.zb = a(5) - a(1);
    o.xmin = a(3) - a(1);
    o.xmax = a(3) + a(1);
    o.ymin = a(4) - a(1);
    o.ymax = a(4) + a(1);
}

void read_vvv(const RecordPlace &place, RodoOptions &o) {
    const int32_t nnt = codl.nnt;
    read_values(place, "NVVV", o.nvvv);
    o.nvvv = std::min(o.nvvv, kMaxHistoryNodes);
    if (o.nvvv != 0) {
        read_array(place, "NOEU(I),I=1,NVVV", o.noeu.view(), o.nvvv);
        for (int32_t i = 1; i <= o.nvvv; ++i)
            if (o.noeu(i) < 1 || o.noeu(i) > nnt) ervali(kRoutine, option_value("VVV", "NOEU(I),I=1,NVVV", "NOEU"), o.noeu(i));
    }
    o.history_mode = o.nvvv != 0 ? 1 : 2;
    const char *labels[3] = {"NOM FICHIER 1", "NOM FICHIER 2", "NOM FICHIER 3"};
    for (int k = 0; k < 3; ++k) {
        const std::string name = trim(read_text_record("VVV ", labels[k], kHistoryNameWidth));
        refuse_over_input(name);
        if (!exec_run()) continue;
        close_unit(o.history_units[k]);
        open_output(kRoutine, name, "SEQUENTIAL", "FORMATTED", "UNKNOWN", o.history_units[k]);
    }
}

void read_hil(const RecordPlace &place, RodoOptions &o) {
    hil1.active = 1;
    read_values(place, "CL,GF,RTD", o.cl, o.gf, o.rtd);
    // The regularisation GF/(RTD CL) divides the hardening's exponent and
    // modulus: the length, the fracture energy and the strength are positive.
    const std::pair<const char *, double> values[] = {{"CL", o.cl}, {"GF", o.gf}, {"RTD", o.rtd}};
    for (const auto &[name, value] : values)
        if (!(value > 0.0)) refuse_real_value(kRoutine, option_value("HIL", "CL,GF,RTD", name), value);
    hil1.coefficient = o.gf / (o.rtd * o.cl);
}

bool has_viscosity_law_51() {
    const int32_t ncg = elem.ncg;
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int64_t base = int64_t{ncg} * (g - 1);
        if (model::kprop(base + 1) == 106 && model::kprop(base + 4) == 51) return true;
    }
    return false;
}

} // namespace

void close_rodo_files(RodoOptions &o) {
    close_unit(o.curve_unit);
    for (int32_t &unit : o.history_units) close_unit(unit);
    close_unit(frep.read_unit);
    close_unit(frep.write_unit);
}

void read_rodo_options(RodoOptions &o) {
    using namespace rodo_m;
    const int32_t nincr = plas.nincr, ndlt = codl.ndlt;
    exp_.explicit_scheme = 1;
    adher.value = 1;
    frep.read_unit = frep.write_unit = 0;
    // Words 1 to 8 of the output options; the others are left alone.
    tbmul.dpl = tbmul.dto = tbmul.strains = tbmul.cma = tbmul.cr1 = tbmul.cr2 = tbmul.crg = tbmul.rfs = 0;
    hil1.active = 0;
    for (int32_t i = 1; i <= nincr; ++i) vtim(i) = i;
    wlig("e", " ");
    std::string text;
    while (next_option_line(text)) {
        const std::string word = text.substr(0, 3);
        const std::string option = word + " ";
        const RecordPlace place{"RODO", option};
        if (word == "CFT") {
            read_cft(place);
        } else if (word == "LIM") {
            read_lim(place, o);
        } else if (word == "TIM") {
            read_array(place, "VTIM(I),I=1,NINCR1", vtim.view(), meth.nincr1);
            check_start_and_step_list(TimeList{"RODO", kRoutine, "VTIM(I),I=1,NINCR1"}, vtim.view(), meth.nincr1);
            o.time_table = true;
        } else if (word == "DIN") {
            read_array(place, "VUIR(I),I=1,NDLT", vuir.view(), ndlt);
            focond(vut.view(), vuir.view(), model::kneq.view(), ndlt);
        } else if (word == "VIN") {
            read_vin(place, o);
        } else if (word == "DPL") {
            tbmul.dpl = 1;
        } else if (word == "EXP") {
            exp_.explicit_scheme = 1;
        } else if (word == "IMP") {
            exp_.explicit_scheme = 0;
        } else if (word == "MIL") {
            o.single_pass = true;
        } else if (word == "REA") {
            o.reactions = true;
        } else if (word == "SRT") {
            read_srt(place, o);
        } else if (word == "GLP") {
            adher.value = 0;
        } else if (word == "SRE") {
            read_array(place, "KSRE(I),I=1,NINCR", ksre.view(), nincr);
        } else if (word == "STK") {
            close_unit(frep.write_unit);
            if (exec_run()) {
                std::string name(kNameWidth, ' ');
                ficndo(2, 3, frep.write_unit, name);
            } else {
                read_output_name_only(option);
            }
            o.istk += 2;
        } else if (word == "INI") {
            close_unit(frep.read_unit);
            std::string name(kNameWidth, ' ');
            ficndo(2, 1, frep.read_unit, name);
            o.istk += 1;
        } else if (word == "VVV") {
            read_vvv(place, o);
        } else if (word == "AMO") {
            read_values(place, "AMK AMM  (PARAM D AMORTISST)", o.amk, o.amm);
            o.damping = true;
        } else if (word == "HIL") {
            read_hil(place, o);
        } else if (word == "MUL") {
            // The driver's look-ahead has read the record already.
            int32_t ignd = 0, iio = 0;
            if (data_record_follows()) read_values(place, "IGND,IIO", ignd, iio);
        } else {
            continue;
        }
        afmocl(word);
    }
    wlig("e", " ");
    if (o.initial_velocities) o.istk += 4;
}

void check_rodo_options(const RodoOptions &o, int32_t idyn) {
    // A dynamic increment divides by its time step (A0 = 4 / DT^2), and so
    // does viscosity law 51 (eta / DT) in any run.
    if (idyn == 1 || has_viscosity_law_51())
        for (int32_t i = 1; i <= plas.nincr; ++i)
            if (!(rodo_m::vtim(i + 1) > 0.0)) ervali(kRoutine, "RODO TIM \"VTIM(I+1) <= 0\" INCREMENT", i);
    // A sphere or a bar touches only the nodes at its initial height.
    if (o.isrt == 2 || o.isrt == 3) {
        const int32_t ndim = codl.ndim;
        bool found = false;
        for (int32_t n = 1; n <= codl.nnt && !found; ++n)
            found = std::abs(model::vcorg(int64_t{ndim} * n) - o.zb) <= 1e-6;
        if (!found) refuse_real_value(kRoutine, option_value("SRT", "ASPHER(I),I=1,9", "ZB"), o.zb);
    }
    // Damping is not combined with non-zero prescribed displacements: the
    // forces of their increments go through the stiffness and mass only.
    // Refused here, before any increment is computed.
    if (idyn == 1 && o.damping && cond.nclnz != 0) {
        wlig("l+e", " ");
        wlig("l+e", "*** Amortissement interdit en cas    ***");
        wlig("l+e", "    de deplacements imposes non nuls");
        wlig("l+e", "  ");
        gsterr(kRoutine, 9999, 1);
    }
}

void exmcci(double tol, int32_t idyn) {
    if (types::isolv != 0)
        int_sol::camapd(tab_mul::kjcn.view(), tab_mul::kicn.view(), reso.neq, asse, rodo_m::kimapd);
    RodoOptions o;
    try {
        read_rodo_options(o);
        check_rodo_options(o, idyn);
        // A restart goes on from the time its file keeps (a file that keeps
        // none, from VTIM(1) of the time table, 0 without it) and takes up
        // the out-of-balance force left by the last iteration.
        if (frep.read_unit != 0) {
            o.start_time = o.time_table ? rodo_m::vtim(1) : 0.0;
            rpmcci(rodo_m::vcoel.view(), rodo_m::vplas.view(), rodo_m::vut.view(), rodo_m::vdimt.view(),
                   rodo_m::vtv.view(), rodo_m::vdvt.view(), rodo_m::vta.view(), rodo_m::vdat.view(),
                   rodo_m::vtrav.view(), model::kneq.view(), o.istk, o.start_time, rodo_m::vres.view(),
                   o.residual_carried);
        }
        if (!exec_run()) {
            close_rodo_files(o);
            return;
        }
        RodoLoop loop(o, tol, idyn);
        rodo_increment_loop(loop);
        close_rodo_files(o);
    } catch (...) {
        close_rodo_files(o);
        throw;
    }
}

} // namespace voran
