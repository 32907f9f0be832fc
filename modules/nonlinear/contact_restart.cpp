// Restart files of the contact modules.  TACT: NDLT degree-of-freedom
// values, NCE x NELT element stresses, S interface stresses, 2N state codes,
// D interface displacements, each record a 4-byte count and its values.
// TCNL: the same with two records after the first, an empty one and the
// out-of-balance forces that the last increment left (NDLT, then their
// values by degree of freedom, 0 where there is no equation), which the
// next increment carries; and, before the interface part, the paging of the
// element state vectors and those vectors (one record with its count, or
// one record per page).  A file of an earlier version holds an empty record
// in place of the forces: it is taken without them, as it always was.  The files carry no
// model identification: every stored count is compared with the model
// before a value is stored (message 312), a short record stops with 400.
#include "modules/nonlinear/contact.hpp"
#include "modules/nonlinear/tact.hpp"

#include "fe/element_helpers.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace voran {

namespace {

int64_t point_slots() { return int64_t{tact2.word(1)} * tact2.word(12); }
int64_t stress_values() { return int64_t{tact2.word(2)} * tact2.word(12); }

struct Reader {
    std::string_view routine;
    int32_t unit;
    std::vector<unsigned char> bytes{};
    BigEndianReader r{bytes};

    void next() {
        if (io_read_record(unit, bytes) != IO_OK) msg400(routine, unit, 4);
        r = BigEndianReader(bytes, unit);
    }
    int32_t integer() {
        int32_t n = 0;
        if (!r.get_i4(n)) msg400(routine, unit, 4);
        return n;
    }
    [[noreturn]] void inconsistent(std::string_view name, int64_t stored, int64_t model_count) const {
        const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        affipi(name, clamp(stored), 3);
        affipi(std::string(name) + "1", clamp(model_count), 3);
        msgerr(routine, 312, 1, 9999);
    }
    // The count of the record: equal to the model's, or at most it.
    int32_t count(std::string_view name, int64_t model_count, bool at_most = false) {
        const int32_t n = integer();
        if (n < 0 || (at_most ? n > model_count : n != model_count)) inconsistent(name, n, model_count);
        return n;
    }
    void reals(FView<double> v, int64_t n) {
        if (r.remaining() < std::size_t{8} * static_cast<std::size_t>(n)) msg400(routine, unit, 4);
        for (int64_t i = 1; i <= n; ++i) r.get_r8(v(i));
    }
    void empty() { next(); }
};

struct Writer {
    std::string_view routine;
    int32_t unit;
    void record(const BigEndianWriter &w) const {
        if (io_write_record(unit, w.bytes()) != IO_OK) gsterr(routine, 9999, 1);
    }
    void reals(FView<double> v, int64_t n, bool counted = true) const {
        BigEndianWriter w;
        if (counted) w.put_i4(static_cast<int32_t>(n));
        for (int64_t i = 1; i <= n; ++i) w.put_r8(v(i));
        record(w);
    }
};

// The layouts differ only where `tcnl` says so.
void restart_file(std::string_view routine, const ContactState &s, bool tcnl, int32_t mode, int32_t ndp) {
    const int32_t ndlt = codl.ndlt, neq = reso.neq;
    const int64_t jcoel = int64_t{cont.nsig} * elem.nelt, jplas = int64_t{elem.nelt} * pinl.value;
    const int64_t sv = stress_values(), n2 = 2 * point_slots(), d = tact2.word(15);
    if (mode == 2) {
        const Writer w{routine, frep.write_unit};
        afnume("ECRIREPFIC", w.unit, 21, 5, 0, 1, "-");
        for (int32_t i = 1; i <= ndlt; ++i) {
            const int32_t k = model::kneq(i);
            s.vtrav(i) = k > 0 ? s.vut(k) : k < 0 ? model::vdimp(-k) : 0.0;
        }
        w.reals(s.vtrav, ndlt);
        if (tcnl) {
            w.record(BigEndianWriter{});
            for (int32_t i = 1; i <= ndlt; ++i) {
                const int32_t k = model::kneq(i);
                s.vtrav(i) = k > 0 ? s.vres(k) : 0.0;
            }
            w.reals(s.vtrav, ndlt);
        }
        w.reals(s.vcoel, jcoel);
        if (tcnl) {
            BigEndianWriter paging;
            paging.put_i4(lvec.lbuf);
            paging.put_i4(lvec.npage);
            w.record(paging);
            if (lvec.npage < 2) {
                w.reals(s.vplas, jplas);
            } else {
                for (int32_t page = 1; page <= lvec.npage; ++page) {
                    lectur(fvec.unit, page, s.vplas, lvec.lbuf);
                    w.reals(s.vplas, lvec.lbuf, false);
                }
            }
        }
        w.reals(s.vsig, sv);
        BigEndianWriter codes;
        codes.put_i4(static_cast<int32_t>(n2));
        for (int64_t i = 1; i <= n2; ++i) codes.put_i4(s.ktac(i));
        w.record(codes);
        w.reals(s.vutac, d);
        return;
    }
    Reader r{routine, frep.read_unit};
    if (mode != 1) msg400(routine, r.unit, 4);
    afnume("LECTREPFIC", r.unit, 21, 5, 0, 1, "-");
    r.next();
    r.reals(s.vtrav, r.count("NDLT", ndlt));
    if (ndp == 1)
        for (int32_t i = 1; i <= neq; ++i) s.vut(i) = 0.0;
    else
        focond(s.vut, s.vtrav, model::kneq.view(), ndlt);
    if (tcnl) {
        r.empty();
        r.next();
        for (int32_t i = 1; i <= neq; ++i) s.vres(i) = 0.0;
        if (r.r.remaining() > 0) {
            r.reals(s.vtrav, r.count("NDLT", ndlt));
            focond(s.vres, s.vtrav, model::kneq.view(), ndlt);
        }
    }
    r.next();
    const int32_t stored = r.count("JCOEL", jcoel, true);
    for (int64_t i = 1; i <= jcoel; ++i) s.vtrav(i) = 0.0;
    r.reals(s.vtrav, stored);
    if (tcnl) {
        r.next();
        const int32_t lbuf = r.integer(), npage = r.integer();
        // State vectors paged another way belong to another model or sizing.
        const bool paged = npage >= 2, model_paged = lvec.npage >= 2;
        if (paged != model_paged) r.inconsistent("LVEC2", npage, lvec.npage);
        if (paged && npage != lvec.npage) r.inconsistent("LVEC2", npage, lvec.npage);
        if (paged && lbuf != lvec.lbuf) r.inconsistent("LVEC1", lbuf, lvec.lbuf);
        if (!paged) {
            r.next();
            r.reals(s.vplas, r.count("JPLAS", jplas, true));
        } else {
            for (int32_t page = 1; page <= npage; ++page) {
                r.next();
                r.reals(s.vplas, lbuf);
                ecrit(fvec.unit, page, s.vplas, lbuf);
            }
        }
    }
    r.next();
    r.reals(s.vsig, r.count("S", sv));
    r.next();
    const int32_t codes = r.count("NTAC", n2);
    if (r.r.remaining() < std::size_t{4} * static_cast<std::size_t>(codes)) msg400(routine, r.unit, 4);
    for (int64_t i = 1; i <= codes; ++i) r.r.get_i4(s.ktac(i));
    r.next();
    r.reals(s.vutac, r.count("D", d));
    regtac(s.ktac, tact2.word(1), tact2.word(12), s.vnlg, model::ktype, 0);
}

} // namespace

void rptact(int32_t mode, int32_t ndp) {
    using namespace tact_m;
    ContactState s;
    s.vut = vut.view();
    s.vtrav = vtrav.view();
    s.vcoel = vcoel.view();
    s.vsig = vsig.view();
    s.vnlg = vnlg.view();
    s.ktac = ktac.view();
    s.vutac = vutac.view();
    restart_file("RPTACT", s, false, mode, ndp);
}

void rptcnl(const ContactState &state, int32_t mode, int32_t ndp) { restart_file("RPTCNL", state, true, mode, ndp); }

} // namespace voran
