// The temperature and humidity transfer files (".prtx", ".hrel"): the nodal
// history of a heat or diffusion run, with the geometry of its diffusion
// elements, handed to later runs.  Sequential unformatted, big-endian, each
// record framed by its length; 4-byte integers, 8-byte reals:
//   1  NNT, NPAS1 - 1, NPAS1, NPASL, NPASL - 1
//   2  EPS, 1e-8 x the largest side of the nodes' bounding box
//   3  NEL, the elements of types "DB..." and "DT..."
//   4  per such element its node count m, each followed by
//   5  m records: the node number, then NDIM coordinates
//   6  per stored step k = 0 .. NPASL - 1: k
//   7  its time
//   8  n (= NNT of the writer)
//   9  n nodal values
//   10 n hydration degrees, only in a file written by DEVO
// Times and values come from the 4-byte direct-access results file.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// The file name of a kind (1 ".prtx", 2 ".hrel"): study "_" model, each
// without trailing blanks, and the extension, cut to 48 characters.
std::string transfer_file_name(int32_t mode);

// EPS of record 2.
double caleps(FView<double> vcorg, int32_t nnt, int32_t ndim);

// Records 1 and 2.
void soptx1(double eps, int32_t nnt, int32_t npas1m, int32_t npas1, int32_t npasl, int32_t npaslm, int32_t unit);

// On istep 0 records 3 to 5, then records 6 to 9 of step istep with n values
// of val, and record 10 (n values of hyd) when the running module is DEVO.
void soptx2(FView<double> vcorg, const FArray<std::string> &ktype, FView<int32_t> kpnte, FView<int32_t> knte,
            double time, FView<double> val, FView<double> hyd, int32_t istep, int32_t n, int32_t nelt, int32_t ndim,
            int32_t unit);

// Writes the transfer file of the run (mode 1 ".prtx", 2 ".hrel") from the
// run's own direct-access results file.  buf: room for one dataset of
// 4-byte reals (at least NNT); vteta .. vdalph: NNT reals; ktrav: NNT
// integers; vaux2: 2 NNT reals.  All are work space.
void protex(FView<double> vcorg, FView<int32_t> knte, FView<int32_t> kpnte, const FArray<std::string> &ktype,
            FView<int32_t> kpgre, FView<float> buf, FView<double> vteta, FView<double> vdteta, FView<double> valph,
            FView<double> vdalph, FView<int32_t> ktrav, FView<double> vaux2, int32_t npas1, int32_t mode);

// Step istep of a direct-access results file on unit: its time, its
// "Temperature" (or, in a file of VIZU, "Potential" or "Hydraulic Head")
// into w1 and its "Hydration degree" (file of DEVO) into w2, both cleared
// first, node by node; then, with istepi >= 1, the increments vdteta =
// w1 - vteta and vdalph = w2 - valph; then vteta = w1 and valph = w2.
// next 0 searches from the first record, else from the step found by the
// previous call, whose position and module keyword are kept.  nset: the
// result sets found by the search.
void rdtexo(FView<float> buf, double &time, FView<double> vteta, FView<double> vdteta, FView<double> valph,
            FView<double> vdalph, FView<double> w1, FView<double> w2, FView<int32_t> knte, FView<int32_t> kpnte,
            FView<int32_t> kpgre, FView<int32_t> ktrav, int32_t next, int32_t istepi, int32_t istep, int32_t unit,
            int32_t &nset);

// The reader of the mechanical modules.  ifirst 0: rewinds, reads the head
// and skips the geometry; returns NPASL (kept for the next calls).  Else
// reads forward from step record ipos (1 the first) to step istep and maps
// its values through kpoin into vteta (and, but in ALKA and RGIB, valph),
// with the increments when incr > 0; ipos then names the record after it.
// ALKA and RGIB read a file with the hydration records of DEVO or without
// them (of VIZU), and drop those records.  A step already passed is not found: only TIME changes (the last step read).
void rdprtx(FView<double> w, double &time, FView<double> vteta, FView<double> vdteta, FView<double> valph,
            FView<double> vdalph, int32_t &ipos, int32_t incr, int32_t istep, int32_t unit, int32_t &npasl,
            FView<int32_t> kpoin, int32_t ifirst);

// The reader of VIZU: from the start of a DEVO file at every call, step
// istep into vteta, valph and their increments; vdalph is the rate of the
// hydration degree between the caller's time on entry and the step after
// the wanted one (the wanted one at the last step), 0 over no time.
void rdthex(FView<double> w, double &time, FView<double> vteta, FView<double> vdteta, FView<double> valph,
            FView<double> vdalph, FView<int32_t> kpoin, int32_t istep, int32_t unit, int32_t &npasl);

// The readers of PROB.  lethxz: the step at the current position (the first
// after tabcor) into v1 (and v2 with mode 2), then back to the first step
// record.  lethxo: reads at most ito - ifrom + 1 steps forward looking for
// step istep - 1, into v1 and its increment dv1 (mode 2: v2, dv2 too).
void lethxz(FView<int32_t> kpoin, FView<double> w, FView<double> v1, FView<double> v2, int32_t unit, int32_t mode);
void lethxo(FView<int32_t> kpoin, FView<double> w, FView<double> v1, FView<double> dv1, FView<double> v2,
            FView<double> dv2, int32_t istep, int32_t ifrom, int32_t ito, int32_t unit, int32_t mode);

// The readers' common pieces, also used by the node map: the head of a
// transfer file (records 1 to 3, rewound first), the geometry skipped.
struct TransferHead {
    int32_t nnt = 0, npas1m = 0, npas1 = 0, npasl = 0, npaslm = 0;
    double eps = 0.0;
    int32_t nel = 0;
};
// The stop of a file whose structure is not the layout's: a line naming
// the file and the step (its head when step < 0), then message 312.
[[noreturn]] void inconsistent_file(const char *routine, int32_t unit, int32_t step);
TransferHead read_transfer_head(const char *routine, int32_t unit);
void skip_transfer_geometry(const char *routine, int32_t unit, int32_t nel);

// The thermal history of a mechanical module from a results file of an
// earlier run: the file named on the next data line is opened on `unit`,
// its stored result sets counted (their module keyword in `keyword`), and
// the computed, stored and demanded step counts printed.  Returns the count.
int32_t open_thermal_results(int32_t &unit, int32_t npas1, std::string &keyword);
// Prints the three step counts of a thermal history.
void print_thermal_step_counts(int32_t computed, int32_t stored, int32_t npas1);
// The stop of a thermal history whose stored steps are not the module's
// steps (message 418 of the option reader LEMEXO).
[[noreturn]] void stop_on_step_count(int32_t npas1, int32_t npas2);

} // namespace voran
