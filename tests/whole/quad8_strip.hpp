// A strip of nx x ny 8-node quadrilaterals of 0.5 for the whole runs: the
// nodes on the grid of half cells (the cells' centres left out), numbered
// row by row, a little skewed (y + 0.01 x per grid step), and the cells row
// by row, their nodes counter-clockwise from the lower left corner, then the
// middles of their sides.
#pragma once

#include "data_text.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace voran::whole {

struct Quad8Strip {
    int gx = 0, gy = 0, nnt = 0;
    std::vector<int> number; // grid point (i, j) -> its node, 0 at a centre
    std::string coor;        // the nodes' coordinates, a line each
    std::vector<int> pnte{1}, nte;
    std::vector<int> column; // each cell's column, in cell order
    int at(int i, int j) const { return number[static_cast<std::size_t>(i + j * gx)]; }
};

inline Quad8Strip quad8_strip(int nx, int ny) {
    Quad8Strip s;
    s.gx = 2 * nx + 1;
    s.gy = 2 * ny + 1;
    s.number.assign(static_cast<std::size_t>(s.gx * s.gy), 0);
    for (int j = 0; j < s.gy; ++j)
        for (int i = 0; i < s.gx; ++i) {
            if (i % 2 == 1 && j % 2 == 1) continue;
            s.number[static_cast<std::size_t>(i + j * s.gx)] = ++s.nnt;
            s.coor += real(0.25 * i) + " " + real(0.25 * j + 0.01 * i) + "\n";
        }
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int a = 2 * i, b = 2 * j;
            const std::vector<int> n{s.at(a, b),     s.at(a + 2, b),     s.at(a + 2, b + 2), s.at(a, b + 2),
                                     s.at(a + 1, b), s.at(a + 2, b + 1), s.at(a + 1, b + 2), s.at(a, b + 1)};
            s.nte.insert(s.nte.end(), n.begin(), n.end());
            s.pnte.push_back(static_cast<int>(s.nte.size()) + 1);
            s.column.push_back(i);
        }
    return s;
}

} // namespace voran::whole
