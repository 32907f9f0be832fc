// Node ordering of module MECR: the measures of a numbering (bandwidth and
// node-level profile), King's front-minimising numbering and the passes of
// local moves that improve it; and the renumbering of the remeshed model
// that uses them.  The measures count one degree of freedom per node.
//
// Arrays are 1-based views owned by the caller.  A mesh is NNT nodes and
// NELT elements, connectivity KNTE with pointers KPNTE (an entry 0 is an
// empty slot; an entry above NNT is passed over like one); KNI / KPNI its
// inverse connectivity (fe/mesh_queries.hpp).  NUM(n) is the number of node
// n, ORD(p) the node at position p, WA(n) and WB(n) its backward and
// forward widths, diagonal included.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// WA, WB, MAXB (largest WA) and SURF (sum of WA) of the numbering NUM.
void bande(int32_t nnt, int32_t nelt, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> num, FView<int32_t> wa,
           FView<int32_t> wb, int32_t &maxb, int64_t &surf);

// The distinct neighbours of NODE (NODE itself left out) in LIST(1..N), in
// the order of its elements and of their nodes, each element read up to its
// first 0 entry.  mark(1..NNT) is work kept by the caller across calls:
// mark(b) = NODE records that b is listed already (start it at 0; a call
// for another node needs no clearing).
void calnnc(int32_t node, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> list, int32_t &n,
            FView<int32_t> kni, FView<int32_t> kpni, int32_t nnt, FView<int32_t> mark);

// Moves into the front (NUM = UNNUM + 1) the listed nodes whose NUM is
// UNNUM, and adds their number to COUNT.
void adj(int32_t unnum, FView<int32_t> num, int32_t n, FView<int32_t> list, int32_t &count);

// COUNT = the number of listed nodes m with NUM(m) = VALUE.
void nbadj(int32_t value, int32_t n, FView<int32_t> list, FView<int32_t> num, int32_t &count);

// King's numbering from START into NUM (1..NNT, a permutation): the front
// node whose neighbours hold the fewest nodes not yet met goes next, the
// one longest in the front on equal counts, the lowest node number on a
// full tie.  When the front empties with nodes of elements left, it starts
// again from the unnumbered node with the fewest elements (the lowest
// number on ties); the nodes of no element take the last numbers in
// increasing order.  list(1..NNT) is work.
void king(int32_t nnt, int32_t nelt, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kni, FView<int32_t> kpni,
          int32_t start, FView<int32_t> list, FView<int32_t> num);

// The width above which the passes move a node: MAXB x 0.3 in single
// precision, truncated.
int32_t pass_limit(int32_t maxb);

// One improvement pass, forward (omeli) and backward (ameli), of the
// permutation NUM from the widths WA, WB of bande; ORD is work.
void omeli(int32_t nnt, int32_t maxb, FView<int32_t> num, FView<int32_t> wa, FView<int32_t> wb, FView<int32_t> ord);
void ameli(int32_t nnt, int32_t maxb, FView<int32_t> num, FView<int32_t> wa, FView<int32_t> wb, FView<int32_t> ord);

// The whole ordering into NUM: the inverse connectivity into KNI / KPNI,
// King's numbering from the node with the fewest elements, then (IOPT not
// 2) at most 100 cycles of both passes until MAXB and SURF have stayed
// the same over five cycles.  Returns the number of cycles run.
int32_t optinu(int32_t nnt, int32_t nelt, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kni,
               FView<int32_t> kpni, FView<int32_t> wa, FView<int32_t> wb, FView<int32_t> ord, FView<int32_t> num,
               int32_t iopt);

// The renumbering of the remeshed model, in place: a mesh of linear
// elements is ordered whole; a mesh with mid-side nodes has its vertices
// ordered first and each mid-side node slotted in after the lowest vertex of
// the last element (by smallest node number) that holds it.  Applies the
// numbering to KNTE and to both coordinate blocks VCORG and VTMP (NDIM from
// codl), prints the measures before and after when MEXE > 1 and returns the
// final MAXB and SURF; NUM is left in w1.  w1..w5 are integer work vectors
// of NNT (w2..w5 also of NELT + 1) entries, key a real one of NELT; KNTS /
// KPNTS work room for a copy of the connectivity.
void exrenu(FView<int32_t> knte, FView<int32_t> kpnte, int32_t nnt, int32_t nelt, FView<int32_t> kni,
            FView<int32_t> kpni, FView<int32_t> w1, FView<int32_t> w2, FView<int32_t> w3, int32_t &maxb, int64_t &surf,
            FView<int32_t> w4, FView<int32_t> w5, FView<float> key, FView<double> vcorg, FView<double> vtmp,
            FView<std::string> ktype, FView<int32_t> knts, FView<int32_t> kpnts);

// 1 when the mesh has mid-side nodes and no element of a type that begins
// with RL or SP or is exactly RG, else 0.
int32_t inimil(FView<std::string> ktype, int32_t nelt);

// The vertex / mid-side flag of every node (1 vertex, 2 mid-side: nodes of
// no element are vertices; a later element overwrites an earlier one) and
// the vertex-only connectivity in KNTS / KPNTS.  IERR = 1 for a shape
// outside the table.
void sommet(FView<int32_t> knte, FView<int32_t> kpnte, int32_t nelt, int32_t nnt, FView<int32_t> flag,
            FView<std::string> ktype, FView<int32_t> knts, FView<int32_t> kpnts, int32_t &ierr);

// Vertex-first renumbering: the vertices take 1..NS and the mid-side
// nodes NS + 1..NNT, each in its old order (NUMV), applied to the mesh, the
// coordinates and KNTS; LISTNEW, VLIST, MLIST are work.
void numsom(FView<int32_t> knte, FView<int32_t> kpnte, int32_t nelt, int32_t nnt, FView<int32_t> listnew,
            FView<int32_t> vlist, FView<int32_t> mlist, FView<int32_t> numv, int32_t &ns, FView<double> vcorg,
            FView<double> vtmp, FView<std::string> ktype, FView<int32_t> knts, FView<int32_t> kpnts, int32_t &ierr);

// RANK(e) = the position of element e when the elements are sorted by
// their smallest node number NUM (equal keys in element order); w1, w2, w3
// work (NELT, NELT + 1, NELT entries), KEY the sort keys.
void ordnum(FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> rank, FView<int32_t> num, FView<int32_t> w1,
            FView<int32_t> w2, FView<int32_t> w3, FView<float> key, int32_t nelt);

// Slots the mid-side nodes NS + 1..NNT into the vertex numbering NUM(1..NS):
// each goes right after the lowest vertex of the last element (by RANK)
// that holds it, the vertices above moving up.  KNI / KPNI receive the
// inverse connectivity of the mesh; work(1..NELT).  IERR = -1 for a shape
// outside the table, else the number of mid-side nodes left unplaced.
void renpmi(FView<int32_t> knte, FView<int32_t> kpnte, int32_t nelt, FView<int32_t> num, int32_t nnt, int32_t ns,
            FView<int32_t> rank, FView<int32_t> kni, FView<int32_t> kpni, FView<int32_t> work, FView<std::string> ktype,
            int32_t &ierr);

// Applies the numbering NUM to the connectivity (entries 0 stay 0) and to
// the coordinates VCORG (NDIM from codl), through VTMP, which ends equal.
void actunu(FView<double> vcorg, FView<double> vtmp, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> num,
            int32_t nnt, int32_t nelt);

} // namespace voran
