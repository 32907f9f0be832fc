// Module SUMO, the driver and the data part: the header records (MEXE, the
// eigenmode file's name, KMODR, IPROB, ISPEC or NPAS1), the spectrum or the
// time data, the option lines AMO, CFT, INI, RMX and SRE, their prints, and
// the work arrays of sumo_m.  sumo_execution.cpp computes.
//
// Values the computation cannot take are refused as they are read: IPROB
// outside 1 to 3, ISPEC outside 0 to 2, NPAS1 below 1, DT not positive with
// more than one time point, a damping ratio outside [0, 1).
#include "modules/dynamics/sumo.hpp"

#include "fe/element_helpers.hpp"
#include "fe/nodal_print.hpp"
#include "fe/print_helpers.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "model/result_print.hpp"
#include "modules/dynamics/eigen_modules.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace voran {

namespace sumo_m {

void release_all() {
    for (auto *a : {&kmode, &ksre, &kloce, &kinte, &ktrv, &kgrmx}) a->deallocate();
    for (auto *a : {&valp, &vecpr, &vpam, &vspec, &vxi, &vxz, &vxpz, &vft, &vduha, &vui, &vvi, &vtrav, &vcoel,
                    &vcore, &vdle, &vint, &vcone, &vcont, &vefc})
        a->deallocate();
    tabsp.deallocate();
}

void allocate(int32_t nvalp, int32_t nmode, int32_t ncas, int32_t npas1, int32_t nb) {
    const int64_t neq = reso.neq, ndlt = codl.ndlt, nelt = elem.nelt, nsig = cont.nsig, nnt = codl.nnt;
    // The step tables together, before any is reserved: the first ones are
    // filled at once, so tables that fit one by one but not together would
    // take the machine's memory before the last one is refused.
    const int64_t step_reals = int64_t{ncas} * npas1 + int64_t{npas1} * nmode + std::max(2 * int64_t{npas1}, ndlt);
    const int64_t step_bytes = step_reals * int64_t{sizeof(double)} + int64_t{npas1} * int64_t{sizeof(int32_t)};
    if (allocation_refused(step_bytes, 1)) array_allocation_failed(step_reals + npas1 / 2 + 1, sizeof(double));
    fresh_array(kmode, nvalp);
    fresh_array(valp, nvalp);
    fresh_array(vecpr, neq);
    fresh_array(vpam, int64_t{ncas} * nmode);
    fresh_array(vspec, nmode);
    fresh_array(vxi, nmode);
    fresh_array(vxz, nmode);
    fresh_array(vxpz, nmode);
    fresh_array(vft, int64_t{ncas} * npas1);
    vft.fill(1.0);
    fresh_array(vduha, int64_t{npas1} * nmode);
    fresh_array(vui, std::max(ndlt, neq));
    fresh_array(vvi, std::max(ndlt, neq));
    fresh_array(vtrav, std::max({2 * int64_t{npas1}, ndlt, neq}));
    fresh_array(ksre, npas1);
    ksre.fill(1);
    fresh_array(vcoel, nb * nsig * nelt);
    fresh_array(kloce, asse.ndle);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vdle, asse.ndle);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    fresh_array(vcone, nsig);
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vefc, 9 * int64_t{necty.npb});
    fresh_array(ktrv, std::max(nnt, nelt));
    fresh_array(kgrmx, 20);
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    fresh_array(tabsp, 10000 + std::max({nelt * nsig, ndlt, props}));
}

} // namespace sumo_m

namespace {

const RecordPlace kPlace{"SUMO"};
constexpr std::size_t kNameWidth = 256;
constexpr int32_t kGroupLimit = 20;

bool test_run() { return typex.value != 1; }

// The eigenmode file's header: the total mass and NVALP, which the file must
// hold: 28 bytes of header, then per mode the eigenvalue record (16 bytes
// with its framing) and two vector records of NEQ values (8 NEQ + 8 bytes
// each).  A wild count stops here, before it sizes anything.
void read_eigenmode_header(int32_t unit, double &total_mass, int32_t &nvalp) {
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK || !BigEndianReader(bytes, unit).get_r8(total_mass))
        msg400("BLSUMO", unit, 4);
    if (io_read_record(unit, bytes) != IO_OK || !BigEndianReader(bytes, unit).get_i4(nvalp)) msg400("BLSUMO", unit, 4);
    std::error_code error;
    const auto size = std::filesystem::file_size(io_file_name(unit), error);
    if (error) msg400("BLSUMO", unit, 4);
    const int64_t per_mode = 16 + 2 * (8 + 8 * int64_t{reso.neq});
    const int64_t room = (static_cast<int64_t>(size) - 28) / per_mode;
    if (nvalp < 0 || nvalp > room) msg400("BLSUMO", unit, 4);
}

// IPROB, then ISPEC and NPAS1 as the problem asks; NB element-result blocks.
void read_problem(SumoRun &run, int32_t &nb) {
    sumo.ispec = 0;
    read_values(kPlace, "IPROB    (TYPE DE PROBLEME)", sumo.iprob);
    if (sumo.iprob < 1 || sumo.iprob > 3) ervali("BLSUMO", "IPROB", sumo.iprob);
    run.npas1 = 1;
    if (sumo.iprob != 2) {
        read_values(kPlace, "ISPEC", sumo.ispec);
        if (sumo.ispec < 0 || sumo.ispec > 2) ervali("BLSUMO", "ISPEC", sumo.ispec);
        if (sumo.ispec == 0) read_values(kPlace, "NPAS1", run.npas1);
        nb = 2;
    } else {
        read_values(kPlace, "NPAS1", run.npas1);
        nb = 1;
    }
    // The Duhamel integral writes the initial state into the first point.
    if (run.npas1 < 1) ervali("BLSUMO", "NPAS1", run.npas1);
    check_step_count("SUMO", "BLSUMO", "NPAS1", run.npas1);
}

// The modes kept, ten to a line.
void print_modes_kept(const SumoRun &run) { imprkm(run.nmode, run.nvalp, sumo_m::kmode.view(), 1, 1); }

void read_spectrum(const SumoRun &run) {
    using namespace sumo_m;
    read_array(kPlace, "VSPEC(I),I=1,NMODE", vspec.view(), run.nmode);
    print_modes_kept(run);
    aftitr(sumo.ispec == 1 ? "SPECREPDEP" : "SPECREPACC", 11, 4, "-");
    imptvr(run.nmode, vspec.view(), "NUMERDUMOD");
}

void read_time_data(const SumoRun &run) {
    if (sumo.iprob == 2) aftitr("TITREPCOMP", 11, 4, "-");
    read_values(kPlace, "TINI,DT", sumor.tini, sumor.dt);
    check_regular_steps(TimeList{"SUMO", "EXSUMO", "TINI,DT"}, sumor.tini, sumor.dt, run.npas1 - 1);
    afvali("NOMBRDEPAS", run.npas1 - 1, 55, 11);
    afvalr("VALPASTEMP", sumor.dt, 55, 11);
    print_modes_kept(run);
}

// ---------------------------------------------------------------------------
// Option lines.

// n 8-byte reals from one record of the file named on the next data line;
// a file with fewer values stops with message 400.
void read_values_file(int32_t n_records, std::vector<FView<double>> targets, int64_t n) {
    std::string name(kNameWidth, ' ');
    int32_t unit = 0;
    ficndo(2, 1, unit, name);
    std::vector<unsigned char> bytes;
    for (int32_t r = 0; r < n_records; ++r) {
        if (io_read_record(unit, bytes) != IO_OK) msg400("EXSUMO", unit, 4);
        BigEndianReader in(bytes, unit);
        for (int64_t i = 1; i <= n; ++i)
            if (!in.get_r8(targets[static_cast<std::size_t>(r)](i))) msg400("EXSUMO", unit, 4);
    }
    ficclo(unit);
}

void read_damping(const SumoRun &run, const RecordPlace &place) {
    using namespace sumo_m;
    read_array(place, "VXI(I),I=1,NMODE", vxi.view(), run.nmode);
    // The Duhamel integral takes sqrt(1 - xi^2): an underdamped oscillator.
    for (int32_t k = 1; k <= run.nmode; ++k)
        if (!(vxi(k) >= 0.0 && vxi(k) < 1.0)) refuse_real_value("EXSUMO", "VXI", vxi(k));
    afflbl(1);
    aftitr("PCAMORCRIT", 11, 4, "-");
    imptvr(run.nmode, vxi.view(), "NUMERDUMOD");
}

void read_time_functions(const SumoRun &run, const RecordPlace &place) {
    using namespace sumo_m;
    const int32_t nchar = cchar.nchar;
    const int64_t n = int64_t{nchar} * run.npas1;
    int32_t m2 = 0;
    read_values(place, "M2", m2);
    if (m2 < 1)
        read_array(place, "VFT(NPAS1*(I-1)+J),J=..,I=..", vft.view(), n);
    else
        read_values_file(1, {vft.view()}, n);
    afvali("NBRFONCCHA", nchar, 55, 11);
    if (esexe.mexe <= 1 && !test_run()) return;
    for (int32_t i = 1; i <= nchar; ++i) {
        afnume("FONCTION", i, 11, 1, 0, 1, " ");
        imprva(run.npas1, vft.at(int64_t{run.npas1} * (i - 1) + 1));
    }
}

void read_initial_state(SumoRun &run, const RecordPlace &place) {
    using namespace sumo_m;
    const int32_t ndlt = codl.ndlt, neq = reso.neq;
    int32_t m2 = 0;
    read_values(place, "M2", m2);
    if (m2 < 1) {
        read_array(place, "VUI(I),I=1,NDLT", vui.view(), ndlt);
        read_array(place, "VVI(I),I=1,NDLT", vvi.view(), ndlt);
    } else {
        read_values_file(2, {vui.view(), vvi.view()}, ndlt);
    }
    for (FArray<double> *v : {&vui, &vvi}) {
        focond(v->view(), v->view(), model::kneq.view(), ndlt);
        for (int32_t i = neq + 1; i <= ndlt; ++i) (*v)(i) = 0.0;
    }
    run.initial_state = true;
    if (esexe.mexe <= 1 && !test_run()) return;
    FArray<double> zero = zero_prescribed_values();
    for (auto [title, v] : {std::pair{"DEPLINITIA", &vui}, std::pair{"VITEINITIA", &vvi}}) {
        afflbl(1);
        aftitr(title, 11, 4, "-");
        prsol(model::kdlnc.view(), zero.view(), model::kneq.view(), v->view(), model::kimso.view(), ktrv.view());
    }
}

void read_extremes(SumoRun &run, const RecordPlace &place) {
    read_values(place, "IUMX,ICMX", run.iumx, run.icmx);
    read_values(place, "NGRCP", run.ngrcp);
    if (run.ngrcp > kGroupLimit) ertblo("EXSUMO", "KGRMX", run.ngrcp, kGroupLimit);
    if (run.ngrcp < 0) ervali("EXSUMO", "NGRCP", run.ngrcp);
    read_array(place, "KGRMX(I),I=1,NGRCP", sumo_m::kgrmx.view(), run.ngrcp);
}

void read_storage(SumoRun &run, const RecordPlace &place) {
    read_array(place, "KSRE(I),I=1,NPAS1", sumo_m::ksre.view(), run.npas1);
    read_values(place, "ISRC", run.isrc);
    // The element results are stored with ISRC values an element: a
    // negative count has no meaning.
    if (run.isrc < 0) ervali("EXSUMO", "SUMO ISRC", run.isrc);
    if (run.isrc > 0) run.isrc = cont.nsig;
}

// Option lines in any order and number, a later one replacing an earlier
// one's values; the first other line is left for the module loop.
void read_options(SumoRun &run) {
    std::string text;
    while (next_data_line(text)) {
        const std::string word = text.substr(0, 3);
        const std::string option = word + " ";
        const RecordPlace place{"SUMO", option};
        if (word == "AMO")
            read_damping(run, place);
        else if (word == "CFT")
            read_time_functions(run, place);
        else if (word == "INI")
            read_initial_state(run, place);
        else if (word == "RMX")
            read_extremes(run, place);
        else if (word == "SRE")
            read_storage(run, place);
        else {
            io_backspace(esexe.data_unit);
            return;
        }
        afmocl(word);
    }
}

} // namespace

void exsumo(FView<int32_t> kmodr, SumoRun &run) {
    using namespace sumo_m;
    for (int32_t i = 1; i <= run.nvalp; ++i) kmode(i) = kmodr(i);
    if (sumo.iprob == 1) aftitr("TITSPCSRSS", 11, 4, "-");
    if (sumo.iprob == 3) aftitr("TITSPECCQC", 11, 4, "-");
    if (sumo.iprob != 2 && sumo.ispec != 0)
        read_spectrum(run);
    else
        read_time_data(run);
    read_options(run);
    if (test_run()) {
        verlec();
        return;
    }
    sumo_response(run);
}

void blsumo() {
    aftimo("TITMODSUMO", "SUMO", 4, 1);
    int32_t mexe = 0;
    read_values(kPlace, "INDICATEUR MEXE", mexe);
    esexe.mexe = std::min(mexe, 2);

    SumoRun run;
    std::string name(kNameWidth, ' ');
    ficndo(2, 1, run.iunit, name);
    try {
        read_eigenmode_header(run.iunit, run.total_mass, run.nvalp);
        FArray<int32_t> kmodr;
        read_new_array(kPlace, "KMODR(I),I=1,NVALP", kmodr, run.nvalp);
        run.nmode = static_cast<int32_t>(
            std::count_if(kmodr.data(), kmodr.data() + run.nvalp, [](int32_t flag) { return flag != 0; }));
        int32_t nb = 1;
        read_problem(run, nb);
        sumoi.nstep = run.npas1 - 1;
        run.ncas = std::max(cchar.nchar, 1);
        sumo_m::allocate(run.nvalp, run.nmode, run.ncas, run.npas1, nb);
        exsumo(kmodr.view(), run);
    } catch (...) {
        sumo_m::release_all();
        throw;
    }
    ficclo(run.iunit);
    sumo_m::release_all();
}

} // namespace voran
