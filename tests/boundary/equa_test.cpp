// Module EQUA: the secondary unknowns of the connectivity slots, the marking
// of free and prescribed unknowns, and the joint numbering of the coupled
// system, its edge cases and a comparison with a plain scan of every
// element for every degree of freedom on generated meshes.
#include "boundary/chaf.hpp"
#include "boundary/equa.hpp"

#include "records/boundary.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace voran {
namespace {

struct Element {
    std::string type;
    std::vector<int32_t> nodes;
    int32_t group = 1;
};
struct KernelPoint {
    std::vector<int32_t> nodes;
    int32_t group = 1;
};

class Equa : public testing::ModelSandbox {
  protected:
    // The model: nnt nodes of `dofs` degrees each, the elements, the
    // element-group connectors of each kernel group, the kernel points of
    // `kernel_dofs` degrees each.
    void build(int32_t nnt, int32_t dofs, const std::vector<Element> &elements) {
        codl.nnt = nnt;
        codl.ndim = 2;
        elem.nelt = static_cast<int32_t>(elements.size());
        elem.ngrpe = 0;
        model::kpnte.allocate(elem.nelt + 1);
        model::ktype.allocate(std::max(elem.nelt, 1));
        model::kpgre.allocate(std::max(elem.nelt, 1));
        std::vector<int32_t> list;
        model::kpnte(1) = 1;
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            const Element &el = elements[static_cast<size_t>(e - 1)];
            model::ktype(e) = el.type;
            model::kpgre(e) = el.group;
            elem.ngrpe = std::max(elem.ngrpe, el.group);
            list.insert(list.end(), el.nodes.begin(), el.nodes.end());
            model::kpnte(e + 1) = model::kpnte(e) + static_cast<int32_t>(el.nodes.size());
        }
        loknte.value = static_cast<int32_t>(list.size());
        model::knte.allocate(std::max<int64_t>(static_cast<int64_t>(list.size()), 1));
        for (size_t k = 0; k < list.size(); ++k) model::knte(static_cast<int64_t>(k) + 1) = list[k];
        model::kdlnc.allocate(nnt + 1);
        for (int32_t n = 1; n <= nnt + 1; ++n) model::kdlnc(n) = (n - 1) * dofs;
        codl.ndlt = nnt * dofs;
        model::kneq.allocate(std::max(codl.ndlt, 1));
        for (int32_t d = 1; d <= codl.ndlt; ++d) model::kneq(d) = d;
        equa_m::kdte.allocate(std::max(loknte.value, 1));
        equa_m::kdldc.allocate(loknte.value + 1);
        exequa(equa_m::kdte, equa_m::kdldc);
        equa_m::kdeq.allocate(std::max(chdl.nddt, 1));
        for (int32_t d = 1; d <= chdl.nddt; ++d) equa_m::kdeq(d) = d;
        model::vdimp.allocate(codl.ndlt + chdl.nddt + 1);
        model::knemm.allocate(std::max(2 * elem.nelt, 1));
    }
    void kernels(const std::vector<KernelPoint> &points, int32_t kernel_dofs, int32_t ngrpy,
                 const std::vector<std::vector<int32_t>> &connected) {
        noya.nyt = static_cast<int32_t>(points.size());
        noya.ngrpy = ngrpy;
        equa_m::kpnty.allocate(noya.nyt + 1);
        equa_m::kpgry.allocate(std::max(noya.nyt, 1));
        std::vector<int32_t> list;
        equa_m::kpnty(1) = 1;
        for (int32_t m = 1; m <= noya.nyt; ++m) {
            const KernelPoint &p = points[static_cast<size_t>(m - 1)];
            list.insert(list.end(), p.nodes.begin(), p.nodes.end());
            equa_m::kpnty(m + 1) = equa_m::kpnty(m) + static_cast<int32_t>(p.nodes.size());
            equa_m::kpgry(m) = p.group;
        }
        equa_m::knty.allocate(std::max<int64_t>(static_cast<int64_t>(list.size()), 1));
        for (size_t k = 0; k < list.size(); ++k) equa_m::knty(static_cast<int64_t>(k) + 1) = list[k];
        equa_m::kcgg.allocate(std::max(ngrpy * elem.ngrpe, 1));
        equa_m::kcgg.fill(0);
        for (int32_t k = 1; k <= ngrpy; ++k)
            for (int32_t g : connected[static_cast<size_t>(k - 1)]) equa_m::kcgg((k - 1) * elem.ngrpe + g) = 1;
        equa_m::kdlyc.allocate(noya.nyt + 1);
        for (int32_t m = 1; m <= noya.nyt + 1; ++m) equa_m::kdlyc(m) = (m - 1) * kernel_dofs;
        nydl.ndyt = noya.nyt * kernel_dofs;
        equa_m::kyeq.allocate(std::max(nydl.ndyt, 1));
        model::kld.allocate(std::max(codl.ndlt + chdl.nddt, nydl.ndyt) + 1);
    }
    std::vector<int32_t> values(const FArray<int32_t> &a, int64_t n) {
        std::vector<int32_t> v;
        for (int64_t k = 1; k <= n; ++k) v.push_back(a(k));
        return v;
    }
};

TEST_F(Equa, SecondaryUnknownsOfTheSlotsAndTheirMarking) {
    // Three 2-dof elements on node 2, and an element with an empty slot.
    build(5, 2, {{"FB2S   2", {1, 2}}, {"FB2S   2", {2, 3}}, {"FB2S   2", {2, 4}}, {"FB2S   2", {5, 0}}});
    EXPECT_EQ(chdl.ndt, 8);
    EXPECT_EQ(values(equa_m::kdte, 8), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_EQ(values(equa_m::kdldc, 9), (std::vector<int32_t>{0, 2, 4, 6, 8, 10, 12, 14, 14}));
    EXPECT_EQ(chdl.nddt, 14);
    // Mode 2 with NDLT = 10: unknowns 3 (value 0) and 7 (2.5) prescribed.
    FArray<int32_t> flags(14);
    FArray<double> given(14);
    flags(3) = 1;
    flags(7) = 1;
    given(7) = 2.5;
    codl.ndlt = 10;
    calkeq(flags.view(), given.view(), model::vdimp.view(), equa_m::kdeq.view(), 2);
    EXPECT_EQ(equa_m::kdeq(3), -11);
    EXPECT_EQ(equa_m::kdeq(7), -12);
    EXPECT_EQ(values(equa_m::kdeq, 14), (std::vector<int32_t>{1, 2, -11, 3, 4, 5, -12, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(model::vdimp(11), 0.0);
    EXPECT_EQ(model::vdimp(12), 2.5);
    EXPECT_EQ(flags(1), 3);
    EXPECT_EQ(flags(2), 7);
    EXPECT_EQ(chaf.nclt, 2);
    EXPECT_EQ(chaf.nclz, 1);
    EXPECT_EQ(chaf.nclnz, 1);
    // Mode 1: the primal unknowns and record cond; 1e-10 counts as zero.
    FArray<int32_t> pflags(10);
    FArray<double> pvalues(10);
    pflags(4) = 1;
    pvalues(4) = 1e-10;
    pflags(9) = 1;
    pvalues(9) = -1.1e-10;
    calkeq(pflags.view(), pvalues.view(), model::vdimp.view(), model::kneq.view(), 1);
    EXPECT_EQ(model::kneq(4), -1);
    EXPECT_EQ(model::kneq(9), -2);
    EXPECT_EQ(model::kneq(10), 8);
    EXPECT_EQ(cond.nclt, 2);
    EXPECT_EQ(cond.nclz, 1);
    EXPECT_EQ(cond.nclnz, 1);
}

TEST_F(Equa, NumberingEdgeCases) {
    // No kernel point: no equation, every free unknown of a boundary
    // element gets 0.
    build(3, 2, {{"FB2S   2", {1, 2}}, {"FB2S   2", {2, 3}}});
    kernels({}, 2, 1, {{1}});
    confeq();
    EXPECT_EQ(reso.neq, 0);
    EXPECT_EQ(model::kld(1), 1);
    EXPECT_EQ(asse.nkg, 0);
    EXPECT_EQ(reso.hmax, 0);
    EXPECT_EQ(reso.hmean, 0);
    for (int32_t d = 1; d <= 6; ++d) EXPECT_EQ(model::kneq(d), 0);
    EXPECT_EQ(model::knemm(1), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(model::knemm(2), 0);

    // One kernel point at node 2 takes its primal unknowns; two at node 2
    // also its secondary unknowns, one equation for the two slots of an index.
    build(3, 2, {{"FB2S   2", {1, 2}}, {"FB2S   2", {2, 3}}});
    kernels({{{2}}}, 2, 1, {{1}});
    confeq();
    EXPECT_EQ(reso.neq, 2);
    EXPECT_EQ(values(model::kneq, 6), (std::vector<int32_t>{0, 0, 1, 2, 0, 0}));
    EXPECT_EQ(values(equa_m::kdeq, 8), (std::vector<int32_t>(8, 0)));
    build(3, 2, {{"FB2S   2", {1, 2}}, {"FB2S   2", {2, 3}}});
    kernels({{{2}}, {{2}}}, 2, 1, {{1}});
    confeq();
    EXPECT_EQ(reso.neq, 4);
    EXPECT_EQ(values(equa_m::kyeq, 4), (std::vector<int32_t>{1, 2, 3, 4}));
    // Slots of node 2: slot 2 (element 1) and slot 3 (element 2).
    EXPECT_EQ(values(equa_m::kdeq, 8), (std::vector<int32_t>{0, 0, 3, 4, 3, 4, 0, 0}));

    // A prescribed primal unknown leaves its index to the secondary ones;
    // prescribed markers are never changed.
    build(3, 2, {{"FB2S   2", {1, 2}}, {"FB2S   2", {2, 3}}});
    model::kneq(3) = -1;
    kernels({{{2}}}, 2, 1, {{1}});
    confeq();
    EXPECT_EQ(model::kneq(3), -1);
    EXPECT_EQ(model::kneq(4), 1);
    EXPECT_EQ(equa_m::kdeq(3), 2);
    EXPECT_EQ(equa_m::kdeq(5), 2);

    // A kernel point of one degree at a node of two: index 2 gets nothing.
    build(3, 2, {{"FB2S   2", {1, 2}}, {"FB2S   2", {2, 3}}});
    kernels({{{2}}}, 1, 1, {{1}});
    confeq();
    EXPECT_EQ(reso.neq, 1);
    EXPECT_EQ(model::kneq(3), 1);
    EXPECT_EQ(model::kneq(4), 0);

    // A node held only by finite elements gets no equation.
    build(3, 2, {{"MBQ4    ", {1, 2}, 1}, {"FB2S   2", {2, 3}, 2}});
    kernels({{{1}}, {{3}}}, 2, 1, {{2}});
    confeq();
    EXPECT_EQ(model::kneq(1), 0);
    EXPECT_EQ(model::kneq(5), 1);
    EXPECT_EQ(reso.neq, 2);
}

// Slots with more secondary unknowns than their node has primal ones (one
// primal unknown a node, two secondary unknowns a slot): the second
// secondary unknown of every slot is numbered too, never left holding the
// free marker that EQUA gave it (which the assembly would read as an
// equation number).  With kernel points of one degree it gets no equation;
// with kernel points of two degrees at the node, the first point's second
// degree (still free) takes it.
TEST_F(Equa, SecondaryUnknownsBeyondThePrimalCountAreNumbered) {
    build(3, 1, {{"FB2S   2", {1, 2}}, {"FB2S   2", {2, 3}}});
    ASSERT_EQ(chdl.nddt, 8);
    kernels({{{2}}, {{2}}}, 1, 1, {{1}});
    confeq();
    EXPECT_EQ(reso.neq, 2);
    // Slots 2 and 3 hold node 2: unknowns 3, 4 and 5, 6; the others have no
    // kernel point at their node.
    EXPECT_EQ(values(equa_m::kdeq, 8), (std::vector<int32_t>{0, 0, 2, 0, 2, 0, 0, 0}));
    build(3, 1, {{"FB2S   2", {1, 2}}, {"FB2S   2", {2, 3}}});
    kernels({{{2}}, {{2}}}, 2, 1, {{1}});
    confeq();
    EXPECT_EQ(reso.neq, 3);
    EXPECT_EQ(values(model::kneq, 3), (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(values(equa_m::kdeq, 8), (std::vector<int32_t>{0, 0, 2, 3, 2, 3, 0, 0}));
    EXPECT_EQ(values(equa_m::kyeq, 4), (std::vector<int32_t>{1, 3, 2, 0}));
}

// The Part's numbering and profile written as plain scans: every element
// for every degree of freedom, every kernel point for every element.
struct Reference {
    std::vector<int32_t> kneq, kdeq, kyeq, knemm;
    std::vector<int64_t> kld;
    int32_t neq = 0;
};

Reference plain_numbering() {
    Reference r;
    for (int64_t k = 1; k <= model::kneq.size(); ++k) r.kneq.push_back(model::kneq(k));
    for (int64_t k = 1; k <= equa_m::kdeq.size(); ++k) r.kdeq.push_back(equa_m::kdeq(k));
    r.kyeq.assign(static_cast<size_t>(nydl.ndyt) + 1, 0);
    const auto pass = [&](bool secondary) {
        std::vector<int32_t> &markers = secondary ? r.kdeq : r.kneq;
        for (int32_t n = 1; n <= codl.nnt; ++n)
            for (int32_t i = 1; i <= model::kdlnc(n + 1) - model::kdlnc(n); ++i) {
                std::vector<int32_t> cand;
                bool boundary = false;
                for (int32_t e = 1; e <= elem.nelt; ++e)
                    for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s) {
                        if (model::knte(s) != n) continue;
                        const int32_t v = secondary ? s : n;
                        const FArray<int32_t> &p = secondary ? equa_m::kdldc : model::kdlnc;
                        const int32_t c = p(v) + i;
                        if (c > p(v + 1) || markers[static_cast<size_t>(c - 1)] <= 0) continue;
                        if (model::ktype(e)[0] == 'F') boundary = true;
                        if (std::find(cand.begin(), cand.end(), c) == cand.end()) cand.push_back(c);
                    }
                if (cand.empty()) continue;
                int32_t number = 0;
                if (boundary)
                    for (int32_t m = 1; m <= noya.nyt; ++m) {
                        if (equa_m::knty(equa_m::kpnty(m)) != n) continue;
                        const int32_t d = equa_m::kdlyc(m) + i;
                        if (d > equa_m::kdlyc(m + 1) || r.kyeq[static_cast<size_t>(d)] > 0) continue;
                        number = ++r.neq;
                        r.kyeq[static_cast<size_t>(d)] = number;
                        break;
                    }
                for (int32_t c : cand) markers[static_cast<size_t>(c - 1)] = number;
            }
    };
    pass(false);
    pass(true);
    std::vector<int64_t> height(static_cast<size_t>(r.neq) + 2, 0);
    const int32_t big = std::numeric_limits<int32_t>::max();
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        std::vector<int32_t> l;
        for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s) {
            const int32_t n = model::knte(s);
            if (n == 0) continue;
            for (int32_t d = model::kdlnc(n) + 1; d <= model::kdlnc(n + 1); ++d) l.push_back(r.kneq[static_cast<size_t>(d - 1)]);
        }
        for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s)
            if (equa_m::kdte(s) != 0)
                for (int32_t d = equa_m::kdldc(s) + 1; d <= equa_m::kdldc(s + 1); ++d)
                    l.push_back(r.kdeq[static_cast<size_t>(d - 1)]);
        int32_t lo = big, hi = 0;
        for (int32_t c : l)
            if (c > 0) lo = std::min(lo, c), hi = std::max(hi, c);
        r.knemm.push_back(lo);
        r.knemm.push_back(hi);
        int32_t u = big;
        for (int32_t m = 1; m <= noya.nyt; ++m) {
            if (equa_m::kcgg((equa_m::kpgry(m) - 1) * elem.ngrpe + model::kpgre(e)) == 0) continue;
            for (int32_t d = equa_m::kdlyc(m) + 1; d <= equa_m::kdlyc(m + 1); ++d) {
                const int32_t row = r.kyeq[static_cast<size_t>(d)];
                if (row == 0) continue;
                height[static_cast<size_t>(row)] = std::max<int64_t>(height[static_cast<size_t>(row)], int64_t{row} - lo);
                u = std::min(u, row);
            }
        }
        for (int32_t c : l)
            if (c > 0) height[static_cast<size_t>(c)] = std::max<int64_t>(height[static_cast<size_t>(c)], int64_t{c} - u);
    }
    r.kld.push_back(1);
    for (int32_t j = 1; j <= r.neq; ++j) r.kld.push_back(r.kld.back() + height[static_cast<size_t>(j)]);
    r.kyeq.erase(r.kyeq.begin());
    return r;
}

TEST_F(Equa, IndexedNumberingEqualsThePlainScans) {
    // Two circles of 3-node elements (groups 1 and 2) sharing no node, a
    // finite-element patch on a third group, kernel points at the nodes and
    // doubled at every third one, prescribed unknowns here and there.
    for (int32_t size : {6, 17}) {
        std::vector<Element> elements;
        const int32_t ring = 2 * size;
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t k = 0; k < size; ++k) {
                const int32_t base = c * ring;
                elements.push_back({"FB3S   2",
                                    {base + 2 * k + 1, base + (2 * k + 2) % ring + 1, base + 2 * k + 2},
                                    c + 1});
            }
        elements.push_back({"MBT3    ", {1, 2, 2 * ring + 1}, 3});
        build(2 * ring + 1, 2, elements);
        for (int32_t d = 1; d <= codl.ndlt; d += 5) model::kneq(d) = -d;
        for (int32_t d = 2; d <= chdl.nddt; d += 7) equa_m::kdeq(d) = -d;
        std::vector<KernelPoint> points;
        for (int32_t n = 1; n <= 2 * ring; ++n) {
            const int32_t g = n <= ring ? 1 : 2;
            points.push_back({{n}, g});
            if (n % 3 == 0) points.push_back({{n, n % (2 * ring) + 1}, g});
        }
        kernels(points, 2, 2, {{1, 3}, {2}});
        const Reference want = plain_numbering();
        confeq();
        EXPECT_EQ(reso.neq, want.neq) << size;
        EXPECT_EQ(values(model::kneq, codl.ndlt), want.kneq) << size;
        EXPECT_EQ(values(equa_m::kdeq, chdl.nddt), want.kdeq) << size;
        EXPECT_EQ(values(equa_m::kyeq, nydl.ndyt), want.kyeq) << size;
        EXPECT_EQ(values(model::knemm, 2 * elem.nelt), want.knemm) << size;
        for (int32_t j = 1; j <= want.neq + 1; ++j) EXPECT_EQ(model::kld(j), want.kld[static_cast<size_t>(j - 1)]) << j;
        EXPECT_EQ(asse.nkg, want.kld.back() - 1);
        EXPECT_EQ(asse.ndle, 6);
        EXPECT_EQ(asse.nke, 36);
    }
}

TEST_F(Equa, EquationsBeyondOneHundredThousand) {
    // 1100 separate chains of 100 one-degree elements, each with its own
    // kernel group: 110000 equations, the last element's far above 100000.
    const int32_t chains = 1100, per = 100;
    std::vector<Element> elements;
    for (int32_t c = 0; c < chains; ++c)
        for (int32_t k = 0; k < per; ++k) {
            const int32_t first = c * (per + 1) + k + 1;
            elements.push_back({"FB2S   1", {first, first + 1}, c + 1});
        }
    const int32_t nnt = chains * (per + 1);
    build(nnt, 1, elements);
    std::vector<KernelPoint> points;
    std::vector<std::vector<int32_t>> connected;
    for (int32_t n = 1; n <= nnt; ++n) points.push_back({{n}, (n - 1) / (per + 1) + 1});
    for (int32_t c = 1; c <= chains; ++c) connected.push_back({c});
    kernels(points, 1, chains, connected);
    confeq();
    EXPECT_EQ(reso.neq, nnt);
    const int32_t last = elem.nelt;
    EXPECT_EQ(model::knemm(2 * last - 1), nnt - 1);
    EXPECT_EQ(model::knemm(2 * last), nnt);
    // Each chain's rows reach down to its first equation only.
    EXPECT_EQ(model::kld(nnt + 1) - model::kld(nnt), per);
    EXPECT_EQ(reso.hmax, per);
}

// NOYA's refusals of kernel data that the tables or the kernels cannot
// take, read from the data file on a small model.
class Noya : public Equa {
  protected:
    void model_of(const std::vector<Element> &elements, int32_t nnt, int32_t dofs, int32_t ndim) {
        build(nnt, dofs, elements);
        codl.ndim = ndim;
        codl.ndln = dofs;
        elem.ngrpe = 1;
        model::kprop.allocate(elem.ngrpe * elem.ncg);
        model::kprop(1) = ndim == 3 ? 2 : 1;
        model::kld.allocate(codl.ndlt + chdl.nddt + 1);
        daequa();
    }
    int run(const std::string &records) {
        data(records);
        return testing::exit_status_of([] { blnoya(); });
    }
};

TEST_F(Noya, ForcesThatDoNotFitAndKernelPointsOnQuadrilateralFaces) {
    // Four components per force: the force lines hold three.
    model_of({{"FB2S   4", {1, 2}}, {"FB2S   4", {2, 3}}}, 3, 4, 2);
    EXPECT_EQ(run("0 2\n0\n\ngroupe\n1\n1 1. 0. 0. 0.\n"), 1);
    EXPECT_NE(listing().find("plus de 3 composantes par force"), std::string::npos) << listing();
    // Forces beyond the group's real properties: 2 x 300 > 700 - 150.
    model_of({{"FB2S   2", {1, 2}}, {"FB2S   2", {2, 3}}}, 3, 2, 2);
    std::string forces = "300";
    for (int k = 0; k < 600; ++k) forces += " 1.";
    EXPECT_EQ(run("0 2\n0\n\ngroupe\n1\n" + forces + "\n"), 1);
    EXPECT_NE(listing().find("forces au-dela des proprietes du groupe"), std::string::npos) << listing();
    // A kernel point on a node of a Q4 face.
    model_of({{"FTQ4   3", {1, 2, 3, 4}}, {"FTT3   3", {2, 5, 3}}}, 5, 3, 3);
    EXPECT_EQ(run("0 2\n0\n\ngroupe\n1\n1 1. 0. 0.\n"), 1);
    EXPECT_NE(listing().find("Noyau 1 sur la face Q4 1"), std::string::npos) << listing();
    // On the triangle's own node 5 alone it is accepted; the forces keep
    // the three components of the kernel point's equations.
    EXPECT_EQ(run("0 2\n4\n1 2 3 4\ngroupe\n1\n1 1. 2. 3.\n"), -1) << listing();
    EXPECT_EQ(noya.nyt, 1);
    EXPECT_EQ(equa_m::knty(1), 5);
    EXPECT_EQ(nydl.ndyt, 3);
    EXPECT_EQ(equa_m::vprny(noya.noya6 + 3), 3.0);
}

} // namespace
} // namespace voran
