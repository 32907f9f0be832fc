// Equation numbering and skyline profile.
#pragma once

#include "kernel/array.hpp"
#include "records/model.hpp"

#include <cstdint>
#include <string>

namespace voran {

// Numbers every degree of freedom: free ones (ku(i) < 1) 1 to NEQ in
// degree-of-freedom order, the k-th prescribed one -k with its value in
// vdimp(k); ku(1..NCLT) then lists the prescribed degrees of freedom.  Sets
// reso word 1 and cond words 1 to 3, then builds the profile (crekld).
void konfig(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kdlnc,
            FArray<int32_t> &ku, const FArray<double> &vu, FArray<int32_t> &kneq, FArray<int64_t> &kld,
            FArray<int32_t> &knemm, FArray<int32_t> &kloce, FArray<double> &vdimp,
            const FArray<std::string> *ktype = nullptr);

// Builds knemm, the skyline pointers in kld (kld(1) = 1, column j in
// kld(j) .. kld(j + 1) - 1, its height kld(j + 1) - kld(j)), reso words 2
// and 3 and asse words 2 to 4.  A profile longer than 2.14e9 terms stops the
// run with message 311 on the skyline path; when a sparse solver is asked for
// (or under SUMO) it is marked unusable instead (record profil).
// With the type names ktype, the profile of the leaching module: an ordinary
// element holding one end of a relation element (type "RM", its first and
// last nodes) also reaches, from its smallest equation, the equation of the
// other end, and that column reaches up to the element's smallest equation.
void crekld(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kdlnc,
            const FArray<int32_t> &kneq, FArray<int64_t> &kld, FArray<int32_t> &knemm, FArray<int32_t> &kloce,
            Reso &r, const FArray<std::string> *ktype = nullptr);

// The numbering (konfig) and the profile (crekld) of the leaching module
// VIZO, with its relation couplings.
void kfglix(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kdlnc,
            FArray<int32_t> &kcond, const FArray<double> &vcond, FArray<int32_t> &kneq, FArray<int64_t> &kld,
            FArray<int32_t> &knemm, FArray<int32_t> &work, FArray<double> &vdimp, const FArray<std::string> &ktype);
void ckllix(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kdlnc,
            const FArray<int32_t> &kneq, FArray<int64_t> &kld, FArray<int32_t> &knemm, FArray<int32_t> &work,
            const FArray<std::string> &ktype, Reso &r);

// For a module that assembles a skyline matrix: stops with a message naming
// the routine when the profile in force is unusable.
void require_skyline_profile(const char *routine);

} // namespace voran
