// Nodal results of element groups: per active group, the group's distinct
// nodes and one "NodesByGroup" block per dataset of its nodal plan.
#include "fe/family_dispatch.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "output/gmsh.hpp"
#include "output/group_index.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <initializer_list>

namespace voran {

namespace {

// Turns a vector of nodal unknowns into per-group blocks of the results file. pargrp walks the
// groups, takes each family from the first element, collects the distinct nodes with
// group_node_list and hands them to exparm. There prexpp decides which unknowns form which
// dataset, and each packed dataset goes to ecrnbg. taregr takes a shorter path for one scalar per
// node, with a fixed title and no plan. The caller's buffer and node_list are scratch space,
// overwritten from group to group. Group counts and the module keyword come from shared records,
// which must be set before the call.
bool any_of(int32_t v, std::initializer_list<int32_t> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// Families whose groups carry nodal results, by family number up to 70.
bool ifsr(int32_t ifam) {
    // Family 0, which pargrp keeps for a group without elements, falls through to the second list
    // and is refused there.
    if (ifam >= 1 && ifam <= 70)
        return any_of(ifam, {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 14, 15, 16, 21, 22, 25, 27, 28, 31, 32, 41, 42, 43, 45,
                             46, 47, 51, 61, 62});
    return any_of(ifam, {99, 431, 432, 435, 437});
}

// d counts from 1 and must stay within the three slots of DatasetPlan; first and last are
// inclusive unknown numbers within a node. A second call for the same d replaces the first, which
// prexpp relies on, and plan.count is left to the caller.
void set(DatasetPlan &plan, int32_t d, int32_t first, int32_t last, std::string_view title) {
    plan.first[d - 1] = first;
    plan.last[d - 1] = last;
    plan.title[d - 1] = fixed(title, 50);
}

} // namespace

// The three indicators are not exclusive: 435 and 437 count both as beam and as bar, and family 5
// alone gives beam_shell the value 2.
void family_indicators(int32_t ifam, int32_t &continuum, int32_t &beam_shell, int32_t &bar) {
    continuum = any_of(ifam, {1, 2, 12, 21, 22, 25, 41, 42, 45, 46, 47, 51, 61, 62, 431, 432}) ? 1 : 0;
    beam_shell = any_of(ifam, {3, 4, 14, 435, 437}) ? 1 : (ifam == 5 ? 2 : 0);
    bar = any_of(ifam, {7, 8, 435, 437}) ? 1 : 0;
}

int32_t family_of_type(std::string_view type, std::string_view routine) {
    int32_t ifam = 0, ierr = 0;
    family(type, ifam, ierr);
    if (ierr != 0) {
        // The type names no family: said plainly, with an end code.
        io_write_line(eclav.screen, " Element inconnu dans FAMILY");
        errtyp(routine, trim_right(type), 1, 0);
    }
    return ifam;
}

void nufamg(FView<std::string> ktype, FView<int32_t> kpgre, int32_t &ifam, int32_t &continuum, int32_t &beam_shell,
            int32_t &bar, int32_t nelt, int32_t group) {
    // Cleared before the search, so a group without elements returns zero indicators while ifam
    // keeps the caller's value.
    continuum = beam_shell = bar = 0;
    for (int32_t e = 1; e <= nelt; ++e) {
        if (kpgre(e) != group) continue;
        ifam = family_of_type(ktype(e), "NUFAMG");
        family_indicators(ifam, continuum, beam_shell, bar);
        return;
    }
}

bool family_has_nodal_results(int32_t ifam) { return ifsr(ifam); }

void deflng(FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kpgre, FView<int32_t> node_list,
            int32_t &count, int32_t ifam, int32_t nelt, int32_t nnt, int32_t group, int32_t &has_nodal) {
    for (int32_t n = 1; n <= nnt; ++n) node_list(n) = 0;
    has_nodal = ifsr(ifam) ? 1 : 0;
    // Leaves count untouched, so a caller must test has_nodal before reading it.
    if (has_nodal == 0) return;
    std::vector<int32_t> elements;
    for (int32_t e = 1; e <= nelt; ++e)
        if (kpgre(e) == group) elements.push_back(e);
    // Fills only the first count entries; the clearing above keeps the rest of the nnt entries at
    // zero.
    group_node_list(knte, kpnte, elements.data(), elements.size(), node_list, count);
}

// The steps run from general to particular and later ones overwrite earlier ones, so their order
// decides the result. Family 41, for instance, first gets a plain displacement dataset and then
// has its whole plan replaced in step 9.
void prexpp(int32_t ifam, int32_t dof_per_node, DatasetPlan &plan, int32_t result_kind, int32_t ndim, int32_t imod,
            std::string_view keyword, int32_t part) {
    const std::string key = fixed(keyword, 4);
    const bool d3 = ndim == 3;
    plan = DatasetPlan{};
    // 1-2.
    plan.count = 1;
    std::string title = d3 ? (result_kind == 3 ? "3D Accelerations" : "3D Displacements")
                           : (result_kind == 3 ? "2D Accelerations" : "2D Displacements");
    int32_t last = dof_per_node;
    // 3. Beams and shells.
    if (ifam == 3) title = "2D Displacements with rotation parameter";
    // EQUA is left out because in 3D its range is cut to three unknowns below, which leaves no
    // rotations for the title to announce.
    if ((ifam == 4 || ifam == 5) && key != "EQUA") title = "3D Displacements with rotation parameters";
    if (ifam == 14 || ifam == 15) {
        // The range is fixed at six unknowns here, whatever dof_per_node says.
        title = "3D Displacements with rotation parameters";
        last = 6;
    }
    // 4.
    if (ifam == 11) title = "Cylindrical displacements";
    if (ifam == 25) title = "Hydraulic Head";
    if (ifam == 21 || ifam == 22) {
        // A model number in none of these lists keeps the displacement title set at the top,
        // unless the keyword is DTTH.
        if (any_of(imod, {1, 7, 8})) title = "Temperature";
        else if (any_of(imod, {2, 4, 5, 9, 10, 40, 41, 42, 43, 44})) title = "Hydraulic Head";
        else if (any_of(imod, {3, -3, -4})) title = "Potential";
        else if (imod == 6) title = "Concentration";
        // DTTH's nodal unknown: the water content of the moisture law (model
        // 88), the temperature of its conduction models (1 and 3).
        if (key == "DTTH") title = imod == 88 ? "Water content" : "Temperature";
    }
    // 5. Real and imaginary parts.
    if ((key == "EQUA" || key == "LINC") && (part == 1 || part == 2)) {
        // Replaces the title the family gave above; the range of unknowns stays as it was, since
        // exparm does the selection by part.
        title = std::string(d3 ? "3D " : "2D ") + (part == 1 ? "Real" : "Imaginary") + " part of displacements";
    }
    if (key == "EQUA" && d3) last = std::min(3, dof_per_node);
    // One unknown a node in the frequency sweep of the integral equations
    // (the boundary nodes and the interior points): the acoustic pressure,
    // as the part asked for (modulus, real or imaginary part, level).
    if ((key == "DYNF" || key == "EQUA") && dof_per_node == 1) {
        static constexpr std::string_view kPressure[4] = {"Pressure", "Real part of pressure",
                                                          "Imaginary part of pressure", "Sound pressure level"};
        // Comes after the real and imaginary titles so that a single pressure unknown wins over
        // them. Any part outside 1 to 3 takes entry 0, the plain pressure.
        title = kPressure[part >= 1 && part <= 3 ? part : 0];
    }
    set(plan, 1, 1, last, title);
    // 6. Reinforced soil.
    if (ifam == 431 || ifam == 433) {
        // Slot 1 is written again over the general dataset, so the ranges no longer depend on
        // dof_per_node.
        plan.count = 2;
        set(plan, 1, 1, 2, "2D Displacements");
        set(plan, 2, 3, 3, "Temperature");
    }
    if (ifam == 432 || ifam == 434) {
        plan.count = 2;
        set(plan, 1, 1, 3, "3D Displacements");
        set(plan, 2, 4, 4, "Temperature");
    }
    // 7. Bars and beams with friction.
    if (ifam == 435) {
        plan.count = 2;
        // The ranges need not cover every unknown: in 3D family 435 writes 1 to 3 and then 7, so 4
        // to 6 do not reach the file, whereas family 437 writes them as rotations.
        if (d3) {
            set(plan, 1, 1, 3, "3D Displacements");
            set(plan, 2, 7, 7, "Friction Bar Relative Displacement");
        } else {
            set(plan, 1, 1, 2, "2D Displacements");
            set(plan, 2, 4, 4, "Friction Bar Relative Displacement");
        }
    }
    if (ifam == 437) {
        plan.count = 2;
        if (d3) {
            set(plan, 1, 1, 6, "3D Displacements with rotation parameters");
            set(plan, 2, 7, 7, "Friction Bar Relative Displacement");
        } else {
            set(plan, 1, 1, 3, "2D Displacements with rotation parameter");
            set(plan, 2, 4, 4, "Friction Bar Relative Displacement");
        }
    }
    // 8. One-unknown families named by the module.
    if (ifam == 27 || ifam == 28 || (ifam == 10 && key.substr(0, 3) == "DTN")) {
        // Only the end of the range is cut; the title changes only for a keyword listed below. The
        // comparison is case-sensitive, so DTNH is a head and DTNh a potential.
        plan.last[0] = 1;
        std::string_view t;
        if (key == "DTNT" || key == "GELS") t = "Temperature";
        else if (key == "DTNH" || key == "SURF" || key == "RARA") t = "Hydraulic Head";
        else if (key == "DTNP" || key == "DTNh") t = "Potential";
        else if (key == "DTNC") t = "Concentration";
        if (!t.empty()) plan.title[0] = fixed(t, 50);
    }
    // 9. Multi-field families.
    auto fields = [&](int32_t count, std::initializer_list<std::pair<int32_t, std::string_view>> parts) {
        // Starts from an empty plan and lays the fields end to end. For family 45 the sizes 2, 1,
        // 1 give the ranges 1-2, 3-3 and 4-4. The count passed must equal the number of parts and
        // cannot exceed three.
        plan = DatasetPlan{};
        plan.count = count;
        int32_t first = 1, d = 1;
        for (const auto &[n, t] : parts) {
            set(plan, d++, first, first + n - 1, t);
            first += n;
        }
    };
    switch (ifam) {
    case 41: fields(2, {{2, "2D Displacements"}, {1, "Hydraulic Head"}}); break;
    case 42: fields(2, {{3, "3D Displacements"}, {1, "Hydraulic Head"}}); break;
    case 45: fields(3, {{2, "2D Displacements"}, {1, "Pressure"}, {1, "Temperature"}}); break;
    // Family 51: displacements, saturation, water pressure.
    case 51: fields(3, {{2, "2D Displacements"}, {1, "Saturation"}, {1, "Pressure"}}); break;
    case 46: fields(3, {{3, "3D Displacements"}, {1, "Pressure"}, {1, "Temperature"}}); break;
    case 61: fields(2, {{2, "2D Displacements"}, {1, "Damage coefficient"}}); break;
    case 62: fields(2, {{3, "3D Displacements"}, {1, "Damage coefficient"}}); break;
    default: break;
    }
}

void exparm(FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kdlnc, FView<double> dof_values,
            FView<float> buffer, FView<int32_t> node_list, int32_t count, int32_t &dof_per_node, int32_t ifam,
            int32_t nelt, int32_t group, int32_t imod, std::string_view keyword, int32_t part, int32_t result_kind) {
    const std::string key = fixed(keyword, 4);
    dof_per_node = 0;
    for (int32_t e = 1; e <= nelt; ++e)
        if (kpgre(e) == group) {
            // The group's first element speaks for the whole group, so all its elements are
            // expected to carry the same number of unknowns per node.
            dof_per_node = jddl(ktype(e));
            break;
        }
    if (key == "EQUA" && codl.ndim == 3 && dof_per_node > 3) dof_per_node = 3;

    DatasetPlan plan;
    prexpp(ifam, dof_per_node, plan, result_kind, codl.ndim, imod, key, part);
    for (int32_t d = 1; d <= plan.count; ++d) {
        int32_t first = plan.first[d - 1], last = plan.last[d - 1];
        int32_t c = last - first + 1;
        // Family 5 stores two halves per node, and parts 1 and 2 pick one of them. With 12
        // unknowns c becomes 6: part 1 writes 1 to 6, part 2 writes 7 to 12, and any other part
        // writes all 12. For other families c stays whole and the two lines below change nothing.
        if (ifam == 5 && (part == 1 || part == 2)) c /= 2;
        if (part == 1) last = first + c - 1;
        if (part == 2) first = last - c + 1;
        // Restarts for each dataset, since the buffer is written out before the next one is
        // packed.
        int64_t k = 0;
        for (int32_t i = 1; i <= count; ++i) {
            const int32_t n = node_list(i);
            // kdlnc(n) is the number of unknowns stored before node n: with kdlnc(n) = 10,
            // components 1 to 3 are read from words 11 to 13. Components vary fastest in the
            // buffer, and each listed node must own at least last unknowns.
            for (int32_t j = first; j <= last; ++j) buffer(++k) = static_cast<float>(dof_values(kdlnc(n) + j));
        }
        ecrnbg(buffer, c * count, group, count, plan.title[d - 1]);
    }
}

GroupArrays model_groups() {
    // The order must follow the fields of GroupArrays; several share one type, so a swap would
    // still compile.
    return GroupArrays{model::knte.view(),  model::kpnte.view(), model::ktype.view(),
                       model::kpgre.view(), model::kprop.view(), model::kdlnc.view()};
}

void pargrp(FView<double> dof_values, FView<float> buffer, FView<int32_t> node_list, int32_t part, int32_t result_kind) {
    pargrp(model_groups(), dof_values, buffer, node_list, part, result_kind);
}

void pargrp(const GroupArrays &groups, FView<double> dof_values, FView<float> buffer, FView<int32_t> node_list,
            int32_t part, int32_t result_kind) {
    const int32_t ngrpe = elem.ngrpe, nelt = elem.nelt, ncg = elem.ncg, nnt = codl.nnt;
    auto ktype = groups.ktype;
    auto kpgre = groups.kpgre;
    auto kprop = groups.kprop;
    const GroupIndex index = group_element_index(kpgre, nelt, ngrpe);
    // VIZU names its nodal unknown by the kind of its transport, for the
    // results file and the Gmsh file alike.
    const std::string saved = modex.keyword;
    std::string key = saved;
    if (saved == "VIZU") {
        // The substitute keywords are those prexpp tests for families 27 and 28: value 5 gives
        // DTNC and the title Concentration, and values outside 2 to 5 fall back to DTNT,
        // Temperature.
        switch (tcdtnl.value) {
        case 2: key = "DTNH"; break;
        case 3: key = "DTNP"; break;
        case 4: key = "DTNh"; break;
        case 5: key = "DTNC"; break;
        default: key = "DTNT"; break;
        }
    }
    for (int32_t i = 1; i <= ngrpe; ++i) {
        int32_t ifam = 0, continuum = 0, beam_shell = 0, bar = 0;
        const int32_t first = index.first_element(i);
        // An empty group keeps family 0 and is dropped by the ifsr test below.
        if (first > 0) {
            ifam = family_of_type(ktype(first), "NUFAMG");
            family_indicators(ifam, continuum, beam_shell, bar);
        }
        // Each group owns ncg integers, the first being its model number and the last but one its
        // activity flag. With ncg = 10, group 3 reads words 21 and 29.
        const int32_t imod = kprop((i - 1) * ncg + 1);
        if (kprop((i - 1) * ncg + ncg - 1) == 0) continue;
        if (!ifsr(ifam)) continue;
        int32_t count = 0;
        group_node_list(groups.knte, groups.kpnte, index.elements_of(i), index.size_of(i), node_list, count);
        // The shared keyword is replaced only while exparm runs and restored right after, so that
        // later code still sees the module's real name.
        modex.keyword = key;
        int32_t dof_per_node = 0;
        exparm(ktype, kpgre, groups.kdlnc, dof_values, buffer, node_list, count, dof_per_node, ifam, nelt, i,
               imod, modex.keyword, part, result_kind);
        modex.keyword = saved;
    }
    (void)nnt;
    // Passes key explicitly, because the shared keyword has already been restored.
    if (postpro.ipgmsh == 1)
        gerer_ecrire_cham_noeu_grp(groups.knte, groups.kpnte, ncg, kprop, ktype, ngrpe, kpgre, groups.kdlnc,
                                   dof_values, nnt, nelt, codl.ndim, key, part, result_kind, "GMSH");
}

void taregr(FView<double> scalars, FView<float> buffer, FView<int32_t> node_list, double scale, int32_t itab,
            bool by_dof) {
    static const std::string_view ktypds[6] = {"Pressure",    "Hydration degree",           "Water content",
                                               "Temperature", "Sulfate reaction indicator", "Imported temperature"};
    if (itab < 1 || itab > 6) ervali("TAREGR", "ITAB", itab);
    const std::string title = fixed(ktypds[itab - 1], 50);
    const int32_t ngrpe = elem.ngrpe, nelt = elem.nelt;
    auto kpgre = model::kpgre.view();
    const GroupIndex index = group_element_index(kpgre, nelt, ngrpe);
    for (int32_t g = 1; g <= ngrpe; ++g) {
        const int32_t first = index.first_element(g);
        if (first <= 0) continue;
        const int32_t ifam = family_of_type(model::ktype(first), "NUFAMG");
        // Families 27 and 28 are left out here although ifsr accepts them. Unlike pargrp, this
        // loop does not test the activity flag.
        if (ifam == 27 || ifam == 28 || !ifsr(ifam)) continue;
        int32_t count = 0;
        group_node_list(model::knte.view(), model::kpnte.view(), index.elements_of(g), index.size_of(g), node_list,
                        count);
        for (int32_t k = 1; k <= count; ++k) {
            const int32_t n = node_list(k);
            double v = 0.0;
            // With by_dof, kdlnc(n) = 10 and kdlnc(n + 1) = 13 select scalars(11); equal offsets
            // mean a node without unknowns and leave 0. kdlnc therefore needs an entry after the
            // last node.
            if (!by_dof)
                v = scalars(n);
            else if (model::kdlnc(n + 1) > model::kdlnc(n))
                v = scalars(model::kdlnc(n) + 1);
            buffer(k) = static_cast<float>(scale * v);
        }
        ecrnbg(buffer, count, g, count, title);
    }
}

} // namespace voran

namespace voran {

// Reads each element's nodes from kpnte(e) up to, but not including, kpnte(e + 1), and ignores
// entries of zero or less. Sorting first is required, as unique removes only neighbouring
// duplicates: nodes 4, 2, 0 and 2, 7 give 2, 4, 7 with count 3. Entries of node_list beyond count
// are not touched, and n = 0 gives count 0.
void group_node_list(FView<int32_t> knte, FView<int32_t> kpnte, const int32_t *elements, std::size_t n,
                     FView<int32_t> node_list, int32_t &count) {
    std::vector<int32_t> nodes;
    for (std::size_t i = 0; i < n; ++i) {
        const int32_t e = elements[i];
        for (int32_t p = kpnte(e); p < kpnte(e + 1); ++p)
            if (knte(p) > 0) nodes.push_back(knte(p));
    }
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    count = static_cast<int32_t>(nodes.size());
    for (int32_t k = 1; k <= count; ++k) node_list(k) = nodes[static_cast<std::size_t>(k - 1)];
}

} // namespace voran
