// Fixture of the display tests: the run files as the start dialogue leaves
// them (the listing in a file, the direct-access results file with one
// record, the status file holding " 9999"), and the lines each unit received.
#pragma once

#include "kernel/fortio/units.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/output.hpp"
#include "tests/support/sandbox.hpp"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace voran::testing {

inline std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class DisplayRun : public Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        int32_t unit = 0;
        ficop("s_m.list", "SEQUENTIAL", "FORMATTED", "PERM", unit);
        esexe.listing_unit = unit;
        ficop("s_m.rsv4", "DIRECT", "UNFORMATTED", "PERM", unit);
        fadres.unit = unit;
        const unsigned char bytes[4] = {0, 0, 0, 1};
        ASSERT_EQ(io_write_direct(unit, 1, bytes, 4), IO_OK);
        ficop("s_m.mesg", "SEQUENTIAL", "FORMATTED", "PERM", unit);
        messg.unit = unit;
        io_write_line(unit, " 9999");
        io_rewind(unit);
    }

    // Every line of the listing so far (a closed listing is read as it is).
    std::vector<std::string> listing() {
        if (io_is_open(esexe.listing_unit)) io_flush(esexe.listing_unit);
        return split_lines(read_file("s_m.list"));
    }
    // The lines the listing received since the previous call.
    std::vector<std::string> new_listing() {
        auto all = listing();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())),
                                       all.end());
        seen_ = all.size();
        return fresh;
    }
    std::vector<std::string> screen_lines() const { return split_lines(screen()); }
    // The screen lines since the previous call.
    std::vector<std::string> new_screen() {
        auto all = screen_lines();
        std::vector<std::string> fresh(
            all.begin() + static_cast<std::ptrdiff_t>(std::min(screen_seen_, all.size())), all.end());
        screen_seen_ = all.size();
        return fresh;
    }
    std::string status() const { return read_file("s_m.mesg"); }
    bool results_kept() const { return exists("s_m.rsv4"); }
    // The listing goes to the screen, as when the user asks for it.
    void listing_on_screen() { esexe.listing_unit = eclav.screen; }

  private:
    std::size_t seen_ = 0;
    std::size_t screen_seen_ = 0;
};

} // namespace voran::testing
