// Module NAPP: the driver (header records, numbering, work arrays, storage
// plan, work files), the aquifer layers (lecnap) and the reader of the time
// table and the options.  The computation is in napp_steps.cpp.
#include "modules/groundwater/napp.hpp"

#include "fe/nodal_print.hpp"
#include "fe/print_helpers.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "model/time_lists.hpp"
#include "modules/diffusion/diffusion_services.hpp"
#include "modules/linear/line.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace napp_m {

// Frees each array declared in namespace napp_m of the header, in three groups because a braced
// pointer list needs one element type. The arrays are namespace variables that outlive blnapp, so
// a newly declared one must be added here or it stays allocated after the module ends.
void release_all() {
    for (auto *a : {&kloce, &ktrav, &kinte, &kcond, &ksre, &keb, &kpb}) a->deallocate();
    for (auto *a : {&vgeom, &vfg, &vcore, &vke, &vfe, &vdle, &vint, &vum, &vumi, &vumk, &vfm, &vfn, &vft, &vtemps,
                    &vknd, &vkmd, &vcond, &vcont, &vcone, &vcoel, &vvit, &vnoli, &vkgs, &vkgi})
        a->deallocate();
    tabsp.deallocate();
}

} // namespace napp_m

namespace {

const RecordPlace kHeader{"NAPP"};
constexpr const char *kDriver = "BLNAPP";
constexpr const char *kRoutine = "EXNAPP";
constexpr const char *kLayers = "LECNAP";
// Layer flags of record nappe.
constexpr int32_t kMaxLayers = 30;

// Value 1 is the "EXEC" run; with any other value exnapp stops once the options are read.
bool test_run() { return typex.value != 1; }

// NNOE: the largest node count of an element.
int32_t largest_element() {
    int32_t nnoe = 0;
    // The nodes of element e occupy entries kpnte(e) to kpnte(e + 1) - 1 of knte, so the
    // difference is its node count: pointers 1, 4, 8 give 3 and 4 nodes, and NNOE = 4. This needs
    // kpnte to hold NELT + 1 entries.
    for (int32_t e = 1; e <= elem.nelt; ++e) nnoe = std::max(nnoe, model::kpnte(e + 1) - model::kpnte(e));
    return nnoe;
}

// ---------------------------------------------------------------- layers

// The elevation of one surface at every node into z (NNT values).
void read_surface(int32_t isub, FView<double> z) {
    const int32_t nnt = codl.nnt, ndim = codl.ndim;
    // Coordinates are stored node by node, NDIM values each: with NDIM = 2, node 3 has x in word 5
    // and y in word 6. The product is formed in 64 bits so that a large mesh does not overflow the
    // index.
    const auto x = [&](int32_t n) { return model::vcorg(int64_t{n - 1} * ndim + 1); };
    const auto y = [&](int32_t n) { return model::vcorg(int64_t{n - 1} * ndim + 2); };
    switch (isub) {
    case 0:
        read_array(kHeader, "VFG(I),I=1,NNT", z, nnt);
        return;
    // A plane given by its normal (XN,YN,ZN) and one point (X1,Y1,Z1), solved for z. Normal
    // (1,0,2) through (0,0,10) gives a = -0.5, so a node at x = 4 has elevation 8.
    case 1: {
        double xn = 0, yn = 0, zn = 0, x1 = 0, y1 = 0, z1 = 0;
        read_values(kHeader, "XN,YN,ZN,X1,Y1,Z1", xn, yn, zn, x1, y1, z1);
        const double a = -xn / zn, b = -yn / zn;
        for (int32_t n = 1; n <= nnt; ++n) z(n) = (x(n) - x1) * a + (y(n) - y1) * b + z1;
        return;
    }
    case 2: {
        double a = 0, b = 0, c = 0;
        read_values(kHeader, "A,B,C", a, b, c);
        for (int32_t n = 1; n <= nnt; ++n) z(n) = a * x(n) + b * y(n) + c;
        return;
    }
    // The surface comes from a file of its own: one record of NNT reals, on a unit obtained for
    // this layer and closed straight after, so each layer may name another file.
    case 3: {
        std::string name(256, ' ');
        int32_t unit = 0;
        ficndo(2, 1, unit, name);
        read_real_record(unit, z, nnt, kLayers);
        ficclo(unit);
        return;
    }
    default:
        ervali(kLayers, "MSUB", isub);
    }
}

} // namespace

// The layer surfaces into the element state records (after the result
// area of cont(1) words, NNOE words per layer, empty slots 0) and the layer
// properties of every group into its real properties.
void lecnap(const NappRun &run, FView<double> vgeom, FView<double> vfg, FView<int32_t> ktrav) {
    const int32_t nc = run.nc, nnoe = nappe.stride, nsig = cont.nsig, stride = run.stride;
    // One surface is held in vfg at a time and copied into the element records before the next
    // layer overwrites it. The data must therefore give all NC surfaces first, then the properties
    // group by group.
    for (int32_t i = 1; i <= nc; ++i) {
        int32_t isub = 0;
        read_values(kHeader, "ISUB", isub);
        read_surface(isub, vfg);
        if (run.prints.tables) {
            afnume("COTECOUAQU", i, 11, 2, 1, 0, "-");
            prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vfg, model::kimso.view(), ktrav);
        }
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            // Words that precede this layer's slots in vgeom. With nsig = 6, NNOE = 4 and NC = 3
            // the stride is 18; element 2, layer 3 gives 18 + 6 + 8 = 32, so its elevations go to
            // words 33 to 36.
            const int64_t first = int64_t{e - 1} * stride + nsig + int64_t{i - 1} * nnoe;
            int32_t k = 0;
            for (int32_t p = model::kpnte(e); p < model::kpnte(e + 1); ++p) {
                const int32_t n = model::knte(p);
                // k advances even for a node number outside 1..NNT, which gets 0, so slot k still
                // matches the element's k-th node.
                vgeom(first + ++k) = n >= 1 && n <= codl.nnt ? vfg(n) : 0.0;
            }
        }
    }

    afflbl(3);
    aftitr("CARHYDROGE", 11, 4, "-");
    afflbl(2);
    aftitr("TINOTATION", 16, 4, "-");
    int32_t lines = 6;
    afmult("LEGHYDRNAP", lines, 18, 1, 1);
    const int64_t slice = int64_t{elem.ncm} + elem.nprel;
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        afflbl(1);
        for (int32_t i = 1; i <= nc; ++i) {
            double akx = 0, aky = 0, akxy = 0, por = 0;
            read_values(kHeader, "AKX,AKY,AKXY,POR", akx, aky, akxy, por);
            // Each group owns a slice of ncm + nprel words, with four words per layer from its
            // start. With a slice of 130, group 2, layer 3 gives base 138 and fills words 139 to
            // 142.
            const int64_t base = int64_t{g - 1} * slice + 4 * int64_t{i - 1};
            model::vprop(base + 1) = akx;
            model::vprop(base + 2) = aky;
            model::vprop(base + 3) = akxy;
            model::vprop(base + 4) = por;
            fwrite(esexe.listing_unit, "(10X,'IG = ',I3,5X,'IC = ',I3,5X,'AKX, AKY, AKXY, POR = ',1P,4E12.4)", g, i,
                   akx, aky, akxy, por);
        }
    }
}

namespace {

// ---------------------------------------------------------------- options

// INI: ITRANS (ALPHA for 2), M3 and the initial heads of mode M3.
void read_initial_state(NappRun &run, const StepReader &reader, const RecordPlace &place) {
    using namespace napp_m;
    read_values(place, "ITRANS", run.itrans);
    // ALPHA weights the newest solution in steady_state: 1 replaces the heads outright, 0.5 takes
    // the mean with the previous iterate. The first pass uses 1 whatever is read here.
    if (run.itrans == 2) read_values(place, "ALPHA", run.alpha);
    if (run.itrans == 1) run.alpha = 1.0;
    if (run.itrans > 0) {
        afflbl(1);
        aftitr("INIREGPERM", 11, 1, " ");
        afflbl(1);
    }
    int32_t m3 = 0;
    read_values(place, "M3", m3);
    if (m3 < 0 || m3 > 3) ervali(kRoutine, "M3", m3);
    // Zeroed first, so an entry that the chosen mode does not write starts from a zero head.
    for (int32_t i = 1; i <= codl.ndlt; ++i) vumi(i) = 0.0;
    const InitialStateLabels labels{"VUMI(I),I=1,NDLT    (M3=0)", "VUM0                (M3=1)",
                                    "NG,KTRAV(I),VFG(I),I=1,NG)"};
    read_initial_kind(reader, place, m3, labels, vumi.view(), vfg.view(), ktrav.view());
}

// VIT: the layers whose permeabilities give the velocities.
void read_velocity_layers(const NappRun &run, const RecordPlace &place) {
    using namespace napp_m;
    constexpr std::string_view label = "NCVIT,(KTRAV(I),I=1,NCVIT)";
    int32_t ncvit = 0;
    read_values(place, label, ncvit);
    if (ncvit < 0 || ncvit > run.nc) ervali(kRoutine, "NCVIT", ncvit);
    // The length of the list is known only once NCVIT has been read, so the record is stepped back
    // over and read again whole, count included.
    io_backspace(esexe.data_unit);
    FRefs targets{FRef(ncvit)};
    for (int32_t i = 1; i <= ncvit; ++i) targets.emplace_back(ktrav(i));
    read_record(place, label, targets);
    for (int32_t i = 1; i <= ncvit; ++i)
        if (ktrav(i) < 1 || ktrav(i) > run.nc) ervali(kRoutine, "KTRAV(I)", ktrav(i));
    // The list replaces the default set by exnapp, in which all NC layers are on. With NC = 4, the
    // record 2 1 3 leaves layers 1 and 3 on; NCVIT = 0 turns all off, and a repeated layer has no
    // further effect. Assembly sets nappe.all_layers to 1 and the velocity pass sets it to 0, so
    // the choice is meant for the velocities and not for the heads.
    for (int32_t m = 1; m <= kMaxLayers; ++m) nappe.switches(m) = 0;
    for (int32_t i = 1; i <= ncvit; ++i) nappe.switches(ktrav(i)) = 1;
}

// Options may come in any order, and an option left out keeps the default put in place beforehand
// by allocate_arrays or exnapp. Only the first three characters of a line select the option.
void read_options(NappRun &run, const StepReader &reader, const StepTables &tables) {
    using namespace napp_m;
    std::string text;
    // A line that opens a module (LIMI after NAPP) is no option.
    while (next_option_line(text)) {
        const std::string word = text.substr(0, 3);
        const std::string option = word + " ";
        const RecordPlace place{"NAPP", option};
        if (word == "CFT") {
            read_load_functions(reader, place, tables);
        } else if (word == "INI") {
            read_initial_state(run, reader, place);
        } else if (word == "LIM") {
            read_condition_functions(reader, place, tables, vfg.view(), "TABLEAUX KCOND ET VCOND", 66);
        } else if (word == "SRE") {
            read_storage_choices(place, tables, run.steps, "KSRE(I),I=1,NPAS1");
        } else if (word == "STK") {
            open_storage_file(run.steps);
        } else if (word == "VIT") {
            read_velocity_layers(run, place);
        } else {
            // An unknown word ends the options; the line is put back so that the next reader finds
            // it.
            io_backspace(esexe.data_unit);
            break;
        }
        afmocl(word);
    }
    wlig("e", " ");
}

// ---------------------------------------------------------------- driver

void allocate_arrays(const NappRun &run) {
    using namespace napp_m;
    // Needs NPAS1, the condition-set rows and the state stride, so it runs after those are read.
    // It also replaces the smaller vfg and ktrav that lecnap used, whose contents are no longer
    // needed.
    const int64_t m = asse.ndle, nelt = elem.nelt, nnt = codl.nnt, ndlt = codl.ndlt, neq = reso.neq;
    const int64_t nsig = cont.nsig, npas1 = run.npas1, points = int64_t{run.ncond} * npas1;
    fresh_array(kloce, std::max(m, nnt * codl.ndln));
    fresh_array(vfg, std::max(npas1, ndlt));
    // Work lists; the penalty routine also puts one condition set there.
    fresh_array(ktrav, std::max(2 * std::max(nelt, nnt), int64_t{condt.nclt_max}));
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vke, 2 * m * m);
    fresh_array(vfe, m);
    fresh_array(vdle, m);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    // vum and vfm keep the heads and load at the start of a sub-step, vumk the previous iterate
    // and vfn the load at the end of the step. vumi serves in turn as current heads, right-hand
    // side and solution, which is why the others must hold copies.
    for (auto *a : {&vum, &vumi, &vumk, &vfm, &vfn}) fresh_array(*a, ndlt);
    // One column of NPAS1 values per load function, plus one more: NPAS1 = 5 with 2 functions
    // takes 15 words. Without option CFT every factor stays 1.
    fresh_array(vft, npas1 * (int64_t{cchar.nchar} + 1));
    vft.fill(1.0);
    // vtemps, the step table, is read by the driver before the others.
    fresh_array(vknd, neq);
    fresh_array(vkmd, neq);
    fresh_array(kcond, points);
    fresh_array(vcond, points);
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vcone, nsig);
    fresh_array(vcoel, nelt * nsig);
    fresh_array(vvit, nelt * nsig);
    fresh_array(vnoli, run.stride);
    fresh_array(ksre, npas1);
    // A positive entry asks for the instant to be stored, so without option SRE all of them are.
    ksre.fill(1);
    // One more than the 500 that the driver puts in matrix.nbloc before gesma1 receives both
    // tables; change these sizes together.
    fresh_array(keb, 501);
    fresh_array(kpb, 501);
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    fresh_array(tabsp, 10000 + std::max({props, nelt * nsig, ndlt}));
}

void open_work_files(const NappRun &run) {
    fictrv(2, frigi.unit3);
    fictrv(3, frigi.unit1);
    // Matrix B serves only the time steps, so its file is opened only when there is at least one.
    // Unit 0 marks a file as not opened, and close_work_files relies on that.
    frigi.unit2 = 0;
    if (run.npas1 > 1) fictrv(3, frigi.unit2);
    // Rounds up the records per element type: 1000 words in records of 256 give 3 + 1 = 4. An
    // exact multiple gets one spare record.
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    fint.unit = 0;
    if (fint.nrect > 0) fictrv(3, fint.unit);
}

void close_work_files() {
    for (int32_t *unit : {&frigi.unit1, &frigi.unit2, &frigi.unit3, &fint.unit})
        if (*unit != 0) ficclo(*unit);
}

void read_header(NappRun &run) {
    int32_t mexe = 0;
    read_values(kHeader, "INDICATEUR MEXE", mexe);
    // Larger values act as 15.
    esexe.mexe = std::min(mexe, 15);
    run.prints = step_prints(esexe.mexe);
    read_values(kHeader, "NC NB DE COUCHES DE L AQUIF.", run.nc);
    if (run.nc < 1 || run.nc > kMaxLayers) ervali(kDriver, "NC", run.nc);
    nappe.nl = run.nc;
    afvali("NBCOUAQUIF", run.nc, 50, 11);
    nappe.stride = largest_element();
    // nappe.stride counts the words of one layer, run.stride those of a whole element record;
    // lecnap, the assembly and the velocity pass must all use the same pair.
    run.stride = cont.nsig + run.nc * nappe.stride;
}

} // namespace

// The bundle holds views, not copies, so it must be built after allocate_arrays and becomes stale
// if one of these arrays is allocated again.
StepTables napp_step_tables(const NappRun &run) {
    using namespace napp_m;
    return {.npas1 = run.npas1, .nchar = cchar.nchar, .ncset = run.ncond, .vtemp = vtemps.view(), .vft = vft.view(),
            .kcond = kcond.view(), .vcond = vcond.view(), .ksre = ksre.view()};
}

bool exnapp(NappRun &run) {
    using namespace napp_m;
    const StepReader reader{"NAPP", kRoutine, run.prints.tables};
    const StepTables t = napp_step_tables(run);
    // Defaults for the conditions and the layer switches come before read_options, which
    // overwrites them.
    set_condition_defaults(t);
    for (int32_t m = 1; m <= kMaxLayers; ++m) nappe.switches(m) = m <= run.nc ? 1 : 0;
    print_step_table(t, "(//,10X,'T0,DT(I),I=1,NPAS',/)");
    read_options(run, reader, t);
    if (test_run()) return true;
    return napp_time_loop(run);
}

// Reads the data in its fixed order (header, layers, iteration limits, time table), sizes the
// arrays and matrix blocks from it, then hands over to exnapp for the options and the computation.
void blnapp() {
    aftimo("TITMODNAPP", "NAPP", 4, 1);
    if (typex.value == 1) sores1("NAPP", model::kprop.view(), model::vprop.view(), model::kdlnc.view());

    // Every degree of freedom an equation on the skyline storage for the
    // time of the module; the model's numbering and the solver chosen before
    // come back at its end.
    const ModelNumberingScope numbering;
    const SkylineSolverScope skyline;
    close_units_of_the_previous_module();
    asse.nsym = 0;
    number_every_dof();
    require_skyline_profile(kDriver);
    // The penalty routine reads each condition set into vdimp.
    alloc_m::motabr(model::vdimp, std::max(condt.nclt_max, 1));

    // Declared outside the try block so that the handler can still close the storage file through
    // run.steps.
    NappRun run;
    read_header(run);
    bool converged = true;
    try {
        {
            using namespace napp_m;
            fresh_array(vgeom, int64_t{elem.nelt} * run.stride);
            fresh_array(vfg, codl.nnt);
            fresh_array(ktrav, 2 * std::max(int64_t{elem.nelt}, int64_t{codl.nnt}));
            lecnap(run, vgeom.view(), vfg.view(), ktrav.view());
        }
        read_values(kHeader, "NITER,TOL", run.niter, run.tol);
        check_tolerance("NAPP", kDriver, "TOL", run.tol);
        read_values(kHeader, "NPAS1", run.npas1);
        if (run.npas1 < 1) ervali(kDriver, "NPAS1", run.npas1);
        check_step_count("NAPP", kDriver, "NPAS1", run.npas1);
        // NPAS1 counts time values including T0, so 6 values make 5 steps, and 1 means the initial
        // state alone.
        dtli.step = run.npas1 - 1;
        afflbl(4);
        afvali("PARAMNPAS1", run.npas1, 55, 11);
        afvali("NOMBRDEPAS", run.npas1 - 1, 55, 11);
        afflbl(2);
        run.ncond = condition_set_rows();

        read_step_lengths("NAPP", kRoutine, napp_m::vtemps, run.npas1, "VTEMPS(I), I=1,NPAS1");
        allocate_arrays(run);
        // An input to gesma1 here; the code below uses nbloc as the actual number of blocks. vkgs
        // can be sized only after that call: one block when the whole matrix fits, otherwise room
        // for two.
        matrix.nbloc = 500;
        gesma1(1, 2, model::kld.view(), napp_m::keb.view(), napp_m::kpb.view(), matrix.nbloc);
        open_work_files(run);
        fresh_array(napp_m::vkgs, matrix.nbloc <= 1 ? int64_t{matrix.lbloc} : 2 * int64_t{matrix.lbloc});
        fresh_array(napp_m::vkgi, 1);

        converged = exnapp(run);

        close_storage_file(run.steps);
        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit1, frigi.unit2, 0, 0, 0);
    } catch (...) {
        // The work arrays are not freed by unwinding, so they are released by hand before the
        // exception goes on; the two scope objects restore the numbering and the solver by
        // themselves.
        close_storage_file(run.steps);
        napp_m::release_all();
        throw;
    }
    // Files and arrays are released before the non-convergence status is raised, so that ending
    // needs no cleanup of its own.
    close_work_files();
    napp_m::release_all();
    // Results kept, the run ends on the non-convergence status.
    if (!converged) msgerr("EXNAPP", 200, 0, 9999);
}

} // namespace voran
