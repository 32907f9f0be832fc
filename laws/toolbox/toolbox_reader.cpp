// The data of a toolbox group (material model 10000): the count tables of
// every code (inipar, inicas, inigon and the lookups the layout uses) and the
// reader of the keyword block, lec000.
//
// The block, after the group's first record:
//   [RHO  rho]
//   ELAS nelas v1 .. vn            (the values may run over several lines)
//   [CRT c ..] [POT c ..] [ECR c ..]   mechanism 1, then CRT2 .. ECR3
//   [RENF] / behaviour indicator and values / geometry indicator and values
//   [NDR] / KW porosity
//   [HYDR c ..] [ENDO c ..] [GONF c ..] [DEFI c ..]
// Every keyword is optional but ELAS; those given keep this order.  KPROP
// words 3 to 19 receive the codes, VPROP the values one block after the
// other from word 2 (word 1 the density).
#include "laws/toolbox/toolbox.hpp"

#include "kernel/arrlec.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "laws/toolbox/plasticity.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace voran {

namespace {

// Values after the elastic-law code, codes 0 to 24 (0: not an elastic law).
constexpr std::array<int32_t, 25> kElastic2d = {2, 4, 6, 4, 8, 6, 10, 6, 5, 6, 6, 8, 0, 0, 8, 8, 12, 12, 10, 14,
                                                0, 0, 0, 0, 12};
constexpr std::array<int32_t, 25> kElastic3d = {2, 4, 7, 4, 8, 6, 10, 6, 5, 11, 11, 15, 0, 0, 12, 10, 17, 15, 24, 29,
                                                0, 0, 0, 0, 13};

// Values of the criteria and potentials, codes 0 to 52.
constexpr std::array<int32_t, 53> kCriterion2d = {0, 1, 1, 1, 2, 2, 2, 2, 3, 1, 1, 3, 3, 5, 4, 4, 2, 4,
                                                  1, 4, 5, 3, 8, 8, 6, 1, 3, 2, 5, 8, 5, 8, 3, 2, 2, 2,
                                                  2, 3, 3, 4, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 3};
// Criteria 19 and 32 take their plane counts in 3D as well: their laws read
// the same values whatever the dimension.
constexpr std::array<int32_t, 53> kCriterion3d = {0, 1, 1, 1, 2, 2, 2, 2, 6, 3, 2, 5, 8, 4, 4, 4, 2, 4,
                                                  0, 4, 7, 0, 10, 10, 6, 1, 3, 2, 7, 10, 5, 8, 3, 2, 2, 2,
                                                  2, 3, 3, 4, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 3};

// Hardening laws: (criterion, code, values, internal variables).
struct HardeningLaw {
    int32_t criterion, code, values, variables;
};
constexpr HardeningLaw kHardening[] = {
    {2, 1, 1, 1},  {2, 2, 2, 1},  {2, 3, 2, 1},  {4, 1, 1, 0},  {4, 2, 1, 0},  {5, 1, 1, 1},  {5, 2, 2, 1},
    {5, 3, 3, 1},  {5, 4, 5, 1},  {6, 1, 3, 1},  {6, 2, 4, 1},  {6, 3, 4, 1},  {6, 4, 7, 2},  {6, 5, 7, 2},
    {6, 6, 5, 2},  {6, 7, 4, 2},  {8, 1, 0, 1},  {9, 1, 4, 2},  {19, 1, 3, 1}, {19, 2, 3, 1}, {19, 4, 7, 2},
    {19, 5, 7, 2}, {19, 6, 5, 2}, {19, 7, 4, 2}, {24, 1, 1, 1}, {24, 2, 2, 1}, {25, 1, 2, 6}, {26, 1, 4, 7},
    {27, 1, 2, 6}, {27, 2, 3, 6}, {27, 3, 2, 7}, {30, 1, 1, 1}, {30, 2, 2, 1}, {30, 3, 3, 7}, {31, 1, 0, 3},
    {33, 1, 1, 3}, {33, 2, 2, 3}, {34, 1, 2, 1}, {34, 2, 2, 1}, {34, 3, 2, 1}, {36, 1, 2, 1}, {36, 2, 2, 1},
    {36, 3, 2, 1}, {38, 3, 3, 7}, {40, 3, 1, 3}, {41, 1, 2, 5}, {41, 3, 2, 5},
    // Without hardening the start values of pc, alpha and pm are kept.
    {6, 0, 0, 1},  {19, 0, 0, 1}, {24, 0, 0, 1}, {26, 0, 0, 7}};

// The pairs with a hardening code that both a law and the update take.
bool hardening_pair_taken(int32_t c, int32_t h) {
    switch (c) {
    case 2: return h >= 1 && h <= 3;
    case 5: return h >= 1 && h <= 4;
    case 6: return h >= 1 && h <= 7;
    case 19: return h == 1 || h == 2 || (h >= 4 && h <= 7);
    case 24:
    case 27:
    case 33: return h == 1 || h == 2;
    case 8:
    case 25:
    case 26:
    case 31: return h == 1;
    case 30:
    case 41: return h == 1 || h == 3;
    case 34:
    case 36: return h >= 1 && h <= 3;
    case 38:
    case 40: return h == 3;
    default: return false;
    }
}

const HardeningLaw *hardening_law(int32_t criterion, int32_t code) {
    for (const HardeningLaw &h : kHardening)
        if (h.criterion == criterion && h.code == code) return &h;
    return nullptr;
}

// Damage laws 1 to 26: values and internal variables.  Every isotropic law
// keeps its effective stress in words 6 to 11 after its own words (the
// damage entry accumulates it there step after step), so its block holds
// 11 words; law 8 damages nothing and keeps its two unused words.
constexpr std::array<int32_t, 27> kDamageValues = {0, 3, 3, 3, 3, 3, 5, 3, 0, 5, 5, 0, 0, 0,
                                                   0, 0, 0, 0, 0, 0, 0, 6, 10, 5, 10, 10, 6};
constexpr std::array<int32_t, 27> kDamageVariables = {0,  11, 11, 11, 11, 11, 11, 11, 2,  11, 11, 0,  0,  0,
                                                      0,  0,  0,  0,  0,  0,  0,  90, 90, 90, 90, 90, 90};

// Reinforcement indicators 0 to 4 (5 to 9: no values, one variable).
constexpr std::array<int32_t, 5> kRenfValues = {0, 2, 4, 4, 6};
constexpr std::array<int32_t, 5> kRenfVariables = {1, 2, 2, 3, 3};
// Geometry values of indicators 1 to 4 by problem kind (1, 2, 4).
constexpr std::array<int32_t, 4> kGeometryPlane = {2, 3, 0, 0};
constexpr std::array<int32_t, 4> kGeometryAxi = {1, 1, 2, 2};
constexpr std::array<int32_t, 4> kGeometry3d = {3, 6, 7, 4};

// Swelling and imposed-strain codes that take values (plane strain, 3D).
struct SwellingLaw {
    int32_t code, plane, space, variables;
};
constexpr SwellingLaw kSwelling[] = {{1, 5, 7, 0}, {2, 4, 4, 0}, {3, 4, 4, 0},  {4, 4, 4, 0},  {5, 4, 4, 0},
                                     {6, 4, 4, 0}, {11, 4, 4, 2}, {21, 2, 2, 0}, {22, 5, 7, 0}, {31, 9, 17, 0}};

const SwellingLaw *swelling_law(int32_t code) {
    for (const SwellingLaw &s : kSwelling)
        if (s.code == code) return &s;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Count lookups.

int32_t tb_elastic_count(int32_t nelas, int32_t ndim) {
    if (nelas < 0 || nelas >= 60) return 1000;
    const auto &t = ndim == 2 ? kElastic2d : kElastic3d;
    const int32_t n = nelas < static_cast<int32_t>(t.size()) ? t[static_cast<std::size_t>(nelas)] : 0;
    return n == 0 ? 1000 : n;
}

int32_t tb_elastic_variables(int32_t nelas) {
    switch (nelas) {
    case 3: case 4: case 5: case 6: case 7: case 19: case 21: case 22: return 2;
    case 20: case 24: return 4;
    case 23: return 5;
    default: return 0;
    }
}

int32_t tb_criterion_count(int32_t code, int32_t ndim) {
    const auto &t = ndim == 2 ? kCriterion2d : kCriterion3d;
    if (code < 0 || code >= static_cast<int32_t>(t.size())) return 0;
    return t[static_cast<std::size_t>(code)];
}

int32_t tb_hardening_count(int32_t criterion, int32_t code) {
    const HardeningLaw *h = hardening_law(criterion, code);
    return h ? h->values : 0;
}

int32_t tb_hardening_variables(int32_t criterion, int32_t code) {
    const HardeningLaw *h = hardening_law(criterion, code);
    return h ? h->variables : 0;
}

int32_t tb_hydraulic_count(int32_t code, int32_t ndim) { return code == 1 ? (ndim == 2 ? 6 : 9) : 0; }

int32_t tb_damage_count(int32_t iendo) {
    return iendo >= 0 && iendo < static_cast<int32_t>(kDamageValues.size())
               ? kDamageValues[static_cast<std::size_t>(iendo)]
               : 0;
}

int32_t tb_damage_variables(int32_t iendo) {
    return iendo >= 0 && iendo < static_cast<int32_t>(kDamageVariables.size())
               ? kDamageVariables[static_cast<std::size_t>(iendo)]
               : 0;
}

int32_t tb_renf_behaviour_count(int32_t indicator) {
    return indicator >= 0 && indicator <= 4 ? kRenfValues[static_cast<std::size_t>(indicator)] : 0;
}

int32_t tb_renf_behaviour_variables(int32_t indicator) {
    if (indicator >= 0 && indicator <= 4) return kRenfVariables[static_cast<std::size_t>(indicator)];
    return indicator >= 5 && indicator <= 9 ? 1 : 0;
}

int32_t tb_renf_geometry_count(int32_t indicator, int32_t icas) {
    if (indicator < 1 || indicator > 4) return 0;
    const std::size_t i = static_cast<std::size_t>(indicator - 1);
    if (icas == 1) return kGeometryPlane[i];
    if (icas == 2) return kGeometryAxi[i];
    if (icas == 4) return kGeometry3d[i];
    return 0;
}

int32_t tb_swelling_count(int32_t code, int32_t icas) {
    const SwellingLaw *s = swelling_law(code);
    if (!s) return 0;
    return icas == 1 ? s->plane : icas == 4 ? s->space : 0;
}

int32_t tb_swelling_variables(int32_t code, int32_t icas) {
    const SwellingLaw *s = swelling_law(code);
    return s && (icas == 1 || icas == 4) ? s->variables : 0;
}

// ---------------------------------------------------------------------------
// The count tables as arrays (indexed from 0; the swelling tables from 1).

void inipar(FView<int32_t> nrcel, FView<int32_t> nrcr, FView<int32_t> nrecr, FView<int32_t> nrhel,
            FView<int32_t> nrhecr, FView<int32_t> nprm, FView<int32_t> nrendo, FView<int32_t> nrhend, int32_t ndim) {
    const int32_t d = ndim == 2 ? 2 : 3;
    for (int32_t k = 0; k < 60; ++k) {
        nrcel(k) = tb_elastic_count(k, d);
        nrcr(k) = tb_criterion_count(k, d);
        nrhel(k) = tb_elastic_variables(k);
        nprm(k) = tb_hydraulic_count(k, d);
        nrendo(k) = tb_damage_count(k);
        nrhend(k) = tb_damage_variables(k);
    }
    for (int32_t k = 0; k < 60000; ++k) nrecr(k) = nrhecr(k) = 0;
    for (const HardeningLaw &h : kHardening) {
        nrecr(h.criterion * 1000 + h.code) = h.values;
        nrhecr(h.criterion * 1000 + h.code) = h.variables;
    }
}

void inicas(FView<int32_t> nbehav, FView<int32_t> ngeom, FView<int32_t> nvbehav, int32_t icas) {
    for (int32_t k = 0; k <= 9; ++k) {
        nbehav(k) = tb_renf_behaviour_count(k);
        nvbehav(k) = tb_renf_behaviour_variables(k);
    }
    if (icas != 1 && icas != 2 && icas != 4) return;
    for (int32_t k = 0; k <= 9; ++k) ngeom(k) = tb_renf_geometry_count(k, icas);
}

void inigon(FView<int32_t> nrcgon, FView<int32_t> nrhgon, int32_t icas) {
    if (icas != 1 && icas != 4) return;
    for (int32_t k = 1; k <= 99; ++k) {
        nrcgon(k) = tb_swelling_count(k, icas);
        nrhgon(k) = tb_swelling_variables(k, icas);
    }
}

// ---------------------------------------------------------------------------
// The reader.

namespace {

// The keywords after ELAS, in their order.
constexpr std::array<const char *, 15> kMots = {"CRT ", "POT ", "ECR ", "CRT2", "POT2", "ECR2", "CRT3", "POT3",
                                                "ECR3", "RENF", "NDR ", "HYDR", "ENDO", "GONF", "DEFI"};

constexpr int32_t kNctLimit = 150;

// One group's reading.
struct Reader {
    FView<int32_t> kprop;
    FView<double> vprop;
    int32_t ndim = 2;
    int32_t icas = 1;
    int32_t ncg = 50, ncm = 200;
    int32_t unit = 0;
    std::string record = "PROP"; // record name of the read-error reports
    int32_t nct = 0;
    int32_t tally = 0;

    int32_t group() const { return kprop(ncg - 2); }

    [[noreturn]] void failed(std::string_view label, int status) const {
        arrlec("ELEM", record, 0, status > 0 ? 1 : 0, label, eclav.screen, esexe.listing_unit, unit);
    }

    // The bad-value report on the screen, then the stop.
    [[noreturn]] void bad_value(std::string_view keyword, int32_t value) const {
        const int32_t screen = 6;
        io_write_line(screen, " ");
        lwrite(screen, std::string("ERREUR lecture des parametres de la loi de comportement"));
        if (keyword == "NDR " || keyword == "RENF") {
            lwrite(screen, "mot-cle : " + std::string(keyword));
        } else {
            fwrite(screen, "(A,I2,A,A)", std::string("  cause probable :"));
            fwrite(screen, "(A,I2,A,A)", std::string("    la valeur lue ("), value,
                   std::string(") est incorrecte pour le mot cle "), std::string(keyword));
        }
        lwrite(screen, std::string(" (voir fichier .list pour le numero du groupe concerne)"));
        io_write_line(screen, " ");
        stop_with_text("SUBROUTINE LEC000");
    }

    // One line of the data file, of 250 columns (one with text past them is
    // refused): tabs made blanks, left-adjusted.  Returns the io status.
    int read_line(std::string &keyword, std::string &rest) const {
        std::string line;
        const int st = read_line_within(unit, line, 250);
        if (st != IO_OK) return st;
        if (line.size() > 250) line.resize(250);
        std::replace(line.begin(), line.end(), '\t', ' ');
        const std::size_t first = line.find_first_not_of(' ');
        line = first == std::string::npos ? std::string() : line.substr(first);
        line.resize(250, ' ');
        keyword = line.substr(0, 4);
        rest = line.substr(4) + "    ";
        return IO_OK;
    }

    void line_or_stop(std::string &keyword, std::string &rest) const {
        const int st = read_line(keyword, rest);
        if (st != IO_OK) failed("CODE COMPOSANTE             ", st);
    }

    void back() const { io_backspace(unit); }

    // Room for a block of n values: NCT stays within 150 and the group's NCM
    // real slots.
    void room(int32_t n) const {
        if (int64_t{nct} + n > std::min(kNctLimit, ncm)) msgerr("LEC000", 1105, 1, group());
    }

    void store(const std::vector<double> &values) {
        room(static_cast<int32_t>(values.size()));
        for (const double v : values) vprop(++nct) = v;
    }

    // The code of a block from the rest of its line.
    int32_t code_of(const std::string &rest, std::string_view label, std::string_view keyword) const {
        int32_t code = 0;
        const int st = lread_text(rest, code);
        if (st != IO_OK) {
            if (keyword == "ECR2") bad_value(keyword, code);
            failed(label, st);
        }
        return code;
    }

    // The code once more and n values, all on the rest of the line.
    std::vector<double> values_of(const std::string &rest, int32_t n, std::string_view label) const {
        std::vector<double> v(static_cast<std::size_t>(std::max(n, 0)));
        int32_t code = 0;
        FRefs refs{code};
        for (double &x : v) refs.emplace_back(x);
        const int st = lread_input_text_refs(rest, refs);
        if (st != IO_OK) failed(label, st);
        return v;
    }

    // A code and its values from the rest of the line into the next words.
    int32_t coded_block(const std::string &rest, std::string_view keyword, std::string_view code_label,
                        std::string_view values_label, int32_t lo, int32_t hi,
                        const std::function<int32_t(int32_t)> &count) {
        const int32_t code = code_of(rest, code_label, keyword);
        if (code < lo || code > hi) bad_value(keyword, code);
        store(values_of(rest, count(code), values_label));
        return code;
    }

    // An indicator of a RENF block, then the indicator again with its n
    // values, read from the file from the next line on.
    int32_t indicator_block(std::string_view alone_label, std::string_view values_label,
                            const std::function<int32_t(int32_t)> &count,
                            const std::function<void(int32_t)> &printable) {
        int32_t indicator = 0;
        int st = lread(unit, indicator);
        if (st != IO_OK) failed(alone_label, st);
        back();
        if (indicator < 0 || indicator > 9) bad_value("RENF", indicator);
        printable(indicator);
        const int32_t n = count(indicator);
        std::vector<double> v(static_cast<std::size_t>(1 + n));
        int32_t again = 0;
        st = lread_each(unit, 1 + n, [&](int64_t i) {
            return i == 1 ? FRef(again) : FRef(v[static_cast<std::size_t>(i - 1)]);
        });
        if (st != IO_OK) failed(values_label, st);
        v[0] = indicator;
        store(v);
        return indicator;
    }

    // A criterion or potential block just stored from word `first` on:
    // codes that no function evaluates, criteria that never yield, and data
    // that leave a function undefined are refused here rather than at the
    // first plastic point.
    void check_function(std::string_view keyword, int32_t code, int32_t first, bool criterion) const {
        // Rowe (18), the curved chevrons of 20 and Nova (21) have no function;
        // the flow rules 35, 37 and 39 give no value, and the variable A of
        // 9 is computed by no law.
        if (code == 18 || code == 20 || code == 21) bad_value(keyword, code);
        if (criterion && (code == 9 || code == 35 || code == 37 || code == 39)) bad_value(keyword, code);
        auto crt = [&](int32_t k) { return vprop(first + k - 2); };
        const std::string name = std::string(trim_right(keyword)) + " ";
        auto nonzero = [&](std::initializer_list<std::pair<int32_t, const char *>> words) {
            for (const auto &[k, label] : words)
                if (crt(k) == 0.0) refuse_group_value("LEC000", group(), name + label, crt(k));
        };
        if (criterion && code == 30 && crt(4) <= 0.0) refuse_group_value("LEC000", group(), name + "PC0", crt(4));
        check_toolbox_function(group(), trim_right(keyword), code, vprop, first);
        switch (code) {
        case 11:
            if (ndim == 3 && crt(4) == 0.0 && crt(5) == 0.0 && crt(6) == 0.0)
                refuse_group_value("LEC000", group(), name + "NX,NY,NZ", 0.0);
            break;
        case 14:
            if (crt(5) < 0.3) refuse_group_value("LEC000", group(), name + "ALPHA", crt(5));
            break;
        case 22: nonzero({{2, "SXX"}, {3, "SYY"}, {4, "SZZ"}, {5, "SXY"}, {6, "SYZ"}, {7, "SXZ"}}); break;
        case 23: {
            nonzero({{2, "SXX"}, {3, "SYY"}, {4, "SZZ"}, {5, "S45"}, {6, "SYZ"}, {7, "SXZ"}});
            // The in-plane shear strength 1/sqrt(4/S45^2 - 1/SZZ^2) must exist.
            const double r45 = 1.0 / crt(5), rzz = 1.0 / crt(4);
            if (4.0 * r45 * r45 - rzz * rzz <= 0.0) refuse_group_value("LEC000", group(), name + "S45", crt(5));
            break;
        }
        case 28: nonzero({{2, "S11"}, {3, "S22"}, {5, "S12"}}); break;
        case 29: nonzero({{2, "S11"}, {3, "S22"}, {4, "S33"}, {6, "S12"}, {7, "S23"}, {8, "S13"}}); break;
        case 31:
            if (!(crt(7) > 0.0 && crt(7) <= 1.0)) msgerr("LEC000", 513, 1, 9999);
            break;
        default: break;
        }
    }

    // The values of a hardening block from word `first` on (and the
    // criterion's from crt_first on) that leave its law undefined.
    void check_hardening(std::string_view keyword, int32_t c, int32_t h, int32_t crt_first, int32_t first) const {
        auto p = [&](int32_t k) { return vprop(first + k - 2); };
        auto crt = [&](int32_t k) { return vprop(crt_first + k - 2); };
        const std::string name = std::string(trim_right(keyword)) + " ";
        if (c == 5 && h == 4 && 2.0 * p(3) >= p(2) * p(5)) {
            lwrite(6, std::string("VERIFIER LA COHERENCE DES DONNEES : ICRIT=5/IECR=4"));
            lwrite(6, std::string("CONDITION A RESPECTER : 2 HMAX < C EPSM"));
            refuse_group_value("LEC000", group(), name + "HMAX", p(3));
        }
        if (c == 5 && h == 3) {
            if (p(2) == p(3)) refuse_group_value("LEC000", group(), name + "FRES", p(3));
            if (p(4) == 0.0) refuse_group_value("LEC000", group(), name + "XMAX", p(4));
        }
        if (c == 2 && h == 1 && crt(2) <= 0.0) refuse_group_value("LEC000", group(), "CRT K", crt(2));
        if (c == 33 && h > 0 && p(2) <= 0.0) refuse_group_value("LEC000", group(), name + "A", p(2));
        check_toolbox_hardening(group(), trim_right(keyword), c, h);
    }

    // The mechanisms must form a set that a return integrates: one
    // mechanism whose criterion is projected, or a pair of the table of the
    // two-mechanism return; a principal-stress criterion takes a potential
    // of the same family, the hardening-soil mechanism none.  The damage
    // route integrates no mechanism, and no return looks at a third one.
    void check_mechanism_set() const {
        const int32_t c1 = kprop(4), c2 = kprop(7), c3 = kprop(10), pot = kprop(5);
        if (kprop(15) != 0 && (c1 != 0 || c2 != 0 || c3 != 0)) bad_value("ENDO", kprop(15));
        if (c3 != 0) bad_value("CRT3", c3);
        if (c2 != 0) {
            if (c1 == 0 || (c1 >= 34 && c1 <= 41) || !pair_projected(c1, c2)) bad_value("CRT2", c2);
            return;
        }
        if (c1 == 0) return;
        if (!single_projected(c1)) bad_value("CRT ", c1);
        const auto principal = [](int32_t c) {
            return c == 1 || c == 3 || c == 4 || c == 14 || c == 15 || c == 33 || c == 51 || c == 52;
        };
        if (principal(c1) && pot != 0 && !principal(pot) && pot != 32) bad_value("POT ", pot);
        if (c1 == 31 && pot != 0) bad_value("POT ", pot);
    }

    void renf() {
        // A plane-stress problem has no geometry for an inclusion: its
        // modulus would be zero.
        if (icas == 3) stop_with_text("DONNEES INCOMPATIBLES : RENF+INAT=3");
        const int32_t n = kprop(13) + 1;
        // Positions 12 to 16 + 2N of the layout table must stay in the
        // group's NCG words.
        if (16 + 2 * n > ncg) msgtvq("LEC000", 308, 16 + 2 * n);
        std::string keyword, rest;
        const int st = read_line(keyword, rest);
        if (st != IO_OK) failed("CODE COMPOSANTE RENF        ", st);
        back();
        const int32_t behaviour = indicator_block("INDICATEUR COMPORTEMENT RENF", "CODE+PARAM COMPORTEMENT RENF",
                                                  [](int32_t i) { return tb_renf_behaviour_count(i); },
                                                  [](int32_t i) { imp000_check_behaviour(i); });
        indicator_block("INDICATEUR GEOMETRIE RENF   ", "CODE+PARAM GEOMETRIE RENF   ",
                        [this](int32_t i) { return tb_renf_geometry_count(i, icas); },
                        [this](int32_t i) { imp000_check_geometry(i, icas); });
        tally += tb_renf_behaviour_variables(behaviour);
        kprop(13) = n;
    }

    void ndr() {
        double kw = 0.0, porosity = 0.0;
        const int st = lread(unit, kw, porosity);
        if (st != IO_OK) failed("PARAMETRES KW,POROSITE      ", st);
        store({kw, porosity});
        check_toolbox_undrained(group(), vprop, nct - 1);
        tally += 1;
        kprop(14) = 1;
    }

    void hydr(const std::string &rest) {
        kprop(16) = nct + 1;
        if (kprop(2) == 3) stop_with_text("DONNEES INCOMPATIBLES : HYDR+INAT=3");
        const int32_t d = ndim;
        const int32_t first = nct + 1;
        const int32_t code = coded_block(rest, "HYDR", "CODE DONNEES HYDRAULIQUES   ", "CODE+PARAM HYDR.            ",
                                         0, 59, [d](int32_t c) { return tb_hydraulic_count(c, d); });
        cock.emax = std::max(cock.emax, vprop(2));
        if (nct >= first + 4) cock.kmax = std::max({cock.kmax, vprop(first + 3), vprop(first + 4)});
        kprop(17) = code;
    }

    void endo(const std::string &rest) {
        const int32_t code = code_of(rest, "CODE LOI D ECROUISSAGE      ", "ENDO");
        // Codes with no damage law would run with an undamaged stiffness.
        int32_t kind = 0;
        FArray<int32_t> k(19);
        k(1) = 10000;
        k(15) = code;
        ciendo(k.view(), kind);
        if (code < 0 || code > 59 || (code != 0 && kind == 0)) bad_value("ENDO", code);
        store(values_of(rest, tb_damage_count(code), "CODE + PARAM LOI ECROUISSAGE"));
        // Law 23 has no update: its first increment would stop.
        if (code == 23) stop_with_text("IENDO 23 : A COMPLETER");
        tally += tb_damage_variables(code);
        kprop(15) = code;
    }

    // GONF (word 18) or DEFI (word 19).
    void swelling(const std::string &rest, std::string_view keyword, int32_t word, std::string_view label) {
        // Their tables give no values outside plane strain and 3D.
        if (icas == 2 || icas == 3)
            stop_with_text("DONNEES INCOMPATIBLES : " + std::string(keyword.substr(0, 4)) +
                           "+INAT=" + std::to_string(icas));
        const int32_t c = icas;
        const int32_t code = coded_block(rest, keyword, "CODE LOI D ECROUISSAGE      ", label, 1, 99,
                                         [c](int32_t k) { return tb_swelling_count(k, c); });
        // The codes the group print has no layout for.
        if (word == 18) imp000_check_swelling(code);
        if (word == 19) imp000_check_strain(code);
        tally += tb_swelling_variables(code, icas);
        kprop(word) = code;
    }

    void read() {
        // Step 2: the optional density.
        std::string keyword, rest;
        line_or_stop(keyword, rest);
        back();
        if (keyword == "RHO ") {
            line_or_stop(keyword, rest);
            const int st = lread_input_text(rest, vprop(1));
            if (st != IO_OK) failed("RHO (MASSE VOL)             ", st);
        }

        // Step 3: the tally starts with the reinforced-soil variables of a
        // matrix part, and counts the plastic indicator that method 2 keeps
        // before every block.
        tally = (if431.value == 1 ? tvplas.extra : 0) + 1;

        // Step 4: the elastic law.
        line_or_stop(keyword, rest);
        record = keyword;
        if (keyword != "ELAS") msgerr("LEC000", 1106, 1, group());
        int32_t nelas = 0;
        int st = lread_text(rest, nelas);
        if (st != IO_OK) failed("CODE COMPORTEMENT ELASTIQUE ", st);
        if (nelas < 0 || nelas > 59) bad_value("ELAS", nelas);
        imp000_check_elastic(nelas, ndim, icas);
        const int32_t n = tb_elastic_count(nelas, ndim);
        if (n == 1000) failed("PARAMETRES LOI ELASTIQUE    ", 1);
        back();
        room(1 + n);
        std::string word;
        int32_t again = 0;
        st = lread_each(unit, 2 + n, [&](int64_t i) {
            if (i == 1) return FRef(word);
            if (i == 2) return FRef(again);
            return FRef(vprop(i - 1));
        });
        if (st != IO_OK) failed("PARAMETRES LOI ELASTIQUE    ", st);
        kprop(3) = nelas;
        nct = 1 + n;
        check_toolbox_elastic(group(), nelas, ndim, vprop);
        tally += tb_elastic_variables(nelas);

        // Steps 5 to 7: the other blocks, in their order.
        std::array<int32_t, 4> criterion{}; // by mechanism
        std::array<int32_t, 4> crt_first{};
        std::array<bool, 4> ecr_read{};
        int32_t search = 1;
        for (;;) {
            line_or_stop(keyword, rest);
            back();
            record = keyword;
            int32_t found = 0;
            for (int32_t m = search; m <= 15 && found == 0; ++m)
                if (keyword == kMots[static_cast<std::size_t>(m - 1)]) found = m;
            if (found == 0) break;
            if (read_line(keyword, rest) != IO_OK) bad_value(keyword, 0);
            const int32_t d = ndim;
            if (found <= 9) {
                const int32_t mech = (found - 1) / 3 + 1, role = (found - 1) % 3;
                const int32_t slot = 3 * mech + 1 + role;
                if (role == 0) {
                    const int32_t first = nct + 1;
                    crt_first[static_cast<std::size_t>(mech)] = first;
                    criterion[static_cast<std::size_t>(mech)] = kprop(slot) =
                        coded_block(rest, keyword, "CODE CRITERE DE PLASTICITE  ", "CODE+PARAM CRITERE DE PLAST.", 0,
                                    59, [d](int32_t c) { return tb_criterion_count(c, d); });
                    check_function(keyword, kprop(slot), first, true);
                } else if (role == 1) {
                    const int32_t first = nct + 1;
                    kprop(slot) = coded_block(rest, keyword, "CODE POTENTIEL PLASTIQUE    ",
                                              "CODE+PARAM POTENTIEL PLAST. ", 0, 59,
                                              [d](int32_t c) { return tb_criterion_count(c, d); });
                    check_function(keyword, kprop(slot), first, false);
                } else {
                    const int32_t crit = criterion[static_cast<std::size_t>(mech)];
                    const int32_t first = nct + 1;
                    const int32_t code = coded_block(rest, keyword, "CODE LOI D ECROUISSAGE      ",
                                                     "CODE + PARAM LOI ECROUISSAGE", 0, 59,
                                                     [crit](int32_t c) { return tb_hardening_count(crit, c); });
                    if (crit > 0 && code > 0 && !hardening_pair_taken(crit, code)) bad_value(keyword, code);
                    check_hardening(keyword, crit, code, crt_first[static_cast<std::size_t>(mech)], first);
                    tally += tb_hardening_variables(crit, code);
                    kprop(slot) = code;
                    ecr_read[static_cast<std::size_t>(mech)] = true;
                }
                search = found + 1;
            } else if (found == 10) {
                renf();
                search = 10;
            } else if (found == 11) {
                ndr();
                search = 12;
            } else if (found == 12) {
                hydr(rest);
                search = 13;
            } else if (found == 13) {
                endo(rest);
                search = 14;
            } else if (found == 14) {
                swelling(rest, keyword, 18, "CODE+PARAM GONFLEMENT       ");
                search = 15;
            } else {
                swelling(rest, keyword, 19, "CODE+PARAM DEF. IMP.        ");
                break;
            }
        }

        // The mechanisms as a whole: a surface that lives in its hardening
        // state needs a hardening law; the flow rules 37 and 39 read state
        // words that only some laws set.  A mechanism without an ECR line
        // keeps the start values of its state.
        for (int32_t mech = 1; mech <= 3; ++mech) {
            const int32_t c = criterion[static_cast<std::size_t>(mech)];
            if (c <= 0) continue;
            const int32_t h = kprop(3 * mech + 3), pot = kprop(3 * mech + 2);
            const std::string ecr = mech == 1 ? "ECR " : "ECR" + std::to_string(mech);
            const std::string potk = mech == 1 ? "POT " : "POT" + std::to_string(mech);
            if (h == 0 && (c == 30 || c == 31 || c == 33 || c == 38 || c == 40 || c == 41)) bad_value(ecr, 0);
            if (pot == 37 && !(h == 1 || (c == 41 && h == 3))) bad_value(potk, pot);
            if (pot == 39 && !(c == 38 && h == 3)) bad_value(potk, pot);
            if (!ecr_read[static_cast<std::size_t>(mech)]) tally += tb_hardening_variables(c, 0);
        }

        check_mechanism_set();

        // Step 8.
        if (nct > kNctLimit) msgerr("LEC000", 1105, 1, group());
        if431.count = nct;
        tvplas.nvar = std::max(tvplas.nvar, tally);
    }
};

} // namespace

void lec000(FView<int32_t> kprop, FView<double> vprop, int32_t ndim, int32_t &icas) {
    if (ndim == 3) icas = 4;
    Reader r{kprop, vprop, ndim, icas, elem.ncg, elem.ncm, esexe.data_unit};
    // KPROP words 3 to 19 hold the codes below the group index (NCG - 2),
    // the activity flag (NCG - 1) and word NCG.
    if (r.ncg < 22) msgtvq("LEC000", 308, 22);
    for (int32_t k = 3; k <= r.ncg - 3; ++k) kprop(k) = 0;
    for (int32_t k = 1; k <= r.ncm; ++k) vprop(k) = 0.0;
    r.read();
}

} // namespace voran
