// The reaction node list of the linear static modules and the reaction
// dataset titles.
#include "kernel/lineio.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "output/group_results.hpp"

namespace voran {

namespace {

[[noreturn]] void nnreac_stop(bool with_blank_lines) {
    if (with_blank_lines) wlig("l+e", " ");
    wlig("l+e", "    Incoherence sur NNREAC dans SOLINE");
    wlig("l+e", "    ---> Arret du programme");
    if (with_blank_lines) wlig("l+e", " ");
    // A plain stop: no end code of its own.
    stop_at_once({});
}

} // namespace

void glistr(FView<int32_t> kdlnc, FView<int32_t> kneq, FView<int32_t> list, int32_t nnt, int32_t nnreac) {
    int32_t count = 0;
    for (int32_t j = 1; j <= nnt; ++j) {
        for (int32_t d = kdlnc(j) + 1; d <= kdlnc(j + 1); ++d) {
            if (kneq(d) < 0) {
                // The list is sized for nnreac nodes: never written past it.
                ++count;
                if (count > nnreac) nnreac_stop(true);
                list(count) = j;
                break;
            }
        }
    }
    if (count != nnreac) nnreac_stop(true);
}

void afftyp(int32_t components, int32_t ndim, std::string &title) {
    std::string_view t;
    if (components == 2) t = "2D Reactions";
    else if (components == 3 && ndim == 3) t = "3D Reactions";
    else if (components == 3 && ndim == 2) t = "2D Reactions with moments";
    else if (components == 6 && ndim == 3) t = "3D Reactions with moments";
    else nnreac_stop(false);
    title = fixed(t, 50);
}

} // namespace voran
