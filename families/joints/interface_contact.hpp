// The interface points of the interface elements of family 6 (type names
// beginning "FD"): their contact states, initial states and stresses,
// normals and the geometry helpers around them, for the contact analyses
// (TACT, TCNL), the non-linear mechanics (DUVU), the probabilistic cracking
// module and the joint elements of family 16.
//
// Interface elements are numbered in element order (the e-th "FD" element).
// The e-th owns point slots (e - 1) P + 1 to e P of every per-point array,
// P = tact2 word 1 (3 in 2D, 9 in 3D), and stress values from (e - 1) x
// tact2 word 2 + 1 on, 2 NDIM per slot.  The state array ktac holds two
// copies of N = P x tact2 word 12 codes: copy 1 the working codes, copy 2
// the codes at the last settling.
#pragma once

#include "fe/group_queries.hpp"
#include "kernel/array.hpp"
#include "records/model.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// State codes JPROC of an interface point; a negative code -c is a point
// of code c that opens.  2, 5 to 8 and the negative codes are pending until
// regtac settles them.
namespace jproc {
inline constexpr int32_t open = 0;
inline constexpr int32_t contact = 1;            // bonded (sticking)
inline constexpr int32_t closing = 2;            // closes in the current sub-step
inline constexpr int32_t sliding = 3;            // in 2D with positive shear stress
inline constexpr int32_t sliding_back = 4;       // 2D, negative shear stress
inline constexpr int32_t starting_to_slide = 5;  // settles to 3
inline constexpr int32_t starting_back = 6;      // settles to 4
inline constexpr int32_t stopping = 7;           // from 3, settles to 1
inline constexpr int32_t stopping_back = 8;      // from 4, settles to 1
} // namespace jproc

// A point carries stresses unless it is open or closing.
inline bool stress_carrying(int32_t code) { return code != jproc::open && code != jproc::closing; }

bool is_interface(std::string_view type);

// The element state values (one per element, 0 for the others): for an
// interface element the decimal number whose digits are the codes of its
// `slots` points in copy 1 (point 1 the most significant, a negative code
// counted as 0).  Then, when `settle` is not 0, the pending codes of copy 1
// settle (negative to 0, 2 to 1, 5 to 3, 6 to 4 in both copies; 7 and 8 to
// 1 in copy 1 only).
void regtac(FView<int32_t> ktac, int32_t slots, int32_t nfd, FView<double> values, const FArray<std::string> &ktype,
            int32_t settle);

// Both copies of ktac from the initial state ITAC of each interface group
// (0 open, 1 bonded, 2 sliding; bonded is sliding under law 3); the faces
// of elements that start closed must coincide (aplat).
void initac(const FArray<double> &vcorg, const FArray<int32_t> &kpnte, FArray<int32_t> &knte,
            const FArray<std::string> &ktype, const FArray<int32_t> &kpgre, FView<int32_t> ktac,
            const FArray<int32_t> &kprop);

// Returns when the node pairs of element ie (node numbers `nodes`) coincide
// within a summed gap of 1e-5; otherwise stops with message 429.
void aplat(FView<int32_t> nodes, const FArray<std::string> &ktype, const FArray<double> &vcorg, const Codl &codl_record,
           int32_t ie);

// tact1 word 3 = coefficient x the mean extent of the box of the interface
// nodes (0 without interface element).
void epais(const FArray<int32_t> &kpnte, const FArray<int32_t> &knte, const FArray<std::string> &ktype,
           const FArray<double> &vcorg, double coefficient);

// The local stresses of the npi points of one interface element (2 NDIM
// values each, into `out`, which the caller clears) from its nodal values
// (per node the 2 NDIM stresses xx, yy, xy, zz or xx, yy, zz, xy, yz, xz),
// interpolated with the shape values of the points (nnode per point) and
// projected on the frames of their normals (NDIM per point).
void interface_point_stresses(FView<double> nodal, FView<double> shapes, int32_t npi, int32_t nnode,
                              FView<double> normals, FView<double> out);

// The initial normal and shear stresses of the interface points, from the
// element values vcoel (cont word 1 per element; per node the 2 NDIM
// stresses xx, yy, xy, zz or xx, yy, zz, xy, yz, xz) interpolated to the
// points and projected on their frames, into `target` (tact2 word 2 values
// per interface element); only elements with a stress-carrying point get
// any.  The integration data come from levint (table kinte, its unit and
// record length), the normals from `normals`, `stride` reals per element.
void conini(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FArray<int32_t> &kprop, FView<int32_t> kinte, int32_t unit, int32_t lrec, FView<double> vint,
            FView<double> normals, int32_t stride, FView<double> vcoel, FView<double> vcone, FView<int32_t> ktac,
            FView<double> target);

// The integration points NPI of interface element ie (word 2 of its pair in
// kinte); an element with more points than NPC (tact2 word 1), or than the
// nine state words of tact2, is refused naming it and `routine`.
int32_t interface_point_count(FView<int32_t> kinte, int32_t ie, const std::string &type, std::string_view routine);

// The forces the interface elements carry to the prescribed degrees of
// freedom of their nodes, those of their total point stresses `vsig` (tact2
// word 2 values per interface element, 2 NDIM per point, weighted as their
// stiffness), in the axes of the nodes' frames, taken off the load `f`
// (NDLT, by degree of freedom) there.  An interface element answers the
// reactions' code 6 with no force, so that reac and soreac, handed f so
// lessened, count them.  `normals` holds the point normals, `stride` reals
// per element (NDIM per point); vcore, kloce, vfe and vint are element work
// arrays; the point counts are checked by interface_point_count.
void interface_support_forces(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte,
                              FArray<std::string> &ktype, FArray<int32_t> &kpgre, FArray<int32_t> &kprop,
                              FArray<double> &vprop, FArray<int32_t> &kdlnc, FArray<int32_t> &kneq,
                              FView<int32_t> kinte, FArray<int32_t> &krepn, FArray<double> &vrepv,
                              FView<double> normals, int64_t stride, FView<double> vsig, FView<double> vcore,
                              FView<int32_t> kloce, FView<double> vfe, FView<double> vint, FView<double> f,
                              std::string_view routine);

// The unit normals of the points of every interface element into its block
// of `normals` (nbloc reals per element, NDIM per point, the point count
// word 2 of the element's pair in kinte), checking that each element is
// numbered consistently with the solids on its faces: an element numbered
// the other way round is renumbered in knte, for the rest of the run; one
// that stays inconsistent stops the run.  Neighbouring FDQ6 and FDH16
// points that share a node pair get one averaged normal when their normals
// are less than about 1 degree apart.  calnor is DUVU's entry, reptac that
// of TACT, TCNL and PROB; they differ only in their stop texts.
void calnor(FArray<int32_t> &knte, FArray<int32_t> &kpnte, const FArray<std::string> &ktype, FView<int32_t> kinte,
            const FArray<double> &vcorg, FView<double> vcore, FView<double> normals, int32_t nbloc);
void reptac(FArray<int32_t> &knte, FArray<int32_t> &kpnte, const FArray<std::string> &ktype, FView<int32_t> kinte,
            const FArray<double> &vcorg, FView<double> vcore, FView<double> normals, int32_t nbloc);

// The centre of gravity of element ie's nodes (z = 0 in 2D); empty slots
// are left out.
void cgrav(int32_t ie, double &xg, double &yg, double &zg, const FArray<int32_t> &kpnte, const FArray<int32_t> &knte,
           const FArray<double> &vcorg, const Codl &codl_record);

// ifound = the first solid element (none of the prefixes EJ, FD, PB, BB,
// CO, CM) that holds the nodes n1, n2 and n3 (n3 = 0: any), -1 when none;
// only the elements of n1 in `index` (node_elements) are tried.
void trvfmb(int32_t n1, int32_t n2, int32_t n3, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte,
            const FArray<std::string> &ktype, int32_t &ifound, const NodeElements &index);

} // namespace voran
