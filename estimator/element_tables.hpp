// The vertex and edge tables of the element types, selected by the shape
// code in the 8-character type name.  Node numbers are local: positions
// (from 1) in the element's own node list.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// count and sommets(1 .. count): the vertices of type `type` in a space of
// dimension ndim.  `capacite` is the room the caller gives (8 hold every
// answer); an array shorter than the answer is enlarged.  described is 1,
// or 0 for the types without tables (names beginning "RL", "SP" or "FS"
// whose shape code matches no other row), whose outputs are left
// untouched.  A type outside the tables (a ten-node triangle among them,
// code T10 with ndim 2) stops the run.
void sommel(std::string_view type, int32_t ndim, FArray<int32_t> &sommets, int32_t &count, int32_t capacite,
            int32_t &described);

// count edges: pointeurs(1 .. count + 1) (first 1) into noeuds, the local
// nodes of each edge, end vertices first, then the mid-edge node if any.
// The capacities (12 edges of 3 nodes hold every answer) and described as
// for sommel.
void aretel(std::string_view type, int32_t ndim, FArray<int32_t> &noeuds, FArray<int32_t> &pointeurs,
            int32_t &count, int32_t capacite_aretes, int32_t capacite_noeuds, int32_t &described);

// count faces of a solid element of type `type` and nn nodes:
// pointeurs(1 .. count + 1) (first 1) into noeuds, the local nodes on the
// border of each face (the model's face table; face-centre nodes are on no
// face).  A type of no solid face table stops the run.
void facel(std::string_view type, int32_t nn, FArray<int32_t> &noeuds, FArray<int32_t> &pointeurs, int32_t &count);

} // namespace voran
