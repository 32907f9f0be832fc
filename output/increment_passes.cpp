// Steps shared by the per-increment result writers.
#include "output/increment_passes.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/nodal_print.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace voran::increment {

// Supplies the result writers with common steps: loading one element into the work arrays, calling
// its routine, running a pass over the mesh, and moving slices between state vectors and result
// buffers. Result buffers give every element the same share of C = values_per_element() words. The
// work arrays of IncrementArrays hold one element at a time, so localise must precede call_routine
// for the same element. A pass can overwrite the state words after 2C, which save_states and
// restore_states protect.
int32_t values_per_element() { return cont.nsig; }
int32_t points_per_element() { return pint.npg_max; }
int32_t slot_width() { return 2 * codl.ndim; }
int32_t state_length() { return pinl.value; }

// The extra variables are the last ones of the nvar: with nvar = 10 and extra = 3, i = 1 to 3
// select variables 8 to 10.
int64_t multiphase_variable(int32_t i, int32_t j) { return internal_variable(tvplas.nvar - tvplas.extra + i, j); }

// kinte2 holds two integers per element, the second being the point count; element 3 reads word 6.
int32_t element_points(const IncrementArrays &a, int32_t e) { return a.kinte2(2 * int64_t(e - 1) + 2); }

// Loads coordinates and integration data only; unknowns and state stay those of the last localised
// element.
void load_element(IncrementArrays &a, int32_t e, int32_t &nnel, int32_t &npts) {
    cacore(model::knte, model::kpnte, e, model::vcorg, a.vcore, codl.ndim, nnel);
    levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, a.kinte2, a.int_unit, a.vint,
           pint.lpint, npts);
}

void localise(IncrementArrays &a, int32_t e, int32_t &nnel, int32_t &ndle, int32_t &npts) {
    int32_t prescribed = 0;
    const std::string &type = model::ktype(e);
    cacore(model::knte, model::kpnte, e, model::vcorg, a.vcore, codl.ndim, nnel);
    cacrep(model::knte, model::kpnte, e, model::krepn, model::vrepv, cond.nrep, codl.ndim, crep.nrepe,
           crep.positions.view(), crep.angles.view());
    // Needs nnel from cacore, and must come before dlelem, which uses kloce and ndle to gather the
    // element's unknowns.
    caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, a.kloce, prescribed, type, codl.ndln, nnel, ndle);
    dlelem(a.kloce, a.vut, a.vdim2, a.vdle, ndle);
    levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, a.kinte2, a.int_unit, a.vint,
           pint.lpint, npts);
    // vnoli is a copy: changes an element routine makes to it are not carried back to vplas here
    // or in call_routine.
    for (int32_t i = 1; i <= state_length(); ++i) a.vnoli(i) = a.vplas(state_word(e, i));
}

void call_routine(IncrementArrays &a, int32_t e, int32_t nnel, int32_t ndle, int32_t npts, int32_t icod) {
    const int32_t g = model::kpgre(e);
    // Each group owns ncm + nprel reals. With ncm = 20 and nprel = 5, group 3 starts its first
    // block at word 51 and its second at word 71.
    const int64_t reals = int64_t(g - 1) * (elem.ncm + elem.nprel);
    // Scratch matrix, dropped on return; 24 unknowns keep the minimum of 1000 words, 60 take 3600.
    // The element vector has a single word, so icod must be a request that fills no longer one.
    std::vector<double> matrix(std::max<std::size_t>(1000, std::size_t(ndle) * std::size_t(ndle)), 0.0);
    double vector = 0.0;
    ElementCall c;
    c.kprop = model::kprop.at(int64_t(g - 1) * elem.ncg + 1);
    c.nodes = model::knte.at(model::kpnte(e));
    c.vprel = model::vprop.at(reals + 1);
    c.vpree = model::vprop.at(reals + elem.ncm + 1);
    c.vcore = a.vcore;
    c.kloce = a.kloce;
    c.vdle = a.vdle;
    c.vke = FView<double>(matrix.data(), int64_t(matrix.size()));
    c.vfe = FView<double>(&vector, 1);
    c.vint = a.vint;
    c.vpts = a.vcone;
    c.vlong = a.vnoli;
    // The shared records are pointed at this element before the call and stay so afterwards.
    eletyp.name = model::ktype(e);
    rgdt.nnel = nnel;
    rgdt.ndle = ndle;
    pint.npg = npts;
    call_element(c, nullptr, e, nnel, ndle, model::ktype(e), npts, icod);
}

void element_pass(IncrementArrays &a, FView<double> buffer, int32_t icod) {
    // The request code travels both in the record and as an argument, and the record keeps it
    // after the pass.
    rgdt.icod = icod;
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, a.vdim2, model::krepn, model::vrepv, model::kneq, a.kinte2, a.vut, a.vplas, pinl.value,
          a.int_unit, a.kloce, a.vcore, a.vdle, a.vint, a.vcone, a.vnoli, buffer, FView<double>(), 0, icod);
}

void extvnl_pass(IncrementArrays &a, FView<double> buffer, int32_t icod) {
    rgdt.icod = icod;
    extvnl(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, a.vdim2, model::krepn, model::vrepv, model::kneq, a.kinte2, a.vut, a.vplas, pinl.value,
           a.int_unit, a.kloce, a.vcore, a.vdle, a.vint, a.vcone, a.vnoli, buffer, FView<double>(), icod);
}

// Keeps words 2C + 1 to 2C + npts of each state vector: with C = 24 and npts = 4, element 3 copies
// words 49 to 52 into save 9 to 12. There is one save area, so a new save replaces the last.
void save_states(IncrementArrays &a) {
    const int32_t npts = points_per_element(), c2 = 2 * values_per_element();
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t j = 1; j <= npts; ++j) a.save(int64_t(e - 1) * npts + j) = a.vplas(state_word(e, c2 + j));
}

// Leaves the save area intact, so one save can serve several restores.
void restore_states(IncrementArrays &a) {
    const int32_t npts = points_per_element(), c2 = 2 * values_per_element();
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t j = 1; j <= npts; ++j) a.vplas(state_word(e, c2 + j)) = a.save(int64_t(e - 1) * npts + j);
}

// Takes words C + 1 to 2C: with C = 6, element 3 fills buffer words 13 to 18.
void plastic_strains_to(const IncrementArrays &a, FView<double> buffer) {
    const int32_t c = values_per_element();
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t i = 1; i <= c; ++i) buffer(int64_t(e - 1) * c + i) = a.vplas(state_word(e, c + i));
}

void clear_buffer(FView<double> buffer) {
    const int64_t n = int64_t{values_per_element()} * elem.nelt;
    for (int64_t i = 1; i <= n; ++i) buffer(i) = 0.0;
}

void print_groups(IncrementArrays &a, FView<double> buffer) {
    print_element_groups(buffer, a.vcont, a.knbre, a.vplas, pinl.value);
}

void sequential_copy(std::string_view name, FView<double> buffer) {
    if (fadres.ipresu != 1) return;
    // Multiplied in 64 bits so that the limit test sees the true size: 1000 values for 3000000
    // elements exceed a 4-byte integer.
    const int64_t n = int64_t{values_per_element()} * elem.nelt;
    // The count is a 4-byte integer of the file.
    if (n > INT32_MAX) gsterr("IMSORT", 9999, 1);
    resu_real_table(name, buffer, static_cast<int32_t>(n));
}

// False means end of file, so it can drive a reading loop; other failures are reported under the
// caller's routine name.
bool next_record(int32_t unit, std::vector<unsigned char> &bytes, std::string_view routine) {
    const int status = io_read_record(unit, bytes);
    if (status == IO_EOF) return false;
    if (status != IO_OK) msg400(routine, unit, 3);
    return true;
}

// A type shorter than a prefix simply compares unequal, and an empty list gives false.
bool begins_with(std::string_view type, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view p : prefixes)
        if (type.substr(0, p.size()) == p) return true;
    return false;
}

} // namespace voran::increment
