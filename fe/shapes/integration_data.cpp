// Integration-point work blocks and the integration-data work file.
//
// Block of one element type (NPI points, INEL functions, NDIM reference
// coordinates), areas one after the other:
//   1 w(g)                                  NPI
//   2 N(i, g), point by point               NPI INEL
//   3 dN(a, i, g), point by point, node by node   NDIM NPI INEL
//   3b mapping derivatives (infinite elements)    NDIM NPI INEL
//   4 S(a, b) = sum_g w(g) da N(i, g) db N(j, g) for i = 1..INEL, j = 1..i
//     (j fastest), each NDIM x NDIM block row by row   NDIM^2 INEL (INEL + 1) / 2
//   5 sum_g w(g) N(i, g) N(j, g), j = i..INEL, row by row   INEL (INEL + 1) / 2
// The sums of areas 4 and 5 are in reference coordinates (no Jacobian).
#include "fe/shapes/integration.hpp"

#include "fe/element_types.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/shapes/shape_algebra.hpp"
#include "fe/shapes/shapes.hpp"
#include "fe/workfiles.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace voran {

using shape_algebra::chars_are;
using shape_algebra::shape_code_is;

int64_t derivative_products_length(int32_t ndim, int32_t inel) {
    return static_cast<int64_t>(ndim) * ndim * inel * (inel + 1) / 2;
}

int64_t work_block_length(int32_t ndim, int32_t inel, int32_t npi, bool infinite) {
    const int64_t per_point = 1 + static_cast<int64_t>(inel) * (1 + (infinite ? 2 : 1) * ndim);
    return npi * per_point + derivative_products_length(ndim, inel) + static_cast<int64_t>(inel) * (inel + 1) / 2;
}

int64_t group_work_block_length(const GroupReaderCall &c, int32_t ndim, int64_t least) {
    int64_t room = least;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if ((*c.kpgre)(e) != c.g) continue;
        const std::string &type = (*c.ktype)(e);
        int32_t nnode = 0, npoints = 0;
        nb_noeuds_elem(type, nnode);
        negaus(type, npoints);
        room = std::max(room, work_block_length(ndim, nnode, npoints, type.size() > 2 && type[2] == 'I'));
    }
    return room;
}

namespace {

// Adds the contributions of point g to areas 4 and 5.
void accumulate(int32_t ndim, int32_t inel, double wg, const FView<double> &vn, const FView<double> &vdn,
                FView<double> &vdd, FView<double> &vnn) {
    const int32_t nn = ndim * ndim;
    int64_t p = 0;
    for (int32_t i = 1; i <= inel; ++i)
        for (int32_t j = 1; j <= i; ++j, ++p)
            for (int32_t a = 1; a <= ndim; ++a)
                for (int32_t b = 1; b <= ndim; ++b)
                    vdd(p * nn + (a - 1) * ndim + b) +=
                        wg * vdn(static_cast<int64_t>(i - 1) * ndim + a) * vdn(static_cast<int64_t>(j - 1) * ndim + b);
    int64_t q = 0;
    for (int32_t i = 1; i <= inel; ++i)
        for (int32_t j = i; j <= inel; ++j) vnn(++q) += wg * vn(i) * vn(j);
}

void clear_products(int32_t ndim, int32_t inel, FView<double> &vdd, FView<double> &vnn) {
    const int64_t n4 = derivative_products_length(ndim, inel);
    for (int64_t k = 1; k <= n4; ++k) vdd(k) = 0.0;
    const int64_t n5 = static_cast<int64_t>(inel) * (inel + 1) / 2;
    for (int64_t k = 1; k <= n5; ++k) vnn(k) = 0.0;
}

// The common loop of the four filling routines: eval(g, values, derivatives,
// mapping derivatives) evaluates the shape at point g.
template <class Eval>
void fill_block(int32_t ndim, int32_t inel, int32_t npi, FView<double> &w, FView<double> &vn, FView<double> &vdn,
                FView<double> *vdm, FView<double> &vdd, FView<double> &vnn, Eval eval) {
    clear_products(ndim, inel, vdd, vnn);
    for (int32_t g = 1; g <= npi; ++g) {
        const int64_t o2 = static_cast<int64_t>(g - 1) * inel + 1;
        const int64_t o3 = static_cast<int64_t>(g - 1) * ndim * inel + 1;
        FView<double> n = vn.at(o2), d = vdn.at(o3);
        FView<double> m = vdm != nullptr ? vdm->at(o3) : FView<double>();
        eval(g, n, d, m);
        accumulate(ndim, inel, w(g), n, d, vdd, vnn);
    }
}

} // namespace

void int1(FView<int32_t> kn, FView<double> w, FView<double> vn, FView<double> vdn, FView<double> vdd,
          FView<double> vnn, FView<double> xi, FView<double> eta, int32_t inel, int32_t npi, std::string_view type) {
    fill_block(2, inel, npi, w, vn, vdn, nullptr, vdd, vnn,
               [&](int32_t g, FView<double> n, FView<double> d, FView<double>) { inter1(xi(g), eta(g), kn, n, d, type); });
}

void int222(FView<int32_t> kn, FView<double> w, FView<double> vn, FView<double> vdn, FView<double> vdd,
            FView<double> vnn, FView<double> xi, FView<double> eta, FView<double> zeta, int32_t inel, int32_t npi,
            std::string_view type) {
    fill_block(3, inel, npi, w, vn, vdn, nullptr, vdd, vnn, [&](int32_t g, FView<double> n, FView<double> d, FView<double>) {
        inter2(xi(g), eta(g), zeta(g), kn, n, d, type);
    });
}

void int1i(FView<int32_t> kn, FView<double> w, FView<double> vn, FView<double> vdn, FView<double> vdm,
           FView<double> vdd, FView<double> vnn, FView<double> xi, FView<double> eta, FView<int32_t> kprop,
           int32_t inel, int32_t npi, std::string_view type) {
    fill_block(2, inel, npi, w, vn, vdn, &vdm, vdd, vnn, [&](int32_t g, FView<double> n, FView<double> d, FView<double> m) {
        intr1i(xi(g), eta(g), kn, n, d, m, kprop, type);
    });
}

void int2i(FView<int32_t> kn, FView<int32_t> kprop, FView<double> w, FView<double> vn, FView<double> vdn,
           FView<double> vdm, FView<double> vdd, FView<double> vnn, FView<double> xi, FView<double> eta,
           FView<double> zeta, int32_t inel, int32_t npi, std::string_view type) {
    fill_block(3, inel, npi, w, vn, vdn, &vdm, vdd, vnn, [&](int32_t g, FView<double> n, FView<double> d, FView<double> m) {
        intr2i(xi(g), eta(g), zeta(g), kn, n, d, m, kprop, type);
    });
}

void sigini(FView<int32_t> kn, FView<double> sig, FView<double> /*unused*/, FView<double> vn, FView<double> vdn,
            int32_t inel, std::string_view type) {
    std::array<double, 12> w{}, xi{}, eta{};
    int32_t npi = 0;
    cpint1(kn, npi, FView<double>(w.data(), 12), FView<double>(xi.data(), 12), FView<double>(eta.data(), 12),
           nolint.icod, type);
    std::array<double, 48> at_points{};
    for (int32_t g = 1; g <= npi; ++g) {
        inter1(xi[g - 1], eta[g - 1], kn, vn, vdn, type);
        for (int c = 1; c <= 4; ++c) {
            double s = 0.0;
            for (int32_t j = 1; j <= inel; ++j) s += vn(j) * sig(4 * static_cast<int64_t>(j - 1) + c);
            at_points[4 * (g - 1) + (c - 1)] = s;
        }
    }
    for (int32_t k = 1; k <= 4 * npi; ++k) sig(k) = at_points[k - 1];
    // Nodal values left past the points would pass for the stresses of
    // points the rule does not have, and a pass that adds to the stored
    // stresses would double them at each iteration.
    for (int64_t k = 4 * int64_t{npi} + 1; k <= 4 * int64_t{inel}; ++k) sig(k) = 0.0;
}

// ---------------------------------------------------------------------------
// The integration-data work file.

namespace {

// The block of the infinite types depends on the decay code of the group
// (word 1 of its integer properties), and that of the surface elements of
// family 13 on the kind of the group (the same word: the face rule of the
// loads for membranes and follower pressures, the plane rule for
// foundations), so two groups of one such type name do not share it.
bool block_of_the_group(std::string_view type) {
    return chars_are(type, 3, "IQ6") || chars_are(type, 3, "IT4") || chars_are(type, 3, "IH16") ||
           chars_are(type, 3, "IP12") || chars_are(type, 1, "BR");
}

int64_t group_start(FArray<int32_t> &kpgre, int32_t ie) {
    return static_cast<int64_t>(kpgre(ie) - 1) * elem.ncg + 1;
}

std::string block_key(FArray<std::string> &ktype, FArray<int32_t> &kpgre, FArray<int32_t> &kprop, int32_t ie) {
    std::string key = ktype(ie);
    key.resize(8, ' ');
    if (block_of_the_group(key)) key += "/" + std::to_string(kprop(group_start(kpgre, ie)));
    return key;
}

FView<int32_t> node_list(FArray<int32_t> &knte, FArray<int32_t> &kpnte, int32_t ie, int32_t &inel) {
    const int64_t first = kpnte(ie), next = kpnte(ie + 1);
    inel = 0;
    for (int64_t k = first; k < next; ++k)
        if (knte(k) != 0) ++inel;
    return FView<int32_t>(knte.data() + (first - knte.lower()), next - first);
}

// Asks the element's family to fill the work block; returns NPI.
int32_t set_up_block(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
                     FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FView<double> vint, int32_t ie, int32_t icod,
                     ElementRoutine routine) {
    ElementCall c;
    const int64_t g0 = group_start(kpgre, ie);
    c.kprop = FView<int32_t>(kprop.data() + (g0 - kprop.lower()), elem.ncg);
    int32_t inel = 0;
    c.nodes = node_list(knte, kpnte, ie, inel);
    c.vint = vint;
    c.ie = ie;
    c.inel = inel;
    c.type = ktype(ie);
    c.npi = 0;
    c.icod = icod;
    (routine != nullptr ? routine : libele)(c);
    return c.npi;
}

// The unit, record and work block of the block that levint read last, so
// that two blocks of one type name (infinite elements of different decay
// codes) are told apart, and a work block is filled only from a read into
// it.
int32_t loaded_unit = 0;
int32_t loaded_record = 0;
const double *loaded_block = nullptr;

void fetch(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
           int32_t ie, FArray<int32_t> &kprop, FView<int32_t> kinte, int32_t unit, FView<double> vint, int32_t lrec,
           int32_t &npi, ElementRoutine routine, bool cached) {
    const std::string &type = ktype(ie);
    if (ie == 1 && cached) typea.name = type;
    npi = kinte(2 * static_cast<int64_t>(ie));
    if (npi == 0) return;
    const int32_t rec = kinte(2 * static_cast<int64_t>(ie) - 1);
    if (!transition_type(type)) {
        if (cached && ie > 1 && type == typea.name && rec == loaded_record && unit == loaded_unit &&
            vint.data() == loaded_block)
            return;
        if (rec != 0) {
            lectur(unit, rec, vint, lrec);
            if (cached) {
                typea.name = type;
                loaded_unit = unit;
                loaded_record = rec;
                loaded_block = vint.data();
            }
        }
        return;
    }
    // The shape functions of a transition element depend on which of its
    // mid-side or edge nodes it has: its block is computed for the element.
    npi = set_up_block(knte, kpnte, ktype, kpgre, kprop, vint, ie, 1, routine);
    if (cached) {
        typea.name = type;
        loaded_record = 0;
    }
}

} // namespace

void forget_integration_block() {
    loaded_unit = 0;
    loaded_record = 0;
    loaded_block = nullptr;
}

bool transition_type(std::string_view type) { return chars_are(type, 3, "QT") || chars_are(type, 3, "HT"); }

bool reduced_rule_leaves_free_modes(std::string_view type) {
    const bool quadrilateral = chars_are(type, 1, "MB") || chars_are(type, 1, "RB");
    return (quadrilateral && shape_code_is(type, "Q8")) || (chars_are(type, 1, "MT") && shape_code_is(type, "H20"));
}

void integr(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FArray<int32_t> &kprop, FView<double> vint, FView<int32_t> kinte, int32_t unit, int32_t lrec,
            int32_t nrec_block, int32_t icod, ElementRoutine routine, FView<int32_t> group_codes) {
    const int32_t nelt = elem.nelt;
    // The file gets new blocks: none read before stands for them.
    forget_integration_block();
    if (nelt < 1) return;
    for (int64_t k = 1; k <= 2 * static_cast<int64_t>(nelt); ++k) kinte(k) = 0;
    int32_t irec = 1;
    // First element of each block key: the earlier element whose entry is
    // shared, found without a search over the elements before.
    std::unordered_map<std::string, int32_t> first_of;
    for (int32_t ie = 1; ie <= nelt; ++ie) {
        const bool by_group = group_codes.size() > 0;
        const int32_t code = by_group ? group_codes(kpgre(ie)) : icod;
        const std::string key = block_key(ktype, kpgre, kprop, ie) + (by_group ? "#" + std::to_string(code) : "");
        const auto found = first_of.find(key);
        if (found != first_of.end()) {
            const int32_t j = found->second;
            kinte(2 * static_cast<int64_t>(ie) - 1) = kinte(2 * static_cast<int64_t>(j) - 1);
            kinte(2 * static_cast<int64_t>(ie)) = kinte(2 * static_cast<int64_t>(j));
            continue;
        }
        first_of.emplace(key, ie);
        for (int32_t k = 1; k <= lrec; ++k) vint(k) = 0.0;
        const int32_t npi = set_up_block(knte, kpnte, ktype, kpgre, kprop, vint, ie, code, routine);
        if (npi < 1) continue; // entry (0, 0)
        ecrit(unit, irec, vint, lrec);
        kinte(2 * static_cast<int64_t>(ie) - 1) = irec;
        kinte(2 * static_cast<int64_t>(ie)) = npi;
        irec += nrec_block;
    }
}

void levint(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            int32_t ie, FArray<int32_t> &kprop, FView<int32_t> kinte, int32_t unit, FView<double> vint, int32_t lrec,
            int32_t &npi, ElementRoutine routine) {
    fetch(knte, kpnte, ktype, kpgre, ie, kprop, kinte, unit, vint, lrec, npi, routine, true);
}

void levintpar(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
               int32_t ie, FArray<int32_t> &kprop, FView<int32_t> kinte, int32_t unit, FView<double> vint,
               int32_t lrec, int32_t &npi, ElementRoutine routine) {
    fetch(knte, kpnte, ktype, kpgre, ie, kprop, kinte, unit, vint, lrec, npi, routine, false);
}

} // namespace voran
