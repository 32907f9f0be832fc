// The layers of a multilayer shell group (law and geometry of one layer)
// and the integration points that every layer of an element shares.
#include "families/shells/family05.hpp"
#include "families/shells/multilayer.hpp"
#include "records/families.hpp"

#include "fe/elasticity.hpp"
#include "fe/shapes/rule_suppliers.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "laws/concrete/impact_concrete.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace voran {

namespace {

// The layer laws of family 5 and their parameter counts (density, Young's
// modulus, Poisson's ratio, then the criterion's own).
struct LayerLaw {
    int32_t type, count;
};
constexpr LayerLaw kLayerLaws[] = {{1, 3},  {10, 6}, {11, 4}, {12, 5}, {13, 6}, {14, 7},
                                   {15, 5}, {18, 8}, {19, 5}, {47, 9}, {48, 12}, {88, 6}};

// The parameter count of a sub-law of model 106 without its three elastic
// constants (0 for no sub-law).
int32_t sub_law_parameters(int32_t law) { return law == 0 ? 0 : jmcci(law) - 3; }

// Characters 3 and 4 of the type name.
std::string shape_of(std::string_view type) { return type.size() >= 4 ? std::string(type.substr(2, 2)) : ""; }

// Nodes of the shell shapes, by characters 3 and 4 of the type name, and
// the points at which a layer keeps its stresses: the full set of a curved
// layer, twice the full in-plane set of a facet (the two points across the
// layer of the non-linear modules).
struct LayerShape {
    const char *shape;
    int32_t nodes, points;
};
constexpr LayerShape kLayerShapes[] = {{"T3", 3, 12}, {"T6", 6, 12}, {"Q4", 4, 8}, {"Q8", 8, 8}};

const LayerShape *layer_shape(const std::string &type, std::string_view prefix) {
    if (type.compare(0, 2, prefix) != 0) return nullptr;
    for (const LayerShape &s : kLayerShapes)
        if (type.compare(2, 2, s.shape) == 0) return &s;
    return nullptr;
}

} // namespace

namespace {

// The line that names the group and, when not 0, the layer of a refused
// value.
void name_group_and_layer(int32_t g, int32_t layer) {
    std::string line = " **** " + message_text("TITRGROUPE") + " " + integer_text(g);
    if (layer > 0) line += " , " + message_text("COUCHE") + " " + integer_text(layer);
    wlig("l+e", line + " ****");
}

template <class T>
void read_layer_record_of(const GroupReaderCall &c, const RecordPlace &place, std::string_view routine,
                          std::string_view label, FView<T> a, int32_t ncou, int32_t per_layer) {
    if (read_array_leaving_more(place, label, a, int64_t{ncou} * per_layer))
        refuse_in_group(routine, c.g, ncou + 1, "NCOU", ncou);
}

} // namespace

void refuse_in_group(std::string_view routine, int32_t g, int32_t layer, std::string_view parameter, int32_t value) {
    name_group_and_layer(g, layer);
    ervali(routine, parameter, value);
}

void refuse_in_group(std::string_view routine, int32_t g, int32_t layer, std::string_view parameter, double value) {
    name_group_and_layer(g, layer);
    refuse_real_value(routine, parameter, value);
}

void read_layer_record(const GroupReaderCall &c, const RecordPlace &place, std::string_view routine,
                       std::string_view label, FView<int32_t> a, int32_t ncou, int32_t per_layer) {
    read_layer_record_of(c, place, routine, label, a, ncou, per_layer);
}

void read_layer_record(const GroupReaderCall &c, const RecordPlace &place, std::string_view routine,
                       std::string_view label, FView<double> a, int32_t ncou, int32_t per_layer) {
    read_layer_record_of(c, place, routine, label, a, ncou, per_layer);
}

void check_layer_thicknesses(const GroupReaderCall &c, std::string_view routine, FView<double> t, int32_t ncou,
                             int32_t per_layer) {
    // Nodal slots past the group's largest element are read and not used.
    int32_t used = 1;
    if (per_layer > 1) {
        const FArray<int32_t> &kpgre = *c.kpgre, &kpnte = *c.kpnte;
        for (int32_t e = 1; e <= elem.nelt; ++e)
            if (kpgre(e) == c.g) used = std::max(used, kpnte(e + 1) - kpnte(e));
        used = std::min(used, per_layer);
    }
    for (int32_t k = 1; k <= ncou; ++k)
        for (int32_t j = 1; j <= used; ++j) {
            const double v = t(int64_t{k - 1} * per_layer + j);
            if (!(v > 0.0)) refuse_in_group(routine, c.g, k, "EP", v);
        }
}

void check_multilayer_group(const GroupReaderCall &c, std::string_view routine, int32_t nnmx) {
    const FArray<int32_t> &kpgre = *c.kpgre, &kpnte = *c.kpnte;
    for (int32_t e = 1; e <= elem.nelt; ++e)
        if (kpgre(e) == c.g && kpnte(e + 1) - kpnte(e) > nnmx) refuse_in_group(routine, c.g, 0, "NNELG", nnmx);
}

void check_layer_laws(const GroupReaderCall &c, std::string_view routine, int32_t first, int32_t ncou, int32_t nloi) {
    for (int32_t k = 1; k <= ncou; ++k) {
        const int32_t law = c.kprop(first + k - 1);
        if (law < 1 || law > nloi) refuse_in_group(routine, c.g, k, "ILOI", law);
    }
}

void size_multilayer(const GroupReaderCall &c, std::string_view prefix, bool nonlinear, int32_t ncou, int32_t nnmx) {
    const FArray<int32_t> &kpgre = *c.kpgre;
    const FArray<std::string> &ktype = *c.ktype;
    int32_t points = 0, nodes = 0;
    auto scan = [&](auto &&each) {
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            if (kpgre(e) != c.g) continue;
            if (const LayerShape *s = layer_shape(ktype(e), prefix)) {
                points = s->points;
                nodes = s->nodes;
            }
            each();
        }
    };
    // The layer blocks of every multilayer element hold the records of the
    // largest stack read so far: cont word 1 is shared by all groups.
    multilayer_sizing.ncou_max = std::max(multilayer_sizing.ncou_max, ncou);
    const int32_t layers = multilayer_sizing.ncou_max;
    if (nonlinear) {
        gescoq.nonlinear = 1;
        scan([&] {
            rgdt.nnel = nodes;
            gescoq.npg_layer = std::max(gescoq.npg_layer, points);
            gescoq.nnode = std::max(gescoq.nnode, nodes);
        });
        cont.ncomp = std::max(cont.ncomp, 6);
        gescoq.sizing = std::max(gescoq.sizing, ncou * gescoq.nnode);
    } else {
        gescoq.nnode = std::max(gescoq.nnode, nnmx);
        cont.ncomp = std::max(cont.ncomp, 24);
        scan([&] { gescoq.sizing = std::max(gescoq.sizing, points); });
        gescoq.npg_layer = std::max(gescoq.npg_layer, gescoq.sizing);
    }
    // The four stored values of each point of each layer (pint word 1 div
    // NCOU a layer).
    pint.npg_max = std::max(pint.npg_max, ncou * gescoq.npg_layer);
    // Each layer's block holds the largest stress record (24 values) at each
    // node, for the option IMP and for IMP + 25 of the results file, and the
    // six stresses of each of its points.
    const int32_t w4 = gescoq.nnode;
    cont.nsig = std::max({cont.nsig, 12 * layers * w4 + 24 * w4 + 1, 24 * layers * w4, 6 * gescoq.npg_layer * layers});
    pint.lpint = std::max(pint.lpint, 468);
}

int32_t layer_law_parameters(int32_t imat) {
    for (const LayerLaw &l : kLayerLaws)
        if (l.type == imat) return l.count;
    return 0;
}

void procnlmc(FView<int32_t> kprop, FView<double> vprop, FView<double> vprel, FView<int32_t> kpm1,
              FView<double> vpm1, FView<double> vpe1, int32_t icou, int32_t nne) {
    const int32_t nnmx = kprop(4), ncou = kprop(5), nloi = kprop(6);
    int32_t first = 0, npm = 0;
    if (kprop(1) != 106) {
        const int32_t law = kprop(6 + 2 * nloi + icou);
        const int32_t imat = kprop(5 + 2 * law);
        first = kprop(6 + 2 * law);
        npm = layer_law_parameters(imat);
        const int32_t words[6] = {imat, kprop(2), kprop(3), nnmx, ncou, nloi};
        for (int32_t k = 1; k <= 6; ++k) kpm1(k) = words[k - 1];
    } else {
        const int32_t law = kprop(6 + 5 * nloi + icou);
        const int32_t imat = kprop(2 + 5 * law), plastic = kprop(3 + 5 * law), viscous = kprop(4 + 5 * law),
                      damage = kprop(5 + 5 * law);
        first = kprop(6 + 5 * law);
        npm = 3 + sub_law_parameters(plastic) + sub_law_parameters(viscous) + sub_law_parameters(damage);
        const int32_t words[9] = {imat, kprop(2), plastic, viscous, damage, kprop(3), nnmx, ncou, nloi};
        for (int32_t k = 1; k <= 9; ++k) kpm1(k) = words[k - 1];
    }
    if (npm > 200) ertblo("PROCNLMC", "VPM1", npm, 200);
    for (int32_t k = 1; k <= npm; ++k) vpm1(k) = vprop(first + k - 1);
    if (nne + 2 > 20) ertblo("PROCNLMC", "VPE1", nne + 2, 20);
    for (int32_t j = 1; j <= nne; ++j) vpe1(j) = vprel((icou - 1) * nnmx + j);
    vpe1(nne + 1) = vprel(ncou * nnmx + ncou + icou);
    vpe1(nne + 2) = vprel(ncou * nnmx + icou);
}

void layer_of(FView<int32_t> kprop, FView<double> vprop, FView<double> vprel, int32_t icou, int32_t nne,
              LayerTables &t) {
    procnlmc(kprop, vprop, vprel, t.k(), t.vm(), t.ve(), icou, nne);
}

void cpintmc(FView<int32_t> /*kn*/, FView<int32_t> /*kprop*/, FView<double> w, FView<double> xi, FView<double> eta,
             FView<double> zeta, int32_t &npi, int32_t icod, std::string_view type) {
    int32_t nonlinear = 0;
    cmnoli(nonlinear);
    const std::string shape = shape_of(type);
    const bool curved = shape == "T6" || shape == "Q8";
    const bool full = icod == 1 || icod == 12 || (curved && nonlinear != 1);
    const bool reduced = icod == 11;
    if (shape == "Q4") {
        cpint5("COQ4", w, xi, eta, zeta, npi);
    } else if (shape == "T3" && (full || reduced)) {
        if (full) {
            cpint5("COT3", w, xi, eta, zeta, npi);
        } else {
            npi = 3;
            hammer(3, xi, eta, w);
        }
    } else if (curved && (full || reduced)) {
        // A curved layer is integrated through its thickness, at its two
        // points across it, under every code: its own bending comes from
        // the stresses there.
        cpint5(shape == "T6" ? "COT6" : "COQ8", w, xi, eta, zeta, npi);
    }
}

void intmc(FView<int32_t> kn, FView<int32_t> kprop, FView<double> vint, int32_t /*nne*/, int32_t &npi,
           std::string_view type, int32_t icod) {
    std::array<double, 12> w{}, xi{}, eta{}, zeta{};
    auto v = [](std::array<double, 12> &a) { return FView<double>(a.data(), 12); };
    int32_t points = 0;
    cpintmc(kn, kprop, v(w), v(xi), v(eta), v(zeta), points, icod, type);
    if (points == 0) return;
    npi = points;
    const std::string shape = shape_of(type);
    const int32_t nodes = shape == "T3" ? 3 : shape == "Q4" ? 4 : shape == "T6" ? 6 : 8;
    shell_block(kn, vint, nodes, npi, w.data(), xi.data(), eta.data(), zeta.data());
}

} // namespace voran
