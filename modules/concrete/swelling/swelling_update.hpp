// The reaction advance of a step of the swelling modules ALKA and RGIB at
// the nodes (davnod) and at the integration points, with the isotropic
// initial-stress increments that thermal expansion, chemical swelling and,
// in RGIB, drying shrinkage cause where they are prevented (cvalka, cvrgib).
//
// Only elements of type MB or MT in groups of material model 107 swell;
// the other groups keep their advances and get zero increments.  Stress
// components per point: 2D (xx, yy, xy, zz), 3D (xx, yy, zz, xy, yz, xz);
// temperatures in degrees Celsius (kelvin in the kinetics), humidities
// relative (1 saturated), times in the module's time unit.
#pragma once

#include "kernel/array.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"

#include <cstdint>
#include <string>

namespace voran {

// Nodal advances: vavan(1..NNT) := the end-of-step values vavan(NNT + n) of
// the last step, then vavan(NNT + n) := the advance at the end of this step
// (length dt) at temperature vteta(n) and humidity vhum(n), or 1.0 when
// `humidity` is not 1 (no humidity history).  Each node once, with the data of
// the first model-107 element that holds it.  ktrav: NNT flags; vdteta is
// not used.
void davnod(FView<int32_t> knte, FView<int32_t> kpnte, const FArray<std::string> &ktype, FView<int32_t> kpgre,
            FView<double> vteta, FView<double> vdteta, FView<double> vhum, FView<int32_t> kprop, FView<double> vprop,
            FView<int32_t> ktrav, FView<double> vavan, double dt, int32_t humidity);

// The element update of ALKA: point advances valpg (NPG x NELT), the point
// temperatures and advances in the element states vplas (pinl reals per
// element), and the initial-stress increments in the first table of vdcth
// (its first two tables of cont.nsig x NELT reals zeroed first).  vint: the
// integration work array; kinte: the element table of the integration-data
// file fint.  humidity 1: vhum, dvhum hold the step's humidities.  ini 1:
// the run started from a restart file (INI).  A negative advance or
// increment stops the run (9999).
void cvalka(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FView<double> valph, FView<double> valpg, FView<double> vdteta, FView<double> vteta, FView<double> vdalph,
            FView<double> vdcth, FArray<int32_t> &kprop, FView<double> vprop, FView<int32_t> kinte,
            FView<double> vint, const Cont &c, const Fint &f, FView<double> vplas, int32_t step, int32_t ini,
            double dt, FView<double> vhum, FView<double> dvhum, int32_t humidity);

// The element update of RGIB: as cvalka, with the amplitude of the sulfate
// reaction from tpote (IAAR 2, 3), the humidity coupling IHUM, drying
// shrinkage (IRET 2: in full at step 1 of a run that does not restart, ini
// 0, by the humidity's increments otherwise), reaction damage of the
// modulus (IENDO 2) and the anisotropy switch IANI.  tglob is not used.
void cvrgib(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FView<double> valph, FView<double> valpg, FView<double> vdteta, FView<double> vteta, FView<double> vdalph,
            FView<double> vdcth, FArray<int32_t> &kprop, FView<double> vprop, FView<int32_t> kinte,
            FView<double> vint, const Cont &c, const Fint &f, FView<double> vplas, int32_t step, int32_t ini,
            double dt, FView<double> vhum, FView<double> dvhum, int32_t humidity, FView<double> tpote,
            FView<double> tglob);

} // namespace voran
