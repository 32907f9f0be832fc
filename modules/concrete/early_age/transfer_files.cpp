// The transfer files: writer (protex with soptx1, soptx2, caleps), the step
// reader of a direct-access results file (rdtexo) and the readers of the
// mechanical modules (rdprtx), of VIZU (rdthex) and of PROB (lethxz,
// lethxo).
//
// Every record read is checked against what the layout puts there: a file
// that ends early, a record of another length or a count that the caller's
// arrays cannot take stops the run (message 312) with a line naming the
// file and the step, never a read past an array or another step's values.
#include "modules/concrete/early_age/transfer_files.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "output/results_file.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

bool diffusion_type(const std::string &type) { return type.compare(0, 2, "DB") == 0 || type.compare(0, 2, "DT") == 0; }

std::string running_module() { return modex.keyword.substr(0, 4); }

} // namespace

// The run's own results file is kept (mode 0): it holds the results just
// computed.
void inconsistent_file(const char *routine, int32_t unit, int32_t step) {
    std::string name = io_file_name(unit);
    if (name.empty()) name = "unit " + std::to_string(unit);
    const std::string fr = step < 0 ? "en-tete" : "pas " + std::to_string(step);
    const std::string en = step < 0 ? "head" : "step " + std::to_string(step);
    print_message(" **** " + std::string(routine) + " : fichier " + name + " incoherent, " + fr + " ****");
    print_message(" **** " + std::string(routine) + ": file " + name + " inconsistent, " + en + " ****");
    msgerr(routine, 312, unit == fadres.unit ? 0 : 1, 9999);
}

namespace {

// Reads the records of a transfer file, each checked for its length.
struct TransferReader {
    TransferReader(const char *r, int32_t u) : routine(r), unit(u) {}
    const char *routine;
    int32_t unit;
    int32_t step = -1; // the step being read (-1: the head)
    std::vector<unsigned char> bytes;

    [[noreturn]] void fail() const { inconsistent_file(routine, unit, step); }
    void next() {
        if (io_read_record(unit, bytes) != IO_OK) fail();
    }
    void next(std::size_t length) {
        next();
        if (bytes.size() != length) fail();
    }
    int32_t integer() {
        next(4);
        BigEndianReader r(bytes);
        int32_t v = 0;
        r.get_i4(v);
        return v;
    }
    double real() {
        next(8);
        BigEndianReader r(bytes, unit);
        double v = 0.0;
        r.get_r8(v);
        return v;
    }
    // The count record of a step, checked against the work array.
    int32_t count(FView<double> w) {
        const int32_t n = integer();
        if (n < 0 || n > w.size()) fail();
        return n;
    }
    // A values record of exactly n reals into w(1..n).
    void values(FView<double> w, int32_t n) {
        next(std::size_t(8) * static_cast<std::size_t>(n));
        BigEndianReader r(bytes, unit);
        for (int32_t i = 1; i <= n; ++i) r.get_r8(w(i));
    }
    // After the temperatures of a step with n values: a record of n reals
    // is the hydration record of a file written by DEVO, dropped; anything
    // else (the next step, or the end of the file) is left to be read.
    void drop_hydration_record(int32_t n) {
        if (io_read_record(unit, bytes) != IO_OK) return;
        if (bytes.size() != std::size_t(8) * static_cast<std::size_t>(n)) io_backspace(unit);
    }
    // A node map that points past the n values of the file.
    void check_map(FView<int32_t> kpoin, int32_t n) const {
        for (int32_t k = 1; k <= codl.nnt; ++k)
            if (kpoin(k) < 0 || kpoin(k) > n) fail();
    }
    // Records 6 to 8: the step number, time and count.
    void step_head(double &time, int32_t &number, int32_t &n, FView<double> w) {
        number = integer();
        time = real();
        n = count(w);
    }
};

void write_record(int32_t unit, const BigEndianWriter &w) {
    if (io_write_record(unit, w.bytes()) != IO_OK) {
        print_message(" **** PROTEX : echec d'ecriture du fichier " + io_file_name(unit) + " ****");
        print_message(" **** PROTEX: write failed on file " + io_file_name(unit) + " ****");
        gsterr("PROTEX", 9999, 0);
    }
}

void write_integer(int32_t unit, int32_t v) {
    BigEndianWriter w;
    w.put_i4(v);
    write_record(unit, w);
}

void write_values(int32_t unit, FView<double> v, int32_t n) {
    BigEndianWriter w;
    for (int32_t i = 1; i <= n; ++i) w.put_r8(v(i));
    write_record(unit, w);
}

// Values of the file through the node map: nodes mapped to 0 keep theirs.
void map_values(FView<int32_t> kpoin, FView<double> w, FView<double> v, FView<double> dv, bool increments) {
    for (int32_t k = 1; k <= codl.nnt; ++k) {
        if (kpoin(k) == 0) continue;
        if (increments) dv(k) = w(kpoin(k)) - v(k);
        v(k) = w(kpoin(k));
    }
}

// What rdtexo keeps between calls.
struct RdtexoState {
    int32_t record = 1;
    std::string keyword = std::string(4, ' ');
};
RdtexoState rdtexo_state;

// What rdprtx keeps between calls.
int32_t rdprtx_npasl = 0;

} // namespace

std::string transfer_file_name(int32_t mode) {
    const std::string name = trim(etumo.study()) + "_" + trim(etumo.model()) + (mode == 2 ? ".hrel" : ".prtx");
    return name.substr(0, std::min<std::size_t>(name.size(), 48));
}

double caleps(FView<double> vcorg, int32_t nnt, int32_t ndim) {
    double largest = -1e30;
    if (nnt > 0) {
        for (int32_t d = 1; d <= std::min(ndim, 3); ++d) {
            double lo = vcorg(d), hi = vcorg(d);
            for (int32_t n = 1; n <= nnt; ++n) {
                lo = std::min(lo, vcorg(int64_t(n - 1) * ndim + d));
                hi = std::max(hi, vcorg(int64_t(n - 1) * ndim + d));
            }
            largest = std::max(largest, hi - lo);
        }
    }
    return 1e-8 * largest;
}

void soptx1(double eps, int32_t nnt, int32_t npas1m, int32_t npas1, int32_t npasl, int32_t npaslm, int32_t unit) {
    BigEndianWriter w;
    for (int32_t v : {nnt, npas1m, npas1, npasl, npaslm}) w.put_i4(v);
    write_record(unit, w);
    w.clear();
    w.put_r8(eps);
    write_record(unit, w);
}

void soptx2(FView<double> vcorg, const FArray<std::string> &ktype, FView<int32_t> kpnte, FView<int32_t> knte,
            double time, FView<double> val, FView<double> hyd, int32_t istep, int32_t n, int32_t nelt, int32_t ndim,
            int32_t unit) {
    if (istep == 0) {
        int32_t nel = 0;
        for (int32_t e = 1; e <= nelt; ++e)
            if (diffusion_type(ktype(e))) ++nel;
        write_integer(unit, nel);
        for (int32_t e = 1; e <= nelt; ++e) {
            if (!diffusion_type(ktype(e))) continue;
            write_integer(unit, kpnte(e + 1) - kpnte(e));
            for (int32_t p = kpnte(e); p < kpnte(e + 1); ++p) {
                if (ndim != 2 && ndim != 3) continue;
                const int32_t node = knte(p);
                BigEndianWriter w;
                w.put_i4(node);
                // An empty slot (node 0) has no coordinates: zeros stand there.
                for (int32_t d = 1; d <= ndim; ++d) w.put_r8(node > 0 ? vcorg(int64_t(node - 1) * ndim + d) : 0.0);
                write_record(unit, w);
            }
        }
    }
    write_integer(unit, istep);
    BigEndianWriter w;
    w.put_r8(time);
    write_record(unit, w);
    write_integer(unit, n);
    write_values(unit, val, n);
    if (running_module() == "DEVO") write_values(unit, hyd, n);
}

void rdtexo(FView<float> buf, double &time, FView<double> vteta, FView<double> vdteta, FView<double> valph,
            FView<double> vdalph, FView<double> w1, FView<double> w2, FView<int32_t> knte, FView<int32_t> kpnte,
            FView<int32_t> kpgre, FView<int32_t> ktrav, int32_t next, int32_t istepi, int32_t istep, int32_t unit,
            int32_t &nset) {
    static const std::array<std::string, 4> names = {fixed("Temperature", 50), fixed("Potential", 50),
                                                     fixed("Hydraulic Head", 50), fixed("Hydration degree", 50)};
    RdtexoState &s = rdtexo_state;
    std::string keyword = s.keyword;
    int32_t number = istep, record = s.record, last = 0, mode = next == 0 ? 1 : -1;
    lecdfr(unit, keyword, number, record, last, nset, mode);
    if (next == 0) s.keyword = keyword;
    s.record = record;
    const std::string module = trim(s.keyword);

    const int32_t nnt = codl.nnt;
    // A node that no dataset of the step covers carries 0.
    for (int32_t n = 1; n <= nnt; ++n) {
        w1(n) = 0.0;
        w2(n) = 0.0;
    }
    ResultsHeader h;
    for (int32_t r = record;;) {
        if (read_results_header(unit, r, h) != IO_OK) break;
        if (h.ktab(1) == 2) {
            if (h.ktab(4) > istep) break;
            time = static_cast<double>(h.vtab(1));
        } else if (h.ktab(1) == 3) {
            const std::string &title = h.ctab(2);
            const bool first = title == names[0] || (module == "VIZU" && (title == names[1] || title == names[2]));
            const bool second = module == "DEVO" && title == names[3];
            if (first || second) {
                const int32_t n = h.ktab(5), group = h.ktab(4);
                if (n < 0 || n > buf.size()) inconsistent_file("RDTEXO", unit, istep);
                int32_t after = 0, count = 0;
                lecrea(unit, r + 1, buf, n, fadres.values_per_rec, after);
                rannbg(buf, first ? w1 : w2, knte, kpnte, kpgre, ktrav, count, elem.nelt, nnt, group);
                // A dataset shorter than its group left other values in the buffer.
                if (count > n) inconsistent_file("RDTEXO", unit, istep);
            }
        }
        const int32_t step = h.ktab(3);
        if (step < 1 || r > INT32_MAX - step) break;
        r += step;
    }
    for (int32_t n = 1; n <= nnt; ++n) {
        if (istepi >= 1) {
            vdteta(n) = w1(n) - vteta(n);
            vdalph(n) = w2(n) - valph(n);
        }
        vteta(n) = w1(n);
        valph(n) = w2(n);
    }
}

void protex(FView<double> vcorg, FView<int32_t> knte, FView<int32_t> kpnte, const FArray<std::string> &ktype,
            FView<int32_t> kpgre, FView<float> buf, FView<double> vteta, FView<double> vdteta, FView<double> valph,
            FView<double> vdalph, FView<int32_t> ktrav, FView<double> vaux2, int32_t npas1, int32_t mode) {
    const int32_t nnt = codl.nnt, ndim = codl.ndim;
    const double eps = caleps(vcorg, nnt, ndim);

    std::string keyword(4, ' ');
    int32_t number = 0, record = 1, last = 0, npasl = 0, count_mode = 0;
    lecdfr(fadres.unit, keyword, number, record, last, npasl, count_mode);

    const std::string name = transfer_file_name(mode);
    int32_t unit = 0;
    open_output("PROTEX", name, "SEQUENTIAL", "UNFORMATTED", "UNKNOWN", unit);
    soptx1(eps, nnt, npas1 - 1, npas1, npasl, npasl - 1, unit);

    const FView<double> w1 = vaux2, w2 = vaux2.at(int64_t{nnt} + 1);
    double time = 0.0;
    int32_t nset = 0;
    // The modules number their stored sets one after the other, from 0 when
    // the initial state is stored and from 1 when it is not: step k of the
    // file is the set numbered first + k, the count ending at the last.
    const int32_t first = std::max(number - npasl + 1, 0);
    for (int32_t k = 0; k < npasl; ++k) {
        rdtexo(buf, time, vteta, vdteta, valph, vdalph, w1, w2, knte, kpnte, kpgre, ktrav, k == 0 ? 0 : 1, k,
               first + k, fadres.unit, nset);
        soptx2(vcorg, ktype, kpnte, knte, time, vteta, valph, k, nnt, elem.nelt, ndim, unit);
    }
    ficclo(unit);
}

TransferHead read_transfer_head(const char *routine, int32_t unit) {
    TransferReader r{routine, unit};
    if (io_rewind(unit) != IO_OK) r.fail();
    TransferHead head;
    r.next(20);
    BigEndianReader b(r.bytes);
    for (int32_t *v : {&head.nnt, &head.npas1m, &head.npas1, &head.npasl, &head.npaslm}) b.get_i4(*v);
    head.eps = r.real();
    head.nel = r.integer();
    if (head.nel < 0 || head.npasl < 0) r.fail();
    return head;
}

void skip_transfer_geometry(const char *routine, int32_t unit, int32_t nel) {
    TransferReader r{routine, unit};
    for (int32_t e = 1; e <= nel; ++e) {
        const int32_t m = r.integer();
        if (m < 0) r.fail();
        for (int32_t j = 1; j <= m; ++j) r.next();
    }
}

void rdprtx(FView<double> w, double &time, FView<double> vteta, FView<double> vdteta, FView<double> valph,
            FView<double> vdalph, int32_t &ipos, int32_t incr, int32_t istep, int32_t unit, int32_t &npasl,
            FView<int32_t> kpoin, int32_t ifirst) {
    constexpr const char *kRoutine = "RDPRTX";
    if (ifirst == 0) {
        const TransferHead head = read_transfer_head(kRoutine, unit);
        skip_transfer_geometry(kRoutine, unit, head.nel);
        npasl = rdprtx_npasl = head.npasl;
        return;
    }
    const int32_t kept = rdprtx_npasl;
    const bool swelling = running_module() == "ALKA" || running_module() == "RGIB";
    TransferReader r{kRoutine, unit};
    for (int32_t i = ipos;; ++i) {
        if (kept < i) return;
        r.step = i - 1;
        int32_t number = 0, n = 0;
        r.step_head(time, number, n, w);
        const bool wanted = i == istep + 1;
        if (wanted) ipos = i + 1;
        r.values(w, n);
        // The swelling modules take the temperatures alone, from a file of
        // DEVO (with its hydration records) as from one without them.
        if (swelling) r.drop_hydration_record(n);
        if (wanted) {
            r.check_map(kpoin, n);
            map_values(kpoin, w, vteta, vdteta, incr > 0);
            if (swelling) return;
        }
        if (swelling) continue;
        r.values(w, n);
        if (wanted) {
            map_values(kpoin, w, valph, vdalph, incr > 0);
            return;
        }
    }
}

void rdthex(FView<double> w, double &time, FView<double> vteta, FView<double> vdteta, FView<double> valph,
            FView<double> vdalph, FView<int32_t> kpoin, int32_t istep, int32_t unit, int32_t &npasl) {
    constexpr const char *kRoutine = "RDTHEX";
    const TransferHead head = read_transfer_head(kRoutine, unit);
    skip_transfer_geometry(kRoutine, unit, head.nel);
    npasl = head.npasl;
    TransferReader r{kRoutine, unit};
    const int32_t p = istep + 1;
    double tp = time;
    const int32_t nnt = codl.nnt;
    // The rate over no time (one stored step, or two at one time) is 0.
    auto rate = [&](double ti) {
        const double span = ti - tp;
        for (int32_t k = 1; k <= nnt; ++k)
            if (kpoin(k) != 0) vdalph(k) = span != 0.0 ? vdalph(k) / span : 0.0;
    };
    for (int32_t i = 1; i <= npasl; ++i) {
        r.step = i - 1;
        double ti = 0.0;
        int32_t number = 0, n = 0;
        r.step_head(ti, number, n, w);
        if (i == 1 && p == 1) tp = ti;
        if (i == p) {
            time = ti;
            r.values(w, n);
            r.check_map(kpoin, n);
            map_values(kpoin, w, vteta, vdteta, i > 1);
            r.values(w, n);
            for (int32_t k = 1; k <= nnt; ++k) {
                if (kpoin(k) == 0) continue;
                vdalph(k) = i > 1 ? w(kpoin(k)) - valph(k) : 0.0;
                valph(k) = w(kpoin(k));
            }
            if (i == npasl) rate(ti);
        } else if (i == p + 1) {
            r.values(w, n);
            r.values(w, n);
            r.check_map(kpoin, n);
            for (int32_t k = 1; k <= nnt; ++k)
                if (kpoin(k) != 0) vdalph(k) += w(kpoin(k)) - valph(k);
            rate(ti);
            return;
        } else {
            r.values(w, n);
            r.values(w, n);
        }
    }
}

void lethxz(FView<int32_t> kpoin, FView<double> w, FView<double> v1, FView<double> v2, int32_t unit, int32_t mode) {
    constexpr const char *kRoutine = "LETHXZ";
    TransferReader r{kRoutine, unit};
    double time = 0.0;
    int32_t number = 0, n = 0;
    r.step = 0;
    r.step_head(time, number, n, w);
    r.step = number;
    r.values(w, n);
    r.check_map(kpoin, n);
    for (int32_t k = 1; k <= codl.nnt; ++k)
        if (kpoin(k) != 0) v1(k) = w(kpoin(k));
    if (mode == 2) {
        r.values(w, n);
        for (int32_t k = 1; k <= codl.nnt; ++k)
            if (kpoin(k) != 0) v2(k) = w(kpoin(k));
    }
    const TransferHead head = read_transfer_head(kRoutine, unit);
    skip_transfer_geometry(kRoutine, unit, head.nel);
}

void lethxo(FView<int32_t> kpoin, FView<double> w, FView<double> v1, FView<double> dv1, FView<double> v2,
            FView<double> dv2, int32_t istep, int32_t ifrom, int32_t ito, int32_t unit, int32_t mode) {
    TransferReader r{"LETHXO", unit};
    for (int32_t i = ifrom; i <= ito; ++i) {
        r.step = i - 1;
        double time = 0.0;
        int32_t number = 0, n = 0;
        r.step_head(time, number, n, w);
        r.step = number;
        r.values(w, n);
        if (number + 1 == istep) {
            r.check_map(kpoin, n);
            map_values(kpoin, w, v1, dv1, true);
            if (mode == 2) {
                r.values(w, n);
                map_values(kpoin, w, v2, dv2, true);
            }
            return;
        }
        if (mode == 2) r.values(w, n);
    }
}

void print_thermal_step_counts(int32_t computed, int32_t stored, int32_t npas1) {
    afvali("NPASCATEXO", computed, 55, 11);
    afvali("NPASSTTEXO", stored, 55, 11);
    afvali("NPASDEMEXO", npas1, 55, 11);
}

int32_t open_thermal_results(int32_t &unit, int32_t npas1, std::string &keyword) {
    std::string name(256, ' ');
    fv4ndo(unit, name);
    keyword.assign(4, ' ');
    int32_t number = 0, record = 0, last = 0, npas2 = 0, mode = 0;
    lecdfr(unit, keyword, number, record, last, npas2, mode);
    print_thermal_step_counts(npas2, npas2, npas1);
    return npas2;
}

void stop_on_step_count(int32_t npas1, int32_t npas2) {
    for (int32_t unit : {eclav.screen, esexe.listing_unit})
        fwrite(unit, "(//1X,'VOVA : NPAS1 =',I5/1X,'DEVO : NPAS2 =',I5)", npas1, npas2);
    msgerr("LEMEXO", 418, 1, 9999);
}

} // namespace voran
