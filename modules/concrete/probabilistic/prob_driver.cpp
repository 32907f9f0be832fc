// Module PROB, the driver blprob: the three header records, the title, the
// work arrays of prob_m, the storage plan of the skyline matrix, the
// scratch files of an EXEC run, the copy of the group properties, then the
// execution exprob and, in a TEST run, the storage report.
//
// PROB solves on the skyline storage unless its own option lines ask for
// the multifrontal solver (MUL, whatever an earlier module chose): it plans
// from the skyline pointers of the numbering in force, built again here
// (every degree of freedom free when no COND numbered the model), since an
// earlier module may have left model::kld holding row pointers of its own.
// The multifrontal solver keeps what its last factorisation computed of the
// parts of the matrix that a change of the interface states leaves as they
// were: a crack costs the fronts it reaches, not a whole factorisation.
#include "modules/concrete/probabilistic/prob.hpp"

#include "fe/skyline_plan.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "modules/linear/line.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/setup.hpp"

#include <algorithm>
#include <climits>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr const char *kDriver = "BLPROB";
// The largest number of increments, and of iterations in one increment.
constexpr int32_t kMaxCount = 100000;

[[noreturn]] void extent_too_large(const char *name) {
    const std::string array(name);
    wlig("l+e", " STOP in BLPROB : tableau " + array + " : taille hors des limites adressables");
    wlig("l+e", " STOP in BLPROB : array " + array + " : size beyond the addressable range");
    stop_at_once({});
}

// One array of the module: its name, its extent and how it is allocated.
struct Entry {
    const char *name;
    int64_t n;
    std::function<void(int64_t)> allocate;
};

// The product of the factors in 64 bits (0 when one of them is 0 or less:
// an empty array); a product, or its byte count, that overflows stops
// naming the array.
int64_t extent(const char *name, std::initializer_list<int64_t> factors, std::size_t bytes) {
    int64_t n = 1;
    for (const int64_t f : factors) {
        if (f <= 0) return 0;
        if (__builtin_mul_overflow(n, f, &n)) extent_too_large(name);
    }
    int64_t b = 0;
    if (__builtin_mul_overflow(n, static_cast<int64_t>(bytes), &b)) extent_too_large(name);
    return n;
}

int64_t plus(const char *name, int64_t a, int64_t b) {
    int64_t n = 0;
    if (__builtin_add_overflow(a, b, &n)) extent_too_large(name);
    return n;
}

template <class T> Entry entry(const char *name, FArray<T> &a, std::initializer_list<int64_t> factors) {
    return {name, extent(name, factors, sizeof(T)), [&a](int64_t n) {
                a.deallocate();
                a.allocate(n);
            }};
}

// The skyline pointers of the numbering in force, or of every degree of
// freedom free when the model has none.
void planning_profile() {
    const bool numbered = model::kneq.allocated() && model::kneq.size() >= codl.ndlt;
    if (numbered)
        rebuild_skyline_pointers(kDriver);
    else
        number_every_dof();
    require_skyline_profile(kDriver);
}

void print_title() {
    fwrite(esexe.listing_unit,
           "('1'//1X,'MODELISATION NUMERIQUE DE LA FISSURATION DU BETON A PARTIR D''UNE APPROCHE PROBABILISTE  "
           "( P R O B )'/1X,99('='))");
}

void print_storage_report() {
    const int32_t lu = esexe.listing_unit;
    fwrite(lu,
           "(///5X,'INDICATIONS SUR LE DEROULEMENT DU CALCUL'//"
           "10X,'LONGUEUR D UN BLOC DE RG (EN MOTS) ................=',I8/"
           "10X,'NOMBRE DE BLOCS DE RG .............................=',I8)",
           matrix.lbloc, matrix.nbloc);
    fwrite(lu,
           "(///10X,'NOMBRE D ENREGISTREMENTS DES FICHIERS ',I3,' ET',I3,' ...=',I8//"
           "10X,'NOMBRE D ENREGISTREMENTS DU FICHIER ',I3,' ...........=',I8//)",
           frigi.unit1, frigi.unit2, matrix.nrect, fint.unit, fint.nrect);
}

// The scratch files this module opened, closed at its end.
struct ScratchFiles {
    bool blocks = false, integration = false;
    void close() {
        if (blocks) {
            ficclo(frigi.unit1);
            ficclo(frigi.unit2);
        }
        if (integration) ficclo(fint.unit);
        blocks = integration = false;
    }
};

} // namespace

void prob_m::allocate_arrays() {
    using namespace prob_m;
    const int64_t ndim = codl.ndim, nnt = codl.nnt, ndlt = codl.ndlt;
    const int64_t ngrpe = elem.ngrpe, nelt = elem.nelt, nnel = elem.nnel;
    const int64_t ncg = elem.ncg, nreal = int64_t{elem.ncm} + elem.nprel;
    const int64_t nclt = cond.nclt, neq = reso.neq, ndle = asse.ndle;
    const int64_t nchar = cchar.nchar, ncond = condt.nset, nincr = plas.nincr;
    const int64_t cont1 = cont.nsig, cont2 = cont.ncomp, pint1 = pint.npg_max, pint3 = pint.lpint;
    const int64_t npc = tact2.word(1), nsc = tact2.word(2), nfd = tact2.word(12);
    const bool prescribed = cond.nclnz != 0;
    // The node lists of the inverse connectivity hold every incidence,
    // however many elements meet at a node, and their pointers a last word
    // of work space.
    const int64_t incidences = nelt > 0 ? int64_t{model::kpnte(nelt + 1)} - 1 : 0;
    const int64_t ktabsp = plus("TABSP",
                                std::max({extent("TABSP", {ngrpe, nreal}, 4), ndlt, extent("TABSP", {nelt, cont1}, 4)}),
                                10000);
    prop.nreal = static_cast<int32_t>(std::min<int64_t>(nreal, INT32_MAX));

    const std::vector<Entry> entries = {
        entry("VPJ", vpj, {ndlt}),
        entry("VRES", vres, {ndlt}),
        entry("KLOCE", kloce, {ndle}),
        entry("VCORE", vcore, {ndim, nnel}),
        entry("VKE", vke, {2, ndle, ndle}),
        entry("VDLE", vdle, {2, ndle}),
        entry("VDIM1", vdim1, {nclt}),
        entry("VINT", vint, {pint3}),
        entry("KINTE", kinte, {2, nelt}),
        entry("VKGD", vkgd, {2, neq}),
        entry("VKGD1", vkgd1, {neq}),
        entry("VCONT", vcont, {nnt, cont2}),
        entry("VCONE", vcone, {cont1}),
        entry("VCOEL", vcoel, {nelt, cont1}),
        entry("KEB", keb, {501}),
        entry("KPB", kpb, {500}),
        entry("VUT", vut, {neq}),
        entry("VUI", vui, {neq}),
        entry("VTRAV", vtrav, {std::max(ndlt, extent("VTRAV", {nelt, cont1}, 8))}),
        entry("VFE", vfe, {ndle}),
        entry("KTRAV", ktrav, {std::max({nclt, ndlt, nnt, nelt})}),
        entry("VFLIM", vflim, {prescribed ? neq : 0}),
        entry("VNLG", vnlg, {nelt}),
        entry("VPTE", vpte, {nelt, ndim, npc}),
        entry("KTAC", ktac, {2, npc, nfd}),
        entry("VSIG", vsig, {2, nsc, nfd}),
        entry("VNOLI", vnoli, {std::max(extent("VNOLI", {npc, ndle}, 8), pint1)}),
        entry("VCRIT", vcrit, {npc, nfd}),
        entry("VDUT", vdut, {ndim, npc, nfd}),
        entry("KTRAV2", ktrav2, {nnt}),
        entry("VCH", vch, {neq, nchar}),
        entry("VFT", vft, {std::max<int64_t>(extent("VFT", {nchar, nincr}, 8), 1)}),
        entry("VCT", vct, {prescribed ? std::max<int64_t>(extent("VCT", {ncond, nincr}, 8), 1) : 0}),
        entry("VDIM2", vdim2, {nclt}),
        entry("VPR00", vpr00, {2, nelt}),
        entry("VDVN", vdvn, {2, npc, nfd}),
        entry("VSNI", vsni, {npc, nfd}),
        entry("KPROP", prob_m::kprop, {nelt, ncg}),
        entry("VPROP", prob_m::vprop, {nelt, nreal}),
        entry("KPNIG", kpnig, {plus("KPNIG", nnt, 2)}),
        entry("KNIG", knig, {std::max(extent("KNIG", {10, nnt}, 4), incidences)}),
        entry("KPGRET", kpgret, {nelt}),
        entry("KPILOT", kpilot, {nelt}),
        entry("KMAIL", kmail, {2, nelt}),
        entry("KGPROB", kgprob, {nelt}),
        entry("KPROB", kprob, {nelt}),
        entry("KGR", kgr, {2, ngrpe}),
        entry("GMAAG", gmaag, {nelt}),
        entry("GMABG", gmabg, {nelt}),
        entry("COC", coc, {ngrpe}),
        entry("VGRAIN", vgrain, {ngrpe}),
        entry("RC", rc, {ngrpe}),
        entry("VTOT", vtot, {nelt}),
        entry("RTMOY", rtmoy, {nelt}),
        entry("KTRAV1", ktrav1, {3, std::max(nnt, nelt)}),
        entry("KTRAC", ktrac, {ngrpe}),
        entry("KPGRE0", kpgre0, {nelt}),
        entry("KVOIS", kvois, {nelt}),
        entry("KACB", kacb, {nelt}),
        entry("DFIBR", dfibr, {nelt}),
        entry("PFIBR", pfibr, {3, nelt}),
        entry("EMOY", emoy, {nelt}),
        entry("ECART", ecart, {nelt}),
        entry("KCL1", kcl1, {nclt}),
        entry("KCL2", kcl2, {nclt}),
        entry("KPAS", kpas, {nincr}),
        entry("VDCTH", vdcth, {2, nelt, cont1}),
        entry("KHYD", khyd, {ngrpe}),
        entry("VHYD", vhyd, {ngrpe}),
        entry("VPR01", vpr01, {2, nelt}),
        entry("VALPG", valpg, {nelt, pint1}),
        entry("VTETA", vteta, {nnt}),
        entry("VDTETA", vdteta, {nnt}),
        entry("VALPH", valph, {nnt}),
        entry("VDALPH", vdalph, {nnt}),
        entry("KFD", kfd, {nelt}),
        entry("KFRT", kfrt, {nelt}),
        entry("KACTIF", kactif, {nelt}),
        entry("VINCR", vincr, {neq}),
        entry("VUTC", vutc, {neq}),
        entry("TABSP", tabsp, {ktabsp}),
    };
    // Every extent is known before the first array is made.
    for (const Entry &e : entries) e.allocate(e.n);
    // The prescribed-value arrays exist only with non-zero prescribed values.
    if (!prescribed) {
        vflim.deallocate();
        vct.deallocate();
    }
}

void blprob() {
    grini.ngrini = elem.ngrpe;
    const RecordPlace place{"PROB"};
    int32_t mexe = 0, nprm1 = 0, nprm2 = 0, nincr = 0, niter = 0;
    double tol = 0.0;
    read_values(place, "INDICATEUR MEXE", mexe);
    esexe.mexe = mexe;
    read_values(place, "NPRM1,NPRM2", nprm1, nprm2);
    read_values(place, "NINCR,NITER,TOL", nincr, niter, tol);
    check_tolerance("PROB", kDriver, "TOL", tol);
    // The counts bound the loops and size the increment tables.
    if (nincr < 1 || nincr > kMaxCount) ervali(kDriver, "PROB \"NINCR,NITER,TOL\" NINCR", nincr);
    if (niter < 0 || niter > kMaxCount) ervali(kDriver, "PROB \"NINCR,NITER,TOL\" NITER", niter);
    plas.nincr = nincr;
    print_title();

    // The solver of the module: the skyline, or the multifrontal solver when
    // a MUL line of the options asks for it; the choice of the modules
    // before PROB comes back after it.
    const SkylineSolverScope skyline;
    types::ignd = 1;
    types::iio = 0;
    look_ahead_for_mul_lines("PROB", kDriver);
    const bool sparse = types::isolv != 0;
    ScratchFiles scratch;
    try {
        planning_profile();
        tact2.word(14) = 2 * codl.ndim * tact2.word(1);
        tact2.word(15) = tact2.word(14) * tact2.word(12);
        prob_m::allocate_arrays();

        prob_m::vkgs.deallocate();
        if (sparse) {
            asse.nsym = 0;
            stat_fac::cmp_data = 0;
            init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
            prob_m::vkgs.allocate(1);
        } else {
            matrix.nbloc = 500;
            gesmat(1, model::kld.view(), prob_m::keb.view(), prob_m::kpb.view(), matrix.nbloc);
            const int64_t lbloc = matrix.lbloc;
            prob_m::vkgs.allocate(matrix.nbloc == 1 ? lbloc : 2 * lbloc);
        }

        close_units_of_the_previous_module();
        if (typex.value == 1 && !sparse) {
            fictrv(3, frigi.unit1);
            fictrv(3, frigi.unit2);
            scratch.blocks = true;
        }
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        if (typex.value == 1 && fint.nrect != 0) {
            fictrv(3, fint.unit);
            scratch.integration = true;
        }

        const int64_t ncopy = int64_t{elem.ngrpe} * prop.nreal;
        prop.ncopy = static_cast<int32_t>(std::min<int64_t>(ncopy, INT32_MAX));
        preprb(model::vprop.view(), model::kprop.view(), prob_m::vprop.view(), prob_m::kprop.view(), ncopy,
               int64_t{elem.ngrpe} * elem.ncg);

        exprob(reso.neq, plas.nincr, niter, nprm1, nprm2, tol);
        if (typex.value == 0 && !sparse) print_storage_report();
    } catch (...) {
        scratch.close();
        prob_m::release_all();
        throw;
    }
    scratch.close();
    prob_m::release_all();
}

} // namespace voran
