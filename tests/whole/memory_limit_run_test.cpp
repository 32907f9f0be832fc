// Runs under an address-space limit (RLIMIT_AS, as ulimit -v sets it): a
// cube of MTH8 under LINE on the multifrontal path, its large fronts on a
// team of 8 threads, under limits from 0.5 to 3 GB.  Each run either
// computes the cube's answer or stops naming the memory it lacks, with its
// status and exit status 1; none hangs (OpenBLAS retried a refused buffer
// for ever) or ends on a signal (OpenBLAS's pool failing to start as the
// program loaded, a stop thrown by a static initialiser).  Runs under a
// file-size limit (RLIMIT_FSIZE, as ulimit -f sets it, SIGXFSZ ignored: the
// writes fail as on a full disk): a run whose listing, results or status
// file cannot be written ends failed, naming the file.
#include "study.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace voran::whole {
namespace {

namespace fs = std::filesystem;

// The unit cube of n^3 MTH8 (E = 1000, nu = 0), its bottom face held, a
// unit pressure on its top face as nodal forces: the trilinear element
// reproduces the uniaxial answer w = -z / 1000, so the top moves by -1e-3.
std::string cube_study(int n) {
    const int m = n + 1;
    auto node = [m](int i, int j, int k) { return 1 + i + m * j + m * m * k; };
    std::ostringstream d;
    d << "EXEC\nCOOR\n0 0\n" << m * m * m << " 3\n";
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) d << double(i) / n << ' ' << double(j) / n << ' ' << double(k) / n << '\n';
    const int ne = n * n * n;
    d << "ELEM\n0 0\n" << ne << " 1\n";
    for (int e = 0; e <= ne; ++e) d << 1 + 8 * e << (e % 10 == 9 ? '\n' : ' ');
    d << '\n';
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                d << node(i, j, k) << ' ' << node(i + 1, j, k) << ' ' << node(i + 1, j + 1, k) << ' '
                  << node(i, j + 1, k) << ' ' << node(i, j, k + 1) << ' ' << node(i + 1, j, k + 1) << ' '
                  << node(i + 1, j + 1, k + 1) << ' ' << node(i, j + 1, k + 1) << '\n';
    for (int e = 0; e < ne; ++e) d << "MTH8" << (e % 10 == 9 ? '\n' : ' ');
    d << '\n';
    for (int e = 0; e < ne; ++e) d << 1 << (e % 20 == 19 ? '\n' : ' ');
    d << "\ncube\n1 0.0 1000.0 0.0\nCOND\n0\nNUL\n1\n1 " << m * m << " 1\n1 1 1\n0\nIMPR\n1 0\n2\n2 " << node(n, n, n) << ' ' << node(n / 2, n / 2, n)
      << "\n0\nCHAR\n0\nSOL\n0\n2\n" << m * m
      << '\n';
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) d << node(i, j, n) << '\n';
    d << "3\n";
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            const double share = (i == 0 || i == n ? 0.5 : 1.0) * (j == 0 || j == n ? 0.5 : 1.0);
            char v[32];
            std::snprintf(v, sizeof v, "%.17g", -share / (n * n));
            d << v << '\n';
        }
    d << "0\nLINE\n1\n0 0\nMUL\n1 0\nSTOP\n";
    return d.str();
}

std::string read_file(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Ending {
    bool hung = false;
    int signal = 0; // the signal that ended it, 0: it exited
    int exit_status = -1;
};

// voran on the study in `dir` under a limit of `bytes` on `resource`
// (RLIMIT_AS, RLIMIT_FSIZE with SIGXFSZ ignored), set in the forked child
// before it starts voran, with the dialogue's answers on its input; killed
// if it has not ended within `guard_seconds` (a run that ends takes about a
// second; the guard only tells a hang).
Ending run_limited(const fs::path &dir, int resource, int64_t bytes, int guard_seconds) {
    std::ofstream(dir / "keyboard.txt") << "etude\ncalc\nE\n";
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string v = *e;
        for (const char *drop : {"OPENBLAS_NUM_THREADS=", "GOTO_NUM_THREADS=", "OMP_NUM_THREADS=", "OMP_DYNAMIC=",
                                 "BRISEN=", "VORAN_BLAS_HELD="})
            if (v.rfind(drop, 0) == 0) goto next;
        env.push_back(v);
    next:;
    }
    env.push_back(std::string("BRISEN=") + VORAN_SHARE_DIR + "/");
    // A team of 8 whatever the machine's load: each member calls the BLAS.
    env.push_back("OMP_NUM_THREADS=8");
    env.push_back("OMP_DYNAMIC=false");
    std::vector<char *> envp;
    for (std::string &v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    const std::string binary = voran_binary();
    // The screen comes through a pipe, out of reach of a file-size limit,
    // and goes to screen.txt once the run has ended.
    int screen[2];
    if (pipe(screen) != 0) return Ending{};
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
        const int in = chdir(dir.c_str()) == 0 ? open("keyboard.txt", O_RDONLY) : -1;
        if (in < 0) _exit(121);
        if (resource == RLIMIT_FSIZE) signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(resource, &limit) != 0) _exit(120);
        dup2(in, 0);
        dup2(screen[1], 1);
        dup2(screen[1], 2);
        close(screen[0]);
        char *argv[] = {const_cast<char *>(binary.c_str()), nullptr};
        execve(binary.c_str(), argv, envp.data());
        _exit(122);
    }
    close(screen[1]);
    std::string text;
    std::thread reader([&text, fd = screen[0]] {
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    });
    Ending end;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guard_seconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            end.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reader.join();
    close(screen[0]);
    std::ofstream(dir / "screen.txt", std::ios::binary) << text;
    if (end.hung) return end;
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    else end.exit_status = WEXITSTATUS(status);
    return end;
}

TEST(MemoryLimit, TheCubeUnderAnAddressSpaceLimitComputesOrStopsNamingTheMemory) {
    const int n = 10;
    const std::string data = cube_study(n);
    const int last = (n + 1) * (n + 1) * (n + 1);
    // The top's last node in the displacement table: node, ux, uy, uz.
    const std::regex top(" " + std::to_string(last) + R"(\s+\S+\s+\S+\s+(\S+))");
    int computed = 0;
    for (const int64_t megabytes : {512, 640, 768, 1024, 1536, 2048, 3072}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        const fs::path dir = fs::temp_directory_path() /
                             ("voran-memlimit-" + std::to_string(::getpid()) + "-" + std::to_string(megabytes));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "etude_calc.data") << data;
        std::ofstream(dir / "DEDIVA") << "2439186 20000\n";
        const Ending end = run_limited(dir, RLIMIT_AS, megabytes << 20, 240);
        const std::string screen = read_file(dir / "screen.txt");
        ASSERT_FALSE(end.hung) << "no end within the guard\n" << screen;
        ASSERT_EQ(end.signal, 0) << screen;
        const std::string status = read_file(dir / "etude_calc.mesg");
        if (end.exit_status == 0) {
            EXPECT_EQ(std::atoi(status.c_str()), 0);
            const std::string listing = read_file(dir / "etude_calc.list");
            std::smatch m;
            ASSERT_TRUE(std::regex_search(listing, m, top)) << listing.substr(0, 3000);
            EXPECT_NEAR(std::atof(m[1].str().c_str()), -1.0e-3, 1e-9);
            ++computed;
        } else {
            // A stop that names the bytes it lacks, with its status.
            EXPECT_EQ(end.exit_status, 1) << screen;
            const bool names_bytes = screen.find(" bytes") != std::string::npos;
            const bool start_check = screen.find("MACHINE PLEINE") != std::string::npos ||
                                     screen.find("Swap disponible actuellement") != std::string::npos;
            EXPECT_TRUE(names_bytes || start_check) << screen;
            if (names_bytes) {
                EXPECT_EQ(std::atoi(status.c_str()), 9999) << screen;
            }
        }
        if (!testing::Test::HasFailure()) fs::remove_all(dir);
    }
    // 3 GB holds the cube on its team of 8 with room to spare.
    EXPECT_GE(computed, 1);
}

// The cube of 2^3 under file-size limits: its listing alone past the limit
// (a TEST run: the results file holds its head only, the listing is written
// when the run ends), its results and work files past it (EXEC), its status
// file too (3 bytes: not even " 9999" fits; the mesh alone, so that the
// run's end is the first to find a file it could not write; and the whole
// TEST run, which stops on its unreadable conditions).  Each ends failed,
// exit status 1, the screen naming the file or the stop; the status file
// holds the stop's 9999 where it can be written.  With room enough the run
// ends normally.
TEST(FileSizeLimit, ARunWhoseFilesCannotBeWrittenEndsFailedNamingTheFile) {
    const std::string exec = cube_study(2), test = "TEST" + exec.substr(4),
                      mesh = test.substr(0, test.find("COND\n")) + "STOP\n";
    struct Case {
        const char *what;
        const std::string &data;
        int64_t bytes;
        const char *named; // on the screen
        const char *status;
    };
    const std::vector<Case> cases = {
        {"TEST", test, 3000, "write failed on file etude_calc.list", " 9999\n"},
        {"EXEC", exec, 3000, "STOP : ", " 9999\n"},
        {"mesh", mesh, 3, "the status file etude_calc.mesg cannot be written", nullptr},
        {"TEST", test, 3, "STOP", nullptr},
        {"EXEC", exec, int64_t{1} << 30, nullptr, "    0\n"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.bytes) + " bytes");
        const fs::path dir = fs::temp_directory_path() / ("voran-fsize-" + std::to_string(::getpid()) + "-" +
                                                          c.what + "-" + std::to_string(c.bytes));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "etude_calc.data") << c.data;
        const Ending end = run_limited(dir, RLIMIT_FSIZE, c.bytes, 120);
        const std::string screen = read_file(dir / "screen.txt");
        ASSERT_FALSE(end.hung) << screen;
        ASSERT_EQ(end.signal, 0) << screen;
        EXPECT_EQ(end.exit_status, c.named == nullptr ? 0 : 1) << screen;
        if (c.named != nullptr) {
            EXPECT_NE(screen.find(c.named), std::string::npos) << screen;
        }
        if (c.status != nullptr) {
            EXPECT_EQ(read_file(dir / "etude_calc.mesg"), c.status) << screen;
        }
        if (!testing::Test::HasFailure()) fs::remove_all(dir);
    }
}

} // namespace
} // namespace voran::whole
