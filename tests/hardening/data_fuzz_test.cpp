// Mutated data files: the bundled example and test studies of every analysis
// module, changed the way data files go wrong (a number turned to 0, -1, a
// huge value or a word; lines deleted, doubled or swapped; two modules
// swapped), each run by voran of this build.  Every run must end as the
// program ends a run: exit status 0, 1 or 2, with no sanitizer report.
//
// The series is fixed: mutant k follows from k alone, and the test runs the
// first VORAN_FUZZ_COUNT mutants (the tree's default, VORAN_FUZZ_DEFAULT_COUNT,
// otherwise), so that every machine runs the same ones whatever its speed;
// VORAN_FUZZ_FIRST=K leaves out the first K, so that processes can share a
// long series.
// Time only guards: a mutant still running after kMutantSeconds is killed
// and reported, and a series that has not ended in VORAN_FUZZ_SECONDS (by
// default kSeriesSeconds for the default count, in proportion for more)
// fails as such.  Each mutant runs under a memory limit (kMutantMegabytes), so
// that none can take the machine's memory from the others.  Failing mutants
// are kept in fuzz-failures/ of the build directory and named on the output
// as they fail, with a line every kProgressEvery mutants run;
// VORAN_FUZZ_WRITE=K,L,... writes mutants K, L, ... to mutant-K.data ... in
// the current directory and runs nothing.
#include "study.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace voran::whole {
namespace {

std::string read_file(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string join_lines(const std::vector<std::string> &lines) {
    std::string text;
    for (const auto &line : lines) text += line + '\n';
    return text;
}

// A deck of 3D beams clamped at both ends: its modes by MODE, then the
// static wind of ZEZE on the eigenmode file MODE wrote.
std::string wind_study() {
    std::string s = "EXEC\nCOOR\n1 0\n6 3\n";
    for (int k = 0; k <= 5; ++k) s += "0 " + std::to_string(10 * k) + " 0\n";
    s += "ELEM\n1 0\n5 1\n1 3 5 7 9 11\n1 2 2 3 3 4 4 5 5 6\nPT2\nPT2\nPT2\nPT2\nPT2\n1 1 1 1 1\ndeck\n1\n"
         "7850. 2.1E11 0.3 0.5 0.4 0.4 0.1 0.05 0.2 0. 0. 0. 0. 1. 0. 0.\nCOND\n1\nIMP\n";
    for (int rank = 1; rank <= 6; ++rank) s += "2\n2 1 6\n" + std::to_string(rank) + "\n0.\n0.\n";
    s += "0\nMODE\n0\n2\n0.\n2\n0\n1.E-10\n50\n0\n1\nmodes.bin\n"
         "ZEZE\n1\n5\n2\n2\n3\nSTA\nmodes.bin\n0.\n10.\n1.\n1\n2\nCOR\n1 6\n0. 50.\n0. 0. 1000. 0.\n"
         "TUR\n1.25\n1. 0. 0.\n0. 1. 0.\n0. 0. 1.\n20.\n";
    for (int zone = 1; zone <= 2; ++zone)
        s += "30. 0.05 0.1 0.1 0.1 1. 1. 1. 1. 1. 1. 1. 1. 1. 1. 1. 1. 1. 1. 1. 1. 1. 1. 1.\n";
    s += "ADY\n1\n20.\nCt\n-10. 0.9 0. 0.8 10. 0.9\nCn\n-10. 0.1 0. 0. 10. -0.1\nCm\n-10. 0.06 0. 0.05 10. 0.06\n"
         "FLT\n1\n";
    for (int k = 1; k <= 18; ++k) s += "D\n1. 0. 2. 0.\n";
    return s + "AMR\n0.02\n0.03\nSTOP\n";
}

// The studies the mutants start from: the bundled example, whole-model test
// studies, small models through each linear analysis module, and one small
// study of each non-linear, time-stepping, coupled, dynamic and output
// module that the whole-run tests run, of each family of the concrete
// modules (early age, swelling, impact, probabilistic), a fracture study
// (COND, CHAR and MECR on a cracked plate), the boundary elements (EQUA and
// LINF) and modules of several kinds chained on one model, whose swaps put
// a module after one that changed the model (seeds/, one file a study,
// taken in the order of their names so that the series stays the same).
std::vector<std::string> seed_studies() {
    const fs::path root = VORAN_SOURCE_DIR;
    std::vector<std::string> seeds;
    for (const char *file : {"examples/first-study/etude_calc.data", "tests/e2e/cases/plane-strain-model/etude_calc.data",
                             "tests/e2e/cases/char-hexahedron-faces/etude_calc.data",
                             "tests/e2e/cases/model-definition/etude_calc.data",
                             "tests/e2e/cases/solid-groups-models/etude_calc.data"})
        seeds.push_back(read_file(root / file));
    std::vector<fs::path> module_seeds;
    for (const auto &entry : fs::directory_iterator(root / "tests/hardening/seeds"))
        if (entry.path().extension() == ".data") module_seeds.push_back(entry.path());
    std::sort(module_seeds.begin(), module_seeds.end());
    for (const auto &file : module_seeds) seeds.push_back(read_file(file));
    const std::string model = "EXEC\nCOOR\n2 0\n6 2\n0 0  1 0  2 0\n0 1  1 1  2 1\n"
                              "ELEM\n2 0\n2 1\n1 5 9\n1 2 5 4   2 3 6 5\nMBQ4 MBQ4\n1 1\n"
                              "four-node quadrilaterals\n1 1 0.0 2.0E5 0.3\n"
                              "COND\n2\nNUL\n1\n1 3 1\n1 1\n0\n"
                              "CHAR\n1\nSOL\n0\n2\n2 5 6\n2\n-10. -20.\n0\n"
                              "IMPR\n2 2\n";
    seeds.push_back(model + "LINE\n1\n0 0\nMUL\n2 0\nSTOP\n");
    seeds.push_back(model + "VEVU\n1\n1.E-10\nPCD\n3\n0.9\nSTOP\n");
    seeds.push_back(model + "LINH\n1\n8.0\nLINE\n1\n0 0\nPAR\nSTOP\n");
    seeds.push_back(wind_study());
    return seeds;
}

bool is_number(const std::string &word) {
    if (word.empty()) return false;
    char *end = nullptr;
    std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size();
}

// Indices of the lines that open a module (four capitals alone on a line).
std::vector<std::size_t> module_lines(const std::vector<std::string> &lines) {
    std::vector<std::size_t> at;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        if (l.size() >= 4 && std::all_of(l.begin(), l.begin() + 4, [](char c) { return c >= 'A' && c <= 'Z'; }) &&
            l.find_first_not_of(' ', 4) == std::string::npos)
            at.push_back(i);
    }
    return at;
}

std::string mutate(const std::string &seed, std::mt19937 &rng) {
    std::vector<std::string> lines = split_lines(seed);
    if (lines.size() < 3) return seed;
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    // The first word (TEST or EXEC) stays: without it nothing else is read.
    auto body_line = [&] { return 1 + pick(lines.size() - 1); };
    const int changes = 1 + static_cast<int>(pick(3));
    for (int c = 0; c < changes && lines.size() > 2; ++c) {
        switch (pick(6)) {
        case 0:
        case 1: { // a number of a line becomes another
            const std::size_t i = body_line();
            std::istringstream in(lines[i]);
            std::vector<std::string> words(std::istream_iterator<std::string>{in}, {});
            std::vector<std::size_t> numbers;
            for (std::size_t w = 0; w < words.size(); ++w)
                if (is_number(words[w])) numbers.push_back(w);
            if (numbers.empty()) break;
            static const char *replacements[] = {"0",           "-1",          "2147483647", "-2147483648", "1e308",
                                                 "-1e308",      "99999999",    "x",          "1.5",         "1000000",
                                                 "4294967296", "3"};
            words[numbers[pick(numbers.size())]] = replacements[pick(std::size(replacements))];
            std::string line;
            for (const auto &w : words) line += (line.empty() ? "" : " ") + w;
            lines[i] = line;
            break;
        }
        case 2: // a line deleted
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(body_line()));
            break;
        case 3: { // a line doubled
            const std::size_t i = body_line();
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), lines[i]);
            break;
        }
        case 4: { // two lines swapped
            std::swap(lines[body_line()], lines[body_line()]);
            break;
        }
        case 5: { // two modules swapped
            const std::vector<std::size_t> at = module_lines(lines);
            if (at.size() < 3) break;
            const std::size_t a = pick(at.size() - 1), b = pick(at.size() - 1);
            if (a == b) break;
            const std::size_t m1 = std::min(a, b), m2 = std::max(a, b);
            std::vector<std::string> first(lines.begin() + static_cast<std::ptrdiff_t>(at[m1]),
                                           lines.begin() + static_cast<std::ptrdiff_t>(at[m1 + 1]));
            std::vector<std::string> second(lines.begin() + static_cast<std::ptrdiff_t>(at[m2]),
                                            lines.begin() + static_cast<std::ptrdiff_t>(at[m2 + 1]));
            std::vector<std::string> middle(lines.begin() + static_cast<std::ptrdiff_t>(at[m1 + 1]),
                                            lines.begin() + static_cast<std::ptrdiff_t>(at[m2]));
            std::vector<std::string> out(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(at[m1]));
            out.insert(out.end(), second.begin(), second.end());
            out.insert(out.end(), middle.begin(), middle.end());
            out.insert(out.end(), first.begin(), first.end());
            out.insert(out.end(), lines.begin() + static_cast<std::ptrdiff_t>(at[m2 + 1]), lines.end());
            lines = std::move(out);
            break;
        }
        }
    }
    return join_lines(lines);
}

// A mutant still running after this long is killed: no seed study takes a
// tenth of it, even under the sanitizers on a loaded machine.
constexpr int kMutantSeconds = 300;
// What the series of the default count may take before it fails as too
// slow: ten times what it takes on a machine of 15 cores loaded nine times
// over, fifty times what it takes on a free one.
constexpr double kSeriesSeconds = 600;
// The memory a mutant may take.  No seed study comes near it; a mutant that
// asks for more sees its allocation fail, which the program stops on.
constexpr int64_t kMutantMegabytes = 2048;

// The limit, as the child's shell and environment set it: the shell's
// command that sets it, and the address sanitizer's options.  The normal
// trees limit the address space (ulimit -v): an allocation beyond it fails,
// and the program stops on it.  The address sanitizer reserves terabytes of
// address space for its shadow, so there its allocator enforces the limit:
// a single request beyond it returns null (the program stops on it too),
// and a run whose resident memory passes it is ended with the allocator's
// report.  The sanitizer tree looks for memory faults and undefined
// behaviour; how a run that needs more memory ends is the normal trees' test.
#ifdef VORAN_FUZZ_SANITIZED
const std::string limit_command;
const std::string asan_options = "detect_leaks=0:exitcode=86:allocator_may_return_null=1:max_allocation_size_mb=" +
                                 std::to_string(kMutantMegabytes) +
                                 ":hard_rss_limit_mb=" + std::to_string(kMutantMegabytes);
#else
const std::string limit_command = "ulimit -v " + std::to_string(kMutantMegabytes * 1024) + " && ";
const std::string asan_options = "detect_leaks=0:exitcode=86";
#endif

enum class Report { none, memory_limit, fault };

// What the sanitizers wrote on the error output: nothing, only the address
// sanitizer allocator's lines of a run at its memory limit (a request
// refused or too large, the resident memory past the limit, the allocator
// out of memory), or the report of a fault.
Report sanitizer_report(const std::string &errors) {
    static const char *limit_lines[] = {"AddressSanitizer failed to allocate",
                                        "AddressSanitizer: hard rss limit exhausted",
                                        "AddressSanitizer: allocator is out of memory",
                                        "AddressSanitizer: out of memory",
                                        "AddressSanitizer: out-of-memory",
                                        "AddressSanitizer: requested allocation size",
                                        "AddressSanitizer: allocation-size-too-big"};
    Report report = Report::none;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);) {
        if (line.find("Sanitizer") == std::string::npos && line.find("runtime error") == std::string::npos) continue;
        if (std::none_of(std::begin(limit_lines), std::end(limit_lines),
                         [&](const char *l) { return line.find(l) != std::string::npos; }))
            return Report::fault;
        report = Report::memory_limit;
    }
    return report;
}

struct Outcome {
    bool bad = false;
    std::string why;
    int status = 0; // the exit status, 3 for a run ended at its memory limit by the sanitizer
};

// Runs voran on `data` in `dir` under the mutant's limits; a run is bad when
// it does not end with status 0, 1 or 2 (or at its memory limit under the
// address sanitizer), or when a sanitizer reported a fault.
// `files` are written beside it (name, contents).
Outcome run_mutant(const fs::path &dir, const std::string &data, const StudyFiles &files = {}) {
    fs::create_directories(dir);
    { std::ofstream(dir / "etude_calc.data", std::ios::binary) << data; }
    for (const auto &[name, contents] : files) std::ofstream(dir / name, std::ios::binary) << contents;
    const std::string command = "cd '" + dir.string() + "' && " + limit_command + "BRISEN='" + VORAN_SHARE_DIR +
                                "/' ASAN_OPTIONS=" + asan_options + " UBSAN_OPTIONS=halt_on_error=1:exitcode=87 "
                                "timeout -s KILL " + std::to_string(kMutantSeconds) + " '" + voran_binary() +
                                "' etude calc < /dev/null > screen.txt 2> errors.txt";
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    const std::string errors = read_file(dir / "errors.txt");
    const Report report = sanitizer_report(errors);
    Outcome o{false, "", status};
    if (status == 137) {
        o = {true, "no end within " + std::to_string(kMutantSeconds) + " s", status};
    } else if (report == Report::fault) {
        o = {true, "sanitizer report", status};
    } else if (report == Report::memory_limit && status == 86) {
        o.status = 3;
    } else if (status != 0 && status != 1 && status != 2) {
        o = {true, "exit status " + std::to_string(status), status};
    }
    if (o.bad) o.why += "\n" + errors.substr(0, 2000);
    return o;
}

// Mutant k of the series: it depends on k alone.
std::string mutant(const std::vector<std::string> &seeds, uint64_t k) {
    std::mt19937 rng(static_cast<std::mt19937::result_type>(20261218u + k * 7919u));
    return mutate(seeds[k % seeds.size()], rng);
}

uint64_t count_from_environment() {
    const char *text = std::getenv("VORAN_FUZZ_COUNT");
    return text != nullptr ? std::strtoull(text, nullptr, 10) : uint64_t{VORAN_FUZZ_DEFAULT_COUNT};
}

// The first mutant run, VORAN_FUZZ_FIRST (0 by default): a long series may
// be split across processes, each running its own part of the one series.
uint64_t first_from_environment() {
    const char *text = std::getenv("VORAN_FUZZ_FIRST");
    return text != nullptr ? std::strtoull(text, nullptr, 10) : 0;
}

double guard_seconds(uint64_t count) {
    const char *text = std::getenv("VORAN_FUZZ_SECONDS");
    if (text != nullptr) return std::atof(text);
    return kSeriesSeconds * std::max(1.0, static_cast<double>(count) / VORAN_FUZZ_DEFAULT_COUNT);
}

// A line on the output every this many mutants run, so that a long series
// shows how far it has come.
constexpr uint64_t kProgressEvery = 10000;

struct Series {
    uint64_t count = 0;
    double guard = 0; // seconds
    uint64_t runs = 0;
    uint64_t ended[4] = {0, 0, 0, 0}; // by exit status; 3: at the sanitizer's memory limit
    std::vector<std::string> failures;
    double seconds = 0;
    unsigned workers = 0;
};

// Runs mutants first to first + count - 1, as many at once as there are
// workers, until all have run or `guard` seconds have passed.
Series run_series(const std::vector<std::string> &seeds, uint64_t first, uint64_t count, double guard) {
    Series series;
    series.count = count;
    series.guard = guard;
    series.workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency() / 2));
    const fs::path work = fs::temp_directory_path() / ("voran-fuzz-" + std::to_string(::getpid()));
    const fs::path kept = fs::current_path() / "fuzz-failures";

    std::atomic<uint64_t> next{first}, runs{0}, ended[4] = {0, 0, 0, 0};
    std::mutex lock;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };

    std::vector<std::thread> pool;
    for (unsigned w = 0; w < series.workers; ++w)
        pool.emplace_back([&, w] {
            const fs::path dir = work / std::to_string(w);
            while (elapsed() < guard) {
                const uint64_t k = next++;
                if (k >= first + count) break;
                const std::string data = mutant(seeds, k);
                fs::remove_all(dir);
                const Outcome o = run_mutant(dir, data);
                const uint64_t done = ++runs;
                if (!o.bad) ++ended[o.status];
                if (o.bad || done % kProgressEvery == 0) {
                    std::lock_guard<std::mutex> hold(lock);
                    if (done % kProgressEvery == 0)
                        std::cout << "data fuzz: " << done << " of " << count << " mutants run in " << elapsed()
                                  << " s" << std::endl;
                    if (!o.bad) continue;
                    fs::create_directories(kept);
                    const fs::path file = kept / ("mutant-" + std::to_string(k) + ".data");
                    std::ofstream(file, std::ios::binary) << data;
                    series.failures.push_back("mutant " + std::to_string(k) + " (" + file.string() + "): " + o.why);
                    std::cout << "data fuzz: mutant " << k << " fails: " << o.why.substr(0, o.why.find('\n'))
                              << std::endl;
                }
            }
        });
    for (auto &t : pool) t.join();
    fs::remove_all(work);
    series.runs = runs.load();
    for (int s = 0; s < 4; ++s) series.ended[s] = ended[s].load();
    series.seconds = elapsed();
    return series;
}

// What fails a series: not ending in its time, then each failing mutant.
std::vector<std::string> series_faults(const Series &series) {
    std::vector<std::string> faults;
    if (series.runs != series.count) {
        std::ostringstream text;
        text << "the series of " << series.count << " mutants did not end in " << series.guard << " s";
        faults.push_back(text.str());
    }
    faults.insert(faults.end(), series.failures.begin(), series.failures.end());
    return faults;
}

TEST(DataFuzz, MutatedStudiesEndAsRunsEnd) {
    const std::vector<std::string> seeds = seed_studies();
    for (const auto &seed : seeds) ASSERT_FALSE(seed.empty());
    if (const char *list = std::getenv("VORAN_FUZZ_WRITE")) {
        std::istringstream in(list);
        for (std::string k; std::getline(in, k, ',');)
            std::ofstream("mutant-" + k + ".data", std::ios::binary) << mutant(seeds, std::stoull(k));
        GTEST_SKIP() << "mutants " << list << " written, none run";
    }
    const uint64_t first = first_from_environment(), end = count_from_environment();
    ASSERT_GT(end, first) << "VORAN_FUZZ_FIRST, VORAN_FUZZ_COUNT";
    const uint64_t count = end - first;
    const Series series = run_series(seeds, first, count, guard_seconds(count));
    std::cout << "data fuzz: " << series.runs << " of " << count << " mutants from " << first << " in " << series.seconds << " s on "
              << series.workers << " workers; exit status 0: " << series.ended[0] << ", 1: " << series.ended[1]
              << ", 2: " << series.ended[2] << "; ended by the sanitizer at the memory limit: " << series.ended[3]
              << '\n';
    for (const auto &f : series_faults(series)) ADD_FAILURE() << f;
}

// A series still running when its time is up fails as such, naming its count
// and its time, whatever has run of it: with no time at all, none has.
TEST(DataFuzz, SeriesPastItsTimeFailsLoudly) {
    const Series series = run_series(seed_studies(), 0, 3, 0.0);
    EXPECT_EQ(series.runs, 0u);
    EXPECT_EQ(series_faults(series), std::vector<std::string>{"the series of 3 mutants did not end in 0 s"});
}

// Lines of at most `per_line` of the items, for data lines within 128 columns.
std::string wrapped(const std::vector<std::string> &items, std::size_t per_line) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) text += items[i] + (i % per_line == per_line - 1 ? "\n" : " ");
    return items.size() % per_line == 0 ? text : text + "\n";
}

// A strip of m - 1 plane quadrilaterals whose two rows of nodes are numbered
// one row after the other, so that each element joins nodes m apart and the
// skyline matrix of LINE holds about 4 m^2 terms.
std::string strip_study(int m) {
    std::vector<std::string> nodes, pointers, connectivity;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < m; ++i) nodes.push_back(std::to_string(i) + " " + std::to_string(row));
    for (int e = 0; e < m; ++e) pointers.push_back(std::to_string(1 + 4 * e));
    for (int i = 1; i < m; ++i)
        connectivity.push_back(std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(m + i + 1) +
                               " " + std::to_string(m + i));
    const std::string last = std::to_string(2 * m - 1) + " " + std::to_string(2 * m);
    return "EXEC\nCOOR\n2 0\n" + std::to_string(2 * m) + " 2\n" + wrapped(nodes, 8) + "ELEM\n2 0\n" +
           std::to_string(m - 1) + " 1\n" + wrapped(pointers, 10) + wrapped(connectivity, 4) +
           wrapped(std::vector<std::string>(m - 1, "MBQ4"), 10) + wrapped(std::vector<std::string>(m - 1, "1"), 20) +
           "strip\n1 1 0.0 2.0E5 0.3\nCOND\n2\nNUL\n1\n1 2 1\n1 1\n0\nCHAR\n1\nSOL\n0\n2\n2 " + last +
           "\n2\n-10. -20.\n0\nLINE\n1\n0 0\nSTOP\n";
}

// A mutant that needs more memory than its limit, though the machine may
// have it, sees its allocation fail and ends with the program's stop: the
// strip's skyline of 361,056,970 terms (2.9 GB), within a work area of
// 400 million words (file DEDIVA), refused in a fraction of a second where
// the run without the limit takes its 2.9 GB and factorises on.
TEST(DataFuzz, MutantPastItsMemoryLimitStops) {
    const fs::path dir = fs::temp_directory_path() / ("voran-fuzz-limit-" + std::to_string(::getpid()));
    const Outcome o = run_mutant(dir, strip_study(9500), {{"DEDIVA", "400000000 1000000\n"}});
    const std::string screen = read_file(dir / "screen.txt");
    EXPECT_FALSE(o.bad) << o.why;
    EXPECT_EQ(o.status, 1) << screen;
    EXPECT_NE(screen.find(" STOP : cannot allocate 361056970 elements of 8 bytes"), std::string::npos) << screen;
    fs::remove_all(dir);
}

} // namespace
} // namespace voran::whole
