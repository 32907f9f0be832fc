// Element faces and boundary nodes: the faces of an element from its type
// name, the faces through one node and how many elements share each, the
// boundary (limit) nodes of the mesh, the limit-node record of the
// excavation loads and of the reaction option of the non-linear modules,
// and two small list helpers.
//
// A node is a boundary node when the elements around it do not all belong
// to one group, or when a face through it belongs to one element only.
#pragma once

#include "fe/group_queries.hpp"
#include "kernel/array.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// The faces of one element: at most 6 faces of at most 8 nodes (global
// numbers, 0 in the slots beyond a face's count).  A face holds the nodes on
// its border only: face-centre and body-centre nodes belong to no face.
struct ElementFaceTable {
    std::array<std::array<int32_t, 8>, 6> nodes{};
    std::array<int32_t, 6> count{};
};

// Faces of an element of a solid model (facloc) or of a plane model
// (faclo2) from its type name and its nslots connectivity entries; a type
// that no face table knows stops the run at once.
void facloc(std::string_view type, FView<int32_t> element_nodes, int32_t nslots, int32_t &nfac,
            ElementFaceTable &faces);
void faclo2(std::string_view type, FView<int32_t> element_nodes, int32_t nslots, int32_t &nfac,
            ElementFaceTable &faces);

// True when the non-zero nodes(1 .. n) all lie on one face (3D) or side (2D)
// of the element of type `type` and its nslots connectivity entries, as
// facloc and faclo2 give them (a quadrilateral face of a 27-node brick or an
// 18-node prism with its centre), a node given twice only where that face
// holds it twice; a type that no face table knows counts as one face of
// all its nodes, and the springs and relations have none.
bool nodes_on_a_face(std::string_view type, FView<int32_t> element_nodes, int32_t nslots, FView<int32_t> nodes,
                     int32_t n);

// 1 when na = nb and a(i) = b(i) for i = 1 .. na, else 0.
void trcomp(FView<int32_t> a, FView<int32_t> b, int32_t na, int32_t nb, int32_t &flag);

// Face occurrence table of one node: row j (rows(1 .. 10, j)) holds in
// column 1 how many elements have face j, in column 2 its node count, in
// columns 3 to 10 its nodes in ascending order; nbfac rows are in use.
constexpr int32_t kMaxFacesThroughNode = 200;
struct FaceOccurrences {
    int32_t nbfac = 0;
    FArray2<int32_t> rows{10, kMaxFacesThroughNode};
};

// Adds the faces of element ie through node n to the table (faclo2 in a
// plane model, facloc otherwise).  A 201st distinct face stops the run.
void listfe(std::string_view type, int32_t n, int32_t ie, FaceOccurrences &table, FArray<int32_t> &knte,
            const FArray<int32_t> &kpnte);

// The boundary nodes of the mesh, ascending, in ibord(1 .. nbord) (ibord has
// NNT entries; those after nbord are working flags).
void ndbord(FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const NodeElements &by_node,
            const FArray<int32_t> &kpgre, const FArray<std::string> &ktype, int32_t nnt, int32_t &nbord,
            FView<int32_t> ibord);

// The limit-node record (integers stored as the single-precision n + 0.1):
//   1 LEN, 2 NELB, then the NELB elements that hold a boundary node
//   (ascending), then for g = 1 .. NGRPE the position p(g) of its block;
//   the block of g: ngb(g), its ngb(g) boundary nodes (ascending), then
//   2 NDLN values per node for the record's users.
// mode 0 (sizing) builds by_node and returns len without writing vv; any
// other mode writes vv(1 .. len) but the per-node room, from the by_node of
// an earlier sizing call.
void ndslim(FView<double> vv, FArray<int32_t> &kpnte, FArray<int32_t> &knte, const FArray<std::string> &ktype,
            const FArray<int32_t> &kpgre, NodeElements &by_node, int64_t &len, int32_t mode);

// Integer n as the record stores it, and a stored value read back by
// truncation (-1 for a value that holds no integer of the record).
double limit_record_value(int64_t n);
int64_t limit_record_integer(double v);

// The distinct groups of the elements around node n, ascending, in
// groups(1 .. count); on entry count says how many entries to clear.
void grndbo(const FArray<int32_t> &kpgre, const NodeElements &by_node, FView<int32_t> groups, int32_t n,
            int32_t &count);

// Position of v in the ascending list(1 .. n) by bisection, 0 when absent.
void tstnbo(FView<int32_t> list, int32_t n, int32_t v, int32_t &position);

} // namespace voran
