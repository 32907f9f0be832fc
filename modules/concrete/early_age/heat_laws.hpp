// Heat-release laws of cement hydration (options ISO and QAB of DEVO, QAB of
// DTTH): the law table of records qab and cqab identified from a
// calorimetry test.  While the heat released Q lies in interval k of the
// table (QEXO(k) <= Q < QEXO(k + 1)) it grows at FQEXO(k) exp(-XK / (T +
// 273)); it stops at QMAX = QEXO(cqab + 1).
#pragma once

#include <cstdint>

namespace voran {

// Option ISO: an isothermal test (heat released against time at TISO),
// turned into the adiabatic test it implies, then identified.
void esiso();
// Option QAB: a quasi-adiabatic test (sample and outside temperatures
// against time, with the heat losses of the set-up), identified.
void esqab();
// QEXO(1..cqab + 1): the heat released at the test points from the
// temperature rises and the losses of the set-up.  A heat that would
// decrease stops the run (104).
void adia();
// The heat balance of the test over one interval, in n explicit Euler
// sub-steps of length h from heat q0 and sample temperature t0, rate r and
// an outside temperature linear from te0 to te1: q and t at the end.
void qtexo(double q0, double &q, double r, double t0, double &t, double te0, double te1, double h, int32_t n);

namespace heat_law {
// Words of record qab: TE, QEXO, FQEXO, TIME and TEMP of point (or
// interval) i, 1 to 100.
double &te(int32_t i);
double &qexo(int32_t i);
double &fqexo(int32_t i);
double &time(int32_t i);
double &temp(int32_t i);
} // namespace heat_law

} // namespace voran
