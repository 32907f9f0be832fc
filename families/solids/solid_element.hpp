// What the element routines of the solid families 1 (2D, elem01) and 2 (3D,
// elem02) share: the element's sizes taken from its call, the parts of its
// integration block, and the steps both take the same way over NDIM
// components per node (local frames, packing, K U, the a K + b M options 24
// and 41, and the passes left to routines not built yet).
#pragma once

#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"
#include "records/model.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

struct SolidElement {
    ElementCall &c;
    int32_t ndim, icod, nnel, ndle, npg, imod;
    bool infinite;
    VintParts v;

    // components: NDIM; infinite_prefix: the type prefix of the family's
    // infinite elements.
    SolidElement(ElementCall &call, int32_t components, std::string_view infinite_prefix);

    Rgdt rg() const { return Rgdt{icod, nnel, ndle}; }
    // An option that infinite elements do not provide stops with message 410.
    void refuse() const { notinf(icod, c.type); }
    // vdle from the nodes' local frames to the global axes.
    void rotate_vdle() const;
    // The element matrix to the nodes' local frames (form: charep's
    // ordering flag).
    void frames(int32_t form) const;
    // The matrix packed to its upper triangle when the assembly is symmetric.
    void pack() const;
    // vfe = K U, vdle first regrouped in component order (all x values of
    // the nodes, then y, then z).
    void k_times_u() const;

    // Option 24: a K + b M with the group's own coefficients (reals 4 and 5)
    // under model 66 when COMAT's b is not negative, else COMAT's.
    void stiffness_and_mass();
    // Option 41: the damping matrix of model 66 (its coefficients kept in
    // COMAT), zero for the other models.
    void damping();
    // Options 74 and 75 of DUVU: the constitutive pass at the points (pass
    // mode 4, or 1 storing the state), no total displacement.
    void constitutive_pass() const;
    // Options 50 to 54 of DUVU: the residual of the constitutive pass and
    // the partial residuals of the toolbox groups (inclusion lines,
    // swelling, imposed strains) summed into vfe.
    void residual_pass() const;
    // The steps every option starts with: the integration data (options 1,
    // 11 and 12), the elastic stiffness (2, 6 and 223; 6 goes on to K U),
    // the passes of DUVU (with its inclusion options 543 and 544) and VISC.  True when
    // the option is done.
    bool first_steps();

    // Option 223: the element stresses handed with the call belong to the
    // points of the stress rule of the module that computed them (record
    // nolint word 1, the reduced rule by default in DUVU).  Where that rule
    // has other points than the element's block, the geometric stiffness is
    // integrated on its points: their work block, weights, shape functions
    // and derivatives, in `block` with its parts in `parts` and its point
    // count in `points`.  False (nothing set) when the rules agree.
    bool stress_rule_points(FArray<double> &block, VintParts &parts, int32_t &points) const;

  protected:
    ~SolidElement() = default;
    // The family's integration data in vint, and NPG.
    virtual void integration() = 0;
    // The family's elastic stiffness in vke, in the local frames and packed.
    virtual void elastic_stiffness() = 0;
    // The family's a K + b M matrix in vke.
    virtual void combined(double a, double b) = 0;
};

} // namespace voran
