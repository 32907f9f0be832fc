// Reading and printing pieces shared by the group readers of the diffusion
// families 21 and 22: sizes, counted records, the soil data of the frost
// model, the tables of the tabulated models and the fixed French blocks.
#include "families/diffusion/diffusion_groups.hpp"
#include "families/diffusion/diffusion_models.hpp"

#include "fe/element_types.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/diffusion/diffusion_laws.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace voran {

int32_t unknown_kind(int32_t imod, int32_t ndim) {
    switch (imod) {
    case 2:
    case 4:
    case 5:
    case 10:
    case 40:
    case 43:
    case 44: return 2;
    case 9: return ndim == 3 ? 2 : 1;
    case 3:
    case -3: return 3;
    case -4: return 4;
    case 6: return 5;
    default: return 1;
    }
}

void raise_group_sizes(const GroupReaderCall &c, int32_t ndim, int32_t least) {
    int32_t npg = 0;
    calnco(c.g, *c.kpgre, *c.ktype, npg);
    cont.nsig = std::max(cont.nsig, ndim * npg);
    cont.ncomp = std::max(cont.ncomp, ndim);
    const int64_t room = group_work_block_length(c, ndim, least);
    pint.lpint = std::max(pint.lpint, static_cast<int32_t>(room));
    pint.npg_max = std::max(pint.npg_max, npg);
    four.value = 2;
}

void read_counted_model(const RecordPlace &place, std::string_view label, const FRefs &head, int32_t needed,
                        FView<double> vprop, int32_t &n, const char *routine) {
    FRefs first = head;
    first.emplace_back(n);
    read_record(place, label, first);
    if (n < needed || n > elem.ncm) ervali(routine, "N", n);
    io_backspace(esexe.data_unit);
    for (int32_t k = 1; k <= n; ++k) first.emplace_back(vprop(k));
    read_record(place, label, first);
}

// n = WEAU GAMD / ROE the water fraction, S the skeleton's volumetric heat.
void soil_to_frost_model(FView<double> v) {
    const double cmsq = v(1), cme = v(2), cle = v(5), roe = v(6), gamd = v(7), weau = v(8);
    const double n = weau * gamd / roe;
    const double s = (gamd / (1.0 - n)) * (1.0 - n) * cmsq;
    v(1) = cme * (roe * n) + s;
    v(2) = (roe * 0.917 * n) * (cme * 0.5) + s;
    v(5) = cle * (roe * n);
}

void require_increasing(FView<double> x, int32_t n, int32_t imod, const char *routine) {
    for (int32_t i = 2; i <= n; ++i) {
        if (x(i) > x(i - 1)) continue;
        const std::string model = std::to_string(imod), point = std::to_string(i);
        print_empty_line();
        print_message(" **** modele " + model + " : les abscisses du tableau doivent croitre strictement (point " +
                      point + ") ****");
        print_message(" **** model " + model + ": the abscissae of the table must increase strictly (point " + point +
                      ") ****");
        gsterr(routine, 1001, 1);
        throw RunStop{exit_status_for_code(1001)};
    }
}

namespace {

// Message 806 with the largest table that fits the group's NCM slots.
[[noreturn]] void table_too_large(const char *routine) { msgerr(routine, 806, 1, (elem.ncm - 9) / 5); }

} // namespace

void read_triplet_table(const RecordPlace &place, std::string_view label, const FRefs &head, int32_t imod,
                        FView<int32_t> kprop, FView<double> vprop, const char *routine) {
    int32_t n = 0;
    FRefs refs = head;
    refs.emplace_back(n);
    read_record(place, label, refs);
    if (5 * int64_t{n} >= elem.ncm - 8) table_too_large(routine);
    if (n < 2) ervali(routine, "N", n);
    io_backspace(esexe.data_unit);
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t c = 0; c < 3; ++c) refs.emplace_back(vprop(9 + int64_t{c} * n + i));
    if (imod == 40) refs.emplace_back(vprop(5 * int64_t{n} + 9));
    read_record(place, label, refs);
    require_increasing(vprop.at(10), n, imod, routine);

    kprop(3) = n;
    const FView<double> x = vprop.at(10), second = vprop.at(10 + int64_t{n}), third = vprop.at(10 + 2 * int64_t{n});
    const FView<double> second_slopes = vprop.at(10 + 3 * int64_t{n}), third_slopes = vprop.at(10 + 4 * int64_t{n});
    int32_t count = n - 1;
    if (imod == 40) {
        // Flat ends but the water content's last slope, as read.
        kprop(4) = 0;
        vprop(9) = 0.0;
        second_slopes(1) = second_slopes(n) = third_slopes(1) = 0.0;
        count = -count;
    }
    spline(x, second_slopes, second, count);
    spline(x, third_slopes, third, count);
}

void van_genuchten_table(FView<int32_t> kprop, FView<double> vprop, int32_t k, const char *routine) {
    constexpr int32_t n = 32;
    kprop(3) = n;
    if (elem.ncm <= 168) table_too_large(routine);
    const int32_t last = k + 168;
    if (last > elem.ncm + elem.nprel) msgtvq(routine, 310, last - elem.ncm);
    kprop(4) = 0;
    const FView<double> x = vprop.at(k + 9), kr = vprop.at(k + 9 + n), w = vprop.at(k + 9 + 2 * n);
    const FView<double> kr_slopes = vprop.at(k + 9 + 3 * n), w_slopes = vprop.at(k + 9 + 4 * n);
    kr_slopes(1) = kr_slopes(n) = w_slopes(1) = w_slopes(n) = 0.0;
    const double thetas = vprop(k + 1), thetar = vprop(k + 2), alpha = vprop(k + 3), en = vprop(k + 4),
                 m = vprop(k + 5), a = vprop(k + 6), big_n = vprop(k + 7), po = vprop(k + 8);
    if (big_n == 0.0) {
        lwrite(eclav.screen, std::string("exposant m"));
        stop_at_once({" Controler la valeur de l exposant n pour la saturation"});
    }
    // The suction range: the larger of where Kr and the saturation fall to
    // about 1/100; the points run from -X to 0 with logarithmic spacing.
    const double range = std::max(std::pow(100.0, 1.0 / big_n) * po / a,
                                  std::pow((std::pow(100.0, 1.0 / en) - 1.0) / alpha, 1.0 / m) * po);
    constexpr double kLog31 = 3.4339872044851463;
    for (int32_t i = 1; i <= n - 1; ++i) {
        const double xi = std::log(i / 31.0) * range / (-kLog31) / po;
        x(i) = -po * xi;
        kr(i) = 1.0 / (std::pow(a * xi, big_n) + 1.0);
        w(i) = (std::pow(std::pow(alpha * xi, en) + 1.0, -m) * (thetas - thetar) + thetar) / thetas;
    }
    x(n) = kr(n) = w(n) = 1.0;
    spline(x, kr_slopes, kr, -(n - 1));
    spline(x, w_slopes, w, -(n - 1));
}

namespace {

struct Datum {
    int32_t word; // after the k tensor words
    const char *name;
    ValueRange range;
};

// The data of each model after its tensor, with the ranges of their laws:
// capacities, storage coefficients and dispersions are not negative;
// porosities, saturations and water contents lie in [0, 1]; the scale
// coefficients of the retention and permeability laws (A, C of model 4; A,
// Ae of models 41 and 42) are positive, since at zero the law jumps at the
// saturation to no conductivity or no water; their exponents and the other
// coefficients are not negative (a negative one divides by zero at some
// suction or makes the capacity negative); the exponent N of model 42 is at
// least 1 (M = 1 - 1/N); the reference pressure PO, which the suction is
// divided by, is positive.
std::vector<Datum> model_data(int32_t imod) {
    const ValueRange none = at_least(0.0), unit = between(0.0, 1.0), positive = above(0.0);
    if (imod == 1 || (imod >= 110 && imod <= 113)) return {{1, "CC", none}};
    if (imod == 2 || (imod >= 210 && imod <= 213)) return {{1, "CE", none}};
    switch (imod) {
    case 3: return {{1, "CE", none}};
    case 4:
        return {{1, "NE", unit},     {2, "A", positive}, {3, "B", none},   {4, "C", positive},
                {5, "D", none},      {6, "CER", none},   {7, "CES", none}, {8, "PO", positive}};
    case 6: return {{1, "ALPHA", none}, {2, "BETA", none}, {3, "CE", none}};
    case 10: return {{1, "CE", none}, {2, "CF", none}};
    case 40: return {{1, "NE", unit}};
    case 41:
        return {{1, "NE", unit}, {2, "SRIRR", unit}, {3, "SRSN", unit}, {4, "A", positive}, {5, "B", none},
                {6, "C", none},  {7, "AE", positive}, {8, "BE", none},  {9, "CE", none}};
    case 42:
        return {{1, "NE", unit},          {2, "SRIRR", unit}, {3, "SRSN", unit}, {4, "ALPHA", none},
                {5, "BETA", at_least(1.0)}, {6, "AE", positive}, {7, "BE", none},   {8, "CE", none}};
    case 43:
    case 44:
        return {{1, "THETAS", unit}, {2, "THETAR", unit}, {3, "ALPHA", none}, {4, "N (VAN GENUCHTEN)", none},
                {5, "M", none},      {6, "A", none},      {7, "N", none},     {8, "PO", positive}};
    default: return {};
    }
}

// The conductivity (permeability, diffusivity) tensor of k words, KX, KY,
// KXY in 2D, KX, KY, KZ, KXY, KYZ, KXZ in 3D, by pairs of its diagonal.
void check_tensor(FView<double> v, int32_t k, const char *routine, int32_t g) {
    if (k == 3) {
        check_group_tensor_pair(routine, g, "KX", v(1), "KY", v(2), "KXY", v(3));
        return;
    }
    check_group_tensor_pair(routine, g, "KX", v(1), "KY", v(2), "KXY", v(4));
    check_group_tensor_pair(routine, g, "KY", v(2), "KZ", v(3), "KYZ", v(5));
    check_group_tensor_pair(routine, g, "KX", v(1), "KZ", v(3), "KXZ", v(6));
}

// The frost models, whose words hold no tensor: model 7 the capacities
// CCVNG, CCVG and the conductivities LAMNG, LAMG of the unfrozen and frozen
// states and the latent heat ALPHA; model 8 the soil's data it is made
// from.  The frost scheme divides the capacity and the step solution by the
// conductivity of the node's state, so both conductivities are positive;
// capacities and latent heats are not negative; the water of model 8,
// n = WEAU GAMD / ROE of the volume, lies in [0, 1), ROE dividing it and
// 1 - n the solid's part.
std::vector<Datum> frost_data(int32_t imod) {
    const ValueRange none = at_least(0.0), positive = above(0.0);
    if (imod == 7)
        return {{1, "CCVNG", none}, {2, "CCVG", none}, {3, "LAMNG", positive}, {4, "LAMG", positive},
                {5, "ALPHA", none}};
    return {{1, "CMSQ", none}, {2, "CME", none},  {3, "LAMNG", positive}, {4, "LAMG", positive},
            {5, "CLE", none},  {6, "ROE", positive}, {7, "GAMD", none},   {8, "WEAU", none}};
}

} // namespace

void check_model_data(FView<double> vprop, int32_t imod, int32_t k, const char *routine, int32_t g) {
    if (imod == 7 || imod == 8) {
        for (const Datum &d : frost_data(imod)) check_group_range(routine, g, d.name, vprop(d.word), d.range);
        if (imod == 8)
            check_group_range(routine, g, "WEAU*GAMD/ROE", vprop(8) * vprop(7) / vprop(6),
                              ValueRange{0.0, 1.0, true, false});
        return;
    }
    // Models -3, -4, 88 (the moisture law of DTTH: A, B, Q, T0) and 90, 96
    // carry laws of their own; 5 has no record.
    const bool tensor = imod == 1 || imod == 2 || imod == 3 || imod == 4 || imod == 6 || imod == 10 || imod == 40 ||
                        (imod >= 41 && imod <= 44) || (imod >= 110 && imod <= 113) || (imod >= 210 && imod <= 213);
    if (!tensor) return;
    check_tensor(vprop, k, routine, g);
    for (const Datum &d : model_data(imod)) check_group_range(routine, g, d.name, vprop(k + d.word), d.range);
    // The residual saturation or water content is at most the saturated one.
    if (imod == 41 || imod == 42) check_group_range(routine, g, "SRSN", vprop(k + 3), between(vprop(k + 2), 1.0));
    if (imod == 43 || imod == 44)
        check_group_range(routine, g, "THETAR", vprop(k + 2), between(0.0, vprop(k + 1)));
}

void finish_parameter_model(FView<int32_t> kprop, FView<double> vprop, int32_t &imod, int32_t k,
                            std::vector<double> &soil, const char *routine, int32_t g) {
    if (imod == 44) {
        // w divides by THETAS; X divides by A and raises 100^(1/n) - 1 over
        // alpha to 1/m.
        static constexpr std::pair<int32_t, const char *> kNonZero[] = {
            {1, "THETAS"}, {3, "ALPHA"}, {4, "N (VAN GENUCHTEN)"}, {5, "M"}, {6, "A"}};
        for (const auto &[word, name] : kNonZero)
            if (vprop(k + word) == 0.0) refuse_group_value(routine, g, name, vprop(k + word));
    }
    check_model_data(vprop, imod, k, routine, g);
    if (imod == 44) van_genuchten_table(kprop, vprop, k, routine);
    if (imod == 8) {
        for (int32_t i = 1; i <= 8; ++i) soil.push_back(vprop(i));
        soil_to_frost_model(vprop);
        imod = 7;
        kprop(1) = 7;
    }
}

// ---------------------------------------------------------------- print

bool print_group_heading(const GroupReaderCall &c, const char *family_title, int32_t activity, int32_t &nel) {
    static const std::string no_title(80, ' ');
    afnomf(no_title, family_title, c.g, 2);
    if (infinite_model(c.kprop(1))) aftitr("ELEINFINIS", 14, 1, " ");
    if (activity == 0) {
        aftitr("GRPINACT", 26, 2, " ");
        return false;
    }
    nel = list_group_elements(c);
    afnety(nel, c.kprop(1), 55, 11, 2, 1);
    return true;
}

void tensor_lines(FView<double> v, int32_t ndim) {
    static constexpr const char *plane[] = {"COEFFKX", "COEFFKY", "COEFFKXY"};
    static constexpr const char *space[] = {"COEFFKX", "COEFFKY", "COEFFKZ", "COEFFKXY", "COEFFKYZ", "COEFFKXZ"};
    const int32_t words = ndim * (ndim + 1) / 2;
    for (int32_t k = 1; k <= words; ++k) afvalr(ndim == 2 ? plane[k - 1] : space[k - 1], v(k), 45, 21);
}

void parameter_lines(FView<double> v, int32_t first, std::initializer_list<const char *> keys) {
    int32_t k = first;
    for (const char *key : keys) afvalr(key, v(k++), 50, 16);
}

namespace {

void tensor_block(const char *title, const char *tensor_title, FView<double> v, int32_t ndim) {
    aftitr(title, 11, 2, " ");
    afflbl(2);
    aftitr(tensor_title, 16, 1, " ");
    tensor_lines(v, ndim);
}

int32_t tensor_words(int32_t ndim) { return ndim * (ndim + 1) / 2; }

} // namespace

void labelled_model(const char *title, const char *tensor_title, FView<double> v, int32_t ndim,
                    std::initializer_list<const char *> parameters) {
    tensor_block(title, tensor_title, v, ndim);
    parameter_lines(v, tensor_words(ndim) + 1, parameters);
    afflbl(1);
}

void print_humidity_model(FView<double> v, int32_t ndim) {
    aftitr("DIFHUMIBET", 11, 2, " ");
    aftitr("MENSIACKER", 20, 1, " ");
    afflbl(2);
    aftitr("COEFTENSDF", 16, 1, " ");
    tensor_lines(v, ndim);
    parameter_lines(v, tensor_words(ndim) + 1,
                    {"COEFFEMMAG", "MENACKCSTA", "MENACKCSTB", "MENACKENAC", "MENACKCLON", "MENACKCTPS"});
    afflbl(1);
}

void print_triplet_model(const char *title, const char *tensor_title, const char *coefficient, const char *text,
                         FView<double> v, int32_t ndim, int32_t n, int32_t count_width) {
    tensor_block(title, tensor_title, v, ndim);
    afvalr(coefficient, v(tensor_words(ndim) + 1), 50, 16);
    int32_t lines = 2;
    afmult(text, lines, 16, 1, 1);
    afvali("NBRTRIPLET", n, count_width, 16);
}

void french_lines(std::initializer_list<std::string_view> lines, std::initializer_list<double> values) {
    const int lu = esexe.listing_unit;
    const double *value = values.begin();
    for (std::string_view line : lines) {
        if (line.empty())
            fwrite(lu, "()");
        else if (line.back() == '=')
            fwrite(lu, "(15X,A,1PE12.5)", std::string(line), *value++);
        else
            fwrite(lu, "(15X,A)", std::string(line));
    }
}

void heading(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) fwrite(esexe.listing_unit, "(10X,A)", std::string(line));
}

void print_nonlinear_count(int32_t n) {
    fwrite(esexe.listing_unit,
           "(10X,'* * MODELE NON-LINEAIRE * *',//,11X,I5,'  VALEUR(S)  LUE(S) (parametres de reference) : ')", n);
}

void print_nonlinear_laws() {
    french_lines({"La diffusivite relative Kr est definie dans le sous-programme          AKNL(U,X,Y,Z,AK,VPM)",
                  "Le coefficient d'emmagasinement relatif Cr est defini dans la fonction  CNL(U,X,Y,Z,VPM)", ""});
}

void print_frost(FView<double> v, const std::vector<double> &soil) {
    heading({"* *  THERMIQUE DU GEL  * *"});
    french_lines({"", "", "Coefficients thermiques :", "", "   Capacites calorifiques volumiques",
                  "       du materiau non-gele ..........(CCVNG)=", "       du materiau gele ...............(CCVG)=",
                  "", "   Conductivite du materiau non-gele..(LAMNG)=", "   Conductivite du materiau gele.......(LAMG)=",
                  "   Chaleur latente de gel.............(ALPHA)=", ""},
                 {v(1), v(2), v(3), v(4), v(5)});
    if (soil.empty()) return;
    french_lines({"", "calcules a partir des donnees suivantes :"});
    french_lines({"", "   Chaleurs massiques", "       du squelette du materiau .......(CMSQ)=",
                  "       de l'eau interstitielle .........(CME)=", "", "   Conductivites thermiques",
                  "       du materiau non-gele ..........(LAMNG)=", "       du materiau gele ...............(LAMG)=",
                  "", "   Chaleur latente de l'eau ............(CLE)=", "   Masse volumique de l'eau a 4oC ......(ROE)=",
                  "   Masse volumique du materiau sec ....(GAMD)=", "   Teneur en eau du materiau ..........(WEAU)=", ""},
                 {soil[0], soil[1], soil[2], soil[3], soil[4], soil[5], soil[6], soil[7]});
}

void print_van_genuchten_points(FView<double> vprop, int64_t start) {
    const int lu = esexe.listing_unit;
    lwrite(lu);
    lwrite(lu, std::string("Courbes caracterisees par 32 triplets :"));
    lwrite(lu, std::string("           Psi              Kr         (tta-ttar)/(ttas-ttar)"));
    for (int64_t i = 0; i < 32; ++i)
        fwrite(lu, "(5X,3E17.8)", vprop(start + i), vprop(start + 32 + i), vprop(start + 64 + i));
    lwrite(lu);
}

void print_infinite_heading(int32_t imod) {
    static constexpr const char *decay[] = {"DECROISSANCE EN 1/r", "DECROISSANCE EN 1/racine(r)",
                                            "DECROISSANCE EN 1/r**2", "DECROISSANCE EXPONENTIELLE"};
    heading({imod < 200 ? "* *  THERMIQUE - ELEMENTS INFINIS * *"
                        : "* *  ECOULEMENT EN MILIEU POREUX - ELEMENTS INFINIS * *"});
    std::string text = decay[imod % 10];
    text.resize(27, ' ');
    fwrite(esexe.listing_unit, "(20X,A30)", text);
}

} // namespace voran
