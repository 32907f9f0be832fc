// Element operations of module LIMI: the penalty tensor of the solid
// families, the strain rates of an element, element sizes, the loads on
// the prescribed degrees of freedom, the self weight with buoyancy, the
// resultants of the reactions and the nodal strain rates.
//
// Every element loop here reads the second integration table of the module
// (kinte with its own data file).  Areas and integrals take the measure w
// det J with one Jacobian per element, that of its first point, times 2 pi
// r at each point in axisymmetry (as the loads and the penalty matrix).
#include "modules/large_strain/limi.hpp"

#include "families/solids/solids.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/local_frames.hpp"
#include "fe/localisation.hpp"
#include "fe/recovery.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <numbers>
#include <vector>

namespace voran {

namespace {

// The Jacobian determinant of an element at its first point: the
// derivatives follow the NPI weights and the NPI x n shape values.
double first_point_det(FView<double> vint, FView<double> vcore, int32_t npi, int32_t nnel, int32_t ndim) {
    // With npi = 4 and nnel = 8 the derivatives start at entry 4 + 32 + 1 = 37. Room for a 3 x 3
    // inverse is kept for both dimensions; the inverse itself is dropped and only det goes back.
    double inverse[9] = {}, det = 0.0;
    jac(FView<double>(inverse, 9), vint.at(npi + int64_t{npi} * nnel + 1), vcore, det, 0, ndim, nnel);
    return det;
}

// Integer properties are stored group after group, ncg to a group, and this is the second one. The
// value 2 marks axisymmetry, but only when ndim is 2, so callers test the dimension as well.
int32_t group_inat(int32_t g) { return model::kprop(int64_t(g - 1) * elem.ncg + 2); }

// The family call of element e over the given work arrays.
ElementCall element_call(int32_t e, FView<double> vcore, FView<int32_t> kloce, FView<double> vdle, FView<double> vke,
                         FView<double> vfe, FView<double> vint, FView<double> vpts) {
    const int32_t g = model::kpgre(e);
    // Each group owns ncm + nprel reals, with vprel first and vpree after its ncm values. With ncm
    // = 10, nprel = 5 and g = 3 the offset is 30, so vprel starts at 31 and vpree at 41.
    const int64_t reals = int64_t(g - 1) * (elem.ncm + elem.nprel);
    ElementCall c;
    c.kprop = model::kprop.at(int64_t(g - 1) * elem.ncg + 1);
    c.nodes = model::knte.at(model::kpnte(e));
    c.vprel = model::vprop.at(reals + 1);
    c.vpree = model::vprop.at(reals + elem.ncm + 1);
    c.vcore = vcore;
    c.kloce = kloce;
    c.vdle = vdle;
    c.vke = vke;
    c.vfe = vfe;
    c.vint = vint;
    c.vpts = vpts;
    // vlong and vpts are views of the same storage, so a value written through one is seen through
    // the other.
    c.vlong = vpts;
    return c;
}

void run_family(ElementCall &c, int32_t e, int32_t nnel, int32_t ndle, int32_t npi, int32_t icod) {
    // The element type, its sizes and the point count go into shared records as well as into the
    // argument list. They must be set before the dispatch, and they keep the values of the last
    // element run.
    eletyp.name = model::ktype(e);
    rgdt.nnel = nnel;
    rgdt.ndle = ndle;
    pint.npg = npi;
    call_element(c, nullptr, e, nnel, ndle, model::ktype(e), npi, icod);
}

void element_frames(int32_t e) {
    // Fills crep.nrepe, crep.positions and crep.angles for element e. These are shared, so this
    // call has to precede each tradep on the element's vector and be repeated for the next
    // element.
    cacrep(model::knte, model::kpnte, e, model::krepn, model::vrepv, cond.nrep, codl.ndim, crep.nrepe,
           crep.positions.view(), crep.angles.view());
}

} // namespace

bool limi_axisymmetric(int32_t e) { return codl.ndim == 2 && group_inat(model::kpgre(e)) == 2; }

int32_t limi_components() { return codl.ndim == 2 ? 4 : 6; }

double limi_point_factor(int32_t e, FView<double> vint, FView<double> vcore, int32_t npi, int32_t nnel, int32_t j) {
    // Plane and 3D elements take the factor 1, so callers can multiply by it without testing the
    // case.
    if (!limi_axisymmetric(e)) return 1.0;
    double r = 0.0;
    // The radius is interpolated from the first coordinate of the nodes; the stride of 2 holds
    // because axisymmetry implies ndim = 2. Two nodes at r = 1 and r = 3 with shape values 0.5
    // give r = 2 and a factor of about 12.57. vint and vcore must already hold this element.
    for (int32_t k = 1; k <= nnel; ++k) r += vint(npi + int64_t(j - 1) * nnel + k) * vcore(int64_t(k - 1) * 2 + 1);
    return 2.0 * std::numbers::pi * r;
}

// ---------------------------------------------------------------- penalty tensor

void caldv1(int32_t &stride, FView<double> tensor) {
    // The divergence term enters only when limi.icom is 1; otherwise lambda is 0 and only the mu
    // terms remain.
    const double mu = bidon.ro / 2.0, lambda = limi.icom == 1 ? bidon.lambda : 0.0;
    for (int32_t k = 1; k <= 16; ++k) tensor(k) = 0.0;
    // Entry 1 + a + 2b + 4c + 8d holds the term of indices a, b, c, d, each 0 or 1. Lambda goes
    // where a = d and b = c, mu once where a = b and c = d and once more where a = c and b = d.
    // Entries 1 and 16 meet all three conditions, hence 2 mu + lambda; entry 7 is (0, 1, 1, 0) and
    // takes lambda alone.
    tensor(1) = tensor(16) = 2.0 * mu + lambda;
    tensor(4) = tensor(6) = tensor(11) = tensor(13) = mu;
    tensor(7) = tensor(10) = lambda;
    stride = 0;
}

void caldv2(int32_t &stride, FView<double> tensor) {
    const double mu = bidon.ro / 2.0;
    for (int32_t k = 1; k <= 81; ++k) tensor(k) = 0.0;
    // Same index order as in caldv1 with base 3: entry 1 + a + 3b + 9c + 27d. All indices are
    // equal at 1, 41 and 81, where both mu terms add up. Only mu terms are written here.
    for (int32_t k : {1, 41, 81}) tensor(k) = 2.0 * mu;
    // These entries meet just one of the two mu conditions. Entry 5 is (1, 1, 0, 0), with a = b
    // and c = d; entry 11 is (1, 0, 1, 0), with a = c and b = d.
    for (int32_t k : {5, 9, 11, 21, 31, 37, 45, 51, 61, 71, 73, 77}) tensor(k) = mu;
    stride = 0;
}

// ---------------------------------------------------------------- strain rates

void dfpint(int32_t e, int32_t unit, FView<int32_t> kinte, FView<double> velocity, FView<double> vint,
            FView<double> vcore, FView<int32_t> kloce, FView<double> vfe, FView<double> vdle, FView<double> vcone,
            double &det, int32_t &npi, int32_t icod) {
    const int32_t ndim = codl.ndim;
    int32_t nnel = 0, ndle = 0, prescribed = 0;
    cacore(model::knte, model::kpnte, e, model::vcorg, vcore, ndim, nnel);
    element_frames(e);
    caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, kloce, prescribed, model::ktype(e), codl.ndln,
           nnel, ndle);
    levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, kinte, unit, vint, pint.lpint,
           npi);
    // Needs kloce and ndle from caloce above. Velocities of prescribed degrees of freedom are not
    // in the solution vector, which is why vdimp is passed beside it.
    dlelem(kloce, velocity, model::vdimp.view(), vdle, ndle);
    if (ndim == 2) {
        // The element matrix is a single number here, so icod must be an option for which the
        // family does not write vke.
        double matrix = 0.0;
        ElementCall c = element_call(e, vcore, kloce, vdle, FView<double>(&matrix, 1), vfe, vint, vcone);
        run_family(c, e, nnel, ndle, npi, icod);
        // The family gives the engineering shear in axisymmetry; the local
        // step, the gauge and the multiplier update read the tensor shear.
        if (group_inat(model::kpgre(e)) == 2)
            for (int32_t j = 1; j <= npi; ++j) vcone(4 * (j - 1) + 3) *= 0.5;
    } else {
        // The 3D recovery is called directly, not through the family, so the nodal frames are
        // applied to vdle here, in place, before contg2 reads it.
        if (crep.nrepe != 0) tradep(vdle, 3, 3, 2, crep.nrepe, crep.positions.view(), crep.angles.view());
        const int32_t g = model::kpgre(e);
        std::vector<double> vn(27), vdn(81);
        // A copy is passed so that npi, which goes back to the caller, keeps the count given by
        // levint.
        int32_t points = npi;
        contg2(model::knte.at(model::kpnte(e)), vcore, vcone, model::kprop.at(int64_t(g - 1) * elem.ncg + 1), vdle,
               FView<double>(vn.data(), 27), FView<double>(vdn.data(), 81), FView<double>(), 0, 0, nnel, points,
               model::ktype(e));
    }
    // Without integration points vint holds no derivatives to read, so det is returned as 0.
    det = npi > 0 ? first_point_det(vint, vcore, npi, nnel, ndim) : 0.0;
}

// ---------------------------------------------------------------- sizes

void clsurf(int32_t unit, FView<int32_t> kinte, FView<int32_t> kloce, FView<double> vcore, FView<double> vint,
            FView<double> detc) {
    const int32_t nelt = elem.nelt, ndim = codl.ndim;
    // The array has nelt + 1 entries, the last being the total. An element without points keeps
    // its 0 and adds nothing: measures 2, 0 and 1.5 give detc(4) = 3.5.
    for (int32_t e = 1; e <= nelt + 1; ++e) detc(e) = 0.0;
    for (int32_t e = 1; e <= nelt; ++e) {
        int32_t nnel = 0, ndle = 0, prescribed = 0, npi = 0;
        cacore(model::knte, model::kpnte, e, model::vcorg, vcore, ndim, nnel);
        caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, kloce, prescribed, model::ktype(e),
               codl.ndln, nnel, ndle);
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, kinte, unit, vint,
               pint.lpint, npi);
        if (npi < 1) continue;
        double weights = 0.0;
        for (int32_t j = 1; j <= npi; ++j) weights += vint(j) * limi_point_factor(e, vint, vcore, npi, nnel, j);
        // Four plane points of weight 1 with a determinant of 0.25 give an area of 1. In
        // axisymmetry the factor has already turned the weights into those of a full ring, so the
        // result is a volume.
        detc(e) = weights * first_point_det(vint, vcore, npi, nnel, ndim);
        detc(nelt + 1) += detc(e);
    }
}

// ---------------------------------------------------------------- loads

void clreac(FView<double> vtrav, FView<double> vreac, int32_t ld) {
    if (cchar.nchar < 1) return;
    const int32_t unit = fchar.unit_vectors;
    // The vectors are read one after the other, one per load case, so the unit has to be at its
    // start for case i to meet column i.
    io_rewind(unit);
    for (int32_t i = 1; i <= cchar.nchar; ++i) {
        read_load_vector(unit, vtrav, codl.ndlt);
        // A negative kneq is minus the number of a prescribed degree of freedom, and it selects
        // the row of column i. With ld = 10, i = 2 and kneq = -3 the value goes to vreac(13). The
        // other entries of vreac are left as they were.
        for (int32_t k = 1; k <= codl.ndlt; ++k)
            if (model::kneq(k) < 0) vreac(int64_t(i - 1) * ld - model::kneq(k)) = vtrav(k);
    }
}

void calpvv(FView<int32_t> kinte, int32_t unit, FView<int32_t> kloce, FView<double> vcore, FView<double> vint,
            FView<double> load1, FView<double> load2, FView<double> water, FView<double> vfe, FView<double> vdeje,
            FView<double> vchyd, FView<int32_t> jord, FView<int32_t> jdej, double gamw) {
    const int32_t ndim = codl.ndim, nelt = elem.nelt, ngrpe = elem.ngrpe;
    typea.name = std::string(8, ' ');
    // The elements of each group in element order, found in one pass.
    std::vector<int32_t> count(static_cast<std::size_t>(ngrpe) + 2, 0), order(static_cast<std::size_t>(nelt));
    // Counts are stored one place up so that the running sum turns them into bounds: group g ends
    // up in order[count[g]] to order[count[g + 1] - 1]. For elements in groups 2, 1, 2 the bounds
    // are 0, 1, 3 and order is 2, 1, 3. Elements whose group lies outside 1 to ngrpe get no self
    // weight.
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t g = model::kpgre(e);
        if (g >= 1 && g <= ngrpe) ++count[static_cast<std::size_t>(g) + 1];
    }
    for (int32_t g = 1; g <= ngrpe; ++g) count[static_cast<std::size_t>(g) + 1] += count[static_cast<std::size_t>(g)];
    {
        // The cursors advance in a copy because count must keep the group bounds for the loop
        // below.
        std::vector<int32_t> next(count.begin(), count.end());
        for (int32_t e = 1; e <= nelt; ++e) {
            const int32_t g = model::kpgre(e);
            if (g >= 1 && g <= ngrpe) order[static_cast<std::size_t>(next[static_cast<std::size_t>(g)]++)] = e;
        }
    }
    std::vector<double> head(27), point_force(3);
    for (int32_t g = 1; g <= ngrpe; ++g) {
        // The first real property of the group serves as its unit weight.
        const double gamma = model::vprop(int64_t(g - 1) * (elem.ncm + elem.nprel) + 1);
        const bool axisymmetric = ndim == 2 && group_inat(g) == 2;
        for (int32_t i = count[static_cast<std::size_t>(g)]; i < count[static_cast<std::size_t>(g) + 1]; ++i) {
            const int32_t e = order[static_cast<std::size_t>(i)];
            int32_t ifam = 0, ierr = 0;
            family(model::ktype(e), ifam, ierr);
            if (ierr == 1) errtyp("CALPVV", model::ktype(e), 1, 1);
            int32_t nnel = 0, ndle = 0, prescribed = 0, npi = 0;
            cacore(model::knte, model::kpnte, e, model::vcorg, vcore, ndim, nnel);
            caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, kloce, prescribed, model::ktype(e),
                   codl.ndln, nnel, ndle);
            levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, kinte, unit, vint,
                   pint.lpint, npi);
            // The water height above every node (option PLI stores it).
            const bool buoyant = jdej(g) != 0 && (jord(g) == 1 || jord(g) == 2);
            if (buoyant) {
                // Zero entries of the connectivity are skipped, so head follows the order of the
                // real nodes, as the shape values do. Nodes 12, 0, 15 fill head[0] and head[1]. At
                // most 27 nodes fit.
                int32_t k = 0;
                for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s) {
                    const int32_t n = model::knte(s);
                    if (n == 0) continue;
                    ++k;
                    head[static_cast<std::size_t>(k - 1)] = vchyd(n);
                }
            }
            std::vector<char> submerged(static_cast<std::size_t>(npi) + 1, 0);
            for (int32_t j = 1; j <= npi; ++j) {
                if (!buoyant) continue;
                double h = 0.0;
                for (int32_t k = 1; k <= nnel; ++k)
                    h += vint(npi + int64_t(j - 1) * nnel + k) * head[static_cast<std::size_t>(k - 1)];
                // The test is made per point, so an element crossed by the water level is only
                // partly buoyant. A point with a height of exactly 0 counts as dry.
                submerged[static_cast<std::size_t>(j)] = h > 0.0;
            }
            // The element vector of the vertical body force b(j) at the
            // points (the body force of a point is constant over its own
            // contribution), into vfe.
            std::vector<double> part(static_cast<std::size_t>(ndle));
            // Offsets of the two blocks behind the weights. With npi = 4, nnel = 8 and ndim = 2,
            // point 2 reads its shape values from entry 13 and its derivatives from entry 53.
            const int64_t shapes = npi, derivatives = npi + int64_t{npi} * nnel;
            const auto integrate = [&](const auto &b) {
                for (int32_t k = 1; k <= ndle; ++k) vfe(k) = 0.0;
                for (int32_t j = 1; j <= npi; ++j) {
                    for (int32_t d = 1; d <= ndim; ++d) vdeje(int64_t(j - 1) * ndim + d) = 0.0;
                    // The vertical is the last coordinate, y in 2D and z in 3D; the other
                    // components stay 0.
                    vdeje(int64_t(j - 1) * ndim + ndim) = b(j);
                    foviso(FView<double>(part.data(), ndle), vcore, vint.at(j),
                           vint.at(shapes + int64_t(j - 1) * nnel + 1),
                           vint.at(derivatives + int64_t(j - 1) * ndim * nnel + 1),
                           vdeje.at(int64_t(j - 1) * ndim + 1), ndle, ndim, ndim, 0, axisymmetric ? 1 : 0, nnel,
                           1);
                    for (int32_t k = 1; k <= ndle; ++k) vfe(k) += part[static_cast<std::size_t>(k - 1)];
                }
            };
            // Only free degrees of freedom, with a positive number, receive the load; prescribed
            // ones are passed over.
            const auto add = [&](FView<double> into) {
                for (int32_t k = 1; k <= ndle; ++k)
                    if (kloce(k) > 0) into(kloce(k)) += vfe(k);
            };
            // The force points downwards, hence the minus signs. With gamma = 20 and gamw = 10 a
            // dry point gets -20 and a submerged one -10.
            integrate([&](int32_t j) { return submerged[static_cast<std::size_t>(j)] ? -(gamma - gamw) : -gamma; });
            if (jord(g) == 1) add(load1);
            if (jord(g) == 2) add(load2);
            if (buoyant) {
                // This overwrites vfe, so it must follow the two additions above. The water vector
                // takes the part removed from the soil weight: -10 here and -10 above make up the
                // full -20 at a submerged point.
                integrate([&](int32_t j) { return submerged[static_cast<std::size_t>(j)] ? -gamw : 0.0; });
                add(water);
            }
        }
    }
}

void eqlimi(FView<int32_t> kinte, int32_t unit, FView<double> velocity, FView<double> loads, FView<double> vcore,
            FView<int32_t> kloce, FView<double> vke, FView<double> vfe, FView<double> vint, FView<double> vdle,
            FView<double> accumulator, double &rx, double &ry, double &rz) {
    const int32_t ndim = codl.ndim, nclt = cond.nclt;
    // The accumulator is indexed by the number of the prescribed degree of freedom, from 1 to
    // nclt, not by equation.
    for (int32_t k = 1; k <= nclt; ++k) accumulator(k) = 0.0;
    typea.name = std::string(8, ' ');
    std::vector<double> point_values(static_cast<std::size_t>(pint.npg_max > 0 ? 6 * pint.npg_max : 6) + 200);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        int32_t nnel = 0, ndle = 0, prescribed = 0, npi = 0;
        caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, kloce, prescribed, model::ktype(e),
               codl.ndln, nnel, ndle);
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, kinte, unit, vint,
               pint.lpint, npi);
        // An element with no prescribed degree of freedom cannot add to a reaction, so its family
        // call is spared.
        if (prescribed == 0) continue;
        cacore(model::knte, model::kpnte, e, model::vcorg, vcore, ndim, nnel);
        element_frames(e);
        dlelem(kloce, velocity, model::vdimp.view(), vdle, ndle);
        ElementCall c = element_call(e, vcore, kloce, vdle, vke, vfe, vint,
                                     FView<double>(point_values.data(), int64_t(point_values.size())));
        run_family(c, e, nnel, ndle, npi, 63);
        // Only the prescribed degrees of freedom take the element vector.
        for (int32_t k = 1; k <= ndle; ++k) kloce(k) = kloce(k) > 0 ? 0 : -kloce(k);
        // The numbers were turned round just above: -3 becomes 3 and a free 5 becomes 0. kloce
        // therefore no longer holds the usual numbering, and caloce must rebuild it for the next
        // element.
        asf(kloce, accumulator, vfe, ndle);
    }
    // The reaction is the element vector less the load applied directly to the support. loads runs
    // over all degrees of freedom, while the accumulator is reached through -kneq.
    for (int32_t k = 1; k <= codl.ndlt; ++k)
        if (model::kneq(k) < 0) accumulator(-model::kneq(k)) -= loads(k);
    // The last frame listed for a node counts.
    std::vector<int32_t> frame_of(static_cast<std::size_t>(codl.nnt) + 1, 0);
    // Later entries overwrite earlier ones. A frame number of 0 means that the node has none, and
    // node numbers out of range are ignored.
    for (int32_t j = 1; j <= cond.nrep; ++j) {
        const int32_t n = model::krepn(j);
        if (n >= 1 && n <= codl.nnt) frame_of[static_cast<std::size_t>(n)] = j;
    }
    double negative[3] = {0, 0, 0}, positive[3] = {0, 0, 0};
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        // kdlnc(n) is the count of degrees of freedom before node n. Values 6 and 9 for n and n +
        // 1 give the node degrees of freedom 7, 8 and 9.
        const int32_t first = model::kdlnc(n), m = model::kdlnc(n + 1) - first;
        double r[6] = {0, 0, 0, 0, 0, 0};
        for (int32_t d = 1; d <= m && d <= 6; ++d) {
            const int32_t q = model::kneq(first + d);
            // A free degree of freedom has no reaction and counts as 0.
            r[d - 1] = q < 0 ? accumulator(-q) : 0.0;
        }
        const int32_t j = frame_of[static_cast<std::size_t>(n)];
        // Components in a nodal frame cannot be added to those of other nodes, so they are turned
        // to the global axes first.
        if (j != 0) {
            int32_t position = 1;
            // A frame has two angles in 3D and one in 2D: frame 3 reads entries 5 and 6 in 3D,
            // entry 3 in 2D. The position is 1 because r holds this node alone.
            double angles[2] = {ndim == 3 ? model::vrepv(2 * j - 1) : model::vrepv(j),
                                ndim == 3 ? model::vrepv(2 * j) : 0.0};
            tradep(FView<double>(r, 6), ndim, ndim, 2, 1, FView<int32_t>(&position, 1), FView<double>(angles, 2));
        }
        // Negative and positive parts are summed apart and joined at the end. Only the first ndim
        // components enter the resultants, though up to 6 were read.
        for (int32_t d = 1; d <= ndim; ++d) (r[d - 1] < 0.0 ? negative : positive)[d - 1] += r[d - 1];
    }
    rx = negative[0] + positive[0];
    ry = negative[1] + positive[1];
    rz = ndim == 3 ? negative[2] + positive[2] : 0.0;
}

// ---------------------------------------------------------------- nodal strain rates

void calsgm(FView<int32_t> kinte, FView<double> velocity, int32_t unit, FView<double> vcore, FView<int32_t> kloce,
            FView<double> vdle, FView<double> vint, FView<double> vcone, FView<double> vcoel) {
    const int32_t ndim = codl.ndim, ncont = cont.nsig;
    // Engineering shears become tensor components.
    double weights[36] = {};
    const int32_t nc = ndim == 2 ? 3 : 6;
    // Fills the diagonal of an nc x nc matrix, with 1 for the direct components and 0.5 for the
    // shears. In 2D the places are 0, 4 and 8 with values 1, 1 and 0.5; in 3D the step is 7.
    for (int32_t i = 1; i <= nc; ++i) weights[(i - 1) * (nc + 1)] = i <= ndim ? 1.0 : 0.5;
    // The recovery reads every criterion group as model 1; the numbers are
    // given back at the end for the modules that follow.
    std::vector<int32_t> former(static_cast<std::size_t>(elem.ngrpe) + 1, 0);
    for (int32_t g = 1; g <= elem.ngrpe; ++g)
        former[static_cast<std::size_t>(g)] = model::kprop(int64_t(g - 1) * elem.ncg + 1);
    std::vector<double> vn(27), vdn(81);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        eletyp.name = model::ktype(e);
        int32_t nnel = 0, ndle = 0, prescribed = 0, npi = 0;
        cacore(model::knte, model::kpnte, e, model::vcorg, vcore, ndim, nnel);
        element_frames(e);
        caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, kloce, prescribed, model::ktype(e),
               codl.ndln, nnel, ndle);
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, kinte, unit, vint,
               pint.lpint, npi);
        dlelem(kloce, velocity, model::vdimp.view(), vdle, ndle);
        const int32_t g = model::kpgre(e);
        const FView<int32_t> kprop = model::kprop.at(int64_t(g - 1) * elem.ncg + 1);
        // Only numbers above 9 are replaced. kprop is a view of the model table, so the change
        // stays in force for the rest of the loop; an early exit added before the final restore
        // would leave the altered numbers behind.
        if (kprop(1) > 9) kprop(1) = 1;
        if (crep.nrepe != 0)
            tradep(vdle, ndim, ndim, 2, crep.nrepe, crep.positions.view(), crep.angles.view());
        const FView<int32_t> nodes = model::knte.at(model::kpnte(e));
        if (ndim == 2)
            cont1p(nodes, vcore, vcone, kprop, vdle, FView<double>(vn.data(), 27), FView<double>(vdn.data(), 54),
                   FView<double>(weights, 9), 0, nnel, model::ktype(e));
        else
            cont2(nodes, vcore, vcone, kprop, vdle, FView<double>(vn.data(), 27), FView<double>(vdn.data(), 81),
                  FView<double>(weights, 36), 0, nnel, model::ktype(e));
        // Each element has a fixed block of ncont values, whatever its type. With ncont = 24,
        // element 3 starts at entry 49.
        for (int32_t i = 1; i <= ncont; ++i) vcoel(int64_t(e - 1) * ncont + i) = vcone(i);
    }
    // Restores each group, changed or not, from the copy taken before the loop.
    for (int32_t g = 1; g <= elem.ngrpe; ++g)
        model::kprop(int64_t(g - 1) * elem.ncg + 1) = former[static_cast<std::size_t>(g)];
}

} // namespace voran
