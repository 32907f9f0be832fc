// Consistent and lumped mass (or capacity) matrices of continuum elements:
//   M(n, m) = int rho N_n N_m dV   (times 2 pi r in axisymmetry),
// the same node block on the diagonal for every degree of freedom of a node.
#include "fe/element_matrices.hpp"

#include "fe/shapes/jacobian.hpp"
#include "records/fe.hpp"
#include "records/modules.hpp"

#include <array>

namespace voran {

// Computes the mass matrix and mass of one element, and adds up the element masses over the mesh.
// masiso runs masiso_in with the model's space dimension and has the mass put in the calmas
// record. masse clears that record before each element and reads it afterwards, so the element
// routine it calls must report its mass there.
void masiso(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<double> w, FView<double> vn,
            FView<double> vdn, FView<double> vnn, FView<double> rho, int32_t idist, int32_t ndle, int32_t ncomp,
            int32_t stride, int32_t iaxi, int32_t inel, int32_t npi) {
    masiso_in(vke, vcore, kloce, w, vn, vdn, vnn, rho, idist, ndle, ncomp, stride, iaxi, inel, npi, codl.ndim,
              calmas.mass);
}

// Integrates the upper triangle of one node block, then mirrors, sums, lumps on request and copies
// it. The order matters: lumping needs full rows and the copies need the final block. NDLE must be
// at least NCOMP times INEL.
void masiso_in(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<double> w, FView<double> vn,
               FView<double> vdn, FView<double> vnn, FView<double> rho, int32_t idist, int32_t ndle, int32_t ncomp,
               int32_t stride, int32_t iaxi, int32_t inel, int32_t npi, int32_t ndim, double &mass) {
    element_limits("MASISO", ncomp, inel);
    for (int64_t k = 1; k <= int64_t(ndle) * ndle; ++k) vke(k) = 0.0;
    const auto M = [&](int64_t r, int64_t c) -> double & { return vke(r + (c - 1) * ndle); };
    const double f = iaxi == 1 ? 6.283185307179586 : 1.0;
    std::array<double, 9> vinv{};
    FView<double> inv(vinv.data(), 9);
    // One determinant and one density serve the whole element here, so the products already
    // integrated in vnn only need scaling. They are packed by rows of the upper triangle: for INEL
    // = 3 in the order 11, 12, 13, 22, 23, 33.
    if (iaxi != 1 && idist == 0 && stride == 0) {
        double det = 0.0;
        jac(inv, vdn, vcore, det, 0, ndim, inel);
        const double c = rho(1) * det;
        int64_t k = 0;
        for (int32_t n = 1; n <= inel; ++n)
            for (int32_t m = n; m <= inel; ++m) M(n, m) = c * vnn(++k);
    } else {
        const int64_t per_point = int64_t(ndim) * inel;
        for (int32_t p = 1; p <= npi; ++p) {
            double det = 0.0;
            jac(inv, vdn.at((p - 1) * per_point + 1), vcore, det, 0, ndim, inel);
            const int64_t np = int64_t(p - 1) * inel;
            double r = 1.0;
            // The radius is interpolated from the first coordinate of each node; otherwise r stays
            // 1 and drops out.
            if (iaxi == 1) {
                r = 0.0;
                for (int32_t k = 1; k <= inel; ++k) r += vn(np + k) * vcore((k - 1) * ndim + 1);
            }
            // With stride 0 every point reads rho(1); with stride 1 point 3 reads rho(3).
            const double c = w(p) * det * rho(1 + int64_t(p - 1) * stride) * r;
            for (int32_t n = 1; n <= inel; ++n) {
                const double d = c * f * vn(np + n);
                for (int32_t m = n; m <= inel; ++m) M(n, m) += d * vn(np + m);
            }
        }
    }
    for (int32_t n = 1; n <= inel; ++n)
        for (int32_t m = n + 1; m <= inel; ++m) M(m, n) = M(n, m);
    // Shape functions that sum to 1 make the sum of the block's entries the integral of rho. It is
    // taken over one component, so the mass does not grow with NCOMP.
    double total = 0.0;
    for (int32_t n = 1; n <= inel; ++n) {
        total += M(n, n);
        for (int32_t m = n + 1; m <= inel; ++m) total += 2.0 * M(n, m);
    }
    mass = total;
    if (condsm.icondm != 0) {
        // Moving each row sum to the diagonal keeps the total mass.
        for (int32_t n = 1; n <= inel; ++n) {
            double s = 0.0;
            for (int32_t m = 1; m <= inel; ++m) s += M(n, m);
            for (int32_t m = 1; m <= inel; ++m) M(n, m) = 0.0;
            M(n, n) = s;
        }
    }
    // Blocks that couple two components keep the zeros set at the start. With INEL = 4, component
    // 2 takes rows and columns 5 to 8.
    for (int32_t c = 2; c <= ncomp; ++c) {
        const int32_t o = (c - 1) * inel;
        for (int32_t n = 1; n <= inel; ++n)
            for (int32_t m = 1; m <= inel; ++m) M(o + m, o + n) = M(m, n);
    }
    // The matrix runs component by component, so the equation numbers must follow the same order.
    if (ncomp != 1) kloce_component_major(kloce, ncomp, inel, ndle);
}

} // namespace voran

#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/fortio/format.hpp"
#include "records/kernel.hpp"

namespace voran {

void masse(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
           FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
           FArray<int32_t> &kneq, FView<int32_t> kinte, const Fint &fint_rec, FView<int32_t> kloce,
           FView<double> vcore, FView<double> vke, FView<double> vint, double &total, ElementRoutine routine) {
    if (esexe.mexe < 0) fwrite(esexe.listing_unit, "(//,10X,'NO ELEMENT      TYPE         MASSE ')");
    total = 0.0;
    typea.name = std::string(8, ' ');
    const int64_t ncg = elem.ncg;
    const int64_t nrg = int64_t(elem.ncm) + elem.nprel;
    // Scratch arrays for the family's other arguments.
    std::array<double, 81> vdle{}, vfe{};
    std::array<double, 2000> vpts{}, vlong{};
    FArray<int32_t> no_frames(1);
    FArray<double> no_angles(2);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        assmie.element = e;
        const int32_t g = kpgre(e);
        const std::string &type = ktype(e);
        int32_t nnel = 0, ndle = 0, iprescribed = 0;
        cacore(knte, kpnte, e, vcorg, vcore, codl.ndim, nnel);
        caloce(knte, kpnte, e, kdlnc, kneq, kloce, iprescribed, type, codl.ndln, nnel, ndle);
        int32_t npi = 0;
        levint(knte, kpnte, ktype, kpgre, e, kprop, kinte, fint_rec.unit, vint, pint.lpint, npi, routine);
        // The symmetric case clears a packed triangle, the other a full square: 36 or 64 entries
        // for NDLE = 8.
        const int64_t nclear = asse.nsym == 0 ? int64_t(ndle) * (ndle + 1) / 2 : int64_t(ndle) * ndle;
        for (int64_t k = 1; k <= nclear; ++k) vke(k) = 0.0;
        // A routine that sets no mass then adds 0 instead of the previous element's mass.
        calmas.mass = 0.0;
        ElementCall c;
        c.kprop = kprop.at(int64_t(g - 1) * ncg + 1);
        c.nodes = knte.at(kpnte(e));
        // Each group owns NCM + NPREL consecutive reals. With NCM = 3 and NPREL = 2, group 2
        // starts at 6 and its second part at 9.
        c.vprel = vprop.at(int64_t(g - 1) * nrg + 1);
        c.vpree = vprop.at(int64_t(g - 1) * nrg + elem.ncm + 1);
        c.vcore = vcore;
        c.kloce = kloce;
        c.vdle = FView<double>(vdle.data(), vdle.size());
        c.vke = vke;
        c.vfe = FView<double>(vfe.data(), vfe.size());
        c.vint = vint;
        c.vpts = FView<double>(vpts.data(), vpts.size());
        c.vlong = FView<double>(vlong.data(), vlong.size());
        c.ie = e;
        c.inel = nnel;
        c.idle = ndle;
        c.type = type;
        c.npi = npi;
        c.nrep = 0;
        c.krep = no_frames.view();
        c.vrep = no_angles.view();
        c.icod = codl.ndln == 1 ? 4 : 3;
        if (routine != nullptr)
            routine(c);
        else
            libele(c);
        if (esexe.mexe < 0) fwrite(esexe.listing_unit, "(10X,I7,11X,A8,E12.5)", e, type, calmas.mass);
        total += calmas.mass;
    }
}

} // namespace voran
