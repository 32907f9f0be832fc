// The constitutive pass of module DUVU over the integration points of one
// element (ctmcnl) and the inclusion stresses of material model 43
// (correnf).  Layout of the element arrays in families/solids/duvu_element.hpp;
// tensors as in laws/classical/classical.hpp (tension positive, the data's units).
#include "families/solids/duvu_element.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/shapes/jacobian.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/classical/gauss_point.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr int32_t kToolbox = 10000;
constexpr double kRadian = 0.017453292519943295;

// Stress components per point: 4 in 2D, 6 in 3D.
int32_t components(int32_t ndim) { return ndim == 2 ? 4 : ndim == 3 ? 6 : 0; }

// Word of scalar k (1 to 4) of point ip in the state vector of nsig
// stresses a block.
int64_t scalar_word(int32_t k, int32_t ip, int32_t nsig) {
    return 2 * int64_t{nsig} + int64_t(k - 1) * plas.npg + ip;
}

// The procedure of material model imod: -1 the toolbox, 0 to 12 the
// Gauss-point procedures of models 1 to 100.
int32_t procedure_of(int32_t imod) {
    if (imod == kToolbox) return -1;
    if (imod < 1 || imod > 100) ervali("CTMCNL", "IMOD", imod);
    return procedure_code(imod);
}

// The element measure of the toolbox (its volume in 3D): the sum over the
// points of the weight times the Jacobian determinant.  The number of points
// times the first determinant would be the volume only when the weights sum
// to the points' count (8 points of a hexahedron, not the 27 of an MTH20).
double element_measure(FView<double> vcore, FView<double> w, FView<double> vdn, int32_t ndim, int32_t nnel,
                       int32_t npg) {
    double measure = 0.0;
    for (int32_t ip = 1; ip <= npg; ++ip) {
        double inverse[9], det = 0.0;
        jac(FView<double>(inverse, 9), vdn.at(1 + int64_t(ip - 1) * nnel * ndim), vcore, det, 0, ndim, nnel);
        measure += w(ip) * det;
    }
    return measure;
}

// The point's classical law: its scalars (S2 possibly replaced by the
// point's depth), its kinematic state when the model has one, the procedure
// and the scalars written back when the pass stores the state.
void classical_point(int32_t km, GaussPoint &point, FView<double> vcore, FView<double> vnoli, FView<double> vn,
                     FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t kpass, int32_t nnel,
                     int32_t ip, int32_t icod, int32_t imet, int32_t &nonlinear, int32_t nsig) {
    const int32_t offset_n = (ip - 1) * nnel;
    point.hv1 = vnoli(scalar_word(1, ip, nsig));
    point.hv2 = vnoli(scalar_word(2, ip, nsig));
    point.hv3 = vnoli(scalar_word(3, ip, nsig));
    point.hv4 = vnoli(scalar_word(4, ip, nsig));
    caldim(vcore, vprop, kprop, vn, offset_n, point.hv2, ndim, nnel);
    // The kinematic state is worked on in a copy, kept like the rest of
    // the state.
    const bool kinematic = kprop(1) == 28;
    FArray<double> kinematic_state(kinematic ? kKinematicWords : 0);
    const int64_t kinematic_first =
        2 * int64_t{nsig} + int64_t{tvplas.nvar} * plas.npg + int64_t(ip - 1) * kKinematicWords;
    for (int32_t k = 1; k <= kinematic_state.size(); ++k) kinematic_state(k) = vnoli(kinematic_first + k);
    point.kinematic = kinematic_state.view();
    if (km == 12) calren(vcore, vprop, kprop, vn, point.ren.view(), offset_n, ndim, nnel);

    Plas method = plas;
    method.imet = imet;
    const Rgdt operation{icod, nnel, 0};
    integrate_point(km, point, vprop, kprop, ndim, kpass, operation, method, nonlinear);

    if (kpass != 1 && kpass != 4) return;
    vnoli(scalar_word(1, ip, nsig)) = point.hv1;
    vnoli(scalar_word(2, ip, nsig)) = point.hv2;
    vnoli(scalar_word(3, ip, nsig)) = point.hv3;
    vnoli(scalar_word(4, ip, nsig)) = point.hv4;
    for (int32_t k = 1; k <= kinematic_state.size(); ++k) vnoli(kinematic_first + k) = kinematic_state(k);
}

} // namespace

int64_t kinematic_state_offset() { return 2 * int64_t{cont.nsig} + int64_t{tvplas.nvar} * plas.npg; }

bool kinematic_state_needed(FView<int32_t> kprop, int32_t ngrpe) {
    for (int32_t g = 1; g <= ngrpe; ++g)
        if (kprop(int64_t(g - 1) * elem.ncg + 1) == 28) return true;
    return false;
}

bool ctmcnl_on_team(int32_t imod, int32_t inat, int32_t ndim, int32_t imet) {
    // Procedure 0 of the elastic models 1 to 9 and the criteria 10 to 15,
    // 17 to 25, 34, 37, 39, 42, 45 and 50, and the non-linear elastic models 76
    // (procedure 2), 88 (5), 90, 91 and the swelling model 98 (3): their
    // routines read the group, model and method records and write none
    // (docs/architecture.md says which models stay and why).
    if (imod == 76 || imod == 88 || imod == 90 || imod == 91 || imod == 98) return procedure_code(imod) > 0;
    const bool checked = (imod >= 1 && imod <= 15) || (imod >= 17 && imod <= 25) || imod == 34 || imod == 37 ||
                         imod == 39 || imod == 42 || imod == 45 || imod == 50;
    if (!checked || procedure_code(imod) != 0) return false;
    return !(ndim == 2 && imet == 2 && (inat == 3 || inat == 5));
}

bool duvu_pass_on_team(std::string_view type, FView<int32_t> kprop, int32_t icod, int32_t imet) {
    if (!((icod >= 50 && icod <= 54) || icod == 75)) return false;
    int32_t ifam = 0, ierr = 0;
    family(type, ifam, ierr);
    if (ierr != 0 || (ifam != 1 && ifam != 2)) return false;
    if (type.substr(0, 3) == "MBI" || type.substr(0, 3) == "MTI") return false;
    const int32_t ndim = ifam == 1 ? 2 : 3;
    return ctmcnl_on_team(kprop(1), ndim == 2 ? kprop(2) : 0, ndim, imet);
}

void ctmcnl(FView<double> vcore, FView<double> vcone, FView<double> vnoli, FView<double> vdle, FView<double> total,
            FView<double> w, FView<double> vn, FView<double> vdn, FView<double> vprop, FView<int32_t> kprop,
            int32_t ndim, int32_t kpass, int32_t nnel, int32_t npg, int32_t icod, int32_t imet, int32_t &nonlinear) {
    ctmcnl_in_layout(vcore, vcone, vnoli, vdle, total, w, vn, vdn, vprop, kprop, ndim, kpass, nnel, npg, icod, imet,
                     nonlinear, cont.nsig);
}

void ctmcnl_in_layout(FView<double> vcore, FView<double> vcone, FView<double> vnoli, FView<double> vdle,
                      FView<double> total, FView<double> w, FView<double> vn, FView<double> vdn, FView<double> vprop,
                      FView<int32_t> kprop, int32_t ndim, int32_t kpass, int32_t nnel, int32_t npg, int32_t icod,
                      int32_t imet, int32_t &nonlinear, int32_t nsig) {
    const int32_t imod = kprop(1), inat = ndim == 2 ? kprop(2) : 0;
    const int32_t km = procedure_of(imod);
    if (km > 0) nonlinear = 1;
    const int32_t ncs = components(ndim), c = nsig;
    if (npg <= 0) return;
    const double measure = km == -1 ? element_measure(vcore, w, vdn, ndim, nnel, npg) : 0.0;
    const bool stores = kpass == 1 || kpass == 4;

    for (int32_t ip = 1; ip <= npg; ++ip) {
        const int32_t offset_n = (ip - 1) * nnel, offset_dn = (ip - 1) * nnel * ndim;
        const int32_t block1 = (ip - 1) * ncs, block2 = c + (ip - 1) * ncs;
        GaussPoint point;
        rvcone(block1, vcone, point.sig, ndim, 1);
        if (imet == 3)
            point.sig0 = point.sig;
        else
            rvcone(block1, vnoli, point.sig0, ndim, 1);
        rvcone(block2, vnoli, point.epsp, ndim, 1);
        caldef(vcore, vdle, inat, vn, vdn, point.deps, ndim, offset_n, offset_dn, nnel);
        caldef(vcore, total, inat, vn, vdn, point.epst, ndim, offset_n, offset_dn, nnel);

        if (km == -1)
            cmatnl(point.sig0, point.sig, point.epsp, point.deps, point.epst, vcore, vn, vprop, kprop, vnoli, measure,
                   ip, nnel, ndim, kpass, icod, imet, bfgs.iter, bfgs.incr, nonlinear);
        else
            classical_point(km, point, vcore, vnoli, vn, vprop, kprop, ndim, kpass, nnel, ip, icod, imet, nonlinear,
                            nsig);

        rvcone(block1, vcone, point.sig, ndim, 2);
        if (!stores) continue;
        rvcone(block1, vnoli, point.sig0, ndim, 2);
        rvcone(block2, vnoli, point.epsp, ndim, 2);
    }
}

void inclusion_stress(FView<double> sig, FView<double> ren, int32_t j, double force, int32_t ndim) {
    const double a1 = ren(3 * j - 1) * kRadian;
    if (ndim == 2) {
        const double c = std::cos(a1), s = std::sin(a1);
        sig(1) += c * c * force;
        sig(2) += s * s * force;
        sig(3) += s * c * force;
        return;
    }
    const double a2 = ren(3 * j) * kRadian;
    const double n1 = std::cos(a1) * std::cos(a2), n2 = std::sin(a1) * std::cos(a2), n3 = std::sin(a2);
    sig(1) += n1 * n1 * force;
    sig(2) += n2 * n2 * force;
    sig(3) += n3 * n3 * force;
    sig(4) += n1 * n2 * force;
    sig(5) += n2 * n3 * force;
    sig(6) += n1 * n3 * force;
}

void correnf(FView<double> sig, FView<double> saved, FView<double> vcore, FView<int32_t> kprop, FView<double> vprop,
             FView<double> vn, FView<double> vnoli, int32_t npg, int32_t nnel, int32_t ncs1, int32_t npgmax,
             int32_t ndim, int32_t imet, int32_t iopt) {
    // One or two families of inclusions; any other count carries none.
    const double families = vprop(7);
    const int32_t nrenf = families == 1.0 || families == 2.0 ? static_cast<int32_t>(families) : 0;
    if (nrenf == 0) return;
    const auto scalar = [&](int32_t k, int32_t ip) { return vnoli(2 * int64_t{ncs1} + int64_t(k - 1) * npgmax + ip); };
    if (iopt == 1) {
        for (int32_t ip = 1; ip <= npg; ++ip) {
            saved(2 * ip - 1) = scalar(2, ip);
            saved(2 * ip) = scalar(4, ip);
        }
        return;
    }
    if (iopt != 2) stop_at_once({"VALEUR DE IOPT NON PREVUE DANS CORRENF " + std::to_string(iopt)});
    const int32_t ncs = components(ndim);
    FArray<double> ren(7);
    for (int32_t ip = 1; ip <= npg; ++ip) {
        calren(vcore, vprop, kprop, vn, ren.view(), (ip - 1) * nnel, ndim, nnel);
        for (int32_t j = 1; j <= nrenf; ++j) {
            // Under the tangent method the inclusion's force is its stored
            // stress; otherwise the change of its strain since the save,
            // times its modulus factor.
            const double force = imet == 2 ? scalar(2 * j - 1, ip)
                                           : (scalar(2 * j, ip) - saved(2 * ip - 2 + j)) * ren(3 * j + 1);
            inclusion_stress(sig.at(int64_t(ip - 1) * ncs + 1), ren.view(), j, force, ndim);
        }
    }
}

} // namespace voran
