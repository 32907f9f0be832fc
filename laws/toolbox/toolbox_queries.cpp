// The damage kind of a toolbox group, the element path a group takes in the
// module being executed, the point integration of its mechanisms, the
// coordinates of an integration point and the pore pressure of an undrained
// one.
#include "laws/toolbox/toolbox.hpp"

#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>

namespace voran {

void ciendo(FView<int32_t> kprop, int32_t &kind) {
    kind = 0;
    if (kprop(1) != 10000) return;
    const int32_t law = kprop(15);
    if ((law >= 1 && law <= 7) || law == 9 || law == 10) kind = 1;
    else if (law >= 21 && law <= 26) kind = 2;
}

void ciass(int32_t imod, int32_t &iflag) {
    const std::string &m = modex.keyword;
    // VUDI integrates a toolbox group through the toolbox update as well.
    if (imod == 10000 && (m == "DUVU" || m == "DYNI" || m == "LINC" || m == "TCNL" || m == "VUDI")) {
        iflag = 1;
        return;
    }
    // Option PRT is DUVU's: only its option reader resets the switch, which
    // a later module would otherwise inherit.
    iflag = m == "DUVU" ? proto.prt : 0;
}

void ciplasinc(FView<int32_t> kprop, int32_t &iflag) {
    iflag = 0;
    if (kprop(1) != 10000) return;
    const int32_t c = kprop(4);
    if (c == 34 || c == 36 || c == 38 || c == 40 || c == 41) iflag = 1;
}

void toolbox_classical_check(FView<int32_t> kprop, std::string_view routine) {
    if (kprop(1) != 10000) return;
    const int32_t g = kprop(elem.ncg - 2);
    // The classical matrix takes E and nu from VPROP words 2 and 3, which
    // only elastic law 0 holds there; inclusions, the undrained water and the
    // zone factor of imposed strain 31 change the matrix.
    if (kprop(3) != 0) refuse_group_value(routine, g, "ELAS", kprop(3));
    if (kprop(13) != 0) refuse_group_value(routine, g, "RENF", kprop(13));
    if (kprop(14) != 0) refuse_group_value(routine, g, "NDR", kprop(14));
    if (kprop(19) == 31) refuse_group_value(routine, g, "DEFI", kprop(19));
}

void toolbox_stress_elasticity_check(FView<int32_t> kprop, std::string_view routine) {
    if (kprop(1) != 10000) return;
    int32_t ielas = -1;
    cielas(kprop, ielas);
    if (ielas == 3 || ielas == 8) refuse_group_value(routine, kprop(elem.ncg - 2), "ELAS", kprop(3));
}

bool toolbox_element_path(FView<int32_t> kprop, std::string_view routine) {
    int32_t flag = 0;
    ciass(kprop(1), flag);
    if (flag == 1) return true;
    toolbox_classical_check(kprop, routine);
    return false;
}

double toolbox_pore_pressure(FView<int32_t> kprop, FView<double> state, int32_t ipg) {
    if (kprop(1) != 10000 || kprop(14) != 1) return 0.0;
    std::array<double, 99> w{};
    int32_t ioff = 0;
    var000(kprop, FView<double>(), state, ipg, FView<double>(w.data(), 99), 4, 0, ioff, 0);
    return w[0];
}

void calxyz(FView<double> coord, FView<double> fn, int32_t ipos, double &x, double &y, double &z, int32_t ndim,
            int32_t nnode) {
    x = y = z = 0.0;
    if (ipos < 0) {
        const int64_t m = -int64_t{ipos} * ndim;
        x = coord(m - ndim + 1);
        y = coord(m - ndim + 2);
        if (ndim == 3) z = coord(m);
        return;
    }
    for (int32_t j = 1; j <= nnode; ++j) {
        const double f = fn(int64_t{ipos} + j);
        const int64_t at = int64_t{ndim} * (j - 1);
        x += f * coord(at + 1);
        y += f * coord(at + 2);
        if (ndim == 3) z += f * coord(at + 3);
    }
}

} // namespace voran
