// Load type SIG, options 2 and 20: the initial stresses of a restrained
// thermal expansion in solid elements.  At every stress point (node n) of an
// element whose group has the dilatation coefficient C,
//     sigma = D : eps0,   eps0 = -C (VT(n) - TZ) on xx, yy, zz, 0 on shears,
// D the group's 6 x 6 elastic matrix (el0102) at the node, in the group's
// own dimension (for a plane-stress group, condensed on sigma_zz = 0 and
// the out-of-plane shears: the plane-stress matrix).  Option 2 gives one
// coefficient per group; option 20 a list of groups and coefficients, and
// can read the elements' state values from a restart file of module DUVU.
// Nodal temperatures come from the data, a binary file, or the "Temperature"
// dataset of another study's results file at a stored step or a time.
#include "model/initial_stresses.hpp"

#include "fe/family_dispatch.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/vocabulary.hpp"
#include "laws/classical/classical.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "model/char.hpp"
#include "model/data_records.hpp"
#include "model/earlier_results.hpp"
#include "model/listing.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

// What tells the two options apart.
struct ThermalOption {
    int32_t iopt;
    const char *routine;    // "SIGOP2" or "SIGP20"
    const char *code;       // option code of the read errors: "SIG2" or "SG20"
    const char *time_label; // label of the time record of M2 = 3
};

const ThermalOption kOption2{2, "SIGOP2", "SIG2", "T"};
const ThermalOption kOption20{20, "SIGP20", "SG20", "TEMPS/TIME"};

// Step 1 of both options: M2 and the nodal temperatures into vt.  Returns
// M2; `file` receives the name of a binary temperature file.
int32_t read_temperatures(const ThermalOption &o, FView<double> vt, std::string &file) {
    const RecordPlace place{"CHAR", o.code};
    const int32_t nnt = codl.nnt;
    int32_t m2 = 0;
    read_values(place, "M2 (0:JDD / 1: FICHIER)", m2);
    int32_t unit = 0;
    std::string name(256, ' ');
    switch (m2) {
    case 0: read_array(place, "VT(I),I=1,NNT", vt, nnt); break;
    case 1:
        ficndo(2, 1, unit, name);
        if (!read_nodal_record(unit, vt)) msg400(o.routine, unit, 0);
        ficclo(unit);
        file = name;
        break;
    case 2: {
        int32_t ipast = 0;
        read_values(place, "IPAST", ipast);
        fv4ndo(unit, name);
        leccnp(vt, model::knte, model::kpnte, model::kpgre, unit, ipast, "Temperature", nnt, elem.nelt);
        ficclo(unit);
        break;
    }
    case 3: {
        double t = 0.0;
        read_values(place, o.time_label, t);
        fv4ndo(unit, name);
        lecctd(vt, model::knte, model::kpnte, model::kpgre, unit, t, "Temperature");
        ficclo(unit);
        break;
    }
    default: ervali(o.routine, "M2", m2);
    }
    return m2;
}

// Step 2: TZ and the coefficient of every group (cdil, NGRPE values).
double read_coefficients(const ThermalOption &o, FArray<double> &cdil) {
    const RecordPlace place{"CHAR", o.code};
    const int32_t ngrpe = elem.ngrpe;
    double tz = 0.0;
    if (o.iopt == 2) {
        FreeRecord rec(o.code, "TZ,(CDIL(I),I=1,NG)");
        rec.get(tz);
        for (int32_t g = 1; g <= ngrpe; ++g) rec.get(cdil(g));
        return tz;
    }
    read_values(place, "TZ", tz);
    int32_t ngc = 0;
    read_values(place, "NGC", ngc);
    if (ngc < 0) ervali(o.routine, "NGC", ngc);
    FArray<int32_t> kgc;
    FArray<double> cdilc;
    read_new_array(place, "TZ", kgc, ngc);
    read_new_array(place, "TZ", cdilc, ngc);
    for (int32_t k = 1; k <= ngc; ++k) {
        if (kgc(k) < 1 || kgc(k) > ngrpe) ervali(o.routine, "KGC", kgc(k));
        cdil(kgc(k)) = cdilc(k);
    }
    return tz;
}

void print_data(int32_t m2, const std::string &file, double tz, FArray<double> &cdil) {
    const int32_t lu = esexe.listing_unit;
    print_option_title("SIGOP2THER");
    if (esexe.mexe <= 1) return;
    afflbl(2);
    if (m2 == 1) fwrite(lu, "(10X,A,1X,A,/)", vocabulary_text("LECTEMPFIC"), file_name_shown(file));
    afvalr("SIGOP2VATI", tz, 45, 11);
    afflbl(1);
    print_group_coefficients("SIGOP2CDIL", cdil);
}

// Step 6 of option 20: the element state vector of a restart file; nv
// returns the state values per element.
FArray<double> read_restart_state(int32_t &nv) {
    int32_t unit = 0;
    std::string name(256, ' ');
    ficndo(2, 1, unit, name);
    const std::string shown = file_name_shown(name);
    io_write_line(eclav.screen, " ");
    io_write_line(eclav.screen, vocabulary_text("RELREPRIS") + shown);
    fwrite(esexe.listing_unit, "(10X,A,1X,A,/)", vocabulary_text("RELREPRIS"), shown);
    int32_t count = 0;
    relimd(FView<double>(), count, unit);
    FArray<double> state(std::max(count, 1));
    if (count > 0) relimd(state.view(), count, unit);
    // The state values are the elements' in turn: a count that does not
    // share out over the elements belongs to another model.
    const int32_t nelt = elem.nelt;
    if (nelt > 0 && count % nelt != 0) msg400("RELIMD", unit, 4);
    ficclo(unit);
    nv = nelt > 0 ? count / nelt : 0;
    return state;
}

// A plane-stress slab: sigma_zz = sigma_yz = sigma_zx = 0 with their strains
// free, so that the 6 x 6 matrix (xx, yy, zz, xy, yz, zx, by columns)
// becomes the plane-stress one, D_ij - D_ik D_kj / D_kk for k = zz, yz, zx
// in turn (rows and columns k then 0).  A free slab then expands by the
// dilatation alone and a restrained one carries -E C dT / (1 - nu).
void condense_plane_stress(double d[36]) {
    const auto at = [&](int i, int j) -> double & { return d[(i - 1) + 6 * (j - 1)]; };
    for (int k : {3, 5, 6}) {
        const double pivot = at(k, k);
        if (pivot != 0.0)
            for (int i = 1; i <= 6; ++i)
                for (int j = 1; j <= 6; ++j)
                    if (i != k && j != k) at(i, j) -= at(i, k) * at(k, j) / pivot;
        for (int i = 1; i <= 6; ++i) at(i, k) = at(k, i) = 0.0;
    }
}

// The end of the run for a group whose elasticity the option cannot load.
[[noreturn]] void unsupported_elasticity(const ThermalOption &o, int32_t group) {
    const std::string option = "OPTION SIG / IOPT = " + std::to_string(o.iopt);
    const std::string number = vocabulary_text("EFDNUMGROU") + " " + std::to_string(group);
    const std::string lines[3] = {number, vocabulary_text("DEFTHMNDS1"), vocabulary_text("DEFTHMNDS2")};
    fwrite(esexe.listing_unit, "(10X,A,1X,A,/)", option);
    for (const std::string &line : lines) fwrite(esexe.listing_unit, "(10X,A,1X,A,/)", line);
    stop_at_once({" ", option, lines[0], lines[1], lines[2]});
}

void thermal_stresses(const ThermalOption &o) {
    const int32_t nnt = codl.nnt, ngrpe = elem.ngrpe, ndim = codl.ndim;
    FView<double> vt = char_m::vf.view();
    std::string file;
    const int32_t m2 = read_temperatures(o, vt, file);
    FArray<double> cdil(std::max(ngrpe, 1));
    const double tz = read_coefficients(o, cdil);
    if (tz != 0.0)
        for (int32_t n = 1; n <= nnt; ++n) vt(n) -= tz;
    print_data(m2, file, tz, cdil);

    int32_t irel = 0, nv = 0;
    FArray<double> state(1);
    if (o.iopt == 20) {
        read_values(RecordPlace{"CHAR", o.code}, "TZ", irel);
        if (irel == 1) state = read_restart_state(nv);
        plas.npg = pint.npg_max;
    }

    const int32_t ncont = solid_point_components();
    const int64_t ncg = elem.ncg, nreal = int64_t{elem.ncm} + elem.nprel;
    FView<double> sig = char_m::vcong.view();
    double d[36];
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        const int32_t ig = model::kpgre(ie);
        const double c = cdil(ig);
        if (c == 0.0) continue;
        const std::string &type = model::ktype(ie);
        const int32_t ifam = family_or_stop(type, o.routine);
        int32_t continuum = 0, porous = 0, damage = 0;
        natele(ifam, continuum, porous, damage);
        if (continuum == 0) continue;
        FView<int32_t> kprop = model::kprop.at((ig - 1) * ncg + 1);
        if (o.iopt == 20 && ifam != 1 && ifam != 2) msgerr(o.routine, 447, 1, 9999);
        if (kprop(1) == 10000) {
            // The toolbox's blocks are found through the layout table of the
            // group, which no module may have built yet (or another left).
            kprop(static_cast<int32_t>(ncg) - 2) = ig;
            inikbo(kprop, model::vprop.at((ig - 1) * nreal + 1), codl.ndim);
        }
        int32_t ielas = 0;
        cielas(kprop, ielas);
        const bool accepted = ielas == 0 || ielas == 2 || (o.iopt == 20 && ielas == 3);
        if (!accepted) unsupported_elasticity(o, ig);
        if (ielas == 3 && irel != 1) msgerr(o.routine, 448, 1, 9999);
        const FView<double> element_state = nv > 0 ? state.at(int64_t(ie - 1) * nv + 1) : state.view();
        if (damage == 1) errtyp(o.routine, type, 2, 1);
        const int32_t inat = kprop(2);
        write_point_vectors(sig, ie, porous == 1 ? 2 * ncont : ncont, [&](int32_t n, std::vector<double> &v) {
            // The 6 x 6 matrix of the group's own dimension (a plane group's
            // axes turn in its plane, its zone is a disc) at the node, where
            // moduli and zones that vary with the position are taken.
            const double x = model::vcorg(int64_t(n - 1) * ndim + 1), y = model::vcorg(int64_t(n - 1) * ndim + 2);
            const double z = ndim == 3 ? model::vcorg(int64_t(n - 1) * ndim + 3) : 0.0;
            el0102(model::vprop.at((ig - 1) * nreal + 1), FView<double>(d, 36), kprop, element_state, 1, x, y, z,
                   ndim == 3 ? (o.iopt == 2 ? 1 : 0) : 2, ndim);
            if (ndim == 2 && inat == 3) condense_plane_stress(d);
            Tensor eps, s;
            eps(1, 1) = eps(2, 2) = eps(3, 3) = -c * vt(n);
            prod6(s, FView<double>(d, 36), eps);
            const std::size_t nc = std::min<std::size_t>(v.size(), static_cast<std::size_t>(ncont));
            double p[6] = {};
            if (ndim == 3) {
                const double all[6] = {s(1, 1), s(2, 2), s(3, 3), s(1, 2), s(2, 3), s(1, 3)};
                std::copy(all, all + 6, p);
            } else {
                p[0] = s(1, 1);
                p[1] = s(2, 2);
                if (inat >= 1 && inat <= 3) p[2] = s(1, 2);
                if (inat == 1 || inat == 2) p[3] = s(3, 3);
            }
            std::copy(p, p + std::min<std::size_t>(nc, 6), v.begin());
        });
    }
}

// Record 4: JCOEL, the JCOEL values (`cont` word 1 for every element of
// the model, or the file is another model's), then the rule of their
// points when the file records it.
void read_element_values(const std::vector<unsigned char> &bytes, int32_t unit, std::string_view routine,
                         RestartStresses &stresses) {
    BigEndianReader r(bytes, unit);
    int32_t n = 0;
    const int64_t model_count = int64_t{cont.nsig} * elem.nelt;
    if (!r.get_i4(n) || n != model_count || r.remaining() < std::size_t(8) * static_cast<std::size_t>(n))
        msg400(routine, unit, 4);
    stresses.values.deallocate();
    stresses.values.allocate(std::max(n, 1));
    stresses.values.fill(0.0);
    for (int32_t i = 1; i <= n; ++i) r.get_r8(stresses.values(i));
    stresses.rule = 0;
    if (r.remaining() == 0) return;
    if (r.remaining() != 4 || !r.get_i4(stresses.rule) || (stresses.rule != 1 && stresses.rule != 11))
        msg400(routine, unit, 4);
}

} // namespace

void restart_paging(int32_t unit, std::string_view routine, int32_t &lbuf, int32_t &npages,
                    RestartStresses *stresses) {
    io_rewind(unit);
    std::vector<unsigned char> bytes;
    for (int32_t r = 1; r <= 5; ++r) {
        if (io_read_record(unit, bytes) != IO_OK) msg400(routine, unit, 4);
        if (r == 4 && stresses != nullptr) read_element_values(bytes, unit, routine, *stresses);
    }
    BigEndianReader pages(bytes);
    if (!pages.get_i4(lbuf) || !pages.get_i4(npages)) msg400(routine, unit, 4);
}

FArray<double> restart_state(int32_t unit, std::string_view routine) {
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK) msg400(routine, unit, 4);
    BigEndianReader r(bytes, unit);
    int32_t n = 0;
    // Record 6 must hold its N values.
    if (!r.get_i4(n) || n < 0 || r.remaining() < std::size_t(8) * n) msg400(routine, unit, 4);
    FArray<double> values(n);
    for (int32_t i = 1; i <= n; ++i) r.get_r8(values(i));
    return values;
}

void relimd(FView<double> values, int32_t &count, int32_t unit) {
    int32_t l = 0, k = 0;
    restart_paging(unit, "RELIMD", l, k);
    if (count == 0) {
        if (k == 1) {
            if (l < 0) msg400("RELIMD", unit, 4);
            count = l;
        } else if (k > 1) {
            std::vector<unsigned char> bytes;
            if (io_read_record(unit, bytes) != IO_OK) msg400("RELIMD", unit, 4);
            BigEndianReader head(bytes);
            if (!head.get_i4(count) || count < 0) msg400("RELIMD", unit, 4);
        }
        return;
    }
    if (k > 1) stop_with_text("ERREUR / SUBROUTINE RELIMD");
    const FArray<double> state = restart_state(unit, "RELIMD");
    // The values must fit the room counted.
    if (state.size() > count) msg400("RELIMD", unit, 4);
    for (int64_t i = 1; i <= state.size(); ++i) values(i) = state(i);
    count = static_cast<int32_t>(state.size());
}

bool read_nodal_record(int32_t unit, FView<double> values) {
    std::vector<unsigned char> bytes;
    const int32_t nnt = codl.nnt;
    if (io_read_record(unit, bytes) != IO_OK || bytes.size() < std::size_t(8) * nnt) return false;
    BigEndianReader r(bytes, unit);
    for (int32_t n = 1; n <= nnt; ++n) r.get_r8(values(n));
    return true;
}

void sigop2() { thermal_stresses(kOption2); }
void sigp20() { thermal_stresses(kOption20); }

} // namespace voran
