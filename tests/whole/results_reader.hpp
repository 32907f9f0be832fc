// Reads the results of a linear analysis back from a whole run: from the
// listing (English texts), per load case, the nodal solution, the averaged
// nodal stresses of every element group and the reactions with their sums,
// with the digits of the listing's formats (7 significant digits for the
// nodal solution, 5 for 2D stresses, 6 for 3D stresses and reaction sums,
// 4 for the reactions of each node); and the direct-access results file
// (.rsv4) walked header by header, with its 4-byte values.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {

struct ListingCase {
    int number = 0;
    // Node -> its degree-of-freedom values, in the node's order.
    std::map<int, std::vector<double>> displacements;
    // One table per printed element group, in printing order: node -> the
    // stress components as printed (2D: xx, yy, xy, zz, or rr, zz, rz, tt;
    // 3D: xx, yy, zz, xy, yz, xz).
    std::vector<std::map<int, std::vector<double>>> group_stresses;
    // 2D tables only, alongside: node -> S1, S2 and the angle OX-S1 in
    // degrees, as printed.
    std::vector<std::map<int, std::array<double, 3>>> group_principal;
    // Node -> (rank of the degree of freedom, reaction) as printed.
    std::map<int, std::vector<std::pair<int, double>>> reactions;
    // Per component: the sum of the negative values, of the positive ones,
    // and their total.
    std::vector<std::array<double, 3>> reaction_sums;
};

// The last table of reaction sums of a listing wherever it stands (modules
// that print it without load-case banners): per component R-, R+ and R.
std::vector<std::array<double, 3>> last_reaction_sums(const std::string &listing);

// The node-by-node tables of a plane model printed under every "TOTAL LOAD
// VECTOR" heading of module CHAR, in the order of the cases: node -> its two
// printed components.
using NodeVector = std::map<int, std::pair<double, double>>;
std::vector<NodeVector> read_total_load_vectors(const std::string &listing);

// The two displacement components of `node` in every nodal print of a plane
// listing (the tables under "PARAMETERS VALUES", two nodes a line), print
// by print.
std::vector<std::array<double, 2>> plane_node_displacements(const std::string &listing, int node);

// Splits the listing at its load-case banners and reads every case.
// `dofs_per_node` is the number of values printed per node in the
// displacement table (2 in 2D mechanics, 3 in 3D).
std::vector<ListingCase> read_listing_cases(const std::string &listing, int dofs_per_node);

// The direct-access results file (.rsv4): records of 1000 bytes, big-endian
// 4-byte integers and reals, headers chained by their record counts.

struct Rsv4Header {
    std::array<int, 100> k{};     // KTAB(1..100) at k[0..99]
    std::array<float, 100> v{};   // VTAB
    std::array<std::string, 4> c; // CTAB, trailing blanks removed
    int ktab(int i) const { return k[static_cast<size_t>(i - 1)]; }
};

struct Rsv4Block {
    Rsv4Header head;           // table header: kind in c[0], dataset title in c[1]
    std::vector<int> nodes;    // the node list of a "NodesByList" block
    std::vector<float> values; // every word of the data records (zero-padded to whole records)
    const std::string &kind() const { return head.c[0]; }
    const std::string &title() const { return head.c[1]; }
    int group() const { return head.ktab(4); }
    int count() const { return head.ktab(5); } // nodes or elements of the block
};

struct Rsv4Set {
    Rsv4Header head; // set type in c[0], number in KTAB(4)
    std::vector<Rsv4Block> blocks;
    const std::string &type() const { return head.c[0]; }
    int number() const { return head.ktab(4); }
    // The first block of this kind (and title, unless empty) for a group
    // (any group when 0); nullptr when there is none.
    const Rsv4Block *find(const std::string &kind, int group = 0, const std::string &title = "") const;
};

struct Rsv4File {
    Rsv4Header file; // KTAB(4..8): NDIM, NNT, NELT, NGRPE, NDLT; module keyword in c[1]
    std::vector<Rsv4Header> properties;
    std::vector<Rsv4Set> sets;
    std::vector<Rsv4Block> leading; // blocks before the first result set
    bool ok = false; // false when the file could not be walked from record 1
};

// Walks the header chain from record 1 to the last readable record.
Rsv4File read_rsv4(const std::string &bytes);

// The stress block of group g in the last set of a results file; nullptr
// when there is none.
const Rsv4Block *stress_block(const Rsv4File &f, int ndim, int g = 1);

// Every point value of an element block: f(component, value, element,
// point), the last three from 1.
void each_value(const Rsv4Block &b, int ncomp, const std::function<void(int, double, int, int)> &f);

// Sequential unformatted files: big-endian records, each framed by its
// length (4-byte big-endian) before and after.
std::vector<std::string> records_of(const std::string &bytes);
// A DUVU restart file as the versions before the rule of its element values
// was recorded wrote it: its fourth record cut after its JCOEL values.
std::string restart_without_rule(const std::string &file);
// The 8-byte big-endian reals of a record.
std::vector<double> reals_of(const std::string &record);
// The complete nodal vector of a CHO file (its second record), empty when
// the file does not hold two records.
std::vector<double> cho_nodal_vector(const std::string &bytes);

// The final-state file of option STK of the seepage modules (SURF, RARA):
// one sequential record of NDLT 8-byte reals (empty when it is not that).
std::vector<double> final_state_vector(const std::string &bytes);

// The eigenmode file of MODE: mass, NVALP, then per mode lambda, phi,
// (K - VD M) phi.
struct EigenmodeFile {
    double mass = 0.0;
    int nvalp = -1;
    std::vector<double> lambda;
    std::vector<std::vector<double>> phi, kphi;
    bool framed = true; // every record closed by its own length
};
EigenmodeFile read_eigenmodes(const std::string &bytes);

// Texts of a listing or a screen: the occurrences of `what` in `text`, and
// the count printed after the last '=' of the line that starts with
// `label` (-1 when there is none).
// The iterations of every increment in the convergence summary of DUVU.
std::vector<int> summary_iterations(const std::string &listing);
// Every table of nodal values of the listing (a heading "NODE ...
// PARAMETERS VALUES", one an increment or a load case), in order: node ->
// its per_node values, one node or more a line.
std::vector<std::map<int, std::vector<double>>> nodal_value_tables(const std::string &listing, int per_node);

int count(const std::string &text, const std::string &what);
int printed_count(const std::string &listing, const std::string &label);

} // namespace voran::whole
