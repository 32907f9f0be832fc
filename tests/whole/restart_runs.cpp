/*
 * Runs one computation in four ways, then checks that the part taken up from a restart file gives
 * the same steps and result sets as the run that never stopped. The listing check cuts each
 * listing into steps and compares them line by line; the results check reads the binary results
 * files and compares their sets. The helpers that compare take an offset `from`, the place in the
 * longer sequence where the shorter one starts. Failures go through GoogleTest, so a failed ASSERT
 * leaves just the function it stands in and the caller goes on.
 */
#include "restart_runs.hpp"

#include "results_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace voran::whole {

namespace {

// The reports that follow the last step of a module, whatever the module.
const std::vector<std::string> kModuleEnd = {"SUMMARY OF CONVERGENCE", "WRITING FOR RESTART",
                                             "MANAGEMENT OF GLOBAL MATRICES", "SUMS OF THE REACTIONS"};

bool holds_any(const std::string &line, const std::vector<std::string> &words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string &w) { return line.find(w) != std::string::npos; });
}

// A line of the page layout: blank, a page mark, a rule.
bool layout_line(const std::string &line) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return true;
    const std::string text = line.substr(first, line.find_last_not_of(' ') + 1 - first);
    return text == "1" || text.find_first_not_of('-') == std::string::npos;
}

// A step's text without the layout lines that close it (those that open the
// next step's banner, or the module's end).
void trim_layout(std::string &step) {
    while (!step.empty()) {
        // The search starts before the newline that closes the step, so it finds the end of the
        // line above the last one: in "a\n---\n", of size 6, it starts at 4 and finds 1, so the
        // last line begins at 2 and is "---".
        const size_t start = step.rfind('\n', step.size() - 2);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        if (!layout_line(step.substr(from, step.size() - 1 - from))) return;
        step.erase(from);
    }
}

// Four units of the last place of a 4-byte real of the size of `scale`.
double float_places(double scale) { return 4.0 * std::ldexp(scale, -23); }

// The counts must add up so that `got` is the tail of `want`: with 4 sets against 10, `from` must
// be 6. The size checks are ASSERTs because the loops below index both sides with one counter.
void expect_same_sets(const Rsv4File &got, const Rsv4File &want, size_t from, const std::string &what,
                      bool headers) {
    ASSERT_GE(want.sets.size(), got.sets.size()) << what;
    ASSERT_EQ(got.sets.size() + from, want.sets.size()) << what;
    for (size_t s = 0; s < got.sets.size(); ++s) {
        const Rsv4Set &a = got.sets[s], &b = want.sets[from + s];
        const std::string where = what + ", set " + std::to_string(s + 1) + " (" + a.type() + ")";
        EXPECT_EQ(a.type(), b.type()) << where;
        // Words 1 to 4 give the kind, the module, the length and the number.
        for (int k = 5; k <= 100; ++k) EXPECT_EQ(a.head.ktab(k), b.head.ktab(k)) << where << " KTAB(" << k << ")";
        for (size_t k = 0; k < a.head.v.size() && headers; ++k)
            EXPECT_NEAR(a.head.v[k], b.head.v[k], float_places(std::fabs(b.head.v[k])))
                << where << " VTAB(" << k + 1 << ")";
        ASSERT_EQ(a.blocks.size(), b.blocks.size()) << where;
        for (size_t k = 0; k < a.blocks.size(); ++k) {
            const Rsv4Block &x = a.blocks[k], &y = b.blocks[k];
            const std::string block = where + " block " + x.kind() + " \"" + x.title() + "\" group " +
                                      std::to_string(x.group());
            EXPECT_EQ(x.head.k, y.head.k) << block;
            EXPECT_EQ(x.title(), y.title()) << block;
            EXPECT_EQ(x.nodes, y.nodes) << block;
            ASSERT_EQ(x.values.size(), y.values.size()) << block;
            // One tolerance serves the whole block, taken from its largest value, so that tiny
            // values beside large ones may differ by round-off. With a largest value of 1.0 the
            // limit is about 4.8E-07.
            double scale = 0.0;
            for (float v : y.values) scale = std::max(scale, std::fabs(double(v)));
            int off = 0;
            for (size_t i = 0; i < y.values.size(); ++i)
                if (std::fabs(double(x.values[i]) - double(y.values[i])) > float_places(scale) && ++off <= 5)
                    ADD_FAILURE() << block << " value " << i + 1 << ": " << x.values[i] << " for " << y.values[i]
                                  << " (largest " << scale << ")";
            EXPECT_EQ(off, 0) << block;
        }
    }
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A printed real: a token with a decimal point or an exponent that reads
// whole as a number (Fortran's "1.0E+00" and "1.0E-003" forms included).
bool printed_real(const std::string &token, double &value) {
    // An integer such as "12" is turned away here and so gets compared as text, exactly. "NODE"
    // passes this test for its E, but strtod reads nothing from it.
    if (token.find_first_of(".Ee") == std::string::npos) return false;
    char *end = nullptr;
    value = std::strtod(token.c_str(), &end);
    return end != token.c_str() && *end == '\0';
}

// The three vectors run in parallel, one entry per token. `values` counts only where `real` is
// set, and `largest` ignores the integers, so a node number can't widen the tolerance.
struct Tokens {
    std::vector<std::string> words;
    std::vector<double> values;
    std::vector<char> real;
    double largest = 0.0;
};

Tokens tokens_of(const std::string &line) {
    Tokens t;
    std::istringstream in(line);
    for (std::string w; in >> w;) {
        double v = 0.0;
        const bool r = printed_real(w, v);
        t.words.push_back(w);
        t.values.push_back(v);
        t.real.push_back(r);
        if (r) t.largest = std::max(t.largest, std::fabs(v));
    }
    return t;
}

// Two lines alike: the same words, the same integers, and reals equal
// within a millionth of `scale`, the largest of their table (the printed
// digits of the values that matter, not the round-off that a table prints
// beside them).
bool same_line(const std::string &a, const std::string &b, double scale) {
    if (a == b) return true;
    const Tokens ta = tokens_of(a), tb = tokens_of(b);
    if (ta.words.size() != tb.words.size()) return false;
    for (size_t i = 0; i < ta.words.size(); ++i) {
        if (ta.real[i] != tb.real[i]) return false;
        if (!ta.real[i] && ta.words[i] != tb.words[i]) return false;
        // In a table whose largest real is 200, two values may be 2E-04 apart, so 1E-09 passes for
        // 3E-09. With a scale of 0 they must be equal.
        if (ta.real[i] && std::fabs(ta.values[i] - tb.values[i]) > 1e-6 * scale) return false;
    }
    return true;
}

bool blank(const std::string &line) { return line.find_first_not_of(' ') == std::string::npos; }

// The largest real of the table of each line: the run of lines without a
// blank one that holds it.
std::vector<double> table_scales(const std::vector<std::string> &a, const std::vector<std::string> &b) {
    const size_t n = std::min(a.size(), b.size());
    std::vector<double> scale(n, 0.0);
    for (size_t from = 0; from < n;) {
        size_t to = from;
        double largest = 0.0;
        // A table ends where both sides are blank, so a line blank on one side alone doesn't split
        // it. If two rows hold 3.0 and -250.0, both get the scale 250.
        while (to < n && !(blank(a[to]) && blank(b[to]))) {
            largest = std::max({largest, tokens_of(a[to]).largest, tokens_of(b[to]).largest});
            ++to;
        }
        for (size_t i = from; i < to; ++i) scale[i] = largest;
        // An empty run means that `from` stands on a blank line, which must be stepped over or the
        // loop would never advance.
        from = to == from ? to + 1 : to;
    }
    return scale;
}

// Step by step, line by line; the first lines that differ are shown.
void expect_same_steps(const std::vector<std::string> &got, const std::vector<std::string> &want, size_t from,
                       const std::string &what) {
    ASSERT_LE(got.size() + from, want.size()) << what;
    for (size_t s = 0; s < got.size(); ++s) {
        const std::vector<std::string> a = lines_of(got[s]), b = lines_of(want[from + s]);
        const std::string where = what + ", step " + std::to_string(s + 1) + " against step " +
                                  std::to_string(from + s + 1);
        EXPECT_EQ(a.size(), b.size()) << where << ": lines";
        const std::vector<double> scale = table_scales(a, b);
        int off = 0;
        for (size_t i = 0; i < scale.size(); ++i)
            if (!same_line(a[i], b[i], scale[i]) && ++off <= 4)
                ADD_FAILURE() << where << "\n  " << a[i] << "\nfor\n  " << b[i];
        EXPECT_EQ(off, 0) << where << ": lines that differ";
    }
}

} // namespace

// The first part has to end before the second can start, since the files it wrote are read from
// its study and added to the second one's inputs. The second data file repeats the model and
// leaves out `between`, which serves the single data file alone.
RestartRuns run_stopped_and_restarted(const StoppedRun &c) {
    RestartRuns r;
    r.whole = run_voran_with(c.model + c.whole + "STOP\n", c.inputs);
    r.together = run_voran_with(c.model + c.first + c.between + c.second + "STOP\n", c.inputs);
    r.first = run_voran_with(c.model + c.first + "STOP\n", c.inputs);
    StudyFiles carried = c.inputs;
    carried.emplace_back(c.file, r.first.read(c.file));
    for (const std::string &name : c.also) carried.emplace_back(name, r.first.read(name));
    r.second = run_voran_with(c.model + c.second + "STOP\n", carried);
    // The end of a screen: what stopped a run.
    const auto end = [](const Study &s) {
        return s.screen.substr(s.screen.size() - std::min<size_t>(s.screen.size(), 800));
    };
    EXPECT_EQ(r.whole.exit_status, 0) << "whole run\n" << end(r.whole);
    EXPECT_EQ(r.together.exit_status, 0) << "one data file\n" << end(r.together);
    EXPECT_EQ(r.first.exit_status, 0) << "first part\n" << end(r.first);
    EXPECT_EQ(r.second.exit_status, 0) << "second part\n" << end(r.second);
    // The checks above don't stop the function, so this flag is what makes the later comparisons
    // give up before they read the files of a failed run.
    r.ok = r.whole.exit_status == 0 && r.together.exit_status == 0 && r.first.exit_status == 0 &&
           r.second.exit_status == 0;
    return r;
}

std::vector<std::string> listing_steps(const std::string &listing, const std::string &banner,
                                       const std::vector<std::string> &ends) {
    std::vector<std::string> steps;
    std::istringstream in(without_clock_lines(listing));
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // The banner is looked for before the end markers. It closes the step before it, whose
        // trailing layout lines lead up to this banner and are trimmed, and opens an empty one.
        if (line.find(banner) != std::string::npos) {
            if (!steps.empty()) trim_layout(steps.back());
            steps.emplace_back();
            inside = true;
            continue;
        }
        if (holds_any(line, kModuleEnd) || holds_any(line, ends)) inside = false;
        if (inside) steps.back() += line + "\n";
    }
    if (!steps.empty()) trim_layout(steps.back());
    return steps;
}

void expect_listing_as_whole(const RestartRuns &r, const std::string &banner, size_t steps,
                             const ListingCheck &check) {
    ASSERT_TRUE(r.ok);
    const auto of = [&](const Study &s) {
        std::vector<std::string> out = listing_steps(s.read("etude_calc.list"), banner, check.ends);
        if (check.mask)
            for (std::string &step : out) {
                std::string masked;
                for (const std::string &line : lines_of(step)) masked += check.mask(line) + "\n";
                step = masked;
            }
        return out;
    };
    std::vector<std::string> whole = of(r.whole), together = of(r.together), first = of(r.first),
                             second = of(r.second);
    ASSERT_EQ(second.size(), steps) << "steps of the second part";
    // Without this the offset `whole.size() - steps + j` below could wrap around.
    ASSERT_GE(whole.size(), steps);
    ASSERT_EQ(together.size(), first.size() + second.size());
    const size_t j = check.junction;
    ASSERT_GE(first.size(), j);
    ASSERT_GE(steps, j);
    // With 10 steps in the whole run, 6 in the first part, 4 in the second and a junction of 1,
    // the first 5 steps are matched with the whole run from 0. The last 3 are matched with the
    // whole run from 10 - 4 + 1 = 7 and with the single data file from 6 + 1 = 7.
    const std::vector<std::string> first_kept(first.begin(), first.end() - long(j)),
        second_kept(second.begin() + long(j), second.end());
    expect_same_steps(first_kept, whole, 0, "the first part against the whole run");
    expect_same_steps(second_kept, whole, whole.size() - steps + j, "the second part against the whole run");
    expect_same_steps(second_kept, together, first.size() + j, "the second part against one data file");
}

void expect_results_as_whole(const RestartRuns &r, bool headers) {
    ASSERT_TRUE(r.ok);
    const Rsv4File w = read_rsv4(r.whole.read("etude_calc.rsv4")), t = read_rsv4(r.together.read("etude_calc.rsv4")),
                   s = read_rsv4(r.second.read("etude_calc.rsv4"));
    ASSERT_TRUE(w.ok && t.ok && s.ok);
    ASSERT_FALSE(s.sets.empty());
    // If the second part has more sets than the whole run, min brings the offset to 0 and
    // expect_same_sets fails on the counts, where a plain subtraction would wrap.
    expect_same_sets(s, w, w.sets.size() - std::min(w.sets.size(), s.sets.size()), "results of the second part",
                     headers);
    // An offset of 0 asks for equal counts: the results file of the single data file must hold as
    // many sets as the second part alone.
    expect_same_sets(t, s, 0, "results of one data file", headers);
}

void expect_restarted_as_whole(const RestartRuns &r, const std::string &banner, size_t steps,
                               const ListingCheck &check) {
    expect_listing_as_whole(r, banner, steps, check);
    expect_results_as_whole(r, true);
}

void keep_on_failure(const RestartRuns &r) {
    for (const Study *s : {&r.whole, &r.together, &r.first, &r.second}) keep_on_failure(*s);
}

void expect_restart_refused(const Study &s, const std::string &file, const std::string &why) {
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    // The message file must hold this number and nothing else, spaces and newline included.
    EXPECT_EQ(s.read("etude_calc.mesg"), "  400\n");
    const std::string named = "The restart file " + file + " is not valid or empty";
    EXPECT_NE(s.screen.find(named), std::string::npos) << s.screen;
    EXPECT_NE(s.screen.find(why), std::string::npos) << s.screen;
    EXPECT_NE(s.read("etude_calc.list").find(why), std::string::npos);
}

} // namespace voran::whole
