// ventgen: the stand-in wind generator.  Reads "genvnt" in the current
// directory (written by option GEN of module ZEZE) and writes "traju1",
// "trajv1" and "trajw1" for option TMP.  An optional argument gives the
// seed of the random phases (default 1).
#include "modules/wind/wind_generator.hpp"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char **argv) {
    using namespace voran;
    uint64_t seed = 1;
    if (argc > 1) {
        char *end = nullptr;
        seed = std::strtoull(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0') {
            std::cerr << "ventgen: the seed must be a whole number: " << argv[1] << '\n';
            return 2;
        }
    }
    std::ifstream file("genvnt");
    if (!file) {
        std::cerr << "ventgen: cannot read genvnt\n";
        return 1;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string error;
    const auto input = read_generator_input(text.str(), error);
    if (!input) {
        std::cerr << "ventgen: " << error << '\n';
        return 1;
    }
    const WindHistories histories = generate_wind(*input, seed);
    const int64_t steps = static_cast<int64_t>(input->temps / input->dt);
    const char *names[3] = {"traju1", "trajv1", "trajw1"};
    for (int c = 0; c < 3; ++c) {
        std::ofstream out(names[c], std::ios::binary | std::ios::trunc);
        out << wind_history_file(histories[size_t(c)], input->npgen, steps);
        if (!out.flush()) {
            std::cerr << "ventgen: cannot write " << names[c] << '\n';
            return 1;
        }
    }
    return 0;
}
