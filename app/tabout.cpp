// tabout: the results formatter.  Asks for the study, the model and the
// extension, and writes the results file STUDY_MODEL.EXT as text into
// STUDY_MODEL.tabo ("datasets.dat" of the current directory gives the
// component counts of the datasets).
#include "kernel/fortio/fatal.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "tabout/tabout.hpp"

#include <cstring>
#include <iostream>
#include <string>

namespace {

// A malformed format or an impossible request of the file layer ends the run.
void fortio_failure(std::string_view message) {
    voran::io_write_line(0, " STOP : TABOUT - " + std::string(message));
    throw voran::RunStop{voran::tabout::STOP_STATUS};
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "tabout " << VORAN_VERSION << '\n';
        return 0;
    }
    voran::set_fortio_fatal_handler(fortio_failure);
    return voran::tabout::tabout_program();
}
