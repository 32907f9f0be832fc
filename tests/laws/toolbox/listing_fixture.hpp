// The listing of the toolbox print tests: unit 41 on run.list in the
// sandbox at the first print level, the lines written since the last look,
// and the sections "== <name>" of an expected listing of this folder.
#pragma once

#include "kernel/fortio/units.hpp"
#include "records/kernel.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::toolbox_listing {

using Lines = std::vector<std::string>;

constexpr int32_t kListingUnit = 41;

class ListingTest : public voran::testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        IoOpenSpec spec;
        spec.name = "run.list";
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(kListingUnit, spec), IO_OK);
        esexe.listing_unit = kListingUnit;
        esexe.mexe = 1;
    }
    // The listing lines written since the previous call.
    Lines fresh() {
        io_flush(kListingUnit);
        std::ifstream in(dir() / "run.list", std::ios::binary);
        in.seekg(static_cast<std::streamoff>(seen_));
        std::ostringstream rest;
        rest << in.rdbuf();
        const std::string text = rest.str();
        seen_ += text.size();
        std::istringstream lines(text);
        Lines out;
        for (std::string line; std::getline(lines, line);) out.push_back(line);
        return out;
    }

  private:
    std::size_t seen_ = 0;
};

// The sections of a fixture: "== <name>" then its lines, verbatim.
inline std::map<std::string, Lines> read_fixture(const std::string &name) {
    std::ifstream in(std::string(VORAN_TEST_DATA) + "/laws/toolbox/" + name);
    std::map<std::string, Lines> sections;
    Lines *current = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("== ", 0) == 0) {
            current = &sections[line.substr(3)];
        } else if (current) {
            current->push_back(line);
        }
    }
    return sections;
}

} // namespace voran::toolbox_listing
