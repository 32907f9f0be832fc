// Seepage surfaces of the groundwater modules: boundary faces where the
// water may leave the soil.  At a node of a surface either the water seeps
// out, and the head is held at the node's elevation (pressure head zero), or
// it does not, and the node is free.  lecsur reads the faces and appends
// them to the prescribed-conditions file, after its condition sets:
//   NF
//   per face: NFACE, its NFACE nodes, the element that holds it, the unit
//             normals at its nodes (NDIM per node, direction set by the
//             order of the nodes: positive flux leaves the domain)
//   NSN and the NSN surface nodes in increasing order
// suin re-reads them at each iteration and switches the surface nodes in the
// assembled system.
#include "modules/diffusion/diffusion_services.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/mesh_queries.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/diffusion/diffusion_laws.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

// Positions the conditions file after its condition sets.
void skip_condition_sets() {
    io_rewind(fcond.unit);
    ConditionSet set;
    for (int32_t s = 1; s <= condt.nset; ++s)
        if (!read_condition_set(set)) conditions_file_unreadable();
}

BigEndianReader next_record(std::vector<unsigned char> &bytes) {
    if (io_read_record(fcond.unit, bytes) != IO_OK) conditions_file_unreadable();
    return BigEndianReader(bytes);
}

// A value read back, within [low, high] (a file of another model is refused).
int32_t get_count(BigEndianReader &r, int64_t low, int64_t high) {
    int32_t v = 0;
    if (!r.get_i4(v) || v < low || v > high) conditions_file_unreadable();
    return v;
}

double get_real(BigEndianReader &r) {
    double v = 0.0;
    if (!r.get_r8(v)) conditions_file_unreadable();
    return v;
}

[[noreturn]] void face_without_element(int32_t face) {
    const std::string f = std::to_string(face);
    print_empty_line();
    print_message(" **** face " + f + " de la surface de suintement : aucun element ne contient tous ses noeuds ****");
    print_message(" **** face " + f + " of the seepage surface: no element holds all its nodes ****");
    gsterr("LECSUR", 1001, 1);
    throw RunStop{exit_status_for_code(1001)};
}

// The lowest-numbered element that holds every node of the face (0: none),
// from the node-to-element list; only the counters of the elements met are
// touched, and cleared again.
int32_t element_of_face(const std::vector<int32_t> &nodes, FView<int32_t> klist, FView<int32_t> kpoin,
                        FArray<int32_t> &counter, std::vector<int32_t> &touched) {
    for (int32_t n : nodes)
        for (int32_t k = kpoin(n); k < kpoin(n + 1); ++k) {
            const int32_t e = klist(k);
            if (counter(e)++ == 0) touched.push_back(e);
        }
    int32_t found = 0;
    for (int32_t e : touched) {
        if (counter(e) == static_cast<int32_t>(nodes.size()) && (found == 0 || e < found)) found = e;
        counter(e) = 0;
    }
    touched.clear();
    return found;
}

} // namespace

void lecsur() {
    const int32_t nnt = codl.nnt, nelt = elem.nelt, ndim = codl.ndim;
    skip_condition_sets();

    FArray<int32_t> kpoin(int64_t{nnt} + 2);
    FArray<int32_t> klist(std::max<int64_t>(int64_t{model::kpnte(nelt + 1)} - 1, 1));
    iknteg(model::knte, model::kpnte, klist.view(), kpoin.view(), model::kpgre, nnt, nelt, 0);

    const RecordPlace place{"????", "SUI ", 0};
    int32_t nf = 0, nnf = 0;
    FArray<int32_t> knf;
    read_head_and_list(place, "NF,NNF,(KNF(I),I=1,NNF*NF)", FRefs{nf, nnf},
                       [&] { return std::max(int64_t{nf}, int64_t{0}) * std::max(int64_t{nnf}, int64_t{0}); }, knf);
    if (nf > 0 && nnf < 1) ervali("LECSUR", "NNF", nnf);
    for (int64_t k = 1; k <= knf.size(); ++k)
        if (knf(k) < 0 || knf(k) > nnt) ervali("LECSUR", "KNF", knf(k));

    BigEndianWriter w;
    w.put_i4(nf);
    write_conditions_record(w);
    FArray<int32_t> counter(std::max(nelt, 1));
    counter.fill(0);
    std::vector<int32_t> touched, nodes;
    std::vector<double> normals;
    for (int32_t f = 1; f <= nf; ++f) {
        const FView<int32_t> row = knf.at(int64_t{f - 1} * nnf + 1);
        nodes.clear();
        for (int32_t k = 1; k <= nnf; ++k)
            if (row(k) != 0) nodes.push_back(row(k));
        const int32_t ielt = element_of_face(nodes, klist.view(), kpoin.view(), counter, touched);
        if (ielt == 0) face_without_element(f);
        const auto nface = static_cast<int32_t>(nodes.size());
        normals.assign(static_cast<std::size_t>(nface) * ndim, 0.0);
        normal(model::vcorg.view(), FView<int32_t>(nodes.data(), nface),
               FView<double>(normals.data(), static_cast<int64_t>(normals.size())), nface, codl);
        w.clear();
        w.put_i4(nface);
        for (int32_t n : nodes) w.put_i4(n);
        w.put_i4(ielt);
        for (double x : normals) w.put_r8(x);
        write_conditions_record(w);
    }

    // The surface nodes: each row read up to its first zero.
    std::vector<char> marked(static_cast<std::size_t>(nnt) + 1, 0);
    for (int32_t f = 1; f <= nf; ++f)
        for (int32_t k = 1; k <= nnf && knf(int64_t{f - 1} * nnf + k) != 0; ++k)
            marked[static_cast<std::size_t>(knf(int64_t{f - 1} * nnf + k))] = 1;
    w.clear();
    w.put_i4(static_cast<int32_t>(std::count(marked.begin(), marked.end(), 1)));
    for (int32_t n = 1; n <= nnt; ++n)
        if (marked[static_cast<std::size_t>(n)] != 0) w.put_i4(n);
    write_conditions_record(w);
}

namespace {

// The work arrays of the element calls of suin.
struct SurfaceElement {
    FArray<double> vcore, vdle, vke, vfe, vint, grad, flux;
    FArray<int32_t> kloce;

    SurfaceElement() {
        const int64_t nodes = std::max(elem.nnel, 1), dofs = nodes * std::max(codl.ndln, 1);
        const int64_t values = std::max<int64_t>({cont.nsig, codl.ndim * nodes, 1});
        vcore.allocate(nodes * std::max(codl.ndim, 1));
        vdle.allocate(2 * dofs);
        vke.allocate(2 * dofs * dofs);
        vfe.allocate(2 * dofs);
        vint.allocate(std::max(pint.lpint, 1));
        grad.allocate(values);
        flux.allocate(values);
        kloce.allocate(dofs);
    }
};

// The element's non-zero nodes in order (the positions of its flux values).
std::vector<int32_t> element_nodes(int32_t e) {
    std::vector<int32_t> nodes;
    for (int64_t k = model::kpnte(e); k < model::kpnte(e + 1); ++k)
        if (model::knte(k) != 0) nodes.push_back(model::knte(k));
    return nodes;
}

// The tangent t1 of a face normal n (the previous one when n is nearly
// zero).
void first_tangent(const double n[3], double t1[3]) {
    double l = 0.0;
    if (std::fabs(n[0]) > 0.01) {
        l = std::sqrt(n[0] * n[0] + n[1] * n[1]);
        t1[0] = n[1] / l, t1[1] = -n[0] / l, t1[2] = 0.0;
    } else if (std::fabs(n[1]) > 0.01) {
        l = std::sqrt(n[1] * n[1] + n[2] * n[2]);
        t1[0] = 0.0, t1[1] = n[2] / l, t1[2] = -n[1] / l;
    } else if (std::fabs(n[2]) > 0.01) {
        l = std::sqrt(n[0] * n[0] + n[2] * n[2]);
        t1[0] = n[2] / l, t1[1] = 0.0, t1[2] = -n[0] / l;
    }
}

// One record of NEQ reals of the file of the unswitched terms.
void read_saved(int32_t unit, FView<double> v, int32_t neq) {
    std::vector<unsigned char> bytes;
    bool ok = io_read_record(unit, bytes) == IO_OK;
    BigEndianReader r(bytes, unit);
    for (int32_t i = 1; ok && i <= neq; ++i) ok = r.get_r8(v(i));
    if (ok) return;
    const std::string u = std::to_string(unit);
    stop_at_once({" STOP : SUIN - termes non commutes illisibles sur l'unite " + u,
                  " STOP : SUIN - unswitched terms unreadable on unit " + u});
}

} // namespace

void suin(FView<int32_t> kinte, FView<double> u, FView<double> d, FView<double> d0, FView<double> r,
          FView<double> r0, int32_t saved_unit, int32_t mode, int32_t icod) {
    const int32_t nnt = codl.nnt, ndim = codl.ndim, nelt = elem.nelt, neq = reso.neq;
    skip_condition_sets();
    FArray<double> fn(std::max(nnt, 1)), ft1(std::max(nnt, 1)), ft2(std::max(nnt, 1));
    fn.fill(0.0);
    ft1.fill(0.0);
    ft2.fill(0.0);
    std::vector<unsigned char> bytes;
    BigEndianReader head = next_record(bytes);
    const int32_t nf = get_count(head, INT32_MIN, INT32_MAX);

    SurfaceElement work;
    double extents = 0.0;
    double t1[3] = {0.0, 0.0, 0.0};
    for (int32_t f = 1; f <= nf; ++f) {
        BigEndianReader in = next_record(bytes);
        const int32_t nface = get_count(in, 0, elem.nnel);
        std::vector<int32_t> face(static_cast<std::size_t>(nface));
        for (int32_t &n : face) n = get_count(in, 1, nnt);
        const int32_t ielt = get_count(in, 1, nelt);
        std::vector<double> normals(static_cast<std::size_t>(nface) * ndim);
        for (double &x : normals) x = get_real(in);

        const std::string &type = model::ktype(ielt);
        eletyp.name = type;
        int32_t nnel = 0, ndle = 0, npi = 0, prescribed = 0;
        caloce(model::knte, model::kpnte, ielt, model::kdlnc, model::kneq, work.kloce.view(), prescribed, type,
               codl.ndln, nnel, ndle);
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, ielt, model::kprop, kinte, fint.unit,
               work.vint.view(), pint.lpint, npi);
        cacore(model::knte, model::kpnte, ielt, model::vcorg, work.vcore.view(), ndim, nnel);
        dlelem(work.kloce.view(), u, model::vdimp.view(), work.vdle.view(), ndle);
        const int32_t g = model::kpgre(ielt);
        ElementCall c;
        c.kprop = model::kprop.at(int64_t{g - 1} * elem.ncg + 1);
        c.nodes = model::knte.at(model::kpnte(ielt));
        c.vprel = model::vprop.at(int64_t{g - 1} * (elem.ncm + elem.nprel) + 1);
        c.vpree = c.vprel.at(int64_t{elem.ncm} + 1);
        c.vcore = work.vcore.view();
        c.kloce = work.kloce.view();
        c.vdle = work.vdle.view();
        c.vke = work.vke.view();
        c.vfe = work.vfe.view();
        c.vint = work.vint.view();
        c.vpts = work.grad.view();
        c.vlong = work.flux.view();
        call_element(c, nullptr, ielt, nnel, ndle, type, npi, icod);

        double low = 0.0, high = 0.0;
        for (int32_t k = 1; k <= nnel; ++k) {
            const double z = work.vcore(int64_t{k} * ndim);
            low = k == 1 ? z : std::min(low, z);
            high = k == 1 ? z : std::max(high, z);
        }
        extents += high - low;

        const std::vector<int32_t> nodes = element_nodes(ielt);
        for (int32_t i = 0; i < nface; ++i) {
            const int32_t n = face[static_cast<std::size_t>(i)];
            const auto at = std::find(nodes.begin(), nodes.end(), n);
            if (at == nodes.end()) continue;
            const int64_t l = at - nodes.begin() + 1;
            double q[3] = {0.0, 0.0, 0.0}, nv[3] = {0.0, 0.0, 0.0};
            for (int32_t k = 0; k < ndim; ++k) {
                q[k] = work.flux((l - 1) * ndim + k + 1);
                nv[k] = normals[static_cast<std::size_t>(i * ndim + k)];
            }
            fn(n) += q[0] * nv[0] + q[1] * nv[1] + q[2] * nv[2];
            if (ndim == 2) {
                ft1(n) += q[0] * nv[1] - q[1] * nv[0];
            } else {
                first_tangent(nv, t1);
                const double t2[3] = {nv[1] * t1[2] - nv[2] * t1[1], nv[2] * t1[0] - nv[0] * t1[2],
                                      nv[0] * t1[1] - nv[1] * t1[0]};
                ft1(n) += q[0] * t1[0] + q[1] * t1[1] + q[2] * t1[2];
                ft2(n) += q[0] * t2[0] + q[1] * t2[1] + q[2] * t2[2];
            }
        }
    }
    const double hmoy = nf > 0 ? extents / nf : 0.0;

    BigEndianReader list = next_record(bytes);
    const int32_t nsn = get_count(list, 0, nnt);
    std::vector<int32_t> surface(static_cast<std::size_t>(nsn));
    for (int32_t &n : surface) n = get_count(list, 1, nnt);
    if (saved_unit > 0) {
        io_rewind(saved_unit);
        read_saved(saved_unit, d0, neq);
        read_saved(saved_unit, r0, neq);
    }

    const double p = penal.p, tol = 1.0e-4 * hmoy;
    int32_t held = 0;
    for (int32_t n : surface) {
        const double q = std::sqrt(fn(n) * fn(n) + ft1(n) * ft1(n) + (ndim == 3 ? ft2(n) * ft2(n) : 0.0));
        if (q > 1.0e-12) fn(n) /= q;
        const double cosine = fn(n);
        const int64_t x = int64_t{n - 1} * ndim;
        double z = 0.0;
        if (mode != 2) {
            z = elevation(model::vcorg(x + 1), model::vcorg(x + 2), ndim == 3 ? model::vcorg(x + 3) : 0.0) +
                1.0e-5 * hmoy;
        }
        if (model::kdlnc(n + 1) <= model::kdlnc(n)) continue;
        const int32_t ieq = model::kneq(model::kdlnc(n) + 1);
        if (ieq <= 0) continue;
        const double h = u(ieq);
        const bool held_now = std::fabs(d(ieq) / p - 1.0) < 0.01;
        if (mode != 0 && held_now && r(ieq) / p + h > z - tol) continue;
        // Above or below the elevation the head decides; at the free level
        // the flow: leaving the domain (more than 1 degree out of the face)
        // holds the node, entering it (more than 10 degrees) frees it.
        int32_t action = 0; // 1 hold, -1 free
        if (h > z + tol)
            action = 1;
        else if (h < z - tol)
            action = -1;
        else if (cosine >= 0.017452406437283376)
            action = 1;
        else if (cosine < -0.1736481776669303)
            action = -1;
        if (action == 1) {
            d(ieq) = p;
            r(ieq) = mode == 1 ? p * (z - h) : p * z;
        } else if (action == -1) {
            d(ieq) = d0(ieq);
            r(ieq) = r0(ieq);
        }
        if (mode == 0 && d(ieq) > static_cast<double>(0.9f) * p) ++held;
    }
    psuin.held = mode == 0 ? held : 0;
}

} // namespace voran
