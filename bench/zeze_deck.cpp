// Data file of a generated bridge deck for timing the spectral wind
// response of module ZEZE (option SPC) in a whole run.
//
//   zeze_deck [ELEMENTS] [MODES] [FREQUENCIES] [DIR]
//
// Writes DIR/etude_calc.data (default DIR: the current directory): a deck
// of ELEMENTS PT2 beams (default 200) of 5 m along Y, 50 m above a flat
// terrain, clamped at both ends; MODE computes its MODES lowest modes
// (default 20) into "modes.bin"; ZEZE SPC then computes the response to a
// von Karman turbulence across the deck, with the Davenport admittance and
// flutter derivatives, at FREQUENCIES frequencies (default 2048, even) from
// 1/1024 Hz by steps of 1/1024 Hz.
//
// Run it: bench/zeze_deck.sh BUILD [ELEMENTS] [MODES] [FREQUENCIES] prints
// the wall time and the time of the spectral phase per frequency.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char **argv) {
    const int elements = argc > 1 ? std::atoi(argv[1]) : 200;
    const int modes = argc > 2 ? std::atoi(argv[2]) : 20;
    const int frequencies = argc > 3 ? std::atoi(argv[3]) : 2048;
    const std::string dir = argc > 4 ? argv[4] : ".";
    if (elements < 1 || modes < 1 || frequencies < 2 || frequencies % 2 != 0) {
        std::fprintf(stderr, "usage: zeze_deck [ELEMENTS] [MODES] [FREQUENCIES, even] [DIR]\n");
        return 2;
    }
    const std::string path = dir + "/etude_calc.data";
    std::ofstream out(path);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    const int nodes = elements + 1;
    out << "EXEC\nCOMT\nDeck of " << elements << " PT2 beams, " << modes << " modes, " << frequencies
        << " frequencies.\n\n";
    out << "COOR\n1 0\n" << nodes << " 3\n";
    for (int n = 0; n < nodes; ++n) out << "0. " << 5.0 * n << " 0.\n";
    out << "ELEM\n1 0\n" << elements << " 1\n";
    for (int e = 0; e <= elements; ++e) out << 2 * e + 1 << (e % 10 == 9 ? "\n" : " ");
    out << "\n";
    for (int e = 1; e <= elements; ++e) out << e << ' ' << e + 1 << (e % 10 == 0 ? "\n" : " ");
    out << "\n";
    for (int e = 1; e <= elements; ++e) out << "PT2\n";
    for (int e = 1; e <= elements; ++e) out << "1" << (e % 20 == 0 ? "\n" : " ");
    // Deck section: A 1, no shear deformation, It 5, I2 2 (vertical), I3 50
    // (lateral), the section axis along X (across the deck, the wind's way).
    out << "\ndeck\n1\n7850. 2.1E11 0.3 1. 0. 0. 5. 2. 50. 0. 0. 0. 0. 1. 0. 0.\n";
    out << "COND\n1\nIMP\n";
    for (int rank = 1; rank <= 6; ++rank) out << "2\n2 1 " << nodes << "\n" << rank << "\n0.\n0.\n";
    out << "0\n";
    out << "MODE\n0\n2\n0.\n" << modes << "\n0\n1.E-8\n50\n0\n1\nmodes.bin\n";

    const double step = 1.0 / 1024.0;
    out << "ZEZE\n1\n" << elements << "\n2\n1\n3\nSPC\nmodes.bin\n";
    char line[128];
    std::snprintf(line, sizeof line, "%.10f\n%.10f\n%.10f\n2\n3\n", step, step + frequencies * step, step);
    out << line;
    out << "COR\n1 " << nodes << "\n0. 50.\n0. 0. " << 10.0 * nodes << " 0.\n";
    out << "TUR\n1.25\n1. 0. 0.\n0. 1. 0.\n0. 0. 1.\n"
           "30. 0.05 0.12 0.1 0.08 150. 60. 40. 50. 50. 50. 50. 50. 50. 10. 10. 10. 8. 8. 8. 10. 10. 10. 1.\n";
    out << "ADY\n1\n20.\nCt\n-10. 0.9 0. 0.8 10. 0.9\nCn\n-10. -0.4 0. 0. 10. 0.4\nCm\n-10. -0.05 0. 0. 10. 0.05\n";
    out << "FLT\n1\n";
    for (int k = 1; k <= 18; ++k)
        out << "D" << k << "\n0. 0. 5. " << 0.01 * k << " 10. " << 0.03 * k << "\n";
    out << "AMR\n";
    for (int m = 1; m <= modes; ++m) out << "0.01\n";
    out << "STOP\n";
    std::printf("%s: %d beams, %d modes, %d frequencies\n", path.c_str(), elements, modes, frequencies);
    return 0;
}
