// Option HPE: the measure of the mesh (area in 2D, volume in 3D, without
// the radius factor of axisymmetry), and the integrals and means over the
// mesh of the stresses and total strains of the increment,
//   VOL = sum_e sum_k w_k det J_k,  SI = sum_e sum_k w_k det J_k sigma(k),
// each point weighted with its own Jacobian.
#include "fe/element_helpers.hpp"
#include "fe/shapes/jacobian.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/messages.hpp"
#include "output/increment_passes.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <string>
#include <vector>

namespace voran {

using namespace increment;

// Accumulates the mesh measure and the stress and strain integrals element by element, then prints
// them with their means. Localising an element fills the shared work arrays, from which both the
// Jacobian factors and the element routine take their data. Stresses come from the caller's array,
// while strains are computed on the spot with code 711. The same point factors weight both, and
// homper divides the sums by the measure only when printing.
MeshIntegrals mesh_integrals(IncrementArrays &a, FView<double> stresses) {
    const int32_t ndim = codl.ndim, ncmp = 2 * ndim, c = values_per_element();
    double vol = 0.0;
    std::vector<double> si(static_cast<std::size_t>(ncmp), 0.0), ei(si);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        int32_t nnel = 0, ndle = 0, npg = 0;
        localise(a, e, nnel, ndle, npg);
        if (npg < 1) continue;
        // The integration data is one array cut in three: with 4 points and 4 nodes, weights start
        // at 1, shape functions at 5 and derivatives at 21.
        const FView<double> weights = a.vint, vn = a.vint.at(npg + 1), vdn = a.vint.at(npg + int64_t{npg} * nnel + 1);
        std::vector<double> ones(static_cast<std::size_t>(nnel), 1.0), f(static_cast<std::size_t>(nnel));
        foviso(FView<double>(f.data(), nnel), a.vcore, weights, vn, vdn, FView<double>(ones.data(), nnel), nnel, ndim,
               1, 1, 0, nnel, npg);
        // With a value of 1 at every node, the nodal shares add up to the element's measure, since
        // shape functions sum to one.
        for (double v : f) vol += v;

        std::vector<double> factor(static_cast<std::size_t>(npg));
        for (int32_t k = 1; k <= npg; ++k) {
            double inverse[9] = {}, det = 0.0;
            // Only the determinant is kept. Each point owns ndim x nnel derivatives, so point 3 of
            // a 4-node 2D element starts at 17.
            jac(FView<double>(inverse, 9), vdn.at(int64_t(k - 1) * ndim * nnel + 1), a.vcore, det, 0, ndim, nnel);
            factor[std::size_t(k - 1)] = weights(k) * det;
        }
        // Capped at C so that the stress index cannot run into the next element's values.
        const int32_t n = std::min(npg * ncmp, c);
        // In 2D, i = 7 gives component index 2 (xy) and point index 1, the second point.
        for (int32_t i = 1; i <= n; ++i)
            si[std::size_t((i - 1) % ncmp)] += factor[std::size_t((i - 1) / ncmp)] * stresses(int64_t(e - 1) * c + i);
        // Clears what the previous element left, so that a value the routine does not set adds
        // nothing.
        for (int32_t i = 1; i <= n; ++i) a.vcone(i) = 0.0;
        call_routine(a, e, nnel, ndle, npg, 711);
        for (int32_t i = 1; i <= n; ++i)
            ei[std::size_t((i - 1) % ncmp)] += factor[std::size_t((i - 1) / ncmp)] * a.vcone(i);
    }
    return {vol, si, ei};
}

void homper(IncrementArrays &a, FView<double> stresses) {
    const auto [vol, si, ei] = mesh_integrals(a, stresses);
    // The means divide by the measure.
    if (vol == 0.0) ervali("HOMPER", "VOL", 0);
    const int32_t ndim = codl.ndim;

    const int32_t lu = esexe.listing_unit;
    const bool d3 = ndim == 3;
    // A divisor of 1 prints the integrals, the measure prints the means: 50 over a measure of 20
    // gives 2.5. Six values fit on a line, enough for either dimension.
    const auto table = [&](const char *label, const char *names, const std::vector<double> &v, double divisor) {
        lwrite(lu);
        lwrite(lu, std::string(label) + names);
        FItems items;
        for (double x : v) items.push_back(x / divisor);
        fwrite_items(lu, "(6E18.6)", items);
    };
    lwrite(eclav.screen);
    lwrite(lu);
    lwrite(lu);
    fwrite(lu, "(80('-'))");
    fwrite(lu, "(22('-'),A,22('-'))", std::string("   SORTIES SPECIFIQUES MOT CLE HPE  "));
    fwrite(lu, "(80('-'))");
    lwrite(lu);
    lwrite(lu, std::string(d3 ? "VOLUME TOTAL DU MAILLAGE" : "SURFACE TOTALE DU MAILLAGE"), vol);
    // The names must follow the component order of the slots, with zz last in 2D.
    const char *stress_names = d3 ? "SXX,SYY,SZZ,SXY,SYZ,SZX" : "SXX,SYY,SXY,SZZ";
    const char *strain_names = d3 ? "EXX,EYY,EZZ,EXY,EYZ,EZX" : "EXX,EYY,EXY,EZZ";
    table("INTEGRALE DES CONTRAINTES ", stress_names, si, 1.0);
    table("MOYENNE DES CONTRAINTES ", stress_names, si, vol);
    table("INTEGRALE DES DEFORMATIONS ", strain_names, ei, 1.0);
    table("MOYENNE DES DEFORMATIONS ", strain_names, ei, vol);
    lwrite(lu);
    fwrite(lu, "(80('-'))");
    lwrite(lu);
    lwrite(lu);
}

} // namespace voran
