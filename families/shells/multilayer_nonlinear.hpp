// The non-linear layers of the multilayer shells (multilayer_nonlinear.cpp,
// multilayer_passes.cpp, multilayer_generalised_forces.cpp,
// multilayer_impact.cpp): layer
// strains and forces, the constitutive update, the residual of the
// non-linear modules, the initial stresses, the point stresses and the
// generalised forces.  Layouts in multilayer_nonlinear.cpp.
#pragma once

#include "families/shells/flat_facets.hpp"
#include "families/shells/multilayer.hpp"
#include "fe/family_routines.hpp"
#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace voran {

// The integration data of a facet as intmc laid it out: weights, xi, eta
// (4 nodes), the linear functions n (3 or 4 a point) and the derivative
// pairs of the bilinear (dn4, 8 a point), quadratic triangle (dn6, 12) and
// serendipity (dn8, 16) functions; zeta, when given, the place of each
// point across its layer (-1 to 1), else every point stands for its layer
// at the layer's mid-surface.
struct FacetData {
    int32_t npi = 0;
    FView<double> w, xi, eta, n, dn4, dn6, dn8, zeta;
    bool across() const { return zeta.size() > 0; }
    // The layer's thickness at point p (its nodal thicknesses vpe1 by the
    // point's linear functions) and the fibre of the point: e + zeta t / 2
    // across the layer, its mid-surface e else.
    double thickness(int32_t p, int32_t nne, const std::array<double, 20> &vpe1) const;
    double fibre(int32_t p, int32_t nne, const std::array<double, 20> &vpe1) const;
};
FacetData facet_data(ElementCall &c);
FacetData facet_data_of(FView<double> vint, int32_t npi, int32_t nne);

// The points at which the modules keep, update and integrate the stresses
// of a layer: those of record nolint's table (cpintmc), with the element's
// functions there in the layout of its integration data.  A curved layer
// holds each in-plane point at the two Gauss points across it (zeta
// -1/sqrt 3, then +1/sqrt 3, weight 1 each).  In the non-linear modules
// (cmnoli) a facet's in-plane points are taken twice in the same way, each
// with half its weight, so that a layer bends with stresses of its own
// (the fibre strain e + z kappa across it); elsewhere once, at the
// layer's mid-surface, its own bending t^3/12 then coming in closed form.
struct LayerPoints {
    int32_t npi = 0, nne = 0;
    bool pairs = false;
    std::array<double, 12> w{}, xi{}, eta{}, zeta{};
    std::array<double, 400> block{};
    LayerPoints(FView<int32_t> kn, FView<int32_t> kprop, int32_t nne, std::string_view type);
    FView<double> at(int64_t k) { return FView<double>(block.data(), int64_t(block.size())).at(k * npi + 1); }
    // The facet's data (3 and 4 nodes).
    FacetData facets();
    // Each in-plane point twice, at the two points across the layer.
    bool across() const { return pairs; }
    // The curved layer's weights, zeta, functions and derivative pairs.
    FView<double> fw() { return at(1); }
    FView<double> fzeta() { return at(0); }
    FView<double> fn() { return at(2); }
    FView<double> fdn() { return at(nne + 2); }
};

// One layer's constitutive update: the element's stress and state arrays
// (updated in place), its unknowns and second displacement vector in global
// axes, the group's KPROP, the layer's tables, NCOU, ICOU, the pass code
// handed to the procedures (0 residual, 4 option 74), the flag raised for a
// non-linear layer and the text of the stop of a law without procedure.
struct LayerUpdate {
    FView<double> stress, state, u, u2;
    FView<int32_t> kprop;
    LayerTables &layer;
    int32_t ncou, icou, ipass, flag;
    const char *routine;
};

// The strain tensor (half engineering shears) of a layer at a point, in
// the local axes of the point, from the unknowns u (global): facets at the
// fibre z (the layer's mid-surface e, or e + zeta t / 2 across it), 4
// nodes at (xi, eta) from the derivative pairs of the bilinear (dn4) and
// serendipity (dn8) functions there, 3 nodes from those of the quadratic
// functions (dn6); 6 and 8 nodes at zeta across the layer from the
// functions pn and derivatives pdn of the point, with the transverse shears
// times 5/6.
void caldefmc4(FView<double> u, double z, const flat::Quad &q, double xi, double eta, const double *dn4,
               const double *dn8, Tensor &eps);
void caldefmc3(FView<double> u, double z, const flat::Triangle &g, const double *dn6, Tensor &eps);
void caldefmc68(FView<double> u, FView<double> x, FView<double> pn, FView<double> pdn, double zeta,
                LayerTables &layer, FView<double> normals, int32_t nne, Tensor &eps);

// f = minus the integral over layer icou of B^T sig, global axes, from the
// stresses sig in the stored layout, at the points of d (facets, each at
// its fibre with the layer's thickness there) or of w, vn, vdn and zeta
// (curved layers, weight W det J).
void sigisomc4(LayerTables &layer, FView<double> x, const FacetData &d, FView<double> sig, int32_t icou,
               FView<double> f);
void sigisomc3(LayerTables &layer, FView<double> x, const FacetData &d, FView<double> sig, int32_t icou,
               FView<double> f);
void sigisomc68(LayerTables &layer, FView<int32_t> kn, FView<double> x, FView<double> w, FView<double> vn,
                FView<double> vdn, FView<double> zeta, FView<double> sig, int32_t icou, int32_t nne, int32_t npi,
                FView<double> f);
// The layer force of the element's node count at the points p (f: 48
// reals, cleared).
void layer_force(ElementCall &c, LayerTables &layer, FView<double> sig, int32_t icou, LayerPoints &p,
                 FView<double> f);

// The constitutive update of one layer at each of its points p.  The
// law's procedure comes from its model number; a model without one stops
// the run with u.routine.
void ctmcmc4(LayerUpdate &u, FView<double> x, LayerPoints &p);
void ctmcmc368(LayerUpdate &u, FView<int32_t> kn, FView<double> x, LayerPoints &p, int32_t nne);

// The residual passes 50 to 54 of the element (c.vdle: its unknowns in
// global axes; u2: the second displacement vector, global axes): the
// element vector receives the integral of B^T sigma over the layers (the
// stored stresses for 50; the updated ones, or the change of the update,
// for 51 to 53; nothing for 54), in the nodal frames.
void rsmcmc(ElementCall &c, FView<double> u2, int32_t icod);

// --- Concrete-in-dynamics layers (multilayer_impact.cpp) ------------------
// One layer's arrays in the impact module: the element's stress and state
// arrays (updated in place), its two displacement vectors (global axes),
// the layer's tables, NCOU, the layer and the flag of option 520.
struct ImpactLayerArgs {
    FView<double> stress, state, u, u2;
    LayerTables &layer;
    int32_t ncou, icou, flag520;
};
// The update of one layer of model 106 at its points p by the scheme of
// record exp: of a 4-node layer (record jeje words 2 and 3: the point, the
// layer's model), of a 3-, 6- or 8-node layer.
void ctmcci154(FView<double> x, ImpactLayerArgs a, LayerPoints &p);
void ctmcci15(FView<int32_t> kn, FView<double> x, ImpactLayerArgs a, LayerPoints &p, int32_t nne);
// Options 510 and 520 of a family-15 element of model 106 (c.vdle the first
// displacement vector, u2 the second, both global): every layer updated,
// c.vfe the integral of B^T (sigma - sigma_stored) over the layers, in the
// nodal frames.  A group of another model stops naming the group and its
// model; NCOU 6 G3 above 1440 stops through ertblo.
void rsmcci15(ElementCall &c, FView<double> u2, int32_t icod);

// What elem05 (multilayer groups) and elem15 do for the codes 50 to 54, 71,
// 72, 73, 74 and 91.
void multilayer_residual(ElementCall &c);
void multilayer_update(ElementCall &c);
void multilayer_internal_forces(ElementCall &c);
void multilayer_initial_stresses(ElementCall &c);
void multilayer_point_stresses(ElementCall &c);
void multilayer_generalised_forces(ElementCall &c);

// Option 71: the stresses of every layer's elastic law at its points
// (LayerPoints), from the element's
// unknowns (c.vdle, global axes) into the stress array in the stored layout
// (words 1 to 5 of a point: xx, yy, xy, then 0, 0 on a facet and yz, xz on
// a curved layer; the rest of a layer's words 0).  Laws 1, 2 and 10 to 100
// (curved layers also 106); any other law leaves zeros.
void contgmc(ElementCall &c);

// Option 72: the element's layer stresses and plastic strains at the points
// (stress array sig, state array) turned into the nodal record of global
// layer stresses, forces and moments, and the plastic strain norms
// (multilayer_generalised_forces.cpp).  The points pts of a layer, each
// in-plane point twice (at the two points across the layer) when they lie
// across.  A layer of a non-linear law shows at each node the state of its
// points nearest to it, the forces follow the layers' stresses extrapolated
// to the nodes.  A record longer than cont word 1, more than 12 points or a
// VINC table above 1056 stop through ertblo.
void contnmc(FView<int32_t> kn, FView<double> sig, FView<double> x, FView<double> state, FView<double> vprop,
             FView<int32_t> kprop, FView<double> vprel, int32_t nne, const LayerPoints &pts);

// Initial stresses given at the nodes, four a node, in each layer's block of
// the element stress array sig (6 G3 words a layer), turned into the
// stresses at the layer's points (LayerPoints), the same across the layer,
// point p of a layer at 6 (p - 1) + 1 of its block; npi receives the point
// count.
void siginimc(FView<int32_t> kn, FView<double> sig, FView<int32_t> kprop, int32_t nne, int32_t &npi,
              std::string_view type);

} // namespace voran
