// Helpers shared by the group readers of the solid families 1 and 2
// (family01_group.cpp, family02_group.cpp).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The reals of material model imod that the group reader of family 1
// (prel01_reals) or family 2 (prel02_reals) reads from the model's record
// after IMOD (and INAT), before anything the reader derives from them (the
// normal of model 20); 0 when the family offers no such model (imod outside
// 1 to 120 included).  Model 80 reads 4 + 4 N of its 84, N its phases.
int32_t prel01_reals(int32_t imod);
int32_t prel02_reals(int32_t imod);
inline int32_t solid_model_reals(int32_t ndim, int32_t imod) {
    return ndim == 2 ? prel01_reals(imod) : ndim == 3 ? prel02_reals(imod) : 0;
}

// Prints the characteristics block of material model imod (the titles and
// labelled values of the model's real parameters VPROP(1..n)), in the layout
// of family 1 (ndim 2, with the thickness line VPROP(ncm + 1) when inat is 3)
// or family 2 (ndim 3, no thickness).  Models whose characteristics belong to
// their own printers get no block here.
void print_solid_model_block(int32_t ndim, FView<int32_t> kprop, FView<double> vprop, int32_t n, int32_t inat,
                             int32_t ncm);

// The printers of the material models that other subsystems own (105, 106,
// 107, 108, 119, 10000), called after the block; the ones not built yet stop
// the run naming the model.
void print_solid_model_printers(int32_t ndim, FView<int32_t> kprop, FView<double> vprop, int32_t igr);

// Refuses, naming group igr, model imod in a group of dimension ndim (2 or
// 3) that its law cannot compute there (Melanie's plane law 34 in 3D, its
// 3D law 35 in 2D), and the parameters that its law cannot take: model 45
// divides by the difference of its compressive strengths fcp (VPROP(4)) and
// fci (VPROP(7)), so they must differ; model 74 needs a fibre direction.
void check_solid_model(const char *routine, int32_t ndim, int32_t imod, FView<double> vprop, int32_t igr);
// The reals of material model 58 (the MCCB concrete law) that it divides by:
// ft (message 120), Poisson's ratio (108), xi_s, tau_c and the times of the
// nk Kelvin units it uses (status 1001).
void check_model58(const char *routine, FView<double> vprop, int32_t nk, int32_t igr);

// Model 20 of the 2D families: the angle a (degrees) of the plane of
// weakness in VPROP(n) becomes its unit normal (-sin, cos, 0) in VPROP(n) to
// VPROP(n + 2), where the criterion reads it; in plane stress the thickness
// VPROP(ncm + 1) is also copied into VPROP(n + 3).  n grows by 2.
void store_plane_normal(FView<double> vprop, int32_t &n, int32_t inat, int32_t ncm);

// Reads model imod through its own reader (models 105, 106, 107, 108, 119);
// a reader not built yet stops the run naming the model.
void read_solid_model(int32_t ndim, int32_t imod, FView<int32_t> kprop, FView<double> vprop, int32_t igr);

// Material model 105 (model105_group.cpp): lec105 reads the group's data
// records (ndimc 2 from prel01 with INAT, 3 from prel02 without) and refuses
// the laws that the model cannot integrate; imp105 prints them when MEXE is
// not 0.  igr names the group in a read-error report.
void lec105(FView<int32_t> kprop, FView<double> vprop, int32_t ndimc, int32_t igr);
void imp105(FView<int32_t> kprop, FView<double> vprop, int32_t ndimc);

// Material model 106 (model106_group.cpp): lec106 reads the group's record
// (ndimf 2 from prel01 with INAT, 3 from prel02 without; the thickness in
// plane stress) with the counts of jmcci, refuses the pieces the model has
// not and a criterion without a scheme, and converts the viscosity moduli;
// imp106 prints the data when MEXE is not 0 (the printer of criteria 47 and
// 48 also converts their strengths in place).  igr names the group.
void lec106(FView<int32_t> kprop, FView<double> vprop, int32_t ndimf, int32_t igr);
void imp106(FView<int32_t> kprop, FView<double> vprop);

// Material model 119 (model119_group.cpp): lec119 reads the group's record
// (ndim 2 with INAT, 3 without; the thickness in plane stress) and refuses
// the values the law cannot take unless the record is all zero; imp119
// prints the stored words when MEXE is not 0.
void lec119(FView<int32_t> kprop, FView<double> vprop, int32_t ndim, int32_t igr);
void imp119(FView<int32_t> kprop, FView<double> vprop, int32_t ndim);

// Material model 108 (model108_group.cpp), family 1 only: lec108 reads
// the group's record (KPROP(1..5), the NCT reals, the thickness record in
// plane stress) and refuses a variant outside the coupling table and a
// record larger than the group's slots; imp108 prints the data.
void lec108(FView<int32_t> kprop, FView<double> vprop, int32_t igr);
// The bound of the record's reals: above 20 the listing message and a plain
// stop without text.
void check_nct108(int32_t nct);
void imp108(FView<int32_t> kprop, FView<double> vprop);

// Material model 107 (model107_group.cpp), read and printed in the mode of
// the swelling module of the study: lec107 and imp107 under ALKA
// (alkrgi 1), lec107_rgib and imp107_rgib under RGIB (alkrgi 2).  The
// readers fill KPROP, VPROP and the shared record aar, and refuse what the
// kinetics cannot take (gsterr, code 9999); the printers print nothing when
// MEXE is 0.
void lec107(FView<int32_t> kprop, FView<double> vprop, int32_t ndimc, int32_t igr);
void lec107_rgib(FView<int32_t> kprop, FView<double> vprop, int32_t ndimc, int32_t igr);
void imp107(FView<int32_t> kprop, FView<double> vprop, int32_t ndimc);
void imp107_rgib(FView<int32_t> kprop, FView<double> vprop, int32_t ndimc);

} // namespace voran
