// Load type EFD: long-term loading.  For the listed groups the stress
// change Δ between a reference state (geostatic, or read from a results
// file) and a current state (read from a results file) is replaced by
// D D1^-1 Δ - Δ, D1 the isotropic elasticity of the instantaneous moduli
// given in the data and D that of the group.  With G = E / 2(1 + ν),
// λ = 2 G ν / (1 - 2ν) (and G1, λ1 alike):
//   normal components  A Δ + B (Δxx + Δyy + Δzz),  shear components  A Δ,
//   A = (G - G1) / G1,  B = ((λ - λ1) G1 - (G - G1) λ1) / G1 / (3 λ1 + 2 G1).
// The result is an element initial-stress table: its forces (option code 9)
// go to vfg and the table is added to vsig.
#include "model/char.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/earlier_results.hpp"
#include "model/listing.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran {

namespace {

const RecordPlace kEfd{"CHAR", "EFD "};

// Reads the stresses of the results file named on the next data line.
void read_state(std::string_view key, FView<float> sig4, FView<double> sig8) {
    int32_t unit = 0;
    std::string name(256, ' ');
    fv4ndo(unit, name);
    int32_t count = 0;
    lecsig(count, sig4, sig8, model::kpgre, unit, 0);
    ficclo(unit);
    if (esexe.mexe >= 2) {
        fwrite(esexe.listing_unit, "(//25X,'*** ',A,1X,A,' ***')", vocabulary_text(key), file_name_shown(name));
    }
}

void efdiff(FView<float> vcong, FView<double> vsg, FView<double> vsglob) {
    int32_t m1 = 0;
    read_values(kEfd, "M1 - ETAT DE CONTRAINTE INIT", m1);
    if (m1 != 0) {
        read_state("LECSIGREFE", vcong, vsg);
    } else {
        geosta(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vsg, vcong,
               char_m::knum, 1);
    }
    read_state("LECSIGACTU", vcong, vsglob);
    int32_t ng = 0;
    read_values(kEfd, "NG:NB DE GRPES AVEC EFF DIFF", ng);
    if (ng > char_m::knum.size()) ervali("EFDIFF", "NG", ng);
    // A negative count would read no line and leave the group lines to be
    // taken as load types.
    check_count_range("EFD", "EFDIFF", "NG", ng, at_least(0));
    const int32_t lu = esexe.listing_unit;
    if (esexe.mexe >= 2) {
        afflbl(3);
        afvali("NBRGROUPCO", ng, 45, 11);
        afflbl(1);
        fwrite(lu, "(20X,A,5X,A,1X,A)", fixed(vocabulary_text("EFDNUMGROU"), 18),
               fixed(vocabulary_text("EFDYOUNINS"), 28), fixed(vocabulary_text("EFDPOISINS"), 36));
        afflbl(1);
    }
    const int32_t ndim = codl.ndim, ns = ndim == 2 ? 4 : 6;
    const int64_t lsig = cont.nsig, total = int64_t{elem.nelt} * lsig;
    std::vector<char> listed(static_cast<std::size_t>(elem.ngrpe) + 1, 0);
    for (int32_t i = 1; i <= ng; ++i) {
        int32_t ig = 0;
        double vyng1 = 0.0, vnu1 = 0.0;
        read_values(kEfd, "IG,VYNG1,VNU1", ig, vyng1, vnu1);
        fwrite(lu, "(23X,I7,21X,1P,E12.5,20X,E12.5)", ig, vyng1, vnu1);
        if (ig < 1 || ig > elem.ngrpe) ervali("EFDIFF", "IG", ig);
        char_m::knum(i) = ig;
        listed[static_cast<std::size_t>(ig)] = 1;
        const int64_t base = int64_t(ig - 1) * (elem.ncm + elem.nprel);
        const double e = model::vprop(base + 2), nu = model::vprop(base + 3);
        // Moduli and ratios that leave a denominator zero are refused.
        if (vyng1 == 0.0) ervali("EFDIFF", "VYNG1", 0);
        if (1.0 + vnu1 == 0.0 || 1.0 - 2.0 * vnu1 == 0.0) ervali("EFDIFF", "VNU1", 0);
        if (1.0 + nu == 0.0 || 1.0 - 2.0 * nu == 0.0) ervali("EFDIFF", "NU", ig);
        const double g = 0.5 * e / (1.0 + nu), g1 = 0.5 * vyng1 / (1.0 + vnu1);
        const double lam = nu * 2.0 * g / (1.0 - 2.0 * nu), lam1 = vnu1 * 2.0 * g1 / (1.0 - 2.0 * vnu1);
        if (3.0 * lam1 + 2.0 * g1 == 0.0) ervali("EFDIFF", "VNU1", 0);
        const double a = (g - g1) / g1;
        const double b = ((lam - lam1) * g1 - (g - g1) * lam1) / g1 / (3.0 * lam1 + 2.0 * g1);
        if (ndim != 2 && ndim != 3) continue;
        for (int32_t el = 1; el <= elem.nelt; ++el) {
            if (model::kpgre(el) != ig) continue;
            const int32_t slots = model::kpnte(el + 1) - model::kpnte(el);
            // The element's values stay within its own slot of NSIG values:
            // more would overwrite the next element's stresses.
            if (int64_t{slots} * ns > lsig) ervali("EFDIFF", "ELEMENT", el);
            for (int32_t k = 0; k < slots; ++k) {
                const int64_t p = int64_t(el - 1) * lsig + int64_t(k) * ns;
                if (p + ns > total) break;
                double d[6];
                for (int32_t c = 1; c <= ns; ++c) d[c - 1] = double(vcong(p + c)) - vsg(p + c);
                const double t = b * (ndim == 2 ? d[0] + d[1] + d[3] : d[0] + d[1] + d[2]);
                for (int32_t c = 1; c <= ns; ++c) {
                    const bool normal = ndim == 2 ? c != 3 : c <= 3;
                    vsg(p + c) = a * d[c - 1] + (normal ? t : 0.0);
                }
            }
        }
    }
    for (int32_t el = 1; el <= elem.nelt; ++el)
        if (!listed[static_cast<std::size_t>(model::kpgre(el))])
            for (int64_t k = 1; k <= lsig; ++k) vsg(int64_t(el - 1) * lsig + k) = 0.0;
}

} // namespace

void efdcha() {
    const int64_t n = std::max<int64_t>(int64_t{elem.nelt} * cont.nsig, 1);
    FArray<float> vcong(n);
    FArray<double> vsg(n), vsglob(n);
    if (esexe.mexe >= 1) aftich("EFFERDIFFE", 2, "-", cchar.nlines);
    efdiff(vcong.view(), vsg.view(), vsglob.view());
    if (esexe.mexe >= 4) print_element_stresses(vsg.view());
    if (typex.value == 0) return;
    rgdt.icod = 9;
    assemf(model::vcorg, model::kdlnc, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop,
           model::vprop, char_m::kloce.view(), char_m::vcore.view(), char_m::vfe.view(), char_m::vint.view(),
           char_m::kinte.view(), char_m::vfg.view(), char_m::vcone.view(), char_m::vfvg.view(), vsg.view(),
           char_m::vfve.view(), fint, char_m::vefc.view(), 9, char_m::element_routine);
    for (int64_t j = 1; j <= int64_t{elem.nelt} * cont.nsig; ++j) char_m::vsig(j) += vsg(j);
}

} // namespace voran
