// voran runs the bundled example study (a footing on a soil layer, three
// load cases through LINE), tabout formats its results file, and the text
// holds the displacements and stresses that the listing prints.
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

std::string example_data() {
    std::ifstream in(std::string(VORAN_SHARE_DIR) + "/../examples/first-study/etude_calc.data");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<double> numbers_of(const std::string &line) {
    std::vector<double> v;
    std::istringstream in(line);
    for (std::string word; in >> word;) v.push_back(std::stod(word));
    return v;
}

// The values of one data block of the text file, found through the index
// line that tabout shows on the screen for it ("repere: start record
// LoadingCase set group/kind/title").  The block's 19 header lines begin at
// the start line; KTAB(5) and KTAB(6) give its size; c values per point.
struct Block {
    std::vector<int> ktab;
    std::vector<double> values;
};

Block data_block(const std::vector<std::string> &text, const std::string &screen, int set, int group,
                 const std::string &kind, const std::string &title, int c) {
    const std::regex index(R"(repere:\s*(\d+)\s+\d+ LoadingCase\s+(\d+)\s+(\d+)/(\w+)/(.*\S)\s*)");
    Block block;
    for (const std::string &line : lines_of(screen)) {
        std::smatch m;
        if (!std::regex_match(line, m, index)) continue;
        if (std::stoi(m[2]) != set || std::stoi(m[3]) != group || m[4] != kind || m[5] != title) continue;
        const std::size_t start = std::stoul(m[1]) - 1;
        if (start + 19 > text.size()) break;
        for (std::size_t l = start; l < start + 5; ++l)
            for (double k : numbers_of(text[l])) block.ktab.push_back(static_cast<int>(k));
        const int points = kind == "ElementsByGroup" ? block.ktab.at(5) : 1;
        const std::size_t n = static_cast<std::size_t>(block.ktab.at(4)) * c * points;
        for (std::size_t l = start + 19; block.values.size() < n && l < text.size(); ++l)
            for (double v : numbers_of(text[l])) block.values.push_back(v);
        break;
    }
    return block;
}

// The part of the listing that belongs to load case `set`.
std::string load_case_part(const std::string &listing, int set) {
    const std::string mark = "L O A D   C A S E   N U M B E R  ";
    const std::size_t from = listing.find(mark + std::to_string(set) + "\n");
    if (from == std::string::npos) return {};
    const std::size_t to = listing.find(mark, from + mark.size());
    return listing.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// Displacements of a node in the "DISPLACEMENTS AT NODES" table (two nodes
// to a line, each followed by its two components).
std::vector<double> printed_displacements(const std::string &part, int node) {
    const std::regex pair(R"((\d+)\s+(-?\d\.\d+E[+-]\d+)\s+(-?\d\.\d+E[+-]\d+))");
    const std::size_t from = part.find("DISPLACEMENTS AT NODES");
    const std::size_t to = part.find("COMPLEMENTARY RESULTS", from);
    if (from == std::string::npos) return {};
    const std::string table = part.substr(from, to - from);
    for (std::sregex_iterator it(table.begin(), table.end(), pair), end; it != end; ++it)
        if (std::stoi((*it)[1]) == node) return {std::stod((*it)[2]), std::stod((*it)[3])};
    return {};
}

// SIGMA XX, YY, XY, ZZ of a node in the stress table of a group: the last
// four of the eight values that follow the node number.
std::vector<double> printed_stresses(const std::string &part, int group, int node) {
    const std::string heading = "COMPLEMENTARY RESULTS FOR THE ELEMENT GROUP  " + std::to_string(group) + " ";
    const std::size_t from = part.find(heading);
    if (from == std::string::npos) return {};
    std::size_t to = part.find("COMPLEMENTARY RESULTS", from + heading.size());
    if (to == std::string::npos) to = part.find("REACTION FORCES", from);
    for (const std::string &line : lines_of(part.substr(from, to - from))) {
        const std::vector<std::string> words = [&] {
            std::vector<std::string> w;
            std::istringstream in(line);
            for (std::string s; in >> s;) w.push_back(s);
            return w;
        }();
        if (words.size() != 8 || words[0] != std::to_string(node)) continue;
        return {std::stod(words[4]), std::stod(words[5]), std::stod(words[6]), std::stod(words[7])};
    }
    return {};
}

// One unit of the fifth significant digit of v.
double fifth_digit(double v) { return std::pow(10.0, std::floor(std::log10(std::abs(v))) - 4); }

// The text value equals the printed one to 5 significant digits: the two
// come from one computed value, one rounded after a copy in single
// precision, so the last digit may differ by one.  Values at or below the
// block's flush threshold (1e-8 of its largest magnitude) are written as
// 0 and are checked as such.
void expect_same(double text, double printed, const std::vector<double> &block, const std::string &what) {
    double largest = 0.0;
    for (double v : block) largest = std::max(largest, std::abs(v));
    const double threshold = 1e-8 * largest;
    if (std::abs(printed) > 2 * threshold) {
        EXPECT_LE(std::abs(text - printed), 1.0001 * fifth_digit(printed)) << what << ": " << text << " vs " << printed;
    } else if (std::abs(printed) < 0.5 * threshold) {
        EXPECT_EQ(text, 0.0) << what;
    }
}

TEST(TaboutRun, TextOfTheExampleHoldsTheListingsValues) {
    const std::string data = example_data();
    ASSERT_FALSE(data.empty());
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    std::string screen;
    ASSERT_EQ(study.run(tabout_binary(), {"etude", "calc", "rsv4"}, screen), 0) << screen;
    const std::vector<std::string> text = lines_of(study.read("etude_calc.tabo"));
    const std::string listing = study.read("etude_calc.list");

    // Load case 2, the column load on the footing.  Group 1 (soil) holds
    // nodes 1 to 121, so node 107 (soil surface) is its 107th node; group 2
    // (footing) holds nodes 111 to 115 and 122 to 129, so node 125 (top
    // left corner of the footing) is its 9th node.  Element 28 is the 28th
    // of group 1, its 7th node is 112 (middle of its top edge, in no other
    // soil element); element 33 is the 1st of group 2, its 4th node is 125
    // (in no other footing element): there the averaged nodal stresses of
    // the listing are the element's own values.
    const int set = 2;
    const std::string part = load_case_part(listing, set);
    ASSERT_FALSE(part.empty()) << listing;
    struct NodeCase {
        int group, node, position;
    } displacements[] = {{1, 107, 107}, {2, 125, 9}};
    for (const NodeCase &c : displacements) {
        SCOPED_TRACE("displacements of node " + std::to_string(c.node));
        const Block block = data_block(text, screen, set, c.group, "NodesByGroup", "2D Displacements", 2);
        ASSERT_GE(block.values.size(), std::size_t(2 * c.position)) << screen;
        const std::vector<double> printed = printed_displacements(part, c.node);
        ASSERT_EQ(printed.size(), 2u) << part;
        for (int k = 0; k < 2; ++k)
            expect_same(block.values[std::size_t(2 * (c.position - 1) + k)], printed[std::size_t(k)], block.values,
                        "component " + std::to_string(k + 1));
    }
    struct ElementCase {
        int group, position, point, node;
    } stresses[] = {{1, 28, 7, 112}, {2, 1, 4, 125}};
    for (const ElementCase &c : stresses) {
        SCOPED_TRACE("stresses at node " + std::to_string(c.node));
        const Block block = data_block(text, screen, set, c.group, "ElementsByGroup", "2D Stress tensor", 4);
        ASSERT_EQ(block.ktab.at(5), 8) << "points per element";
        const std::size_t first = std::size_t(((c.position - 1) * 8 + (c.point - 1)) * 4);
        ASSERT_GE(block.values.size(), first + 4) << screen;
        const std::vector<double> printed = printed_stresses(part, c.group, c.node);
        ASSERT_EQ(printed.size(), 4u) << part;
        int compared = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            expect_same(block.values[first + k], printed[k], block.values, "component " + std::to_string(k + 1));
            compared += std::abs(printed[k]) > 1e-6;
        }
        EXPECT_GE(compared, 3);
    }
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
