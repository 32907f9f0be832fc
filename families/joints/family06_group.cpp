// Group reader of element family 6 (interface elements, prefix FD): the
// group's law and initial state, the sizes its elements need, and the
// group's printout.
//
//   KPROP(1) IMOD the law: 1 adhesion, 2 Coulomb friction, 3 perfect
//            sliding, 4 Coulomb friction (second version)
//   KPROP(2) INAT in 2D: 1 plane strain, 2 axisymmetry, 3 plane stress; 0 in 3D
//   KPROP(3) ITAC the initial state: 0 open, 1 bonded, 2 sliding
//   VPROP(1..NP) COERI, RT, C, PHI, PSI (radians), CNV, as the law has them;
//   VPROP(NCM + 1) the plane-stress thickness EP.
#include "families/joints/family06.hpp"
#include "fe/family_routines.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace voran {

namespace {

// Parameters of laws 1 to 10 (laws 5 to 10 define none).
constexpr std::array<int32_t, 10> kel06{1, 5, 2, 6, 0, 0, 0, 0, 0, 0};
constexpr const char *jnat[] = {"DEFORMPLAN", "DEFORMAXIS", "CONTRPLANE"};
constexpr const char *jini[] = {"ELINIDECOL", "ELINICONTA", "ELINIGLISS"};
constexpr const char *kLaws[] = {"ADHERENCE", "FROTCOULOM", "GLISSPARFA", "FROTCOULO2"};
constexpr const char *kParameters[] = {"COEFFRIGID", "CTRESITRAC", "IPCOHESION",
                                       "CTANGFROTT", "IPANGDILLA", "COEFACCEL6"};

// The group banner of mode 2 takes no title text.
const std::string kNoTitle(80, ' ');

// A law, problem kind or initial state that indexes none of the tables.
[[noreturn]] void refuse(int32_t g, std::string_view name, int32_t value) {
    afnume("GROUPE", g, 11, 2, 1, 0, " ");
    afnume("GROUPE", g, -11, 0, 0, 0, " ");
    ervali("PREL06", name, value);
}

// FDQ6 is the 2D element, FDP12 and FDH16 the 3D ones: an element of the
// other dimension would be computed with a layout it does not have.
void check_dimension(const std::string &type, int32_t ndim) {
    const InterfaceShape shape = interface_shape(type);
    const bool solid = shape == InterfaceShape::P12 || shape == InterfaceShape::H16;
    if (solid != (ndim == 3)) errtyp("PREL06", type, 2, 1);
}

} // namespace

void prel06(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const int32_t g = c.g, ncg = elem.ncg, ncm = elem.ncm, ndim = codl.ndim;
    const int32_t active = kprop(ncg - 1);

    int32_t np = 0;
    if (active == 1) {
        const RecordPlace place{"ELEM", "PROP", g};
        int32_t imod = 0, inat = 0;
        read_values(place, "IMOD,INAT", imod, inat);
        if (imod < 1 || imod > 10) refuse(g, "IMOD", imod);
        // In 3D the problem kind is stored as 0; 3 still brings a thickness.
        if (inat < (ndim == 2 ? 1 : 0) || inat > 3) refuse(g, "INAT", inat);
        np = kel06[static_cast<std::size_t>(imod - 1)];
        io_backspace(esexe.data_unit);
        FRefs refs{kprop(1), kprop(2), kprop(3)};
        for (int32_t k = 1; k <= np; ++k) refs.emplace_back(vprop(k));
        if (inat == 3) {
            refs.emplace_back(vprop(ncm + 1));
            read_record(place, "IMOD,INAT,ITAC +params+epais", refs);
        } else {
            read_record(place, "IMOD,INAT,ITAC + param", refs);
        }
        if (kprop(3) < 0 || kprop(3) > 2) refuse(g, "ITAC", kprop(3));
        // The rigidity coefficient of the laws that have one.
        if (np >= 1) check_group_modulus("PREL06", g, "COEFFRIGID", vprop(1));
    } else if (active == 0) {
        kprop(1) = 1;
        kprop(3) = 1;
        vprop(1) = 0.0;
    }

    const int32_t nel = list_group_elements(c);
    const FArray<int32_t> &list = *c.ktrav;
    bool hexahedra = false;
    for (int32_t k = 1; k <= nel; ++k) {
        const std::string &type = (*c.ktype)(list(k));
        check_dimension(type, ndim);
        hexahedra = hexahedra || interface_shape(type) == InterfaceShape::H16;
    }
    const bool plane = ndim == 2;
    tact2.word(1) = plane ? 3 : 9;
    tact2.word(2) = plane ? 12 : 54;
    tact2.word(12) += nel;
    cont.nsig = std::max(cont.nsig, plane ? 12 : 54);
    cont.ncomp = std::max(cont.ncomp, plane ? 4 : 6);
    pint.npg_max = std::max(pint.npg_max, plane ? 3 : hexahedra ? 9 : 6);
    pint.lpint = std::max(pint.lpint, plane ? 57 : hexahedra ? 585 : 294);

    // The angles are printed as read, in degrees.
    std::array<double, 6> as_read{};
    for (int32_t k = 1; k <= np; ++k) as_read[static_cast<std::size_t>(k - 1)] = vprop(k);
    if (active == 1) {
        if (kprop(1) == 2 || kprop(1) == 4) {
            vprop(4) = vprop(4) * angle.pi / 180.0;
            vprop(5) = vprop(5) * angle.pi / 180.0;
        }
        if (!plane) kprop(2) = 0;
    }

    if (esexe.mexe == 0) return;
    afnomf(kNoTitle, "TITREFAM06", g, 2);
    if (active == 0) {
        aftitr("GRPINACT", 26, 2, " ");
        return;
    }
    const int32_t imod = kprop(1), inat = kprop(2), itac = kprop(3);
    afnety(nel, imod, 55, 11, 2, 1);
    if (inat != 0) aftitr(jnat[inat - 1], 11, 1, " ");
    afflbl(1);
    aftitr(jini[itac], 11, 1, " ");
    afflbl(2);
    aftitr("CARACTMECA", 6, 4, "-");
    afflbl(2);
    if (imod <= 4) {
        aftitr(kLaws[imod - 1], 11, 2, " ");
        afflbl(2);
        for (int32_t k = 1; k <= np; ++k)
            afvalr(kParameters[k - 1], as_read[static_cast<std::size_t>(k - 1)], 50, 16);
        if (inat == 3) afvalr("EPAISSEURC", vprop(ncm + 1), 50, 16);
    }
    if (esexe.mexe < 2) return;
    if (plane) {
        aftinu(1, 3);
        numv2d(nel, list, *c.knte, *c.kpnte);
    } else {
        aftinu(2, 3);
        numv3d(*c.knte, *c.kpnte, *c.kpgre, elem.nelt, g);
    }
}

} // namespace voran
