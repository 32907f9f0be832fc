// Sub-module DYNF of module EQUA, the frequency-domain solution of the
// integral-equation problem (time dependence e^(-i omega t)): the driver
// bldynf, its option reader ledynf, the frequency loop exdynf and the
// results of each frequency (sodynf and the listing prints).
//
// Per frequency the real and the imaginary parts of the unsymmetric system
// are assembled on their own work files (codes 2 and 25), combined into one
// complex skyline matrix (calmac), factorised and solved (csol1).  With
// A = A' + i A'' and the known values u = u' + i u'' the right-hand side is
// (A'u' - A''u'') + i (A''u' + A'u''), built by four passes (codes 2, 25,
// 20, 26); the interior points likewise (codes 6, 66, 60, 65).
//
// model::vdimp holds 2 NT reals, NT = NDLT + NDDT: the real parts of the
// known values (primal from 1, secondary from NDLT + 1), then from NT + 1
// their imaginary parts in the same order.
#include "boundary/dynf.hpp"

#include "boundary/complex_lu.hpp"
#include "boundary/equa.hpp"
#include "boundary/equa_assembly.hpp"
#include "boundary/linf.hpp"

#include "fe/local_frames.hpp"
#include "fe/nodal_print.hpp"
#include "fe/print_helpers.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "kernel/clock.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "modules/dynamics/eigen_modules.hpp"
#include "modules/linear/line.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/boundary.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace voran {

namespace {

const RecordPlace kPlace{"DYNF", "    ", 0};

// The reference of the levels: 2 (2e-5)^2 as the product rounds.
constexpr double kLevelDivisor = 8.000000000000001e-10;

// The arrays of the sub-module besides the assembly's (whose vfg is the
// right-hand side of one assembly pass, NEQ reals).
struct DynfArrays {
    EquaWork w;
    FArray<double> vfg;                 // 2 NEQ: complex right-hand side, then the solution
    FArray<double> vkgdi, vkgsi, vkgii; // the imaginary part during the assembly
    FArray<int32_t> ktrav;
    FArray<double> vtrav, vdual, vfq, vft, vcnd;
    FArray<int32_t> ksre;
    FArray<float> buffer;
    int32_t npas1 = 0, isrc = 1;
};

template <class T> void fresh(FArray<T> &a, int64_t n) {
    a.deallocate();
    a.allocate(std::max<int64_t>(n, 1));
}

void clock_line(const char *text) {
    DateRecord date;
    float t = 0.0f, s = 0.0f;
    sddate("INTR", date, t, s);
    fwrite(eclav.screen, "(7X,A,1X,F10.1,' secondes')", std::string(text), double(t));
}

void underlined(const std::string &text) {
    fwrite(esexe.listing_unit, "(//,10X,A,/,10X,A,//)", text, std::string(text.size(), '-'));
}

bool fs_type(const std::string &type) { return type.size() >= 2 && type[0] == 'F' && type[1] == 'S'; }

int32_t nt() { return codl.ndlt + chdl.nddt; }

// The complex value of a marker: the solution above 0, the known value
// below, 0 for none.
void marker_value(int32_t e, FView<double> vfg, double &re, double &im) {
    const int32_t neq = reso.neq, n = nt();
    re = im = 0.0;
    if (e > 0) {
        re = vfg(e);
        im = vfg(int64_t(neq) + e);
    } else if (e < 0) {
        re = model::vdimp(-e);
        im = model::vdimp(n - e);
    }
}

[[noreturn]] void refuse_element(int32_t e, const std::string &why) {
    fwrite(esexe.listing_unit, "(//,5X,A)",
           "DYNF : l'element " + std::to_string(e) + " ne tient pas dans le stockage des resultats : " + why);
    ervali("EXDYNF", "ELEMENT", e);
}

// The next condition set of the CHAF file: its secondary unknowns and
// their values.
bool read_chaf_set(std::vector<int32_t> &numbers, std::vector<double> &values) {
    const int32_t unit = fchaf.unit;
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK) return false;
    int32_t n = 0;
    BigEndianReader count(bytes);
    if (!count.get_i4(n) || n < 0 || n > chdl.nddt) return false;
    if (io_read_record(unit, bytes) != IO_OK) return false;
    BigEndianReader k(bytes);
    numbers.assign(static_cast<size_t>(n), 0);
    for (int32_t &x : numbers)
        if (!k.get_i4(x)) return false;
    if (io_read_record(unit, bytes) != IO_OK) return false;
    BigEndianReader v(bytes);
    values.assign(static_cast<size_t>(n), 0.0);
    for (double &x : values)
        if (!v.get_r8(x)) return false;
    return true;
}

// The known values of step ipas from the sets of both condition files: the
// m-th set read (m = 1 to the count of the pass) scaled by the factor of
// column 2m - 1 (real pass) or 2m (imaginary pass).  Each value goes to the
// place of its own unknown, the place that conlim gave it among all the
// prescribed unknowns of the files (-kneq, -kdeq): the sets need not list
// their unknowns in increasing order, nor hold the same ones.  The places
// are cleared first, so an unknown that no set of the pass holds is 0, not
// what the previous frequency left there.
void known_values(DynfArrays &a, int32_t ipas, bool imaginary) {
    const int32_t ndlt = codl.ndlt, nddt = chdl.nddt, npas1 = a.npas1, ncnd = condt.nset, nchaf = chaft.nsets;
    const int64_t half = imaginary ? nt() : 0;
    const auto factor = [&](FArray<double> &table, int32_t column) {
        return table(ipas + int64_t(column - 1) * npas1);
    };
    for (int32_t p = 1; p <= cond.nclt; ++p) model::vdimp(half + p) = 0.0;
    for (int32_t p = 1; p <= chaf.nclt; ++p) model::vdimp(half + ndlt + p) = 0.0;
    const int32_t cond_sets = imaginary ? ncnd / 2 : (ncnd + 1) / 2;
    if ((imaginary ? ncnd > 1 : ncnd > 0)) {
        io_rewind(fcond.unit);
        ConditionSet set;
        for (int32_t m = 1; m <= cond_sets; ++m) {
            if (!read_condition_set(set) || set.nclt > ndlt) conditions_file_unreadable();
            const double f = factor(a.vcnd, imaginary ? 2 * m : 2 * m - 1);
            for (int32_t i = 0; i < set.nclt; ++i) {
                const int32_t d = set.dofs[size_t(i)];
                if (d < 1 || d > ndlt || model::kneq(d) >= 0) conditions_file_unreadable();
                model::vdimp(half - model::kneq(d)) = f * set.values[size_t(i)];
            }
        }
    }
    const int32_t chaf_sets = imaginary ? nchaf / 2 : (nchaf + 1) / 2;
    if ((imaginary ? nchaf > 1 : nchaf > 0)) {
        io_rewind(fchaf.unit);
        std::vector<int32_t> numbers;
        std::vector<double> values;
        for (int32_t m = 1; m <= chaf_sets; ++m) {
            if (!read_chaf_set(numbers, values)) conditions_file_unreadable();
            const double f = factor(a.vft, imaginary ? 2 * m : 2 * m - 1);
            for (size_t i = 0; i < numbers.size(); ++i) {
                const int32_t k = numbers[i];
                if (k < 1 || k > nddt || equa_m::kdeq(k) >= 0) conditions_file_unreadable();
                model::vdimp(half - equa_m::kdeq(k)) = f * values[i];
            }
        }
    }
}

// One right-hand-side pass under `code` with the known values of one half:
// its vector added to (sign 1) or subtracted from (sign -1) the real
// (part 1) or imaginary (part 2) parts of the complex right-hand side.
void rhs_pass(DynfArrays &a, int32_t code, FView<double> known, int32_t part, double sign) {
    rgdt.icod = code;
    assef(a.w, frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, 2, known);
    for (int32_t k = 1; k <= reso.neq; ++k) a.vfg(2 * int64_t(k) - 2 + part) += sign * a.w.vfg(k);
}

void swap_imaginary(DynfArrays &a) {
    std::swap(a.w.vkgs, a.vkgsi);
    std::swap(a.w.vkgi, a.vkgii);
    std::swap(a.w.vkgd, a.vkgdi);
}

// Assembly, factorisation and solution of one frequency; vfg then holds the
// real parts of the solution, then its imaginary parts.
void solve_frequency(DynfArrays &a, int32_t ipas) {
    const int32_t neq = reso.neq, nbloc = matrix.nbloc, lbloc = matrix.lbloc, nrec = matrix.nrec;
    EquaWork &w = a.w;
    rgdt.icod = 2;
    assef(w, frigi.unit1, nbloc, lbloc, nrec, 0);
    if (nbloc == 1) {
        ecrit(frigi.unit1, 1, w.vkgs.view(), lbloc);
        ecrit(frigi.unit1, nrec + 1, w.vkgi.view(), lbloc);
    }
    clock_line("Temps CPU pour assembl. part. reelle     :");
    swap_imaginary(a);
    rgdt.icod = 25;
    assef(w, frigi.unit2, nbloc, lbloc, nrec, 0);
    if (nbloc == 1) {
        ecrit(frigi.unit2, 1, w.vkgs.view(), lbloc);
        ecrit(frigi.unit2, nrec + 1, w.vkgi.view(), lbloc);
    }
    swap_imaginary(a);
    clock_line("Temps CPU pour assembl. part. imaginaire :");
    for (int32_t k = neq; k >= 1; --k) {
        w.vkgd(2 * int64_t(k) - 1) = w.vkgd(k);
        w.vkgd(2 * int64_t(k)) = a.vkgdi(k);
    }
    calmac(w.vkgs.view(), w.vkgi.view(), a.vkgsi.view(), nbloc, lbloc, nrec, frigi.unit1, frigi.unit2, fktrav.unit);
    clock_line("Temps CPU pour calcul  matrice complexe  :");
    csol1(w.vkgs.view(), w.vkgd.view(), w.vkgi.view(), a.vfg.view(), model::kld.view(), neq, w.keb.view(),
          w.kpb.view(), fktrav.unit, fktrav.unit, nbloc, lbloc, 2 * nrec, 1, 0);
    clock_line("Temps CPU pour factor. matrice complexe  :");
    for (int64_t k = 1; k <= 2 * int64_t(neq); ++k) a.vfg(k) = 0.0;
    const FView<double> real_half = model::vdimp.view(), imaginary_half = model::vdimp.at(int64_t(nt()) + 1);
    known_values(a, ipas, false);
    rhs_pass(a, 2, real_half, 1, 1.0);
    rhs_pass(a, 25, real_half, 2, 1.0);
    known_values(a, ipas, true);
    rhs_pass(a, 20, imaginary_half, 2, 1.0);
    rhs_pass(a, 26, imaginary_half, 1, -1.0);
    clock_line("Temps CPU pour calcul du second membre   :");
    csol1(w.vkgs.view(), w.vkgd.view(), w.vkgi.view(), a.vfg.view(), model::kld.view(), neq, w.keb.view(),
          w.kpb.view(), fktrav.unit, fktrav.unit, nbloc, lbloc, 2 * nrec, 0, 1);
    clock_line("Temps CPU pour resol. systeme complexe   :");
    for (int32_t k = 1; k <= neq; ++k) {
        const double re = a.vfg(2 * int64_t(k) - 1), im = a.vfg(2 * int64_t(k));
        a.vfg(k) = re;
        w.vfg(k) = im;
    }
    for (int32_t k = 1; k <= neq; ++k) a.vfg(int64_t(neq) + k) = w.vfg(k);
}

// The interior points of one frequency: real parts A'u' - A''u'', imaginary
// parts A'u'' + A''u'.
void interior_points(DynfArrays &a) {
    const int32_t neq = reso.neq, ndlt = codl.ndlt, nclt = cond.nclt;
    const int64_t n = nt();
    const FView<double> re = a.vfg.view(), im = a.vfg.at(int64_t(neq) + 1);
    const FView<double> known_re = model::vdimp.view(), known_im = model::vdimp.at(n + 1);
    rgdt.icod = 6;
    solint(a.w, re, known_re, known_re);
    rgdt.icod = 66;
    solint(a.w, im, known_im, a.vtrav.view());
    for (int32_t k = nclt + 1; k <= ndlt; ++k) model::vdimp(k) -= a.vtrav(k);
    clock_line("Temps CPU pour resul. compl. (p. reelle) :");
    rgdt.icod = 60;
    solint(a.w, im, known_im, known_im);
    rgdt.icod = 65;
    solint(a.w, re, known_re, a.vtrav.view());
    for (int32_t k = nclt + 1; k <= ndlt; ++k) model::vdimp(n + k) += a.vtrav(k);
    clock_line("Temps CPU pour resul. compl. (p. imag.)  :");
}

// The listing prints of a frequency: real parts, imaginary parts, moduli.
// vfgr (the assembly's vfg) and the first NT known values become moduli.
void listing_prints(DynfArrays &a) {
    const int32_t neq = reso.neq;
    const int64_t n = nt();
    const FView<int32_t> kdlnc = model::kdlnc.view(), kneq = model::kneq.view(), kimso = model::kimso.view();
    const FView<double> re = a.vfg.view(), im = a.vfg.at(int64_t(neq) + 1);
    underlined("PARTIE REELLE DE LA SOLUTION EN PARAMETRE PRIMAL :");
    prsol(kdlnc, model::vdimp.view(), kneq, re, kimso, a.ktrav.view());
    underlined("PARTIE REELLE DE LA SOLUTION EN PARAMETRE DUAL :");
    prsold(model::vdimp.view(), re, a.ktrav.view());
    underlined("PARTIE IMAGINAIRE DE LA SOLUTION EN PARAMETRE PRIMAL :");
    prsol(kdlnc, model::vdimp.at(n + 1), kneq, im, kimso, a.ktrav.view());
    underlined("PARTIE IMAGINAIRE DE LA SOLUTION EN PARAMETRE DUAL :");
    prsold(model::vdimp.at(n + 1), im, a.ktrav.view());
    FArray<double> &vfgr = a.w.vfg;
    for (int32_t k = 1; k <= neq; ++k) vfgr(k) = std::sqrt(re(k) * re(k) + im(k) * im(k));
    for (int64_t k = 1; k <= n; ++k)
        model::vdimp(k) = std::sqrt(model::vdimp(k) * model::vdimp(k) + model::vdimp(n + k) * model::vdimp(n + k));
    underlined("MODULE DE LA SOLUTION EN PARAMETRE PRIMAL :");
    prsol(kdlnc, model::vdimp.view(), kneq, vfgr.view(), kimso, a.ktrav.view());
    underlined("MODULE DE LA SOLUTION EN PARAMETRE DUAL :");
    prsold(model::vdimp.view(), vfgr.view(), a.ktrav.view());
}

void print_functions(int32_t count, FArray<double> &table, int32_t npas1) {
    if (!(esexe.mexe > 0 || typex.value == 0)) return;
    for (int32_t i = 1; i <= count; ++i) {
        fwrite(esexe.listing_unit, "(/,10X,'FONCTION  NO:',I4,/,10X,A)", i, std::string(13, '-'));
        imprva(npas1, table.at(int64_t(i - 1) * npas1 + 1));
    }
}

// Which condition sets give which part of the prescribed values, said once:
// the real pass reads the first (N + 1) / 2 sets of a file, set m with the
// factors of column 2m - 1, the imaginary pass the first N / 2, set m with
// column 2m; a set past them is read by no pass, and the run says so.
void report_condition_passes(const char *heading, const char *file, int32_t count) {
    if (count < 1) return;
    const int32_t listing = esexe.listing_unit;
    const auto text = [](const char *key) { return std::string(trim_right(message_text(key))); };
    fwrite(listing, "(/,10X,A)", text(heading));
    for (int32_t m = 1; m <= count; ++m) {
        std::string line = std::string(13, ' ') + text("DYNFPASENS") + fformat1("(I5)", m) + " :";
        if (m <= (count + 1) / 2) line += " " + text("DYNFPASREE") + fformat1("(I5)", 2 * m - 1);
        if (m <= count / 2) line += ", " + text("DYNFPASIMA") + fformat1("(I5)", 2 * m);
        if (m > (count + 1) / 2) line += " " + text("DYNFPASNUL");
        wlig("l", line);
    }
    for (int32_t m = (count + 1) / 2 + 1; m <= count; ++m) {
        print_message(MessageLine(" **** " + text("ATTENTION") + " : DYNF : " + file + " : " + text("DYNFPASENS"))
                      << fformat1("(I5)", m) << " : " + text("DYNFPASNUL") + " ****");
    }
}

void exdynf(DynfArrays &a) {
    const int32_t npas1 = a.npas1, listing = esexe.listing_unit;
    a.vcnd.fill(1.0);
    a.vft.fill(1.0);
    read_array(kPlace, "VFQ(I),I=1,NPAS1", a.vfq.view(), npas1);
    // The kernels take 2 pi f as the angular frequency: a frequency at or
    // below 0 has no field.
    double f = 0.0;
    for (int32_t i = 1; i <= npas1; ++i) {
        f = i == 1 ? a.vfq(1) : f + a.vfq(i);
        if (!(f > 0.0)) {
            fwrite(listing, "(//,5X,A,I6)", std::string("DYNF : frequence nulle ou negative au pas"), i);
            refuse_real_value("DYNF", "VFQ(I),I=1,NPAS1", f);
        }
    }
    if (typex.value == 0) {
        FItems items;
        for (int32_t i = 1; i <= npas1; ++i) items.emplace_back(a.vfq(i));
        fwrite_items(listing, "(//,10X,'F0,DF(I),I=1,NPAS',//,10X,10(E12.5))", items);
    }
    ledynf(a.vcnd.view(), a.vft.view(), npas1, a.ksre.view(), a.isrc);
    report_condition_passes("DYNFPASCND", "COND", condt.nset);
    report_condition_passes("DYNFPASCHF", "CHAF", chaft.nsets);
    if (typex.value == 0) return;

    // The results files of the sweep.
    const int32_t ndln = codl.ndln;
    if (ndln < 1 || ndln > 3) {
        fwrite(listing, "(//,A,A)", std::string("Nombre de DDL non prevue pour le stockage "),
               std::string("des resultats"));
        stop_with_text("(EXDYNF)");
    }
    check_dynf_layout();
    const char *name = ndln == 1 ? "DTLI" : "DYNI";
    sores1(name, model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    results_file_head(name, 0);
    ResultsHeader h;
    inihead(h);

    integration_data(a.w.vint.view(), a.w.kinte.view());
    fwrite(eclav.screen, "(/'    Nombre d''elements : ',I8,/'    Nombre de noyaux  : ',I8,/)", elem.nelt, noya.nyt);
    clock_line("Temps CPU pour calculs preliminaires     :");
    for (int32_t ipas = 1; ipas <= npas1; ++ipas) {
        fwrite(eclav.screen, "(/)");
        fwrite(eclav.screen, "(A,I4,/)", std::string("    Resolution pour la frequence n0 "), ipas);
        dynf.f = ipas == 1 ? a.vfq(1) : dynf.f + a.vfq(ipas);
        fwrite(listing,
               "(/////,40X,'RESULTATS A LA FREQUENCE',F10.3,'    (PAS DE FREQUENCE NO:',I6,')',/,"
               "40X,'------------------------',10X,'     -------------------',//)",
               dynf.f, ipas - 1);
        if (reso.neq != 0) solve_frequency(a, ipas);
        interior_points(a);
        h.vtab(1) = static_cast<float>(dynf.f);
        if (a.ksre(ipas) > 0) headen(h, 1, "TimeStep", ipas);
        sodynf(a.vfg.view(), a.ksre.view(), a.vtrav.view(), a.vdual.view(), a.buffer.view(), a.ktrav.view(), npas1,
               ipas);
        listing_prints(a);
        clock_line("Temps CPU pour stockage et impressions   :");
    }
}

} // namespace

double dynf_nodal_value(double re, double im, int32_t option) {
    switch (option) {
    case 1:
        return re;
    case 2:
        return im;
    case 3: {
        const double s = re * re + im * im;
        return s > 0.0 ? 10.0 * std::log10(s / kLevelDivisor) : 0.0;
    }
    default:
        return std::sqrt(re * re + im * im);
    }
}

void ledynf(FView<double> vcnd, FView<double> vft, int32_t npas1, FView<int32_t> ksre, int32_t &isrc) {
    const int32_t listing = esexe.listing_unit, nchaf = chaft.nsets, ncnd = condt.nset;
    sortie.value = 0;
    isrc = 1;
    for (;;) {
        std::string text(128, ' ');
        int32_t length = 0;
        rlig("data", text, length);
        const std::string word = length == 0 ? std::string() : text.substr(0, 3);
        if (word == "CFT" || word == "LIM") {
            afmocl(word);
            const bool cft = word == "CFT";
            int32_t unit = 0;
            read_values(kPlace, cft ? "INDICATEUR M2" : "M3", unit);
            esexe.more(cft ? 5 : 6) = unit;
            // Nothing binds a unit number of the data to a file.
            if (unit > 0) ervali("DYNF", cft ? "INDICATEUR M2" : "M3", unit);
            const int32_t count = cft ? nchaf : ncnd;
            read_array(kPlace, cft ? "VFT(J,I) J=1,NPAS1 I=1,NCHAF" : "VCND(J,I) J=1,NPAS1 I=1,NCND",
                       cft ? vft : vcnd, int64_t(npas1) * count);
            if (cft)
                fwrite(listing, "(/,10X,'Donnee de',I3,' Fonction(s) de Chargement',/,10X,A)", nchaf,
                       std::string(38, '-'));
            else
                fwrite(listing, "(/,10X,'Donnee de',I3,' Fonction(s) donnee dans LIM',/,10X,A)", ncnd,
                       std::string(40, '-'));
            FArray<double> table(std::max<int64_t>(int64_t(npas1) * count, 1));
            for (int64_t k = 1; k <= int64_t(npas1) * count; ++k) table(k) = cft ? vft(k) : vcnd(k);
            print_functions(count, table, npas1);
        } else if (word == "SRE") {
            afmocl(word);
            read_array(kPlace, "KSRE(I) I=1,NPAS1", ksre, npas1);
            read_values(kPlace, "ISRC", isrc);
            if (isrc > 0) isrc = 1;
        } else if (word == "REE" || word == "IMA" || word == "DBL") {
            afmocl(word);
            sortie.value = word == "REE" ? 1 : word == "IMA" ? 2 : 3;
        } else {
            io_backspace(esexe.data_unit);
            return;
        }
    }
}

void check_dynf_layout() {
    const int32_t c1 = cont.nsig, c2 = cont.ncomp, ndim = codl.ndim;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (fs_type(model::ktype(e))) continue;
        int32_t m = 0;
        for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s) {
            if (model::knte(s) == 0) continue;
            ++m;
            const int32_t nc = equa_m::kdldc(s + 1) - equa_m::kdldc(s);
            if (nc == 0) continue;
            // The values of cont word 1 per element (copied 6 places further
            // in 3D when cont word 2 is 24), then the 9 of a 3D element.
            const int32_t extra = c2 == 24 && ndim == 3 ? 6 : 0;
            if (nc > c2 || int64_t(m - 1) * c2 + nc + extra > c1)
                refuse_element(e, "positions ou inconnues secondaires au-dela des valeurs par element");
            if (ndim == 3) {
                if (c1 < 9) refuse_element(e, "moins de 9 valeurs par element");
                if (m > 3 || nc > 3) refuse_element(e, "plus de 3 positions ou de 3 inconnues secondaires");
            }
        }
    }
}

void sodynf(FView<double> vfg, FView<int32_t> ksre, FView<double> vtrav, FView<double> vdual, FView<float> buffer,
            FView<int32_t> ktrav, int32_t npas1, int32_t ipas) {
    if (ipas == 1) sores2(npas1 - 1, ksre);
    if (ksre(ipas) <= 0) return;
    const bool sequential = fadres.ipresu == 1;
    const int32_t ndlt = codl.ndlt, nelt = elem.nelt, c1 = cont.nsig, c2 = cont.ncomp, ndim = codl.ndim;
    if (sequential) resu_time_record(dynf.f);
    double re = 0.0, im = 0.0;
    for (int32_t k = 1; k <= ndlt; ++k) {
        const int32_t e = model::kneq(k);
        marker_value(e, vfg, re, im);
        vtrav(k) = e == 0 ? 0.0 : dynf_nodal_value(re, im, sortie.value);
    }
    if (cond.nrep > 0) trafor(vtrav, model::krepn, model::vrepv, model::kdlnc, codl, 2);
    if (sequential) resu_real_table("DEPLA | TEMPE | CH_H", vtrav, ndlt);
    pargrp(vtrav, buffer, ktrav, sortie.value, 1);
    // Element values are moduli, whatever the nodal option.
    const auto fill = [&](int32_t stride, int32_t per_position, int32_t copy) {
        for (int64_t k = 1; k <= int64_t(nelt) * stride; ++k) vdual(k) = 0.0;
        for (int32_t e = 1; e <= nelt; ++e) {
            if (fs_type(model::ktype(e))) continue;
            int32_t m = 0;
            for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s) {
                if (model::knte(s) == 0) continue;
                ++m;
                const int32_t nc = equa_m::kdldc(s + 1) - equa_m::kdldc(s);
                for (int32_t t = 1; t <= nc; ++t) {
                    marker_value(equa_m::kdeq(equa_m::kdldc(s) + t), vfg, re, im);
                    const int64_t place = int64_t(e - 1) * stride + int64_t(m - 1) * per_position + t;
                    vdual(place) = std::sqrt(re * re + im * im);
                    if (copy != 0) vdual(place + copy) = vdual(place);
                }
            }
        }
    };
    fill(c1, c2, ndim == 3 && c2 == 24 ? 6 : 0);
    if (sequential) {
        const int32_t n = nelt * c1;
        resu_real_table("CONTR | GRAD", vdual, n);
        if (codl.ndln == 1) resu_real_table("VITS", vdual, n);
    }
    if (ndim != 3) return;
    fill(9, 3, 0);
    // The element writers take the values per element from cont word 1.
    const int32_t saved = cont.nsig;
    cont.nsig = 9;
    siggrp(vdual, buffer, 1);
    cont.nsig = saved;
}

void bldynf() {
    const SkylineSolverScope skyline;
    aftimo("TITMODDYNF", "DYNF", 4, 1);
    const int32_t ndlt = codl.ndlt, nddt = chdl.nddt, nnt = codl.nnt, nelt = elem.nelt, ndim = codl.ndim;
    const int32_t total = std::max(2 * (ndlt + nddt), 1);
    if (!model::vdimp.allocated()) model::vdimp.allocate(1);
    alloc_m::motabr(model::vdimp, total);
    if (!model::kneq.allocated()) model::kneq.allocate(std::max(ndlt, 1));
    else if (model::kneq.size() < ndlt) alloc_m::motabe(model::kneq, ndlt);
    const int32_t ia = std::max({ndlt, nddt, 1});
    DynfArrays a;
    {
        FArray<int32_t> flags(ia), numbers(ia);
        FArray<double> values(ia), buffer(ia);
        conlim(flags.view(), values.view(), numbers.view(), buffer.view(), model::kneq.view(), equa_m::kdeq.view(),
               model::vdimp.view());
        confeq();
        check_interior_points("BLDYNF");
        model::vdimp.fill(0.0);
    }
    read_values(kPlace, "INDICATEUR MEXE", esexe.mexe);
    read_values(kPlace, "NPAS1", a.npas1);
    const int32_t npas1 = a.npas1;
    if (npas1 < 1) ervali("DYNF", "NPAS1", npas1);
    check_step_count("DYNF", "DYNF", "NPAS1", npas1);
    afvali("PARAMNPAS1", npas1, 55, 11);
    afvali("NOMBRDEPAF", npas1 - 1, 55, 11);
    fwrite(esexe.listing_unit, "(A)", std::string());

    const int32_t neq = reso.neq;
    const int64_t ndle = std::max(asse.ndle, 1), ndly = std::max(nydl.ndly, 1);
    EquaWork &w = a.w;
    fresh(w.vnor, int64_t(ndim) * nnt);
    fresh(w.kinte, 2 * int64_t(nelt));
    fresh(w.kloce, 2 * ndle + elem.nnel + ndly);
    fresh(w.vcore, int64_t(ndim) * (elem.nnel + 2 * int64_t(noya.nnny)));
    fresh(w.vke, 2 * ndle * ndly);
    fresh(w.vfe, std::max(2 * ndle, ndly));
    fresh(w.vdle, std::max<int64_t>(ndim, 2 * ndle));
    fresh(w.vint, pint.lpint);
    fresh(w.vfg, neq);
    fresh(w.vkgd, 2 * int64_t(neq));
    fresh(a.vfg, 2 * int64_t(neq));
    fresh(a.vkgdi, neq);
    fresh(w.keb, 501);
    fresh(w.kpb, 501);
    fresh(a.ktrav, std::max(ia, nnt) + 1);
    fresh(a.vtrav, ia);
    fresh(a.vdual, int64_t(nelt) * std::max(cont.nsig, 9));
    fresh(a.vfq, npas1);
    fresh(a.vft, int64_t(npas1) * chaft.nsets);
    fresh(a.vcnd, int64_t(npas1) * condt.nset);
    fresh(a.ksre, npas1);
    a.ksre.fill(1);
    const int64_t words = std::max({int64_t(elem.ngrpe) * (elem.ncm + elem.nprel), int64_t(nelt) * cont.nsig,
                                    int64_t(ndlt), int64_t(nelt) * 9});
    fresh(a.buffer, words + 10000);

    // Six words a term in memory (the complex upper and lower parts and the
    // real ones of the imaginary part), eight with blocks.
    int32_t nbloc = 500;
    gesma1(6, 8, model::kld.view(), w.keb.view(), w.kpb.view(), nbloc);
    matrix.nbloc = nbloc;
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    close_units_of_the_previous_module();
    close_work_unit(fktrav.unit);
    fictrv(3, frigi.unit1);
    fictrv(3, frigi.unit2);
    fktrav.unit = 0;
    if (nbloc > 1) fictrv(3, fktrav.unit);
    if (fint.nrect > 0) fictrv(3, fint.unit);
    remember_units_of_this_module();
    const int64_t lbloc = matrix.lbloc;
    fresh(w.vkgs, (nbloc <= 1 ? 2 : 4) * lbloc);
    fresh(w.vkgi, (nbloc <= 1 ? 2 : 4) * lbloc);
    fresh(a.vkgsi, (nbloc <= 1 ? 1 : 2) * lbloc);
    fresh(a.vkgii, (nbloc <= 1 ? 1 : 2) * lbloc);
    exdynf(a);
    fint.unit2 = 0;
    asse.nsym = 1;
    modex.keyword = "DYNF";
    carmat(6, 2, 8, asse.nsym, 1, frigi.unit1, frigi.unit2, fktrav.unit, 0, 0);
}

} // namespace voran
