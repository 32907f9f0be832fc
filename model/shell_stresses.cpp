// Load type SIG, options 21 and 22: initial stresses of shell elements
// (family 5).  A shell's point vector has cont word 2 components: 1-2 and
// 7-8 the in-plane normal stresses at the faces +h/2 and -h/2, 13-14 the
// membrane forces and 19-20 the bending moments, each pair in the two
// in-plane directions.
//   21: a temperature linear through the thickness (mean TETAM, gradient
//       GRADM), fully restrained: with S = -E C / (1 - nu), dT = TETAM - TZ,
//       g = GRADM: 1-2 S (dT + g h/2), 7-8 S (dT - g h/2), 13-14 S h dT,
//       19-20 S h^3 g / 12.
//   22: a contraction strain eps: 13-14 -E h eps; for a contraction in one
//       direction only, component 1 marks it (+1e29 across the direction
//       (VX, VY, VZ), -1e29 along it) and 2-4 hold the direction.
// E and nu are the group's real properties 2 and 3, h its first property
// after the NCM material ones.
#include "model/initial_stresses.hpp"

#include "fe/family_dispatch.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "model/char.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"

#include <cmath>

namespace voran {

namespace {

struct ShellGroup {
    double e, nu, h;
};

ShellGroup shell_group(int32_t ig) {
    const int64_t base = int64_t(ig - 1) * (int64_t{elem.ncm} + elem.nprel);
    return {model::vprop(base + 2), model::vprop(base + 3), model::vprop(base + elem.ncm + 1)};
}

// The family of element ie, refusing the coupled porous and damage
// families (message 601); true for a shell.
bool shell_element(int32_t ie, std::string_view routine) {
    const int32_t ifam = family_or_stop(model::ktype(ie), routine);
    int32_t continuum = 0, porous = 0, damage = 0;
    natele(ifam, continuum, porous, damage);
    if (porous == 1 || damage == 1) errtyp(routine, model::ktype(ie), 2, 1);
    return ifam == 5;
}

// Sets component k (1-based) of a shell point vector, when it has one.
void put(std::vector<double> &v, std::size_t k, double value) {
    if (k <= v.size()) v[k - 1] = value;
}

} // namespace

void sigp21() {
    const int32_t ngrpe = elem.ngrpe;
    const RecordPlace place{"CHAR", "SG21"};
    FArray<double> pairs(std::max(2 * ngrpe, 1)), cdil(std::max(ngrpe, 1));
    read_array(place, "TETAM(I),GRADM(I),I=1,NG", pairs.view(), 2 * int64_t{ngrpe});
    FreeRecord rec("SG21", "TZ,(CDIL(I),I=1,NG)");
    double tz = 0.0;
    rec.get(tz);
    for (int32_t g = 1; g <= ngrpe; ++g) rec.get(cdil(g));
    auto tetam = [&](int32_t g) { return pairs(2 * g - 1); };
    auto gradm = [&](int32_t g) { return pairs(2 * g); };

    const int32_t lu = esexe.listing_unit;
    print_option_title("SIG21THERC");
    if (esexe.mexe > 1) {
        afflbl(2);
        fwrite(lu, "(24X,'IG',9X,'TETAM',11X,'GRADM',/)");
        for (int32_t g = 1; g <= ngrpe; ++g) fwrite(lu, "(21X,I5,2(5X,E12.5))", g, tetam(g), gradm(g));
        afflbl(2);
        afvalr("SIGOP2VATI", tz, 45, 11);
        afflbl(1);
        print_group_coefficients("SIGOP2CDIL", cdil);
    }

    FView<double> sig = char_m::vcong.view();
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!shell_element(ie, "SIGP21")) continue;
        const int32_t ig = model::kpgre(ie);
        const ShellGroup p = shell_group(ig);
        const double s = -(p.e * cdil(ig) / (1.0 - p.nu));
        const double dt = tetam(ig) - tz, g = gradm(ig);
        write_point_vectors(sig, ie, cont.ncomp, [&](int32_t, std::vector<double> &v) {
            for (std::size_t k : {1, 2}) put(v, k, s * (dt + g * p.h / 2.0));
            for (std::size_t k : {7, 8}) put(v, k, s * (dt - g * p.h / 2.0));
            for (std::size_t k : {13, 14}) put(v, k, s * p.h * dt);
            for (std::size_t k : {19, 20}) put(v, k, s * p.h * p.h * p.h * g / 12.0);
        });
    }
}

void sigp22() {
    const int32_t ngrpe = elem.ngrpe;
    const RecordPlace place{"CHAR", "SG22"};
    int32_t ngr = 0, ivar = 0;
    read_values(place, "NGR", ngr);
    if (ngr < 0) ervali("SIGP22", "NGR", ngr);
    FArray<int32_t> kgr;
    read_new_array(place, "NGR", kgr, ngr);
    for (int32_t k = 1; k <= ngr; ++k)
        if (kgr(k) < 1 || kgr(k) > ngrpe) ervali("SIGP22", "KGR", kgr(k));
    read_values(place, "IVAR", ivar);
    if (ivar < 0 || ivar > 2) ervali("SIGP22", "IVAR", ivar);
    FArray<double> eps;
    read_new_array(place, "KGR(1:NGR)", eps, ngr);
    double dir[3] = {};
    if (ivar != 0) {
        read_values(place, "VX,VY,VZ", dir[0], dir[1], dir[2]);
        const double length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        if (length > 0.0)
            for (double &x : dir) x /= length;
    }
    // Per group: listed or not, and its strain (the last one given).
    std::vector<char> listed(static_cast<std::size_t>(ngrpe) + 1, 0);
    std::vector<double> strain(static_cast<std::size_t>(ngrpe) + 1, 0.0);
    for (int32_t k = 1; k <= ngr; ++k) {
        listed[static_cast<std::size_t>(kgr(k))] = 1;
        strain[static_cast<std::size_t>(kgr(k))] = eps(k);
    }

    const int32_t lu = esexe.listing_unit;
    print_option_title("SIG22CNTRC");
    if (esexe.mexe > 1) {
        afflbl(2);
        fwrite(lu, "(24X,'IG',11X,'EPS',/)");
        for (int32_t k = 1; k <= ngr; ++k) fwrite(lu, "(21X,I5,2(5X,E12.5))", kgr(k), eps(k));
        afflbl(2);
        if (ivar != 0) {
            aftitr(ivar == 1 ? "SIG22CNTO1" : "SIG22CNTO2", 28, 3, " ");
            fwrite(lu, "(21X,3(5X,F12.5))", dir[0], dir[1], dir[2]);
        }
    }

    // The mark of a contraction in one direction only.
    const double mark = ivar == 1 ? 1.0e29 : (ivar == 2 ? -1.0e29 : 0.0);
    FView<double> sig = char_m::vcong.view();
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        const int32_t ig = model::kpgre(ie);
        if (!listed[static_cast<std::size_t>(ig)]) continue;
        if (!shell_element(ie, "SIGP22")) continue;
        const ShellGroup p = shell_group(ig);
        const double force = -(p.e * p.h * strain[static_cast<std::size_t>(ig)]);
        write_point_vectors(sig, ie, cont.ncomp, [&](int32_t, std::vector<double> &v) {
            put(v, 1, mark);
            if (ivar != 0)
                for (std::size_t k = 0; k < 3; ++k) put(v, k + 2, dir[k]);
            for (std::size_t k : {13, 14}) put(v, k, force);
        });
    }
}

} // namespace voran
