// Management modules COMT, DDBG, FDBG, GEFI, ILIG and OPTI: comments, the
// data listing, debug switches, results-file switches and general options.
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/text.hpp"
#include "model/data_records.hpp"
#include "model/listing.hpp"
#include "records/kernel.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace {

// The next record of the data file, whole: COMT and ILIG only copy it to
// the listing, so a record longer than the others is neither cut nor
// refused.  False at the end of the file or on an error.
bool next_record(std::string &record) { return io_read_line(esexe.data_unit, record) == IO_OK; }

} // namespace

void blcomt() {
    aftimo("TITGDOCOMT", "COMT", 4, 1);
    std::string record;
    while (next_record(record) && !is_blank(record)) listing_line(" " + std::string(trim_right(record)));
}

void blddbg() {
    const RecordPlace place{"DDBG"};
    int32_t mdbg = 0, idbg = 0;
    read_values(place, "MDBG,IDBG", mdbg, idbg);
    esdbg.mdbg = mdbg;
    esdbg.idbg = idbg;
    if (idbg == 2) {
        int32_t nva = 0;
        read_values(place, "NVA (SI IDBG=2 PAGIN FORCEE)", nva);
        const int32_t m = std::min(nva, alloc.matrix_limit);
        alloc.matrix_limit = m;
        alloc.lva = m;
    }
}

void blfdbg() {
    esdbg.mdbg = 0;
    esdbg.idbg = 0;
}

void blgefi() {
    int32_t ipresu = 0, iverfc = 0;
    read_values(RecordPlace{"GEFI"}, "IPRESU,IVERFC", ipresu, iverfc);
    fadres.ipresu = ipresu;
    fadres.iverfc = (iverfc < 0 || iverfc > 3) ? 0 : iverfc;
}

void blilig() {
    aftimo("TITGDOILIG", "ILIG", 4, 1);
    const int32_t unit = esexe.listing_unit;
    fwrite(unit, "(10X,A)", std::string(typex.value == 0 ? "TEST" : "EXEC"));
    fwrite(unit, "(10X,A)", std::string("ILIG"));
    int64_t after = 0; // records after the ILIG line
    std::string record;
    while (next_record(record)) {
        ++after;
        fwrite(unit, "(10X,A)", std::string(trim_right(record)));
    }
    listing_line("");
    listing_line("");
    aftitr("ILIGFINDON", 51, 4, "-");
    listing_line("");
    // Reading resumes right after the ILIG line wherever it stands (on the
    // second record of a usual file: at the third record), so an ILIG placed
    // lower in the file is not read again.
    io_rewind(esexe.data_unit);
    int64_t total = 0;
    while (next_record(record)) ++total;
    io_rewind(esexe.data_unit);
    for (int64_t k = 0; k < total - after; ++k)
        if (!next_record(record)) break;
}

void blopti() {
    aftimo("TITGDOOPTI", "OPTI", 4, 1);
    std::string line(128, ' ');
    int32_t n = 0;
    rlig("data", line, n);
    if (n == 0) return;
    if (sub(line, 1, 3) == "NVL") {
        int32_t nvarl = 0;
        read_values(RecordPlace{"OPTI", "NVL "}, "NVARL", nvarl);
        tvplas.nvar = nvarl;
        lwrite(esexe.listing_unit, "VARIABLE NVARL MISE A ", nvarl);
        lwrite(eclav.screen, "VARIABLE NVARL MISE A ", nvarl);
    }
    listing_line("");
    aftitr("ILIGFINOPT", 51, 4, "-");
    listing_line("");
}

} // namespace voran
