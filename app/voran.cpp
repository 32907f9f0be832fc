// voran: the batch finite-element program.
//
//   voran               the start dialogue asks for the study and model names
//   voran STUDY MODEL   runs the study without a dialogue
#include "kernel/fortio/units.hpp"
#include "kernel/startup.hpp"
#include "kernel/stop.hpp"
#include "kernel/thread_counts.hpp"

#include <cstring>
#include <iostream>
#include <new>

namespace {

// Before every library's constructor: OpenBLAS sizes its pool as it loads.
void hold_blas(int, char **, char **envp) { voran::hold_blas_before_load(envp); }

} // namespace

__attribute__((section(".preinit_array"), used)) static void (*const hold_blas_entry)(int, char **, char **) =
    hold_blas;

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "voran " << VORAN_VERSION << '\n';
        return 0;
    }
    if (argc != 1 && argc != 3) {
        std::cerr << " voran : appel  voran  ou  voran ETUDE MODELE\n"
                  << " voran : usage  voran  or  voran STUDY MODEL\n";
        return 1;
    }
    voran::restart_with_one_blas_thread(argv);
    voran::install_fortio_stop();
    voran::choose_thread_counts();
    try {
        if (argc == 1)
            voran::cmain();
        else
            voran::cmain_api(argv[1], argv[2]);
    } catch (const voran::RunStop &stop) {
        voran::io_flush_all();
        return stop.exit_status;
    } catch (const std::bad_alloc &) {
        return voran::out_of_memory_stop();
    }
    voran::io_flush_all();
    return 0;
}
