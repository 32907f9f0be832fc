// Module VISC, driver and options: the header records, the refusal of
// prescribed values that are not zero, the work arrays of visc_m, the
// skyline storage plan and the work files; the options INI, STK, CFT, SRE.
#include "modules/nonlinear/visc.hpp"

#include "fe/print_helpers.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/nonlinear.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

const RecordPlace kPlace{"VISC"};

// True when a group of material model 52 holds Kelvin strains in its
// elements' states.
bool has_kelvin_chain() {
    const int32_t ncg = elem.ncg;
    for (int32_t g = 1; g <= elem.ngrpe; ++g)
        if (model::kprop(int64_t(g - 1) * ncg + 1) == 52) return true;
    return false;
}

// The state length of an element: the base words, and the Kelvin strains
// of every point when a group of model 52 needs them.
int64_t state_length() {
    return visc_base_state_length() + (has_kelvin_chain() ? int64_t{kKelvinWords} * pint.npg_max : 0);
}

// A failed allocation names the array and its bytes.
template <class T> void fresh_array(FArray<T> &a, int64_t n, const char *name) {
    const NamedAllocation scope(name);
    voran::fresh_array(a, n);
}

void allocate_arrays(int32_t npas) {
    using namespace visc_m;
    const int64_t m = asse.ndle, nnel = elem.nnel, ndim = codl.ndim, nelt = elem.nelt, ngrpe = elem.ngrpe;
    const int64_t neq = reso.neq, ndlt = codl.ndlt, nnt = codl.nnt, nclt = cond.nclt, nchr = cchar.nchar;
    const int64_t nsig = cont.nsig, npg = pint.npg_max, npasp1 = int64_t{npas} + 1;
    const int64_t nv = std::max(neq, 8 * int64_t{npas});
    const int64_t nstate = state_length();
    const int64_t buffer = std::max(nstate * nelt, 60 * int64_t{npas});
    if (nstate > INT32_MAX || buffer > INT32_MAX) {
        const NamedAllocation name("VPLAS");
        array_allocation_failed(buffer, sizeof(double));
    }
    fresh_array(kloce, m, "KLOCE");
    fresh_array(vcore, ndim * nnel, "VCORE");
    fresh_array(vke, m * m, "VKE");
    fresh_array(vfe, m, "VFE");
    fresh_array(vdle, m, "VDLE");
    fresh_array(vint, pint.lpint, "VINT");
    fresh_array(kinte1, 2 * nelt, "KINTE1");
    fresh_array(kinte2, 2 * nelt, "KINTE2");
    fresh_array(vcone, nsig, "VCONE");
    fresh_array(vui, nv, "VUI");
    fresh_array(vuj, nv, "VUJ");
    fresh_array(vut, nv, "VUT");
    fresh_array(vpt, nv, "VPT");
    fresh_array(vres, nv, "VRES");
    fresh_array(vtrav, std::max({nsig * npas * (ndim == 3 ? 2 : 10), ndlt, nelt * nsig}), "VTRAV");
    fresh_array(vpj, std::max(npg * nelt, ndlt), "VPJ");

    pinl.value = static_cast<int32_t>(nstate);
    lvec.lbuf = static_cast<int32_t>(buffer);
    // Every state stays in memory: no page goes to the state work file.
    lvec.npage = 1;
    fresh_array(vplas, buffer, "VPLAS");
    fresh_array(vch, neq * nchr, "VCH");
    fresh_array(vft, npasp1 * nchr, "VFT");
    fresh_array(vcoel, std::max(nelt * nsig, 60 * int64_t{npas}), "VCOEL");
    fresh_array(vcont, nnt * cont.ncomp, "VCONT");
    // The printers list nodes in it (nodes without degrees of freedom too).
    fresh_array(knbre, std::max({nelt, ndlt, nnt}), "KNBRE");
    fresh_array(vkgd, neq, "VKGD");
    fresh_array(keb, 501, "KEB");
    fresh_array(kpb, 500, "KPB");
    fresh_array(vnoli, std::max(2 * (2 * nsig + npg * (ndim + 99)), nstate), "VNOLI");
    fresh_array(vdim1, nclt, "VDIM1");
    fresh_array(vtemps, npasp1, "VTEMPS");
    fresh_array(ksre, npasp1, "KSRE");
    ksre.fill(1);
    fresh_array(vtrav0, std::max({nelt * nsig, 60 * int64_t{npas}, ndlt}), "VTRAV0");
    fresh_array(tabsp, std::max({ngrpe * (elem.ncm + elem.nprel), ndlt, nelt * nsig}) + 10000, "TABSP");
    fresh_array(ktrav, std::max(ndlt, nnt), "KTRAV");
}

// Prescribed values that are not zero cannot be imposed by the time loop.
void refuse_prescribed_values() {
    if (cond.nclnz == 0) return;
    fwrite(esexe.listing_unit, "(//////,20X,'LA RESOLUTION EN DEPLACEMENTS IMPOSES',' N EST PAS POSSIBLE ',/,20X,"
                               "'DANS LA VERSION ACTUELLE',' DU PROGRAMME VISC ',//////)");
    stop_at_once({" STOP in BLVISC : deplacements imposes non nuls / non-zero prescribed displacements"});
}

void open_work_files() {
    using namespace visc_m;
    matrix.nbloc = 500;
    gesma1(1, 2, model::kld.view(), keb.view(), kpb.view(), matrix.nbloc);
    fresh_array(vkgs, matrix.nbloc <= 1 ? int64_t{matrix.lbloc} : 2 * int64_t{matrix.lbloc}, "VKGS");
    open_nonlinear_work_files();
}

// The restart files are of no use once the module has ended.
void close_restart_files() {
    for (int32_t *unit : {&frep.read_unit, &frep.write_unit})
        if (*unit != 0) {
            ficclo(*unit);
            *unit = 0;
        }
}

// Options: the file named on the next line, opened as sequential binary.
std::string open_named_file(int32_t age, int32_t &unit) {
    if (unit != 0) ficclo(unit);
    unit = 0;
    std::string name(256, ' ');
    ficndo(2, age, unit, name);
    return name;
}

// Records of the load-function table: from the data file, or the first
// record of the file named on the next line (M2 > 0).
void read_load_functions(FView<double> vft, int32_t npasp1) {
    const RecordPlace place{"VISC", "CFT "};
    const int32_t nchr = cchar.nchar;
    const int64_t n = int64_t{npasp1} * nchr;
    int32_t m2 = 0;
    read_values(place, "M2", m2);
    if (m2 <= 0) {
        read_array(place, "VFT(J,I),J=1,NPASP1 I=1,NCHR", vft, n);
    } else {
        int32_t unit = 0;
        open_named_file(1, unit);
        std::vector<unsigned char> bytes;
        const int st = io_read_record(unit, bytes);
        BigEndianReader in(bytes, unit);
        bool ok = st == IO_OK && int64_t(bytes.size()) >= 8 * n;
        for (int64_t i = 1; ok && i <= n; ++i) ok = in.get_r8(vft(i));
        if (!ok) msg400("LEVISC", unit, 4);
        ficclo(unit);
    }
    afflbl(1);
    afvali("NBRFONCCHA", nchr, 55, 11);
    afflbl(1);
    if (esexe.mexe != 1 && typex.value == 1) return;
    for (int32_t i = 1; i <= nchr; ++i) {
        afnume("FONCTION", i, 11, 1, 0, 1, " ");
        imprva(npasp1, vft.at(int64_t(i - 1) * npasp1 + 1));
    }
}

} // namespace

namespace visc_m {

void release_all() {
    for (auto *a : {&kloce, &kinte1, &kinte2, &knbre, &keb, &kpb, &ksre, &ktrav}) a->deallocate();
    for (auto *a : {&vcore, &vke, &vfe, &vdle, &vint, &vcone, &vui, &vuj, &vut, &vtrav, &vpt, &vpj, &vplas, &vres,
                    &vch, &vft, &vcoel, &vcont, &vkgd, &vnoli, &vdim1, &vtemps, &vtrav0, &vkgs})
        a->deallocate();
    tabsp.deallocate();
}

} // namespace visc_m

void levisc(int32_t &isrc, FView<int32_t> ksre, FView<double> vft, int32_t npasp1) {
    isrc = cont.nsig;
    frep = Frep{};
    std::string line;
    while (next_option_line(line)) {
        const std::string word = line.substr(0, 3);
        if (word == "INI") {
            const std::string name = open_named_file(1, frep.read_unit);
            if (esexe.mexe > 0) affrst(name, 2);
        } else if (word == "STK") {
            const std::string name = open_named_file(3, frep.write_unit);
            if (esexe.mexe > 0) affrst(name, 1);
        } else if (word == "CFT") {
            read_load_functions(vft, npasp1);
        } else if (word == "SRE") {
            const RecordPlace place{"VISC", "SRE "};
            read_array(place, "KSRE(I),I=1,NPASP1", ksre, npasp1);
            int32_t value = 0;
            read_values(place, "ISRC", value);
            isrc = value > 0 ? cont.nsig : 0;
        } else {
            io_backspace(esexe.data_unit);
            return;
        }
        afmocl(word);
    }
}

void blvisc() {
    using namespace visc_m;
    bdatnl();
    plas.imet = 1;
    plas.npg = pint.npg_max;
    int32_t mexe = 0;
    read_values(kPlace, "INDICATEUR MEXE", mexe);
    esexe.mexe = mexe;
    read_values(kPlace, "NINCR,NPAS", plas.nincr, plas.niter);
    // NPAS + 1 steps are read and computed.
    if (plas.niter < 0) ervali("BLVISC", "NPAS", plas.niter);
    check_step_count("VISC", "BLVISC", "NPAS", plas.niter);
    plas.nincr = plas.niter;
    const int32_t npas = plas.niter;
    aftimo("TITMODVISC", "VISC", 4, 1);
    refuse_prescribed_values();

    const SkylineSolverScope skyline;
    try {
        rebuild_skyline_pointers("BLVISC");
        allocate_arrays(npas);
        open_work_files();
        exvisc(reso.neq, npas + 1);
        carmat(1, 1, 2, 0, 0, frigi.unit2, 0, 0, 0, 0);
    } catch (...) {
        release_all();
        throw;
    }
    close_restart_files();
    release_all();
}

} // namespace voran
