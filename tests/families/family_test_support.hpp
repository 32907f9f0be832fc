// The work arrays of an element-routine call and of a group-reader call in
// the family tests, the calls that hand them to the routines, and a small
// skyline system for meshes assembled from element routines.
#pragma once

#include "fe/crout.hpp"
#include "fe/family_routines.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/array.hpp"
#include "laws/diffusion/diffusion_laws.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace voran::testing {

// Arrays for elements of up to max_nodes nodes with max_dofs degrees of
// freedom: the group's properties (50 integers, 700 reals, the element's own
// from word NCM + 1), coordinates, equation numbers, degree-of-freedom values
// (room for two vectors), the full non-symmetric matrix, the element vector,
// integration data, point values, a state slice and a local frame for every
// node.
struct ElementWork {
    FArray<int32_t> kprop, nodes, kloce, krep;
    FArray<double> vprop, vcore, vdle, vke, vfe, vint, vpts, vlong, vrep;

    ElementWork(int32_t max_nodes, int32_t max_dofs)
        : kprop(50), nodes(max_nodes), kloce(max_dofs), krep(max_nodes), vprop(700), vcore(max_dofs),
          vdle(2 * int64_t{max_dofs}), vke(2 * int64_t{max_dofs} * max_dofs), vfe(max_dofs), vint(40000), vpts(2000),
          vlong(2000), vrep(2 * int64_t{max_nodes}) {}

    // Nodes 1 to nnode of the reference element of `type` mapped onto the
    // unit square or cube (dim 2 or 3), moved by x0 along x.
    void unit_element(const std::string &type, int32_t nnode, int32_t dim, double x0 = 0.0) {
        for (int32_t k = 1; k <= nnode; ++k) nodes(k) = k;
        FArray<double> ref(81);
        if (dim == 2)
            coloc1(nodes.view(), ref.view(), type);
        else
            coloc2(nodes.view(), ref.view(), type);
        for (int32_t k = 1; k <= dim * nnode; ++k) vcore(k) = (ref(k) + 1.0) / 2.0;
        for (int32_t k = 1; k <= nnode; ++k) vcore(dim * (k - 1) + 1) += x0;
    }

    // Element ie of nnel nodes and ndle degrees of freedom, of type `type`
    // (blank-padded to 8 characters), over these arrays; no local frame,
    // npi and icod left at 0 for the caller.
    ElementCall element_call(int32_t ie, int32_t nnel, int32_t ndle, const std::string &type) {
        ElementCall c;
        c.kprop = kprop.view();
        c.nodes = nodes.view();
        c.vprel = vprop.view();
        c.vpree = vprop.at(elem.ncm + 1);
        c.vcore = vcore.view();
        c.kloce = kloce.view();
        c.vdle = vdle.view();
        c.vke = vke.view();
        c.vfe = vfe.view();
        c.vint = vint.view();
        c.vpts = vpts.view();
        c.vlong = vlong.view();
        c.ie = ie;
        c.inel = nnel;
        c.idle = ndle;
        c.type = type.size() < 8 ? type + std::string(8 - type.size(), ' ') : type;
        c.krep = krep.view();
        c.vrep = vrep.view();
        return c;
    }
};

// Arrays for a group reader over nelt elements on the nodes 1 to 8, with 50
// integer and 700 real properties.
struct GroupWork {
    FArray<int32_t> knte, kpnte, kpgre, ktrav, kprop;
    FArray<std::string> ktype;
    FArray<double> vprop;

    explicit GroupWork(int32_t nelt)
        : knte(8), kpnte(int64_t{nelt} + 1), kpgre(nelt), ktrav(nelt), kprop(50), ktype(nelt), vprop(700) {}

    // Two four-node elements (nodes 1-4 and 5-8) of type `type` in group g,
    // the group active; elem.nelt set.
    void two_elements(int32_t g, const std::string &type) {
        elem.nelt = 2;
        for (int32_t i = 1; i <= 8; ++i) knte(i) = i;
        kpnte(1) = 1;
        kpnte(2) = 5;
        kpnte(3) = 9;
        kpgre(1) = kpgre(2) = g;
        ktype(1) = ktype(2) = type;
        kprop(elem.ncg - 1) = 1;
    }

    // The result printer's call for group g over these arrays, with the
    // element results and the print selection given (the work arrays of the
    // nodal averages left empty).
    PrinterCall printer_call(int32_t g, FArray<double> &vsig, FArray<int32_t> &kimrc) {
        PrinterCall c;
        c.vsig = vsig.view();
        c.knte = &knte;
        c.kpnte = &kpnte;
        c.ktype = &ktype;
        c.kpgre = &kpgre;
        c.kimrc = &kimrc;
        c.kprop = kprop.view();
        c.g = g;
        return c;
    }

    // The reader's call for group g over these arrays.
    GroupReaderCall reader_call(int32_t g) {
        GroupReaderCall c;
        c.g = g;
        c.knte = &knte;
        c.kpnte = &kpnte;
        c.ktype = &ktype;
        c.kpgre = &kpgre;
        c.kprop = kprop.view();
        c.vprop = vprop.view();
        c.ktrav = &ktrav;
        return c;
    }
};

// A group that its reader refuses: the data of the group, the status file
// and a text of the screen after the stop.
struct GroupRefusal {
    const char *name;
    const char *data;
    const char *status;
    const char *text;
};

// Arrays for a result printer over nelt elements of nnode nodes each on nnt
// nodes, with nsig element values per element and ncomp values per node.
struct PrinterWork {
    FArray<int32_t> knte, kpnte, kpgre, kimrc, kprop, kcount;
    FArray<std::string> ktype;
    FArray<double> vsig, vnod, vlong;

    PrinterWork(int32_t nelt, int32_t nnode, int32_t nnt, int32_t nsig, int32_t ncomp, int64_t vlong_size)
        : knte(int64_t{nelt} * nnode), kpnte(int64_t{nelt} + 1), kpgre(nelt), kimrc(nelt), kprop(50),
          kcount(nnt), ktype(nelt), vsig(int64_t{nelt} * nsig), vnod(int64_t{nnt} * ncomp), vlong(vlong_size) {}

    // Two 3-node elements of group 1 sharing nodes 2 and 3 and a third of
    // group 2 also holding node 3, on nodes 1 to 5; elements 1 and 3 selected
    // for print; ncomp values a node; the group's model imod in plane strain.
    // Value of component j at slot s of element e: 100 e + 10 s + j.
    void three_elements(int32_t ncomp, int32_t imod) {
        codl.nnt = 5;
        lvec.lbuf = 100000000; // as start-up leaves them
        lvec.npage = 1;
        elem.nelt = 3;
        cont.nsig = 3 * ncomp;
        cont.ncomp = ncomp;
        const int32_t conn[9] = {1, 2, 3, 2, 4, 3, 3, 5, 1};
        for (int32_t i = 1; i <= 9; ++i) knte(i) = conn[i - 1];
        kpnte(1) = 1;
        kpnte(2) = 4;
        kpnte(3) = 7;
        kpnte(4) = 10;
        kpgre(1) = kpgre(2) = 1;
        kpgre(3) = 2;
        kimrc(1) = 1;
        kimrc(2) = 0;
        kimrc(3) = 1;
        kprop.fill(0);
        kprop(1) = imod;
        kprop(2) = 1;
        for (int32_t e = 1; e <= 3; ++e)
            for (int32_t s = 1; s <= 3; ++s)
                for (int32_t j = 1; j <= ncomp; ++j)
                    vsig((e - 1) * cont.nsig + (s - 1) * ncomp + j) = 100.0 * e + 10.0 * s + j;
    }

    // The printer's call for group g; nval: the value count of vlong (or the
    // velocity flag of the diffusion printers).
    PrinterCall printer_call(int32_t g, int32_t nval) {
        PrinterCall c;
        c.vsig = vsig.view();
        c.vnod = vnod.view();
        c.vlong = vlong.view();
        c.nval = nval;
        c.kcount = kcount.view();
        c.knte = &knte;
        c.kpnte = &kpnte;
        c.ktype = &ktype;
        c.kpgre = &kpgre;
        c.kimrc = &kimrc;
        c.kprop = kprop.view();
        c.g = g;
        return c;
    }
};

// The largest difference, relative to the largest entry of the tangent,
// between the tangent of option 2141 of a diffusion element at the field u
// and the central differences of its residual a K(u) u + b C(u) (u - un)
// (option 625, a and b from record comat).  The element arrays of c are
// used: vdle the field at which the laws are evaluated, vlong the field
// whose gradient enters, vpts the increment since un; full storage.
inline double tangent_error(ElementCall c, ElementRoutine routine, const std::vector<double> &u,
                            const std::vector<double> &un, double h) {
    const int32_t n = c.idle;
    const auto set_field = [&](const std::vector<double> &v) {
        for (int32_t i = 1; i <= n; ++i) {
            c.vdle(i) = c.vlong(i) = v[size_t(i - 1)];
            c.vpts(i) = v[size_t(i - 1)] - un[size_t(i - 1)];
        }
    };
    const auto residual = [&](const std::vector<double> &v) {
        set_field(v);
        c.icod = 625;
        routine(c);
        return std::vector<double>(&c.vfe(1), &c.vfe(1) + n);
    };
    set_field(u);
    c.icod = 2141;
    routine(c);
    std::vector<double> tangent(&c.vke(1), &c.vke(1) + int64_t{n} * n);
    double largest = 0.0, error = 0.0;
    for (double t : tangent) largest = std::max(largest, std::fabs(t));
    for (int32_t j = 1; j <= n; ++j) {
        std::vector<double> up = u, down = u;
        up[size_t(j - 1)] += h;
        down[size_t(j - 1)] -= h;
        const std::vector<double> rp = residual(up), rm = residual(down);
        for (int32_t i = 1; i <= n; ++i) {
            const double fd = (rp[size_t(i - 1)] - rm[size_t(i - 1)]) / (2.0 * h);
            error = std::max(error, std::fabs(fd - tangent[size_t(i - 1 + int64_t{n} * (j - 1))]));
        }
    }
    return error / largest;
}

// The material data of the tangent tests of the diffusion families: a law
// code, the problem kind, the field's base value (the field is base + 0.3 x
// - 0.25 y + 0.1 x y) and the parameters after the tensor.
struct DiffusionTangentCase {
    const char *name;
    int32_t imod, inat;
    double base;
    std::vector<double> parameters;
};

inline std::vector<DiffusionTangentCase> diffusion_tangent_cases() {
    return {{"Model3", 3, 1, -0.5, {1.5}},
            {"Model3Axisymmetric", 3, 2, -0.5, {1.5}},
            {"Model40", 40, 1, -2.5, {0.35}},
            {"Model4", 4, 1, -1.8, {0.4, 2.0, 3.0, 1.5, 2.5, 1e-3, 1e-4, 1.0}},
            {"Model41", 41, 1, -1.5, {0.35, 0.1, 0.95, 1.2, 2.0, 1e-4, 0.8, 3.0, 1e-4}},
            {"Model42", 42, 1, -1.5, {0.35, 0.1, 0.95, 1e-4, 2.5, 0.8, 3.0, 1e-4}},
            {"Model43", 43, 1, -1.8, {0.4, 0.1, 1.0, 2.0, 0.5, 1.0, 2.0, 1.0}}};
}

// A case's data in the group properties: the base tensor (2D 2, 3, 0.5; 3D
// 2, 3, 4, 0.5, 0.3, 0.2), the parameters from word NDIM (NDIM + 1) / 2 + 1
// and, for models 3 and 40, a table of five points from word 10 with its
// spline slopes (model 40: flat ends but the water content's last slope).
inline void diffusion_law_data(const DiffusionTangentCase &t, int32_t ndim, FView<int32_t> kprop,
                               FView<double> v) {
    kprop(1) = t.imod;
    kprop(2) = t.inat;
    const std::vector<double> tensor = ndim == 2 ? std::vector<double>{2, 3, 0.5} : std::vector<double>{2, 3, 4, 0.5, 0.3, 0.2};
    for (size_t k = 0; k < tensor.size(); ++k) v(1 + int64_t(k)) = tensor[k];
    for (size_t k = 0; k < t.parameters.size(); ++k) v(int64_t(tensor.size()) + 1 + int64_t(k)) = t.parameters[k];
    if (t.imod != 3 && t.imod != 40) return;
    const int32_t n = 5;
    const double x3[n] = {-2, -1, 0, 1, 2}, x40[n] = {-4, -3, -2, -1, 0};
    const double kr40[n] = {0.05, 0.1, 0.25, 0.55, 1.0}, w40[n] = {0.3, 0.35, 0.5, 0.75, 1.0};
    for (int32_t i = 1; i <= n; ++i) {
        const double u = x3[i - 1];
        v(9 + i) = t.imod == 3 ? u : x40[i - 1];
        v(9 + n + i) = t.imod == 3 ? 1.0 + 0.5 * u + 0.3 * u * u : kr40[i - 1];
        v(9 + 2 * n + i) = t.imod == 3 ? 2.0 - 0.2 * u + 0.1 * u * u * u : w40[i - 1];
    }
    int32_t count = n - 1;
    if (t.imod == 40) {
        v(3 * n + 10) = v(4 * n + 9) = v(4 * n + 10) = 0.0;
        v(5 * n + 9) = 0.02;
        count = -count;
    }
    spline(v.at(10), v.at(10 + 3 * n), v.at(10 + n), count);
    spline(v.at(10), v.at(10 + 4 * n), v.at(10 + 2 * n), count);
    kprop(3) = n;
}

// A skyline matrix of neq equations with its right-hand side, zero, for
// elements with the given equation numbers (those of prescribed degrees of
// freedom, 0 or negative, left out): column q reaches up to the smallest
// equation of the elements that hold it.
struct SkylineSystem {
    int32_t neq;
    FArray<int64_t> kld;
    FArray<double> vkgs, vkgd, vfg;

    SkylineSystem(int32_t n, const std::vector<std::vector<int32_t>> &element_equations)
        : neq(n), kld(int64_t{n} + 1), vkgd(n), vfg(n) {
        FArray<int32_t> top(neq);
        for (int32_t q = 1; q <= neq; ++q) top(q) = q;
        for (const std::vector<int32_t> &equations : element_equations) {
            int32_t low = neq + 1;
            for (int32_t q : equations)
                if (q > 0) low = std::min(low, q);
            for (int32_t q : equations)
                if (q > 0) top(q) = std::min(top(q), low);
        }
        kld(1) = 1;
        for (int32_t q = 1; q <= neq; ++q) kld(q + 1) = kld(q) + (q - top(q));
        vkgs.allocate(nterms() > 0 ? nterms() : 1);
    }

    int64_t nterms() const { return kld(neq + 1) - 1; }

    // Factorises the matrix in one block and solves: vfg comes back as the
    // solution.  ipiv: the pivot policy of sol0.
    void solve(int32_t ipiv) {
        FArray<int32_t> keb(2), kpb(1);
        keb(1) = 1;
        keb(2) = neq + 1;
        kpb(1) = 1;
        sol0(vkgs.view(), vkgd.view(), vfg.view(), kld.view(), neq, keb.view(), kpb.view(), 0, 0, 1,
             static_cast<int32_t>(nterms()), 0, 1, ipiv);
    }
};

} // namespace voran::testing
