// Gmsh export: one MSH 2.2 ASCII file per study and model (study, '_',
// model, ".msh"), holding the mesh ($MeshFormat, $Nodes, $Elements) and, per
// result set, one $NodeData or $ElementNodeData block per field component.
//
// Every writer opens the file, writes and closes it.  The mesh is written by
// module ELEM when the switch `postpro` word 2 is 1; a field writer that
// finds no mesh written in this run writes the mesh first (replacing an
// older file) rather than appending to another run's file.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace voran {

// True once this run has written the mesh sections of the Gmsh file.
inline bool gmsh_mesh_written = false;

// The file name: study and model names without trailing blanks, joined by
// '_', then ".msh" (kept whole, however long).
std::string gmsh_file_name();

// ---------------------------------------------------------------------------
// Line layouts.

// A free-format line: one leading blank, then the items; an integer takes 12
// characters (a blank and I11), a text is written unchanged.
struct GmshItem {
    bool is_text;
    int64_t i;
    std::string s;
    GmshItem(int32_t v) : is_text(false), i(v) {}
    GmshItem(int64_t v) : is_text(false), i(v) {}
    GmshItem(std::string v) : is_text(true), i(0), s(std::move(v)) {}
    GmshItem(const char *v) : is_text(true), i(0), s(v) {}
};
std::string gmsh_free_line(const std::vector<GmshItem> &items);
// A real in E16.5; an exponent beyond 99 is written with its letter
// (E16.5E3), which Gmsh and other readers need.
std::string gmsh_real(double value);

// ---------------------------------------------------------------------------
// Mesh.

// Gmsh type and node placement of an element type (10 characters: the
// 8-character name and two blanks).  skip 1: the element is not exported;
// skip 2: a type the table lacks, left out of the file (the mesh writer
// warns of it once per type).
void type_elem_gmsh(std::string_view type_name, int32_t &gmsh_type, FArray<int32_t> &placement, int32_t &skip);
// Node count of a Gmsh type of the table (0 for another).
int32_t gmsh_type_nodes(int32_t gmsh_type);

void gerer_ecrire_maillage(int32_t ndim, FView<double> vcorg, int32_t nnt, FView<int32_t> knte, FView<int32_t> kpnte,
                           FView<std::string> ktype, int32_t nelt, FView<int32_t> kpgre, std::string_view format);
void gerer_ecrire_maillage_gmsh(int32_t ndim, FView<double> vcorg, int32_t nnt, FView<int32_t> knte,
                                FView<int32_t> kpnte, FView<std::string> ktype, int32_t nelt, FView<int32_t> kpgre);
// The three mesh sections.  coords: 3 per node; start: element e's nodes are
// nodes(start(e)) to nodes(start(e + 1) - 1).
void ecrire_maillage_gmsh(FView<double> coords, FView<int32_t> node_numbers, int32_t nnodes, FView<int32_t> start,
                          FView<int32_t> element_numbers, FView<int32_t> nodes, FView<int32_t> types,
                          FView<int32_t> tags, int32_t nexported, int32_t unit);
// The mesh of the model arrays (module `model`, records `codl`, `elem`).
void gmsh_write_model_mesh();

// ---------------------------------------------------------------------------
// Field banks: the fields of one result set, gathered from every group and
// written together.  Sized from what is put in them.

struct GmshNodalField {
    std::string name; // 50 characters
    int32_t components = 0;
    std::vector<int32_t> nodes;
    std::vector<float> values; // node after node
};
struct GmshNodalBank {
    std::vector<GmshNodalField> fields;
};

struct GmshElnoField {
    std::string name; // 50 characters
    int32_t components = 0;
    std::vector<int32_t> elements;
    std::vector<int32_t> points;
    std::vector<std::string> types; // 10 characters
    std::vector<float> values;      // element after element, point after point
};
struct GmshElnoBank {
    std::vector<GmshElnoField> fields;
};

// Adds one group's nodal values (v values over n nodes) to the bank.
void renseigner_cham_noeu_groupe(FView<float> values, int32_t v, int32_t n, FView<int32_t> node_numbers,
                                 std::string_view name, GmshNodalBank &bank);
void gerer_ecrire_cham_noeu_gmsh(const GmshNodalBank &bank);
// Adds one group's element-node values (P x C per element) to the bank; P
// and C may change (beam, fibre and layer layouts).
void renseigner_cham_elno_groupe(FView<float> values, int32_t nvalues, int32_t nel, FView<int32_t> element_numbers,
                                 FView<std::string> type_names, int32_t &p, FView<int32_t> point_counts, int32_t &c,
                                 std::string_view name, GmshElnoBank &bank);
void gerer_ecrire_cham_elno_gmsh(const GmshElnoBank &bank);

// Block writers.
void ecrire_cham_noeu_gmsh(int32_t unit, std::string_view view, int32_t step, int32_t c, FView<int32_t> node_numbers,
                           int32_t k, FView<float> values, int64_t nvalues);
void ecrire_cham_elno_gmsh(int32_t unit, std::string_view view, int32_t step, int32_t c,
                           FView<int32_t> element_numbers, FView<int32_t> point_counts, int32_t k, FView<float> values,
                           int64_t nvalues);

// The view name of a block: "(step)_" and the component name, without
// trailing blanks.
std::string gmsh_view_name(int32_t step, std::string_view component);

// Entry points of the result writers.
void gerer_ecrire_cham_noeu_tout(FView<float> values, int32_t n, std::string_view title, std::string_view format);
void gerer_ecrire_cham_noeu_grp(FView<int32_t> knte, FView<int32_t> kpnte, int32_t ncg, FView<int32_t> kprop,
                                FView<std::string> ktype, int32_t ngrpe, FView<int32_t> kpgre, FView<int32_t> kdlnc,
                                FView<double> dof_values, int32_t nnt, int32_t nelt, int32_t ndim,
                                std::string_view keyword, int32_t part, int32_t result_kind, std::string_view format);
void gerer_ecrire_cham_elno_grp(int32_t ncg, FView<int32_t> kprop, FView<std::string> ktype, int32_t ngrpe,
                                FView<int32_t> kpgre, FView<double> element_values, int32_t l, int32_t nelt,
                                int32_t result_kind, int32_t ndim, std::string_view keyword, std::string_view format);

// ---------------------------------------------------------------------------
// Component names.

// The 20-character name of component j of a dataset title; a title or an
// index without a name stops the run.
std::string nommer_comp_cham(std::string_view title, int32_t j);
// The same name into `name`; false, and name unchanged, when there is none.
bool gmsh_component_name(std::string_view title, int32_t j, std::string &name);
// The names of components 1 to `components` of a field; false when one has
// none: the writers then leave the field out, and the listing and the
// screen say so once in the run.
bool gmsh_field_names(std::string_view title, int32_t components, std::vector<std::string> &names);

} // namespace voran
