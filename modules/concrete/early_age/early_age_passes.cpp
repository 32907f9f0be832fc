// Imposed stress increments and point hydration, the constant hydration of
// the stored nodal field, the element results of the early-age mechanics
// and the nodal table of the sequential results file.  Stress vectors a point: 2D xx, yy, xy, zz; 3D xx, yy, zz, xy,
// yz, xz (m = 2 NDIM values); NC = cont word 1 values per element, AL =
// NC NELT.
#include "modules/concrete/early_age/early_age_passes.hpp"

#include "families/solids/early_age.hpp"
#include "fe/nodal_print.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shell_result_loop.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace voran {

namespace {

// rfind with start position 0 matches only at the head of the name, so a type that holds "MB" or
// "MT" further on does not count as solid.
bool solid_type(const std::string &type) { return type.rfind("MB", 0) == 0 || type.rfind("MT", 0) == 0; }

// The property tables hold one fixed-length row per group, 1-based: with elem.ncg = 20, group 3
// starts at word 41. The view starts at the row, so kprop(1) is the group's model number wherever
// the group lies.
FView<int32_t> group_kprop(int32_t g) { return model::kprop.at(int64_t(g - 1) * elem.ncg + 1); }
FView<double> group_vprop(int32_t g) { return model::vprop.at(int64_t(g - 1) * (elem.ncm + elem.nprel) + 1); }

// Start of the hydration block of a group: KPROP(5) for models 105 and 119,
// the model's own place otherwise (0: no block).
int32_t hydration_block(FView<int32_t> kprop) {
    const int32_t imod = kprop(1);
    return imod == 105 || imod == 119 ? kprop(5) : jmex_block(kprop);
}

// The element's nodes (empty slots left out).
void element_nodes(int32_t ie, std::vector<int32_t> &nodes) {
    // The caller reuses one vector for all its elements, so the previous element's nodes must go
    // first.
    nodes.clear();
    // kpnte holds start positions, so an element's last slot is the one before the next element's
    // start; the table therefore needs an entry for elem.nelt + 1.
    for (int32_t k = model::kpnte(ie); k <= model::kpnte(ie + 1) - 1; ++k)
        if (model::knte(k) != 0) nodes.push_back(model::knte(k));
}

[[noreturn]] void negative_hydration(int32_t ie, int32_t p, double h, double dh) {
    const int lu = esexe.listing_unit;
    wlig("le", " ");
    lwrite(lu, std::string("IE       = "), ie);
    lwrite(eclav.screen, std::string("IPINT    : "), p);
    lwrite(eclav.screen, std::string("ALPHA    = "), h);
    lwrite(eclav.screen, std::string("DALPHA   = "), dh);
    msgerr("CVMEXO", 103, 1, 9999);
}

// Runs contr with code 72 over the whole model and leaves its results in `values`. The code goes
// both into the shared rgdt.icod and as the last argument, and rgdt.icod is still 72 on return.
// The unused arrays are views on a local dummy with length 0.
void element_pass_72(const EarlyAgeWork &w, FView<double> vum, FView<double> vdim, FView<double> values) {
    rgdt.icod = 72;
    double none[2] = {0.0, 0.0};
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, vdim, model::krepn, model::vrepv, model::kneq, w.kinte, vum, FView<double>(none, 1), 0,
          w.int_unit, w.kloce, w.vcore, w.vdle, w.vint, w.vcone, w.vnoli, values, FView<double>(none, 2), 0, 72);
}

} // namespace

void cvmexo(const EarlyAgeWork &w, FView<double> valph, FView<double> valpg, FView<double> vdteta,
            FView<double> vteta, FView<double> vdalph, FView<double> vdcth, FView<double> vplas) {
    const int32_t nelt = elem.nelt, ndim = codl.ndim, m = 2 * ndim;
    const int64_t nc = cont.nsig, al = nc * nelt, npi = pint.npg_max, pinl_ = pinl.value;
    for (int64_t i = 1; i <= 2 * al; ++i) vdcth(i) = 0.0;
    std::vector<int32_t> nodes;
    for (int32_t ie = 1; ie <= nelt; ++ie) {
        // Other element types keep the zeros set above, and their state vectors are left alone.
        if (!solid_type(model::ktype(ie))) continue;
        const int32_t g = model::kpgre(ie);
        const FView<int32_t> kprop = group_kprop(g);
        const FView<double> vprop = group_vprop(g);
        const int32_t imod = kprop(1);
        const bool plane_stress = ndim == 2 && kprop(2) == 3;
        const int32_t ncx = hydration_block(kprop);
        // Model 119 has the modulus of its second phase in word 4 and the matrix's in word 5; the
        // other models have a single modulus in word 2.
        const double e0 = imod == 119 ? vprop(5) : vprop(2);
        const double nu = vprop(3);
        int32_t npg = 0;
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, ie, model::kprop, w.kinte, w.int_unit, w.vint,
               pint.lpint, npg);
        element_nodes(ie, nodes);
        const int32_t nno = static_cast<int32_t>(nodes.size());
        const int64_t state = int64_t(ie - 1) * pinl_, row = int64_t(ie - 1) * nc;
        for (int32_t p = 1; p <= npg; ++p) {
            // Without a hydration block or a modulus the point is skipped whole: its increments
            // stay zero, and valpg and vplas keep what they held.
            if (ncx == 0 || e0 == 0.0) continue;
            const double alpha = vprop(ncx + 1), beta = vprop(ncx + 2), h0 = vprop(ncx + 3), hi = vprop(ncx + 4);
            double dt = 0.0, t = 0.0, h = 0.0, dh = 0.0;
            for (int32_t k = 1; k <= nno; ++k) {
                // The integration block starts with npg values, then has nno shape values per
                // point. With npg = 4 and nno = 4, node 1 at point 2 is word 4 + 4 + 1 = 9. The
                // position k counts only the non-empty slots, as element_nodes lists them.
                const double n = w.vint(npg + int64_t(p - 1) * nno + k);
                const int32_t node = nodes[static_cast<std::size_t>(k - 1)];
                dt += n * vdteta(node);
                t += n * vteta(node);
                h += n * valph(node);
                dh += n * vdalph(node);
            }
            // A non-zero HI replaces the interpolated degree and cancels its increment, so only
            // the thermal term acts; zero means that nothing is imposed.
            if (hi != 0.0) {
                h = hi;
                dh = 0.0;
            }
            valpg(int64_t(ie - 1) * npi + p) = h;
            vplas(state + early_age_scalar(ndim, 1, p)) = 1.0;
            vplas(state + early_age_scalar(ndim, 2, p)) = t;
            vplas(state + early_age_scalar(ndim, 3, p)) = h;
            // Tested after HI has taken effect, so a negative interpolated value does not stop a
            // point whose degree is imposed.
            if (h < 0.0 || dh < 0.0) negative_hydration(ie, p, h, dh);
            // For other values of iyou the factor stays 0, and with it the matrix increment.
            double c = 0.0;
            if (dhyd.iyou == 0) c = fyoung(e0, h, h0);
            else if (dhyd.iyou == 1 || dhyd.iyou == 2) c = h;
            const double o = plane_stress ? 1.0 : 2.0;
            // Heating gives compression: c = 0.5, E0 = 30000, alpha = 1e-5, dT = 10, dh = 0 and nu
            // = 0.2 give -0.5 * 30000 * 1e-4 / 0.6 = -2.5, or -1.875 in plane stress, where the
            // divisor is 0.8.
            const double ds = -c * e0 * (alpha * dt - beta * dh) / (1.0 - o * nu);
            const int64_t at = row + int64_t(p - 1) * m;
            // The normal components (2D xx, yy, zz; 3D xx, yy, zz).
            const int32_t normal[3] = {1, 2, ndim == 2 ? 4 : 3};
            for (int32_t k : normal) vdcth(at + k) = ds;
            // The loop over the normal components has just written zz, which plane stress requires
            // to be zero. The shear words need no write, having been cleared at the start.
            if (plane_stress) vdcth(at + 4) = 0.0;
            if (imod != 119) continue;
            // The fibre phase keeps the matrix's imposed increment; its own
            // dilatation (a2, b2 on the modulus E2) comes off the total.
            for (int32_t k = 1; k <= m; ++k) vplas(state + 3 * nc + int64_t(p - 1) * m + k) = vdcth(at + k);
            const double a2 = vprop(ncx + 5), b2 = vprop(ncx + 6), e2 = vprop(4);
            // The ageing factor c does not enter here: the fibre term uses the full E2 at every
            // degree of hydration.
            const double wf = (a2 * dt - b2 * dh) * e2 / (1.0 - o * nu);
            for (int32_t k : normal) vdcth(at + k) -= wf;
            if (plane_stress) vdcth(at + 4) = 0.0;
        }
    }
}

// Nodes outside the imposing groups keep their value. A node shared by two such groups takes the
// HI of the element with the higher number, since elements are visited in ascending order.
void modhyd(FView<double> val) {
    std::vector<int32_t> nodes;
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!solid_type(model::ktype(ie))) continue;
        const int32_t g = model::kpgre(ie);
        const FView<int32_t> kprop = group_kprop(g);
        const int32_t imod = kprop(1);
        const int32_t ncx = imod == 105 ? kprop(5) : jmexo(imod);
        if (ncx == 0) continue;
        const double hi = group_vprop(g)(ncx + 4);
        if (hi == 0.0) continue;
        element_nodes(ie, nodes);
        for (int32_t n : nodes) val(n) = hi;
    }
}

// Works in three stages: the nodal stresses, the shell values and the nodal state values are
// computed in arrays of NC words per element; the solid blocks of 2 NC words are then laid out in
// vdcth; last, the blocks of the other elements are filled from the copies set aside.
void dcanel(const EarlyAgeWork &w, FView<double> vum, FView<double> vdim, FView<double> vplas, FView<double> vcoel,
            FView<double> vdcth) {
    const int32_t nelt = elem.nelt, m = 2 * codl.ndim;
    const int64_t nc = cont.nsig, al = nc * nelt, pinl_ = pinl.value;
    for (int64_t i = 1; i <= al; ++i) {
        vdcth(i) = vcoel(i);
        vcoel(al + i) = vdcth(al + i);
    }
    element_pass_72(w, vum, vdim, vdcth);
    // This copy lies beyond the 2 AL words that the final blocks cover, so the beams can still
    // read their stresses from it at the end.
    for (int64_t i = 1; i <= al; ++i) vdcth(2 * al + i) = vdcth(i);
    {
        double none[2] = {0.0, 0.0};
        Rgdt shells = rgdt;
        shells.icod = 7;
        rgdt.icod = 7;
        comoco(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, vdim, model::krepn, model::vrepv, model::kneq, w.kinte, vum, FView<double>(none, 1), 0,
               w.int_unit, w.kloce, w.vcore, w.vdle, w.vint, w.vcone, w.vnoli, vdcth.at(al + 1),
               FView<double>(none, 2), 0, shells);
    }
    // The shell pass is kept apart: the solid blocks laid out below reach
    // over words 1..2 AL before the shells take their values.
    std::vector<double> shell(static_cast<std::size_t>(al));
    for (int64_t i = 1; i <= al; ++i) shell[static_cast<std::size_t>(i - 1)] = vdcth(al + i);
    // Packs the state block from rows of pinl words into rows of NC words, the layout
    // element_pass_72 was given for the stresses.
    for (int32_t ie = 1; ie <= nelt; ++ie)
        for (int64_t k = 1; k <= nc; ++k)
            vcoel(al + int64_t(ie - 1) * nc + k) = vplas(int64_t(ie - 1) * pinl_ + nc + k);
    element_pass_72(w, vum, vdim, vcoel.at(al + 1));
    if (2 * nc > 324) ertblo("DCANEL", "CONDEF", static_cast<int32_t>(2 * nc), 324);
    std::vector<double> table(static_cast<std::size_t>(2 * nc));
    std::vector<int32_t> nodes;
    // Descending order is required because the blocks grow in place from NC to 2 NC words. With NC
    // = 4, element 3 reads words 9..12 and writes 17..24, then element 2 reads 5..8 and writes
    // 9..16. Going upwards, element 1 would write 1..8 over the stresses of element 2. The table
    // is needed because element 1 reads and writes overlapping words.
    for (int32_t ie = nelt; ie >= 1; --ie) {
        std::fill(table.begin(), table.end(), 0.0);
        if (solid_type(model::ktype(ie))) {
            element_nodes(ie, nodes);
            const int64_t row = int64_t(ie - 1) * nc;
            for (int64_t j = 1; j <= static_cast<int64_t>(nodes.size()); ++j)
                for (int64_t k = 1; k <= m; ++k) {
                    // In 2D (m = 4), node 2 has its stresses in words 9..12 of the block and its
                    // state values in words 13..16.
                    table[static_cast<std::size_t>((j - 1) * 2 * m + k - 1)] = vdcth(row + (j - 1) * m + k);
                    table[static_cast<std::size_t>((j - 1) * 2 * m + m + k - 1)] =
                        vcoel(al + row + (j - 1) * m + k);
                }
        }
        const int64_t block = int64_t(ie - 1) * 2 * nc;
        for (int64_t k = 1; k <= 2 * nc; ++k) vdcth(block + k) = table[static_cast<std::size_t>(k - 1)];
    }
    // The order is free here: the values come from `shell` or from beyond word 2 AL, which no
    // block reaches.
    for (int32_t ie = 1; ie <= nelt; ++ie) {
        const std::string &type = model::ktype(ie);
        if (solid_type(type)) continue;
        const int32_t imod = group_kprop(model::kpgre(ie))(1);
        const bool shell_element = type.rfind("CO", 0) == 0 && imod == 1;
        const bool beam = !shell_element && type.rfind("PT", 0) == 0 && imod == 1;
        const int64_t block = int64_t(ie - 1) * 2 * nc, row = int64_t(ie - 1) * nc;
        for (int64_t k = 1; k <= nc; ++k) {
            double value = 0.0;
            if (shell_element) value = shell[static_cast<std::size_t>(row + k - 1)];
            // The beams take their nodal stresses once.
            if (beam) value = vdcth(2 * al + row + k);
            // Fills the first half of the block and zeroes the second; an element that is neither
            // shell nor beam gets zeros throughout.
            vdcth(block + k) = value;
            vdcth(block + nc + k) = 0.0;
        }
    }
}

void resu_depla(const char *routine, FView<double> vdu, FView<double> nodal) {
    const int32_t nnt = codl.nnt, ndim = codl.ndim;
    const int64_t count = int64_t{ndim + 1} * nnt;
    // The count is formed in 64 bits and checked before the table is allocated, so that the
    // narrowing cast at the end keeps its value.
    if (count > INT32_MAX) gsterr(routine, 9999, 1);
    // At least one word is allocated even for a model without nodes; the count passed on is still
    // 0.
    FArray<double> table(std::max<int64_t>(count, 1));
    for (int32_t n = 1; n <= nnt; ++n) {
        const int64_t at = int64_t(n - 1) * (ndim + 1);
        // The difference of successive kdlnc entries is the node's number of degrees of freedom.
        // In 3D a node with six gives its first three; a node with none gives zeros, without
        // reading the next node's values from vdu.
        const int32_t held = std::min(ndim, model::kdlnc(n + 1) - model::kdlnc(n));
        for (int32_t i = 1; i <= ndim; ++i) table(at + i) = i <= held ? vdu(model::kdlnc(n) + i) : 0.0;
        table(at + ndim + 1) = nodal(n);
    }
    resu_real_table("DEPLA", table.view(), static_cast<int32_t>(count));
}

} // namespace voran
