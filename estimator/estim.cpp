// The estimator driver: group by group, the estimator's mesh and stress
// field are built from the model arrays and the non-linear module's
// integration data and point stresses, estimated by smoothing with the
// group's elastic constants, and written as one "ElementsByGroup" dataset.
//
// The smoothing takes the stresses at the module's points; the error is
// measured at the points of a rule of the norm's own, which sees the error
// between those points: at the reduced points of the quadratic shapes
// (2 x 2 of an eight-node quadrilateral, 2 x 2 x 2 of a twenty-node brick,
// five of a ten-node tetrahedron) the stresses are superconvergent, and the
// norm summed there falls as h^3 where the error falls as h^2.  The norm's
// rule is the element's full rule (code 1), which integrates the square of
// its interpolation, but for the four-node tetrahedron, whose full rule is
// its centroid, where the stresses are superconvergent too: its four-point
// rule.  Where the module's rule is another, the element's stresses at the
// norm's points are its elastic stresses there, D eps(u) from its unknowns
// (isotropic Hooke, the group's E and nu), plus what the stresses at the
// module's points hold besides (initial stresses), taken to the norm's
// points by its least-squares linear fit in x over the module's points.
#include "estimator/estimator.hpp"

#include "estimator/element_tables.hpp"
#include "estimator/estimateur_par_lissage.hpp"
#include "estimator/lissage_zz2.hpp"
#include "estimator/norme_elas_iso.hpp"
#include "fe/dense_solvers.hpp"
#include "fe/local_frames.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/rule_suppliers.hpp"
#include "fe/shapes/shapes.hpp"
#include "fe/strain_operators.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

std::string trimmed(const std::string &s) {
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// The points of a rule on one element: weights, the nnel functions and
// the nnel x ndim derivatives of each point (the layout of the integration
// records), det J and the physical coordinates of each point.
struct RulePoints {
    int32_t npg = 0, nnel = 0, ndim = 0;
    std::vector<double> w, n, dn, detj, x;

    // The functions and derivatives set, det J and x from the element's
    // coordinates vcore.
    void place(FView<double> vcore) {
        detj.assign(std::size_t(npg), 0.0);
        x.assign(std::size_t(npg * ndim), 0.0);
        std::array<double, 9> vinv{};
        for (int32_t g = 1; g <= npg; ++g) {
            double det = 0.0;
            jac(FView<double>(vinv.data(), 9), derivatives(g), vcore, det, 0, ndim, nnel);
            detj[std::size_t(g - 1)] = det;
            for (int32_t k = 1; k <= nnel; ++k)
                for (int32_t j = 1; j <= ndim; ++j)
                    x[std::size_t((g - 1) * ndim + j - 1)] += n[std::size_t((g - 1) * nnel + k - 1)] * vcore((k - 1) * ndim + j);
        }
    }
    FView<double> derivatives(int32_t g) {
        return FView<double>(dn.data() + std::size_t(g - 1) * std::size_t(ndim * nnel), ndim * nnel);
    }
};

// The points of the integration record in vint (npg points).
RulePoints record_points(FView<double> vint, int32_t npg, int32_t nnel, int32_t ndim, FView<double> vcore) {
    RulePoints p;
    p.npg = npg, p.nnel = nnel, p.ndim = ndim;
    for (int32_t g = 1; g <= npg; ++g) p.w.push_back(vint(g));
    for (int64_t i = 1; i <= int64_t{npg} * nnel; ++i) p.n.push_back(vint(npg + i));
    for (int64_t i = 1; i <= int64_t{npg} * nnel * ndim; ++i) p.dn.push_back(vint(npg + int64_t{npg} * nnel + i));
    p.place(vcore);
    return p;
}

// The points of the norm's rule of a solid of type `type`: its full rule
// (code 1); for the four-node tetrahedron the four-point rule.
RulePoints norm_rule_points(FView<int32_t> kn, std::string_view type, int32_t nnel, int32_t ndim, FView<double> vcore) {
    RulePoints p;
    p.nnel = nnel, p.ndim = ndim;
    std::array<double, 27> w{}, xi{}, eta{}, zeta{}, vn{};
    std::array<double, 81> vdn{};
    auto v = [](auto &a) { return FView<double>(a.data(), int64_t(a.size())); };
    const std::string name = fixed(type, 8);
    if (ndim == 2) {
        cpint1(kn, p.npg, v(w), v(xi), v(eta), 1, type);
    } else if (sub(name, 3, 4) == "T4") {
        p.npg = 4;
        tetra(4, v(xi), v(eta), v(zeta), v(w));
    } else {
        cpint2(kn, p.npg, v(w), v(xi), v(eta), v(zeta), 1, type);
    }
    for (int32_t g = 1; g <= p.npg; ++g) {
        const std::size_t i = std::size_t(g - 1);
        if (ndim == 2)
            inter1(xi[i], eta[i], kn, v(vn), v(vdn), type);
        else
            inter2(xi[i], eta[i], zeta[i], kn, v(vn), v(vdn), type);
        p.w.push_back(w[i]);
        p.n.insert(p.n.end(), vn.begin(), vn.begin() + nnel);
        p.dn.insert(p.dn.end(), vdn.begin(), vdn.begin() + ndim * nnel);
    }
    p.place(vcore);
    return p;
}

// The elastic stresses (ncomp a point: xx, yy, xy, zz in 2D, xx, yy, zz,
// xy, yz, xz in 3D) of the element's unknowns u (ndim a node, global axes)
// at the points p: isotropic Hooke of E and nu, in 2D by the problem kind
// (1 plane strain, 2 axisymmetry with the hoop strain u_r / r, 3 plane
// stress).
std::vector<double> elastic_stresses(RulePoints &p, FView<double> vcore, FView<double> u, double e, double nu,
                                     int32_t inat, int32_t ncomp) {
    using namespace strain_ops;
    const double lambda = e * nu / ((1 + nu) * (1 - 2 * nu)), mu = e / (2 * (1 + nu));
    std::vector<double> out;
    std::array<double, 9> vinv{};
    for (int32_t g = 1; g <= p.npg; ++g) {
        double det = 0.0;
        jac(FView<double>(vinv.data(), 9), p.derivatives(g), vcore, det, 1, p.ndim, p.nnel);
        double gr[3][3], eps[6] = {};
        reference_gradient(gr, p.derivatives(g), u, p.ndim, p.nnel);
        strains(eps, vinv.data(), gr, p.ndim);
        double s[6] = {};
        if (p.ndim == 3) {
            const double tr = eps[0] + eps[1] + eps[2];
            for (int c = 0; c < 3; ++c) s[c] = lambda * tr + 2 * mu * eps[c];
            for (int c = 3; c < 6; ++c) s[c] = mu * eps[c];
        } else if (inat == 3) {
            const double c = e / (1 - nu * nu);
            s[0] = c * (eps[0] + nu * eps[1]);
            s[1] = c * (eps[1] + nu * eps[0]);
            s[2] = mu * eps[2];
        } else {
            double hoop = 0.0;
            if (inat == 2) {
                double r = 0.0, ur = 0.0;
                for (int32_t k = 1; k <= p.nnel; ++k) {
                    r += p.n[std::size_t((g - 1) * p.nnel + k - 1)] * vcore(2 * k - 1);
                    ur += p.n[std::size_t((g - 1) * p.nnel + k - 1)] * u(2 * k - 1);
                }
                hoop = ur / r;
            }
            const double tr = eps[0] + eps[1] + hoop;
            s[0] = lambda * tr + 2 * mu * eps[0];
            s[1] = lambda * tr + 2 * mu * eps[1];
            s[2] = mu * eps[2];
            s[3] = lambda * tr + 2 * mu * hoop;
        }
        out.insert(out.end(), s, s + ncomp);
    }
    return out;
}

// Values (ncomp a point) at the points `from` taken to the points `to` by
// their least-squares linear fit in x (their mean where the points are too
// few or lie in a plane).
std::vector<double> linear_fit(const RulePoints &from, const std::vector<double> &values, const RulePoints &to,
                               int32_t ncomp) {
    const int32_t nd = from.ndim, m = nd + 1;
    double a[4][4] = {}, b[4][6] = {};
    auto base = [&](const std::vector<double> &x, int32_t g, double *phi) {
        phi[0] = 1.0;
        for (int32_t j = 0; j < nd; ++j) phi[j + 1] = x[std::size_t(g * nd + j)];
    };
    for (int32_t g = 0; g < from.npg; ++g) {
        double phi[4];
        base(from.x, g, phi);
        for (int32_t i = 0; i < m; ++i) {
            for (int32_t j = 0; j < m; ++j) a[i][j] += phi[i] * phi[j];
            for (int32_t c = 0; c < ncomp; ++c) b[i][c] += phi[i] * values[std::size_t(g * ncomp + c)];
        }
    }
    // The normal equations, one component at a time; a singular system (too
    // few points, or points in a plane) leaves the mean.
    double coef[4][6] = {};
    bool fitted = from.npg >= m;
    for (int32_t c = 0; c < ncomp && fitted; ++c) {
        std::array<double, 4 * 5> system{};
        std::array<double, 4> x{};
        for (int32_t i = 0; i < m; ++i) {
            for (int32_t j = 0; j < m; ++j) system[std::size_t(j * m + i)] = a[i][j];
            system[std::size_t(m * m + i)] = b[i][c];
        }
        int32_t ierr = 0;
        resol(m, FView<double>(system.data(), m * (m + 1)), FView<double>(x.data(), m), ierr);
        fitted = ierr == 0;
        for (int32_t i = 0; i < m; ++i) coef[i][c] = x[std::size_t(i)];
    }
    if (!fitted) {
        for (auto &row : coef)
            for (double &v : row) v = 0.0;
        for (int32_t g = 0; g < from.npg; ++g)
            for (int32_t c = 0; c < ncomp; ++c) coef[0][c] += values[std::size_t(g * ncomp + c)] / from.npg;
    }
    std::vector<double> out;
    for (int32_t g = 0; g < to.npg; ++g) {
        double phi[4];
        base(to.x, g, phi);
        for (int32_t c = 0; c < ncomp; ++c) {
            double v = 0.0;
            for (int32_t i = 0; i < m; ++i) v += coef[i][c] * phi[i];
            out.push_back(v);
        }
    }
    return out;
}

// The unknowns of element e in global axes (ndim a node) from the
// module's displacements u by equation and its prescribed values.
void element_unknowns(int32_t e, FView<double> u, FView<double> prescribed, FArray<int32_t> &loce,
                      FArray<double> &values) {
    using namespace model;
    int32_t iprescribed = 0, nnel = 0, ndle = 0;
    caloce(knte, kpnte, e, kdlnc, kneq, loce.view(), iprescribed, ktype(e), codl.ndln, nnel, ndle);
    values.fill(0.0);
    dlelem(loce.view(), u, prescribed, values.view(), ndle);
    int32_t nrepe = 0;
    cacrep(knte, kpnte, e, krepn, vrepv, cond.nrep, codl.ndim, nrepe, crep.positions.view(), crep.angles.view());
    if (nrepe != 0) tradep(values.view(), codl.ndim, codl.ndim, 2, nrepe, crep.positions.view(), crep.angles.view());
}

// The estimate of group igrp, written to the results file.
void estimate_group(int32_t igrp, FView<double> vint, FView<int32_t> kinte, int32_t int_unit, FView<double> vcoel,
                    FView<double> vcore, FView<double> u, FView<double> prescribed, FArray<int32_t> &element_flags,
                    FArray<int32_t> &node_map) {
    using namespace model;
    const int32_t ndim = codl.ndim, nnt = codl.nnt, nelt = elem.nelt, ncg = elem.ncg;
    const int64_t nreal = int64_t{elem.ncm} + elem.nprel;

    // 1-2. The group's layout and material model.
    int32_t ifam = 0, continuum = 0, beam_shell = 0, bar = 0, nbe = 0, npt = 0, ncp = 0;
    nufamg(ktype.view(), kpgre.view(), ifam, continuum, beam_shell, bar, nelt, igrp);
    signel(ktype.view(), kpgre.view(), nelt, nbe, npt, ncp, igrp);
    const int32_t imod = kprop(int64_t{igrp - 1} * ncg + 1);
    if (imod != 1) stop_with_text("ESTIM : type de modele (IMOD) non prevu");
    // Young's modulus 0 makes every density infinite, and a Poisson's ratio
    // outside (-1, 0.5) gives a compliance that is not positive.
    const double young = vprop(int64_t{igrp - 1} * nreal + 2), poisson = vprop(int64_t{igrp - 1} * nreal + 3);
    if (!(young > 0.0) || !(poisson > -1.0 && poisson < 0.5))
        stop_with_text("ESTIM : module d Young ou coefficient de Poisson incorrect pour le groupe " +
                       std::to_string(igrp));

    // 3. Stress components per point.
    DatasetPlan plan;
    prexrc(ifam, ncp, plan, 1, ndim, imod, modex.keyword);
    const int32_t ncomp = plan.last[0] - plan.first[0] + 1;

    // 4. The group's elements and nodes; every connectivity slot of an
    // estimated element must hold a node.
    element_flags.fill(0);
    FArray<int32_t> node_flags(nnt);
    for (int32_t e = 1; e <= nelt; ++e) {
        if (kpgre(e) != igrp) continue;
        element_flags(e) = 1;
        for (int32_t k = kpnte(e); k < kpnte(e + 1); ++k) {
            const int32_t n = knte(k);
            if (n < 1 || n > nnt)
                stop_with_text("ESTIM : numero de noeud incorrect dans l element " + std::to_string(e));
            node_flags(n) = 1;
        }
    }
    node_map.fill(0);
    std::vector<int32_t> nodes, elements;
    for (int32_t n = 1; n <= nnt; ++n)
        if (node_flags(n) != 0) {
            nodes.push_back(n);
            node_map(n) = static_cast<int32_t>(nodes.size());
        }
    for (int32_t e = 1; e <= nelt; ++e)
        if (element_flags(e) != 0) elements.push_back(e);

    // 5. Geometry.
    const int32_t nn = static_cast<int32_t>(nodes.size());
    FArray<double> coordinates(int64_t{ndim} * nn);
    for (int32_t l = 1; l <= nn; ++l)
        for (int32_t j = 1; j <= ndim; ++j)
            coordinates(int64_t{l - 1} * ndim + j) = vcorg(int64_t{nodes[l - 1] - 1} * ndim + j);
    Geometrie_t geometrie = geometrie_m::constructeur();
    geometrie.set_noeuds(ndim, nn, coordinates);
    Typologie_t typologie = typologie_m::constructeur();

    // 6. Element by element: the module's points for the smoothing, the
    // full rule's for the norm (the solids of families 1 and 2).
    std::vector<int32_t> connec_ptr{1}, connec, jac_ptr{1}, stress_ptr{1}, refs;
    std::vector<int32_t> norm_jac_ptr{1}, norm_stress_ptr{1}, norm_refs;
    std::vector<double> jacobians, stresses, norm_jacobians, norm_stresses;
    std::vector<std::string> names;
    Typologie_t norm_typologie = typologie_m::constructeur();
    const bool solid = ifam == 1 || ifam == 2;
    const int32_t inat = kprop(int64_t{igrp - 1} * ncg + 2);
    FArray<int32_t> loce(3 * int64_t{elem.nnel} + 3);
    FArray<double> unknowns(3 * int64_t{elem.nnel} + 3);
    FArray<double> vinv(9);
    FArray<int32_t> edge_nodes(36), edge_ptr(13), vertices(8);
    for (int32_t m = 1; m <= nbe; ++m) {
        const int32_t e = elements[m - 1];
        for (int32_t k = kpnte(e); k < kpnte(e + 1); ++k) connec.push_back(node_map(knte(k)));
        connec_ptr.push_back(static_cast<int32_t>(connec.size()) + 1);

        int32_t npg = 0, nnel = 0;
        levint(knte, kpnte, ktype, kpgre, e, kprop, kinte, int_unit, vint, pint.lpint, pint.npg);
        npg = pint.npg;
        cacore(knte, kpnte, e, vcorg, vcore, ndim, nnel);
        rgdt.nnel = nnel;
        // The derivative block of each point: NDIM values per node.
        for (int32_t g = 1; g <= npg; ++g) {
            double det = 0.0;
            jac(vinv.view(), vint.at(int64_t{npg} + int64_t{npg} * nnel + int64_t{ndim} * nnel * (g - 1) + 1),
                vcore, det, 0, ndim, nnel);
            jacobians.push_back(det);
        }
        jac_ptr.push_back(jac_ptr.back() + npg);

        const std::string &type = ktype(e);
        const auto known = std::find(names.begin(), names.end(), type);
        const bool new_type = known == names.end();
        if (known != names.end()) {
            refs.push_back(static_cast<int32_t>(known - names.begin()) + 1);
        } else {
            names.push_back(type);
            refs.push_back(static_cast<int32_t>(names.size()));
            FArray<double> weights(npg), values(int64_t{npg} * nnel);
            for (int32_t g = 1; g <= npg; ++g) weights(g) = vint(g);
            for (int64_t i = 1; i <= int64_t{npg} * nnel; ++i) values(i) = vint(npg + i);
            int32_t na = 0, nv = 0, described = 0;
            aretel(type, ndim, edge_nodes, edge_ptr, na, 12, 3, described);
            if (described == 0) stop_with_text("ARETEL : type d element non prevu " + trimmed(type));
            sommel(type, ndim, vertices, nv, 8, described);
            Element_ref_t ref = element_ref_m::constructeur();
            ref.set_gauss(npg, nnel, weights, values);
            ref.set_aretes(na, edge_ptr, edge_nodes);
            ref.set_sommets(nv, vertices);
            // In three dimensions the boundary is that of the faces: a node
            // on a boundary face may lie on no edge of a single element.
            if (ndim == 3) {
                FArray<int32_t> face_nodes, face_ptr;
                int32_t nf = 0;
                facel(type, nnel, face_nodes, face_ptr, nf);
                ref.set_faces(nf, face_ptr, face_nodes);
            }
            typologie.add_elt_ref(ref);
        }

        std::vector<double> own;
        for (int32_t g = 1; g <= npg; ++g)
            for (int32_t c = 1; c <= ncomp; ++c) own.push_back(vcoel(int64_t{e - 1} * cont.nsig + int64_t{g - 1} * ncp + c));
        stresses.insert(stresses.end(), own.begin(), own.end());
        stress_ptr.push_back(stress_ptr.back() + npg);

        // The norm's points where the module's are others (an element
        // without points has nothing to measure).
        RulePoints points = record_points(vint, npg, nnel, ndim, vcore);
        RulePoints full =
            solid && npg > 0 ? norm_rule_points(knte.view().at(kpnte(e)), type, nnel, ndim, vcore) : points;
        std::vector<double> norm_values = own;
        if (full.npg != points.npg) {
            element_unknowns(e, u, prescribed, loce, unknowns);
            const std::vector<double> here = elastic_stresses(points, vcore, unknowns.view(), young, poisson, inat, ncomp);
            std::vector<double> rest(own.size());
            for (std::size_t i = 0; i < own.size(); ++i) rest[i] = own[i] - here[i];
            norm_values = elastic_stresses(full, vcore, unknowns.view(), young, poisson, inat, ncomp);
            const std::vector<double> carried = linear_fit(points, rest, full, ncomp);
            for (std::size_t i = 0; i < norm_values.size(); ++i) norm_values[i] += carried[i];
        } else {
            full = points;
        }
        const int32_t ref = refs.back();
        if (new_type) {
            Element_ref_t norm_ref = element_ref_m::constructeur();
            FArray<double> weights(full.npg), values(int64_t{full.npg} * nnel);
            for (int32_t g = 1; g <= full.npg; ++g) weights(g) = full.w[std::size_t(g - 1)];
            for (int64_t i = 1; i <= int64_t{full.npg} * nnel; ++i) values(i) = full.n[std::size_t(i - 1)];
            norm_ref.set_gauss(full.npg, nnel, weights, values);
            norm_typologie.add_elt_ref(norm_ref);
        }
        norm_refs.push_back(ref);
        norm_jacobians.insert(norm_jacobians.end(), full.detj.begin(), full.detj.end());
        norm_jac_ptr.push_back(norm_jac_ptr.back() + full.npg);
        norm_stresses.insert(norm_stresses.end(), norm_values.begin(), norm_values.end());
        norm_stress_ptr.push_back(norm_stress_ptr.back() + full.npg);
    }

    // 7. The mesh and the stress field.
    auto ints = [](const std::vector<int32_t> &v) {
        FArray<int32_t> a(static_cast<int64_t>(v.size()));
        for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int64_t>(i) + 1) = v[i];
        return a;
    };
    auto reals = [](const std::vector<double> &v) {
        FArray<double> a(static_cast<int64_t>(v.size()));
        for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int64_t>(i) + 1) = v[i];
        return a;
    };
    Connectivite_t connectivite = connectivite_m::constructeur();
    connectivite.set_mailles(nbe, ints(connec_ptr), ints(connec));
    // A mesh of the group's nodes and elements on the typology t, whose
    // Jacobians are given, and its stress field at those points.
    auto mesh_on = [&](Typologie_t &t, const std::vector<int32_t> &numbers, const std::vector<int32_t> &jptr,
                       const std::vector<double> &jac) {
        t.set_num_elts_ref_mailles(nbe, ints(numbers));
        t.set_jacobiens(nbe, ints(jptr), reals(jac));
        Maillage_t mesh = maillage_m::constructeur();
        mesh.set_geometrie(geometrie);
        mesh.set_connectivite(connectivite);
        mesh.set_typologie(t);
        return mesh;
    };
    auto field_at = [&](const std::vector<int32_t> &ptr, const std::vector<double> &values) {
        const int64_t columns = ptr.back() - 1;
        FArray2<double> sigma(ncomp, columns);
        for (int64_t j = 1; j <= columns; ++j)
            for (int32_t c = 1; c <= ncomp; ++c) sigma(c, j) = values[static_cast<std::size_t>((j - 1) * ncomp + c - 1)];
        Champ_gauss_element_t field = champ_gauss_element_m::constructeur();
        field.set_valeurs_gauss_elem(ncomp, nbe, ints(ptr), sigma);
        return field;
    };
    Maillage_t maillage = mesh_on(typologie, refs, jac_ptr, jacobians);
    const Champ_gauss_element_t champ = field_at(stress_ptr, stresses);
    // The same nodes and elements at the norm's points.
    const Maillage_t maillage_norme = mesh_on(norm_typologie, norm_refs, norm_jac_ptr, norm_jacobians);
    const Champ_gauss_element_t champ_norme = field_at(norm_stress_ptr, norm_stresses);

    // 8. The estimate.
    Lissage_zz2_t lissage = lissage_zz2_m::constructeur();
    Norme_elas_iso_t norme = norme_elas_iso_m::constructeur();
    norme.set_mod_young(young);
    norme.set_coef_poisson(poisson);
    Estimateur_par_lissage_t estimateur = estimateur_par_lissage_m::constructeur();
    estimateur.set_lissage(lissage);
    estimateur.set_norme(norme);
    Champ_element_t erreurs = champ_element_m::constructeur();
    FArray<double> total;
    estimateur.estime_erreur(maillage, champ, maillage_norme, champ_norme, erreurs, total);

    // 9. The element's value at each of its nodes, zeros up to NPT.
    const int32_t ncomp_err = erreurs.get_nb_composantes();
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(nbe) * static_cast<std::size_t>(std::max(npt, 1) * ncomp_err));
    for (int32_t m = 1; m <= nbe; ++m) {
        const int32_t count = connec_ptr[m] - connec_ptr[m - 1];
        for (int32_t k = 1; k <= count; ++k)
            for (int32_t c = 1; c <= ncomp_err; ++c)
                out.push_back(static_cast<float>(erreurs.get_valeur_comp_elem(c, m)));
        for (int32_t k = count + 1; k <= npt; ++k)
            for (int32_t c = 1; c <= ncomp_err; ++c) out.push_back(0.0f);
    }

    // 10-11. Title and dataset.
    DatasetPlan titles;
    prexrc(ifam, ncp, titles, 10, ndim, imod, modex.keyword);
    const int32_t n = static_cast<int32_t>(out.size());
    ecrebg(FView<float>(out.data(), n), n, igrp, nbe, npt, 1, titles.title[0]);
}

} // namespace

void estim(int32_t itypee, FView<double> vint, FView<int32_t> kinte, int32_t int_unit, FView<double> vcoel,
           FView<double> vcore, FView<double> u, FView<double> prescribed) {
    if (itypee != 1) stop_with_text("ESTIM : type d estimateur (ITYPEE) non prevu");
    FArray<int32_t> element_flags(elem.nelt), node_map(codl.nnt);
    for (int32_t igrp = 1; igrp <= elem.ngrpe; ++igrp)
        estimate_group(igrp, vint, kinte, int_unit, vcoel, vcore, u, prescribed, element_flags, node_map);
}

} // namespace voran
