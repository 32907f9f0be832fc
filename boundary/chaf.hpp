// Sub-module CHAF of module EQUA: the values prescribed on the secondary
// unknowns (tractions or fluxes) of the element-node slots, and their local
// frames.  blchaf reads the header and prepares the model arrays and the
// work areas; exchaf reads the option lines, numbers the secondary unknowns,
// appends the condition set to the fchaf unit and prints the report.
//
// Options: SOL concentrated values (solchf); PUR, PNU, CUR, CNU, FOS, FLU,
// FNU distributed values (prchaf, kind codes 1, 2, 3, 4, 7, 8, 9); REP
// changes of frame (chred).  Every option only marks unknowns in KCLS (1:
// prescribed in this CHAF) with their values in VCLS; REP fills the frame
// entries of model::krepn and model::vrepv that follow the node frames.
//
// The listing of this sub-module is in French.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// The work areas of one CHAF, allocated by blchaf and released when it
// returns or stops.
struct ChafWork {
    FArray<int32_t> itrav; // node lists, face tables, frame indices: max(NELT + NNT, nddt), enlarged by an option
                           // whose data need more
    FArray<double> vtrav;  // values read by the options: nddt, enlarged likewise
    FArray<double> vcoef;  // NDIM x NNEL: coordinates of the nodes of one face
    FArray<double> vfef;   // nodal vectors of one face (ndl per node)
    FArray<double> vdnf;   // NNEL x NNEL x (NDIM - 1): face derivatives at the face nodes
    FArray<double> vdfe;   // nodal input values of one face (ndl per node)
    FArray<int32_t> kcls;  // nddt: 1 where prescribed; after the numbering, the prescribed list
    FArray<double> vcls;   // nddt: the prescribed values by unknown number
};

void blchaf();
void exchaf(FView<int32_t> kdldc, FView<int32_t> kdeq, FView<double> vcoef, FView<double> vfef, FView<double> vdnf,
            FView<double> vdfe, FArray<int32_t> &itrav, FArray<double> &vtrav, FView<int32_t> kcls,
            FView<double> vcls);

// Option SOL: values per node and local unknown index, in every slot of
// the node, or unknown numbers and values from a binary file.  The options
// enlarge the work areas itrav and vtrav to what their data need.
void solchf(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FView<int32_t> kdldc, FArray<int32_t> &itrav,
            FArray<double> &vtrav, FView<int32_t> kcls, FView<double> vcls);
// The distributed options (kind codes 1, 2, 3, 4, 7, 8, 9): faces matched
// to the boundary elements whose nodes they list, values turned into nodal
// vectors by assprf.
void prchaf(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FView<int32_t> kdldc,
            FArray<int32_t> &itrav, FArray<double> &vtrav, FView<double> vcoef, FView<double> vfef,
            FView<double> vdnf, FView<double> vdfe, FArray<std::string> &ktype, FView<int32_t> kcls,
            FView<double> vcls, int32_t kind);
// Places the nodal vectors of the NELP faces of the face table ktab (NNELP
// node numbers then the element of each face) from the values vq.
void assprf(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FView<int32_t> kdldc,
            FView<int32_t> ktab, FView<double> vcoef, FView<double> vfef, FView<double> vdnf, FView<double> vdfe,
            FView<double> vq, FArray<std::string> &ktype, FView<int32_t> kcls, FView<double> vcls);
// The derivatives of the face shape functions at the face nodes: column i
// (NNF x (NDIM - 1) reals, pairs in 3D) for node i.  A face of another
// size stops.
void intn(FView<double> c, int32_t ndim, int32_t nnf);
// The nodal vectors b (ndl per node) of a face from its coordinates x, the
// derivative table c and the input values d: the pressure along the unit
// normal, the shear along the unit tangent (2D), the other kinds copied.
void pref2d(FView<double> b, FView<double> x, FView<double> c, FView<double> d, int32_t nnf, int32_t kind, int32_t ndl);
void pref3d(FView<double> b, FView<double> x, FView<double> c, FView<double> d, int32_t nnf, int32_t kind, int32_t ndl);
// Option REP: frames of the slots of the boundary elements that the faces
// repeat; krepn and vrepv are the entries after the node frames.
void chred(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &itrav, FArray<double> &vtrav,
           FArray<std::string> &ktype, FView<int32_t> krepn, FView<double> vrepv);

// Numbering of unknowns by prescription flags (module EQUA): mode 2 numbers
// the nddt secondary unknowns, fills model::vdimp from NDLT + 1, sets chaf
// words 1 to 3 and turns flags(1 to chaf word 1) into the prescribed list;
// mode 1 the NDLT primal unknowns and record cond (boundary/equa.cpp).
void calkeq(FView<int32_t> flags, FView<double> values, FView<double> vdimp, FView<int32_t> numbers, int32_t mode);

namespace chaf_m {

// The numbering that exchaf calls: calkeq when null (tests put a stand-in
// here until module EQUA's numbering is built).
using Numbering = void (*)(FView<int32_t> flags, FView<double> values, FView<double> vdimp, FView<int32_t> numbers,
                           int32_t mode);
inline Numbering numbering = nullptr;

// Data items that match no slot or element in the current CHAF (nodes of
// SOL, faces of the distributed options): each is warned about on the
// listing and counted in the summary.
inline int32_t ignored = 0;

// Refuses a count or index of the data of option `option` ("SOL", "PUR",
// ...): prints " Module CHAF , option <option> : <what> =" with the value
// and the reason, and stops the run at once (status 9999).
[[noreturn]] void refuse(std::string_view option, std::string_view what, int64_t value, std::string_view reason);

// The slots of every node, in slot order (element order, then connectivity
// order): the slots of node n are slots(start(n)) .. slots(start(n + 1) - 1);
// element(j) is the element of slot j.  Node numbers outside 1 to NNT have
// no slots.
struct NodeSlots {
    FArray<int32_t> start;   // NNT + 1
    FArray<int32_t> slots;   // ndt
    FArray<int32_t> element; // ndt
};
NodeSlots node_slots(FArray<int32_t> &knte, FArray<int32_t> &kpnte);

// The work area a with at least n entries: enlarged, its values not kept,
// when an option's data need more than it holds (the options fill it anew).
template <class T> void make_room(FArray<T> &a, int64_t n) {
    if (n <= a.size()) return;
    a.deallocate();
    a.allocate(n);
}

// The option's keyword for the messages, by kind code.
std::string_view kind_keyword(int32_t kind);

// The face table of the listing: three faces per line, each as its ordinal
// and its nnelp node numbers (face f at table(( f - 1) stride + 1)).
void print_face_table(FView<int32_t> table, int32_t nelp, int32_t nnelp, int32_t stride);

} // namespace chaf_m

} // namespace voran
