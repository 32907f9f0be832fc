// Every shared record back to its start value (the default member
// initialisers of its struct), as at the start of the process: the start
// of a run gives it no word an earlier run in the same process left.  The
// unit table (cfic) and the status-file record (messg) belong to the unit
// layer, which frees them as it closes the units.
#include "kernel/initial_values.hpp"

#include "kernel/drivers.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"

#include "records/boundary.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"

namespace voran {

// Assigns to each record a value built from {}, so the default member initialisers of its struct
// apply, and a member without one becomes zero or empty. The record itself stays where it is, so a
// reference to it still holds, but a pointer into the contents of one of its arrays must not be
// kept across this call. It has to come before the configuration, iosvor and bdatac, because it
// wipes what they store. A new shared record needs a line here, or a second run in the same
// process starts with the first run's value.
void fresh_shared_records() {
    // records/boundary.hpp
    noya = {};
    rgny = {};
    dynf = {};
    sortie = {};
    fktrav = {};
    cred = {};
    chdl = {};
    chaft = {};
    chaf = {};
    fchaf = {};
    nydl = {};
    loknty = {};
    // The equa_m names are reset one by one because each is a variable of its own. A new member of
    // a record such as dynf is covered by that record's single line, while a new equa_m variable
    // keeps its old contents until it gets a line here.
    equa_m::kdte = {};
    equa_m::kdldc = {};
    equa_m::kdeq = {};
    equa_m::knty = {};
    equa_m::kpnty = {};
    equa_m::kpgry = {};
    equa_m::kcgg = {};
    equa_m::kprny = {};
    equa_m::vprny = {};
    equa_m::kdlyc = {};
    equa_m::kyeq = {};

    // records/families.hpp
    gescoq = {};
    // bdatac resets this record and gescoq to the same default values, so the two places agree
    // whichever was run last.
    multilayer_sizing = {};
    gespou = {};
    couche = {};
    jeje = {};
    axis = {};
    spg = {};
    aknap = {};
    cfdiff = {};
    cock = {};
    rggw = {};
    pas = {};
    meth = {};
    gravi = {};
    poids = {};
    comu = {};
    bfgs1 = {};
    vnli = {};
    gtmp = {};
    varmp = {};
    cconv = {};
    qconv = {};
    ratimp = {};
    calckm = {};

    // records/fe.hpp
    lvec = {};
    matrix = {};
    frigi = {};
    fint = {};
    fvec = {};
    penal = {};
    inverted_point = {};
    typea = {};
    assmie = {};
    nolint = {};
    calmas = {};
    verti = {};
    inverted_point = {};

    // records/kernel.hpp
    eclav = {};
    esexe = {};
    cjdd = {};
    acdir = {};
    // The word-pool counters are not yet usable after this line: iosvor sets top, in_use and peak
    // to 1 and per_word to 2, and must run before anything draws on the pool.
    alloc = {};
    osgen = {};
    etumo = {};
    typex = {};
    modex = {};
    multif = {};
    alkrgi = {};
    datafo = {};
    tcdtnl = {};
    tvplas = {};
    varenv = {};
    // With varenv just above, this holds the names from which deflan and nouvel build the paths of
    // the language file and the news file. Both records must be filled again between this reset
    // and those calls.
    ficonf = {};
    osmem1 = {};
    osmem2 = {};
    lonom = {};
    osclc = {};
    // The underscore is needed because const is a C++ keyword; for_ further down has one for the
    // same reason.
    const_ = {};
    nompr = {};
    datexe = {};
    // The slot marks also need bdatac, which fills them with 1, the mark of a free slot.
    locva = {};
    angle = {};
    cnoms = {};
    entet = {};
    cmail1 = {};
    cmail2 = {};
    esdbg = {};

    // records/laws.hpp
    dtnls = {};
    // bdatac must follow here too: it sets every flag to 1, which makes every material model
    // available.
    imodac = {};
    damd = {};
    noli = {};
    provis = {};
    returns_outside = {};
    mobile = {};
    tkbo = {};

    // records/model.hpp
    elem = {};
    fchar = {};
    fcond = {};
    codl = {};
    asse = {};
    cchar = {};
    condt = {};
    sets_taken = {};
    cont = {};
    impr = {};
    pint = {};
    forma = {};
    sigz = {};
    secur = {};
    sumo = {};
    forep = {};
    ecoul = {};
    reso = {};
    cond = {};
    rgdt = {};
    crep = {};
    four = {};
    necty = {};
    ejoin = {};
    loknte = {};
    if431 = {};
    eletyp = {};
    profil = {};

    // records/model_arrays.hpp
    model::vcorg = {};
    // For the tables of the model, {} drops the contents and the size together, which is how the
    // memory of an earlier, perhaps larger, model is given back. Code that indexes one of them
    // must wait until the new model has sized it.
    model::knte = {};
    model::kpnte = {};
    model::ktype = {};
    model::kpgre = {};
    model::kprop = {};
    model::vprop = {};
    model::kdlnc = {};
    model::kdlei = {};
    model::kneq = {};
    model::kld = {};
    model::vdimp = {};
    model::krepn = {};
    model::vrepv = {};
    model::knemm = {};
    model::kimso = {};
    model::kimrc = {};

    // records/modules.hpp
    plas = {};
    duvu = {};
    convergence_notes = {};
    convergence_retry = {};
    gdkf = {};
    exp_ = {};
    // Named with an underscore, like exp_ above, to keep clear of the standard library functions
    // time and exp.
    time_ = {};
    pilo2 = {};
    hil1 = {};
    iterlo = {};
    linh = {};
    corgt = {};
    dynir = {};
    csli = {};
    dmge = {};
    fstk = {};
    dtnsym = {};
    dynii = {};
    fmasse = {};
    famort = {};
    frep = {};
    mode = {};
    sstr = {};
    sumoi = {};
    sumor = {};
    flam07 = {};
    // Words 4 to 6 get their thickness coefficients back only when bdatac runs.
    tact1 = {};
    tact2 = {};
    tact3 = {};
    frein = {};
    tlx = {};
    tact4 = {};
    gpla = {};
    bfgs = {};
    ratios = {};
    gdpla = {};
    gdep = {};
    bk2 = {};
    arc = {};
    elapla = {};
    cfired = {};
    pres = {};
    matini = {};
    toto = {};
    tibrex = {};
    fsec = {};
    fseg = {};
    freb = {};
    mreac = {};
    freac = {};
    stocha = {};
    preco = {};
    proto = {};
    est = {};
    ihomog = {};
    cphired = {};
    convk2 = {};
    visco = {};
    murta = {};
    condsm = {};
    comat = {};
    cphy = {};
    vizu = {};
    rtxo = {};
    grina = {};
    prtmss = {};
    teech = {};
    qab = {};
    cqab = {};
    vizo = {};
    nappe = {};
    psuin = {};
    repmb = {};
    choc = {};
    pinl = {};
    start_of_increment = {};
    fcmcci = {};
    adher = {};
    line = {};
    ftrav = {};
    dtli = {};
    precd = {};
    flim = {};
    caxi = {};
    dhyd = {};
    nefn = {};
    sefn = {};
    aar = {};
    aar2 = {};
    bfeu = {};
    envir = {};
    indar = {};
    pdg = {};
    visela = {};
    // A plain number and not a record, hence the explicit value.
    tempini = 0.0;
    anif = {};
    tacf = {};
    acb1 = {};
    acb2 = {};
    grini = {};
    prop = {};
    rea1 = {};
    rea2 = {};
    rea3 = {};
    convergence_notes = {};

    // records/output.hpp
    fadres = {};
    fresu = {};
    postpro = {};
    tbmul = {};
    stok = {};
    fstok = {};
    fprs = {};

    // records/solvers.hpp
    types::isolv = 0;
    // From here on many names are single numbers grouped under a qualifier, not members of one
    // record. Each is set by its own line, with a zero of its own type, and one left out would
    // carry its value from run to run.
    types::iio = 0;
    types::ignd = 0;
    types::gerpiv = 0;
    types::ispace = 0;
    types::ispacei = 0;
    // The factor becomes 20.0 again in bdatac.
    tolmul = {};
    stat_fac::nnz = 0;
    stat_fac::nnz_lu = 0;
    stat_fac::totspace_i = 0;
    stat_fac::totspace_r = 0;
    stat_fac::tamponi = 0;
    stat_fac::tamponr = 0;
    stat_fac::taille_i = 0;
    stat_fac::taille_r = 0;
    stat_fac::totfac = 0;
    stat_fac::totcoef = 0;
    stat_fac::avnnz = 0;
    stat_fac::ilgst = 0;
    stat_fac::ishrst = 0;
    stat_fac::llgst = 0;
    stat_fac::lshrst = 0;
    stat_fac::nphase = 0;
    stat_fac::num_bloc = 0;
    // A fresh array of 9 elements, not {}: the reset has to restore the size as well as the
    // values, since this array has a fixed length instead of being sized by the model.
    stat_fac::info = FArray<int64_t>(9);
    stat_fac::cmp_data = 0;
    stat_fac::nbiter = 0;
    stat_fac::res_i = 0.0;
    stat_fac::res_f = 0.0;
    stat_fac::scres_i = 0.0;
    stat_fac::scres_f = 0.0;
    stat_fac::aff_iter = 0;
    stat_fac::stop_voran = 0;
    stat_temps::tass = 0.0f;
    stat_temps::tsym = 0.0f;
    stat_temps::tfac = 0.0f;
    stat_temps::titer = 0.0f;
    stofac::megr = 0;
    stofac::mfaci = 0;
    stofac::mfacr = 0;
    stofac::trec = 0;
    // Sized explicitly like info above, here with 2 elements.
    stofac::nb_rec = FArray<int32_t>(2);
    stofac::nb_rec_eg = 0;
    tab_mul::kpni = {};
    tab_mul::kni = {};
    tab_mul::kp = {};
    tab_mul::kp1 = {};
    tab_mul::knv = {};
    tab_mul::kna = {};
    tab_mul::kne = {};
    tab_mul::knb = {};
    tab_mul::kjcn = {};
    tab_mul::kicn = {};
    tab_mul::vaval = {};
    tab_mul::kpcn = {};
    tab_mul::kcn = {};
    tab_mul::kpbloc = {};
    tab_mul::ku0ptn = {};
    tab_mul::kl0ptn = {};
    tab_mul::kajsup = {};
    tab_mul::kajinf = {};
    tab_mul::kaicn = {};
    tab_mul::vaaval = {};
    tab_mul::kbjcn = {};
    tab_mul::kjinb = {};
    tab_mul::kqblo = {};
    tab_mul::kq1blo = {};
    tab_mul::kj2bin = {};
    tab_mul::kbicn = {};
    tab_mul::klptn = {};
    tab_mul::kaptn = {};
    tab_mul::vrhs = {};
    tab_mul::klupar = {};
    tab_mul::kluenf = {};
    tab_mul::kluinf = {};
    tab_mul::vbaval = {};
    tab_mul::solver_copy = {};
    alter_fac::data_pardiso = {};
    def_type_symbolique::graphe = {};
    hors_bloc::coefs_hb = {};
    val_fac::facteurs = {};
    param_assymb_lc::pos = 0;
    param_assymb_lc::dlu = 0;
    param_assymb_lc::flu = 0;
    param_assymb_lc::dor = 0;
    param_assymb_lc::for_ = 0;
    param_assymb_lc::pmod = 0;
    param_assymb_lc::fmod = 0;
    param_assymb_lc::flagcl = 0;
    param_assymb_lc::clfront = 0;
    param_assymb_lc::clpivaj = 0;
    param_assymb_lc::xcl = 0;
    param_assymb_lc::lupindice = 0;
    rec_param::nrec_i = 0;
    rec_param::nrec_r = 0;
    rec_param::tbloc_rec = 0;
    // Unlike the three counts before it, this and bloc_rec are reset through {}, so they fall back
    // to their default state along with the counts that go to zero.
    rec_param::lrec = {};
    rec_param::bloc_rec = {};

    // The records of the modules that live over a run.
    fresh_fracture_records();
    // The records reset by these four calls are not named in this function, so a new one among
    // them belongs in the function called, not in the list above.
    fresh_linear_records();
    fresh_results_file_records();
    fresh_large_strain_records();
    // And the files this run reads, which no output may replace, and the
    // equations the listing's notes named.
    forget_run_inputs();
    // What was noted during an earlier run goes as well; otherwise an equation named then could
    // affect the notes of this run's listing.
    forget_module_notes();
    forget_element_caches();
}

} // namespace voran
