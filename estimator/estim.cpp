// The estimator driver: group by group, the estimator's mesh and stress
// field are built from the model arrays and the non-linear module's
// integration data and point stresses, estimated by smoothing with the
// group's elastic constants, and written as one "ElementsByGroup" dataset.
#include "estimator/estimator.hpp"

#include "estimator/element_tables.hpp"
#include "estimator/estimateur_par_lissage.hpp"
#include "estimator/lissage_zz2.hpp"
#include "estimator/norme_elas_iso.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/jacobian.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

std::string trimmed(const std::string &s) {
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// The estimate of group igrp, written to the results file.
void estimate_group(int32_t igrp, FView<double> vint, FView<int32_t> kinte, int32_t int_unit, FView<double> vcoel,
                    FView<double> vcore, FArray<int32_t> &element_flags, FArray<int32_t> &node_map) {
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

    // 6. Element by element.
    std::vector<int32_t> connec_ptr{1}, connec, jac_ptr{1}, stress_ptr{1}, refs;
    std::vector<double> jacobians, stresses;
    std::vector<std::string> names;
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

        for (int32_t g = 1; g <= npg; ++g)
            for (int32_t c = 1; c <= ncomp; ++c)
                stresses.push_back(vcoel(int64_t{e - 1} * cont.nsig + int64_t{g - 1} * ncp + c));
        stress_ptr.push_back(stress_ptr.back() + npg);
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
    typologie.set_num_elts_ref_mailles(nbe, ints(refs));
    typologie.set_jacobiens(nbe, ints(jac_ptr), reals(jacobians));
    Maillage_t maillage = maillage_m::constructeur();
    maillage.set_geometrie(geometrie);
    maillage.set_connectivite(connectivite);
    maillage.set_typologie(typologie);
    const int64_t columns = stress_ptr.back() - 1;
    FArray2<double> sigma(ncomp, columns);
    for (int64_t j = 1; j <= columns; ++j)
        for (int32_t c = 1; c <= ncomp; ++c) sigma(c, j) = stresses[static_cast<std::size_t>((j - 1) * ncomp + c - 1)];
    Champ_gauss_element_t champ = champ_gauss_element_m::constructeur();
    champ.set_valeurs_gauss_elem(ncomp, nbe, ints(stress_ptr), sigma);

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
    estimateur.estime_erreur(maillage, champ, erreurs, total);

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
           FView<double> vcore) {
    if (itypee != 1) stop_with_text("ESTIM : type d estimateur (ITYPEE) non prevu");
    FArray<int32_t> element_flags(elem.nelt), node_map(codl.nnt);
    for (int32_t igrp = 1; igrp <= elem.ngrpe; ++igrp)
        estimate_group(igrp, vint, kinte, int_unit, vcoel, vcore, element_flags, node_map);
}

} // namespace voran
