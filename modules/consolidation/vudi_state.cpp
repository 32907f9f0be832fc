// VUDI's restart file, initial pore pressures, water table, creep forces and
// weight changes.
//
// Restart file records (big-endian, framed by their length): the time; NDLT
// and vum; NELT cont(1) and vinit; NDLT and vres; NDLT and the load vector;
// NELT NNMAX and vpress; the same and vpresz; NELT cont(1) and vcoel; the
// paging (lvec); then the state vectors, one record of lvec word 1 reals per
// page when there are several pages, else NELT pinl and the values.  The
// file carries no model identification: every count is compared with the
// reading run before anything is stored.
#include "modules/consolidation/vudi_state.hpp"

#include "fe/element_vectors.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/workfiles.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/char.hpp"
#include "modules/consolidation/vudi.hpp"
#include "modules/consolidation/vudi_helpers.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

using namespace vudi_m;

// Unknowns of a node are numbered consecutively after offset kdlnc(n): ndim components, then the
// head. With ndim 2 and kdlnc(n) = 6, entries 7 and 8 are the components and 9 is the head.
int32_t head_dof(int32_t n) { return model::kdlnc(n) + codl.ndim + 1; }
// kdlnc is cumulative, so equal neighbours mean that node n owns no unknown. Test this before
// using head_dof(n), which would otherwise give an index belonging to a later node or past the
// last unknown. Entry nnt + 1 of kdlnc must exist.
bool has_dofs(int32_t n) { return model::kdlnc(n + 1) > model::kdlnc(n); }
// Coordinates are stored ndim per node, so ndim * n is the last one of node n: with ndim 2, node 3
// gives vcorg(6).
double elevation(int32_t n) { return model::vcorg(int64_t(codl.ndim) * n); }

// ------------------------------------------------------------ restart file

using Bytes = std::vector<unsigned char>;

Bytes read_record(int32_t unit) {
    Bytes b;
    if (io_read_record(unit, b) != IO_OK) msg400("RPCSNL", unit, 4);
    return b;
}

void write_record(int32_t unit, const BigEndianWriter &w) {
    if (io_write_record(unit, w.bytes()) != IO_OK) gsterr("RPCSNL", 9999, 1);
}

// Layout shared with counted_fits and get_counted: a 4-byte count, then n reals, so 3 values make
// a record of 28 bytes.
void write_counted(int32_t unit, FView<double> v, int64_t n) {
    BigEndianWriter w;
    w.put_i4(static_cast<int32_t>(n));
    for (int64_t i = 1; i <= n; ++i) w.put_r8(v(i));
    write_record(unit, w);
}

// A counted record holds exactly n values.
bool counted_fits(const Bytes &b, int64_t n) {
    BigEndianReader r(b);
    int32_t count = 0;
    // get_i4 has to run first: it moves past the count, so that remaining() covers the values
    // alone. Testing equality refuses a record that is too long as well as one cut short.
    return r.get_i4(count) && count == n && r.remaining() == std::size_t(8) * std::size_t(n);
}

// The count is read just to step over it. Call this after counted_fits has accepted the same
// record and n, since nothing is tested here.
void get_counted(const Bytes &b, int32_t unit, FView<double> v, int64_t n) {
    BigEndianReader r(b, unit);
    int32_t count = 0;
    r.get_i4(count);
    for (int64_t i = 1; i <= n; ++i) r.get_r8(v(i));
}

// The text goes inside a quoted literal of the format, so it must not hold an apostrophe. The
// dashes underline the words up to the colon: the fixed part has 37 characters, hence 45 with
// ECRITURE and 44 with LECTURE.
void heading(int32_t unit, std::string_view what, int32_t dashes) {
    const std::string fmt = "(/////,20X,'" + std::string(what) + " POUR REPRISE SUR LE FICHIER NUMERO :',I5,/,20X," +
                            std::to_string(dashes) + "('-'),//)";
    fwrite(esexe.listing_unit, fmt, unit);
}

// The order of the records is the file format: read_restart picks them by position, so a change
// here needs the same change there.
void write_restart(FView<double> loads, int32_t nnmax) {
    const int32_t unit = frep.write_unit;
    heading(unit, "ECRITURE", 45);
    // The products are formed in 64 bits, because elements times values per element may exceed a
    // 32-bit integer.
    const int64_t ndlt = codl.ndlt, n1 = int64_t(elem.nelt) * cont.nsig, n2 = int64_t(elem.nelt) * nnmax;
    BigEndianWriter w;
    w.put_r8(dynir.time);
    write_record(unit, w);
    write_counted(unit, vum.view(), ndlt);
    write_counted(unit, vinit.view(), n1);
    write_counted(unit, vres.view(), ndlt);
    write_counted(unit, loads, ndlt);
    write_counted(unit, vpress.view(), n2);
    write_counted(unit, vpresz.view(), n2);
    write_counted(unit, vcoel.view(), n1);
    // The writer still holds the time; without the clear, it would precede the two paging integers
    // and read_restart would refuse the record.
    w.clear();
    w.put_i4(lvec.lbuf);
    w.put_i4(lvec.npage);
    write_record(unit, w);
    // With several pages vplas serves as the buffer for one page at a time, so each is fetched
    // from the work file before it is written. Afterwards vplas holds the last page.
    if (lvec.npage > 1) {
        for (int32_t p = 1; p <= lvec.npage; ++p) {
            lectur(fvec.unit, p, vplas.view(), lvec.lbuf);
            w.clear();
            for (int32_t i = 1; i <= lvec.lbuf; ++i) w.put_r8(vplas(i));
            write_record(unit, w);
        }
    } else {
        write_counted(unit, vplas.view(), int64_t(elem.nelt) * pinl.value);
    }
}

// Works in two passes: collect and check all the records, then store them. A mismatch found in a
// late record is thus reported before the time, the vectors or the work file have been touched.
void read_restart(FView<double> loads, int32_t nnmax, int32_t resetu) {
    const int32_t unit = frep.read_unit;
    heading(unit, "LECTURE", 44);
    const int64_t ndlt = codl.ndlt, n1 = int64_t(elem.nelt) * cont.nsig, n2 = int64_t(elem.nelt) * nnmax,
                  nstate = int64_t(elem.nelt) * pinl.value;
    // Every record is read and checked before a value is stored.
    std::vector<Bytes> rec;
    // Nine records come before the state vectors: the time, seven counted vectors and the paging.
    for (int k = 1; k <= 9; ++k) rec.push_back(read_record(unit));
    if (rec[0].size() != 8) msg400("RPCSNL", unit, 4);
    // Same order as the write_counted calls of write_restart; counts below runs parallel to it.
    // Entry k belongs to rec[k + 1], because rec[0] is the time.
    FView<double> targets[] = {vum.view(), vinit.view(), vres.view(), loads, vpress.view(), vpresz.view(),
                               vcoel.view()};
    const int64_t counts[] = {ndlt, n1, ndlt, ndlt, n2, n2, n1};
    for (int k = 0; k < 7; ++k)
        if (!counted_fits(rec[std::size_t(k) + 1], counts[k]) || targets[k].size() < counts[k])
            msg400("RPCSNL", unit, 4);
    BigEndianReader paging(rec[8]);
    int32_t lvec1 = 0, lvec2 = 0;
    // The paging must be identical, not merely equal in total size, because pages go back to the
    // work file as they stand, without being cut up again.
    if (!paging.get_i4(lvec1) || !paging.get_i4(lvec2) || paging.remaining() != 0 || lvec1 != lvec.lbuf ||
        lvec2 != lvec.npage)
        msg400("RPCSNL", unit, 4);
    std::vector<Bytes> pages;
    if (lvec2 > 1) {
        // Each page passes through vplas on its way to the work file, so one page must fit there.
        if (lvec1 > vplas.size()) msg400("RPCSNL", unit, 4);
        for (int32_t p = 1; p <= lvec2; ++p) {
            pages.push_back(read_record(unit));
            // Page records carry no count, which leaves their length as the check: lvec1 reals of
            // 8 bytes.
            if (pages.back().size() != std::size_t(8) * std::size_t(lvec1)) msg400("RPCSNL", unit, 4);
        }
    } else {
        pages.push_back(read_record(unit));
        if (!counted_fits(pages[0], nstate) || vplas.size() < nstate) msg400("RPCSNL", unit, 4);
    }

    BigEndianReader t(rec[0], unit);
    t.get_r8(dynir.time);
    for (int k = 0; k < 7; ++k) get_counted(rec[std::size_t(k) + 1], unit, targets[k], counts[k]);
    if (lvec2 > 1) {
        for (int32_t p = 1; p <= lvec2; ++p) {
            BigEndianReader r(pages[std::size_t(p - 1)], unit);
            for (int32_t i = 1; i <= lvec1; ++i) r.get_r8(vplas(i));
            ecrit(fvec.unit, p, vplas.view(), lvec1);
        }
    } else {
        get_counted(pages[0], unit, vplas.view(), nstate);
    }
    // When resetu is 1, the first ndim unknowns of each node restart from zero while its head
    // keeps the value read.
    if (resetu != 1) return;
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        if (!has_dofs(n)) continue;
        for (int32_t d = 1; d <= codl.ndim; ++d) vum(model::kdlnc(n) + d) = 0.0;
    }
}

// ------------------------------------------------------------ scratch files

struct Scratch {
    int32_t unit;
    Bytes b;
    // Empty until next() sets it on the bytes of b; b must then stay unchanged while values are
    // being taken from r.
    BigEndianReader r{nullptr, 0};

    // Each call moves on by one record, so callers must ask for records in the order in which they
    // were written, including those they do not use.
    void next() {
        if (io_read_record(unit, b) != IO_OK) gsterr("EXCSNL", 9999, 1);
        r = BigEndianReader(b);
    }
    // Uses up a whole record and keeps its first integer.
    int32_t integer() {
        next();
        int32_t v = 0;
        r.get_i4(v);
        return v;
    }
    double real() {
        next();
        double v = 0.0;
        r.get_r8(v);
        return v;
    }
    // The length of the record gives the number of values: 24 bytes make 3 reals.
    std::vector<double> reals() {
        next();
        std::vector<double> v(r.remaining() / 8);
        for (double &x : v) r.get_r8(x);
        return v;
    }
    std::vector<int32_t> ints() {
        next();
        std::vector<int32_t> v(r.remaining() / 4);
        for (int32_t &x : v) r.get_i4(x);
        return v;
    }
    std::string name() {
        next();
        std::string s;
        r.get_text(s, r.remaining());
        return std::string(trim(s));
    }
};

// Unit weight of water of element e for the heads of INP modes 1 and 2: a
// group without one would divide by 0.
double inp_water_weight(int32_t e) {
    const int32_t g = model::kpgre(e);
    // Integer properties are stored ncg per group and the model number comes first: with ncg 10,
    // group 3 starts at kprop(21).
    const int32_t imod = model::kprop(int64_t(g - 1) * elem.ncg + 1);
    const std::string group = std::to_string(g);
    if (imod > 10000)
        stop_at_once({" STOP : INPCSNL - groupe " + group + " : modele " + std::to_string(imod) +
                          " sans poids volumique de l'eau",
                      " STOP : INPCSNL - group " + group + ": model " + std::to_string(imod) +
                          " has no unit weight of water"});
    const double gw = group_water_weight(g);
    if (gw == 0.0)
        stop_at_once({" STOP : INPCSNL - groupe " + group + " : poids volumique de l'eau nul",
                      " STOP : INPCSNL - group " + group + ": unit weight of water is 0"});
    return gw;
}

// Calls f(element, local position, node, slot) for each occupied slot. Slots are spaced nnmax per
// element whatever its node count: with nnmax 8, position 2 of element 3 is slot 18. A node shared
// by several elements is visited once for each, so for values stored by node the last element
// wins.
template <class F> void for_slots(int32_t nnmax, F f) {
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t first = model::kpnte(e), m = model::kpnte(e + 1) - first;
        for (int32_t k = 1; k <= m && k <= nnmax; ++k) {
            const int32_t n = model::knte(first + k - 1);
            if (n > 0) f(e, k, n, int64_t(e - 1) * nnmax + k);
        }
    }
}

// NAP M1 / M2 = 1: one record of NNT reals from a binary file.
void read_heads_file(const std::string &name, FView<double> h) {
    std::string access(1, ' '), form(1, ' '), life(1, ' ');
    fiolnw(2, 3, access, form, life);
    int32_t unit = 0;
    ficop(name, access, form, life, unit);
    // A file of heads that the run reads: its reals are checked.
    io_refuse_non_finite_reals(unit);
    Bytes b;
    const int st = io_read_record(unit, b);
    // A longer record is accepted and its first nnt reals are used.
    if (st != IO_OK || b.size() < std::size_t(8) * std::size_t(codl.nnt)) msg400("NAPCSNL", unit, 2);
    BigEndianReader r(b, unit);
    for (int32_t n = 1; n <= codl.nnt; ++n) r.get_r8(h(n));
    ficclo(unit);
}

} // namespace

// Mode 1 reads and mode 2 writes; another value does nothing. resetu matters when reading.
void rpcsnl(int32_t mode, int32_t resetu, FView<double> loads, int32_t nnmax) {
    if (mode == 1) read_restart(loads, nnmax, resetu);
    if (mode == 2) write_restart(loads, nnmax);
}

// The first record selects the way of setting initial pressures: 1 by group profile, 2 by
// elevation interval, 3 by groups at zero pressure. Another value changes nothing and just closes
// the file.
void inpcsnl(FView<int32_t> knum, int32_t nnmax) {
    Scratch s{fstkch.inp, {}};
    io_rewind(s.unit);
    const int32_t m1 = s.integer();
    if (m1 == 1 || m1 == 2) {
        // Initialisers in one declaration run from left to right, so these two calls follow the
        // order of the records.
        const double uniform = s.real(), press0 = s.real();
        const int32_t n = s.integer();
        // This record is not used, but must be passed over to reach the table of profiles.
        s.ints();
        s.next();
        std::vector<int32_t> numbers(std::size_t(std::max(n, 0)));
        std::vector<double> pb(numbers.size()), ph(numbers.size()), ymin(numbers.size()), ymax(numbers.size());
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            s.r.get_i4(numbers[i]);
            s.r.get_r8(pb[i]);
            s.r.get_r8(ph[i]);
            s.r.get_r8(ymin[i]);
            s.r.get_r8(ymax[i]);
        }
        // The uniform value comes first so that mode 2 can replace it in the slots that its
        // intervals cover.
        if (uniform == 1.0)
            for (int64_t i = 1; i <= int64_t(nnmax) * elem.nelt; ++i) vpresz(i) = press0;
        const auto pressure = [&](std::size_t i, double y) {
            // Linear from pb at ymin to ph at ymax. With pb 100, ph 0, ymin 0 and ymax 10, y = 4
            // gives 100 + 100 * 4 / (-10) = 60.
            return pb[i] + (pb[i] - ph[i]) * (y - ymin[i]) / (ymin[i] - ymax[i]);
        };
        if (m1 == 1) {
            // The profile of a group: the last entry naming it.
            std::vector<int> entry(std::size_t(elem.ngrpe) + 1, -1);
            for (std::size_t i = 0; i < numbers.size(); ++i) {
                knum(int64_t(i) + 1) = numbers[i];
                // knum receives the number as read, but a number outside 1..ngrpe must not index
                // entry.
                if (numbers[i] >= 1 && numbers[i] <= elem.ngrpe) entry[std::size_t(numbers[i])] = int(i);
            }
            for_slots(nnmax, [&](int32_t e, int32_t, int32_t n, int64_t) {
                const int i = entry[std::size_t(model::kpgre(e))];
                if (i < 0 || !has_dofs(n)) return;
                const double y = elevation(n);
                // Head is pressure over unit weight plus elevation: 60 / 10 + 4 = 10. The weight
                // is looked up here, so a group without one stops the run only when a head is
                // needed from it.
                vum(head_dof(n)) = pressure(std::size_t(i), y) / inp_water_weight(e) + y;
            });
        } else {
            for_slots(nnmax, [&](int32_t e, int32_t, int32_t n, int64_t slot) {
                const double y = elevation(n);
                for (std::size_t i = 0; i < numbers.size(); ++i) {
                    // The bounds are exclusive, which also keeps an interval of zero height from
                    // reaching the division in pressure(). Where intervals overlap, the last one
                    // wins.
                    if (!(ymin[i] < y && y < ymax[i])) continue;
                    const double p = pressure(i, y);
                    if (has_dofs(n)) vum(head_dof(n)) = p / inp_water_weight(e) + y;
                    vpresz(slot) = p;
                }
            });
        }
    } else if (m1 == 3) {
        const int32_t ng = s.integer();
        const std::vector<int32_t> groups = s.ints();
        std::vector<char> listed(std::size_t(elem.ngrpe) + 1, 0);
        // Bounded by both the announced count and the record's real length.
        for (int32_t i = 0; i < ng && i < int32_t(groups.size()); ++i) {
            knum(i + 1) = groups[std::size_t(i)];
            if (groups[std::size_t(i)] >= 1 && groups[std::size_t(i)] <= elem.ngrpe)
                listed[std::size_t(groups[std::size_t(i)])] = 1;
        }
        // A node passes when every element around it is of a listed group.
        const int32_t nnt = codl.nnt;
        // Nodes start as passing and are struck out by any element of an unlisted group; a node
        // attached to no element therefore passes.
        std::vector<char> passes(std::size_t(nnt) + 1, 1);
        for_slots(nnmax, [&](int32_t e, int32_t, int32_t n, int64_t) {
            if (!listed[std::size_t(model::kpgre(e))]) passes[std::size_t(n)] = 0;
        });
        // A head equal to the elevation means zero pore pressure.
        for (int32_t n = 1; n <= nnt; ++n)
            if (passes[std::size_t(n)] && has_dofs(n)) vum(head_dof(n)) = elevation(n);
        if (ng >= 1)
            for_slots(nnmax, [&](int32_t, int32_t, int32_t n, int64_t slot) {
                if (!passes[std::size_t(n)]) return;
                vpresz(slot) = 0.0;
                kimperm(n) = 1;
            });
    }
    ficclo(fstkch.inp);
}

void napcsnl(WaterTable &w, int32_t npas1, int32_t nnmax) {
    Scratch s{fstkch.nap, {}};
    io_rewind(s.unit);
    const int32_t nnt = codl.nnt;
    // Fills a head table from the source chosen by m: 0 a record of nodal values, 1 a named file,
    // 2 one value for all nodes. Another m, such as -1, reads no record and leaves h as it was.
    const auto table = [&](int32_t m, FArray<double> &h) {
        if (m == 0) {
            const std::vector<double> v = s.reals();
            for (int32_t n = 1; n <= nnt && n <= int32_t(v.size()); ++n) h(n) = v[std::size_t(n - 1)];
        } else if (m == 1) {
            read_heads_file(s.name(), h.view());
        } else if (m == 2) {
            const double value = s.real();
            for (int32_t n = 1; n <= nnt; ++n) h(n) = value;
        }
    };
    const int32_t m0 = s.integer(), m1 = s.integer();
    table(m1, w.h0);
    const int32_t m2 = s.integer();
    // Here the second table is replaced by the name of a results file, and h1 keeps what it held
    // on entry.
    if (m2 == 3) {
        w.results_name = s.name();
        w.head_mode = 2;
    } else {
        table(m2, w.h1);
        if (m0 == 1) {
            const std::vector<double> c = s.reals();
            for (int32_t j = 1; j <= npas1 && j <= int32_t(c.size()); ++j) vcondec(j) = c[std::size_t(j - 1)];
            w.head_mode = 1;
        }
    }
    // With m0 = 1 the steps move from h0 to h1, so the starting head is h0; otherwise it is h1 at
    // once.
    for (int32_t n = 1; n <= nnt; ++n)
        if (has_dofs(n)) vum(head_dof(n)) = m0 == 1 ? w.h0(n) : w.h1(n);
    for_slots(nnmax, [&](int32_t e, int32_t, int32_t n, int64_t slot) {
        const double gw = group_water_weight(model::kpgre(e)), y = elevation(n);
        vpresz(slot) = (w.h1(n) - y) * gw;
        // At or above the h1 level the product would be zero or negative. It is replaced by the
        // weight of the change in level when h0 was given and differs: h0 5, h1 3 and gw 10 give
        // 20. Otherwise the pressure is 0.
        if (y >= w.h1(n)) vpresz(slot) = m1 != -1 && w.h0(n) != w.h1(n) ? std::fabs(w.h1(n) - w.h0(n)) * gw : 0.0;
    });
    ficclo(fstkch.nap);
}

void imposed_heads(const WaterTable &w, int32_t k, FView<double> vumt) {
    // vcondec is filled for head mode 1, so it is not read in the other modes.
    const double c = w.head_mode == 1 ? vcondec(k) : 1.0;
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        if (!has_dofs(n)) continue;
        for (int32_t d = 1; d <= codl.ndim; ++d) vumt(model::kdlnc(n) + d) = 0.0;
        // Interpolates between the two tables: with c = 0.25, h0 = 8 and h1 = 12, the head is 9.
        vumt(head_dof(n)) = w.head_mode == 1 ? (1.0 - c) * w.h0(n) + c * w.h1(n) : w.h1(n);
    }
}

// Adds the element vectors to creep without clearing it first, so the caller decides what it
// starts from.
void flunl(FView<double> creep) {
    const int32_t ndim = codl.ndim, nsig = cont.nsig, nstate = pinl.value;
    // At least one entry, so that data() gives a usable pointer even when ndle is 0.
    std::vector<double> vke(std::max<std::size_t>(1, std::size_t(asse.ndle) * std::size_t(asse.ndle)), 0.0);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        const std::string &type = model::ktype(e);
        int32_t nnel = 0, ndle = 0, npi = 0;
        cacore(model::knte, model::kpnte, e, model::vcorg, vcore.view(), ndim, nnel);
        caloch(model::knte, model::kpnte, e, model::kdlnc, kloce.view(), type, ndle);
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, kinte.view(), fint.unit,
               vint.view(), pint.lpint, npi);
        pint.npg = npi;
        if (nstate > 0) lvlong(e, lvec.npage, nstate, vnoli.view(), lvec.lbuf, vplas.view(), fvec.unit);
        // Copies the block of nsig values of element e: with nsig 4, element 3 takes entries 9 to
        // 12.
        for (int32_t i = 1; i <= nsig; ++i) vcone(i) = vcoel(int64_t(e - 1) * nsig + i);
        // vfe is shared by successive elements, so it is cleared for each one.
        for (int32_t i = 1; i <= ndle; ++i) vfe(i) = 0.0;
        ElementCall c = group_element_call(model::knte, model::kpnte, model::kprop, model::vprop, e, g);
        c.vcore = vcore.view();
        c.kloce = kloce.view();
        c.vdle = vdle.view();
        c.vke = FView<double>(vke.data(), int64_t(vke.size()));
        c.vfe = vfe.view();
        c.vint = vint.view();
        c.vpts = vcone.view();
        c.vlong = vnoli.view();
        call_element(c, nullptr, e, nnel, ndle, type, npi, 79);
        // A local unknown whose kloce is not positive has no place in the global vector, and its
        // force is dropped.
        for (int32_t j = 1; j <= ndle; ++j)
            if (kloce(j) > 0) creep(kloce(j)) += vfe(j);
    }
}

void poinl_weights(FView<double> heads, double gamma_w, FView<double> body) {
    const int32_t nnt = codl.nnt, ndim = codl.ndim, ngrpe = elem.ngrpe;
    std::vector<char> above(std::size_t(nnt) + 1, 0);
    // Strictly negative pressure marks a node as above the water table; a node exactly on it, or
    // one without unknowns, counts as below.
    for (int32_t n = 1; n <= nnt; ++n)
        above[std::size_t(n)] = has_dofs(n) && gamma_w * (heads(head_dof(n)) - elevation(n)) < 0.0 ? 1 : 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e), first = model::kpnte(e), m = model::kpnte(e + 1) - first;
        // Empty connectivity slots (node 0) count neither way.
        int32_t slots = 0, dry = 0;
        for (int32_t k = 0; k < m; ++k) {
            const int32_t n = model::knte(first + k);
            if (n <= 0) continue;
            ++slots;
            dry += above[std::size_t(n)];
        }
        // pvols holds two weights per group, the second set shifted by ngrpe. Half the nodes above
        // the table are enough for the first: with 8 nodes, 4 dry select pvols(g) and 3 select
        // pvols(ngrpe + g). An element without nodes takes the first as well.
        const double gamma = slots < 1 || 2 * dry >= slots ? pvols(g) : pvols(ngrpe + g);
        for (int32_t d = 1; d < ndim; ++d) body(int64_t(e - 1) * ndim + d) = 0.0;
        // The last axis points upwards, hence the minus sign.
        body(int64_t(e - 1) * ndim + ndim) = -gamma;
    }
}

// Adds to loads the nodal forces due to the change of weight between two water tables: pass 1
// subtracts those of the initial heads, pass 2 adds those of the current ones. Where an element
// keeps the same weight, the two cancel.
void poinl(FView<double> loads, FView<double> current, FView<double> initial, double gamma_w, FView<double> body,
           FView<double> work) {
    const int32_t nnt = codl.nnt, ndim = codl.ndim, nelt = elem.nelt;
    const int64_t nall = int64_t(ndim + 1) * nnt;
    for (int64_t i = 1; i <= int64_t(ndim) * nelt; ++i) body(i) = 0.0;
    // Sized for the larger of the real number of unknowns and (ndim + 1) * nnt: assembly numbers
    // by kdlnc, while the sum below runs over nall entries even if some nodes own fewer.
    FArray<double> global(std::max<int64_t>(model::kdlnc(nnt + 1), std::max<int64_t>(nall, 1)));
    FArray<double> none(1);
    for (int pass = 1; pass <= 2; ++pass) {
        FView<double> h = pass == 1 ? initial : current;
        const double sign = pass == 1 ? -1.0 : 1.0;
        // Element types are checked before the pass assembles anything; an unknown type or one
        // flagged damage is reported through errtyp.
        for (int32_t e = 1; e <= nelt; ++e) {
            const std::string &type = model::ktype(e);
            int32_t ifam = 0, ierr = 0;
            family(type, ifam, ierr);
            if (ierr != 0) errtyp("SIGOP4", type, 1, 1);
            int32_t continuum = 0, porous = 0, damage = 0;
            natele(ifam, continuum, porous, damage);
            if (damage == 1) errtyp("SIGOP4", type, 2, 1);
        }
        poinl_weights(h, gamma_w, body);
        rgdt.icod = 8;
        // The vector serves both passes and must not carry the initial forces into the second.
        global.fill(0.0);
        assemf(model::vcorg, model::kdlnc, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop,
               model::vprop, kloce.view(), vcore.view(), vfe.view(), vint.view(), kinte.view(), global.view(),
               vcone.view(), body, none.view(), work, fint, none.view(), 8);
        // For a weight going from 18 to 20, the vertical body force gives +18 in pass 1 and -20 in
        // pass 2, a net -2 downwards.
        for (int64_t i = 1; i <= nall; ++i) loads(i) += sign * global(i);
    }
}

} // namespace voran
