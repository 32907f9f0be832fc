// PROB's restart file: the characteristics block `lital` (the nine records
// of the random draw read back, and copied to the restart file to write)
// and the solution block `rpprob` (counted records of the state reached).
//
// The block carries no model identification: every record is read and its
// count compared with the current model and the arrays it fills before
// anything is stored, so that a file of another mesh or a damaged one stops
// with a line naming the file and leaves the module as it was.
#include "modules/concrete/probabilistic/prob.hpp"

#include "fe/element_helpers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "modules/concrete/probabilistic/prob_walk.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr const char *kRoutine = "LITAL";
using Bytes = std::vector<unsigned char>;

// Does not return, so the callers carry on without a failure branch. `routine` heads the message:
// LITAL by default, while `counted` passes RPPROB.
[[noreturn]] void refuse(int32_t unit, const std::string &what, const char *routine = kRoutine) {
    stop_with_text(std::string(routine) + " : FICHIER DE REPRISE " + io_file_name(unit) + " : " + what);
}

// A record of `bytes` bytes exactly, else the stop naming it.
Bytes record(int32_t unit, int32_t number, int64_t bytes) {
    Bytes r;
    if (io_read_record(unit, r) != IO_OK)
        refuse(unit, "ENREGISTREMENT " + std::to_string(number) + " ABSENT");
    // A negative `bytes` skips the length test; lital uses it for record 9, whose length depends
    // on a count held inside the record itself.
    if (bytes >= 0 && static_cast<int64_t>(r.size()) != bytes)
        refuse(unit, "ENREGISTREMENT " + std::to_string(number) + " DE " + std::to_string(r.size()) +
                         " OCTETS AU LIEU DE " + std::to_string(bytes));
    return r;
}

} // namespace

// Works in three stages: the nine records go into `block`, the arrays are filled from it, and the
// same bytes are copied to the write unit. On return elem.ngrpe holds the NGEXT of the file and
// the read unit stands just past record 9. rpprob relies on both, since it sizes a record with
// elem.ngrpe and does not rewind.
void lital(FView<int32_t> kprop, FView<double> vprop, FView<int32_t> kpilot, FView<int32_t> kmail,
           FView<int32_t> kpgre, FView<int32_t> ktrac, FView<double> dfibr, FView<double> pfibr) {
    fwrite(6, "(10X,'Lecture des Caracteristiques ')");
    const int32_t unit = frep.read_unit;
    const int64_t nelt = elem.nelt, ncg = elem.ncg, l = int64_t{elem.ncm} + elem.nprel;
    io_rewind(unit);
    std::vector<Bytes> block;
    block.push_back(record(unit, 1, 4));
    int32_t ngext = 0;
    BigEndianReader(block[0]).get_i4(ngext);
    // NGEXT fixes the lengths expected of records 2 and 3 and the loops that fill kprop and vprop,
    // so it is held to the array sizes first. The products are 64-bit. With ncg = 20 and a kprop
    // of 100 values, NGEXT = 5 passes and 6 stops.
    if (ngext < 1 || ncg * ngext > kprop.size() || l * ngext > vprop.size() || ngext > kpilot.size())
        refuse(unit, "NGEXT = " + std::to_string(ngext) + " HORS DES TABLEAUX DES GROUPES");
    block.push_back(record(unit, 2, 4 * ncg * ngext));
    block.push_back(record(unit, 3, 8 * l * ngext));
    block.push_back(record(unit, 4, 4 * nelt));
    block.push_back(record(unit, 5, 4 * nelt));
    block.push_back(record(unit, 6, 8 * nelt));
    block.push_back(record(unit, 7, 8 * nelt));
    block.push_back(record(unit, 8, 24 * nelt));
    block.push_back(record(unit, 9, -1));
    int32_t ngrpe = -1;
    BigEndianReader(block[8]).get_i4(ngrpe);
    // The record is its count followed by that many integers: 3 groups need 16 bytes. A count of 0
    // with 4 bytes is accepted and leaves ktrac untouched.
    if (ngrpe < 0 || ngrpe > ktrac.size() || static_cast<int64_t>(block[8].size()) != 4 * (int64_t{ngrpe} + 1))
        refuse(unit, "ENREGISTREMENT 9 : " + std::to_string(ngrpe) + " GROUPES");
    {
        // Group numbers serve as one-based indices into the group arrays, so a value outside
        // 1..NGEXT would address another place. They are tested in the raw record, before kpgre
        // receives any of them.
        BigEndianReader r(block[3]);
        for (int64_t e = 1; e <= nelt; ++e) {
            int32_t g = 0;
            r.get_i4(g);
            if (g < 1 || g > ngext)
                refuse(unit, "GROUPE " + std::to_string(g) + " DE L'ELEMENT " + std::to_string(e));
        }
    }

    // First change to the module's state: every call to refuse has to stay above this line, or a
    // rejected file would leave the arrays half replaced.
    elem.ngrpe = ngext;
    // `k` counts from 0 in `block`, one less than the record number: k = 3 is record 4. `n` must
    // match the length demanded when that record was read.
    auto ints = [&](size_t k, FView<int32_t> to, int64_t n) {
        BigEndianReader r(block[k]);
        for (int64_t i = 1; i <= n; ++i) r.get_i4(to(i));
    };
    auto reals = [&](size_t k, FView<double> to, int64_t n) {
        BigEndianReader r(block[k], unit);
        for (int64_t i = 1; i <= n; ++i) r.get_r8(to(i));
    };
    ints(1, kprop, ncg * ngext);
    reals(2, vprop, l * ngext);
    ints(3, kpgre, nelt);
    ints(4, kpilot, nelt);
    // Two integers per element, hence the 8 * nelt bytes asked of record 6; pfibr likewise takes
    // three reals, 24 bytes, per element.
    ints(5, kmail, 2 * nelt);
    reals(6, dfibr, nelt);
    reals(7, pfibr, 3 * nelt);
    {
        // This count bounds ktrac alone and may differ from NGEXT, which is what elem.ngrpe keeps.
        BigEndianReader r(block[8]);
        int32_t count = 0;
        r.get_i4(count);
        for (int32_t g = 1; g <= count; ++g) r.get_i4(ktrac(g));
    }

    // Unit 0 means that no restart file is to be written. Otherwise the block goes to the head of
    // the file and leaves the unit placed for the solution records, which rpprob appends without
    // rewinding.
    const int32_t out = frep.write_unit;
    if (out == 0) return;
    // The block as read is the block of the arrays just stored.
    io_rewind(out);
    for (const Bytes &b : block)
        if (io_write_record(out, b) != IO_OK) gsterr(kRoutine, 9999, 1);
    io_flush(out);
}

namespace {

constexpr const char *kSolution = "RPPROB";

// One counted record of the solution block: the count must be `count` and
// the record hold that many values of `size` bytes.
Bytes counted(int32_t unit, int32_t number, int64_t count, int64_t size) {
    Bytes r;
    if (io_read_record(unit, r) != IO_OK)
        refuse(unit, "ENREGISTREMENT " + std::to_string(number) + " ABSENT", kSolution);
    int32_t n = -1;
    BigEndianReader(r).get_i4(n);
    // Both the stored count and the real length must agree: 10 reals need n = 10 and 84 bytes. A
    // count of 0 is valid with a record of 4 bytes.
    if (n != count || static_cast<int64_t>(r.size()) != 4 + count * size)
        refuse(unit,
               "ENREGISTREMENT " + std::to_string(number) + " : " + std::to_string(n) + " VALEURS AU LIEU DE " +
                   std::to_string(count),
               kSolution);
    return r;
}

} // namespace

// Mode 2 writes the state, mode 1 reads it back, and any other value does nothing. Both directions
// must keep the same record order and sizes. vtrav is working space for both and must hold the
// larger of ndlt and ncoel values.
void rpprob(FView<double> vut, FView<double> vdim2, FView<double> vtrav, FView<double> vcoel, FView<double> vsig,
            FView<double> vnlg, FView<int32_t> kneq, FView<std::string> ktype, FView<int32_t> ktac,
            FView<double> vpr00, FView<double> vdvn, FView<double> vres, int32_t mode) {
    const int32_t ndlt = codl.ndlt, nelt = elem.nelt, neq = reso.neq;
    const int32_t npc = tact2.word(1), nsc = tact2.word(2), nfd = tact2.word(12);
    // The group count enters here, so on a restart lital must have set elem.ngrpe before these
    // sizes are taken.
    const int64_t ncoel = int64_t{cont.nsig} * nelt, nsig = int64_t{nsc} * nfd, npts = int64_t{npc} * nfd,
                  ngr2 = 2 * int64_t{elem.ngrpe};
    const bool fibres = tacf.nfibr1 != 0;
    const int32_t listing = esexe.listing_unit;
    if (mode == 2) {
        const int32_t unit = frep.write_unit;
        fwrite(listing, "(/////20X,'ecriture pour reprise sur le fichier numero :',I5/20X,45('-')//)", unit);
        // Displacements are saved by degree of freedom, not by equation. A positive kneq points
        // into vut, a negative one into vdim2 with its sign changed, and 0 gives 0.0.
        for (int32_t i = 1; i <= ndlt; ++i) {
            const int32_t k = kneq(i);
            vtrav(i) = k > 0 ? vut(k) : k < 0 ? vdim2(-k) : 0.0;
        }
        BigEndianWriter w;
        auto put_reals = [&](FView<double> v, int64_t n) {
            w.put_i4(static_cast<int32_t>(n));
            for (int64_t i = 1; i <= n; ++i) w.put_r8(v(i));
            if (io_write_record(unit, w.bytes()) != IO_OK) gsterr(kSolution, 9999, 1);
            w.clear();
        };
        put_reals(vtrav, ndlt);
        put_reals(vcoel, ncoel);
        put_reals(vsig, nsig);
        // Only the first half of ktac is saved; the reading branch rebuilds the second half, the
        // settled states, from it.
        w.put_i4(static_cast<int32_t>(npts));
        for (int64_t i = 1; i <= npts; ++i) w.put_i4(ktac(i));
        if (io_write_record(unit, w.bytes()) != IO_OK) gsterr(kSolution, 9999, 1);
        w.clear();
        put_reals(vpr00, ngr2);
        put_reals(vres, neq);
        // Both halves of vdvn are kept, as the second holds the earlier openings that fmodi6
        // compares with the current one. The record exists only with fibres, so the reading run
        // must have the same setting.
        if (fibres) put_reals(vdvn, 2 * npts);
        io_flush(unit);
        return;
    }
    if (mode != 1) return;
    const int32_t unit = frep.read_unit;
    fwrite(listing, "(/////20X,'lecture pour reprise sur le fichier numero :',I5/20X,44('-')//)", unit);
    // The whole block and its counts first: a file of another model stores
    // nothing.
    std::vector<Bytes> block;
    block.push_back(counted(unit, 1, ndlt, 8));
    block.push_back(counted(unit, 2, ncoel, 8));
    block.push_back(counted(unit, 3, nsig, 8));
    block.push_back(counted(unit, 4, npts, 4));
    block.push_back(counted(unit, 5, ngr2, 8));
    block.push_back(counted(unit, 6, neq, 8));
    if (fibres) block.push_back(counted(unit, 7, 2 * npts, 8));
    auto reals = [&](size_t k, FView<double> to) {
        BigEndianReader r(block[k], unit);
        int32_t n = 0;
        r.get_i4(n);
        for (int64_t i = 1; i <= n; ++i) r.get_r8(to(i));
    };
    reals(0, vtrav);
    // Prescribed values return to vdim2 here; focond then takes the full vector for vut. Both must
    // finish before record 2 overwrites vtrav.
    for (int32_t i = 1; i <= ndlt; ++i)
        if (kneq(i) < 0) vdim2(-kneq(i)) = vtrav(i);
    focond(vut, vtrav, kneq, ndlt);
    for (int64_t i = 1; i <= ncoel; ++i) vtrav(i) = 0.0;
    // Record 2, written from vcoel, is delivered in vtrav; vcoel itself is not changed by this
    // routine.
    reals(1, vtrav);
    reals(2, vsig);
    {
        BigEndianReader r(block[3]);
        int32_t n = 0;
        r.get_i4(n);
        for (int64_t i = 1; i <= n; ++i) r.get_i4(ktac(i));
    }
    reals(4, vpr00);
    reals(5, vres);
    if (fibres) reals(6, vdvn);
    // Elements that are not interfaces keep 0, since the walk below sets vnlg for interface
    // elements only.
    for (int32_t e = 1; e <= nelt; ++e) vnlg(e) = 0.0;
    prob_walk::for_each_interface(ktype, [&](int32_t ie, const prob_walk::Offsets &o) {
        double code = 0.0;
        for (int32_t p = 1; p <= npc; ++p) {
            const int32_t s = ktac(o.point + p);
            // Current and settled states start out equal after a restart.
            ktac(npts + o.point + p) = s;
            // Packs the point states as decimal digits, first point highest: with npc = 3, states
            // 1, 0, 4 give 100 + 0 + 4 = 104. The digits stay readable only for states from 0 to
            // 9; a negative state is subtracted from the sum.
            code += s * std::pow(10.0, npc - p);
        }
        vnlg(ie) = code;
    });
}

} // namespace voran
