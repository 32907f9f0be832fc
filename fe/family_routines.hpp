// The routines of the element families, reached only through the dispatch
// of model/family_dispatch.cpp (lecele, libele, impele).  A family routine of family
// NN is prelNN (group reader), elemNN (element routine) and imprNN (result
// printer); the reinforced-soil families 431 to 437 share prl43x and have
// elm43x, elm43p, elm435, elm437, imp43x, imp435, imp437.
//
// A routine of a family not built yet stops through family_routine_not_built,
// naming itself and the element type that asked for it.
#pragma once

#include "kernel/array.hpp"
#include "records/model.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// The argument list of a group reader (lecele's items less the family number).
struct GroupReaderCall {
    int32_t g = 0;                      // 1: group number
    FArray<int32_t> *knte = nullptr;    // 3: model::knte
    FArray<int32_t> *kpnte = nullptr;   // 4: model::kpnte
    FArray<std::string> *ktype = nullptr; // 5: model::ktype
    FArray<int32_t> *kpgre = nullptr;   // 6: model::kpgre
    FView<int32_t> kprop;               // 7: the group's NCG integer properties
    FView<double> vprop;                // 8: the group's NCM + NPREL real properties
    FArray<int32_t> *ktrav = nullptr;   // 9: elem_m::ktrav
};

// The 21 items of libele, in order.  The short form of some families (items
// 18 to 20 not used) and the twelve items of families 32 and 33 receive the
// same record and read only their items.
struct ElementCall {
    FView<int32_t> kprop;   // 1: the group's integer properties (NCG)
    FView<int32_t> nodes;   // 2: the element's node numbers
    FView<double> vprel;    // 3: the group's real properties from word 1 (NCM + NPREL)
    FView<double> vpree;    // 4: the group's real properties from word NCM + 1 (NPREL)
    FView<double> vcore;    // 5: the element's node coordinates, NDIM per node
    FView<int32_t> kloce;   // 6: equation numbers of the element's degrees of freedom
    FView<double> vdle;     // 7: degree-of-freedom values
    FView<double> vke;      // 8: element matrix
    FView<double> vfe;      // 9: element vector
    FView<double> vint;     // 10: integration-point data
    FView<double> vpts;     // 11: point values, cont(1) reals
    FView<double> vlong;    // 12: slice of a paged per-element state vector
    int32_t ie = 0;         // 13: element number
    int32_t inel = 0;       // 14: node count
    int32_t idle = 0;       // 15: degree-of-freedom count
    std::string type = std::string(8, ' '); // 16: type name
    int32_t npi = 0;        // 17: integration points
    int32_t nrep = 0;       // 18: nodes carrying a local frame (layout of record crep)
    FView<int32_t> krep;    // 19: their positions in the element
    FView<double> vrep;     // 20: their frame angles
    int32_t icod = 0;       // 21: element option code ICOD
};

// The 12 items of impele, in order.
struct PrinterCall {
    FView<double> vsig;     // 1: element values of all elements, cont(1) each
    FView<double> vnod;     // 2: nodal values work array, NNT x cont(2)
    FView<double> vlong;    // 3: buffer of a paged per-element vector
    int32_t nval = 0;       // 4: values per element in that vector (0: none)
    FView<int32_t> kcount;  // 5: per-node counter work array, NNT
    FArray<int32_t> *knte = nullptr;      // 6
    FArray<int32_t> *kpnte = nullptr;     // 7
    FArray<std::string> *ktype = nullptr; // 8
    FArray<int32_t> *kpgre = nullptr;     // 9
    FArray<int32_t> *kimrc = nullptr;     // 10: element print selection
    FView<int32_t> kprop;   // 11: the group's NCG integer properties
    int32_t g = 0;          // 12: group number
};

// The numbers of group c.g's elements into c.ktrav, in element order; their
// count.
int32_t list_group_elements(const GroupReaderCall &c);

// Stop of a family routine not built yet: names the routine and the element
// type (status 9999).
[[noreturn]] void family_routine_not_built(std::string_view routine, std::string_view type);

// Group readers.
#define VORAN_GROUP_READER(name) void name(GroupReaderCall &c);
#define VORAN_ELEMENT_ROUTINE(name) void name(ElementCall &c);
#define VORAN_PRINTER(name) void name(PrinterCall &c);
VORAN_GROUP_READER(prel01) VORAN_GROUP_READER(prel02) VORAN_GROUP_READER(prel03) VORAN_GROUP_READER(prel04)
VORAN_GROUP_READER(prel05) VORAN_GROUP_READER(prel06) VORAN_GROUP_READER(prel07) VORAN_GROUP_READER(prel08)
VORAN_GROUP_READER(prel09) VORAN_GROUP_READER(prel10) VORAN_GROUP_READER(prel11) VORAN_GROUP_READER(prel12)
VORAN_GROUP_READER(prel13) VORAN_GROUP_READER(prel14) VORAN_GROUP_READER(prel15) VORAN_GROUP_READER(prel16)
VORAN_GROUP_READER(prel18) VORAN_GROUP_READER(prel21) VORAN_GROUP_READER(prel22) VORAN_GROUP_READER(prel23)
VORAN_GROUP_READER(prel24) VORAN_GROUP_READER(prel25) VORAN_GROUP_READER(prel27) VORAN_GROUP_READER(prel31)
VORAN_GROUP_READER(prel32) VORAN_GROUP_READER(prel33) VORAN_GROUP_READER(prel41) VORAN_GROUP_READER(prel42)
VORAN_GROUP_READER(prel45) VORAN_GROUP_READER(prel46) VORAN_GROUP_READER(prel47) VORAN_GROUP_READER(prel51)
VORAN_GROUP_READER(prel61) VORAN_GROUP_READER(prel62) VORAN_GROUP_READER(prel99) VORAN_GROUP_READER(prl43x)

// Element routines.
VORAN_ELEMENT_ROUTINE(elem01) VORAN_ELEMENT_ROUTINE(elem02) VORAN_ELEMENT_ROUTINE(elem03)
VORAN_ELEMENT_ROUTINE(elem04) VORAN_ELEMENT_ROUTINE(elem05) VORAN_ELEMENT_ROUTINE(elem06)
VORAN_ELEMENT_ROUTINE(elem07) VORAN_ELEMENT_ROUTINE(elem08) VORAN_ELEMENT_ROUTINE(elem09)
VORAN_ELEMENT_ROUTINE(elem10) VORAN_ELEMENT_ROUTINE(elem11) VORAN_ELEMENT_ROUTINE(elem12)
VORAN_ELEMENT_ROUTINE(elem13) VORAN_ELEMENT_ROUTINE(elem14) VORAN_ELEMENT_ROUTINE(elem15)
VORAN_ELEMENT_ROUTINE(elem16) VORAN_ELEMENT_ROUTINE(elem18) VORAN_ELEMENT_ROUTINE(elem21)
VORAN_ELEMENT_ROUTINE(elem22) VORAN_ELEMENT_ROUTINE(elem23) VORAN_ELEMENT_ROUTINE(elem24)
VORAN_ELEMENT_ROUTINE(elem25) VORAN_ELEMENT_ROUTINE(elem27) VORAN_ELEMENT_ROUTINE(elem31)
VORAN_ELEMENT_ROUTINE(elem32) VORAN_ELEMENT_ROUTINE(elem33) VORAN_ELEMENT_ROUTINE(elem41)
VORAN_ELEMENT_ROUTINE(elem42) VORAN_ELEMENT_ROUTINE(elem45) VORAN_ELEMENT_ROUTINE(elem46)
VORAN_ELEMENT_ROUTINE(elem47) VORAN_ELEMENT_ROUTINE(elem51) VORAN_ELEMENT_ROUTINE(elem61)
VORAN_ELEMENT_ROUTINE(elem62) VORAN_ELEMENT_ROUTINE(elem99) VORAN_ELEMENT_ROUTINE(elm43x)
VORAN_ELEMENT_ROUTINE(elm43p) VORAN_ELEMENT_ROUTINE(elm435) VORAN_ELEMENT_ROUTINE(elm437)

// Result printers.  impr51 takes no arguments; imp43x also receives record
// rgdt, imp435 and imp437 the family number.
VORAN_PRINTER(impr01) VORAN_PRINTER(impr02) VORAN_PRINTER(impr03) VORAN_PRINTER(impr04) VORAN_PRINTER(impr05)
VORAN_PRINTER(impr07) VORAN_PRINTER(impr08) VORAN_PRINTER(impr10) VORAN_PRINTER(impr11) VORAN_PRINTER(impr12)
VORAN_PRINTER(impr13) VORAN_PRINTER(impr14) VORAN_PRINTER(impr15) VORAN_PRINTER(impr16) VORAN_PRINTER(impr21)
VORAN_PRINTER(impr22) VORAN_PRINTER(impr41) VORAN_PRINTER(impr42) VORAN_PRINTER(impr45) VORAN_PRINTER(impr46)
VORAN_PRINTER(impr47) VORAN_PRINTER(impr61) VORAN_PRINTER(impr62)
void impr51();
void imp43x(PrinterCall &c, Rgdt &r);
void imp435(PrinterCall &c, int32_t ifam);
void imp437(PrinterCall &c, int32_t ifam);
#undef VORAN_GROUP_READER
#undef VORAN_ELEMENT_ROUTINE
#undef VORAN_PRINTER

} // namespace voran
