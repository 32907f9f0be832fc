// Element type names and the element-family dispatch.
//
// A type name has 8 characters: the two-letter prefix selects the family, the
// rest is the shape code read by the family.  Every element loop reaches a
// family through libele, ELEM reaches the group readers through lecele, and
// the result printers are reached through impele.
#pragma once

#include "fe/family_routines.hpp"
#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// Family number of a type name; ierr 1 (family left as given) when its prefix
// is none of the 44.
void family(std::string_view type, int32_t &ifam, int32_t &ierr);

// Family number of a type name; an unknown prefix stops with message 600
// under the routine name `label`.
int32_t family_or_stop(std::string_view type, std::string_view label);

// Space dimension of the elements of a family: 2 or 3 for the families that
// exist in one dimension only, 0 for those that serve both (relations,
// springs, user matrices, interfaces, joints...).
int32_t family_dimension(int32_t ifam);

// Degrees of freedom per node of a type name; an unknown prefix or a
// non-digit where a digit count is read stops with message 600.
int32_t jddl(std::string_view type);

// Nature flags of a family: continuum, porous, damage (each 0 or 1).
void natele(int32_t ifam, int32_t &continuum, int32_t &porous, int32_t &damage);

// 1 when some element of a 2D continuum family lies in a group whose INAT is
// 2 (axisymmetry).
void siaxi(const FArray<std::string> &ktype, const FArray<int32_t> &kpgre, const FArray<int32_t> &kprop,
           int32_t &flag);

// Census of element kinds into records necty (words 2 to 6) and ejoin (word 3).
void nbrelt(const FArray<std::string> &ktype);

// Calls the group reader of family ifam for group c.g (record if431 reset).
void lecele(int32_t ifam, GroupReaderCall &c);

// Calls the element routine of the family of c.type.
void libele(ElementCall &c);

// The call of element ie of group g as far as the model gives it: the
// group's integer properties, the element's nodes and the group's real
// properties from word 1 and from word NCM + 1.
ElementCall group_element_call(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kprop,
                               FArray<double> &vprop, int32_t ie, int32_t g);

// Completes the call with the element's identity (items 13 to 17), the local
// frames of record `crep` (18 to 20) and ICOD (21), then calls `routine`, or
// libele when none is given (tests pass a small family of their own).
void call_element(ElementCall &c, void (*routine)(ElementCall &), int32_t ie, int32_t inel, int32_t idle,
                  std::string_view type, int32_t npi, int32_t icod);
// The completion of call_element alone, for a call made later.
void prepare_call(ElementCall &c, int32_t ie, int32_t inel, int32_t idle, std::string_view type, int32_t npi,
                  int32_t icod);

// Prints the results of group c.g through its family's printer, when record
// impr word 2 asks for element results.
void impele(PrinterCall &c);
// impele when the caller knows the group's lowest-numbered element `first`
// (0: none, a stop), so that a pass over many groups looks at the mesh once.
void impele_first(PrinterCall &c, int32_t first);

// impele for group g: vsig the element values, vnod the nodal values (NNT x
// `cont` word 2), kcount their work counters; vlong and nval the module's
// element state vectors and their length (none for the linear modules).
void print_element_group(int32_t g, FView<double> vsig, FView<double> vnod, FView<int32_t> kcount,
                         FView<double> vlong = FView<double>(), int32_t nval = 0);
// The same when the caller has indexed the groups: `first` the group's
// lowest-numbered element (0: none, a stop), so that a pass over every group
// looks at the mesh once.
void print_indexed_group(int32_t g, int32_t first, FView<double> vsig, FView<double> vnod, FView<int32_t> kcount,
                         FView<double> vlong = FView<double>(), int32_t nval = 0);
// The same for every group.
void print_element_groups(FView<double> vsig, FView<double> vnod, FView<int32_t> kcount,
                          FView<double> vlong = FView<double>(), int32_t nval = 0);

} // namespace voran
