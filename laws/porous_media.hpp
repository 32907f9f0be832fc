// Services of the porous-media constitutive laws used by other subsystems.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Nodal vector of point vectors over a full-dimension element: clears the nf
// values of f, then adds w(i) det J (times 2 pi r when iaxi = 1) N_a(i)
// fp((i - 1) stride + k) to component k of node a (ncomp per node).
void fogiso(FView<double> f, FView<double> x, FView<double> w, FView<double> n, FView<double> dn, FView<double> fp,
            int32_t nnel, int32_t nf, int32_t npg, int32_t ndim, int32_t ncomp, int32_t stride, int32_t iaxi);

// ---- Saturated porous material data (saturated_porous.cpp) --------------
//
// Parameters of a saturated group, d = 2 (family 45) or 3 (family 46), with
// e = d(d + 1)/2 tensor components: 1 density, 2 E, 3 nu, 4 fluid density,
// 5 porosity, 6 1/M, 7 .. e + 6 permeability (diagonal order), e + 7 Biot
// b, e + 8 CE0/T0, e + 9 .. 2e + 8 conductivity / T0, 2e + 9 a0,
// 2e + 10 3am; the plastic models then their criterion's reals and beta
// at the model's count n.

// Listing print of the mechanical, hydraulic and thermal blocks; code 1
// isotropic, 2 orthotropic (model 2); first criterion position 0 when no
// criterion block follows, else the block is impcrp(kprop, first, n).
void impoel(int32_t code, FView<double> vprop, int32_t d, int32_t first, int32_t n, FView<int32_t> kprop);
// Criterion block of a plastic model (KPROP(1)): its reals first .. n - 1,
// then beta at n.
void impcrp(FView<int32_t> kprop, int32_t first, int32_t n, FView<double> vprop);
// Criterion and viscosity block of the viscoplastic models 60 to 74:
// criterion reals first .. n - 3, 1/ETHA at n - 2, exponent at n - 1, beta
// at n.  Prints nothing for another model.
void impovi(FView<int32_t> kprop, int32_t first, int32_t n, FView<double> vprop);
// Parameters first .. last of the non-linearity type imnl (family 45).
void imponl(int32_t imnl, int32_t first, int32_t last, FView<double> vprop);
// The two characteristic diffusion times of the coupled flow and heat
// problem and their coupling coefficients (code 1 only).
void imptem(int32_t code, FView<double> vprop, int32_t d);
// Classical criterion that the viscoplastic model imod extends: imod - 50
// for 60 to 74, else imod.
int32_t convim(int32_t imod);
// Sufficient conditions of thermodynamic stability (code 1; code 2, the
// orthotropic model, is not checked): the first that fails prints its
// notice and stops the run.
void testab(int32_t code, FView<double> vprop, int32_t d);

struct PoroelasticCoefficients {
    double young = 0.0, poisson = 0.0, inverse_biot_modulus = 0.0, biot = 0.0, heat = 0.0, thermal_stress = 0.0,
           latent_heat = 0.0;
};
PoroelasticCoefficients campel(FView<double> vprop, int32_t d);
// Principal values of the symmetric tensor t = (xx, yy, zz, xy, yz, xz),
// written over t(1..3), largest first.
void diago3(FView<double> t);

} // namespace voran
