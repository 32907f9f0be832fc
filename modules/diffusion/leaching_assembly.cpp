// Element increments, matrix and residual assembly of the leaching module.
#include "modules/diffusion/leaching_assembly.hpp"

#include "families/diffusion/leaching.hpp"
#include "fe/residuals.hpp"
#include "fe/skyline_assembly.hpp"
#include "records/model.hpp"

#include <string_view>

namespace voran {

namespace {

// Prepares the node and source increments of each diffusion or exchange element and passes the
// leaching module's row map to the general assembly loops. cvdel1 picks its elements by the
// two-letter prefix of their type and evaluates the group's source table at the old and the new
// node values. aslixi and rslixi do no arithmetic themselves: they wrap kperm in a LeachingLoop
// and call assem or residu with the option held in rgdt.icod, which must therefore be set before
// either is called.
bool diffusion_or_exchange(std::string_view type) {
    const std::string_view prefix = type.substr(0, 2);
    return prefix == "DB" || prefix == "DT" || prefix == "EB" || prefix == "ET";
}

} // namespace

void cvdel1(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FView<double> vdelm,
            FView<double> vdela, FView<double> vum, FView<double> vumk, int32_t stride, FArray<int32_t> &kpgre,
            FArray<int32_t> &kprop, FArray<double> &vprop) {
    const int32_t nnelmax = elem.nnel, ncg = elem.ncg;
    // The sign of stride is dropped here, so -8 and 8 give the same layout. Widening to 64 bits
    // before the negation keeps the most negative 32-bit value from overflowing.
    const int64_t step = stride < 0 ? -int64_t{stride} : stride;
    int64_t k = 1;
    // k advances in the loop header, so an element skipped by continue still uses up its slice:
    // with a step of 8, element 3 starts at 17 whatever the types of elements 1 and 2.
    for (int32_t e = 1; e <= elem.nelt; ++e, k += step) {
        if (!diffusion_or_exchange(ktype(e))) continue;
        const int32_t g = kpgre(e);
        const FView<int32_t> kp = kprop.at(int64_t{g - 1} * ncg + 1);
        const FView<double> vp = vprop.at(int64_t{g - 1} * (elem.ncm + elem.nprel) + 1);
        const int32_t imod = kp(1), nc = kp(3);
        const bool source = kp(6) == 1;
        // A group without a source gets an empty table; the test of source below keeps it from
        // being evaluated.
        const LeachingTable s = source ? leaching_column(vp, nc, 5) : LeachingTable{};
        const int32_t first = kpnte(e), nnel = kpnte(e + 1) - first;
        for (int32_t slot = 1; slot <= nnel; ++slot) {
            const int32_t n = knte(first + slot - 1);
            // Written before the model test, so groups of model 96 get their node increments too.
            // The spacing here is nnelmax, not step; slots beyond nnel keep their old content.
            vdelm(int64_t{e - 1} * nnelmax + slot) = n > 0 ? vumk(n) - vum(n) : 0.0;
            if (imod == 96) continue;
            vdela(k + slot - 1) = source && n > 0 ? vp(6) * s.value(vumk(n)) - vp(6) * s.value(vum(n)) : 0.0;
        }
    }
}

void aslixi(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
            FView<int64_t> kld, FArray<int32_t> &knemm, FView<int32_t> kinte, FView<int32_t> keb,
            FView<double> vdela, int32_t nval, FView<double> vdelm, int32_t nnelmax, FView<double> vumk,
            FView<double> vprescribed, int32_t igather, const Fint &fint_record, int32_t unit, int32_t nbloc,
            int32_t lbloc, int32_t nrec, int32_t mode, FView<int32_t> kloce, FView<double> vcore, FView<double> vke,
            FView<double> vfe, FView<double> vdle, FView<double> vint, FView<double> vcone, FView<double> vnoli,
            FView<double> vknd, FView<double> vkgs, FView<double> vkgi, FView<double> vfg, FView<int32_t> kperm,
            bool relations, ElementRoutine routine) {
    // The descriptor is local and passed by address, so it is valid only until assem returns.
    const LeachingLoop leaching{kperm, relations};
    assem(vcorg, knte, kpnte, ktype, kpgre, kprop, vprop, kdlnc, vdimp, krepn, vrepv, kneq, kld, knemm, kinte, keb,
          vdela, nval, vdelm, nnelmax, vumk, vprescribed, igather, fint_record, unit, nbloc, lbloc, nrec, mode, kloce,
          vcore, vke, vfe, vdle, vint, vcone, vnoli, vknd, vkgs, vkgi, vfg, rgdt.icod, routine, &leaching);
}

void rslixi(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq, FView<int32_t> kinte,
            int32_t int_unit, FView<double> vdela, int32_t nval, FView<double> vdelm, int32_t nnelmax,
            FView<double> vumk, FView<double> vprescribed, int32_t igather, FView<int32_t> kloce, FView<double> vcore,
            FView<double> vfe, FView<double> vint, FView<double> vcone, FView<double> vdle, FView<double> vnoli,
            FView<double> vdum, FView<int32_t> kperm, int32_t clear, ElementRoutine routine) {
    // The relation flag is fixed to true here, whereas aslixi takes it from its caller.
    const LeachingLoop leaching{kperm, true};
    residu(vcorg, knte, kpnte, ktype, kpgre, kprop, vprop, kdlnc, FView<double>(), krepn, vrepv, kneq, kinte,
           int_unit, vdela, nval, vdelm, nnelmax, vumk, vprescribed, igather, kloce, vcore, vfe, vint, vcone, vdle,
           vnoli, vdum, clear, rgdt.icod, routine, &leaching);
}

} // namespace voran
