// Element-result layouts: components per point and points per element of a
// type name, and the element dataset plan of a group (which values of an
// element's share form which dataset, under which title).
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "output/group_results.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace voran {

namespace {

// substr clamps to the length of the name, so a name shorter than the prefix compares unequal
// instead of throwing.
bool begins(std::string_view name, std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; }

} // namespace

// Returns 0 for a type that matches neither the table nor SP. A caller therefore cannot tell an
// unknown type from an SP type whose third character is blank or 0.
int32_t nbrcnd(std::string_view type) {
    // No prefix here begins another one, so at most one entry matches and the order of entries is
    // free. An added prefix that extends an existing one must come after it, because the loop
    // below keeps the last match.
    static const std::pair<std::string_view, int32_t> table[] = {
        {"MB", 4},  {"MT", 6},  {"AX", 6},  {"PB", 9},   {"PT", 18},  {"PP", 18},  {"BB", 3},  {"BT", 3},
        {"CO", 24}, {"CM", 24}, {"DB", 2},  {"DT", 3},   {"SB", 2},   {"FB", 2},   {"FT", 3},  {"CB", 8},
        {"CT", 12}, {"OB", 8},  {"OT", 12}, {"GB", 8},   {"GT", 12},  {"KB", 4},   {"KT", 6},  {"KRB", 3},
        {"KRT", 3}, {"KWB", 9}, {"KWT", 18}, {"EJQ", 4}, {"EJP", 4},  {"EJH", 4}, {"VB", 8}};
    // The fixed width lets the SP branch read name[2] even when the type has only two letters.
    const std::string name = fixed(type, 8);
    int32_t components = 0;
    for (const auto &[prefix, count] : table)
        if (begins(name, prefix)) components = count;
    if (begins(name, "SP")) {
        // The third character read as a one-digit integer, a blank as 0.
        const char c = name[2];
        // "SP3" gives 3 and "SP" alone gives 0; a letter in that place stops the run.
        if (c == ' ')
            components = 0;
        else if (c >= '0' && c <= '9')
            components = c - '0';
        else
            stop_at_once({" STOP : NBRCND, lecture de \"" + name.substr(2, 1) + "\" (type " + name + ")",
                          " STOP : NBRCND, cannot read \"" + name.substr(2, 1) + "\" as a digit (type " + name + ")"});
    }
    return components;
}

// Two passes, the later one winning: the shape code that follows the two-letter prefix gives a
// first count, then rules on the whole name replace it for types whose points do not follow from
// their shape. In 2D "EJQ4" first gets 4 from "Q4", then 2 from its rule. A type that matches
// nothing, or a dimension other than 2 or 3, gives 0.
int32_t nbrdse(std::string_view type) {
    using Row = std::pair<std::string_view, int32_t>;
    static const Row shapes2[] = {{"T3", 3}, {"Q4", 4}, {"T6", 6},   {"Q8", 8},  {"Q6", 6}, {"Q9", 9},
                                  {"T10", 10}, {"T15", 15}, {"QF", 8}, {"QT", 8}, {"IQ6", 6}};
    static const Row shapes3[] = {{"T3", 3},   {"Q4", 4},   {"T6", 6},   {"Q8", 8},   {"T4", 4},   {"P6", 6},
                                  {"H8", 8},   {"HT", 20},  {"T10", 10}, {"P12", 12}, {"P15", 15}, {"P18", 18},
                                  {"H16", 16}, {"H20", 20}, {"H27", 27}, {"IH16", 16}, {"IP12", 12}};
    static const Row rules2[] = {{"PB2", 1}, {"PB3", 1}, {"BB2", 1},  {"BB3", 1},  {"FD", 0}, {"EJQ4", 2},
                                 {"EJQ6", 3}, {"EB", 0}, {"KRB2", 1}, {"KRB3", 1}, {"KWB", 1}};
    // "EJ" must stay ahead of the longer EJ entries, since the last match counts. "EJP6" goes from
    // 6 (shape P6) to 1 (EJ) and then to 3; with "EJ" placed last it would end at 1.
    static const Row rules3[] = {{"PT2", 1},  {"PT3", 1},  {"PP2", 1},  {"BT2", 1},  {"BT3", 1},   {"KRT2", 1},
                                 {"KRT3", 1}, {"KWT", 1},  {"BR", 0},   {"FD", 0},   {"EJ", 1},    {"EJP6", 3},
                                 {"EJH8", 4}, {"EJP12", 6}, {"EJH16", 8}, {"ET", 0}};
    const std::string name = fixed(type, 8);
    // A view into `name`, which therefore has to stay alive and unchanged until the return.
    const std::string_view shape = std::string_view(name).substr(2);
    const int32_t ndim = codl.ndim;
    int32_t points = 0;
    if (ndim == 2) {
        for (const auto &[code, n] : shapes2)
            if (begins(shape, code)) points = n;
        for (const auto &[prefix, n] : rules2)
            if (begins(name, prefix)) points = n;
    } else if (ndim == 3) {
        for (const auto &[code, n] : shapes3)
            if (begins(shape, code)) points = n;
        // Has to run after the shape loop, which would otherwise overwrite the exceptions.
        for (const auto &[prefix, n] : rules3)
            if (begins(name, prefix)) points = n;
    }
    // The finite-volume triangles of family 51 keep their values at their
    // nodes (T6: 6), as the other continuum elements do.
    if (begins(name, "SP") || begins(name, "RB")) points = 0;
    // For SP and RB the shape count has been discarded by now: "RBT3" in 2D matched T3 with 3
    // points and still returns 0.
    return points;
}

// Sizes one group for its result arrays: how many elements it has, and the largest points and
// components among them. A group without elements returns three zeros.
void signel(FView<std::string> ktype, FView<int32_t> kpgre, int32_t nelt, int32_t &count, int32_t &points,
            int32_t &components, int32_t group) {
    count = points = components = 0;
    for (int32_t e = 1; e <= nelt; ++e) {
        if (kpgre(e) != group) continue;
        ++count;
        // The two maxima are taken independently, so they may come from different elements. A
        // group mixing T3 and Q4 shapes reports 4 points, more than its T3 elements fill.
        points = std::max(points, nbrdse(ktype(e)));
        components = std::max(components, nbrcnd(ktype(e)));
    }
}

namespace {

bool any_of(int32_t v, std::initializer_list<int32_t> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// Diffusion titles by IMOD: temperature, hydraulic head, potential,
// concentration; empty for another IMOD.
std::string_view diffusion_quantity(int32_t imod) {
    if (any_of(imod, {1, 7, 8})) return "Temperature";
    if (any_of(imod, {2, 4, 5, 9, 10, 40, 41, 42, 43, 44})) return "Hydraulic Head";
    if (any_of(imod, {3, -3, -4})) return "Potential";
    if (imod == 6) return "Concentration";
    // Empty tells prexrc to keep the title it already has, for instance "2D Stress tensor" for
    // family 21, kind 1, in 2D.
    return {};
}

// Dataset d and the value positions first to last count from 1, while the plan arrays count from
// 0. plan.count is left alone, so the caller sets it.
void set(DatasetPlan &plan, int32_t d, int32_t first, int32_t last, std::string_view title) {
    plan.first[d - 1] = first;
    plan.last[d - 1] = last;
    plan.title[d - 1] = fixed(title, 50);
}

} // namespace

// Works by successive replacement: steps 1 to 5 settle one title, each overriding the one before,
// step 6 stores it over values 1 to `components`, and steps 7 to 9 rewrite the plan for families
// with several datasets. The order of the steps is thus their priority, and moving one changes
// titles.
void prexrc(int32_t ifam, int32_t components, DatasetPlan &plan, int32_t result_kind, int32_t ndim, int32_t imod,
            std::string_view keyword) {
    // Indexed by result kind minus 1, then 0 for 2D or 1 for 3D, so the row order is part of the
    // meaning.
    static const std::string_view by_kind[13][2] = {
        {"2D Stress tensor", "3D Stress tensor"},
        {"2D Total strain tensor", "3D Total strain tensor"},
        {"2D Plastic strain tensor", "3D Plastic strain tensor"},
        {"2D Matrix stress tensor", "3D Matrix stress tensor"},
        {"2D First reinforcement stress tensor", "3D First reinforcement stress tensor"},
        {"2D Second reinforcement stress tensor", "3D Second reinforcement stress tensor"},
        {"2D Global reinforcement stress tensor", "3D Global reinforcement stress tensor"},
        {"2D Strain tensor", "3D Strain tensor"},
        {"Multiphase model variables", "Multiphase model variables"},
        {"2D Error estimator ZZ2", "3D Error estimator ZZ2"},
        {"Isotropic damage variable", "Isotropic damage variable"},
        {"Anisotropic damage variables", "Anisotropic damage variables"},
        {"Damage variable by component", "Damage variable by component"}};
    const bool d3 = ndim == 3;
    // Only the first four characters of the keyword decide; a shorter keyword matches neither EQUA
    // nor LINC.
    const std::string_view key = keyword.substr(0, std::min<std::size_t>(4, keyword.size()));

    // 1-2. One dataset of every component, titled by result kind.
    plan = DatasetPlan{};
    plan.count = 1;
    std::string title;
    // A kind outside 1 to 13 leaves the title empty unless a later step supplies one.
    if (result_kind >= 1 && result_kind <= 13) title = by_kind[result_kind - 1][d3 ? 1 : 0];

    // 3. Family titles.
    switch (ifam) {
    // These titles ignore the result kind: family 3 is titled as beam forces for kind 3 as well as
    // for kind 1.
    case 3: title = "2D Beam Force results"; break;
    case 4:
    case 14: title = "3D Beam Force results"; break;
    case 7: title = "2D Truss Force results"; break;
    case 8: title = "3D Truss Force results"; break;
    case 435: title = d3 ? "3D Truss Force results" : "2D Truss Force results"; break;
    case 437: title = d3 ? "3D Beam Force results" : "2D Beam Force results"; break;
    case 5:
    case 15: title = "Shell Stress tensor"; break;
    case 11: title = "Cylindrical stress tensor"; break;
    case 16: title = d3 ? "3D Stresses in joint elements" : "2D Stresses in joint elements"; break;
    default: break;
    }

    // 4. Diffusion families: gradients (kind 1) and velocities (kind 2).
    if ((ifam == 21 || ifam == 22) && (result_kind == 1 || result_kind == 2)) {
        const std::string_view q = diffusion_quantity(imod);
        if (!q.empty())
            title = std::string(ifam == 21 ? "2D " : "3D ") + std::string(q) +
                    (result_kind == 1 ? " gradients" : " velocities");
    }
    // Unlike families 21 and 22, the title here does not depend on IMOD; kinds other than 1 and 2
    // keep theirs.
    if (ifam == 25) {
        if (result_kind == 1) title = "2D Hydraulic Head gradients";
        if (result_kind == 2) title = "2D Hydraulic Head velocities";
    }

    // 5. Real and imaginary parts of the harmonic modules.
    const bool linc_relabels = key == "LINC" && !any_of(ifam, {3, 5, 7, 8});
    if (key == "EQUA" || linc_relabels) {
        if (result_kind == 1)
            title = !d3 ? "2D Real part of stress tensor"
                        : (key == "EQUA" ? "3D Pressure velocities" : "3D Real part of stress tensor");
        else if (result_kind == 2)
            title = d3 ? "3D Imaginary part of stress tensor" : "2D Imaginary part of stress tensor";
    }

    // 6.
    set(plan, 1, 1, components, title);

    // 7. Multifibre beams: forces, then the fibres (range completed by the
    // element writer from the fibre count).
    if ((ifam == 4 && imod == 5) || ifam == 14) {
        // Value 21 belongs to neither dataset: the first ends at 20 and the second starts at 22.
        plan.count = 2;
        set(plan, 1, 1, 20, "3D Beam Force results");
        set(plan, 2, 22, 0, "3D Beam Fibers results");
    }
    // 8. Multilayer shells: the layer range is the element writer's.
    if ((ifam == 5 && imod == 2) || ifam == 15) {
        plan.count = 2;
        // Only the title is replaced, which undoes a relabelling by step 5; the range 1 to
        // `components` from step 6 stays.
        plan.title[0] = fixed("Shell Stress tensor", 50);
        set(plan, 2, 0, 0, "3D Shell Layer results");
    }

    // 9. Multi-field families.
    auto three = [&](int32_t n1, std::string_view t1, int32_t n2, std::string_view t2, int32_t n3,
                     std::string_view t3) {
        // Lays the three datasets end to end: sizes 4, 2, 2 give values 1-4, 5-6 and 7-8. The
        // sizes are fixed per family, so `components` plays no part in these plans.
        plan.count = 3;
        set(plan, 1, 1, n1, t1);
        set(plan, 2, n1 + 1, n1 + n2, t2);
        set(plan, 3, n1 + n2 + 1, n1 + n2 + n3, t3);
    };
    switch (ifam) {
    case 41: three(4, "2D Stress tensor", 2, "2D Hydraulic Head gradients", 2, "2D Hydraulic Head velocities"); break;
    case 42: three(6, "3D Stress tensor", 3, "3D Hydraulic Head gradients", 3, "3D Hydraulic Head velocities"); break;
    case 45:
        // Strain kinds carry a single tensor, so they go back to one dataset; every other kind,
        // not just 1, takes the three-field layout.
        if (result_kind == 2) {
            plan = DatasetPlan{};
            plan.count = 1;
            set(plan, 1, 1, 4, "2D Total strain tensor");
        } else if (result_kind == 3) {
            plan = DatasetPlan{};
            plan.count = 1;
            set(plan, 1, 1, 4, "2D Plastic strain tensor");
        } else {
            three(4, "2D Stress tensor", 2, "2D Pressure velocities", 2, "2D Temperature velocities");
        }
        break;
    case 46:
        if (result_kind == 2) {
            plan = DatasetPlan{};
            plan.count = 1;
            set(plan, 1, 1, 6, "3D Total strain tensor");
        } else if (result_kind == 3) {
            plan = DatasetPlan{};
            plan.count = 1;
            set(plan, 1, 1, 6, "3D Plastic strain tensor");
        } else {
            // Sizes 6, 3, 3 give values 1-6, 7-9 and 10-12.
            three(6, "3D Stress tensor", 3, "3D Pressure velocities", 3, "3D Temperature velocities");
        }
        break;
    // Family 51: stresses, then the mass fluxes of the water and of the gas.
    case 51: three(4, "2D Stress tensor", 2, "2D Water flux", 2, "2D Gas flux"); break;
    // Result kind and keyword have no effect on this family, as its plan replaces anything set by
    // the earlier steps.
    case 61:
        three(4, "2D Stress tensor", 2, "2D Damage coefficient gradients", 2, "2D Damage coefficient flux");
        break;
    case 62:
        three(6, "3D Stress tensor", 3, "3D Damage coefficient gradients", 3, "3D Damage coefficient flux");
        break;
    default: break;
    }
}

} // namespace voran
