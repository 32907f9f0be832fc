// The BLAS pool of a start: voran started without a BLAS count must wait
// for its dialogue with one thread (OpenBLAS's pool of a thread per core,
// started at load, gone with the restart), and with the user's count it
// keeps the pool that count gives.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

// A line "Key:\tvalue" of /proc/PID/status ("" when there is none).
std::string status_field(pid_t pid, const std::string &key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

// The threads of voran once it waits on its dialogue (its main thread
// asleep over three looks 50 ms apart), started with the environment less
// the BLAS counts, with the installation's files, plus `extra`; -1 if it
// never waited within 300 s (a guard against a start that hangs, far
// beyond what a slow or busy machine needs).
int threads_while_waiting(const std::vector<std::string> &extra) {
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string v = *e;
        if (v.rfind("OPENBLAS_NUM_THREADS=", 0) == 0 || v.rfind("GOTO_NUM_THREADS=", 0) == 0 ||
            v.rfind("BRISEN=", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.push_back(std::string("BRISEN=") + VORAN_SHARE_DIR + "/");
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char *> envp;
    for (std::string &v : env) envp.push_back(v.data());
    envp.push_back(nullptr);

    // In a directory of its own: at the end of its dialogue voran writes
    // the files of its default study.
    std::string dir = (std::filesystem::temp_directory_path() / "voran-blas-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) return -1;
    struct Remove {
        std::string dir;
        ~Remove() { std::filesystem::remove_all(dir); }
    } remove{dir};
    int input[2];
    if (pipe(input) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char path[] = VORAN_BINARY;
    char *argv[] = {path, nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    if (rc != 0) {
        close(input[1]);
        return -1;
    }
    int threads = -1, asleep = 0;
    for (int look = 0; look < 6000 && threads < 0; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        asleep = status_field(pid, "State").find('S') != std::string::npos ? asleep + 1 : 0;
        if (asleep >= 3) threads = std::stoi(status_field(pid, "Threads"));
    }
    // End of the dialogue: the run stops.
    close(input[1]);
    int status = 0;
    for (int look = 0; look < 100 && waitpid(pid, &status, WNOHANG) == 0; ++look)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return threads;
}

TEST(BlasPool, AStartWithoutABlasCountWaitsOnOneThreadAndTheUsersCountKeepsItsPool) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: OpenBLAS starts no pool";
    EXPECT_EQ(threads_while_waiting({}), 1);
    EXPECT_GE(threads_while_waiting({"OPENBLAS_NUM_THREADS=2"}), 2);
}

} // namespace
