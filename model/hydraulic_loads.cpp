// Hydraulic loads: the change between two states of hydraulic heads at the
// nodes (an initial and a current one) turned into loads on the soil
// skeleton.
//   WTB  water-table movement: F(current) - F(initial), F the forces of the
//        stresses -u on the normal components at the nodes of the loaded
//        groups (u = γw (H - z), z the last coordinate, 0 on a dry node) and
//        the body forces of the groups' dry or saturated unit weights.
//   SIG option 4: initial stresses -(p2 - p1) on the normal components of
//        the solid elements, p = γf (H - e) (0 when negative), e the
//        elevation along the given vertical direction.
//   ECO  flow forces: the body force -γf grad(H2 - H1) integrated over the
//        elements of the groups whose fluid weight γf is not negligible.
// Stresses are negative in compression; point vectors are 2D xx, yy, xy, zz
// and 3D xx, yy, zz, xy, yz, xz.
//
// Each state of heads is an option code followed by its records:
//   -1 (WTB only) no state: 0 at every node, the state is left out
//    0 the NNT heads          1 a binary head file (its first record)
//    2 one head everywhere    3 a general phreatic level (polyline)
//    4, 5 the "Hydraulic Head" dataset of another study's results file at a
//         stored step or at a time.
#include "model/char.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/recovery.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/earlier_results.hpp"
#include "model/initial_stresses.hpp"
#include "model/listing.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

// What tells the three readers of a head state apart.  The pairs are
// indexed by the state: 0 the initial one (M3), 1 the current one (M4).
struct HeadReader {
    const char *routine;     // stop name of an invalid code, 437 and 441
    RecordPlace place;       // "CHAR" and the load's code for arrlec
    int32_t lowest, highest; // codes accepted
    const char *code_label[2];
    const char *list_label[2];     // code 0
    const char *constant_label[2]; // code 2
    const char *inap_label[2];     // code 3, read in 3D only
    const char *points_label;      // code 3: NPT and the points
    const char *file_format;       // the line naming the file of code 1
    bool results_file_shown;       // codes 4, 5: the file named whatever MEXE
    bool constant_always;          // code 2: printed whatever MEXE, no blank line after
    const char *unreadable_file[2]; // code 1: plain stop texts (none: message 400)
};

const HeadReader kWtbHeads{
    .routine = "WTBLEC",
    .place = {"CHAR", "WTB "},
    .lowest = -1,
    .highest = 5,
    .code_label = {"M3 (CHARGES HYDR INITIALES)", "M4 (CHARGES HYDR ACTUELLES)"},
    .list_label = {"VH1(I) I=1,NNT  (M3=0)", "VH2(I) I=1,NNT  (M4=0)"},
    .constant_label = {"VH1             (M3=2)", "VH2             (M4=2)"},
    .inap_label = {"INAP - (M3 = 3)", "INAP - (M4 = 3)"},
    .points_label = "NIVEAU PHREATIQUE GENERAL",
    .file_format = "(10X,A,1X,A,/)",
    .results_file_shown = true,
    .constant_always = false,
    .unreadable_file = {"OPTION WTB - ERREUR LECTURE VECTEUR CHARGE INITIALE (M3=1)",
                        "OPTION WTB - ERREUR LECTURE VECTEUR CHARGE FINALE (M4=1)"}};

const HeadReader kSig4Heads{
    .routine = "SIGOP4",
    .place = {"CHAR", "SIG4"},
    .lowest = 0,
    .highest = 5,
    .code_label = {"M3 (CHARGES HYDR. INITIALES)", "M4 (CHARGES HYDR. ACTUELLES)"},
    .list_label = {"H1(I) I=1,NNT (M3=0)", "H2(I) I=1,NNT (M4=0)"},
    .constant_label = {"H1 (M3=2)", "H2 (M4=2)"},
    .inap_label = {"NIVEAU PHREATIQUE GENERAL", "NIVEAU PHREATIQUE GENERAL"},
    .points_label = "NIVEAU PHREATIQUE GENERAL",
    .file_format = "(10X,A,1X,A,//)",
    .results_file_shown = false,
    .constant_always = true,
    .unreadable_file = {nullptr, nullptr}};

// Codes 3 to 5 are refused: their labels are never used.
const HeadReader kEcoHeads{
    .routine = "ECOLEC",
    .place = {"CHAR", "ECO "},
    .lowest = 0,
    .highest = 2,
    .code_label = {"M3  (CHARGE INITIALE)", "M4  (CHARGE ACTUELLE)"},
    .list_label = {"VF(I),I=1,NNT  (M3=0)", "VHA(I),I=1,NNT  (M3=0)"},
    .constant_label = {"XH             (M3=2)", "XH             (M4=2)"},
    .inap_label = {"", ""},
    .points_label = "",
    .file_format = "(10X,A,1X,A,/)",
    .results_file_shown = false,
    .constant_always = false,
    .unreadable_file = {nullptr, nullptr}};

constexpr const char *kStateName[2] = {"M3", "M4"};
constexpr const char *kFileKey[2] = {"LECCHYDINI", "LECCHYDACT"};
constexpr const char *kConstantKey[2] = {"HINITCONST", "HACTUCONST"};
constexpr int32_t kMaxPhreaticPoints = 50;

// The line naming the file a state is read from.
void print_file_name(std::string_view format, int32_t state, const std::string &name) {
    fwrite(esexe.listing_unit, format, vocabulary_text(kFileKey[state]), std::string(trim_right(name)));
}

// Level of the polyline (xs(k), levels(k)), k = 1 .. NPT, at abscissa x:
// level 1 up to the first abscissa, level NPT from the last one on, else
// linear on the first segment whose right end reaches x.
double phreatic_level(const FArray<double> &points, int32_t npt, double x) {
    auto xs = [&](int32_t k) { return points(2 * k); };
    auto level = [&](int32_t k) { return points(2 * k + 1); };
    if (x <= xs(1)) return level(1);
    if (x >= xs(npt)) return level(npt);
    int32_t k = 2;
    while (xs(k) < x) ++k;
    // xs(k - 1) < x <= xs(k): the segment has a length.
    return level(k - 1) + (level(k) - level(k - 1)) * (x - xs(k - 1)) / (xs(k) - xs(k - 1));
}

// Code 3: the heads of the general phreatic level.
void read_phreatic_level(const HeadReader &r, int32_t state, FView<double> heads) {
    const int32_t ndim = codl.ndim, nnt = codl.nnt;
    int32_t inap = 1;
    if (ndim == 3) {
        read_values(r.place, r.inap_label[state], inap);
        if (inap != 1 && inap != 2) msgerr(r.routine, 441, 1, 9999);
    }
    // NPT alone first, so that its bounds are checked before the points
    // are read: then its record again, as NPT and the NPT pairs.
    int32_t npt = 0;
    read_values(r.place, r.points_label, npt);
    if (npt > kMaxPhreaticPoints) msgerr(r.routine, 437, 1, 9999);
    if (npt < 1) ervali(r.routine, "NPT", npt);
    io_backspace(esexe.data_unit);
    FArray<double> points;
    read_new_array(r.place, r.points_label, points, 1 + 2 * int64_t{npt});
    for (int32_t n = 1; n <= nnt; ++n)
        heads(n) = phreatic_level(points, npt, model::vcorg(int64_t(n - 1) * ndim + inap));
}

// Codes 4 and 5: the heads of another study's results file.
void read_results_heads(const HeadReader &r, int32_t state, int32_t code, FView<double> heads) {
    int32_t ipast = 0;
    double t = 0.0;
    if (code == 4)
        read_values(r.place, "IPAST", ipast);
    else
        read_values(r.place, "TEMPS/TIME", t);
    int32_t unit = 0;
    std::string name(256, ' ');
    fv4ndo(unit, name);
    if (r.results_file_shown) print_file_name("(10X,A,1X,A,/)", state, name);
    if (code == 4)
        leccnp(heads, model::knte, model::kpnte, model::kpgre, unit, ipast, "Hydraulic Head", codl.nnt, elem.nelt);
    else
        lecctd(heads, model::knte, model::kpnte, model::kpgre, unit, t, "Hydraulic Head");
    ficclo(unit);
}

// Reads the option code of a state and its records into heads (NNT
// values); returns the code.
int32_t read_head_state(const HeadReader &r, int32_t state, FView<double> heads) {
    const int32_t nnt = codl.nnt;
    int32_t code = 0;
    read_values(r.place, r.code_label[state], code);
    if (code < r.lowest || code > r.highest) ervali(r.routine, kStateName[state], code);
    switch (code) {
    case -1:
        for (int32_t n = 1; n <= nnt; ++n) heads(n) = 0.0;
        break;
    case 0: read_array(r.place, r.list_label[state], heads, nnt); break;
    case 1: {
        int32_t unit = 0;
        std::string name(256, ' ');
        ficndo(2, 1, unit, name);
        if (esexe.mexe > 0) print_file_name(r.file_format, state, name);
        if (!read_nodal_record(unit, heads)) {
            if (r.unreadable_file[state] != nullptr) stop_with_text(r.unreadable_file[state]);
            msg400(r.routine, unit, 0);
        }
        ficclo(unit);
        break;
    }
    case 2: {
        double h = 0.0;
        read_values(r.place, r.constant_label[state], h);
        if (r.constant_always) {
            afvalr(kConstantKey[state], h, 45, 11);
        } else if (esexe.mexe > 0) {
            afvalr(kConstantKey[state], h, 45, 11);
            afflbl(1);
        }
        for (int32_t n = 1; n <= nnt; ++n) heads(n) = h;
        break;
    }
    case 3: read_phreatic_level(r, state, heads); break;
    default: read_results_heads(r, state, code, heads); break;
    }
    return code;
}

// Index (0-based) of the third normal stress component of a family's point
// vector, -1 when none is loaded: zz in 2D (not in plane stress, INAT 3),
// zz in 3D.
int32_t third_normal_component(int32_t ifam, int32_t inat) {
    switch (ifam) {
    case 1:
    case 41:
    case 431: return inat == 3 ? -1 : 3;
    case 2:
    case 42:
    case 432: return 2;
    case 16: return codl.ndim == 3 ? 2 : 3;
    default: return -1;
    }
}

// The point vector of a pore pressure p: -p on xx, yy and the third
// normal component (when it lies within the ncont stress components).
void put_pressure(std::vector<double> &v, double p, int32_t third, int32_t ncont) {
    for (int32_t k : {0, 1, third})
        if (k >= 0 && k < ncont) v[static_cast<std::size_t>(k)] = -p;
}

int32_t group_inat(int32_t g) { return model::kprop(int64_t(g - 1) * elem.ncg + 2); }

// ---------------------------------------------------------------------------
// WTB

struct WaterTableLoad {
    int32_t m3 = 0, m4 = 0;
    std::vector<char> loaded; // per group (index 0 unused)
    double gamma_w = 0.0;
};

// Reads the records of a WTB line: initial heads into char_m::vf, current
// ones into char_m::vha, unit weights into char_m::pvols.
WaterTableLoad wtblec() {
    const RecordPlace &place = kWtbHeads.place;
    WaterTableLoad d;
    d.m3 = read_head_state(kWtbHeads, 0, char_m::vf.view());
    d.m4 = read_head_state(kWtbHeads, 1, char_m::vha.view());
    const int32_t ngrpe = elem.ngrpe;
    // NGRC alone is checked before the group list is read with it.
    int32_t ngrc = 0;
    read_values(place, "NGRC NB DE GROUPES CHARGES", ngrc);
    if (ngrc > ngrpe) record_failed(place, "NB DE GRPES CHARGES > NGRPE", 1);
    if (ngrc < 0) ervali("WTBLEC", "NGRC", ngrc);
    io_backspace(esexe.data_unit);
    FArray<int32_t> list;
    read_new_array(place, "NGRC,(KGRC(I),I=1,NGRC)", list, 1 + int64_t{ngrc});
    for (int32_t k = 1; k <= ngrc; ++k)
        if (list(k + 1) < 1 || list(k + 1) > ngrpe) record_failed(place, "  groupe incorrect > NGRPE  ", 1);
    d.loaded.assign(static_cast<std::size_t>(ngrpe) + 1, 0);
    for (int64_t k = 1; k <= 2 * int64_t{ngrpe}; ++k) char_m::pvols(k) = 0.0;
    for (int32_t k = 1; k <= ngrc; ++k) d.loaded[static_cast<std::size_t>(list(k + 1))] = 1;
    FArray<double> weights;
    read_new_array(place, "POIDS VOL SECS GRPES CHARGES", weights, ngrc);
    for (int32_t k = 1; k <= ngrc; ++k) char_m::pvols(list(k + 1)) = weights(k);
    read_new_array(place, "POIDS VOL SAT. GRPES CHARGES", weights, ngrc);
    for (int32_t k = 1; k <= ngrc; ++k) char_m::pvols(ngrpe + list(k + 1)) = weights(k);
    read_values(place, "POIDS VOL FLUIDE", d.gamma_w);
    return d;
}

// The consolidation families' loop of the forces of the stresses in
// char_m::vcong (option code 9), added into w by degree of freedom: every
// element but the beams, bars and cables.
void consolidation_stress_forces(FView<double> w) {
    rgdt.icod = 9;
    typea.name = std::string(8, ' ');
    crep.nrepe = 0;
    const int32_t ncg = elem.ncg, ncm = elem.ncm, nprel = elem.nprel;
    const int64_t nsig = cont.nsig;
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        const std::string &type = model::ktype(ie);
        const std::string_view prefix = std::string_view(type).substr(0, 2);
        if (prefix == "PB" || prefix == "PT" || prefix == "CO") continue;
        assmie.element = ie;
        const int32_t g = model::kpgre(ie);
        int32_t nnel = 0, ndle = 0, npi = 0;
        cacore(model::knte, model::kpnte, ie, model::vcorg, char_m::vcore.view(), codl.ndim, nnel);
        caloch(model::knte, model::kpnte, ie, model::kdlnc, char_m::kloce.view(), type, ndle);
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, ie, model::kprop, char_m::kinte.view(),
               fint.unit, char_m::vint.view(), pint.lpint, npi, char_m::element_routine);
        for (int32_t k = 1; k <= ndle; ++k) char_m::vfe(k) = 0.0;
        for (int64_t k = 1; k <= nsig; ++k) char_m::vcone(k) = char_m::vcong((ie - 1) * nsig + k);
        const int64_t rp = int64_t(ncm + nprel) * (g - 1);
        ElementCall c;
        c.kprop = model::kprop.at(int64_t(ncg) * (g - 1) + 1);
        c.nodes = model::knte.at(model::kpnte(ie));
        c.vprel = model::vprop.at(rp + 1);
        c.vpree = model::vprop.at(rp + ncm + 1);
        c.vcore = char_m::vcore.view();
        c.kloce = char_m::kloce.view();
        c.vfe = char_m::vfe.view();
        c.vint = char_m::vint.view();
        c.vpts = char_m::vcone.view();
        c.vlong = char_m::vfve.view();
        call_element(c, char_m::element_routine, ie, nnel, ndle, type, npi, 9);
        for (int32_t k = 1; k <= ndle; ++k) w(char_m::kloce(k)) += char_m::vfe(k);
    }
}

// One state's loads into w (cleared first): the forces of the pore
// pressures of the loaded groups and the body forces of the unit weights.
class WaterTableState {
  public:
    WaterTableState(const WaterTableLoad &d, bool consolidation)
        : d_(d), consolidation_(consolidation), pressure_(std::max(codl.nnt, 1)),
          dry_(static_cast<std::size_t>(std::max(codl.nnt, 0)) + 1, 0),
          body_(std::max<int64_t>(10 * int64_t{elem.nelt}, 1)) {}

    void stress_forces(FView<double> heads, FView<double> w) {
        pore_pressures(heads);
        pressure_stresses();
        clear(w);
        if (consolidation_) {
            consolidation_stress_forces(w);
            return;
        }
        assemble(w, 9, char_m::vfvg.view());
    }

    void body_forces(FView<double> w) {
        const int32_t ndim = codl.ndim, ngrpe = elem.ngrpe;
        // Laid out as the element loop reads body forces.
        const int32_t stride = four.value == 1 ? 3 : ndim;
        for (int64_t k = 1; k <= body_.size(); ++k) body_(k) = 0.0;
        for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
            int32_t slots = 0, dry = 0;
            for (int32_t s = model::kpnte(ie); s < model::kpnte(ie + 1); ++s) {
                const int32_t n = model::knte(s);
                if (n == 0) continue;
                ++slots;
                dry += dry_[static_cast<std::size_t>(n)];
            }
            // At least half of the nodes dry: the dry weight.
            const int32_t g = model::kpgre(ie);
            const double weight = slots <= 2 * dry ? char_m::pvols(g) : char_m::pvols(ngrpe + g);
            body_(int64_t(ie - 1) * stride + ndim) = -weight;
        }
        clear(w);
        assemble(w, 8, body_.view());
    }

  private:
    // u = γw (H - z); a node where u <= 0 is dry and carries no pressure.
    void pore_pressures(FView<double> heads) {
        const int32_t ndim = codl.ndim;
        for (int32_t n = 1; n <= codl.nnt; ++n) {
            const double u = d_.gamma_w * (heads(n) - model::vcorg(int64_t(n) * ndim));
            const bool dry = u <= 0.0;
            pressure_(n) = dry ? 0.0 : u;
            dry_[static_cast<std::size_t>(n)] = dry ? 1 : 0;
        }
    }

    // -u on the normal components at every node slot of the loaded groups'
    // solid, joint and consolidation elements (an empty slot carries 0);
    // the consolidation models' point vectors carry NCONT zeros after them.
    void pressure_stresses() {
        FView<double> sig = char_m::vcong.view();
        const int64_t total = int64_t{elem.nelt} * cont.nsig;
        for (int64_t k = 1; k <= total; ++k) sig(k) = 0.0;
        const int32_t ncont = solid_point_components();
        for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
            const std::string &type = model::ktype(ie);
            const int32_t ifam = family_or_stop(type, "WTBCHA");
            int32_t continuum = 0, porous = 0, damage = 0;
            natele(ifam, continuum, porous, damage);
            if (damage == 1) errtyp("WTBCHA", type, 2, 1);
            static constexpr int32_t kStressed[] = {1, 2, 16, 41, 42, 431, 432};
            if (std::find(std::begin(kStressed), std::end(kStressed), ifam) == std::end(kStressed)) continue;
            const int32_t g = model::kpgre(ie);
            const bool loaded = d_.loaded[static_cast<std::size_t>(g)] != 0;
            const int32_t third = third_normal_component(ifam, group_inat(g));
            write_point_vectors(
                sig, ie, consolidation_ ? 2 * ncont : ncont,
                [&](int32_t n, std::vector<double> &v) {
                    if (loaded) put_pressure(v, n == 0 ? 0.0 : pressure_(n), third, ncont);
                },
                true);
        }
    }

    void assemble(FView<double> w, int32_t icod, FView<double> body) {
        rgdt.icod = icod;
        assemf(model::vcorg, model::kdlnc, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop,
               model::vprop, char_m::kloce.view(), char_m::vcore.view(), char_m::vfe.view(), char_m::vint.view(),
               char_m::kinte.view(), w, char_m::vcone.view(), body, char_m::vcong.view(), char_m::vfve.view(), fint,
               char_m::vefc.view(), icod, char_m::element_routine);
    }

    static void clear(FView<double> w) {
        for (int64_t k = 1; k <= codl.ndlt; ++k) w(k) = 0.0;
    }

    const WaterTableLoad &d_;
    bool consolidation_;
    FArray<double> pressure_;
    std::vector<char> dry_; // per node (index 0 unused)
    FArray<double> body_;   // NDIM values per element (10 reserved)
};

// The consolidation families 41 and 42 lay their point vectors out with
// NCONT zeros after the stresses: the family of element 1 chooses the mode.
bool consolidation_model() {
    if (elem.nelt < 1) return false;
    int32_t ifam = 0, ierr = 0;
    family(model::ktype(1), ifam, ierr);
    return ierr == 0 && (ifam == 41 || ifam == 42);
}

// ---------------------------------------------------------------------------
// ECO

// Reads the records of an ECO line and leaves the head change in char_m::vf.
void ecolec() {
    const int32_t nnt = codl.nnt;
    read_head_state(kEcoHeads, 0, char_m::vf.view());
    read_head_state(kEcoHeads, 1, char_m::vha.view());
    read_array(kEcoHeads.place, "PVOLF(I),I=1,NGRPE", char_m::pvolf.view(), elem.ngrpe);
    if (esexe.mexe > 0) print_group_coefficients("ECOPVLFLUI", char_m::pvolf);
    for (int32_t n = 1; n <= nnt; ++n) char_m::vf(n) = char_m::vha(n) - char_m::vf(n);
}

} // namespace

void wtbcha() {
    if (esexe.mexe > 0) {
        aftich("MOUVTNAPPE", 2, "-", cchar.nlines);
        afflbl(2);
    }
    const WaterTableLoad d = wtblec();
    if (typex.value == 0) return;
    WaterTableState state(d, consolidation_model());
    FArray<double> w(std::max(codl.ndlt, 1));
    // The initial state's loads are taken off, the current state's added.
    const int32_t codes[2] = {d.m3, d.m4};
    FArray<double> *heads[2] = {&char_m::vf, &char_m::vha};
    for (int32_t pass = 0; pass < 2; ++pass) {
        if (codes[pass] == -1) continue;
        const double sign = pass == 0 ? -1.0 : 1.0;
        state.stress_forces(heads[pass]->view(), w.view());
        for (int64_t k = 1; k <= codl.ndlt; ++k) char_m::vfg(k) += sign * w(k);
        state.body_forces(w.view());
        for (int64_t k = 1; k <= codl.ndlt; ++k) char_m::vfg(k) += sign * w(k);
    }
}

void sigop4() {
    const RecordPlace &place = kSig4Heads.place;
    if (esexe.mexe > 0) {
        print_option_title("SIGOP4HYDR");
        afflbl(2);
    }
    const int32_t ngrpe = elem.ngrpe, ndim = codl.ndim;
    double vertical[3] = {};
    read_values(place, "VERTIX,VERTIY,VERTIZ", vertical[0], vertical[1], vertical[2]);
    FArray<double> pvf1(std::max(ngrpe, 1)), pvf2(std::max(ngrpe, 1));
    FView<double> h1 = char_m::vf.view(), h2 = char_m::vchyd.view();
    read_head_state(kSig4Heads, 0, h1);
    read_array(place, "PVF1(I) I=1,NG", pvf1.view(), ngrpe);
    read_head_state(kSig4Heads, 1, h2);
    read_array(place, "PVF2(I) I=1,NG", pvf2.view(), ngrpe);

    const int32_t ncont = solid_point_components();
    FView<double> sig = char_m::vcong.view();
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        const std::string &type = model::ktype(ie);
        const int32_t ifam = family_or_stop(type, "SIGOP4");
        int32_t continuum = 0, porous = 0, damage = 0;
        natele(ifam, continuum, porous, damage);
        if (porous == 1 || damage == 1) errtyp("SIGOP4", type, 2, 1);
        if (ifam != 1 && ifam != 2) continue;
        const int32_t g = model::kpgre(ie);
        const int32_t third = third_normal_component(ifam, group_inat(g));
        write_point_vectors(sig, ie, ncont, [&](int32_t n, std::vector<double> &v) {
            // The vertical direction enters as given, without normalising.
            double e = 0.0;
            for (int32_t k = 1; k <= std::min(ndim, 3); ++k)
                e += vertical[k - 1] * model::vcorg(int64_t(n - 1) * ndim + k);
            const double p1 = std::max((h1(n) - e) * pvf1(g), 0.0);
            const double p2 = std::max((h2(n) - e) * pvf2(g), 0.0);
            put_pressure(v, p2 - p1, third, ncont);
        });
    }
}

void ecocha() {
    if (esexe.mexe > 0) {
        aftich("FORCECOULE", 2, "-", cchar.nlines);
        afflbl(2);
    }
    ecolec();
    if (typex.value != 1) return;
    // Record ecoul is 1 here: calgrd places the forces by degree of freedom.
    calgrd(model::vcorg, model::knte, char_m::kinte.view(), fint, model::kpnte, model::kpgre, model::kprop,
           model::kdlnc, model::ktype, model::kneq, char_m::kloce.view(), char_m::vcore.view(), FView<double>(),
           char_m::vf.view(), char_m::vint.view(), char_m::vfg.view(), char_m::vfe.view(), char_m::vfve.view(),
           char_m::pvolf.view());
}

} // namespace voran
