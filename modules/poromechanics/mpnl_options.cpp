// Option lines of module MPNL: those of MPLI, read by MPLI's code under
// MPNL's names, and the options of the non-linear module: restart files to
// read (INI) and write (STK), extra element fields (DPL, DTO), the
// admissible variations apart from the step control (VAR), the restart limit
// of a step (REC), the convergence test (CCV) and the partial state read
// (INL).
#include "modules/poromechanics/mpnl.hpp"

#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "modules/poromechanics/mpli.hpp"
#include "modules/poromechanics/porous_options.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <string>

namespace voran {

namespace {

constexpr const char *kRoutine = "LEMPNL";
constexpr size_t kNameWidth = 256;

// In the order of comparison; the first match wins.
const std::vector<OptionWord> kOptions = {
    {"CFT"},       {"FCH"},       {"LIM"},       {"FCL"},       {"DPL", true}, {"DTO", true}, {"INU"},
    {"INP"},       {"INT"},       {"INL"},       {"SRE"},       {"SRT"},       {"TEM", true}, {"VAR", true},
    {"CAL", true}, {"REC", true}, {"CCV", true}, {"INI"},       {"STK"},       {"STU"},       {"STP"},
    {"STT"},       {"NPA"},       {"MET"},       {"ITR"},       {"ITN"},       {"SCH"}};

// The restart files of the option list and their names: one file is never
// both read and written.
struct RestartFiles {
    std::string read_name, write_name;

    void open(bool to_read) {
        int32_t &unit = to_read ? frep.read_unit : frep.write_unit;
        if (unit != 0) ficclo(unit);
        std::string name(kNameWidth, ' ');
        // The file to read must exist (message 404 of ficndo); the file to
        // write is made when missing.
        ficndo(2, to_read ? 1 : 0, unit, name);
        const std::string file(trim(name));
        if (file == (to_read ? write_name : read_name)) refuse_output_over_input(kRoutine, file);
        (to_read ? read_name : write_name) = file;
    }
};

} // namespace

void lempnl(FArray<double> &vcorg, FView<double> vut, FArray<int32_t> &knte, FArray<int32_t> &kpnte,
            FArray<int32_t> &kpgre, FArray<int32_t> &kdlnc, FArray<int32_t> &kneq, FView<double> vcond,
            int32_t npas1, FView<int32_t> ktrav, FView<double> vtrav, FView<double> vft, FView<double> vtemps,
            FView<int32_t> ksre, int32_t &isrc) {
    // meth word 1 keeps the code of the method record.
    fstk.displacements = fstk.heads = fstk.temperatures = 0;
    gtmp.dt0 = gtmp.dtmax = vtemps(npas1) - vtemps(1) + 1.0;
    gtmp.growth = 0.0;
    varmp = Varmp{};
    // Element results at every interval end unless SRE or SRT reads 0: the
    // stored element fields come from them.
    isrc = 1;
    tbmul.dpl = tbmul.dto = 0;
    frep = Frep{};
    ini = Ini{};
    cconv.criterion = 0;
    mpnl.nrecom = 0;
    const PorousOptionArgs args{vcorg, vut,   knte,  kpnte, kpgre, kdlnc, kneq, vcond,   npas1,
                                ktrav, vtrav, vft,   vtemps, ksre, isrc,  "MPNL", kRoutine};
    RestartFiles files;
    read_option_lines(kRoutine, kOptions, [&](size_t option, const std::string &line) {
        const std::string word = line.substr(0, 3);
        const RecordPlace place{"MPNL", word + " "};
        if (word == "DPL") tbmul.dpl = 1;
        else if (word == "DTO") tbmul.dto = 1;
        else if (word == "INL") ini.inl = 1;
        else if (word == "VAR") read_values(place, "VARD,VARP,VART", varmp.v[0], varmp.v[1], varmp.v[2]);
        else if (word == "REC") read_values(place, "NRECOM", mpnl.nrecom);
        else if (word == "CCV") read_values(place, "ICCONV", cconv.criterion);
        else if (word == "INI") files.open(true);
        else if (word == "STK") files.open(false);
        else return porous_option(args, kOptions[option].word, line);
        return true;
    });
    check_sub_steps("MPNL", kRoutine, vtemps, npas1);
}

} // namespace voran
