// The restart file of MPNL (options INI and STK): a sequential unformatted
// file holding the state one MPNL computation reached, for a later one.
//
// Records (big-endian, framed by their length):
//   1  the time t
//   2  NDLT, the unknowns by degree of freedom (free: vut, prescribed: vdimp)
//   3  NDLT, the residual by degree of freedom (free: vre, else 0)
//   4  NDLT, the forces by degree of freedom (free: vpt, prescribed: vpr)
//   5  NELT x c1, the element results vcoel
//   6  P and NP, the paging of the element states (lvec)
//   7  NP <= 1: NELT x nv, the element states vnl1;
//      NP > 1: one record of P values per page of the element-state file.
// A degree of freedom without an equation gives 0.
//
// The file carries no model identification: the whole file is read and
// every count compared with the module's own before anything is stored, so
// that a file of another model or a damaged one stops with message 312 and
// leaves the module as it was.
#include "modules/poromechanics/mpnl.hpp"

#include "fe/element_helpers.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "modules/poromechanics/coupled_modules.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <climits>
#include <vector>

namespace voran {

namespace {

constexpr const char *kRoutine = "RPMPNL";
using Bytes = std::vector<unsigned char>;

int32_t clamp_to_int32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A file that the module cannot take: the two counts that differ, then 312.
[[noreturn]] void refuse(std::string_view name, int64_t value, std::string_view own, int64_t own_value) {
    affipi(name, clamp_to_int32(value), 3);
    affipi(own, clamp_to_int32(own_value), 3);
    msgerr(kRoutine, 312, 1, 9999);
}

// A file shorter than its layout, or a record shorter than its count.
[[noreturn]] void refuse_short(int32_t unit) {
    affipi("UNIT", unit, 3);
    msgerr(kRoutine, 312, 1, 9999);
}

// One record of the file being read, whole.
Bytes next_record(int32_t unit) {
    Bytes bytes;
    if (io_read_record(unit, bytes) != IO_OK) refuse_short(unit);
    return bytes;
}

// A record of a count and values: the count must be `own`.
std::vector<double> counted_values(int32_t unit, std::string_view name, std::string_view own_name, int64_t own) {
    const Bytes bytes = next_record(unit);
    BigEndianReader r(bytes, unit);
    int32_t n = 0;
    if (!r.get_i4(n)) refuse_short(unit);
    if (n != own) refuse(name, n, own_name, own);
    std::vector<double> values(size_t(std::max<int64_t>(own, 0)));
    for (double &v : values)
        if (!r.get_r8(v)) refuse_short(unit);
    return values;
}

// P values of a page record.
std::vector<double> page_values(int32_t unit, int64_t p) {
    const Bytes bytes = next_record(unit);
    BigEndianReader r(bytes, unit);
    std::vector<double> values(static_cast<size_t>(p), 0.0);
    for (double &v : values)
        if (!r.get_r8(v)) refuse_short(unit);
    return values;
}

void write_record(int32_t unit, const BigEndianWriter &w) {
    if (io_write_record(unit, w.bytes()) != IO_OK) gsterr(kRoutine, 9999, 1);
}

void write_counted(int32_t unit, FView<double> values, int64_t n) {
    BigEndianWriter w;
    w.put_i4(clamp_to_int32(n));
    w.put_r8s(values, n);
    write_record(unit, w);
}

void write_file(FView<double> vut, FView<double> vdimp, FView<double> vcoel, FView<double> vnl1, FView<double> vre,
                FView<double> vpt, FView<double> vpr, FView<double> vtrav, double t, FView<int32_t> kneq) {
    const int32_t unit = frep.write_unit;
    const int32_t ndlt = codl.ndlt;
    io_rewind(unit);
    afnume("ECRIREPFIC", unit, 21, 5, 2, 1, "-");
    BigEndianWriter w;
    w.put_r8(t);
    write_record(unit, w);
    fodlg(kneq, vut, vdimp, vtrav, ndlt);
    write_counted(unit, vtrav, ndlt);
    for (int32_t d = 1; d <= ndlt; ++d) vtrav(d) = kneq(d) > 0 ? vre(kneq(d)) : 0.0;
    write_counted(unit, vtrav, ndlt);
    fodlg(kneq, vpt, vpr, vtrav, ndlt);
    write_counted(unit, vtrav, ndlt);
    write_counted(unit, vcoel, int64_t{elem.nelt} * cont.nsig);
    w.clear();
    w.put_i4(lvec.lbuf);
    w.put_i4(lvec.npage);
    write_record(unit, w);
    if (lvec.npage > 1) {
        // A page buffer of its own: the states in vnl1 stay as they are.
        FArray<double> page(std::max(lvec.lbuf, 1));
        for (int32_t i = 1; i <= lvec.npage; ++i) {
            lectur(fvec.unit, i, page.view(), lvec.lbuf);
            w.clear();
            w.put_r8s(page, lvec.lbuf);
            write_record(unit, w);
        }
    } else {
        write_counted(unit, vnl1, int64_t{elem.nelt} * vnli.per_element);
    }
    io_flush(unit);
}

// The values of record 2 that no option of the module gave.
void restore_unknowns(const std::vector<double> &u, FView<double> vut, FView<int32_t> kneq, FView<int32_t> kdlnc) {
    const int32_t ndim = codl.ndim;
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const int32_t first = kdlnc(n), nd = kdlnc(n + 1) - kdlnc(n);
        for (int32_t k = 1; k <= nd; ++k) {
            const int32_t d = first + k;
            if (kneq(d) <= 0) continue;
            bool take = false;
            if (k <= ndim) take = ini.inu == 0;                                   // displacements
            else if (k == nd) take = ini.int_ == 0;                               // temperature
            else if (nd >= ndim + 2) take = ini.inp == 0;                         // pressures
            if (take) vut(kneq(d)) = u[size_t(d - 1)];
        }
    }
}

// The element states of the file into vnl1: all of them, or with INL only
// values 1 to c1 and 2 c1 + 1 to 3 c1 of each element's state.
void restore_states(const std::vector<double> &s, FView<double> vnl1) {
    const int64_t nv = vnli.per_element, nelt = elem.nelt, c1 = cont.nsig;
    const int64_t ns = std::min<int64_t>(int64_t(s.size()), nv * nelt);
    if (ini.inl == 0) {
        for (int64_t i = 1; i <= ns; ++i) vnl1(i) = s[size_t(i - 1)];
        return;
    }
    for (int64_t e = 1; e <= nelt; ++e)
        for (int64_t k = 1; k <= nv; ++k) {
            if (!((k >= 1 && k <= c1) || (k >= 2 * c1 + 1 && k <= 3 * c1))) continue;
            const int64_t i = (e - 1) * nv + k;
            if (i <= ns) vnl1(i) = s[size_t(i - 1)];
        }
}

void read_file(FView<double> vut, FView<double> vcoel, FView<double> vnl1, FView<double> vre, FView<double> vpt,
               FView<double> vtrav, double &t, FView<int32_t> kneq, FView<int32_t> kdlnc) {
    const int32_t unit = frep.read_unit;
    const int64_t ndlt = codl.ndlt, ne = int64_t{elem.nelt} * cont.nsig,
                  ns = int64_t{elem.nelt} * vnli.per_element;
    io_rewind(unit);
    afnume("LECTREPFIC", unit, 21, 2, 2, 1, "-");

    // The whole file first: nothing is stored before every count agrees.
    double time = 0.0;
    {
        const Bytes bytes = next_record(unit);
        BigEndianReader r(bytes, unit);
        if (!r.get_r8(time)) refuse_short(unit);
    }
    const std::vector<double> unknowns = counted_values(unit, "NDLT", "NDLT", ndlt);
    const std::vector<double> residual = counted_values(unit, "NDLT", "NDLT", ndlt);
    const std::vector<double> forces = counted_values(unit, "NDLT", "NDLT", ndlt);
    const std::vector<double> results = counted_values(unit, "NE", "NE", ne);
    int32_t p = 0, np = 0;
    {
        const Bytes bytes = next_record(unit);
        BigEndianReader r(bytes, unit);
        if (!r.get_i4(p) || !r.get_i4(np)) refuse_short(unit);
    }
    if (p != lvec.lbuf) refuse("P", p, "LVEC1", lvec.lbuf);
    if (np != lvec.npage) refuse("NP", np, "LVEC2", lvec.npage);
    std::vector<double> states;
    std::vector<std::vector<double>> pages;
    if (np <= 1) {
        states = counted_values(unit, "NS", "NS", ns);
    } else {
        // Page i holds places (i - 1) P + 1 to i P of the states; places past
        // NELT x nv are the unused end of the last page.
        states.assign(size_t(ns), 0.0);
        for (int32_t i = 1; i <= np; ++i) {
            pages.push_back(page_values(unit, p));
            const std::vector<double> &page = pages.back();
            for (int64_t k = 1; k <= p; ++k) {
                const int64_t place = int64_t(i - 1) * p + k;
                if (place <= ns) states[size_t(place - 1)] = page[size_t(k - 1)];
            }
        }
    }

    // The module keeps the time of its own time table.
    t = time;
    restore_unknowns(unknowns, vut, kneq, kdlnc);
    for (int64_t d = 1; d <= ndlt; ++d) vtrav(d) = residual[size_t(d - 1)];
    focond(vre, vtrav, kneq, int32_t(ndlt));
    for (int64_t d = 1; d <= ndlt; ++d) vtrav(d) = forces[size_t(d - 1)];
    focond(vpt, vtrav, kneq, int32_t(ndlt));
    for (int64_t i = 1; i <= ne; ++i) vcoel(i) += results[size_t(i - 1)];
    restore_states(states, vnl1);
    if (np > 1) {
        // The pages go back to the element-state file as the module now
        // holds them.
        FArray<double> page(std::max(p, 1));
        for (int32_t i = 1; i <= np; ++i) {
            for (int64_t k = 1; k <= p; ++k) {
                const int64_t place = int64_t(i - 1) * p + k;
                page(k) = place <= ns ? vnl1(place) : pages[size_t(i - 1)][size_t(k - 1)];
            }
            ecrit(fvec.unit, i, page.view(), p);
        }
    }
}

} // namespace

void rpmpnl(FView<double> vut, FView<double> vdimp, FView<double> vcoel, FView<double> vnl1, FView<double> vre,
            FView<double> vpt, FView<double> vpr, FView<double> vtrav, double &t, FView<int32_t> kneq,
            FView<int32_t> kdlnc, int32_t mode) {
    if (mode == 1) read_file(vut, vcoel, vnl1, vre, vpt, vtrav, t, kneq, kdlnc);
    else if (mode == 2) write_file(vut, vdimp, vcoel, vnl1, vre, vpt, vpr, vtrav, t, kneq);
}

} // namespace voran
