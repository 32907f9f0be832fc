// What the group readers of the 2D and 3D diffusion families (21 and 22)
// share: the room of the integration data of a group, the counted records of
// models -3 and -4, the soil data of model 8, the triplet tables of models 3
// and 40 and the 32-point table of model 44 with their spline slopes, and the
// fixed French blocks that both families print.
//
// Tables in VPROP: five columns of N points one after the other (abscissae,
// the conductivity curve, the capacity curve, the slopes of both) from word
// 10 (models 3 and 40) or k + 9 (model 44, k = NDIM (NDIM + 1) / 2).
#pragma once

#include "fe/family_routines.hpp"
#include "kernel/array.hpp"
#include "kernel/fortio/format.hpp"
#include "model/data_records.hpp"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace voran {

// Kind of unknown of a model (record tcdtnl): 1 temperature, 2 hydraulic
// head, 3 pressure, 4 humidity, 5 concentration.  Model 9 of the 3D family
// counts as a head.
int32_t unknown_kind(int32_t imod, int32_t ndim);

// The sizes a group raises, active or not: cont word 1 to NDIM values (the
// flux components) per point of its element types, cont word 2 to NDIM,
// pint word 1 to the points and word 3 to the room of an element's
// integration data (at least `least` words, and the block of the group's
// largest shape, the infinite types "..I" with their mapping derivatives);
// four = 2, a diffusion model.
void raise_group_sizes(const GroupReaderCall &c, int32_t ndim, int32_t least);

// Models -3 and -4: the record `head` (IMOD, and INAT in 2D), the count N
// and N reals into vprop(1..N).  N below `needed` (the values the laws read)
// or above NCM stops through ervali(routine, "N", N).
void read_counted_model(const RecordPlace &place, std::string_view label, const FRefs &head, int32_t needed,
                        FView<double> vprop, int32_t &n, const char *routine);

// Model 8, from the soil's data CMSQ, CME, LAMNG, LAMG, CLE, ROE, GAMD, WEAU
// in v(1..8), checked by check_model_data, to the frost model 7 in v(1),
// v(2), v(5).
void soil_to_frost_model(FView<double> v);

// Models 3 and 40: the record `head` (IMOD, INAT in 2D, the model's reals),
// the count N, N triplets into columns 1 to 3 of the table from vprop(10)
// and, for model 40, the slope of column 3 at point N.  Checks the count
// against the group's NCM slots (message 806) before a value is stored, and
// refuses fewer than two points or abscissae that do not increase strictly;
// then KPROP(3) = N (model 40: KPROP(4) = 0, VPROP(9) = 0) and the slopes.
void read_triplet_table(const RecordPlace &place, std::string_view label, const FRefs &head, int32_t imod,
                        FView<int32_t> kprop, FView<double> vprop, const char *routine);

// The abscissae x(1..n) of a table of model imod must increase strictly
// (the slopes and the laws divide by their differences): stops with
// status 1001 naming the first point that does not.
void require_increasing(FView<double> x, int32_t n, int32_t imod, const char *routine);

// Model 44: the 32-point table of the van Genuchten water content and the
// Gardner permeability of the parameters THETAS, THETAR, alpha, n, m, A, N,
// PO in vprop(k + 1..k + 8), from vprop(k + 9); KPROP(3) = 32, KPROP(4) = 0.
// Refused (message 806) when NCM does not exceed 168, or when the table,
// which ends at word k + 168, passes the group's NCM + NPREL slots (message
// 310); N = 0 stops at once.
void van_genuchten_table(FView<int32_t> kprop, FView<double> vprop, int32_t k, const char *routine);

// The data of group g's model imod (k tensor words) against the ranges of
// its laws, as the group is read: the conductivity tensor positive
// semi-definite, capacities and storage coefficients not negative,
// porosities, saturations and water contents within [0, 1] (the residual
// at most the saturated), the coefficients of the retention and
// permeability laws of models 4 and 41 to 44 within theirs; a datum outside
// stops through check_group_range, naming the group, the datum and its
// range.  The frost models 7 and 8: positive conductivities, capacities
// and latent heat not negative, model 8's water fraction in [0, 1).
// Models -3, -4, 5, 88, 90 and 96 are left to their own checks.
void check_model_data(FView<double> vprop, int32_t imod, int32_t k, const char *routine, int32_t g);

// After the record of group g's model given by parameters (k tensor
// words): its data are checked (check_model_data); model 44 refuses THETAS, alpha and
// A at 0, which its table divides by or raises to the exponents, and builds
// its table; model 8 becomes model 7 (imod and KPROP(1)), its record as read
// kept in `soil`.
void finish_parameter_model(FView<int32_t> kprop, FView<double> vprop, int32_t &imod, int32_t k,
                            std::vector<double> &soil, const char *routine, int32_t g);

// The values of a model record after its head, with the record's label.
struct ModelRecord {
    int32_t count;
    const char *label;
};

// ---- printing

// The tensor lines of the NDIM (NDIM + 1) / 2 tensor words from v(1) (KX,
// KY, KXY in 2D; KX, KY, KZ, KXY, KYZ, KXZ in 3D), labels 45 wide from
// column 21.
void tensor_lines(FView<double> v, int32_t ndim);
// Labelled reals of v(first), v(first + 1), ... under vocabulary labels, 50
// wide from column 16.
void parameter_lines(FView<double> v, int32_t first, std::initializer_list<const char *> keys);
// A model given by its tensor and parameters under vocabulary labels: the
// title framed at column 11, two blank lines, the tensor under its title at
// column 16, the parameters after the tensor words, one blank line.
void labelled_model(const char *title, const char *tensor_title, FView<double> v, int32_t ndim,
                    std::initializer_list<const char *> parameters);
// Model -4 (humidity in concrete): its titles, tensor and six parameters.
void print_humidity_model(FView<double> v, int32_t ndim);
// Models 3 and 40: the reference tensor and coefficient, the text that
// defines the triplets and their count (label count_width wide).
void print_triplet_model(const char *title, const char *tensor_title, const char *coefficient, const char *text,
                         FView<double> v, int32_t ndim, int32_t n, int32_t count_width);

// The group's heading with its family title (vocabulary key), the title of
// an infinite group, and for an active group its element count nel (the
// elements listed in c.ktrav) and model; false for an inactive group, whose
// print ends there.
bool print_group_heading(const GroupReaderCall &c, const char *family_title, int32_t activity, int32_t &nel);

// Lines of a fixed French block from column 16: a line ending in '=' is
// followed by the next value (1PE12.5), an empty text is an empty line.
void french_lines(std::initializer_list<std::string_view> lines, std::initializer_list<double> values = {});
// Lines from column 11.
void heading(std::initializer_list<std::string_view> lines);

// The fixed headings of the models given by parameters.
inline constexpr std::string_view kConvectionHeading = "* *  CONVECTION/DIFFUSION  * *";
inline constexpr std::string_view kChevronHeading = "* *  PERMEABILITE FRACTURATION EN CHEVRONS  * *";
inline constexpr std::string_view kUnsaturatedHeading = "* *  ECOULEMENT EN MILIEU POREUX NON-SATURE* *";
inline constexpr std::string_view kSandHeading = "          ( Modele SABLE de l'OSMEL)";
inline constexpr std::string_view kClayHeading = "          ( Modele ARGILE de l'OSMEL)";
inline constexpr std::string_view kVanGenuchtenHeading = "         Modele de VAN GENUCHTEN / GARDNER";

// Model -3: the count line before its values, and the two lines naming the
// laws after them.
void print_nonlinear_count(int32_t n);
void print_nonlinear_laws();
// The frost model's values, and the soil data it came from (model 8).
void print_frost(FView<double> v, const std::vector<double> &soil);
// The 32 points of model 44 from vprop(start).
void print_van_genuchten_points(FView<double> vprop, int64_t start);
// The heading of an infinite group and its decay law (last digit of IMOD).
void print_infinite_heading(int32_t imod);

} // namespace voran
