// Module SSTR, static condensation of a sub-structure.  The free equations
// are renumbered so that the retained ones come last, in the order the data
// list them; with the matrix partitioned into internal (i) and retained (f)
// equations, the internal ones are eliminated by a partial skyline Crout
// factorisation Kii = U^T D U:
//   Y = U^-T Kif,  Z = D^-1 Y,  Kc = Kff - Z^T D Z,  fc = ff - Z^T U^-T fi.
// The matrix is the stiffness (INDIC 0, option code 2) or A K + B C (INDIC 1,
// option code 24).
//
// Data: MEXE, IND1 (then the matrix file's name), IND2 (then the
// right-hand-side file's name), INDIC (INDIC, A, B for INDIC 1), then
// retained-degree-of-freedom records IGEN / node list / IDL until IGEN = 0.
#include "modules/dynamics/sstr.hpp"

#include "fe/crout.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/vocabulary.hpp"
#include "kernel/thread_counts.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "modules/linear/line.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace sstr_m {
void release_all() {
    for (auto *a : {&kinte, &kloce, &keb, &kpb}) a->deallocate();
    for (auto *a : {&vfg, &vcore, &vke, &vfe, &vdle, &vflim, &vint, &vkgd, &vkgs, &vkgi, &vtrav}) a->deallocate();
}
} // namespace sstr_m

namespace {

const RecordPlace kPlace{"SSTR"};
constexpr std::size_t kNameWidth = 256;
// A record of the condensed matrix carries its byte count in a 4-byte
// signed integer: 8 NDLF (NDLF + 1) / 2 <= 2^31 - 1.
constexpr int32_t kMaxRetained = 23170;

// The first line of a key's text, trailing blanks removed.
std::string vocabulary_text(std::string_view key) {
    FArray<std::string> lines(1);
    lines(1) = std::string(128, ' ');
    int32_t lmax = 0;
    vocabu(key, lines, 128, lmax, 1);
    std::string text = lines(1);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The leading word of a file name, for the screen lines.
std::string leading_word(const std::string &name) {
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return name.substr(first, name.find(' ', first) - first);
}

// The profile line of the numbering on the screen.
void print_profile_line(int64_t nkg, int32_t neq) {
    fwrite(eclav.screen, "(/,10X,'NKG   |    NEQ   |   NLABA   |   NLABAM  ',/,/,3X,4(I10,1X),/)", nkg, neq,
           reso.hmax, reso.hmean);
}

// The nodes of one retained-degree-of-freedom record (IGEN 1: generated;
// any other value but 0: an explicit list).
std::vector<int32_t> read_node_list(int32_t igen) {
    const int32_t nnt = codl.nnt;
    std::vector<int32_t> nodes;
    if (igen == 1) {
        int32_t ild = 0, ilf = 0, ipas = 0;
        read_values(kPlace, "ILD,ILF,IPAS", ild, ilf, ipas);
        // A zero step would generate an endless list.
        if (ipas == 0) ervali("EXSST1", "IPAS", ipas);
        for (int64_t n = ild; ipas > 0 ? n <= ilf : n >= ilf; n += ipas) {
            if (n < 1 || n > nnt) ervali("EXSST1", "ILD,ILF", static_cast<int32_t>(n));
            nodes.push_back(static_cast<int32_t>(n));
        }
        return nodes;
    }
    int32_t np = 0;
    FArray<int32_t> knum;
    read_head_and_list(
        kPlace, "NP,(KNUM(I),I=1,NP)", FRefs{FRef(np)},
        [&] {
            if (np < 0 || np > nnt) ervali("EXSST1", "NP", np);
            return int64_t{np};
        },
        knum);
    for (int32_t i = 1; i <= np; ++i) {
        if (knum(i) < 1 || knum(i) > nnt) ervali("EXSST1", "KNUM", knum(i));
        nodes.push_back(knum(i));
    }
    return nodes;
}

// Reads the retained-degree-of-freedom records: position(d) is the rank of
// degree of freedom d in the retained list (0 when it is not retained);
// returns NDLF.  A degree of freedom listed again keeps its first rank; a
// prescribed one, or one without an equation, is not retained.
int32_t read_retained(FView<int32_t> position) {
    const int32_t ndln = codl.ndln;
    int32_t ndlf = 0;
    for (;;) {
        int32_t igen = 0;
        read_values(kPlace, "IGEN", igen);
        if (igen == 0) return ndlf;
        const std::vector<int32_t> nodes = read_node_list(igen);
        FArray<int32_t> idl;
        read_new_array(kPlace, "IDL(I),I=1,NDLN", idl, ndln);
        for (int32_t n : nodes) {
            const int32_t first = model::kdlnc(n), count = std::min(model::kdlnc(n + 1) - first, ndln);
            for (int32_t c = 1; c <= count; ++c) {
                const int32_t d = first + c;
                if (idl(c) == 1 && model::kneq(d) > 0 && position(d) == 0) position(d) = ++ndlf;
            }
        }
    }
}

} // namespace

void exsst1() {
    const int32_t ndlt = codl.ndlt;
    if (cond.nclt != 0) {
        asse.nkg = static_cast<int32_t>(model::kld(reso.neq + 1) - 1);
        print_profile_line(model::kld(reso.neq + 1) - 1, reso.neq);
    } else {
        reso.neq = ndlt;
    }
    // The module numbers its own equations: the default team follows the
    // size of this system, as after the model's numbering.
    set_model_equations(reso.neq);

    FArray<int32_t> position(std::max(ndlt, 1));
    position.fill(0);
    const int32_t ndlf = read_retained(position.view());
    if (ndlf == 0) ervali("EXSST1", "NDLF", ndlf);
    sstr.ndlf = ndlf;
    sstr.neqi = reso.neq - ndlf;

    // Internal equations in degree-of-freedom order, then the retained ones
    // in the order read; prescribed (negative) and absent (0) numbers stay.
    int32_t internal = 0;
    for (int32_t d = 1; d <= ndlt; ++d)
        if (model::kneq(d) > 0) model::kneq(d) = position(d) > 0 ? sstr.neqi + position(d) : ++internal;

    rebuild_skyline_pointers("EXSST1");
    print_profile_line(model::kld(sstr.neqi + 1) - 1, sstr.neqi);
    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, 1);
}

namespace {

// The term of global position p of a retained column lies at vkgs(p - shift).
int64_t retained_shift(FView<int64_t> kld, int32_t neqi, const InternalBlocks *blocks) {
    return blocks == nullptr ? 0 : kld(neqi + 1) - 1 - blocks->lbloc;
}

} // namespace

void condense_retained(FView<double> vkgs, FView<double> vkgd, FView<double> f, FView<int64_t> kld, int32_t neq,
                       int32_t neqi, const InternalBlocks *blocks) {
    const auto top = [&](int32_t j) { return static_cast<int32_t>(j - (kld(j + 1) - kld(j))); };
    // Term (r, j), r < j, of the upper profile: u of a factorised internal
    // column of the block in memory, at of a retained column.
    int64_t internal_shift = 0;
    const int64_t shift = retained_shift(kld, neqi, blocks);
    const auto u = [&](int32_t m, int32_t r) { return vkgs(kld(r + 1) - (r - m) - internal_shift); };
    const auto at = [&](int32_t r, int32_t j) -> double & { return vkgs(kld(j + 1) - (j - r) - shift); };

    // Y = U^-T Kif in the internal rows of each retained column, y = U^-T fi,
    // internal block by internal block.
    const int32_t count = blocks == nullptr ? 1 : blocks->count;
    for (int32_t b = 1; b <= count; ++b) {
        int32_t first = 1, last = neqi;
        if (blocks != nullptr) {
            first = blocks->keb(b);
            last = blocks->keb(b + 1) - 1;
            lectur(blocks->unit, block_record(b, blocks->nrec), vkgs, blocks->lbloc);
            internal_shift = kld(first) - 1;
        }
        for (int32_t j = neqi + 1; j <= neq; ++j)
            for (int32_t r = std::max(top(j), first); r <= last; ++r) {
                double s = 0.0;
                for (int32_t m = std::max(top(r), top(j)); m < r; ++m) s += u(m, r) * at(m, j);
                at(r, j) -= s;
            }
        for (int32_t r = std::max(first, 2); r <= last; ++r) {
            double s = 0.0;
            for (int32_t m = top(r); m < r; ++m) s += u(m, r) * f(m);
            f(r) -= s;
        }
    }
    // Z = D^-1 Y.
    for (int32_t j = neqi + 1; j <= neq; ++j)
        for (int32_t r = top(j); r <= neqi; ++r) at(r, j) /= vkgd(r);
    // Kff - Z^T D Z, column by column of the retained block; then the load.
    for (int32_t i = neqi + 1; i <= neq; ++i)
        for (int32_t j = std::max(top(i), neqi + 1); j <= i; ++j) {
            double x = 0.0;
            for (int32_t m = std::max(top(i), top(j)); m <= neqi; ++m) x += at(m, j) * at(m, i) * vkgd(m);
            if (i == j)
                vkgd(j) -= x;
            else
                at(j, i) -= x;
        }
    for (int32_t j = neqi + 1; j <= neq; ++j) {
        double s = 0.0;
        for (int32_t m = top(j); m <= neqi; ++m) s += at(m, j) * f(m);
        f(j) -= s;
    }
}

void pack_condensed(FView<double> vkgs, FView<double> vkgd, FView<int64_t> kld, int32_t neq, int32_t neqi,
                    FView<double> packed, const InternalBlocks *blocks) {
    const int64_t shift = retained_shift(kld, neqi, blocks);
    int64_t p = 0;
    for (int32_t k = neqi + 1; k <= neq; ++k) {
        const int32_t top = static_cast<int32_t>(k - (kld(k + 1) - kld(k)));
        for (int32_t r = neqi + 1; r < k; ++r) packed(++p) = r < top ? 0.0 : vkgs(kld(k + 1) - (k - r) - shift);
        packed(++p) = vkgd(k);
    }
}

int32_t split_before_retained(FView<int32_t> keb, FView<int32_t> kpb, int32_t &nbloc, int32_t neqi,
                              FView<int64_t> kld, int32_t lbloc) {
    const int32_t nb = nbloc;
    if (nb == 1 || keb(nb) == neqi + 1) return 1;
    int32_t nbli = nb + 1;
    while (nbli >= 1 && keb(nbli) > neqi) --nbli;
    if (nbli != nb) {
        // A boundary falls among the retained equations.  When their columns
        // fit in one block, the boundary moves to the first of them and the
        // blocks after it become one.
        const int32_t neq = keb(nb + 1) - 1;
        if (nbli < 1 || kld(neq + 1) - kld(neqi + 1) > lbloc) return nb + 1 - nbli;
        // The first block the merged one needs, as the partition finds it:
        // the block holding the highest row of its columns.
        int64_t m = neqi + 1;
        for (int32_t j = neqi + 1; j <= neq; ++j) m = std::min<int64_t>(m, j - (kld(j + 1) - kld(j)) + 1);
        keb(nbli + 1) = neqi + 1;
        keb(nbli + 2) = neq + 1;
        int32_t k = nbli + 1;
        while (k > 1 && keb(k) > m) --k;
        kpb(nbli + 1) = k;
        nbloc = nbli + 1;
        return 1;
    }
    keb(nb + 2) = keb(nb + 1);
    keb(nb + 1) = neqi + 1;
    kpb(nb + 1) = kpb(nb);
    nbloc = nb + 1;
    return 1;
}

namespace {

SymmetricSkyline skyline_arrays() {
    using namespace sstr_m;
    return {kinte, keb, kpb, kloce, vcore, vke, vfe, vdle, vint, vkgd, vkgs, vkgi, vflim};
}

// Prints `values` on the listing under a title, four to a line.
void print_values(std::string_view key, FView<double> values, int64_t n) {
    afflbl(4);
    aftitr(key, 26, 4, "-");
    afflbl(1);
    FItems items;
    for (int64_t i = 1; i <= n; ++i) items.push_back(values(i));
    if (n > 0) fwrite_items(esexe.listing_unit, "(1P,4(E16.8,3X))", items);
}

void announce_file(std::string_view key, const std::string &name) {
    fwrite(eclav.screen, "(10X,A,1X,A)", vocabulary_text(key), leading_word(name));
}

} // namespace

void condeq(FView<double> out, FView<double> in, FView<double> work, FView<int32_t> kneq, int32_t n) {
    int32_t c = 0;
    for (int32_t i = 1; i <= n; ++i)
        if (kneq(i) > 0) {
            work(work.lower() + kneq(i) - 1) = in(in.lower() + i - 1);
            ++c;
        }
    for (int32_t i = 1; i <= c; ++i) out(out.lower() + i - 1) = work(work.lower() + i - 1);
}

void exsst2(const std::string &matrix_name, const std::string &rhs_name) {
    using namespace sstr_m;
    const int32_t neq = reso.neq, neqi = sstr.neqi, ndlf = sstr.ndlf;
    const int32_t matrix_unit = esexe.more(4), rhs_unit = esexe.more(5);
    if (cchar.nchar > 0 && fchar.unit_vectors != 0) io_rewind(fchar.unit_vectors);
    integration_data(vint.view(), kinte.view());

    // The retained equations must form the last block; held in memory they
    // are one block with the internal ones.
    const int32_t retained_blocks =
        split_before_retained(keb.view(), kpb.view(), matrix.nbloc, neqi, model::kld.view(), matrix.lbloc);
    matrix.nrect = matrix.nrec * matrix.nbloc;
    fwrite(esexe.listing_unit, "(/,5X,A,' = ',I0)", vocabulary_text("NBRBLOCRIG"), retained_blocks);
    if (retained_blocks > 1) msgerr("EXSST2", 509, 1, 9999);
    const bool paged = matrix.nbloc > 1;

    float seconds = 0.0f;
    assemble_symmetric_skyline(skyline_arrays(), linh.value == 0 ? 2 : 24);
    affcpu(seconds, 0, 0, 5, 50, 11);

    // Kii = U^T D U.  A K + B C may be indefinite: its negative pivots pass,
    // a vanishing one stops the run.  In memory the internal and the
    // retained equations are two blocks of the same array; in blocks the
    // last one holds the retained equations.
    const int32_t internal_blocks = paged ? matrix.nbloc - 1 : 1;
    if (neqi > 0) {
        if (!paged) {
            keb(1) = 1;
            keb(2) = neqi + 1;
            keb(3) = neq + 1;
            kpb(2) = 1;
        }
        FArray<double> assembled(neqi);
        for (int32_t i = 1; i <= neqi; ++i) assembled(i) = vkgd(i);
        int32_t ipiv = linh.value == 0 ? 1 : 0;
        sol0(vkgs.view(), vkgd.view(), vfg.view(), model::kld.view(), neqi, keb.view(), kpb.view(), frigi.unit2,
             frigi.unit2, internal_blocks, matrix.lbloc, matrix.nrec, 0, ipiv);
        if (linh.value != 0)
            if (const int32_t i = vanishing_pivot(assembled.view(), vkgd.view(), neqi); i != 0) {
                msg100(vkgd(i), i);
                gsterr("EXSST2", 100, 1);
            }
    }
    affcpu(seconds, 0, 0, 5, 50, 17);

    // The first load case, in the equation order of the renumbering: the
    // retained equations come last, whatever their place among the degrees
    // of freedom.
    if (cchar.nchar < 1) {
        for (int32_t i = 1; i <= codl.ndlt; ++i) vfg(i) = 0.0;
    } else {
        read_load_record(vfg.view(), "EXSST2");
        condeq(vfg.view(), vfg.view(), vtrav.view(), model::kneq.view(), codl.ndlt);
    }
    if (cond.nclnz >= 1)
        for (int32_t i = 1; i <= neq; ++i) vfg(i) += vflim(i);

    // The retained block stays in the second half of vkgs while the
    // internal blocks pass through the first.
    const InternalBlocks blocks{frigi.unit2, internal_blocks, matrix.lbloc, matrix.nrec, keb.view()};
    const InternalBlocks *in_blocks = paged ? &blocks : nullptr;
    if (paged)
        lectur(frigi.unit2, block_record(matrix.nbloc, matrix.nrec), vkgs.view().at(int64_t{matrix.lbloc} + 1),
               matrix.lbloc);

    afflbl(1);
    aftitr("TRAITMTKIF", 6, 3, " ");
    afflbl(1);
    aftitr("CALCULDKFF", 6, 3, " ");
    condense_retained(vkgs.view(), vkgd.view(), vfg.view(), model::kld.view(), neq, neqi, in_blocks);
    affcpu(seconds, 0, 0, 5, 50, 37);

    const int64_t npacked = int64_t{ndlf} * (ndlf + 1) / 2;
    if (matrix_unit != 0 || rhs_unit != 0) wlig("e", "");
    if (rhs_unit != 0) announce_file("MSGECRI2MB", rhs_name);
    if (esexe.mexe != 0) print_values("SECMEMCOND", vfg.view().at(neqi + 1), ndlf);
    if (rhs_unit != 0) write_real_record(rhs_unit, vfg.view().at(neqi + 1), ndlf, "EXSST2");
    if (matrix_unit != 0) announce_file("MSGECRIMAT", matrix_name);
    FArray<double> packed(std::max<int64_t>(npacked, 1));
    pack_condensed(vkgs.view(), vkgd.view(), model::kld.view(), neq, neqi, packed.view(), in_blocks);
    if (esexe.mexe == 2) print_values("MATRIGCOND", packed.view(), npacked);
    fwrite(eclav.screen, "(10X,A,' : ',2I12,/)", vocabulary_text("CONTROTAIL"), npacked, npacked);
    if (matrix_unit != 0) write_real_record(matrix_unit, packed.view(), npacked, "EXSST2");
    affcpu(seconds, 0, 0, 5, 50, 5);
}

namespace {

// The file named on the next data line when `indicator` > 0 (sequential
// binary, kept after the run); its unit, 0 when there is none.
int32_t open_condensed_file(int32_t indicator, std::string &name) {
    name.assign(kNameWidth, ' ');
    if (indicator <= 0) return 0;
    int32_t unit = 0;
    ficndo(2, 3, unit, name);
    return unit;
}

void allocate_work_arrays() {
    using namespace sstr_m;
    allocate_element_work({kinte, vfg, kloce, vcore, vke, vfe, vdle, vflim, vint, vkgd}, linh.value == 0 ? 1 : 2,
                          reso.neq);
    fresh_array(keb, 502);
    fresh_array(kpb, 501);
    fresh_array(vtrav, codl.ndlt);
}

} // namespace

void blsstr() {
    aftimo("TITMODSSTR", "SSTR", 4, 1);
    esexe.more(4) = 0;
    esexe.more(5) = 0;

    int32_t mexe = 0, ind1 = 0, ind2 = 0, indic = 0;
    read_values(kPlace, "INDICATEUR MEXE", mexe);
    esexe.mexe = std::min(mexe, 2);
    read_values(kPlace, "IND1", ind1);
    std::string matrix_name, rhs_name;
    esexe.more(4) = open_condensed_file(ind1, matrix_name);
    read_values(kPlace, "IND2", ind2);
    esexe.more(5) = open_condensed_file(ind2, rhs_name);
    read_values(kPlace, "INDIC", indic);
    if (indic != 0 && indic != 1) ervali("BLSSTR", "INDIC", indic);
    if (indic == 1) {
        io_backspace(esexe.data_unit);
        read_values(kPlace, "INDIC,A,B", indic, comat.a, comat.b);
        if (indic != 1) ervali("BLSSTR", "INDIC", indic);
    }

    close_units_of_the_previous_module();
    // The condensation works on the skyline storage, whatever solver an
    // earlier module chose; the reactions of a later module are those of
    // its own stiffness again once SSTR ends.
    const SkylineSolverScope skyline;
    linh.value = indic;
    try {
        asse.nsym = 0;
        rebuild_skyline_pointers("BLSSTR");
        exsst1();
        if (ind1 > 0 && sstr.ndlf > kMaxRetained) ertblo("BLSSTR", "NDLF", sstr.ndlf, kMaxRetained);
        if (!model::vdimp.allocated()) model::vdimp.allocate(1);
        alloc_m::motabr(model::vdimp, std::max(cond.nclt, 1));
        allocate_work_arrays();

        plan_symmetric_skyline(skyline_arrays());

        if (typex.value != 0) exsst2(matrix_name, rhs_name);

        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit2, 0, 0, 0, 0);
    } catch (...) {
        linh.value = 0;
        sstr_m::release_all();
        throw;
    }
    linh.value = 0;
    sstr_m::release_all();
    // Each condensed file holds its one record: closed now, it is whole on
    // disk and a later module may read it, or a second SSTR write it again.
    for (int32_t k : {4, 5})
        if (esexe.more(k) != 0) ficclo(esexe.more(k));
}

} // namespace voran
