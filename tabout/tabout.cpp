// tabout: the results formatter.
#include <cstring>
#include <iostream>

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "tabout " << VORAN_VERSION << '\n';
        return 0;
    }
    std::cout << " STOP : TABOUT - programme non disponible dans cette version\n"
              << " STOP : TABOUT - program not available in this version\n";
    return 1;
}
