// Option lines of module MPVF: load and condition factors at each output
// time, the saturation tables of every group, the admissible variation per
// kind of degree of freedom, initial displacements, the result sets to
// store and the storage files.  The echoes are fixed texts.
#include "modules/poromechanics/mpvf.hpp"

#include "families/porous/family51.hpp"
#include "fe/print_helpers.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "modules/consolidation/consolidation.hpp"
#include "modules/poromechanics/mpli.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace {

constexpr const char *kRoutine = "LEMPVF";

// INI and STK name a restart file, which MPVF neither reads nor writes: a
// file named there would be opened and never used.  Refused as it is read,
// before the file is opened.
[[noreturn]] void refuse_restart_option(const std::string &word) {
    print_empty_line();
    print_message(MessageLine(" **** MPVF " + message_text("SANSREPRI1"))
                  << " " + word.substr(0, 3) << " " + message_text("SANSREPRI2") + " ****");
    gsterr(kRoutine, 1001, 1);
    throw RunStop{exit_status_for_code(1001)};
}

enum Option { CFT, SAT, LIM, VAR, INU, SRE, INI, STK, STU, STP, STT };

const std::vector<OptionWord> kOptions = {{"CFT"}, {"SAT"}, {"LIM"}, {"VAR"}, {"INU"}, {"SRE"},
                                          {"INI"}, {"STK"}, {"STU"}, {"STP"}, {"STT"}};

// The next line of the data file opens an option of MPVF or a module (or
// STOP); the data file is left where it was.
bool keyword_follows() {
    const int32_t unit = esexe.data_unit;
    int64_t at = 0;
    if (io_tell(unit, at) != IO_OK) return false;
    std::string line;
    const bool read = io_read_line(unit, line) == IO_OK;
    io_seek(unit, at);
    if (!read) return false;
    line.resize(std::max<std::size_t>(line.size(), 4), ' ');
    for (const OptionWord &o : kOptions)
        if (line.compare(0, 3, o.word) == 0) return true;
    const std::string word = line.substr(0, 4);
    return word == "STOP" || find_module(word) != nullptr;
}

struct Reader {
    int32_t ncond, npas1;
    int32_t &isrc;
    MpvfOptions &given;

    RecordPlace place(const std::string &word) const { return RecordPlace{"MPVF", word}; }

    bool print_tables() const { return esexe.mexe > 0 || typex.value == 0; }

    void function_heading(int32_t i) const {
        fwrite(esexe.listing_unit, "(/,10X,'FONCTION  NO:',I4,/,10X,13('-'))", i);
    }

    void cft(const std::string &word) {
        using namespace mpvf_m;
        const int32_t nchar = cchar.nchar;
        // Without a load case there are no values: a keyword on the next
        // line is the next option, not an empty record of this one.
        if (int64_t{npas1} * nchar >= 1 || !keyword_follows())
            read_each(place(word), "VFT(J,I) J=1,NPAS1 I=1,NCHAR", int64_t{npas1} * nchar,
                      [&](int64_t k) { return FRef(vft(k)); });
        fwrite(esexe.listing_unit, "(/,10X,'Donnee de',I3,' Fonction(s) de Chargement',/,10X,38('-'))", nchar);
        if (!print_tables()) return;
        for (int32_t i = 1; i <= nchar; ++i) {
            function_heading(i);
            imprva(npas1, vft.at(int64_t(i - 1) * npas1 + 1));
        }
    }

    void sat(const std::string &word) {
        using namespace mpvf_m;
        inpsat.npsat1 = inpsat.npsat + 1;
        const int64_t n1 = inpsat.npsat1;
        int64_t p = 1;
        for (int32_t g = 1; g <= elem.ngrpe; ++g) {
            read_values(place(word), "VNOLI(I),VNOLI(I+1)", vnoli(p), vnoli(p + 1));
            p += 2;
            for (int64_t j = 1; j <= n1; ++j, ++p)
                read_values(place(word), "VNOLI(K=I,I+NPSAT1,I+NPSAT2)", vnoli(p), vnoli(p + n1), vnoli(p + 2 * n1));
            p += 3 * n1;
        }
        given.sat = true;
    }

    void lim(const std::string &word) {
        using namespace mpvf_m;
        const int32_t ncl = condt.nset;
        const auto at = [&](int32_t i, int32_t k) { return int64_t(k - 1) * ncond + i; };
        read_each(place(word), "TABLEAUX KCOND ET VCOND", 2 * int64_t{npas1} * ncl, [&](int64_t k) {
            const int32_t i = int32_t((k - 1) / (2 * npas1)) + 1, r = int32_t((k - 1) % (2 * npas1)) + 1;
            return r <= npas1 ? FRef(kcond(at(i, r))) : FRef(vcond(at(i, r - npas1)));
        });
        // Switching a condition set off during the run is not provided,
        // whatever the listing shows.
        for (int32_t i = 1; i <= ncl; ++i)
            for (int32_t k = 1; k <= npas1; ++k)
                if (kcond(at(i, k)) == 0) msgerr(kRoutine, 510, 1, 0);
        fwrite(esexe.listing_unit, "(/,10X,'Donnee de',I3,' Fonction(s) donnee dans LIM',/,10X,40('-'))", ncl);
        if (!print_tables()) return;
        for (int32_t i = 1; i <= ncl; ++i) {
            for (int32_t k = 1; k <= npas1; ++k) vtrav(k) = vcond(at(i, k));
            function_heading(i);
            imprva(npas1, vtrav.view());
        }
    }

    void var(const std::string &word) {
        using namespace mpvf_m;
        const int32_t ndln = codl.ndln;
        read_array(place(word), "VPT(I),I=1,NDLN", vpt.view(), ndln);
        FItems items;
        for (int32_t k = 1; k <= ndln; ++k) items.emplace_back(vpt(k));
        fwrite_items(esexe.listing_unit, "(10X,'Mot-clef VAR ................: ',5E12.4)", items);
        given.var = true;
    }

    // The values are placed by equation number once the initial state is
    // made (inmpvf), so that it does not overwrite them.
    void inu(const std::string &word) {
        const int64_t n = int64_t{codl.nnt} * codl.ndim;
        int32_t m3 = 0;
        read_values(place(word), "M3", m3);
        esexe.more(6) = m3;
        if (m3 != 0 && m3 != 1) return;
        fresh_values(mpvf_m::vinu, n);
        if (m3 == 0)
            read_array(place(word), "VTRAV(I),I=1,NDLU", mpvf_m::vinu.view(), n);
        else
            read_state_file(mpvf_m::vinu.view(), n, "MPVF", word, kRoutine);
        given.inu = true;
    }

    static void fresh_values(FArray<double> &a, int64_t n) {
        a.deallocate();
        a.allocate(std::max<int64_t>(n, 1));
        a.fill(0.0);
    }

    void open_storage(int32_t &unit) {
        if (unit != 0) ficclo(unit);
        std::string name(256, ' ');
        ficndo(2, 3, unit, name);
    }

    void handle(size_t option, const std::string &line) {
        const std::string word = line.substr(0, 3) + " ";
        switch (Option(option)) {
        case CFT: cft(word); break;
        case SAT: sat(word); break;
        case LIM: lim(word); break;
        case VAR: var(word); break;
        case INU: inu(word); break;
        case SRE:
            read_array(place(word), "KSRE(I),I=1,NPAS1", mpvf_m::ksre.view(), npas1);
            read_values(place(word), "ISRC", isrc);
            if (isrc != 0) isrc = 1;
            break;
        case INI:
        case STK: refuse_restart_option(word);
        case STU: open_storage(fstk.displacements); break;
        case STP: open_storage(fstk.heads); break;
        case STT: open_storage(fstk.temperatures); break;
        }
        if (eclav.screen != esexe.listing_unit)
            fwrite(eclav.screen, "(10X,'Passage dans le mot-cle ',A3)", line.substr(0, 3));
    }
};

} // namespace

void lempvf(int32_t ncond, int32_t npas1, int32_t &isrc, MpvfOptions &given) {
    isrc = 0;
    frep.read_unit = frep.write_unit = 0;
    fstk.displacements = fstk.heads = fstk.temperatures = 0;
    vnli.per_element = 0;
    given = MpvfOptions{};
    wlig("l e", " ");
    Reader r{ncond, npas1, isrc, given};
    read_option_lines(
        kRoutine, kOptions,
        [&](size_t option, const std::string &line) {
            r.handle(option, line);
            return false;
        },
        false);
}

} // namespace voran
