// Where a toolbox group keeps its values and its state: the layout table
// tkbo (inikbo), the parameters of one block (par000) and the internal
// variables of one block at one integration point (var000).
//
// Offsets (first half of tkbo, entries k = 1 .. 9 + N, N the RENF blocks):
//   1 elastic law (0), 2..4 mechanisms 1..3, 5 N, 6..5+N RENF blocks,
//   6+N NDR, 7+N damage, 8+N swelling, 9+N end of the swelling variables.
// Positions (second half, entries 1 .. 16 + 2N): the last VPROP word before
//   each block: 1 density, 2 end of ELAS, 3..10 ends of CRT, POT, ECR of the
//   mechanisms (10 the end of POT3), 11 N, 12 + 2(i - 1) and 13 + 2(i - 1)
//   before the behaviour and geometry indicators of RENF block i, 12 + 2N end
//   of RENF, 13 + 2N end of NDR and of the HYDR values that follow it,
//   14 + 2N end of ENDO, 15 + 2N end of GONF, 16 + 2N end of DEFI.
// The HYDR values lie between NDR and ENDO in VPROP: counting them in entry
// 13 + 2N puts the damage, swelling and imposed-strain blocks where the
// reader stored them; the undrained data (selector 4) are the NDR words only.
#include "laws/toolbox/toolbox.hpp"

#include "kernel/messages.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>

namespace voran {

namespace {

constexpr int32_t kMaxGroups = 10000;

// The group's first word in each half of tkbo, after the checks of its
// index and of the table's size.
int64_t group_base(FView<int32_t> kprop, std::string_view routine) {
    const int32_t ncg = elem.ncg;
    const int32_t g = kprop(ncg - 2);
    if (g < 1 || g > kMaxGroups) msgerr(routine, 1104, 1, 9999);
    if (int64_t{ncg} * elem.ngrpe > kTkboHalf) msgerr("PAR000", 1107, 1, 9999);
    return int64_t{g - 1} * ncg;
}

int32_t &offset_entry(int64_t base, int32_t k) { return tkbo.entry(base + k); }
int32_t &position_entry(int64_t base, int32_t k) { return tkbo.entry(kTkboHalf + base + k); }

// The integer value of a real that holds an indicator; a value no indicator
// can take gives -1.
int32_t indicator_of(double x) {
    if (!(x > -2.0 && x < 100.0)) return -1;
    return static_cast<int32_t>(x);
}

// Copies VPROP words from + 1 .. to into out from word first.
void copy_values(FView<double> vprop, int32_t from, int32_t to, FView<double> out, int32_t first) {
    for (int32_t w = from + 1; w <= to; ++w) out(first + w - from - 1) = vprop(w);
}

} // namespace

void inikbo(FView<int32_t> kprop, FView<double> vprop, int32_t ndim) {
    const int32_t d = ndim == 2 ? 2 : 3;
    const int32_t icas = d == 3 ? 4 : kprop(2);
    const int64_t base = group_base(kprop, "INIKBO");
    const auto P = [&](int32_t k) -> int32_t & { return position_entry(base, k); };
    const auto O = [&](int32_t k) -> int32_t & { return offset_entry(base, k); };

    // Positions of the elastic law and the three mechanisms.
    P(1) = 1;
    P(2) = 1 + tb_elastic_count(kprop(3), d);
    std::array<int32_t, 4> variables{};
    int32_t p = P(2);
    for (int32_t m = 1; m <= 3; ++m) {
        const int32_t crit = kprop(3 * m + 1), pot = kprop(3 * m + 2), hard = kprop(3 * m + 3);
        p += tb_criterion_count(crit, d);
        P(3 * m) = p;
        p += tb_criterion_count(pot, d);
        P(3 * m + 1) = p;
        const int32_t h = tb_hardening_count(crit, hard);
        if (m < 3) {
            p += h;
            P(3 * m + 2) = p;
        } else {
            p += h; // the end of ECR3 is entry 12 + 2N's start
        }
        variables[static_cast<std::size_t>(m)] = crit == 0 ? 0 : tb_hardening_variables(crit, hard);
    }
    const int32_t n = kprop(13);
    P(11) = n;

    // The RENF blocks, each sized from its own indicators.
    O(1) = 0;
    O(2) = tb_elastic_variables(kprop(3));
    O(3) = O(2) + variables[1];
    O(4) = O(3) + variables[2];
    O(5) = n;
    int32_t q = O(4) + variables[3];
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t behaviour = indicator_of(vprop(p + 1));
        P(12 + 2 * (i - 1)) = p;
        p += 1 + tb_renf_behaviour_count(behaviour);
        const int32_t geometry = indicator_of(vprop(p + 1));
        P(13 + 2 * (i - 1)) = p;
        p += 1 + tb_renf_geometry_count(geometry, icas);
        O(5 + i) = q;
        q += tb_renf_behaviour_variables(behaviour);
    }
    P(12 + 2 * n) = p;
    P(13 + 2 * n) = p + (kprop(14) == 1 ? 2 : 0) + (kprop(16) > 0 ? tb_hydraulic_count(kprop(17), d) : 0);
    P(14 + 2 * n) = P(13 + 2 * n) + tb_damage_count(kprop(15));
    P(15 + 2 * n) = P(14 + 2 * n) + (kprop(18) > 0 ? tb_swelling_count(kprop(18), icas) : 0);
    P(16 + 2 * n) = P(15 + 2 * n) + (kprop(19) > 0 ? tb_swelling_count(kprop(19), icas) : 0);

    O(6 + n) = q;
    O(7 + n) = q + (kprop(14) == 1 ? 1 : 0);
    O(8 + n) = O(7 + n) + tb_damage_variables(kprop(15));
    O(9 + n) = O(8 + n) + (kprop(18) > 0 ? tb_swelling_variables(kprop(18), icas) : 0);
}

void par000(FView<int32_t> kprop, FView<double> vprop, FView<double> out1, FView<double> out2, FView<double> out3,
            int32_t isel, int32_t ib) {
    if (int64_t{elem.ncg} * elem.ngrpe > kTkboHalf) msgerr("PAR000", 1107, 1, 9999);
    const int64_t base = group_base(kprop, "PAR000");
    const auto P = [&](int32_t k) { return position_entry(base, k); };
    const int32_t n = P(11);
    switch (isel) {
    case 1:
        copy_values(vprop, P(1), P(2), out1, 1);
        break;
    case 2: {
        const int32_t c = kprop(3 * ib + 1), p = kprop(3 * ib + 2), h = kprop(3 * ib + 3);
        for (int32_t k = 2; k <= 15; ++k) out1(k) = 0.0;
        for (int32_t k = 1; k <= 15; ++k) out2(k) = out3(k) = 0.0;
        out1(1) = c;
        if (c <= 0) return;
        copy_values(vprop, P(3 * ib - 1), P(3 * ib), out1, 2);
        out2(1) = p;
        if (p != 0) copy_values(vprop, P(3 * ib), P(3 * ib + 1), out2, 2);
        out3(1) = h;
        if (h != 0) copy_values(vprop, P(3 * ib + 1), ib < 3 ? P(3 * ib + 2) : P(12), out3, 2);
        break;
    }
    case 3:
        for (int32_t k = 1; k <= 10; ++k) out1(k) = out2(k) = out3(k) = 0.0;
        if (n > 0) {
            copy_values(vprop, P(10 + 2 * ib), P(11 + 2 * ib), out1, 1);
            copy_values(vprop, P(11 + 2 * ib), P(12 + 2 * ib), out2, 1);
        }
        break;
    case 4:
        // KW and the porosity only; the HYDR values follow them.
        copy_values(vprop, P(12 + 2 * n), P(12 + 2 * n) + 2 * (kprop(14) == 1 ? 1 : 0), out1, 1);
        break;
    case 6: {
        out1(1) = kprop(15);
        const int32_t from = P(13 + 2 * n), count = P(14 + 2 * n) - from;
        for (int32_t j = 1; j <= 19; ++j) out1(j + 1) = j <= count ? vprop(from + j) : 0.0;
        break;
    }
    case 7:
        for (int32_t k = 21; k <= 40; ++k) out1(k) = vprop(k - 19);
        break;
    case 8:
        copy_values(vprop, P(14 + 2 * n), P(15 + 2 * n), out1, 1);
        break;
    case 9:
        copy_values(vprop, P(15 + 2 * n), P(16 + 2 * n), out1, 1);
        break;
    default:
        break;
    }
}

void var000(FView<int32_t> kprop, FView<double>, FView<double> state, int32_t ipg, FView<double> work, int32_t isel,
            int32_t ib, int32_t &ioff, int32_t irw) {
    if (irw == 0)
        for (int32_t k = 1; k <= 99; ++k) work(k) = 0.0;
    const int64_t base = group_base(kprop, "VAR000");
    const auto O = [&](int32_t k) { return offset_entry(base, k); };
    const bool shifted = plas.imet == 2;
    int32_t first = 0, next = 0;
    switch (isel) {
    case 1: first = O(1), next = O(2); break;
    case 2:
        first = O(1 + ib);
        next = ib == 3 ? O(6) : O(2 + ib);
        break;
    case 3: first = O(5 + ib), next = O(6 + ib); break;
    case 4: first = O(6 + O(5)), next = O(7 + O(5)); break;
    case 5: first = 0, next = 1; break;
    case 6: first = O(7 + O(5)), next = O(8 + O(5)); break;
    case 8: first = O(8 + O(5)), next = O(9 + O(5)); break;
    default:
        if (shifted) ioff += 1;
        return;
    }
    ioff = first;
    if (shifted && isel != 5) ioff += 1;
    const int32_t count = next - first;
    if (count <= 0 || irw == -1) return;
    // Variable k of point ipg: word start + ipg + npg k of the state.
    const int64_t start = modex.keyword == "VUDI" ? 4 * int64_t{pint.npg_max} * codl.ndim : 2 * int64_t{cont.nsig};
    const int64_t npg = plas.npg;
    for (int32_t i = 1; i <= count; ++i) {
        const int64_t word = start + ipg + npg * (ioff + i - 1);
        if (irw == 0)
            work(i) = state(word);
        else
            state(word) = work(i);
    }
}

} // namespace voran
