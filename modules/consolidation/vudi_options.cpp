// The option reader of module VUDI: initial displacements and heads, initial
// pore pressures and the water table (copied to scratch files that the
// time loop reads back), unit weights, time functions of the conditions and
// load cases, stored time indices, creep, the Gauss-point selection and the
// files to read at the start and write at the end.
#include "modules/consolidation/vudi.hpp"

#include "fe/print_helpers.hpp"
#include "kernel/arrlec.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "modules/consolidation/consolidation.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace voran {

namespace {

constexpr std::string_view kRoutine = "LECSNL";
constexpr std::size_t kNameWidth = 256;
constexpr int32_t kMaxInpEntries = 100; // the groups or layers of INP modes 1 and 2

RecordPlace place_of(std::string_view option) { return RecordPlace{"VUDI", option}; }

// A value the model or the option's tables cannot take, named with the
// module, the option and the record.
[[noreturn]] void refuse(std::string_view option, std::string_view name, int32_t value) {
    ervali(kRoutine, "VUDI " + std::string(option) + " " + std::string(name), value);
}

void check_range(std::string_view option, std::string_view name, int32_t value, int32_t low, int32_t high) {
    if (value < low || value > high) refuse(option, name, value);
}

void check_groups(std::string_view option, std::string_view name, const std::vector<int32_t> &groups) {
    for (int32_t g : groups) check_range(option, name, g, 1, elem.ngrpe);
}

// Binary records of the scratch files.
void write_record(int32_t unit, const BigEndianWriter &w) {
    if (io_write_record(unit, w.bytes()) != IO_OK) gsterr(kRoutine, 9999, 1);
}

template <class T> void write_value(int32_t unit, T value) {
    BigEndianWriter w;
    if constexpr (std::is_same_v<T, double>)
        w.put_r8(value);
    else
        w.put_i4(value);
    write_record(unit, w);
}

void write_reals(int32_t unit, const std::vector<double> &values) {
    BigEndianWriter w;
    for (double v : values) w.put_r8(v);
    write_record(unit, w);
}

void write_ints(int32_t unit, const std::vector<int32_t> &values) {
    BigEndianWriter w;
    for (int32_t v : values) w.put_i4(v);
    write_record(unit, w);
}

void write_name(int32_t unit, const std::string &name) {
    BigEndianWriter w;
    w.put_text(name, kNameWidth);
    write_record(unit, w);
}

// A fresh scratch file on `unit` (an earlier one of the same option is no
// longer of use).
void open_scratch(int32_t &unit) {
    if (unit != 0) ficclo(unit);
    fictrv(2, unit);
}

// A file named on the next data line, opened on `unit` (closing the one an
// earlier occurrence of the option opened).
void open_named(int32_t age, int32_t &unit) {
    if (unit != 0) ficclo(unit);
    std::string name(kNameWidth, ' ');
    ficndo(2, age, unit, name);
}

// n reals read as one record into a new vector.
std::vector<double> read_reals(const RecordPlace &place, std::string_view label, int64_t n) {
    FArray<double> a;
    read_new_array(place, label, a, n);
    return std::vector<double>(a.view().data(), a.view().data() + std::max<int64_t>(n, 0));
}

std::vector<int32_t> read_ints(const RecordPlace &place, std::string_view label, int64_t n) {
    FArray<int32_t> a;
    read_new_array(place, label, a, n);
    return std::vector<int32_t>(a.view().data(), a.view().data() + std::max<int64_t>(n, 0));
}

// Elevation of node n: its last coordinate.
double elevation(int32_t n) { return model::vcorg(int64_t(n - 1) * codl.ndim + codl.ndim); }

// Sets the head of every node that carries degrees of freedom.
template <class F> void set_heads(F head_of) {
    for (int32_t n = 1; n <= codl.nnt; ++n)
        if (const int32_t d = nodal_unknown_dof(n); d != 0) vudi_m::vum(d) = head_of(n);
}

void read_inu() {
    const RecordPlace place = place_of("INU ");
    const int32_t nnt = codl.nnt, ndim = codl.ndim;
    const int64_t ndlu = int64_t{ndim} * nnt;
    int32_t m = 0;
    read_values(place, "M2", m);
    FArray<double> values;
    if (m == 0) {
        read_new_array(place, "U(I) I=1,NNT*NDIM", values, ndlu);
    } else if (m == 1) {
        values.allocate(std::max<int64_t>(ndlu, 1));
        read_state_file(values.view(), ndlu, "VUDI", "INU", kRoutine);
    } else if (m == 2) {
        double ui = 0.0, vi = 0.0;
        read_values(place, "UI,VI", ui, vi);
        // The last two components: in 3D the first keeps its value.
        for (int32_t n = 1; n <= nnt; ++n) {
            if (nodal_unknown_dof(n) == 0) continue;
            vudi_m::vum(model::kdlnc(n) + ndim - 1) = ui;
            vudi_m::vum(model::kdlnc(n) + ndim) = vi;
        }
        return;
    } else {
        return;
    }
    for (int32_t n = 1; n <= nnt; ++n) {
        if (nodal_unknown_dof(n) == 0) continue;
        for (int32_t j = 1; j <= ndim; ++j) vudi_m::vum(model::kdlnc(n) + j) = values(int64_t(n - 1) * ndim + j);
    }
}

void read_inh() {
    const RecordPlace place = place_of("INH ");
    const int32_t nnt = codl.nnt;
    int32_t m2 = 0;
    read_values(place, "M2", m2);
    switch (m2) {
    case 0: {
        FArray<double> h;
        read_new_array(place, "H(I), I=1,NNT      (M2=0)", h, nnt);
        set_heads([&](int32_t n) { return h(n); });
        break;
    }
    case 1: {
        double h0 = 0.0;
        read_values(place, "VUH0   (M2=1)", h0);
        set_heads([&](int32_t) { return h0; });
        break;
    }
    case 2: {
        FArray<double> h(std::max(nnt, 1));
        read_state_file(h.view(), nnt, "VUDI", "INH", kRoutine);
        set_heads([&](int32_t n) { return h(n); });
        break;
    }
    case 3: {
        // Hydrostatic below the water table, zero pore pressure above.
        double hnap = 0.0;
        read_values(place, "HNAP   (M2=3)", hnap);
        set_heads([&](int32_t n) { return elevation(n) <= hnap ? hnap : elevation(n); });
        break;
    }
    case 4: {
        double hnap1 = 0.0, hnap2 = 0.0, himp1 = 0.0;
        read_values(place, "HNAP1,HNAP2 (M2=4)", hnap1, hnap2);
        read_values(place, "HIMP1", himp1);
        set_heads([&](int32_t n) {
            const double y = elevation(n);
            return y <= hnap1 ? himp1 : y <= hnap2 ? hnap2 : y;
        });
        break;
    }
    default:
        break;
    }
}

// One record of n groups of an integer and four reals: the entry numbers
// into `numbers`, the reals into `reals` (4 per entry).
void read_groups_of_five(const RecordPlace &place, std::string_view label, int32_t n, std::vector<int32_t> &numbers,
                         std::vector<double> &reals) {
    numbers.assign(std::size_t(n), 0);
    reals.assign(4 * std::size_t(n), 0.0);
    read_each(place, label, 5 * int64_t{n}, [&](int64_t i) {
        const auto entry = std::size_t((i - 1) / 5), k = std::size_t((i - 1) % 5);
        return k == 0 ? FRef(numbers[entry]) : FRef(reals[4 * entry + k - 1]);
    });
}

// The groups of five go to the scratch file in their read order.
void write_groups_of_five(int32_t unit, const std::vector<int32_t> &numbers, const std::vector<double> &reals) {
    BigEndianWriter w;
    for (std::size_t e = 0; e < numbers.size(); ++e) {
        w.put_i4(numbers[e]);
        for (std::size_t k = 0; k < 4; ++k) w.put_r8(reals[4 * e + k]);
    }
    write_record(unit, w);
}

void read_inp(VudiOptions &o) {
    const RecordPlace place = place_of("INP ");
    int32_t m1 = 0;
    read_values(place, "M1", m1);
    o.inp = 1;
    open_scratch(fstkch.inp);
    const int32_t unit = fstkch.inp;
    write_value(unit, m1);
    const auto hand_back = [&](const std::vector<int32_t> &groups) {
        for (std::size_t i = 0; i < groups.size(); ++i) o.knum(int64_t(i) + 1) = groups[i];
    };
    if (m1 == 1 || m1 == 2) {
        double uniform = 0.0, press0 = 0.0;
        read_values(place, "PRESSION UNIFORME", uniform);
        read_values(place, "PRESS0", press0);
        write_value(unit, uniform);
        write_value(unit, press0);
        const bool by_group = m1 == 1;
        const std::string_view count_label = by_group ? "NG" : "NC";
        int32_t n = 0;
        read_values(place, count_label, n);
        // The entries are filed by group number: no more of them than groups.
        check_range("INP", count_label, n, 0, by_group ? std::min(kMaxInpEntries, elem.ngrpe) : kMaxInpEntries);
        write_value(unit, n);
        const std::vector<int32_t> list = read_ints(place, by_group ? "KNUM(I) I=1,NG" : "KCOUCHE(I) I=1,NC", n);
        if (by_group) check_groups("INP", "KNUM(I)", list);
        write_ints(unit, list);
        std::vector<int32_t> numbers;
        std::vector<double> reals;
        read_groups_of_five(place, by_group ? "KNUM,PRESSB,PRESSH,YMIN,YMAX" : "KCOU,PRESSB,PRESSH,YMIN,YMAX", n,
                            numbers, reals);
        // The pressure is interpolated over YMAX - YMIN: an entry needs a height.
        for (std::size_t e = 0; e < numbers.size(); ++e)
            if (reals[4 * e + 2] == reals[4 * e + 3])
                refuse_real_value(kRoutine, "VUDI INP YMIN = YMAX", reals[4 * e + 2]);
        if (by_group) {
            check_groups("INP", "KNUM", numbers);
            hand_back(numbers);
        }
        write_groups_of_five(unit, numbers, reals);
    } else if (m1 == 3) {
        int32_t ng = 0;
        read_values(place, "NG", ng);
        check_range("INP", "NG", ng, 0, elem.ngrpe);
        write_value(unit, ng);
        const std::vector<int32_t> groups = read_ints(place, "KNUM(I) I=1,NG", ng);
        check_groups("INP", "KNUM(I)", groups);
        hand_back(groups);
        write_ints(unit, groups);
    }
}

// A file name of NAP, one word: the file is opened when the time loop
// starts, so it must exist now.
std::string read_existing_name(const RecordPlace &place, std::string_view label) {
    std::string name(kNameWidth, ' ');
    read_values(place, label, name);
    int32_t exists = 0;
    inqufi(name, exists);
    if (exists == 0) msg404(kRoutine, name);
    note_run_input(std::string(trim(name)));
    return name;
}

void read_nap(int32_t npas1, VudiOptions &o) {
    const RecordPlace place = place_of("NAP ");
    const int32_t nnt = codl.nnt;
    int32_t m0 = 0, m1 = 0, m2 = 0;
    read_values(place, "M0", m0);
    read_values(place, "M1", m1);
    o.nap = 1;
    open_scratch(fstkch.nap);
    const int32_t unit = fstkch.nap;
    write_value(unit, m0);
    write_value(unit, m1);
    if (m1 == 0) {
        write_reals(unit, read_reals(place, "VHINI(I), I=1,NDLU  (M1=0)", nnt));
    } else if (m1 == 1) {
        write_name(unit, read_existing_name(place, "NOMFH"));
    } else if (m1 == 2) {
        double hnap1 = 0.0;
        read_values(place, "HNAP1,(M1=2)", hnap1);
        write_value(unit, hnap1);
    }
    read_values(place, "M2", m2);
    write_value(unit, m2);
    if (m2 == 0) {
        write_reals(unit, read_reals(place, "VHFIN(I), I=1,NDLU  (M2=0)", nnt));
    } else if (m2 == 1 || m2 == 3) {
        write_name(unit, read_existing_name(place, m2 == 1 ? "NOMFB  (M2=1)" : "NOMFR  (M2=3)"));
        // The heads of an earlier results file come at every step.
        if (m2 == 3) return;
    } else if (m2 == 2) {
        double hnap2 = 0.0;
        read_values(place, "HNAP2,(M2=2)", hnap2);
        write_value(unit, hnap2);
    }
    if (m0 != 1) return;
    read_array(place, "VCONDEC(I),I=1,NPAS1 (M0=1)", vudi_m::vcondec.view(), npas1);
    write_reals(unit, std::vector<double>(vudi_m::vcondec.view().data(), vudi_m::vcondec.view().data() + npas1));
}

// NGRC, checked against the groups, then NGRC again with the groups listed
// after it, from the same line.
std::vector<int32_t> read_group_list(std::string_view option) {
    const RecordPlace place = place_of(std::string(option) + " ");
    int32_t ngrc = 0;
    read_values(place, "NGRC", ngrc);
    if (ngrc > elem.ngrpe)
        arrlec("VUDI", std::string(option) + " ", 0, 1, "NGRC > NGRPE", eclav.screen, esexe.listing_unit,
               esexe.data_unit);
    check_range(option, "NGRC", ngrc, 0, elem.ngrpe);
    io_backspace(esexe.data_unit);
    FArray<int32_t> groups;
    read_head_and_list(place, "NGRC, KAUX(I) I=1,NGRC", detail::refs(ngrc), [&ngrc] { return int64_t{ngrc}; },
                       groups);
    check_range(option, "NGRC", ngrc, 0, elem.ngrpe);
    std::vector<int32_t> list(groups.view().data(), groups.view().data() + ngrc);
    check_groups(option, "KAUX(I)", list);
    return list;
}

void read_mna(VudiOptions &o) {
    const RecordPlace place = place_of("MNA ");
    const std::vector<int32_t> groups = read_group_list("MNA");
    const int64_t ngrc = int64_t(groups.size());
    const std::vector<double> dry = read_reals(place, "GAMMA_DRY(I) I=1,NGRC", ngrc);
    const std::vector<double> saturated = read_reals(place, "GAMMA_SAT(I) I=1,NGRC", ngrc);
    read_values(place, "GAMMA_W", o.gamma_w);
    o.mna = 1;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        vudi_m::pvols(groups[i]) = dry[i];
        vudi_m::pvols(elem.ngrpe + groups[i]) = saturated[i];
    }
}

// The real property where the creep parameters of group g begin: the five
// positions after the hydraulic data (6 values in 2D, 9 in 3D).  Only the
// elastoplastic models 1 and 10 to 49 of the consolidation families have
// them.
int64_t creep_position(int32_t g) {
    const int32_t imod = model::kprop(int64_t(g - 1) * elem.ncg + 1);
    if (imod != 1 && (imod < 10 || imod > 49)) refuse("FLU", "KAUX(I) (IMOD)", g);
    const int32_t water = codl.ndim == 3 ? rggw.word(125 + imod) : rggw.word(imod);
    const int64_t n = int64_t{water} + (codl.ndim == 3 ? 9 : 6);
    // A model without hydraulic data, or a group too short for the five.
    if (water < 1 || n + 4 > elem.ncm + elem.nprel) refuse("FLU", "KAUX(I) (IMOD)", g);
    return n;
}

void read_flu() {
    const RecordPlace place = place_of("FLU ");
    fflu.on = 1;
    const std::vector<int32_t> groups = read_group_list("FLU");
    const int32_t ngrpe = elem.ngrpe;
    const int64_t ngrc = int64_t(groups.size());
    fflu.words.fill(0.0f);
    constexpr std::string_view kLabels[5] = {"T(I) I=1,NGRC", "EPS0(I) I=1,NGRC", "ALFA(I) I=1,NGRC", "M(I) I=1,NGRC",
                                             "PCRIT(I) I=1,NGRC"};
    for (int32_t k = 1; k <= 5; ++k) {
        std::vector<float> values(std::size_t(ngrc), 0.0f);
        read_each(place, kLabels[k - 1], ngrc, [&](int64_t i) { return FRef(values[std::size_t(i - 1)]); });
        for (std::size_t i = 0; i < groups.size(); ++i)
            fflu.words(int64_t(k - 1) * ngrpe + groups[i]) = values[i];
    }
    const int64_t nreal = elem.ncm + elem.nprel;
    for (int32_t g : groups) {
        const int64_t n = creep_position(g);
        for (int32_t k = 1; k <= 5; ++k)
            model::vprop(int64_t(g - 1) * nreal + n + k - 1) = double(fflu.parameter(k, g, ngrpe));
    }
}

void read_lim(int32_t npas1, int32_t ncond) {
    const int32_t nset = condt.nset;
    const int64_t half = int64_t{nset} * npas1;
    // KCOND row after row, then VCOND row after row, in one read.
    read_each(place_of("LIM "), "TABLEAUX KCOND,VCOND", 2 * half, [&](int64_t i) {
        const int64_t k = (i - 1) % half;
        const int64_t at = 1 + k / npas1 + (k % npas1) * ncond;
        return i <= half ? FRef(vudi_m::kcond(at)) : FRef(vudi_m::vcond(at));
    });
}

bool print_tables() { return esexe.mexe >= 1 || typex.value != 1; }

// The function tables of LIH and CFT.
void print_functions(int32_t count, std::string_view what, std::string_view dashes,
                     const std::function<void(int32_t)> &fill_vfg, int32_t npas1) {
    fwrite(esexe.listing_unit, "(/,10X,'Donnee de',I3,A)", count, std::string(what));
    fwrite(esexe.listing_unit, std::string("(") + std::string(dashes) + ")");
    if (!print_tables()) return;
    for (int32_t i = 1; i <= count; ++i) {
        fwrite(esexe.listing_unit, "(/,10X,'FONCTION  NO:',I4,/,10X,'-------------')", i);
        fill_vfg(i);
        imprva(npas1, vudi_m::vfg.view());
    }
}

void read_lih(int32_t npas1, int32_t ncond) {
    const RecordPlace place = place_of("LIH ");
    // Read, but they take no part in the computation.
    double value = 0.0;
    for (std::string_view label : {"COND1", "TEMPS1", "COND2", "TEMPS2"}) read_values(place, label, value);
    print_functions(condt.nset, " Fonction(s) de Temperature", "10X,39('-')", [&](int32_t i) {
        for (int32_t j = 1; j <= npas1; ++j) {
            const int64_t at = i + int64_t(j - 1) * ncond;
            vudi_m::vfg(j) = vudi_m::kcond(at) != 0 ? vudi_m::vcond(at) : 1.0e33;
        }
    }, npas1);
}

void read_cft(int32_t npas1, VudiOptions &o) {
    const int32_t nchar = cchar.nchar;
    read_each(place_of("CFT "), "VFT(J,I) J=1,NPAS1 I=1,NCHAR", int64_t{npas1} * nchar,
              [](int64_t i) { return FRef(vudi_m::vft(i)); });
    o.cft = 1;
    print_functions(nchar, " Fonction(s) de Chargement", "20X,38('-')", [&](int32_t i) {
        for (int32_t j = 1; j <= npas1; ++j) vudi_m::vfg(j) = vudi_m::vft(int64_t(i - 1) * npas1 + j);
    }, npas1);
}

void read_sre(int32_t npas1) {
    const RecordPlace place = place_of("SRE ");
    read_array(place, "KSRE(I) I=1,NPAS1", vudi_m::ksre.view(), npas1);
    int32_t isrc = 0;
    read_values(place, "ISRC", isrc);
}

// The record after MUL: the driver's look-ahead has taken the solver and
// its two values.
void skip_mul_record() {
    if (!data_record_follows()) return;
    int32_t ignd = 0, iio = 0;
    read_values(place_of("MUL "), "IGND,IIO", ignd, iio);
}

} // namespace

void lecsnl(int32_t npas1, int32_t ncond, VudiOptions &o) {
    o.cft = o.ndp = o.inp = o.nap = 0;
    o.knum.deallocate();
    o.knum.allocate(std::max(elem.ngrpe, 1));
    o.knum.fill(0);
    stok.gau = 0;
    std::string line;
    while (next_option_line(line)) {
        const std::string word = line.substr(0, 3);
        if (word == "NDP") o.ndp = 1;
        else if (word == "INI") open_named(1, frep.read_unit);
        else if (word == "INU") read_inu();
        else if (word == "INH") read_inh();
        else if (word == "INP") read_inp(o);
        else if (word == "NAP") read_nap(npas1, o);
        else if (word == "MNA") read_mna(o);
        else if (word == "LIM") read_lim(npas1, ncond);
        else if (word == "LIH") read_lih(npas1, ncond);
        else if (word == "CFT") read_cft(npas1, o);
        else if (word == "FLU") read_flu();
        else if (word == "SRE") read_sre(npas1);
        else if (word == "STK") open_named(3, frep.write_unit);
        else if (word == "STU") open_named(3, fstk.displacements);
        else if (word == "STH") open_named(3, fstk.heads);
        else if (word == "GAU") read_gauss_point_selection("VUDI", kRoutine, o.nbelm, vudi_m::knelm.view());
        else if (word == "MUL") skip_mul_record();
        else if (word != "PAR") {
            io_backspace(esexe.data_unit);
            return;
        }
        afmocl(word);
    }
}

} // namespace voran
