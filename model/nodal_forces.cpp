// Load type SOL: concentrated loads on degrees of freedom of nodes, given as
// lists of nodes (listed or generated) with one degree of freedom and one
// value per node, or read as a whole load vector from an unformatted file.
// Added straight into vfg, in TEST runs too.
#include "model/char.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/listing.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>

namespace voran {

namespace {

const RecordPlace kSol{"CHAR", "SOL "};

// Adds the first NDLT reals of one big-endian record to vfg. The values go in as they are decoded,
// so when a record is too short those before the gap have already been added by the time the
// failure is reported.
void read_external_vector() {
    int32_t unit = 0;
    std::string name(256, ' ');
    ficndo(2, 1, unit, name);
    std::string shown = trim(name);
    // Only the printed name is cut to 40 characters; the file is already open under its unit.
    if (shown.size() > 40) shown.resize(40);
    if (esexe.mexe > 0)
        fwrite(esexe.listing_unit, "(/31X,'*** ',A,1X,A,' ***',//)", vocabulary_text("SDMEMBLUFI"), shown);
    std::vector<unsigned char> bytes;
    const int st = io_read_record(unit, bytes);
    BigEndianReader r(bytes, unit);
    bool complete = st == IO_OK;
    for (int32_t i = 1; complete && i <= codl.ndlt; ++i) {
        double v = 0.0;
        complete = r.get_r8(v);
        if (complete) char_m::vfg(i) += v;
    }
    ficclo(unit);
    // End of file keeps its own code; another read error and a record with fewer than NDLT reals
    // both report 1.
    if (!complete) record_failed(kSol, "VF(I),I=1,NDLT", st == IO_EOF ? IO_EOF : 1);
}

// With np = 0 both lists are empty and only the headings are written.
void print_group(int32_t igen, int32_t np, int32_t idl) {
    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(/9X,'* ',A,1X,A,1X,A)", vocabulary_text(igen == 1 ? "SOLCGENNUM" : "SOLCLECNUM"),
           trim(integer_text(np)), vocabulary_text("NUMERNOEUD"));
    fwrite(lu, "(/14X,'+ ',A,' :',/)", vocabulary_text("NUMENOEUDS"));
    FItems nodes, values;
    for (int32_t i = 1; i <= np; ++i) {
        nodes.emplace_back(char_m::knum(i));
        values.emplace_back(char_m::vf(i));
    }
    if (!nodes.empty()) fwrite_items(lu, "(11X,10I6)", nodes);
    fwrite(lu, "(/14X,'+ ',A,' : ',A)", vocabulary_text("DDLCONCERN"), trim(integer_text(idl)));
    fwrite(lu, "(/14X,'+ ',A,' :',/)", vocabulary_text("VALSOLIMPO"));
    if (!values.empty()) fwrite_items(lu, "(11X,1P,10E11.3)", values);
    afflbl(1);
}

} // namespace

// M1 = 1 takes one whole vector and ends the load type; M1 = 0 reads groups until a record with
// IGEN = 0. Each group replaces the contents of knum and vf, while vfg accumulates over groups.
void solcha() {
    if (esexe.mexe > 0) {
        aftich("SOLLICONCE", 2, "-", cchar.nlines);
        afflbl(1);
    }
    int32_t m1 = 0;
    read_values(kSol, "M1", m1);
    if (m1 == 1) {
        read_external_vector();
        return;
    }
    if (m1 != 0) ervali("SOLCHA", "M1", m1);
    if (esexe.mexe > 0) fwrite(esexe.listing_unit, "(/31X,'*** ',A,' ***',//)", vocabulary_text("SDMEMBGENE"));
    // A group needs one entry in knum and one in vf per node, so the smaller array sets the limit.
    const int64_t room = std::min(char_m::knum.size(), char_m::vf.size());
    for (;;) {
        int32_t igen = 0;
        read_values(kSol, "IGEN", igen);
        if (igen == 0) return;
        int32_t np = 0;
        if (igen == 1) {
            int32_t id = 0, if_ = 0, ipas = 0;
            read_values(kSol, "ID,IF,IPAS", id, if_, ipas);
            if (ipas == 0) ervali("SOLCHA", "IPAS", ipas);
            // Counted in 64 bits, as IF - ID can exceed a 4-byte integer. ID = 10, IF = 1, IPAS =
            // -4 gives 9 / 4 + 1 = 3 nodes: 10, 6, 2; IF itself need not be reached. A step that
            // leads away from IF leaves n = 0, and the IDL and value records of the group are
            // still read.
            int64_t n = 0;
            if (ipas > 0 && id <= if_) n = (int64_t{if_} - id) / ipas + 1;
            if (ipas < 0 && id >= if_) n = (int64_t{id} - if_) / (-int64_t{ipas}) + 1;
            // Tested before the narrowing to np and before knum is filled.
            if (n > room) ervali("SOLCHA", "IF", if_);
            np = static_cast<int32_t>(n);
            for (int32_t i = 1; i <= np; ++i) char_m::knum(i) = static_cast<int32_t>(id + int64_t(i - 1) * ipas);
        } else if (igen == 2) {
            FreeRecord rec("SOL ", "NP,(KNUM(I),I=1,NP)");
            rec.get(np);
            // NP and the node numbers share one record, so NP is checked between the two reads,
            // before it bounds the writes into knum.
            if (np < 0 || np > room) ervali("SOLCHA", "NP", np);
            for (int32_t i = 1; i <= np; ++i) rec.get(char_m::knum(i));
        } else {
            ervali("SOLCHA", "IGEN", igen);
        }
        int32_t idl = 0;
        read_values(kSol, "IDL    (NO DU DDL CONCERNE)", idl);
        read_array(kSol, "VF(I),I=1,NP", char_m::vf.view(), np);
        // Every node must exist and carry the degree of freedom named.
        for (int32_t i = 1; i <= np; ++i) {
            const int32_t n = char_m::knum(i);
            if (n < 1 || n > codl.nnt) ervali("SOLCHA", "NOEUD", n);
            // IDL is a position within the node, from 1 to the node's own count, which can differ
            // from node to node. The test on n comes first because n indexes kdlnc here.
            if (idl < 1 || idl > model::kdlnc(n + 1) - model::kdlnc(n)) ervali("SOLCHA", "IDL", idl);
        }
        if (esexe.mexe > 1) print_group(igen, np, idl);
        // Runs after the whole group has been checked. With kdlnc(7) = 18 and IDL = 2, the value
        // for node 7 goes to vfg(20). A node listed twice receives both of its values.
        for (int32_t i = 1; i <= np; ++i) char_m::vfg(model::kdlnc(char_m::knum(i)) + idl) += char_m::vf(i);
    }
}

} // namespace voran
