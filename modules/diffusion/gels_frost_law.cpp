// The frost law of module GELS around its apparent heat capacity (capcal,
// with the diffusion laws): the conductivity of a node in its state, the
// node tables of the frost groups, the conversion of a step solution back
// to temperatures and the storage file of a run.
#include "modules/diffusion/gels.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran {

// Counts from the values already in ncp and searches icp up to them, so both must be zero on
// entry. A node met by elements of groups 2, 5 and 2 ends with ncp = 2 and the list 2, 5.
void calicp(FView<int32_t> knte, FView<int32_t> kpnte, const FArray<std::string> &ktype, FView<int32_t> kpgre,
            FArray2<int32_t> &icp, FView<int32_t> ncp, int32_t nnt) {
    const int64_t nelt = ktype.size();
    for (int32_t e = 1; e <= nelt; ++e) {
        const std::string &type = ktype(e);
        if (type.empty() || type[0] != 'D') continue;
        const int32_t h = kpgre(e);
        // The nodes of element e end just before kpnte(e + 1), so the pointer table needs one
        // entry more than there are elements.
        for (int32_t p = kpnte(e); p < kpnte(e + 1); ++p) {
            const int32_t i = knte(p);
            if (i < 1 || i > nnt) continue; // empty node slot
            bool listed = false;
            for (int32_t k = 1; k <= ncp(i) && !listed; ++k) listed = icp(i, k) == h;
            if (listed) continue;
            // The count is raised before the limit is tested, so a 51st group stops the run before
            // anything is written past the last column of icp.
            ncp(i) += 1;
            if (ncp(i) > kFrostGroupsPerNode) {
                for (int32_t unit : {esexe.listing_unit, eclav.screen})
                    fwrite(unit,
                           "(1X,I3,' --> noeud commun à plus de 50 groupes.',/,"
                           "5X,'--> demander un ICP plus grand dans BLGELS')",
                           i);
                stop_at_once({});
            }
            icp(i, ncp(i)) = h;
        }
    }
}

void refct(FView<int32_t> ncp, const FArray2<int32_t> &icp, FView<double> vprop, int32_t nprop, FView<double> ctref,
           int32_t nnt) {
    for (int32_t i = 1; i <= nnt; ++i) {
        double sum = 0.0;
        for (int32_t k = 1; k <= ncp(i); ++k) {
            // Words before the group's own: with nprop = 12, group 3 starts after word 24 and its
            // conductivities are words 27 and 28.
            const int64_t base = int64_t{icp(i, k) - 1} * nprop;
            sum += (vprop(base + 3) + vprop(base + 4)) / 2.0;
        }
        // Each group weighs the same, however many of its elements hold the node: group means of
        // 2.0 and 3.0 give 2.5.
        ctref(i) = ncp(i) > 0 ? sum / ncp(i) : 0.0;
    }
}

double node_conductivity(int32_t i, double v, double threshold, FView<int32_t> ncp, const FArray2<int32_t> &icp,
                         FView<double> vprop, int32_t nprop, FView<double> ctref) {
    // At a node shared by groups the mean serves both states, so v has no effect there. A node
    // with one group needs icp(i, 1) to be set.
    if (ncp(i) >= 2) return ctref(i);
    const int64_t base = int64_t{icp(i, 1) - 1} * nprop;
    // A value equal to the threshold counts as unfrozen.
    return v < threshold ? vprop(base + 4) : vprop(base + 3);
}

void chgvar(FView<double> vum, FView<int32_t> ncp, const FArray2<int32_t> &icp, FView<double> ctref,
            FView<double> vprop, int32_t nprop, FView<double> vscale, int32_t nnt) {
    const double tf = cphy.freezing;
    for (int32_t i = 1; i <= nnt; ++i) vscale(i) = node_conductivity(i, vum(i), tf, ncp, icp, vprop, nprop, ctref);
}

void gelini(double dt, FView<double> vscale, FView<double> vum, FView<double> vfg, FView<int32_t> kneq, int32_t nnt) {
    // Prescribed nodes keep the value gelimp has put in vfg, so gelimp must run first, and chgvar
    // too for vscale.
    for (int32_t i = 1; i <= nnt; ++i)
        if (kneq(i) > 0) vfg(i) = vum(i) * dt * vscale(i);
}

// Two conductivities are in play: vscale from the start of the step and lambda from the state just
// reached. With dt = 10, vscale = 2, x = -3 and a frozen conductivity of 2.5, the scaled value is
// -6 and T = -6 / 25 = -0.24.
bool calcig(double dt, FView<double> vprop, int32_t nprop, FView<double> ctref, FView<int32_t> ncp,
            const FArray2<int32_t> &icp, FView<double> vum, FView<double> vfg, FView<double> vscale, double &tmin,
            double &tmax, int32_t nnt) {
    // Takes node 1 as the first extreme, so the model must have at least one node.
    tmin = tmax = vum(1);
    for (int32_t i = 1; i <= nnt; ++i) {
        const double x = vfg(i);
        // The state of the solution is that of its sign (x has the sign of T).
        const double lambda = node_conductivity(i, x, 0.0, ncp, icp, vprop, nprop, ctref);
        const double scaled = x * vscale(i);
        // The scaled value stays in vfg because secon takes the conduction term of the next step
        // from it, and the storage file carries it to a restart.
        vfg(i) = scaled;
        vum(i) = scaled / (dt * lambda);
        tmin = std::min(tmin, vum(i));
        tmax = std::max(tmax, vum(i));
    }
    if (std::max(std::fabs(tmin), tmax) <= 273.16) return false;
    for (int32_t unit : {esexe.listing_unit, eclav.screen}) fwrite(unit, "(///,1X,'L''algorithme diverge.')");
    return true;
}

// ------------------------------------------------------------ storage file

void write_gels_storage(int32_t unit, const GelsState &s) {
    // The order and lengths here are those read_gels_storage expects, so the two must change
    // together.
    const int32_t nnt = codl.nnt, ndlt = codl.ndlt;
    io_rewind(unit);
    auto put = [&](const BigEndianWriter &w) {
        if (io_write_record(unit, w.bytes()) != IO_OK) gsterr("EXGELS", 9999, 1);
    };
    BigEndianWriter w;
    w.put_i4(s.last_step);
    put(w);
    w.clear();
    for (int32_t i = 1; i <= nnt; ++i) w.put_i4(s.kneq(i));
    put(w);
    // Same order as the targets of the reader; these four records have equal lengths, so a swap
    // would pass its length check.
    for (FView<double> v : {s.vum, s.vres, s.vtrav1, s.vfg}) {
        w.clear();
        for (int32_t i = 1; i <= ndlt; ++i) w.put_r8(v(i));
        put(w);
    }
}

namespace {

[[noreturn]] void incomplete_file(const std::string &name) {
    const std::string cut = (std::string(trim_right(name)) + std::string(16, ' ')).substr(0, 16);
    stop_at_once({" ", " Fichier \"" + cut + "\" inexistant ou incomplet", " "});
}

} // namespace

int32_t read_gels_storage(int32_t unit, const std::string &name, const GelsState &s) {
    const int32_t nnt = codl.nnt, ndlt = codl.ndlt;
    // For 100 nodes and 100 unknowns the lengths are 4, 400 and four times 800 bytes.
    const std::size_t sizes[6] = {4, std::size_t(nnt) * 4, std::size_t(ndlt) * 8, std::size_t(ndlt) * 8,
                                  std::size_t(ndlt) * 8, std::size_t(ndlt) * 8};
    std::vector<std::vector<unsigned char>> records(6);
    for (int r = 0; r < 6; ++r)
        if (io_read_record(unit, records[std::size_t(r)]) != IO_OK || records[std::size_t(r)].size() != sizes[r])
            incomplete_file(name);
    int32_t last_step = 0;
    BigEndianReader first(records[0]);
    first.get_i4(last_step);
    // Word 0 is unused, which keeps the node numbers as indices.
    std::vector<int32_t> kneq(std::size_t(nnt) + 1, 0);
    BigEndianReader numbering(records[1]);
    const int64_t prescribed_room = model::vdimp.size();
    for (int32_t i = 1; i <= nnt; ++i) {
        int32_t &q = kneq[std::size_t(i)];
        numbering.get_i4(q);
        // With 100 nodes and room for 8 prescribed values, 101 and -9 are refused while -8 passes.
        // The time loop later uses -kneq as a place in model::vdimp, so a number beyond its size
        // would write outside it.
        if (q > nnt || (q < 0 && -int64_t{q} > prescribed_room) || last_step < 0) incomplete_file(name);
    }
    // Every record is whole and fits: the state is taken only now.
    for (int32_t i = 1; i <= nnt; ++i) s.kneq(i) = kneq[std::size_t(i)];
    const FView<double> targets[4] = {s.vum, s.vres, s.vtrav1, s.vfg};
    for (int r = 0; r < 4; ++r) {
        // Records 0 and 1 hold the step number and the numbering, hence the shift of 2.
        BigEndianReader in(records[std::size_t(r) + 2], unit);
        for (int32_t i = 1; i <= ndlt; ++i) in.get_r8(targets[r](i));
    }
    return last_step;
}

} // namespace voran
