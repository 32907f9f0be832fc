// A block in a homogeneous state for the whole DUVU runs: a mesh of one
// solid shape over the unit cube, the unit square (plane strain) or the ring
// 1 <= r <= 2 (axisymmetry), held normally on its planes through the
// origin, started from an all-round stress (load type SIG) and loaded by
// tractions on its other faces; the DUVU (or TCNL) module of such a run and
// the state it leaves in its restart file.
#pragma once

#include "data_text.hpp"
#include "results_reader.hpp"
#include "solid_meshes.hpp"
#include "study.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {

// A homogeneous block: a mesh of the unit cube (3D), of the unit square in
// plane strain or of the ring 1 <= r <= 2, 0 <= z <= 1 (axisymmetry), held
// normally on its planes x = 0, y = 0 (z = 0), started from the all-round
// stress s0 (load type SIG, no forces), loaded by tractions on its other
// faces: case 1 the all-round pressure `lateral`, case 2 an extra `axial`
// pressure along the last axis (z in 3D, y in 2D).
struct Block {
    Mesh m;
    int inat = 0; // 0: 3D; 1 plane strain; 2 axisymmetry
    std::string material;
    double s0 = 0.0, lateral = 0.0, axial = 0.0;
    double r0 = 0.0; // inner radius of the ring
    bool lateral_on_x = false; // case 1 on the faces x = 1 alone (3D: distinct principal stresses)
    // An imposed displacement of the face along the last axis at 1, inwards
    // (a condition set of its own, after the load cases in DUVU's factors).
    double shortening = 0.0;

    Block(const std::string &type, int problem, int cells) : inat(problem) {
        m.ndim = problem == 0 ? 3 : 2;
        r0 = problem == 2 ? 1.0 : 0.0;
        const Vec3 lo{r0, 0.0, 0.0}, hi{r0 + 1.0, 1.0, 1.0};
        const Grid g = make_grid(m, lo, hi, cells, cells, m.ndim == 3 ? cells : 0, 0.0);
        if (m.ndim == 3) fill_3d(m, g, type);
        else fill_2d(m, g, type);
    }
    int last() const { return m.ndim - 1; }
    // The index in the displacements (ndim a node) of component d of the
    // node at the loaded corner (the largest coordinates).
    size_t corner(int d) const {
        for (int n = 1; n <= m.nnt(); ++n) {
            bool at = true;
            for (int k = 0; k < m.ndim; ++k) at = at && std::fabs(m.at(n)[size_t(k)] - (k == 0 ? r0 + 1.0 : 1.0)) < 1e-12;
            if (at) return size_t(m.ndim * (n - 1) + d);
        }
        return 0;
    }

    std::string data(const std::string &duvu) const {
        const int ndim = m.ndim;
        std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(m.nnt()) + " " + std::to_string(ndim) + "\n";
        for (const Vec3 &p : m.x) s += line_of(std::vector<double>(p.begin(), p.begin() + ndim));
        std::vector<int> pointers{1}, nodes;
        std::vector<std::string> types;
        for (const Element &e : m.elements) {
            nodes.insert(nodes.end(), e.nodes.begin(), e.nodes.end());
            pointers.push_back(int(nodes.size()) + 1);
            types.push_back(e.type);
        }
        s += "ELEM\n1 0\n" + std::to_string(m.elements.size()) + " 1\n" + ints(pointers) + ints(nodes) +
             line_of(types) + ints(std::vector<int>(m.elements.size(), 1)) + "block\n" + material + "\nCOND\n1\nIMP\n";
        // Held normally on the planes through the origin (the ring on z = 0
        // only: a uniform radial displacement is a strain).
        for (int d = inat == 2 ? 1 : 0; d < ndim; ++d) {
            std::vector<int> list;
            for (int n = 1; n <= m.nnt(); ++n)
                if (std::fabs(m.at(n)[d]) < 1e-12) list.push_back(n);
            list.insert(list.begin(), int(list.size()));
            s += "2\n" + ints(list) + std::to_string(d + 1) + "\n" + line_of(std::vector<double>(list.size() - 1, 0.0));
        }
        if (shortening != 0.0) {
            std::vector<int> list;
            for (int n = 1; n <= m.nnt(); ++n)
                if (std::fabs(m.at(n)[size_t(last())] - 1.0) < 1e-12) list.push_back(n);
            list.insert(list.begin(), int(list.size()));
            s += "2\n" + ints(list) + std::to_string(ndim) + "\n" +
                 line_of(std::vector<double>(list.size() - 1, -shortening));
        }
        s += "0\nCHAR\n1\n";
        if (s0 != 0.0) {
            const std::string v = real(s0);
            s += "SIG\n0 0\n1\n1 1 " + (ndim == 3 ? v + " " + v + " " + v + " 0. 0. 0." : v + " " + v + " 0. " + v) +
                 "\n";
        }
        s += tractions(lateral, false);
        if (axial != 0.0) s += "CHAR\n1\n" + tractions(axial, true);
        return s + "IMPR\n2 2\n" + duvu + "STOP\n";
    }

    // FOS on the loaded faces: the pressure p on the faces x_d = 1 (the
    // last axis only when `along_last`), and on the inner face of the ring.
    std::string tractions(double p, bool along_last) const {
        const int ndim = m.ndim;
        std::vector<std::pair<std::vector<int>, Vec3>> faces;
        const int end = !along_last && lateral_on_x && ndim == 3 ? 1 : ndim;
        for (int d = along_last ? last() : 0; d < end; ++d) {
            Vec3 t{0, 0, 0};
            t[size_t(d)] = -p;
            const double at = d == 0 ? r0 + 1.0 : 1.0;
            for (const auto &f : faces_on(m, d, at)) faces.push_back({f, t});
            if (d == 0 && inat == 2)
                for (const auto &f : faces_on(m, 0, r0)) faces.push_back({f, Vec3{p, 0, 0}});
        }
        size_t width = 0;
        for (const auto &f : faces) width = std::max(width, f.first.size());
        std::vector<int> slots;
        std::vector<double> values;
        for (const auto &[f, t] : faces)
            for (size_t k = 0; k < width; ++k) {
                slots.push_back(k < f.size() ? f[k] : 0);
                for (int d = 0; d < ndim; ++d) values.push_back(t[size_t(d)]);
            }
        return "FOS\n" + std::to_string(faces.size()) + " " + std::to_string(width) + "\n" + ints(slots) +
               line_of(values);
    }
};

// The DUVU module: nincr increments of the factors i / nincr of case 1 and,
// with `cases` 2, of case 2; the state kept in the restart file b.stk.
inline std::string duvu(int imet, int nincr, int niter, int cases = 1, double tol = 1e-6) {
    std::string s = "DUVU\n1\n" + std::to_string(nincr) + " " + std::to_string(niter) + " " + real(tol) + "\n" +
                    std::to_string(imet) + "\n";
    std::vector<double> f;
    for (int i = 1; i <= nincr; ++i) f.push_back(double(i) / nincr);
    for (int c = 0; c < cases; ++c) s += line_of(f);
    return s + "STK\nb.stk\n";
}

// The TCNL module of the same increments (no interface: no sub-steps, no
// contact tests), under its one method, the initial-stress one.
inline std::string tcnl(int nincr, int niter, int cases = 1, double tol = 1e-6) {
    std::string s = "TCNL\n1\n" + std::to_string(nincr) + " " + std::to_string(niter) + " " + real(tol) + "\n0 0 0 0\n";
    std::vector<double> f;
    for (int i = 1; i <= nincr; ++i) f.push_back(double(i) / nincr);
    for (int c = 0; c < cases; ++c) s += line_of(f);
    return s;
}

// The total displacements (ndim a node) and the element values (the point
// stresses, ncomp a point) of the restart file.
struct State {
    std::vector<double> u, stresses;
};
inline State state_of(const Study &study) {
    State st;
    const std::vector<std::string> r = records_of(study.read("b.stk"));
    if (r.size() < 4) return st;
    st.u = reals_of(r[0].substr(4));
    st.stresses = reals_of(r[3].substr(4));
    return st;
}

} // namespace voran::whole
