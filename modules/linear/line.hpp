// Module LINE (linear static analysis, or steady diffusion in a diffusion
// model) and the post-processing and result writers it shares with the other
// linear modules.
#pragma once

#include "kernel/array.hpp"
#include "model/data_records.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/solvers.hpp"
#include "solvers/sparse_assembly.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// Work arrays of module LINE.  The driver allocates them (a first set for
// assembly and solution, a second for the post-processing) and releases them
// when the module ends.
namespace line_m {
inline FArray<double> vkgs, vkgi, vkgd, vfg, vcore, vke, vfe, vdle, vint, vflim, vtrav, vcoel, vcone, vcont, vreac,
    vrea2, vvit, vvite, vefc;
inline FArray<int32_t> keb, kpb, kloce, kinte, ktrav, tabsp;
// Release of every array of the module.
void release_all();
// Length of vrea2: NDLMX values for each supported node, at least NDLT.
int64_t vrea2_length();
// The two sets of work arrays (first: numbering done; second: the
// post-processing, after the solution arrays are released).
void allocate_first_phase();
void allocate_second_phase(bool diffusion);
void release_solution_arrays();
} // namespace line_m

void blline();
void exline();

// The families whose groups no linear module computes (nor post-processes):
// the boundary elements, the multiphase porous, finite-volume and damage
// families and the multiphase reinforced soil (see line.cpp).  LINE, VEVU
// and LINH refuse them at their start.
bool family_without_linear_results(int32_t family);

// Arrays of the calling linear module handed to the shared post-processing.
struct PostArrays {
    FView<double> vfg;      // 1: solution of the case (NEQ values)
    FView<int32_t> kloce;   // 2
    FView<double> vcore;    // 3
    FView<double> vfe;      // 4
    FView<double> vdle;     // 5
    FView<double> vke;      // 6
    FView<double> vint;     // 7
    FView<double> vtrav;    // 8: load vector, then the complete nodal vector (NDLT)
    FView<int32_t> ktrav;   // 9: the larger of NELT and NNT
    FView<double> vcont;    // 10
    FView<double> vcoel;    // 11: cont word 1 x NELT
    FView<double> vcone;    // 12
    FView<double> vreac;    // 13: NDLT
    FView<int32_t> kinte;   // 14
    FView<double> vefc;     // 15
    FView<double> vvit;     // 16
    FView<double> vvite;    // 17
    FView<int32_t> tabsp;   // 18
    FView<double> vrea2;    // 19: NDLT
    int64_t ltabsp = 0;     // length of tabsp (the 4-byte real buffer of the writers gets as many)
    int64_t lefc = 0;       // length of vefc
};

// The post-processing of the linear modules: per load case the nodal print,
// the element results, the reactions and the stored result set.
void excont(PostArrays &a);

// Complete nodal vector: value k of vsol for kneq > 0, vdimp(-kneq) for
// kneq < 0, 0 otherwise.
void complete_nodal_vector(FView<double> vsol, FView<double> vdimp, FView<int32_t> kneq, FView<double> vnod,
                           int32_t ndlt);

// Reactions at the prescribed degrees of freedom (vreac by prescribed number),
// printed node by node; vrea2 gets NDLMX values per supported node.
void reacv4(FView<int32_t> kinte, FView<double> vsol, FView<double> vload, FView<double> vcore,
            FView<int32_t> kloce, FView<double> vke, FView<double> vfe, FView<double> vint, FView<double> vdle,
            FView<double> vreac, FView<double> vrea2, int32_t &nnreac, int32_t &ndlmx);

// The result set of a load case (after its header): nodal field, element
// fields, DTO field, reactions.  buffer: 4-byte real work of the writers.
void solin1(FView<double> vsol, FView<double> vcoel, FView<double> vdto, FView<double> vnod, FView<int32_t> ktrav,
            FView<float> buffer, FView<double> vrea2, int32_t nnreac, int32_t ndlmx, int32_t icas);
// The same without DTO field and reactions, for DECO and FLAM, with the
// values vdimp at the prescribed degrees of freedom.
void soline(FView<double> vsol, FView<double> vdimp, FView<double> vcoel, FView<double> vnod, FView<int32_t> ktrav,
            FView<float> buffer, int32_t icas);

// What the degrees of freedom of nodes beyond the dimension are (the third
// of plane nodes, the fourth and fifth of 3D ones): a rotation or another
// unknown of a structural element (its reaction a moment), a field's nodal
// unknown (head, pressure: a flow), or both kinds among the nodes.
enum class ThirdDof { Rotation, FieldUnknown, Mixed };

// The kind of the third degree of freedom of the nodes(1..count), from the
// elements that meet them.
ThirdDof third_dof_of_nodes(FView<int32_t> nodes, int32_t count);

// Label and component count of the reactions dataset; false for an NDLMX and
// NDIM the table does not cover.
bool reaction_label(int32_t ndlmx, int32_t ndim, ThirdDof third, std::string &label, int32_t &s);

// Helpers of the linear modules that solve outside the skyline road (VEVU).

// The views of a module's post-processing arrays, in the order excont takes
// them.
PostArrays post_arrays(FArray<double> &vfg, FArray<int32_t> &kloce, FArray<double> &vcore, FArray<double> &vfe,
                       FArray<double> &vdle, FArray<double> &vke, FArray<double> &vint, FArray<double> &vtrav,
                       FArray<int32_t> &ktrav, FArray<double> &vcont, FArray<double> &vcoel, FArray<double> &vcone,
                       FArray<double> &vreac, FArray<int32_t> &kinte, FArray<double> &vefc, FArray<double> &vvit,
                       FArray<double> &vvite, FArray<int32_t> &tabsp, FArray<double> &vrea2);

// The model arrays of an element loop over the whole model (assembly of a
// global matrix): integration pointers kinte, the integration-data file of
// record fint, and `none` for the per-element sources the loop does not use.
AssemblyModel whole_model_sources(FView<int32_t> kinte, FView<double> none);

// The element work arrays of a sparse assembly; vblk the per-element block
// (the element's stresses) and vslice the slice of a paged vector, `none`
// when the loop hands none.
AssemblyWork element_work(FArray<int32_t> &kloce, FArray<double> &vcore, FArray<double> &vke, FArray<double> &vfe,
                          FArray<double> &vdle, FArray<double> &vint, FView<double> vblk, FView<double> vslice);

// Reads the load record of the next case of the load-case file (NDLT values
// by degree of freedom) into vfg and returns its initial-stress flag; the
// element stresses that follow a set flag (cont word 1 x NELT values) go to
// `stresses`, or are passed over when it is empty.  A failed read stops the
// run in `routine`.
int32_t read_load_record(FView<double> vfg, std::string_view routine, FView<double> stresses = FView<double>());

// Reads the auxiliary element-load table of the next case from the second
// load-case file: its length into sigz.ltable, its values into vefc, zero
// beyond them.  A table longer than vefc or a failed read stops the run in
// `routine`.
void read_load_table(FView<double> vefc, std::string_view routine);

// The right-hand side of the next load case in equation order: the load
// record of the load-case file (zero without loads) with the prescribed
// degrees of freedom squeezed out, plus the forces of the non-zero prescribed
// values (vflim, NEQ values) when there are some.
void case_load_vector(FView<double> vfg, FArray<double> &vflim, std::string_view routine);

// Writes n values of v as one record of a sequential unformatted unit; a
// failed write stops the run in `routine`.
void write_real_record(int32_t unit, FView<double> v, int64_t n, std::string_view routine);
// Reads v(1..n) from the next record of a sequential unformatted unit; a
// failed or short read stops the run in `routine`.
void read_real_record(int32_t unit, FView<double> v, int64_t n, std::string_view routine);

// A fresh zero-filled work array of at least one element.
template <class T> void fresh_array(FArray<T> &a, int64_t n) {
    a.deallocate();
    a.allocate(std::max<int64_t>(n, 1));
    a.fill(T{});
}

// The element work arrays every linear module allocates first: integration
// pointers (2 per element), right-hand side (the larger of NDLT and NEQ), one
// element's equations, coordinates, matrix (ke_factor x NDLE^2 values),
// vector and values, the prescribed-value forces (only when some prescribed
// value is not zero), the integration data and the diagonal of the global
// matrix (diagonal_length values).
struct ElementWorkArrays {
    FArray<int32_t> &kinte;
    FArray<double> &vfg;
    FArray<int32_t> &kloce;
    FArray<double> &vcore, &vke, &vfe, &vdle, &vflim, &vint, &vkgd;
};
void allocate_element_work(const ElementWorkArrays &w, int64_t ke_factor, int64_t diagonal_length);

// The arrays of one symmetric skyline matrix of the whole model: element
// work, diagonal vkgd, upper profile vkgs (one block, or two when the matrix
// is stored in blocks), vkgi a place holder, vflim the forces of the
// non-zero prescribed values (NEQ values, used only when there are some).
struct SymmetricSkyline {
    FArray<int32_t> &kinte, &keb, &kpb, &kloce;
    FArray<double> &vcore, &vke, &vfe, &vdle, &vint, &vkgd, &vkgs, &vkgi, &vflim;
};
// vkgs for the storage plan in force (record matrix): the profile in
// memory, two blocks otherwise; vkgi one term.
void allocate_skyline_buffer(FArray<double> &vkgs, FArray<double> &vkgi);
// Its storage plan (record matrix, at most 500 blocks), the block file and
// the integration-data file when they have records, and vkgs and vkgi.
void plan_symmetric_skyline(const SymmetricSkyline &w);
// Its assembly under element option code icod (kept in rgdt.icod), blocks
// written to the block file when the matrix is stored in blocks.
void assemble_symmetric_skyline(const SymmetricSkyline &w, int32_t icod);

// The skyline pointers of the numbering in force, built again from the
// equation numbers for a module that solves on the skyline storage (LINH,
// AXIF, DECO): another module may have left model::kld holding row pointers
// of its own.  One pass over the elements gives COND's pointers back when
// nothing changed them; a profile too long for the skyline storage stops the
// run in `routine`.
void rebuild_skyline_pointers(const char *routine);
// Every degree of freedom an equation, in degree-of-freedom order (the
// modules that impose prescribed values by penalty), and the skyline
// profile of that numbering (model::kld, model::knemm).  Drivers on the
// skyline path check the profile after it (require_skyline_profile).
void number_every_dof();

// The numbering of the model as a module found it, given back when the
// module ends (by a stop too): for the modules that number every degree of
// freedom free (DYNI, RARA, NAPP, CSLI, VUDI, DMGE) or in its own way
// (MPLI).
class ModelNumberingScope {
  public:
    ModelNumberingScope()
        : kneq_(model::kneq), vdimp_(model::vdimp), kld_(model::kld), knemm_(model::knemm), reso_(reso),
          cond_(cond), asse_(asse) {}
    ~ModelNumberingScope() {
        model::kneq = std::move(kneq_);
        model::vdimp = std::move(vdimp_);
        model::kld = std::move(kld_);
        model::knemm = std::move(knemm_);
        reso = reso_;
        cond = cond_;
        asse = asse_;
    }
    ModelNumberingScope(const ModelNumberingScope &) = delete;
    ModelNumberingScope &operator=(const ModelNumberingScope &) = delete;

  private:
    FArray<int32_t> kneq_;
    FArray<double> vdimp_;
    FArray<int64_t> kld_;
    FArray<int32_t> knemm_;
    Reso reso_;
    Cond cond_;
    Asse asse_;
};
// The number of element results a point set keeps (cont word 1) as a module
// found it, given back when the module ends (by a stop too): for a module
// that sizes its results for every point's components (MPLI).
class ElementResultsSizeScope {
  public:
    ElementResultsSizeScope() : nsig_(cont.nsig) {}
    ~ElementResultsSizeScope() { cont.nsig = nsig_; }
    ElementResultsSizeScope(const ElementResultsSizeScope &) = delete;
    ElementResultsSizeScope &operator=(const ElementResultsSizeScope &) = delete;

  private:
    int32_t nsig_;
};
// Room for the skyline pointers of every degree of freedom (model::kld) and
// the equation range of every element (model::knemm), whatever an earlier
// module left in them.
void size_skyline_pointers();

// The IGND,IIO record of option MUL into types::ignd and types::iio, read
// with `place` for the report of a failed read; an end of the data file
// (blank lines aside) reads nothing and gives false: it ends the option
// lines without stopping the run.
bool read_ignd_iio(const RecordPlace &place);

// The solver lines of the rest of the data file, later modules included,
// read from the line after the module's header; the data file comes back to
// where it stood.  Every MUL line chooses the multifrontal solver and the
// last one with a record gives IGND and IIO (read under `label`); with
// `par`, a PAR line chooses PARDISO (the last MUL or PAR line wins).  True
// when a REA line was seen.
bool look_ahead_for_mul_lines(std::string_view module, std::string_view driver, std::string_view label = "IGND,IIO",
                              bool par = false);

// The work units an analysis module (LINE, VEVU, LINH, AXIF, DUVU) leaves
// open after it: solutions or harmonic file, matrix blocks, saved stiffness,
// integration data, prescribed-value forces.  They are of no use once the
// next of these modules starts, of whatever kind: it closes them, so that a
// data file may hold any number of them in any order within the units of the
// table.  A unit is closed only while its record word still names it (one
// closed meanwhile is left alone), and the word is cleared.
void close_units_of_the_previous_module();
// Remembers the units the record words of this module name now.
void remember_units_of_this_module();

// The module head of the results file (headfi, identifier 1) for `keyword`;
// diffusion 1 for a diffusion model.
void results_file_head(std::string_view keyword, int32_t diffusion);

// The integration data of every element (integr with code 1, which stays in
// rgdt.icod), written to the integration-data file when it has records.
void integration_data(FView<double> vint, FView<int32_t> kinte);

// The skyline solver for the life of a module that solves on the skyline
// storage only (LINH, AXIF, DECO), whatever solver an earlier module left
// chosen: the storage plan plans nothing for the multifrontal solver.  The
// earlier choice comes back when the module ends, by a stop too.
class SkylineSolverScope {
  public:
    SkylineSolverScope() : saved_(types::isolv) { types::isolv = 0; }
    ~SkylineSolverScope() { types::isolv = saved_; }
    SkylineSolverScope(const SkylineSolverScope &) = delete;
    SkylineSolverScope &operator=(const SkylineSolverScope &) = delete;

  private:
    int32_t saved_;
};

} // namespace voran
