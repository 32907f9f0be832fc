// The stored histories of the swelling modules: rtpote and rntexo (TXO),
// rtpotx and rdtmpx (PTX), rdhum (HDQ).  See swelling_histories.hpp.
//
// Every record read from a transfer file is checked against what the layout
// puts there, and every node map against the file's node count, before a
// value is stored: a file of another layout or another mesh stops the run
// with a line naming the file, never with a read past an array.
#include "modules/concrete/swelling/swelling_histories.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/text.hpp"
#include "modules/concrete/early_age/mesh_correspondence.hpp"
#include "modules/concrete/swelling/swelling.hpp"
#include "modules/concrete/early_age/transfer_files.hpp"
#include "output/results_file.hpp"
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

std::string file_of(int32_t unit) {
    std::string name = io_file_name(unit);
    return name.empty() ? "unit " + std::to_string(unit) : name;
}

bool solid_type(const std::string &type) { return type.compare(0, 2, "MB") == 0 || type.compare(0, 2, "MT") == 0; }

// The four reals of the activation of group g.
struct Activation {
    double tseuil, ea, amp, rgp;
};

Activation activation_of(FView<double> vprop, FView<int32_t> kprop, int32_t g) {
    const int64_t off = int64_t{g - 1} * (int64_t{elem.ncm} + elem.nprel);
    const int32_t idxch = kprop(int64_t{g - 1} * elem.ncg + 5);
    return {vprop(off + idxch - 3), vprop(off + idxch - 2), vprop(off + idxch - 1), vprop(off + idxch)};
}

// One pair of instants, each node once: the first element of model 107 of
// type MB or MT that holds it gives its group's data.  A temperature at or
// below the threshold is replaced (in the field) by TSEUIL + 0.0001.
void visit_pair(FView<double> vprop, FView<int32_t> kprop, FView<int32_t> knte, FView<int32_t> kpnte,
                FView<int32_t> kpgre, FView<int32_t> ktrv1, FView<double> ta, FView<double> tb, double d,
                FView<double> tpote) {
    for (int32_t n = 1; n <= codl.nnt; ++n) ktrv1(n) = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = kpgre(e);
        if (kprop(int64_t{g - 1} * elem.ncg + 1) != 107 || !solid_type(model::ktype(e))) continue;
        const Activation a = activation_of(vprop, kprop, g);
        const double k = a.ea / a.rgp;
        for (int32_t p = kpnte(e); p < kpnte(e + 1); ++p) {
            const int32_t n = knte(p);
            if (n == 0 || ktrv1(n) == 1) continue;
            ktrv1(n) = 1;
            if (ta(n) <= a.tseuil) ta(n) = a.tseuil + 0.0001;
            if (tb(n) <= a.tseuil) tb(n) = a.tseuil + 0.0001;
            tpote(n) += 0.5 * a.amp * (std::exp(-k / (ta(n) - a.tseuil)) + std::exp(-k / (tb(n) - a.tseuil))) * d;
        }
    }
}

// Two histories that overlap: the pair would count a time backwards.
void refuse_negative_interval(const char *routine, int32_t unit, double from, double to) {
    if (!(to < from)) return;
    const std::string file = file_of(unit);
    const std::string times = trim(fformat1("(1P,E12.5)", from)) + " -> " + trim(fformat1("(1P,E12.5)", to));
    print_message(" **** " + std::string(routine) + " : fichier " + file + ", intervalle de temps negatif " + times +
                  " ****");
    print_message(" **** " + std::string(routine) + ": file " + file + ", negative time interval " + times + " ****");
    refuse_real_value(routine, "DT", to - from);
}

// A record of a transfer file that does not hold what is read from it.
[[noreturn]] void refuse_record(const char *routine, int32_t unit, int32_t step) {
    const std::string file = file_of(unit);
    const std::string fr = step < 0 ? "en-tete" : "pas " + std::to_string(step);
    const std::string en = step < 0 ? "head" : "step " + std::to_string(step);
    print_message(" **** " + std::string(routine) + " : le fichier " + file + " ne suit pas la disposition attendue, " +
                  fr + " ****");
    print_message(" **** " + std::string(routine) + ": file " + file + " does not follow the layout expected, " + en +
                  " ****");
    ervali(routine, "RECORD", step);
}

// The records of a transfer file, each checked for its length.
struct Records {
    Records(const char *r, int32_t u) : routine(r), unit(u) {}
    const char *routine;
    int32_t unit;
    int32_t step = -1;
    std::vector<unsigned char> bytes;

    void next(std::size_t length) {
        if (io_read_record(unit, bytes) != IO_OK || bytes.size() != length) refuse_record(routine, unit, step);
    }
    void any() {
        if (io_read_record(unit, bytes) != IO_OK) refuse_record(routine, unit, step);
    }
    int32_t integer() {
        next(4);
        int32_t v = 0;
        BigEndianReader(bytes).get_i4(v);
        return v;
    }
    double real() {
        next(8);
        double v = 0.0;
        BigEndianReader(bytes, unit).get_r8(v);
        return v;
    }
    void values(FArray<double> &w, int32_t n) {
        next(std::size_t(8) * static_cast<std::size_t>(n));
        BigEndianReader r(bytes, unit);
        for (int32_t i = 1; i <= n; ++i) r.get_r8(w(i));
    }
    // Head, tolerance and geometry; returns the five head integers.
    std::array<int32_t, 5> head() {
        if (io_rewind(unit) != IO_OK) refuse_record(routine, unit, -1);
        next(20);
        std::array<int32_t, 5> h{};
        BigEndianReader r(bytes);
        for (int32_t &v : h) r.get_i4(v);
        if (h[0] < 0) refuse_record(routine, unit, -1);
        real();
        const int32_t nel = integer();
        if (nel < 0) refuse_record(routine, unit, -1);
        for (int32_t e = 1; e <= nel; ++e) {
            const int32_t m = integer();
            if (m < 0) refuse_record(routine, unit, -1);
            for (int32_t j = 1; j <= m; ++j) any();
        }
        return h;
    }
    // The node map points into the file's nnt1 values.
    void check_map(FView<int32_t> kpoin, int32_t nnt1) const {
        for (int32_t n = 1; n <= codl.nnt; ++n)
            if (kpoin(n) < 0 || kpoin(n) > nnt1) refuse_record(routine, unit, step);
    }
};

void ensure_size(FArray<double> &w, int32_t n) {
    if (w.allocated() && w.size() >= n) return;
    w.deallocate();
    w.allocate(std::max(n, 1));
}

// What rntexo keeps between calls.
struct RntexoState {
    std::string keyword = std::string(4, ' ');
    int32_t record = 1;
};
RntexoState rntexo_state;

// What rdtmpx keeps between calls: the file's node count and the stored
// step that the next read gives.
int32_t rdtmpx_nnt1 = 0, rdtmpx_next = 0;

// What rdhum keeps between calls: the file, where it stands, and the file
// values of the last two stored steps read.
struct RdhumState {
    int32_t unit = 0;
    std::string name;
    int64_t place = -1;
    int32_t nnt1 = 0, nv = 0;
    int32_t next = 0; // the stored step the next read gives
    std::vector<double> last, before; // stored steps next - 1 and next - 2
};
RdhumState rdhum_state;

// The distinct nodes of the elements of a group (work: NNT integers).
int32_t group_node_count(FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kpgre, FView<int32_t> work,
                         int32_t group) {
    for (int32_t n = 1; n <= codl.nnt; ++n) work(n) = 0;
    int32_t count = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != group) continue;
        for (int32_t p = kpnte(e); p < kpnte(e + 1); ++p) {
            const int32_t n = knte(p);
            if (n > 0 && n <= codl.nnt && work(n) == 0) {
                work(n) = 1;
                ++count;
            }
        }
    }
    return count;
}

void not_conforming() {
    for (const char *line : {" ", "**** Fichier des temperatures DEVO ****", "**** non conforme                  ****"})
        wlig("l+e", line);
}

} // namespace

void rntexo(double &time, FView<double> values, int32_t step, int32_t unit, int32_t &count, FView<int32_t> knte,
            FView<int32_t> kpnte, FView<int32_t> kpgre, FView<int32_t> work, int32_t first) {
    static const std::array<std::string, 3> names = {fixed("Temperature", 50), fixed("Hydraulic Head", 50),
                                                     fixed("Potential", 50)};
    const int32_t nnt = codl.nnt;
    FArray<float> buf(std::max(nnt, 1));
    buf.fill(0.0f);

    RntexoState &s = rntexo_state;
    // A search from the start takes the module of this file's header.
    std::string keyword = first == 0 ? std::string(4, ' ') : s.keyword;
    int32_t number = step, record = first == 0 ? 1 : s.record, last = 0, found = 0, mode = first == 0 ? 1 : -1;
    lecdfr(unit, keyword, number, record, last, found, mode);
    s.keyword = keyword;
    s.record = record;

    count = 0;
    ResultsHeader h;
    for (int32_t r = record;;) {
        if (read_results_header(unit, r, h) != IO_OK) break;
        if (h.ktab(1) == 2) {
            if (h.ktab(4) > step) break;
            time = static_cast<double>(h.vtab(1));
        } else if (h.ktab(1) == 3 && s.keyword == "DEVO" &&
                   (h.ctab(2) == names[0] || h.ctab(2) == names[1] || h.ctab(2) == names[2])) {
            const int32_t n = h.ktab(5), group = h.ktab(4);
            // One value per node of the group in this model: a file of
            // another model does not fit.
            const int32_t nodes = group_node_count(knte, kpnte, kpgre, work, group);
            if (n != nodes) {
                not_conforming();
                print_message(" **** RNTEXO : fichier " + file_of(unit) + ", groupe " + std::to_string(group) + " : " +
                              std::to_string(n) + " valeurs pour " + std::to_string(nodes) + " noeuds ****");
                print_message(" **** RNTEXO: file " + file_of(unit) + ", group " + std::to_string(group) + ": " +
                              std::to_string(n) + " values for " + std::to_string(nodes) + " nodes ****");
                ervali("RNTEXO", "NVAL", n);
            }
            count = n;
            int32_t after = 0, listed = 0;
            lecrea(unit, r + 1, buf.view(), n, fadres.values_per_rec, after);
            rannbg(buf.view(), values, knte, kpnte, kpgre, work, listed, elem.nelt, nnt, group);
        }
        const int32_t next = h.ktab(3);
        if (next < 1 || r > INT32_MAX - next) break;
        r += next;
    }
    if (count == 0) {
        not_conforming();
        wlig("l+e", "     ARRET du programme");
        wlig("l+e", "  ");
        gsterr("RNTEXO", 9999, 1);
    }
}

void rtpote(FView<double> vprop, FView<double> tpote, FView<int32_t> kprop, int32_t icoul, FView<int32_t>,
            FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kpgre, FView<int32_t> ktrav, int32_t &unit,
            FView<int32_t> ktrv1, FView<double> tglob, FView<double> tglobs) {
    const int32_t nnt = codl.nnt;
    double t_run = 0.0;
    for (int32_t i = 1; i <= icoul; ++i) {
        unit = caltex.words(i);
        const int32_t npastx = caltex.words(10 + i);
        for (int32_t j = 0; j <= npastx - 2; ++j) {
            const double t_prev = t_run;
            for (int32_t n = 1; n <= nnt; ++n) {
                tglob(n) = 0.0;
                tglobs(n) = 0.0;
                ktrv1(n) = 0;
            }
            int32_t count = 0;
            rntexo(t_run, tglob, j, unit, count, knte, kpnte, kpgre, ktrav, j == 0 ? 0 : 1);
            rntexo(t_run, tglobs, j + 1, unit, count, knte, kpnte, kpgre, ktrav, 1);
            refuse_negative_interval("RTPOTE", unit, t_prev, t_run);
            visit_pair(vprop, kprop, knte, kpnte, kpgre, ktrv1, tglob, tglobs, t_run - t_prev, tpote);
        }
    }
}

void rdtmpx(double &time, FArray<double> &work, FView<double> values, int32_t requested, int32_t unit,
            FView<int32_t> kpoin, int32_t mode) {
    Records r{"RDTMPX", unit};
    if (mode == 0) {
        const std::array<int32_t, 5> h = r.head();
        rdtmpx_nnt1 = h[0];
        rdtmpx_next = 0;
        // The steps the integration uses must be stored in the file.
        if (h[3] < requested) msg417("RDTMPX", -h[3]);
        ensure_size(work, rdtmpx_nnt1);
        return;
    }
    const int32_t nnt1 = rdtmpx_nnt1;
    ensure_size(work, nnt1);
    for (int32_t n = 1; n <= codl.nnt; ++n) values(n) = 0.0;
    r.step = rdtmpx_next++;
    r.integer();
    time = r.real();
    r.integer();
    r.check_map(kpoin, nnt1);
    r.values(work, nnt1);
    for (int32_t n = 1; n <= codl.nnt; ++n)
        if (kpoin(n) != 0) values(n) = work(kpoin(n));
    r.values(work, nnt1);
}

void rtpotx(FView<double> vcorg, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kpgre,
            const FArray<std::string> &ktype, FView<int32_t> kprop, FView<double> vprop, FView<double> tpote,
            int32_t icoul, FView<int32_t>, FView<int32_t> ktrav, FView<int32_t> ktrv1, FView<double> tglob,
            FView<double> tglobs, FArray<double> &vauxv, FView<int32_t> kpoin1, int32_t &unit) {
    const int32_t nnt = codl.nnt;
    if (icoul < 1) return;
    unit = caltex.words(1);
    tabcor(vcorg, ktype, kpnte, knte, kpoin1, ktrav, unit);
    wlig("l+e", "  ");
    double t_run = 0.0;
    for (int32_t i = 1; i <= icoul; ++i) {
        unit = caltex.words(i);
        const int32_t npastx = caltex.words(10 + i);
        rdtmpx(t_run, vauxv, tglob, npastx, unit, kpoin1, 0);
        if (npastx <= 1) continue;
        for (int32_t k = 1; k <= npastx - 1; ++k) {
            const double t_prev = t_run;
            for (int32_t n = 1; n <= nnt; ++n) ktrv1(n) = 0;
            if (k == 1)
                rdtmpx(t_run, vauxv, tglob, npastx, unit, kpoin1, 1);
            else
                for (int32_t n = 1; n <= nnt; ++n) tglob(n) = tglobs(n);
            rdtmpx(t_run, vauxv, tglobs, npastx, unit, kpoin1, 1);
            refuse_negative_interval("RTPOTX", unit, t_prev, t_run);
            visit_pair(vprop, kprop, knte, kpnte, kpgre, ktrv1, tglob, tglobs, t_run - t_prev, tpote);
        }
    }
}

void check_humidities(int32_t unit, int32_t last) {
    Records r{"RDHUM", unit};
    const std::array<int32_t, 5> h = r.head();
    const int32_t nnt1 = h[0], steps = std::min(last, h[2] - 1);
    FArray<double> values(std::max(nnt1, 1));
    for (int32_t step = 0; step <= steps; ++step) {
        r.step = step;
        r.integer();
        r.real();
        r.integer();
        r.values(values, nnt1);
        for (int32_t c = 1; c <= nnt1; ++c) {
            if (between(0.0, 1.0).holds(values(c))) continue;
            const std::string file = file_of(unit), at = std::to_string(step), node = std::to_string(c);
            print_empty_line();
            print_message(" **** RDHUM : fichier " + file + ", pas " + at + ", noeud " + node + " ****");
            print_message(" **** RDHUM: file " + file + ", step " + at + ", node " + node + " ****");
            check_datum_range("RDHUM", "HDQ", "H", values(c), between(0.0, 1.0));
        }
    }
    // rdhum reads the file again from its start.
    rdhum_state = RdhumState{};
}

void rdhum(FView<double> vhum, FView<double> dvhum, int32_t step, int32_t unit, FView<int32_t> kpoin2,
           FArray<double> &work) {
    RdhumState &s = rdhum_state;
    Records r{"RDHUM", unit};
    int64_t place = -2;
    if (io_tell(unit, place) != IO_OK) place = -2;
    // Another file, a unit moved since the last call, or a step behind the
    // ones kept: from the start of the file.
    const bool fresh = s.unit != unit || s.name != io_file_name(unit) || s.place != place || step < s.next - 1;
    if (fresh) {
        const std::array<int32_t, 5> h = r.head();
        s = RdhumState{};
        s.unit = unit;
        s.name = io_file_name(unit);
        s.nnt1 = h[0];
        s.nv = h[2];
        s.last.assign(std::size_t(s.nnt1), 0.0);
        s.before.assign(std::size_t(s.nnt1), 0.0);
    }
    if (s.nv <= step) msg417("RDHUM", -(s.nv + 1));
    ensure_size(work, s.nnt1);
    r.step = step;
    r.check_map(kpoin2, s.nnt1);
    while (s.next <= step) {
        r.step = s.next;
        r.integer();
        r.real();
        r.integer();
        r.values(work, s.nnt1);
        s.before.swap(s.last);
        for (int32_t c = 1; c <= s.nnt1; ++c) s.last[std::size_t(c - 1)] = work(c);
        ++s.next;
    }
    // Stored step next - 1 is `step` now, next - 2 the one before.
    const std::vector<double> &now = s.last, &prev = s.before;
    for (int32_t i = 1; i <= codl.nnt; ++i) {
        const int32_t c = kpoin2(i);
        vhum(i) = c != 0 ? now[std::size_t(c - 1)] : 0.0;
        const double old = step == 0 ? 0.0 : (c != 0 ? prev[std::size_t(c - 1)] : 0.0);
        dvhum(i) = vhum(i) - old;
    }
    if (io_tell(unit, s.place) != IO_OK) s.place = -1;
}

} // namespace voran
