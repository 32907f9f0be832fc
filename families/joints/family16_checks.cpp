// Services of the joint elements of family 16 for the materially non-linear
// analysis: the numbering check at the start of a DUVU execution (verf_ej)
// and the contact state of every joint element at each result output
// (etat_ej).
//
// A joint is numbered consistently when its normal (built from face 1)
// points from the solid on face 1 towards the solid on face 2.  An element
// numbered the other way has its faces exchanged once; one that stays
// inconsistent stops the run.
#include "families/joints/family16.hpp"

#include "families/joints/interface_contact.hpp"
#include "fe/group_queries.hpp"
#include "fe/localisation.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "output/nonlinear_outputs.hpp"
#include "output/results_file.hpp"
#include "records/model.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

// New node k := old node perm(k); the faces exchange, the running direction
// along the joint stays.
constexpr int32_t kPermQ[6] = {4, 3, 2, 1, 6, 5};
constexpr int32_t kPermP[12] = {4, 5, 6, 1, 2, 3, 10, 11, 12, 7, 8, 9};
constexpr int32_t kPermH[16] = {5, 6, 7, 8, 1, 2, 3, 4, 13, 14, 15, 16, 9, 10, 11, 12};

const int32_t *permutation(std::string_view type) {
    if (type.substr(0, 3) == "EJQ") return kPermQ;
    if (type.substr(0, 3) == "EJP") return kPermP;
    return kPermH;
}

} // namespace

void verf_ej(FArray<int32_t> &knte, FArray<int32_t> &kpnte, const FArray<int32_t> &kpgre,
             const FArray<int32_t> &kprop, const FArray<std::string> &ktype, const FArray<double> &vcorg,
             FView<double> vcore, int32_t nelt, int32_t ncg, FView<double> states, int32_t nstr, int32_t ncont) {
    (void)ncont;
    bool any = false;
    for (int32_t e = 1; e <= nelt && !any; ++e) any = ktype(e).starts_with("EJ");
    if (!any) return;
    // The solids beside each joint are found through the elements of one of
    // its nodes.
    const NodeElements by_node = node_elements(knte, kpnte);
    const int32_t ndim = codl.ndim;
    const auto coordinate = [&](int32_t node, int32_t d) { return vcorg(int64_t(node - 1) * ndim + d); };

    for (int32_t iel = 1; iel <= nelt; ++iel) {
        const std::string &type = ktype(iel);
        if (!type.starts_with("EJ")) continue;
        eletyp.name = type;
        joint_element_in_hand = iel;
        const int64_t iadr = int64_t(iel - 1) * nstr;
        states(iadr + 4) = 0.0;
        const int32_t first = kpnte(iel), nno = kpnte(iel + 1) - first;
        const int32_t *perm = permutation(type);
        const std::string name(trim_right(type));
        const int32_t nhalf = name == "EJH16" || name == "EJP12" ? nno / 4 : nno / 2;
        const auto node = [&](int32_t k) { return knte(first + k - 1); };
        // The side's solid: its centre of gravity, the neighbour flag set
        // when its group is inactive; false when there is none.
        const auto solid = [&](int32_t n1, int32_t n2, int32_t n3, double *g) {
            int32_t found = -1;
            trvfmb(n1, n2, n3, knte, kpnte, ktype, found, by_node);
            if (found <= 0) return false;
            if (kprop(int64_t(kpgre(found) - 1) * ncg + ncg - 1) == 0) states(iadr + 4) = -1.0;
            cgrav(found, g[0], g[1], g[2], kpnte, knte, vcorg, codl);
            return true;
        };
        std::string key;
        if (ndim == 2)
            key = nno == 4 ? "RENUMEJQ4" : "RENUMEJQ6";
        else
            key = "RENUMEJ" + name.substr(2);
        for (int32_t pass = 1; pass <= 2; ++pass) {
            int32_t nnel = 0;
            cacore(knte, kpnte, iel, vcorg, vcore, ndim, nnel);
            int32_t failed = 0;
            double g[3] = {}, m[3] = {}, n[3] = {};
            const auto side = [&](int32_t a, int32_t b) {
                double s = 0.0;
                for (int32_t d = 1; d <= ndim; ++d)
                    s += ((coordinate(node(a), d) + coordinate(node(b), d)) / 2.0 - g[d - 1]) * n[d - 1];
                return s;
            };
            (void)m;
            if (ndim == 2) {
                const double dx = vcore(3) - vcore(1), dy = vcore(4) - vcore(2), l = std::sqrt(dx * dx + dy * dy);
                if (l == 0.0) degenerate_joint_face(type);
                n[0] = -dy / l;
                n[1] = dx / l;
                const bool quadratic = nno == 6;
                const bool below = solid(node(1), node(2), quadratic ? node(5) : 0, g);
                if (below && side(1, 2) < 0.0) {
                    failed = 1;
                } else if (solid(node(3), node(4), quadratic ? node(6) : 0, g)) {
                    if (side(1, 2) > 0.0) failed = 2;
                }
            } else {
                JointFrame r;
                rep16(r, vcore, name == "EJH16" ? 5 : 2, type);
                for (int32_t d = 1; d <= 3; ++d) n[d - 1] = r(1, d);
                const bool below = solid(node(1), node(2), node(3), g);
                if (below && side(1, 2) < 0.0) {
                    failed = 3;
                } else if (solid(node(nhalf + 1), node(nhalf + 2), node(nhalf + 3), g)) {
                    if (side(nhalf + 1, nhalf + 2) > 0.0) failed = 4;
                }
            }
            if (failed == 0) break;
            const std::string number = fformat1("(I9)", iel);
            afqcql(key, number, " ", 7);
            std::vector<int32_t> old(static_cast<std::size_t>(nno));
            for (int32_t k = 1; k <= nno; ++k) old[std::size_t(k - 1)] = node(k);
            for (int32_t k = 1; k <= nno; ++k) knte(first + k - 1) = old[std::size_t(perm[k - 1] - 1)];
            if (pass == 2) stop_with_text("TEST VERIF_EJ " + std::to_string(failed));
        }
    }
}

void etat_ej(FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kprop, FView<double> states,
             int32_t nstr, FView<float> work) {
    const int32_t nelt = elem.nelt, ngrpe = elem.ngrpe, ncg = elem.ncg, ncont = cont.nsig;
    // The joint elements of every active joint group, in element order, by
    // one pass over the elements.
    std::vector<std::vector<int32_t>> members(std::size_t(std::max(ngrpe, 0)) + 1);
    for (int32_t e = 1; e <= nelt; ++e) {
        if (!ktype(e).starts_with("EJ")) continue;
        const int32_t g = kpgre(e);
        if (g < 1 || g > ngrpe || kprop(int64_t(g - 1) * ncg + ncg - 1) == 0) continue;
        members[std::size_t(g)].push_back(e);
    }
    for (int32_t g = 1; g <= ngrpe; ++g) {
        const std::vector<int32_t> &list = members[std::size_t(g)];
        if (list.empty()) continue;
        const int32_t imod = kprop(int64_t(g - 1) * ncg + 1);
        const int32_t ne = static_cast<int32_t>(list.size());
        int32_t ncomp = 3;
        std::string title;
        for (int32_t r = 0; r < ne; ++r) {
            const int32_t e = list[std::size_t(r)];
            const std::string &type = ktype(e);
            const bool plane = type.starts_with("EJQ");
            ncomp = plane ? 3 : 9;
            title = plane ? "2D State of contact" : "3D State of contact";
            const int64_t iadr = int64_t(e - 1) * nstr;
            int32_t code = 1;
            const int32_t npg = joint_points(joint_shape(type));
            for (int32_t p = 1; p <= npg; ++p) {
                const double etat = states(iadr + ncont + 6 * int64_t(p - 1) + 1);
                if (etat == 2.0) code = 0;
                if (etat == 1.0 && code == 1) code = 3;
            }
            if (imod == 3 && code != 0) code = 3;
            for (int32_t i = 1; i <= ncomp; ++i) work(int64_t(ncomp) * r + i) = static_cast<float>(code);
        }
        title.resize(50, ' ');
        ecrebg(work, ncomp * ne, g, ne, ncomp, 1, title);
    }
}

} // namespace voran
