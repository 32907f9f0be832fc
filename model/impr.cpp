// Module IMPR: which nodal and element results the analysis modules print.
#include "fe/generated_lists.hpp"
#include "kernel/arrlec.hpp"
#include "kernel/drivers.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <vector>

namespace voran {

namespace {

// Turns the two codes of the IMPR record into print flags, model::kimso per node and model::kimrc
// per element. With code 1, eximpr calls read_block until a block comes back empty, and each block
// overwrites the same work list, so it is used up before the next read. Group blocks pass through
// group_flags before they are spread to nodes or elements. Node blocks come before element blocks
// in the data.
constexpr RecordPlace kImpr{"IMPR"};

// What one list block holds: the numbers read and whether they are groups.
struct Block {
    int32_t count = 0;
    bool groups = false;
};

// Reads one list block into the work list; a failed code or block stops
// through arrlec with the list's labels.
Block read_block(FArray<int32_t> &work, const char *code_label, const char *list_label) {
    Block b;
    int32_t igen = 0, status = 0;
    gener(work, b.count, igen, status);
    // igen picks the label of the stop message: the code's when it is -1, otherwise the list's.
    if (status != 0)
        arrlec("IMPR", "    ", 0, status == 2 ? 1 : 0, igen == -1 ? code_label : list_label, eclav.screen,
               esexe.listing_unit, esexe.data_unit);
    b.groups = igen == 3;
    return b;
}

// Groups of a block as flags, each checked against NGRPE.
std::vector<char> group_flags(const FArray<int32_t> &work, int32_t count) {
    // Slot 0 is unused so that group numbers index directly: with NGRPE = 3, a block listing 2, 2
    // gives 0, 0, 1, 0.
    std::vector<char> g(static_cast<std::size_t>(elem.ngrpe) + 1, 0);
    for (int32_t k = 1; k <= count; ++k) {
        const int32_t n = work(k);
        if (n < 1 || n > elem.ngrpe) ervali("EXIMPR", "GROUPE", n);
        g[static_cast<std::size_t>(n)] = 1;
    }
    return g;
}

void eximpr(FArray<int32_t> &work) {
    int32_t impsol = 0, impcon = 0;
    read_values(kImpr, "IMPSOL,IMPCON", impsol, impcon);
    impr.impsol = impsol;
    impr.impcon = impcon;
    const int32_t nnt = codl.nnt, nelt = elem.nelt;

    // Codes other than 1 and 2 leave kimso as it was.
    if (impsol == 1) {
        // Cleared once, before the loop, so that successive blocks add up.
        model::kimso.fill(0);
        for (;;) {
            const Block b = read_block(work, "IGENP      (IIP=1)", "LISTE D ENTIERS     (IIP=1)");
            if (b.count == 0) break;
            if (!b.groups) {
                for (int32_t k = 1; k <= b.count; ++k) {
                    const int32_t n = work(k);
                    if (n < 1 || n > nnt) ervali("EXIMPR", "NOEUD", n);
                    model::kimso(n) = 1;
                }
                continue;
            }
            const std::vector<char> g = group_flags(work, b.count);
            for (int32_t e = 1; e <= nelt; ++e) {
                if (!g[static_cast<std::size_t>(model::kpgre(e))]) continue;
                // A 0 in knte is an empty slot, not a node. Nodes shared with unlisted groups are
                // marked too.
                for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s)
                    if (model::knte(s) != 0) model::kimso(model::knte(s)) = 1;
            }
        }
    } else if (impsol == 2) {
        model::kimso.fill(1);
    }

    // Independent of impsol: kimrc follows the same code rules, by element.
    if (impcon == 1) {
        model::kimrc.fill(0);
        for (;;) {
            const Block b = read_block(work, "IGENC      (IRC=1)", "LISTE D ENTIERS     (IRC=1)");
            if (b.count == 0) break;
            if (!b.groups) {
                for (int32_t k = 1; k <= b.count; ++k) {
                    const int32_t e = work(k);
                    if (e < 1 || e > nelt) ervali("EXIMPR", "ELEMENT", e);
                    model::kimrc(e) = 1;
                }
                continue;
            }
            const std::vector<char> g = group_flags(work, b.count);
            for (int32_t e = 1; e <= nelt; ++e)
                if (g[static_cast<std::size_t>(model::kpgre(e))]) model::kimrc(e) = 1;
        }
    } else if (impcon == 2) {
        model::kimrc.fill(1);
    }
}

} // namespace

void blimpr() {
    // At least one entry, even for a model without nodes.
    FArray<int32_t> work(std::max(codl.nnt, 1));
    eximpr(work);
}

} // namespace voran
