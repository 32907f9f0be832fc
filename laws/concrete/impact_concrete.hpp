// The laws of material model 106, concrete under impact: damage, viscosity
// and the implicit return mapping of its criteria, and the parameter counts
// of its sub-laws.
#pragma once

#include "laws/classical/classical.hpp"

#include <cstdint>

namespace voran {

// Damaged moduli E and NU of damage law `law` at the hardening K, its
// parameters from VPROP(offset + 1); mode 1 also fills drec (7 reals) with
// dE/dK times the words of state.
void endir(FView<double> state, FView<double> drec, FView<double> vprop, double &e, double &nu, double k, int32_t law,
           int32_t offset, int32_t mode);
// Viscosity law `law` after criterion icrit: the rate factor hp and the
// rate-scaled properties vprop2 (20 reals).
void visdir(FView<double> state, FView<double> vprop, FView<double> vprop2, const Tensor &sig, FView<double> g,
            FView<double> w, FView<double> w2, FView<double> w3, double t1, double t2, double &hp, int32_t law,
            int32_t icrit, int32_t mode);
// Return mapping of the criterion KPROP(3); mode 3 gives the gradients DF
// and DG at SIG.
void rmpcri(const Tensor &sig, Tensor &eps, Tensor &df, Tensor &dg, Mat9 &ddf, FView<double> state, double &r,
            FView<double> vprop, double &f, double &k, double &dlam, double &hp, FView<int32_t> kprop, int32_t sel,
            int32_t mode);
// The number of real parameters of criterion or sub-law `law`.
int32_t jmcci(int32_t law);
// Prints viscosity or damage law `law` with its parameters first to last of
// the group's reals.
void impnl(int32_t law, int32_t first, int32_t last, FView<double> vprop);
// The implicit update of the law at one point (stress t, tensors t0 and t2,
// strain e, four internal variables, in place) and its explicit corrector.
void retmat(FView<double> reals, FView<int32_t> integers, Tensor &t, Tensor &t0, const Tensor &e, Tensor &t2,
            double &v1, double &v2, double &v3, double &v4, int32_t ndim, int32_t mode, int32_t &flag);
void cplasd(Tensor &t, Tensor &t0, Tensor &t2, const Tensor &e, FView<double> reals, FView<int32_t> integers,
            double &v1, double &v2, double &v3, double &v4, int32_t ndim, int32_t mode);

} // namespace voran
