// Node histories of a time-stepping module as one "TimeFunctions" result
// set: its header, the NT times directly behind it, then one "NodesByList"
// block of NT x NL x c values (time after time, node after node, c
// components each).
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "output/results_file.hpp"
#include "records/output.hpp"

namespace voran {

void stotim(int32_t nt, int32_t nl, FView<int32_t> nodes, FView<float> histories, FView<float> times,
            int32_t ityp) {
    // Component count and title of each history kind.
    struct Kind {
        int32_t components;
        const char *title;
    };
    static constexpr Kind kinds[4] = {{2, "2D Displacements"},
                                      {3, "3D Displacements"},
                                      {3, "2D Displacements with rotation parameter"},
                                      {6, "3D Displacements with rotation parameters"}};
    if (ityp < 1 || ityp > 4) ervali("STOTIM", "ITYP", ityp);
    const Kind &kind = kinds[ityp - 1];

    ResultsHeader h;
    inihead(h);
    headen(h, 1, "TimeFunctions", nt);
    int32_t next = 0;
    ecrrea(fadres.unit, fadres.next_rec, times, nt, fadres.values_per_rec, next);
    fadres.next_rec = next;
    if (results_copy_on()) {
        FItems items;
        for (int32_t i = 1; i <= nt; ++i) items.push_back(times(i));
        fwrite_items(fadres.copy_unit, "(10E12.3)", items);
    }
    ecrnli(histories, nt * nl * kind.components, nodes, nl, kind.title);
}

} // namespace voran
