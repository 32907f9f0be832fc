// Group reader of element family 11 (axisymmetric solids under one Fourier
// harmonic, prefix AX): one record "IMOD,NHAR,ISYM,RHO,YNG,POISS", the
// sizes the group's elements need, and the group's printout.
//
//   KPROP(1) IMOD (the family is linear elastic whatever its value),
//   KPROP(2) NHAR (99: the harmonic of the running module applies),
//   KPROP(3) ISYM (symmetry indicator of the harmonic, +1 or -1);
//   VPROP(1) density, VPROP(2) Young's modulus, VPROP(3) Poisson's ratio.
#include "fe/element_types.hpp"
#include "fe/family_routines.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/display.hpp"
#include "kernel/messages.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace {

// The group banner of mode 2 takes no title text.
const std::string kNoTitle(80, ' ');

} // namespace

void prel11(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const int32_t g = c.g;
    four.value = 1;

    // Six stresses at each point or node; the integration block of the
    // group's largest plane shape (weights, shape functions, derivatives,
    // products): a cubic or quartic triangle needs more than a quadrangle.
    int32_t nco = 0;
    calnco(g, *c.kpgre, *c.ktype, nco);
    cont.nsig = std::max(cont.nsig, 6 * nco);
    cont.ncomp = std::max(cont.ncomp, 6);
    pint.lpint = std::max(pint.lpint, static_cast<int32_t>(group_work_block_length(c, 2, 477)));
    pint.npg_max = std::max(pint.npg_max, nco);

    if (kprop(elem.ncg - 1) == 0) {
        kprop(1) = 1;
        kprop(2) = 99;
        kprop(3) = 1;
        vprop(1) = vprop(2) = vprop(3) = 0.0;
        axis.harmonic = 99;
        axis.symmetry = 1;
        if (esexe.mexe != 0) {
            afnomf(kNoTitle, "TITREFAM11", g, 2);
            aftitr("GRPINACT", 26, 2, " ");
        }
        return;
    }

    const RecordPlace place{"ELEM", "PROP", g};
    read_values(place, "IMOD,NHAR,ISYM,RHO,YNG,POISS", kprop(1), kprop(2), kprop(3), vprop(1), vprop(2), vprop(3));
    check_group_elasticity("PREL11", g, "YOUNG", vprop(2), "NU", vprop(3));
    const int32_t nhar = kprop(2), isym = kprop(3);
    // The sign of a harmonic is its symmetry indicator's; a negative NHAR
    // would turn u_theta over.
    if (nhar < 0) refuse_group_integer("PREL11", g, "NHAR", nhar);
    axis.harmonic = nhar;
    axis.symmetry = isym;
    if (esexe.mexe == 0) return;

    afnomf(kNoTitle, "TITREFAM11", g, 2);
    FArray<int32_t> &list = *c.ktrav;
    const int32_t nel = list_group_elements(c);
    afflbl(2);
    afvali("NOMBELEMGR", nel, 55, 11);
    afflbl(2);
    aftitr("CARACTMECA", 6, 4, "-");
    afflbl(2);
    aftitr("ELASTILINE", 11, 2, " ");
    afflbl(2);
    if (nhar != 99) {
        afvali("NUMERHARMO", nhar, 50, 16);
        afvali("INDISYMETR", isym, 50, 16);
        afflbl(2);
    }
    afvalr("MODYOUNG", vprop(2), 50, 16);
    afvalr("CPOISSON", vprop(3), 50, 16);
    afvalr("MASSVOLU", vprop(1), 50, 16);
    if (esexe.mexe >= 2) {
        aftinu(11, 3);
        numv2d(nel, list, *c.knte, *c.kpnte);
    }
}

} // namespace voran
