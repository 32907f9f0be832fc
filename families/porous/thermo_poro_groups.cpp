// Group readers of the thermo-poro-mechanical families 45 (prel45, prefix
// OB, 2D) and 46 (prel46, prefix OT, 3D), and the parameter counts of their
// material models.
//
//   KPROP(1) IMOD; family 45: KPROP(2) INAT (1 plane strain, 2 axisymmetry,
//   3 plane stress), KPROP(3) IMNL the non-linearity type (0: none).
//   VPROP(1..n) the model's reals (layout in laws/porous/porous_media.hpp), then the
//   reals of type IMNL; VPROP(NCM + 1) the thickness in plane stress.
//
// Stored forms: the Biot modulus M as 1/M (0 when |M| <= 1e-20), the
// volumetric heat and the conductivities divided by T0 + 273, T0 being the
// real read after the parameters (in degrees Celsius), whose word is then
// cleared.  Model 20 (family 45) stores the normal to its oriented plane
// (-sin alpha, cos alpha, 0) over alpha, beta two words further and the
// IMNL reals after beta.
#include "families/porous/thermo_poro.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "fe/element_types.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/text.hpp"
#include "laws/porous/porous_media.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace voran {

namespace {

constexpr double kTiny = 9.999999682655225e-21;      // 1e-20 in single precision
constexpr double kSmallKelvin = 1.000000013351432e-10; // 1e-10 in single precision

struct Family {
    int32_t d;           // 2: family 45, 3: family 46
    const char *routine; // name in the stops
    int32_t values;      // result values per point
    int32_t block_room;  // length of an element's integration record
    int32_t common;      // reals of the part common to the models (model 1's count)
    int32_t (*count)(int32_t);
};

constexpr Family k45{2, "PREL45", 8, 639, 16, kel45};
constexpr Family k46{3, "PREL46", 12, 8910, 22, kel46};

// Room for the group's elements in the result and integration tables, and
// the state sizes of the coupled families.  The state of an element holds
// pint word 1 point sets of cont word 2 values in each block of cont word 1,
// which groups of other families read in between may have left short.
void raise_records(const Family &f, const GroupReaderCall &c) {
    int32_t nco = 0;
    calnco(c.g, *c.kpgre, *c.ktype, nco);
    cont.ncomp = std::max(cont.ncomp, f.values);
    pint.npg_max = std::max(pint.npg_max, nco);
    pint.lpint = std::max(pint.lpint, f.block_room);
    cont.nsig = std::max({cont.nsig, f.values * nco, pint.npg_max * cont.ncomp});
    vnli.per_element = 4 * cont.nsig;
    vnli.per_point = 4 * cont.ncomp;
    poids.load_case = 0;
}

// The element work blocks of family 45 hold nine nodes and 25 points.
void refuse_large_types(const GroupReaderCall &c) {
    static constexpr std::string_view kShapes[] = {"T3", "T6", "Q4", "Q8", "Q9", "T63", "Q84"};
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if ((*c.kpgre)(e) != c.g) continue;
        const std::string name = trim((*c.ktype)(e));
        const std::string_view shape = std::string_view(name).substr(std::min<std::size_t>(2, name.size()));
        if (std::find(std::begin(kShapes), std::end(kShapes), shape) == std::end(kShapes))
            errtyp("PREL45", (*c.ktype)(e), 2, 1);
    }
}

// Models that the counts accept but no material routine computes.
bool computed(const Family &f, int32_t imod) {
    if (imod < 1 || imod > 100) return false;
    if (f.count(imod) < f.common) return false; // no parameters, or too few for the common part
    switch (imod) {
    case 16: case 28: case 31: case 32: case 33: case 36: case 41: return false; // criteria without an evaluation
    default: break;
    }
    if (f.d == 3) return imod != 39; // the oriented criterion is two-dimensional
    if (imod == 60 || imod == 62 || (imod >= 64 && imod <= 67)) return false;
    return imod < 69 || imod > 75; // no update procedure for 69 to 75
}

bool known_non_linearity(int32_t imnl) { return imnl == 0 || (imnl >= 1 && imnl <= 9) || (imnl >= 21 && imnl <= 25); }

// The models whose terms and updates condense the out-of-plane strain:
// the linear models 1 and 2, the non-linear elastic model 77 and the
// plastic models 10 to 75, with any type.
bool plane_stress_built(int32_t imod, int32_t imnl) {
    if (imod == 1) return imnl == 0;
    return imod == 2 || imod == 77 || (imod >= 10 && imod <= 75);
}

void check_model(const Family &f, int32_t imod) {
    if (imod == 3 || imod == 76) ervali(f.routine, "IMOD", imod);
    if (!computed(f, imod)) msg504(f.routine, imod);
}

// Model numbers above 100 pack the non-linearity type in their last digits:
// 101 is model 10 with type 1, 1022 model 10 with type 22.
void split_model(int32_t &imod, int32_t &imnl) {
    imnl = 0;
    if (imod <= 100) return;
    const int32_t k = static_cast<int32_t>(std::log10(static_cast<float>(imod)));
    int32_t divisor = 1;
    for (int32_t i = 1; i < k; ++i) divisor *= 10;
    imnl = imod % divisor;
    imod /= divisor;
}

// 1/M, and the thermal words divided by the absolute reference temperature
// held in word t0_word.
void store_converted(const Family &f, int32_t imod, int32_t t0_word, FView<double> vprop) {
    const bool orthotropic = imod == 2;
    const int32_t m_word = orthotropic ? (f.d == 2 ? 10 : 11) : 6;
    const double m = vprop(m_word);
    if (m > kTiny)
        vprop(m_word) = 1.0 / m;
    else if (std::abs(m) <= kTiny)
        vprop(m_word) = 0.0;
    else
        msgerr(f.routine, 125, 1, 9999);
    const double t = vprop(t0_word) + 273.0;
    if (t <= kSmallKelvin) msgerr(f.routine, 124, 1, 9999);
    const int32_t first = f.d == 2 ? (orthotropic ? 16 : 11) : (orthotropic ? 20 : 14);
    const int32_t last = first + (f.d == 2 ? 3 : 6);
    for (int32_t k = first; k <= last; ++k) vprop(k) /= t;
    vprop(t0_word) = 0.0;
}

// Model 20: alpha (degrees) at n - 1 and beta at n become the normal
// (-sin alpha, cos alpha, 0) at n - 1 .. n + 1 and beta at n + 2; the
// type's nl reals move from n + 1 to n + 3.
void orient_model20(int32_t n, int32_t nl, FView<double> vprop) {
    for (int32_t k = n + nl; k > n; --k) vprop(k + 2) = vprop(k);
    const double alpha = vprop(n - 1) * std::numbers::pi / 180.0;
    const double beta = vprop(n);
    vprop(n - 1) = -std::sin(alpha);
    vprop(n) = std::cos(alpha);
    vprop(n + 1) = 0.0;
    vprop(n + 2) = beta;
}

bool isotropic_checked(int32_t imod) { return imod == 1 || (imod >= 10 && imod <= 75); }

void model_title(std::string_view key) {
    aftitr(key, 11, 2, " ");
    afflbl(2);
}

// The material block of the group; n the reals of the model as stored
// (model 20 of family 45: two more).
void print_material(const Family &f, GroupReaderCall &c, int32_t imod, int32_t n) {
    FView<double> vprop = c.vprop;
    const int32_t first = f.d == 2 ? 17 : 23;
    if (imod == 1) {
        model_title("TPELALINIS");
        impoel(1, vprop, f.d, 0, n, c.kprop);
    } else if (imod == 2) {
        model_title("TPELALINOR");
        impoel(2, vprop, f.d, 0, n, c.kprop);
        return;
    } else if (imod >= 10 && imod <= 50) {
        model_title("TPELASTPLA");
        impoel(1, vprop, f.d, first, n, c.kprop);
    } else if (imod >= 60 && imod <= 75) {
        model_title("TPVISCOPLA");
        impoel(1, vprop, f.d, 0, n, c.kprop);
    } else if (imod == 77) {
        model_title("TPELASTINL");
        impoel(1, vprop, f.d, 0, n, c.kprop);
        fwrite(esexe.listing_unit, "(/,15X,'Pression de reference du gaz...............(P0g)=',E12.5)", vprop(17));
        return;
    }
    imptem(1, vprop, f.d);
    impovi(c.kprop, first, n, vprop);
}

void group_heading(const Family &f, int32_t g) {
    if (f.d == 2)
        afnomf(std::string(80, ' '), "TITREFAM45", g, 2);
    else
        fwrite(esexe.listing_unit,
               "(///,30X,'GROUPE D ELEMENTS N0 :',I3,'  ( ELEMENTS TRIDIMENSIONNELS EN THERMO-PORO-MECANIQUE )',/,"
               "30X,85('-'),//)",
               g);
}

void print_group(const Family &f, GroupReaderCall &c, int32_t imod, int32_t n, int32_t nl_first) {
    group_heading(f, c.g);
    const int32_t nel = list_group_elements(c);
    afnety(nel, imod, 55, 11, 2, f.d == 2 ? 1 : 2);
    if (f.d == 2) {
        constexpr const char *kJnat[] = {"DEFORMPLAN", "DEFORMAXIS", "CONTRPLANE"};
        aftitr(kJnat[c.kprop(2) - 1], 11, 1, " ");
        afflbl(2);
    }
    aftitr("CARMECAPHY", 6, 4, "-");
    afflbl(2);
    print_material(f, c, imod, n);

    const int32_t imnl = f.d == 2 ? c.kprop(3) : 0;
    if (imnl > 0) {
        fwrite(esexe.listing_unit,
               "(///,10X,'* * NON LINEARITE DES CARACTERISTIQUES * *',//,10X,"
               "'Type de modele de non linearite.....................=',I5)",
               imnl);
        imponl(imnl, nl_first, nl_first + non_linearity_count(imnl) - 1, c.vprop);
    }
    if (esexe.mexe < 2) return;
    if (f.d == 2) {
        aftinu(45, 3);
        numv2d(nel, *c.ktrav, *c.knte, *c.kpnte);
    } else {
        aftinu(46, 3);
        numv3d(*c.knte, *c.kpnte, *c.kpgre, elem.nelt, c.g);
    }
}

void read_group(const Family &f, GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    raise_records(f, c);
    if (f.d == 2) refuse_large_types(c);

    if (kprop(elem.ncg - 1) == 0) {
        // An inactive group: model 1 with zero parameters, plane strain.
        kprop(1) = 1;
        kprop(2) = 1;
        for (int32_t k = 1; k <= f.common; ++k) vprop(k) = 0.0;
        if (esexe.mexe == 0) return;
        group_heading(f, c.g);
        aftitr("GRPINACT", 26, 2, " ");
        return;
    }

    const RecordPlace place{"ELEM", "PROP", c.g};
    int32_t imod = 0, inat = 0, imnl = 0;
    if (f.d == 2)
        read_values(place, "IMOD,INAT", imod, inat);
    else
        read_values(place, "IMOD", imod);
    io_backspace(esexe.data_unit);
    if (f.d == 2) split_model(imod, imnl);
    check_model(f, imod);
    if (!known_non_linearity(imnl)) ervali(f.routine, "IMNL", imnl);
    if (f.d == 2 && (inat < 1 || inat > 3)) ervali(f.routine, "INAT", inat);
    // The out-of-plane strain is condensed out of the terms of the linear
    // models 1 and 2, of the non-linear elastic model 77 and of the plastic
    // models (with any type): the stress updates, tangents and point terms
    // of any other model would keep it at zero, which is plane strain.
    if (f.d == 2 && inat == 3 && !plane_stress_built(imod, imnl)) refuse_group_value(f.routine, c.g, "INAT", inat);

    const int32_t n = f.count(imod);
    const int32_t nl = non_linearity_count(imnl);
    const int32_t t = n + nl;
    int32_t ignored = 0;
    FRefs refs{ignored};
    if (f.d == 2) refs.emplace_back(ignored);
    for (int32_t k = 1; k <= t + 1; ++k) refs.emplace_back(vprop(k));
    if (f.d == 3) {
        read_record(place, "IMOD + parametres", refs);
    } else if (inat == 3) {
        refs.emplace_back(vprop(elem.ncm + 1));
        read_record(place, "IMOD,INAT + params + epaiss", refs);
    } else {
        read_record(place, "IMOD,INAT + params", refs);
    }
    kprop(1) = imod;
    if (f.d == 2) {
        kprop(2) = inat;
        kprop(3) = imnl;
    }
    store_converted(f, imod, t + 1, vprop);

    int32_t stored = n; // reals of the model as stored
    if (f.d == 2 && imod == 20) {
        orient_model20(n, nl, vprop);
        stored = n + 2;
    }

    // Checked on every read, before the diffusion times divide by the
    // moduli that unstable data make infinite.
    if (isotropic_checked(imod)) testab(1, vprop, f.d, c.g, f.routine);
    if (imod == 18 || imod == 49) {
        // The modified Cam-Clay return hardens pc by exp((1 + e0)/(lambda -
        // kappa) eps_v) and divides q by M: the virgin slope lambda (from
        // the model's first real) must exceed the unloading slope kappa.
        // Model 49 has two records, lambda with (kappa, M) of each: its
        // reals lambda, kappa B, kappa A, M B, M A.
        const int32_t first = f.d == 2 ? 17 : 23, records = imod == 49 ? 2 : 1;
        for (int32_t r = 1; r <= records; ++r) {
            if (!(vprop(first) > vprop(first + r))) refuse_group_value(f.routine, c.g, "LAMBDA", vprop(first));
            if (vprop(first + records + r) == 0.0) refuse_group_value(f.routine, c.g, "M", vprop(first + records + r));
        }
    }
    if (esexe.mexe != 0) print_group(f, c, imod, stored, stored + 1);
    // The orthotropic elasticity of family 46 takes the angle PHI less 90
    // degrees; the listing shows the value read.
    if (f.d == 3 && imod == 2) vprop(8) -= 90.0;
}

} // namespace

int32_t non_linearity_count(int32_t imnl) {
    switch (imnl) {
    case 1: case 3: case 5: case 6: case 7: case 9: return 2;
    case 2: case 4: case 22: case 23: return 3;
    case 21: return 1;
    case 24: case 25: return 4;
    default: return 0;
    }
}

void prel45(GroupReaderCall &c) { read_group(k45, c); }

void prel46(GroupReaderCall &c) { read_group(k46, c); }

double poroelastic_consolidation_coefficient(int32_t d, FView<int32_t> kprop, FView<double> vprop) {
    const int32_t e = d * (d + 1) / 2; // the components of the permeability tensor
    const bool orthotropic = kprop(1) == 2;
    // Orthotropic layout: E1, E2, the Poisson ratios, G and the angles, then
    // the fluid density, the porosity, 1/M, the permeabilities and b1, b2.
    const int32_t hydraulic = orthotropic ? (d == 2 ? 10 : 11) : 6;
    const double inverse_m = vprop(hydraulic);
    double kmin = 0.0;
    for (int32_t i = 1; i <= d; ++i) {
        const double k = vprop(hydraulic + i);
        if (k > 0.0 && (kmin == 0.0 || k < kmin)) kmin = k;
    }
    double modulus = 0.0, b = 0.0;
    if (orthotropic) {
        // The stiffer constants of the Poisson ratios left out: the modulus
        // errs low.
        modulus = std::min(vprop(2), vprop(3));
        b = std::max(vprop(hydraulic + e + 1), vprop(hydraulic + e + 2));
    } else {
        const PoroelasticCoefficients p = campel(vprop, d);
        const double nu = p.poisson;
        modulus = d == 2 && kprop(2) == 3 ? p.young / (1.0 - nu * nu)
                                           : p.young * (1.0 - nu) / ((1.0 + nu) * (1.0 - 2.0 * nu));
        b = p.biot;
    }
    if (!(kmin > 0.0) || !(modulus > 0.0)) return 0.0;
    const double storage = b * b / modulus + inverse_m;
    return storage > 0.0 ? kmin / storage : 0.0;
}

} // namespace voran

