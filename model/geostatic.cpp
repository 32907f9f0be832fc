// Geostatic initial stresses of a stack of horizontal soil layers (given
// from the bottom up): every node of a continuum, joint or interface element
// gets the vertical stress of the soil column above it, in the layer of the
// element's centroid, and horizontal stresses CPL1 and CPL2 times it.
// Compression is negative; the vertical axis is the last coordinate.
// Component order per node: 2D xx, yy, xy, zz; 3D xx, yy, zz, xy, yz, xz.
#include "model/char.hpp"

#include "fe/family_dispatch.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "model/data_records.hpp"
#include "model/listing.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>

namespace voran {

namespace {

const RecordPlace kGeo{"CHAR", "    "};

void print_layers(int32_t nc, const FArray<double> &hsup, const FArray<double> &pv, const FArray<double> &cpl1,
                  const FArray<double> &cpl2) {
    afvali("NOMBRCOUCH", nc, 45, 11);
    afflbl(1);
    const std::string heading = std::string(20, ' ') + fixed(vocabulary_text("LIMITESUPE"), 18) + std::string(5, ' ') +
                                fixed(vocabulary_text("POIDSVOLMI"), 18) + std::string(6, ' ') +
                                fixed(vocabulary_text("COFPOUSLAT"), 36);
    fwrite(esexe.listing_unit, "(A)", std::string(trim_right(heading)));
    afflbl(1);
    for (int32_t i = 1; i <= nc; ++i)
        fwrite(esexe.listing_unit, "(23X,E12.5,9X,E12.5,15X,F8.3,5X,F8.3)", hsup(i), pv(i), cpl1(i), cpl2(i));
}

void print_cancelled(int32_t nga, FArray<int32_t> &groups) {
    afflbl(2);
    listing_line(std::string(10, ' ') + vocabulary_text("MISAZSIGGR") + " :");
    afflbl(1);
    afvali("NBRGROUPCO", nga, 45, 11);
    // Ten group numbers go on a line; the second format indents the continuation lines under the
    // first.
    write_value_lines(value_label("NUMGROUPES"), "(A,7X,10I7)", "(62X,10I7)", 10, nga,
                      [&](int32_t i) { return FItem(groups(i)); });
}

} // namespace

// Works in three steps: clear the stresses, fill them element by element from the layer table,
// then clear again the groups listed for cancellation. Each element owns a slot of lsig values, in
// which its nodes follow one another.
void geosta(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FView<double> sig8, FView<float> sig4,
            FArray<int32_t> &groups, int32_t read_flag) {
    const int32_t ndim = codl.ndim, nelt = elem.nelt, ncg = elem.ncg;
    // The product is formed in 64 bits, since elements times slot length can exceed a 32-bit
    // integer.
    const int64_t lsig = cont.nsig, total = int64_t{nelt} * lsig;
    for (int64_t k = 1; k <= total; ++k) {
        sig8(k) = 0.0;
        sig4(k) = 0.0f;
    }
    int32_t nc = 0;
    read_values(kGeo, "NC: NB DE COUCHES CONT GEOST", nc);
    // The layer tables below have 100 entries each, which is the limit tested here.
    if (nc > 100) msgerr("GEOSTA", 800, 1, 100);
    // No layer would read the layers' record from an empty line, the next
    // data line.
    check_count_range("CHAR", "GEOSTA", "NC", nc, at_least(1));
    const int32_t nlay = std::max(nc, 0);
    FArray<double> values(std::max(4 * nlay, 1));
    read_array(kGeo, "HSUP,PV,CPL1,CPL2-CONT GEOST", values.view(), 4 * int64_t{nlay});
    FArray<double> hsup(100), pv(100), cpl1(100), cpl2(100);
    // Each layer takes four consecutive values, so layer 2 reads values 5 to 8.
    for (int32_t i = 1; i <= nlay; ++i) {
        hsup(i) = values(4 * i - 3);
        pv(i) = values(4 * i - 2);
        cpl1(i) = values(4 * i - 1);
        cpl2(i) = values(4 * i);
    }
    // Upper limits must rise strictly from one layer to the next; equal limits are refused too.
    // The search for the layer and the thicknesses hsup(j) - hsup(j - 1) both rely on this order.
    for (int32_t i = 1; i <= nlay - 1; ++i)
        if (hsup(i) >= hsup(i + 1)) msgerr("GEOSTA", 801, 1, 9999);
    if (esexe.mexe >= 1) {
        afflbl(2);
        aftitr("CONTINIGEO", 26, 3, " ");
        afflbl(2);
    }
    if (esexe.mexe >= 2) print_layers(nlay, hsup, pv, cpl1, cpl2);

    for (int32_t l = 1; l <= nelt && nlay >= 1; ++l) {
        // Offset just before the element's slot: with lsig = 48, element 3 starts at m = 96 and
        // writes from entry 97.
        int64_t m = int64_t(l - 1) * lsig;
        const int32_t ifam = family_or_stop(ktype(l), "GEOSTA");
        int32_t continuum = 0, porous = 0, damage = 0;
        natele(ifam, continuum, porous, damage);
        // Elements that are neither continuum nor of family 6 or 16 keep the zeros set at the
        // start.
        if (continuum == 0 && ifam != 16 && ifam != 6) continue;
        int32_t nsig = cont.ncomp;
        if (ndim == 2) nsig = std::min(nsig, 4);
        if (ndim == 3) nsig = std::min(nsig, 6);
        // A porous element has twice the components per node. The second half is written as zeros,
        // because sig starts at zero and only its first four entries are ever set. In 3D this
        // gives at most 12, the size of sig.
        if (porous == 1) nsig *= 2;
        const int32_t g = kpgre(l);
        const int32_t inat = kprop(int64_t(g - 1) * ncg + 2);
        const int32_t iax = (ndim == 2 && inat == 2) ? 1 : 0;
        double zc = 0.0;
        int32_t count = 0;
        for (int32_t s = kpnte(l); s < kpnte(l + 1); ++s)
            if (knte(s) != 0) {
                // The last of a node's ndim coordinates is the vertical one. Zero node numbers are
                // holes in the connectivity and do not count in the mean.
                zc += vcorg(int64_t(ndim) * knte(s));
                ++count;
            }
        if (count > 0) zc /= count;
        // The first layer whose top lies above the centroid is taken, so a centroid exactly on a
        // limit belongs to the upper layer. A centroid at or above the last limit falls back to
        // the top layer.
        int32_t layer = nlay;
        for (int32_t i = 1; i <= nlay; ++i)
            if (hsup(i) > zc) {
                layer = i;
                break;
            }
        // Weight of the full layers above. With tops 10, 15, 18 and unit weights 20, 18, 16, an
        // element in layer 1 carries 18 * 5 + 16 * 3 = 138.
        double above = 0.0;
        for (int32_t j = layer + 1; j <= nlay; ++j) above += pv(j) * (hsup(j) - hsup(j - 1));
        for (int32_t s = kpnte(l); s < kpnte(l + 1); ++s) {
            const int32_t n = knte(s);
            if (n == 0) continue;
            const double z = vcorg(int64_t(ndim) * n);
            double sig[12] = {};
            // The node's own height is used, but the layer stays that of the centroid. In the same
            // example a node at z = 4 gets -(20 * 6 + 138) = -258, and CPL1 = 0.5 makes its
            // horizontal stress -129.
            const double sv = -(pv(layer) * (hsup(layer) - z) + above);
            sig[ndim - 1] = sv;
            sig[0] = cpl1(layer) * sv;
            if (ndim == 3) {
                sig[1] = cpl2(layer) * sv;
            } else if (ndim == 2) {
                // The fourth 2D component is the out-of-plane stress: equal to the horizontal one
                // when the group's second property is 2, CPL2 times the vertical one when it is 1,
                // and zero otherwise.
                sig[3] = iax == 1 ? sig[0] : (inat == 1 ? cpl2(layer) * sv : 0.0);
            }
            // Writing stops at the end of the element's own slot.
            bool beyond = false;
            for (int32_t k = 1; k <= std::min(nsig, 12); ++k) {
                if (m + k > int64_t{l} * lsig) {
                    beyond = true;
                    break;
                }
                sig8(m + k) = sig[k - 1];
                sig4(m + k) = static_cast<float>(sig[k - 1]);
            }
            // Once the slot is full the remaining nodes are dropped as well, so the next element's
            // values stay untouched.
            if (beyond) break;
            m += nsig;
        }
    }

    // The cancellation records are read only when the flag is 1; with another flag they must not
    // be present at this place in the data.
    if (read_flag != 1) return;
    int32_t nga = 0;
    read_values(kGeo, "NB DE GRPES ANNUL CONT GEOST", nga);
    // The value -1 stands for every group and is followed by no list. Zero and other negative
    // values cancel nothing.
    if (nga == -1) {
        for (int64_t k = 1; k <= total; ++k) sig8(k) = 0.0;
        return;
    }
    if (nga < 1) return;
    if (nga > groups.size()) ervali("GEOSTA", "NGA", nga);
    read_array(kGeo, "LISTE GRPES ANNUL CONT GEOST", groups.view(), nga);
    if (esexe.mexe >= 2) print_cancelled(nga, groups);
    // Marking the groups first allows a single pass over the elements. Numbers outside 1 to ngrpe
    // are ignored, and a group listed twice changes nothing.
    std::vector<char> cancelled(static_cast<std::size_t>(elem.ngrpe) + 1, 0);
    for (int32_t i = 1; i <= nga; ++i)
        if (groups(i) >= 1 && groups(i) <= elem.ngrpe) cancelled[static_cast<std::size_t>(groups(i))] = 1;
    for (int32_t l = 1; l <= nelt; ++l)
        if (cancelled[static_cast<std::size_t>(kpgre(l))])
            for (int64_t k = 1; k <= lsig; ++k) sig8(int64_t(l - 1) * lsig + k) = 0.0;
}

} // namespace voran
