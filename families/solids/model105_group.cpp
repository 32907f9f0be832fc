// Group data of material model 105 (hydrating concrete) in the solid
// families: the reader lec105 and the printer imp105 that prel01 and prel02
// call.  The layout of KPROP and VPROP is in laws/concrete/hydrating_concrete.hpp.
#include "families/solids/solid_groups.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "laws/classical/classical.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <string>

namespace voran {

namespace {

// The law's parameters beyond the three elastic words; a number outside the
// table, or a law whose entry is 3 or less, is not available.
int32_t law_parameters(int32_t law) {
    if (law < 0 || law > 120) msg504("LEC105", law);
    if (law == 0) return 0;
    const int32_t n = jmexo(law) - 3;
    if (n <= 0) msg504("LEC105", law);
    return n;
}

// The point integrations of the early-age modules select their routine by
// the criterion (47 or 48) and the viscous law (57 alone, 59 with a
// criterion): any other combination would stop them mid-run.
void check_laws(int32_t iloip, int32_t iloiv) {
    if (iloip != 0 && iloip != 47 && iloip != 48) ervali("LEC105", "KM", iloip);
    if (iloiv != 0 && iloiv != 57 && iloiv != 59) ervali("LEC105", "KM", iloiv);
    const int32_t j = (iloip != 0 ? 1 : 0) + (iloiv == 57 ? 2 : iloiv == 59 ? 3 : 0);
    if (j != 0 && j != 1 && j != 2 && j != 4) ervali("LEC105", "KM", j);
}

} // namespace

void lec105(FView<int32_t> kprop, FView<double> vprop, int32_t ndimc, int32_t igr) {
    const RecordPlace place{"ELEM", "PROP", igr};
    int32_t imod = 0, inat = 0, iloip = 0, iloiv = 0;
    if (ndimc == 2)
        read_values(place, "IMOD,INAT,ILOIP,ILOIV", imod, inat, iloip, iloiv);
    else
        read_values(place, "IMOD,ILOIP,ILOIV", imod, iloip, iloiv);
    // The same record is read again, whole, below.
    io_backspace(esexe.data_unit);

    const int32_t np = law_parameters(iloip);
    const int32_t nv = law_parameters(iloiv);
    const int32_t nct = np + nv + 3;
    if (nct + 4 > 20) msgerr("LEC105", 807, 1, 20);
    check_laws(iloip, iloiv);

    if (ndimc == 2) {
        FRefs refs;
        for (int32_t k = 1; k <= 4; ++k) refs.emplace_back(kprop(k));
        for (int32_t k = 1; k <= nct + 4; ++k) refs.emplace_back(vprop(k));
        read_record(place, "KPROP(1..4),VPROP(1..NCT)", refs);
    } else {
        FRefs refs{kprop(1), kprop(3), kprop(4)};
        for (int32_t k = 1; k <= nct + 4; ++k) refs.emplace_back(vprop(k));
        read_record(place, "IMOD,KPROP(3..4)VPROP(1..NCT", refs);
    }
    kprop(5) = nct;
    check_group_elasticity("LEC105", igr, "YOUNG", vprop(2), "NU", vprop(3));
    // The modulus and the shrinkage grow past the maturity threshold h0 as
    // (h - h0)/(1 - h0): h0 is a hydration degree below 1.
    const double h0 = vprop(nct + 3);
    if (!(h0 >= 0.0 && h0 < 1.0)) refuse_group_value("LEC105", igr, "SEUILMADUR", h0);
    if (ndimc == 2 && inat == 3) read_values(place, "EPAISSEUR", vprop(elem.ncm + 1));
    // The printer of criteria 47 and 48 also completes their parameters.
    if (iloip == 47 || iloip == 48) esexe.mexe = 2;
}

void imp105(FView<int32_t> kprop, FView<double> vprop, int32_t ndimc) {
    if (esexe.mexe == 0) return;
    const int32_t iloip = kprop(3), nct = kprop(5);
    aftitr("PRISEBETON", 11, 2, " ");
    afflbl(2);
    afvalr("MASSVOLU", vprop(1), 50, 16);
    afvalr("MODYOUNG", vprop(2), 50, 16);
    afvalr("CPOISSON", vprop(3), 50, 16);
    if (iloip != 0) {
        afflbl(1);
        impcri(iloip, 4, jmexo(iloip), vprop);
        afflbl(1);
    }
    afvalr("COFDILTHER", vprop(nct + 1), 50, 16);
    afvalr("COFRETRAIT", vprop(nct + 2), 50, 16);
    afvalr("SEUILMADUR", vprop(nct + 3), 50, 16);
    afvalr("DHYDRAINIT", vprop(nct + 4), 50, 16);
    if (ndimc == 2 && kprop(2) == 3) afvalr("EPAISSEURC", vprop(elem.ncm + 1), 50, 16);
}

} // namespace voran
