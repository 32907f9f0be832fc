// Option lines of module MPLI, and the reading loop that the option readers
// of the poromechanics modules share.  The reader fills the control
// functions of the load cases and condition sets (NPAS1 pairs (time, value)
// each), the initial unknowns, the stored time values, the automatic step
// control, the storage files and a few scheme choices; it computes nothing
// else.
#include "modules/poromechanics/mpli.hpp"

#include "fe/print_helpers.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbers.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "modules/consolidation/consolidation.hpp"
#include "modules/poromechanics/mpnl.hpp"
#include "modules/poromechanics/porous_options.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

void read_option_lines(std::string_view routine, const std::vector<OptionWord> &options,
                       const std::function<bool(size_t, const std::string &)> &handle, bool announce) {
    if (announce) afflec(routine, 1);
    std::string line;
    while (next_option_line(line)) {
        line.resize(std::max<size_t>(line.size(), 4), ' ');
        const std::string word = line.substr(0, 3);
        size_t match = options.size();
        for (size_t k = 0; k < options.size(); ++k)
            if (options[k].word == word && (!options[k].blank_fourth || line[3] == ' ')) {
                match = k;
                break;
            }
        if (match == options.size()) {
            io_backspace(esexe.data_unit);
            break;
        }
        if (handle(match, line)) afmocl(word);
    }
    if (announce) afflec(routine, 2);
}

namespace {

constexpr const char *kRoutine = "LEMPLI";

enum Option { CFT, FCH, LIM, FCL, INU, INP, INT, SRE, SRT, TEM, CAL, STU, STP, STT, NPA, MET, ITR, ITN, SCH };

const std::vector<OptionWord> kOptions = {
    {"CFT"}, {"FCH"}, {"LIM"}, {"FCL"}, {"INU"},       {"INP"}, {"INT"}, {"SRE"}, {"SRT"}, {"TEM", true},
    {"CAL", true}, {"STU"}, {"STP"}, {"STT"}, {"NPA"}, {"MET"}, {"ITR"}, {"ITN"}, {"SCH"}};

struct Reader : PorousOptionArgs {
    // MPNL reads the same options under its own names; its INU, INP and INT
    // note what they gave in record ini, and INP and INT add their values.
    bool nonlinear = false;

    RecordPlace place(const std::string &word) const { return RecordPlace{module, word}; }

    // Printed after CFT and FCH (load functions) or LIM and FCL (condition
    // functions); `tables` when the option gave point counts in ktrav.
    void print_functions(bool loads, bool tables, FView<double> f, int32_t count) {
        afflbl(2);
        afvali(loads ? "NBRFONCCHA" : "NBRFONCDEP", count, 55, 11);
        afflbl(1);
        if (!(esexe.mexe > 0 || typex.value == 0)) return;
        for (int32_t i = 1; i <= count; ++i) {
            const int64_t base = int64_t(i - 1) * 2 * npas1;
            for (int32_t k = 1; k <= npas1; ++k) {
                vtrav(k) = f(base + 2 * k - 1);
                vtrav(npas1 + k) = f(base + 2 * k);
            }
            const int32_t nt = tables ? ktrav(i) : npas1;
            afnume("FONCTION", i, 11, 1, 0, 1, "-");
            aftitr("FPILOTEMPS", 11, 1, " ");
            imprva(nt, vtrav);
            afflbl(1);
            aftitr("FPILOFONCT", 11, 1, " ");
            imprva(nt, vtrav.at(int64_t(npas1) + 1));
        }
    }

    // FCH and FCL: per function NT, then the same line again as NT and NT
    // pairs; the last pair is held up to NPAS1.
    void read_tables(const std::string &word, FView<double> f, int32_t count, std::string_view label) {
        const RecordPlace at = place(word);
        for (int32_t ic = 1; ic <= count; ++ic) {
            int32_t nt = 0;
            read_values(at, "NT", nt);
            if (nt > npas1) {
                wlig("l e", " " + word.substr(0, 3) + " :");
                ervali(routine, "NT", nt);
            }
            // Without a pair there is nothing to hold constant.
            if (nt < 1) ervali(routine, "NT", nt);
            io_backspace(esexe.data_unit);
            const int64_t base = int64_t(ic - 1) * 2 * npas1;
            int32_t again = 0;
            read_each(at, label, 1 + 2 * int64_t{nt},
                      [&](int64_t k) { return k == 1 ? FRef(again) : FRef(f(base + k - 1)); });
            // Finite times that never decrease (a time written twice is a
            // jump), named as the record label names the array
            // ("NT,(VFT(I,IC),I=1,2*NT)": the time of pair k is VFT(2k-1,IC)).
            const size_t open = label.find('(') + 1;
            const std::string array(label.substr(open, label.find('(', open) - open));
            const std::string where = std::string(module) + " " + word.substr(0, 3);
            for (int32_t k = 1; k <= nt; ++k)
                check_datum_range(routine, where,
                                  array + "(" + std::to_string(2 * k - 1) + "," + std::to_string(ic) + ")",
                                  f(base + 2 * k - 1), k == 1 ? ValueRange{} : at_least(f(base + 2 * k - 3)));
            ktrav(ic) = nt;
            for (int32_t k = nt + 1; k <= npas1; ++k) {
                f(base + 2 * k - 1) = f(base + 2 * nt - 1);
                f(base + 2 * k) = f(base + 2 * nt);
            }
        }
    }

    // First character of the next line: blank or one of the option's code
    // digits, else the option takes nothing.
    bool code_follows(const std::string &word, std::string_view digits) {
        std::string raw;
        const int st = io_read_line(esexe.data_unit, raw);
        if (st != IO_OK) record_failed(place(word), "A", st);
        io_backspace(esexe.data_unit);
        const char c = raw.empty() ? ' ' : raw[0];
        return c == ' ' || digits.find(c) != std::string_view::npos;
    }

    void read_nodal(const std::string &word, std::string_view label, int64_t n) {
        read_array(place(word), label, vtrav, n);
    }

    void inu(const std::string &word) {
        const int32_t nnt = codl.nnt, ndim = codl.ndim;
        int32_t m3 = 0;
        read_values(place(word), "M3", m3);
        esexe.more(6) = m3;
        // MPNL numbers the file form 3.
        if (m3 == 0)
            read_nodal(word, "VTRAV(I),I=1,NDLU    (M3=0)", int64_t{nnt} * ndim);
        else if (m3 == (nonlinear ? 3 : 1))
            read_state_file(vtrav, int64_t{nnt} * ndim, module, word, routine);
        else
            return;
        for (int32_t n = 1; n <= nnt; ++n)
            for (int32_t k = 1; k <= ndim && kdlnc(n) + k <= kdlnc(n + 1); ++k) {
                const int32_t e = kneq(kdlnc(n) + k);
                if (e > 0) vut(e) = vtrav(int64_t(n - 1) * ndim + k);
            }
    }

    void inp(const std::string &word, const std::string &line) {
        const int32_t nnt = codl.nnt, ndim = codl.ndim;
        int32_t ip = 1;
        if (line[3] != ' ') {
            int32_t value = 0, flag = 0;
            deconi(line.substr(3, 1), 1, value, flag);
            if (flag == 0) ip = value;
        }
        int32_t m4 = 0;
        read_values(place(word), "M4", m4);
        esexe.more(7) = m4;
        // The phase must be one of the pressures of every node that carries
        // more than its displacements: those between the displacements and
        // the temperature, the last unknown, or the one unknown beyond the
        // displacements.
        if (ip < 1) ervali(routine, "IP", ip);
        for (int32_t n = 1; n <= nnt; ++n) {
            const int32_t nd = kdlnc(n + 1) - kdlnc(n);
            if (nd <= ndim) continue;
            const int32_t pressures = nd == ndim + 1 ? 1 : nd - ndim - 1;
            if (ip > pressures) ervali(routine, "IP", ip);
        }
        double zn = 0.0, pn = 0.0, gn = 0.0, p0 = 0.0;
        if (m4 == 0)
            read_nodal(word, "VTRAV(I),I=1,NNT     (M4=0)", nnt);
        else if (m4 == 1)
            read_values(place(word), "VUP0                 (M4=1)", p0);
        else if (m4 == 2 || m4 == 4)
            read_values(place(word), "VZNAP,VPNAP,VGPNAP", zn, pn, gn);
        else if (m4 == 3)
            read_state_file(vtrav, nnt, module, word, routine);
        else
            return;
        for (int32_t n = 1; n <= nnt; ++n) {
            if (kdlnc(n + 1) - kdlnc(n) <= ndim) continue;
            const int32_t e = kneq(kdlnc(n) + ndim + ip);
            if (e <= 0) continue;
            const double z = vcorg(int64_t(n) * ndim);
            const double d = z - zn;
            double v = 0.0;
            if (m4 == 0 || m4 == 3) v = vtrav(n);
            else if (m4 == 1) v = p0;
            else if (m4 == 2) v = d < 0.0 ? pn - d * gn : pn;
            else v = pn * std::exp(-d * gn / pn);
            vut(e) = nonlinear ? vut(e) + v : v; // MPNL adds to the values in place
        }
    }

    void int_(const std::string &word) {
        const int32_t nnt = codl.nnt, ndim = codl.ndim;
        int32_t m5 = 0;
        const RecordPlace at = place(word);
        read_values(at, "M5", m5);
        esexe.more(8) = m5;
        // The temperature is the last unknown of a node that has more than
        // its displacements.
        const auto set = [&](int32_t n, double v) {
            if (kdlnc(n + 1) - kdlnc(n) <= ndim) return;
            const int32_t e = kneq(kdlnc(n + 1));
            if (e > 0) vut(e) = nonlinear ? vut(e) + v : v;
        };
        if (m5 == 0 || m5 == 3) {
            if (m5 == 0) read_nodal(word, "VTRAV(I),I=1,NNT     (M5=0)", nnt);
            else read_state_file(vtrav, nnt, module, word, routine);
            for (int32_t n = 1; n <= nnt; ++n) set(n, vtrav(n));
        } else if (m5 == 1) {
            double t0 = 0.0;
            read_values(at, "VUT0                 (M4=1)", t0);
            for (int32_t n = 1; n <= nnt; ++n) set(n, t0);
        } else if (m5 == 2) {
            int32_t ng = 0;
            read_values(at, "NG, KTRAV(I),VTRAV(I),I=1,NG", ng);
            if (ng < 0 || ng > ktrav.size() || ng > vtrav.size()) ervali(routine, "NG", ng);
            io_backspace(esexe.data_unit);
            int32_t again = 0;
            read_each(at, "NG, KTRAV(I),VTRAV(I),I=1,NG", 1 + 2 * int64_t{ng}, [&](int64_t k) {
                if (k == 1) return FRef(again);
                return (k % 2 == 0) ? FRef(ktrav(k / 2)) : FRef(vtrav(k / 2));
            });
            for (int32_t i = 1; i <= ng; ++i)
                if (ktrav(i) < 1 || ktrav(i) > elem.ngrpe) ervali(routine, "KTRAV", ktrav(i));
            // A node shared by several elements of the group takes the
            // group's value once.
            std::vector<int32_t> seen(size_t(nnt) + 1, 0);
            for (int32_t i = 1; i <= ng; ++i)
                for (int32_t el = 1; el <= elem.nelt; ++el) {
                    if (kpgre(el) != ktrav(i)) continue;
                    for (int32_t p = kpnte(el); p < kpnte(el + 1); ++p) {
                        const int32_t n = knte(p);
                        if (n <= 0 || seen[size_t(n)] == i) continue;
                        seen[size_t(n)] = i;
                        set(n, vtrav(i));
                    }
                }
        }
    }

    // ini word 2 gets the decimal digit of the phase that INP names, once.
    static void mark_phase(const std::string &line) {
        int32_t ip = 1;
        if (line[3] != ' ') {
            int32_t value = 0, flag = 0;
            deconi(line.substr(3, 1), 1, value, flag);
            if (flag == 0) ip = value;
        }
        if (ip < 1 || ip > 9) return; // refused by the option itself
        int64_t below = 1;
        for (int32_t k = 1; k < ip; ++k) below *= 10;
        if (int64_t{ini.inp} % (10 * below) < below) ini.inp = int32_t(ini.inp + below);
    }

    void read_isrc(const std::string &word) {
        read_values(place(word), "ISRC", isrc);
        if (isrc != 0) isrc = 1;
    }

    void open_storage(int32_t &unit) {
        if (unit != 0) ficclo(unit);
        std::string name(256, ' ');
        ficndo(2, 3, unit, name);
    }

    bool handle(size_t option, const std::string &line) {
        const std::string word = line.substr(0, 3) + " ";
        const int32_t nchar = cchar.nchar, ncl = condt.nset;
        switch (Option(option)) {
        case CFT:
            read_each(place(word), "VFT(2*J,I)J=1,NPAS1,I=1,NCHR", int64_t{npas1} * nchar, [&](int64_t k) {
                const int64_t i = (k - 1) / npas1 + 1, j = (k - 1) % npas1 + 1;
                return FRef(vft((i - 1) * 2 * npas1 + 2 * j));
            });
            print_functions(true, false, vft, nchar);
            break;
        case FCH:
            read_tables(word, vft, nchar, "NT,(VFT(I,IC),I=1,2*NT)");
            print_functions(true, true, vft, nchar);
            break;
        case LIM: {
            read_each(place(word), "TABLEAUX KTRAV ET VCOND", 2 * int64_t{npas1} * ncl, [&](int64_t k) {
                const int64_t i = (k - 1) / (2 * npas1) + 1, r = (k - 1) % (2 * npas1) + 1;
                return r <= npas1 ? FRef(ktrav((i - 1) * npas1 + r))
                                  : FRef(vcond((i - 1) * 2 * npas1 + 2 * (r - npas1)));
            });
            // Switching a condition set off during the run is not provided.
            for (int64_t k = 1; k <= int64_t{npas1} * ncl; ++k)
                if (ktrav(k) == 0) msgerr(routine, 510, 1, 0);
            print_functions(false, false, vcond, ncl);
            break;
        }
        case FCL:
            read_tables(word, vcond, ncl, "NT,(VCOND(I,IC),I=1,2*NT)");
            print_functions(false, true, vcond, ncl);
            break;
        case INU:
            if (nonlinear) ini.inu = 1;
            if (!code_follows(word, nonlinear ? "03" : "01")) return false;
            inu(word);
            break;
        case INP:
            if (nonlinear) mark_phase(line);
            if (!code_follows(word, "01234")) return false;
            inp(word, line);
            break;
        case INT:
            if (nonlinear) ini.int_ = 1;
            if (!code_follows(word, "0123")) return false;
            int_(word);
            break;
        case SRE:
            read_array(place(word), "KSRE(I),I=1,NPAS1", ksre, npas1);
            read_isrc(word);
            break;
        case SRT: {
            int32_t ni = 0;
            read_values(place(word), "NI,(VTRAV(I),I=1,NI)", ni);
            if (ni < 0 || ni > vtrav.size()) ervali(routine, "NI", ni);
            io_backspace(esexe.data_unit);
            int32_t again = 0;
            read_each(place(word), "NI,(VTRAV(I),I=1,NI)", 1 + int64_t{ni},
                      [&](int64_t k) { return k == 1 ? FRef(again) : FRef(vtrav(k - 1)); });
            for (int32_t k = 1; k <= npas1; ++k) {
                ksre(k) = 0;
                for (int32_t i = 1; i <= ni; ++i)
                    if (std::abs(vtemps(k) - vtrav(i)) <= 1e-20) ksre(k) = 1;
            }
            read_isrc(word);
            break;
        }
        case TEM:
            // The values as read were the times.
            for (int32_t k = npas1; k >= 2; --k) vtemps(k) -= vtemps(k - 1);
            check_instant_list(TimeList{module, routine, kTimeTable}, vtemps, 1, npas1, true);
            break;
        case CAL:
            read_values(place(word), "DTINI,DTMAX,VARD,VARP,VART", gtmp.dt0, gtmp.dtmax, varmp.v[0], varmp.v[1],
                        varmp.v[2]);
            gtmp.growth = 1.5;
            break;
        case STU: open_storage(fstk.displacements); break;
        case STP: open_storage(fstk.heads); break;
        case STT: open_storage(fstk.temperatures); break;
        case NPA: {
            int32_t npas2 = 0;
            read_values(place(word), "NPAS2", npas2);
            if (npas2 < npas1) mpli.npas = npas2 - 1;
            break;
        }
        case MET: read_values(place(word), "ICET", meth.code); break;
        case ITR: rgdt.icod = 11; break;
        case ITN: rgdt.icod = 1; break;
        case SCH: read_values(place(word), "ALPHA", pas.theta); break;
        }
        return true;
    }
};

} // namespace

void lempli(FArray<double> &vcorg, FView<double> vut, FArray<int32_t> &knte, FArray<int32_t> &kpnte,
            FArray<int32_t> &kpgre, FArray<int32_t> &kdlnc, FArray<int32_t> &kneq, FView<double> vcond,
            int32_t npas1, FView<int32_t> ktrav, FView<double> vtrav, FView<double> vft, FView<double> vtemps,
            FView<int32_t> ksre, int32_t &isrc) {
    meth.code = 0;
    fstk.displacements = fstk.heads = fstk.temperatures = 0;
    gtmp.dt0 = gtmp.dtmax = vtemps(npas1) - vtemps(1) + 1.0;
    // Without CAL the growth factor is no earlier module's: steps then
    // depend on this module's data only.
    gtmp.growth = 0.0;
    varmp = Varmp{};
    // Element results are computed at every interval end unless SRE or SRT
    // reads 0.
    isrc = 1;
    Reader r{{vcorg, vut, knte, kpnte, kpgre, kdlnc, kneq, vcond, npas1, ktrav, vtrav, vft, vtemps, ksre, isrc, "MPLI",
              kRoutine}};
    read_option_lines(kRoutine, kOptions, [&](size_t option, const std::string &line) {
        return r.handle(option, line);
    });
    check_sub_steps("MPLI", kRoutine, vtemps, npas1);
}

void check_sub_steps(std::string_view module, std::string_view routine, FView<double> vtemps, int32_t npas1) {
    // Without CAL every interval is one sub-step; with it no sub-step is
    // longer than the larger of DTINI and DTMAX (the first of an interval
    // takes DTINI; a sub-step that is not positive falls back to the rest of
    // its interval).
    const double longest = std::max(gtmp.dt0, gtmp.dtmax);
    if (!(gtmp.growth > 0.0) || !(longest > 0.0) || npas1 < 2) return;
    const bool dtmax = gtmp.dtmax >= gtmp.dt0;
    check_implied_steps(TimeList{module, routine, "DTINI,DTMAX,VARD,VARP,VART", dtmax ? "DTMAX" : "DTINI"},
                        (vtemps(npas1) - vtemps(1)) / longest, dtmax ? 2 : 1, longest);
}

} // namespace voran

namespace voran {

bool porous_option(const PorousOptionArgs &a, std::string_view keyword, const std::string &line) {
    Reader r{a, true};
    for (size_t k = 0; k < kOptions.size(); ++k)
        if (kOptions[k].word == keyword) return r.handle(k, line);
    return false;
}

} // namespace voran
