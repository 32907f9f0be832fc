// The stored temperature and humidity histories of the swelling modules ALKA
// and RGIB: the amplitude of the internal sulfate reaction integrated once
// over DEVO results files (option TXO: rtpote with rntexo) or DEVO transfer
// files (option PTX: rtpotx with rdtmpx), and the nodal humidities of a
// step from a humidity transfer file (option HDQ: rdhum).
//
// The amplitude is the trapezoid rule in time of
//   AMP exp(-EA / (RGP (T - TSEUIL)))
// node by node (T at most TSEUIL counts as TSEUIL + 0.0001), added into
// tpote; the four reals are VPROP(IDXCH - 3 .. IDXCH) of the node's group.
// A node takes the data of the first element of model 107 (type MB or MT)
// that holds it; a node of no such element gets nothing.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// Option TXO: for each of the icoul files of caltex (units in words 1..10,
// NPASTX in 11..20), the pairs of its first NPASTX stored sets.  ksre is
// not used; ktrav (NNT integers) is rannbg's work; ktrv1, tglob, tglobs
// are work fields (NNT entries) that end holding the last pair.
void rtpote(FView<double> vprop, FView<double> tpote, FView<int32_t> kprop, int32_t icoul, FView<int32_t> ksre,
            FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kpgre, FView<int32_t> ktrav, int32_t &unit,
            FView<int32_t> ktrv1, FView<double> tglob, FView<double> tglobs);

// Option PTX: the node map kpoin1 from the geometry of the first file, then
// the pairs of the first NPASTX stored steps of each file.  vauxv receives
// one values record of a file and is enlarged to the file's node count when
// it is shorter; ktrav: NELT integers of work for tabcor.
void rtpotx(FView<double> vcorg, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kpgre,
            const FArray<std::string> &ktype, FView<int32_t> kprop, FView<double> vprop, FView<double> tpote,
            int32_t icoul, FView<int32_t> ksre, FView<int32_t> ktrav, FView<int32_t> ktrv1, FView<double> tglob,
            FView<double> tglobs, FArray<double> &vauxv, FView<int32_t> kpoin1, int32_t &unit);

// The nodal temperatures of result set `step` (counted from 0) of a DEVO
// results file on unit: time out; values: the nodes of the blocks read are
// set, the others keep theirs; count: the values of the last block read.
// first 0 searches from the file's start, else from where the last search
// stopped.  work: NNT integers.  A file of another module, or a set without
// temperatures, stops the run (9999); a block that does not hold one value
// per node of its group in this model stops it too (1001).
void rntexo(double &time, FView<double> values, int32_t step, int32_t unit, int32_t &count, FView<int32_t> knte,
            FView<int32_t> kpnte, FView<int32_t> kpgre, FView<int32_t> work, int32_t first);

// A DEVO transfer file on unit.  mode 0: rewinds, reads the head (its node
// count NNT1 is kept), stops with message 417 when the file stores fewer
// steps than `requested`, skips the geometry.  Other modes: the next stored
// step, its time and its temperatures through kpoin into values (NNT, the
// nodes of no counterpart 0); its hydration degrees are read and dropped.
// work is enlarged to NNT1 reals when shorter.  A record that does not hold
// what the layout puts there stops the run naming the file (1001).
void rdtmpx(double &time, FArray<double> &work, FView<double> values, int32_t requested, int32_t unit,
            FView<int32_t> kpoin, int32_t mode);

// Module step `step` of a humidity file on unit: vhum the humidities of
// stored step `step`, dvhum their increments since stored step step - 1
// (step 0: dvhum = vhum), through kpoin2 (nodes of no counterpart 0).  The
// file is read forward from where the last call left it, the values of the
// previous step kept; it is read again from its start only when the unit
// was moved meanwhile or an earlier step is asked.  A step not below the
// file's number of time values stops with message 417; a record that does
// not hold what is read (a DEVO file) stops naming the file (1001).  work
// is enlarged to the file's node count when shorter.
void rdhum(FView<double> vhum, FView<double> dvhum, int32_t step, int32_t unit, FView<int32_t> kpoin2,
           FArray<double> &work);

// The humidities of the stored steps 0 to `last` of the humidity file on
// unit (those the file holds), before any step: a relative humidity outside
// [0, 1] is refused naming the file, the step, the node of the file's mesh
// and the range (1001).  The next rdhum reads the file from its start.
void check_humidities(int32_t unit, int32_t last);

} // namespace voran
