// The storage file of option STN (module STO) and the formatted results
// file made from it at the end of the module.
//
// Storage file: sequential, unformatted, 4-byte integers and 8-byte reals.
//   A  once: NSTOK, the stored increments
//   B  once: NUMO, the monitored nodes
//   per stored increment:
//   C  the increment number
//   D  per monitored node: its NDIM displacements
//   E  per monitored node: its stresses (2 NDIM), the mean over the
//      elements that contain it (0 for a node of no element)
//   F  per monitored node: its plastic strains, the same mean
//   G  per load case: its load factor
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "output/increment_passes.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <vector>

namespace voran {

using namespace increment;

namespace {

// Whether the storage file is open on `stok` word 1: before it is opened
// that word holds the switch MBIN, which may be any number.
bool storage_file_open() {
    return stok.mbin != 0 && io_is_open(stok.mbin) && io_file_name(stok.mbin) == trim(fstok.ficsto());
}

void write_record(const BigEndianWriter &w) { io_write_record(stok.mbin, w.bytes()); }

// Records E or F: per monitored node the mean of the 2 NDIM values of its
// nodal slots in the element buffer.
void write_nodal_means(const IncrementArrays &a, FView<double> buffer) {
    const int32_t nnt = codl.nnt, c = values_per_element(), width = slot_width();
    const auto w = static_cast<std::size_t>(width);
    // The sums of a node gather in its first entry of KNUMO.
    std::vector<int32_t> entry(static_cast<std::size_t>(nnt) + 1, 0);
    const auto in_mesh = [&](int32_t n) { return n >= 1 && n <= nnt; };
    for (int32_t s = a.numo; s >= 1; --s)
        if (in_mesh(a.knumo(s))) entry[static_cast<std::size_t>(a.knumo(s))] = s;
    std::vector<double> sums(static_cast<std::size_t>(a.numo) * w, 0.0);
    std::vector<int32_t> counts(static_cast<std::size_t>(a.numo), 0);
    for (int32_t e = 1; e <= elem.nelt && a.numo > 0; ++e) {
        const int64_t first = model::kpnte(e);
        const auto positions = static_cast<int32_t>(model::kpnte(e + 1) - first);
        for (int32_t k = 0; k < positions && (k + 1) * width <= c; ++k) {
            const int32_t n = model::knte(first + k);
            if (!in_mesh(n) || entry[static_cast<std::size_t>(n)] == 0) continue;
            const auto s = static_cast<std::size_t>(entry[static_cast<std::size_t>(n)] - 1);
            ++counts[s];
            for (std::size_t i = 0; i < w; ++i) sums[s * w + i] += buffer(slot_start(e, k) + int64_t(i));
        }
    }
    for (int32_t s = 1; s <= a.numo; ++s) {
        const int32_t n = a.knumo(s);
        const std::size_t first = in_mesh(n) ? static_cast<std::size_t>(entry[static_cast<std::size_t>(n)] - 1) : 0;
        const int32_t count = in_mesh(n) ? counts[first] : 0;
        BigEndianWriter r;
        for (std::size_t i = 0; i < w; ++i) r.put_r8(count > 0 ? sums[first * w + i] / count : 0.0);
        write_record(r);
    }
}

} // namespace

void stocka(IncrementArrays &a, FView<double> nodal_stresses) {
    if (stok.mbin == 0) return;
    cchar.once = 0;
    const int32_t ndim = codl.ndim, ndlt = codl.ndlt, incr = bfgs.incr;
    // NSTOK at least NINCR stores every increment.
    const bool every = a.nstok >= a.nincr;
    const int32_t count = every ? a.nincr : a.nstok;
    const auto listed = [&](int32_t i) { return every ? i : a.kincr(i); };
    if (count < 1) return;
    bool stored = false;
    for (int32_t i = 1; i <= count && !stored; ++i) stored = listed(i) == incr;
    if (!stored) return;

    // The file is opened at the first stored increment that reaches here
    // (the first listed one, or a later one after a restart).
    if (incr == listed(1) || !storage_file_open()) {
        const std::string name = fstok.ficsto();
        ficop(name, "SEQ", "BIN", "PERM", stok.mbin);
        fwrite(eclav.screen, "(5X,'Ouverture du fichier binaire ',A16)", name.substr(0, 16));
        BigEndianWriter w;
        w.put_i4(count);
        for (int32_t i = 1; i <= count; ++i) w.put_i4(listed(i));
        write_record(w);
        w.clear();
        w.put_i4(a.numo);
        for (int32_t s = 1; s <= a.numo; ++s) w.put_i4(a.knumo(s));
        write_record(w);
    }
    fwrite(eclav.screen,
           "(5X,'Passage dans le module de stockage STO pour ', 'l''increment ',I4,4X,' Niter = ',I6)", incr,
           bfgs.iter);
    BigEndianWriter w;
    w.put_i4(incr);
    write_record(w);

    // D: the displacements of the degrees of freedom (n - 1) NDIM + 1 to
    // n NDIM of the complete vector (0 past its end).
    FArray<double> d(std::max(ndlt, 1));
    for (int32_t i = 1; i <= ndlt; ++i) {
        const int32_t q = model::kneq(i);
        d(i) = q > 0 ? a.vut(q) : (q < 0 ? a.vdim2(-q) : 0.0);
    }
    for (int32_t s = 1; s <= a.numo; ++s) {
        w.clear();
        for (int32_t i = 1; i <= ndim; ++i) {
            const int64_t k = int64_t(a.knumo(s) - 1) * ndim + i;
            w.put_r8(k >= 1 && k <= ndlt ? d(k) : 0.0);
        }
        write_record(w);
    }

    write_nodal_means(a, nodal_stresses);
    cchar.once = 1;
    plastic_strains_to(a, a.vtrav);
    save_states(a);
    element_pass(a, a.vtrav, 72);
    if (stok.kind != 2) print_groups(a, a.vtrav);
    restore_states(a);
    write_nodal_means(a, a.vtrav);

    for (int32_t c = 1; c <= cchar.nchar; ++c) {
        w.clear();
        w.put_r8(a.vft(incr + int64_t{a.nincr} * (c - 1)));
        write_record(w);
    }
}

namespace {

// The next record of the storage file; false at its end.
bool next_record(std::vector<unsigned char> &bytes) { return increment::next_record(stok.mbin, bytes, "ECRESU"); }

// A record of exactly n 8-byte reals into values(at + 1 .. at + n); false
// at the end of the file.
bool read_reals(FView<double> values, int64_t at, int32_t n) {
    std::vector<unsigned char> bytes;
    if (!next_record(bytes)) return false;
    if (bytes.size() != static_cast<std::size_t>(n) * 8) msg400("ECRESU", stok.mbin, 3);
    BigEndianReader r(bytes);
    for (int32_t i = 1; i <= n; ++i) r.get_r8(values(at + i));
    return true;
}

// A count and its list of integers; a count outside 0 to capacity is not
// of this model.
void read_list(int32_t &count, FView<int32_t> list, int64_t capacity) {
    std::vector<unsigned char> bytes;
    if (!next_record(bytes)) msg400("ECRESU", stok.mbin, 3);
    BigEndianReader r(bytes);
    if (!r.get_i4(count) || count < 0 || count > capacity || bytes.size() != 4 * (static_cast<std::size_t>(count) + 1))
        msg400("ECRESU", stok.mbin, 3);
    for (int32_t i = 1; i <= count; ++i) r.get_i4(list(i));
}

} // namespace

void ecresu(FView<double> u, FView<double> s, FView<double> ep, FView<double> vft, FView<int32_t> kincr,
            FView<int32_t> knumo, int32_t &nstok, int32_t &numo, int32_t nincr) {
    const int32_t ndim = codl.ndim, ncmp = 2 * ndim, nchar = cchar.nchar;
    if (!storage_file_open()) {
        fwrite(esexe.listing_unit, "(5X,A)",
               "Pas de fichier binaire de stockage : fichier formate non ecrit / "
               "no storage file: formatted results file not written");
        nstok = 0;
        numo = 0;
        return;
    }
    const std::string name = fstok.ficres();
    ficop(name, "SEQ", "FORM", "PERM", stok.mfor);
    fwrite(eclav.screen, "(5X,'Ouverture du fichier formate ',A16)", name.substr(0, 16));

    // Counts read back are checked against the arrays they fill.
    io_rewind(stok.mbin);
    read_list(nstok, kincr, std::min<int64_t>(kincr.size(), nincr));
    read_list(numo, knumo, knumo.size());
    const int64_t nu = int64_t{ndim} * numo * nstok, ns = int64_t{ncmp} * numo * nstok;
    if (nu > u.size() || ns > s.size() || ns > ep.size() || int64_t{nincr} * nchar > vft.size())
        msg400("ECRESU", stok.mbin, 3);
    for (int64_t i = 1; i <= nu; ++i) u(i) = 0.0;
    for (int64_t i = 1; i <= ns; ++i) s(i) = ep(i) = 0.0;
    for (int32_t l = 1; l <= nchar; ++l)
        for (int32_t in = 1; in <= nstok; ++in) vft(in + int64_t{nincr} * (l - 1)) = 0.0;

    // A file cut short (a run stopped early) gives the increments it holds
    // whole.
    int32_t complete = 0;
    for (int32_t in = 1; in <= nstok; ++in) {
        std::vector<unsigned char> bytes;
        if (!next_record(bytes)) break;
        bool whole = true;
        for (int32_t k = 1; k <= numo && whole; ++k)
            whole = read_reals(u, int64_t{ndim} * (k - 1 + int64_t{numo} * (in - 1)), ndim);
        for (FView<double> v : {s, ep})
            for (int32_t k = 1; k <= numo && whole; ++k)
                whole = read_reals(v, int64_t{ncmp} * (k - 1 + int64_t{numo} * (in - 1)), ncmp);
        for (int32_t l = 1; l <= nchar && whole; ++l)
            whole = read_reals(vft, in - 1 + int64_t{nincr} * (l - 1), 1);
        if (!whole) break;
        complete = in;
    }
    nstok = complete;

    const int32_t lu = stok.mfor;
    const bool d3 = ndim == 3;
    const auto vft1 = [&](int32_t in) { return vft(in); };
    const auto disp = [&](int32_t i, int32_t k, int32_t in) {
        return u(i + int64_t{ndim} * (k - 1 + int64_t{numo} * (in - 1)));
    };
    for (int32_t k = 1; k <= numo; ++k) {
        fwrite(lu, "(1H1,////////,25X,' DEPLACEMENTS AU NOEUD ',I7,/////)", knumo(k));
        if (d3)
            fwrite(lu, "(10X,60('-'),/,10X,'!',4X,'Incr',4X,'!',4X,'VFT',4X,'!',4X,' u',4X,'!',4X,'v',4X,'!',"
                       "4X,'w',4X,'!',/,10X,60('-'))");
        else
            fwrite(lu, "(10X,59('-'),/,10X,'!',4X,'Incr',4X,'!',6X,'VFT',5X,'!',6X,' u',6X,'!',7X,'v',6X,'!',/,"
                       "10X,59('-'))");
        for (int32_t in = 1; in <= nstok; ++in) {
            if (d3)
                fwrite(lu, "(10X,'! ',I8,' ! ',E12.5,' ! ',E12.5,' ! ',E12.5,' ! ',E12.5,' !')", kincr(in), vft1(in),
                       disp(1, k, in), disp(2, k, in), disp(3, k, in));
            else
                fwrite(lu, "(10X,'! ',I6,4X,' ! ',E12.5,' ! ',E12.5,' ! ',E12.5,' ! ')", kincr(in), vft1(in),
                       disp(1, k, in), disp(2, k, in));
        }
        fwrite(lu, d3 ? "(10X,60('-'),/)" : "(10X,59('-'),/)");
        static constexpr const char *against[3] = {
            "(//,10X,'RANGEMENT SOUS FORME DE POINTS X,Y POUR DESSIN',/,10X,' VFT(1,IN) EN FONCTION DE U',//)",
            "(//,10X,'RANGEMENT SOUS FORME DE POINTS X,Y POUR DESSIN',/,10X,' VFT(1,IN) EN FONCTION DE V',//)",
            "(//,10X,'RANGEMENT SOUS FORME DE POINTS X,Y POUR DESSIN',/,10X,' VFT(1,IN) EN FONCTION DE W',//)"};
        for (int32_t i = 1; i <= ndim; ++i) {
            fwrite(lu, against[i - 1]);
            for (int32_t in = 1; in <= nstok; ++in) fwrite(lu, "(2X,E12.5,5X,E12.5)", vft1(in), disp(i, k, in));
        }

        // The stress and plastic-strain tables.
        struct Table {
            FView<double> values;
            const char *title, *head2, *head3;
        };
        const Table tables[2] = {
            {s, "(1H1,////////,25X,' CONTRAINTES AU NOEUD ',I7,/////)",
             "(10X,74('-'),/,10X,'!  Incr  !',7X,'Sxx',5X,'!',7X,'Syy',5X,'!',6X,' Sxy',5X,'!',7X,'Szz',5X,'!',/,"
             "10X,74('-'))",
             "(10X,90('-'),/,10X,'!  Incr  !    Sxx    !    Syy    !    Szz    !','    Sxy    !    Syz    !    Sxz"
             "    !',/,10X,90('-'))"},
            {ep, "(1H1,////////,25X,' DEFORMATIONS PLASTIQUES AU NOEUD ',I7,/////)",
             "(10X,74('-'),/,10X,'!  Incr  !',6X,'EPxx',5X,'!',6X,'EPyy',5X,'!',6X,'EPxy',5X,'!',6X,'EPzz',5X,'!',/,"
             "10X,74('-'))",
             "(10X,60('-'),/,10X,'!  Incr  !   EPxx   !   EPyy   !   EPzz   !   EPxy   !','   EPyz   !   EPxz   !',"
             "/,10X,60('-'))"}};
        for (const Table &t : tables) {
            fwrite(lu, t.title, knumo(k));
            fwrite(lu, d3 ? t.head3 : t.head2);
            for (int32_t in = 1; in <= nstok; ++in) {
                FItems items{kincr(in)};
                for (int32_t c = 1; c <= ncmp; ++c)
                    items.push_back(t.values(c + int64_t{ncmp} * (k - 1 + int64_t{numo} * (in - 1))));
                fwrite_items(lu, d3 ? "(10X,'!',I6,6('  ! ',E12.5),'  !')" : "(10X,'!',I6,4('  ! ',E12.5),'  !')",
                             items);
            }
            if (!d3) fwrite(lu, "(10X,74('-'))");
        }
    }
}

} // namespace voran
