// The pieces of a plane model of module PROB that the interface pair states
// leave free to move as rigid bodies (a mechanism of the matrix), found
// before a factorisation and tied back by closing open pairs.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace voran {

// Groups the nodes of the plane model (NDIM 2, FDQ6 interfaces of three
// points) into pieces: the nodes of a solid element together, those of an
// element of another kind together, and the two faces of an interface
// whose pairs alone tie them firmly (rank 3 of their rows).  A piece is
// loose when it holds a solid, no prescribed degree of freedom (kneq < 0
// through kdlnc) and no element of another kind, and the pairs that tie it
// to the rest (ktac, current half; vpte the normals of the points) leave
// one of its rigid motions (ux, uy, rotation; the axial translation alone
// in axisymmetry) free, the free pieces ranked together so that pieces
// held only by one another are found too.  Each loose piece gets the open pairs of one interface on
// its border put in state 2, one whose other side is held when there is
// one, else the last in element order; a piece whose border has no open
// pair gets the sliding pairs (3, 4) of one interface so, chosen the same
// way, each listed in `sliding` with the state it slid in (the matrix
// holds its normal stiffness: the caller takes that out before the pair
// comes back whole).  The passes go on until no loose piece can be tied.
// Every loose piece tied is reported "IE EST LIBRE !" with its lowest
// solid element; those elements are returned.  Nothing is changed when no
// piece is loose.
struct SlidingTie {
    int64_t pair = 0;  // its entry in ktac
    int32_t state = 0; // 3 or 4
};
std::vector<int32_t> prob_loose_pieces(FView<std::string> ktype, FView<int32_t> knte, FView<int32_t> kpnte,
                                       FView<int32_t> kpgre, FView<int32_t> kprop, FView<double> vprop,
                                       FView<int32_t> kinte, FView<int32_t> kdlnc, FView<int32_t> kneq,
                                       FView<double> vcorg, FView<double> vpte, FView<int32_t> ktac,
                                       std::vector<SlidingTie> &sliding);

} // namespace voran
