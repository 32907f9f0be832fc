#include "modules/consolidation/short_steps.hpp"

#include "families/consolidation/consolidation.hpp"
#include "families/porous/thermo_poro.hpp"
#include "fe/element_types.hpp"
#include "fe/family_dispatch.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "laws/porous/porous_media.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace voran {

namespace {

// The pressures of an element sit at its corners only (a linear shape or a
// mixed type of family 45 or 46).
bool corner_pressures(std::string_view type, int32_t ifam, int32_t nodes) {
    if ((ifam == 45 || ifam == 46) && ilin(type) == 1) return true;
    return nodes <= corner_count(type, codl.ndim);
}

// kappa of an element, from one-step runs from rest (Mandel's sample in
// 2D and extruded to 3D, Terzaghi's column; every module; cells of aspect
// 1 to 8 either way): the step below which a nodal pressure rises towards a
// drained side by more than 1 % of the undrained pressure is h^2 / (k theta
// c), with k 4.16 for Q4 and H8, 4.03 for T3 and 4.07 for T4 when the
// longest edge lies along the drainage, 16.7 for Q8 and H20, 15.0 for T6,
// 6.4 for the mixed Q84 and 6.9 for T63 (more on cells whose longest edge
// lies across it).  Each kappa sits a few per cent below those.
double kappa_of(std::string_view type, int32_t ifam, int32_t nodes) {
    const bool mixed = (ifam == 45 || ifam == 46) && ilin(type) == 1;
    if (mixed) return 6.0;
    if (corner_pressures(type, ifam, nodes)) return 3.75;
    const char shape = type.size() >= 3 ? type[2] : ' ';
    return shape == 'T' || shape == 'P' ? 14.0 : 16.0;
}

// The group's coefficient for the element's family; 0 for another family.
double group_coefficient(int32_t ifam, std::string_view type, int32_t g) {
    FView<int32_t> kprop = model::kprop.view().at(int64_t(g - 1) * elem.ncg + 1);
    FView<double> vprop = model::vprop.view().at(int64_t(g - 1) * (elem.ncm + elem.nprel) + 1);
    if (ifam == 41 || ifam == 42) return consolidation_coefficient(type, ifam == 41 ? 2 : 3, kprop, vprop);
    if (ifam == 45 || ifam == 46) return poroelastic_consolidation_coefficient(ifam == 45 ? 2 : 3, kprop, vprop);
    return 0.0;
}

// 16, 3.75: the fewest digits.
std::string shortest(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

} // namespace

ShortStepBound short_step_bound(double theta) {
    ShortStepBound b;
    b.theta = theta;
    if (!(theta > 0.0)) return b;
    const int32_t ndim = codl.ndim;
    // The coefficient of each group, computed at its first element (-1: not yet).
    std::vector<double> coefficient(std::size_t(std::max(elem.ngrpe, 0)) + 1, -1.0);
    std::array<double, 3 * 8> corners{};
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        if (g < 1 || g > elem.ngrpe) continue;
        if (model::kprop(int64_t(g - 1) * elem.ncg + elem.ncg - 1) == 0) continue; // inactive
        const std::string &type = model::ktype(e);
        int32_t ifam = 0, ierr = 0;
        family(type, ifam, ierr);
        if (ierr != 0 || (ifam != 41 && ifam != 42 && ifam != 45 && ifam != 46)) continue;
        double &c = coefficient[std::size_t(g)];
        if (c < 0.0) c = group_coefficient(ifam, type, g);
        if (!(c > 0.0)) continue;
        const int32_t first = model::kpnte(e), nodes = model::kpnte(e + 1) - first;
        const int32_t nc = corner_count(type, ndim);
        if (nc == 0 || nc > nodes) continue;
        bool complete = true;
        for (int32_t i = 1; i <= nc; ++i) {
            const int32_t n = model::knte(first + i - 1);
            if (n < 1) complete = false;
            for (int32_t k = 1; k <= ndim && n >= 1; ++k)
                corners[std::size_t((i - 1) * ndim + k - 1)] = model::vcorg(int64_t(n - 1) * ndim + k);
        }
        if (!complete) continue;
        const double h = longest_corner_edge(type, ndim, FView<double>(corners.data(), int64_t(nc) * ndim));
        const double kappa = kappa_of(type, ifam, nodes);
        const double length = h * h / (kappa * theta * c);
        if (length > b.length) {
            b.length = length;
            b.group = g;
            b.size = h;
            b.coefficient = c;
            b.kappa = kappa;
            b.every_node = !corner_pressures(type, ifam, nodes);
        }
    }
    return b;
}

void warn_short_step(const ShortStepBound &b, int32_t step, double dt, ShortStepRemedy remedy) {
    if (!(dt > 0.0) || !(dt < b.length)) return;
    const auto text = [](const char *key) { return std::string(trim_right(message_text(key))); };
    const std::string indent(5, ' ');
    wlig("l+e", " ");
    wlig("l+e", " *** " + text("PASCOURT01") + fformat1("(I7)", step) + ' ' + text("PASCOURT02") +
                    fformat1("(1PE12.5)", dt) + ' ' + text("PASCOURT03") + fformat1("(1PE12.5)", b.length) +
                    " = h*h/(" + shortest(b.kappa) + " theta c):");
    wlig("l+e", indent + text("PASCOURT04") + fformat1("(I6)", b.group) + ": h =" + fformat1("(1PE12.5)", b.size) +
                    ", c =" + fformat1("(1PE12.5)", b.coefficient) + ", theta =" + fformat1("(F6.3)", b.theta));
    wlig("l+e", indent + text("PASCOURT05"));
    switch (remedy) {
    case ShortStepRemedy::undrained_start: wlig("l+e", indent + text("PASCOURTCS")); break;
    case ShortStepRemedy::refine: wlig("l+e", indent + text("PASCOURTVU")); break;
    case ShortStepRemedy::zero_first_step:
        if (!b.every_node) {
            wlig("l+e", indent + text("PASCOURTMX"));
        } else {
            wlig("l+e", indent + text("PASCOURTMP"));
            wlig("l+e", indent + text("PASCOURTMQ"));
        }
        break;
    }
    wlig("l+e", " ");
}

} // namespace voran
