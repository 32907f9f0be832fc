// Group readers of the exchange families 23 (edges, EB) and 24 (faces, ET):
// the group's exchange model, the result sizes of its elements and its
// printout.  The layout of KPROP and VPROP: families/diffusion/exchange_elements.hpp.
//
// The first record gives IMOD (and INAT on edges); the record is then read
// again whole by the model:
//   1, 2, 6   IMOD, [INAT,] H
//   88        IMOD, [INAT,] the three coefficients of the moisture exchange
//   -3, -4    IMOD, [INAT,] N, N parameters (-3: CE; -4: B, C100, Ceq, LONG,
//             TEMP)
//   3         IMOD, [INAT,] CE, NC, NC pairs (X, relative coefficient)
#include "families/diffusion/diffusion_groups.hpp"
#include "fe/family_routines.hpp"

#include "fe/element_types.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "laws/diffusion/diffusion_laws.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace {

struct ExchangeFamily {
    int32_t number;       // 23 or 24
    const char *routine;  // "PREL23", "PREL24"
    const char *title;    // vocabulary key of the family title
    bool edges() const { return number == 23; }
};

// Room for the integration data of the group's largest side (NPI weights,
// NPI NNEL shape functions, NPI NNEL (NDIM - 1) derivatives) and the result
// sizes: cont word 1 to NDIM values per point, word 2 to NDIM.
void raise_exchange_sizes(const GroupReaderCall &c, const ExchangeFamily &f) {
    const int32_t ndim = f.edges() ? 2 : 3;
    int32_t npg = 0;
    // The faces' point counts are those of the plane shapes.
    const int32_t saved = codl.ndim;
    if (!f.edges()) codl.ndim = 2;
    calnco(c.g, *c.kpgre, *c.ktype, npg);
    codl.ndim = saved;
    cont.nsig = std::max(cont.nsig, ndim * npg);
    cont.ncomp = std::max(cont.ncomp, ndim);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if ((*c.kpgre)(e) != c.g) continue;
        const int64_t nnel = int64_t{(*c.kpnte)(e + 1)} - (*c.kpnte)(e);
        const int64_t npi = f.edges() ? nnel : 9;
        pint.lpint = static_cast<int32_t>(std::max<int64_t>(pint.lpint, npi * (1 + nnel * (ndim - 1) + nnel)));
    }
}

// Model 3: CE, the count NC and the NC pairs (X, relative coefficient);
// the table must fit the group's NCM slots with its slopes (message 806),
// hold two points at least and increase strictly, CE and the relative
// coefficients not negative.
void read_exchange_table(const RecordPlace &place, const ExchangeFamily &f, int32_t g, FRefs head,
                         FView<int32_t> kprop, FView<double> vprop) {
    const char *label = f.edges() ? "IMOD(=3),INAT + params" : "IMOD(=3) + params";
    int32_t nc = 0;
    head.emplace_back(vprop(1));
    head.emplace_back(nc);
    read_record(place, label, head);
    if (3 * int64_t{nc} >= elem.ncm) msgerr(f.routine, 806, 1, (elem.ncm - 1) / 3);
    if (nc < 2) ervali(f.routine, "NC", nc);
    io_backspace(esexe.data_unit);
    for (int32_t j = 1; j <= nc; ++j) {
        head.emplace_back(vprop(1 + int64_t{j}));
        head.emplace_back(vprop(1 + int64_t{nc} + j));
    }
    read_record(place, label, head);
    const FView<double> x = vprop.at(2);
    require_increasing(x, nc, 3, f.routine);
    // The coefficient CE times the relative ones: none negative.
    check_group_range(f.routine, g, "CE", vprop(1), at_least(0.0));
    for (int32_t j = 1; j <= nc; ++j) check_group_range(f.routine, g, "HR", vprop(1 + int64_t{nc} + j), at_least(0.0));
    kprop(3) = nc;
    spline(x, vprop.at(2 + 2 * int64_t{nc}), vprop.at(2 + int64_t{nc}), nc - 1);
}

// Model -3: the count, CE and the other parameters five to a line.
void print_model_minus3(FView<double> v, int32_t n) {
    const int32_t lu = esexe.listing_unit;
    print_nonlinear_count(n);
    french_lines({"", "Coefficient d'echange de reference .......(CE)=", ""}, {v(1)});
    if (n >= 2) {
        french_lines({"Autres coefficients :", ""});
        FItems values;
        for (int32_t k = 2; k <= n; ++k) values.emplace_back(v(k));
        fwrite_items(lu, "(15X,1P,5E12.5)", values);
        fwrite(lu, "()");
    }
    french_lines({"Le coefficient d'echange relatif hr est defini dans le sous programme ECHNL(U,X,Y,Z,VPM)",
                  "La derivee du coef. d'echange relatif est definie dans la fonction   ECHTNL(U,X,Y,Z,VPM)", ""});
}

void print_model(int32_t imod, FView<double> v, int32_t n, int32_t nc) {
    switch (imod) {
    case 1:
    case 2:
    case 6: afvalr("COEFFECHAN", v(1), 50, 16); return;
    case 3: {
        aftitr("MODNONLINE", 11, 2, " ");
        afflbl(2);
        afvalr("CFECHANREF", v(1), 50, 16);
        int32_t lines = 2;
        afmult("DEFECHCOUP", lines, 16, 1, 1);
        afvali("NBRCOUPLES", nc, 50, 16);
        return;
    }
    case -3: print_model_minus3(v, n); return;
    case -4:
        aftitr("DIFHUMIBET", 11, 2, " ");
        aftitr("ECHNLMENAC", 20, 1, " ");
        afflbl(2);
        parameter_lines(v, 1, {"ECHNLCFBET", "TENEAUSATU", "TENEAUHEXT", "MENACKCLON", "MENACKCTPS"});
        return;
    default: return;
    }
}

void read_exchange_group(GroupReaderCall &c, const ExchangeFamily &f) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    raise_exchange_sizes(c, f);

    const int32_t activity = kprop(elem.ncg - 1);
    int32_t imod = 0, inat = 0, n = 0;
    if (activity == 0) {
        kprop(1) = 1;
        if (f.edges()) kprop(2) = 1;
        vprop(1) = 0.0;
    } else {
        const RecordPlace place{"ELEM", "PROP", c.g};
        FRefs head{imod};
        if (f.edges()) head.emplace_back(inat);
        read_record(place, f.edges() ? "IMOD,INAT" : "IMOD", head);
        io_backspace(esexe.data_unit);
        if (f.edges() && inat != 1 && inat != 2) ervali(f.routine, "INAT", inat);
        kprop(1) = imod;
        if (f.edges()) kprop(2) = inat;
        switch (imod) {
        case 1:
        case 2:
        case 6:
            head.emplace_back(vprop(1));
            read_record(place, f.edges() ? "IMOD(=1/2/6),INAT+1coeff ech" : "IMOD(=1/2/6) + 1 coeff d ech", head);
            // A negative coefficient takes heat out where the outside is warmer.
            check_group_range(f.routine, c.g, "H", vprop(1), at_least(0.0));
            break;
        case 88:
            for (int32_t k = 1; k <= 3; ++k) head.emplace_back(vprop(k));
            read_record(place, f.edges() ? "IMOD(=88),INAT + 3 coeff" : "IMOD(=88) + 3 coeff", head);
            break;
        case -3:
        case -4:
            // The laws read CE (-3) or B, C100, Ceq, LONG, TEMP (-4).
            read_counted_model(place, f.edges() ? "IMOD(=-3/-4),INAT + params" : "IMOD(=-3 OU -4) + params", head,
                               imod == -3 ? 1 : 5, vprop, n, f.routine);
            // Both laws of model -4 divide by its time TEMP.
            if (imod == -4 && vprop(5) == 0.0) refuse_group_value(f.routine, c.g, "TEMP", vprop(5));
            break;
        case 3: read_exchange_table(place, f, c.g, head, kprop, vprop); break;
        default: ervali(f.routine, "IMOD", imod);
        }
    }

    if (esexe.mexe == 0) return;
    static const std::string no_title(80, ' ');
    afnomf(no_title, f.title, c.g, 2);
    if (activity == 0) {
        aftitr("GRPINACT", 26, 2, " ");
        return;
    }
    const int32_t nel = list_group_elements(c);
    afflbl(2);
    afvali("NOMBELEMGR", nel, 55, 11);
    if (f.edges()) {
        afflbl(1);
        aftitr(kprop(2) == 1 ? "CALCULPLAN" : "CALCULAXIS", 11, 1, " ");
    }
    afflbl(2);
    aftitr("CARACTPHYS", 6, 4, "-");
    afflbl(2);
    print_model(kprop(1), vprop, n, kprop(3));
    if (esexe.mexe >= 2) {
        aftinu(f.number, 3);
        if (f.edges())
            numl23(c.g, *c.knte, *c.kpnte, *c.kpgre);
        else
            numv2d(nel, *c.ktrav, *c.knte, *c.kpnte);
    }
}

} // namespace

void prel23(GroupReaderCall &c) { read_exchange_group(c, {23, "PREL23", "TITREFAM23"}); }
void prel24(GroupReaderCall &c) { read_exchange_group(c, {24, "PREL24", "TITREFAM24"}); }

} // namespace voran
