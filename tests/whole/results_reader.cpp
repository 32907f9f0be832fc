/*
 * Turns the listings and binary files that a run leaves into numbers a test can compare. The
 * listing readers look for fixed headings and pick the rows below them by word count and by
 * whether the words read as numbers; read_listing_cases cuts a listing into load cases and hands
 * line ranges to the table readers. The binary readers build big-endian words byte by byte, from
 * records of 1000 bytes or from records framed by their length. All of them work on strings held
 * in memory and share no state between calls.
 */
#include "results_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

namespace voran::whole {

namespace {

std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> words(const std::string &line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool to_int(const std::string &w, int &v) {
    char *end = nullptr;
    const long x = std::strtol(w.c_str(), &end, 10);
    if (end == w.c_str() || *end != '\0') return false;
    v = static_cast<int>(x);
    return true;
}

bool to_real(const std::string &w, double &v) {
    char *end = nullptr;
    v = std::strtod(w.c_str(), &end);
    return end != w.c_str() && *end == '\0';
}

bool blank(const std::string &line) { return line.find_first_not_of(' ') == std::string::npos; }

bool contains(const std::string &line, const char *text) { return line.find(text) != std::string::npos; }

// Rows "node v1 ... vn [node v1 ... vn]" of the displacement table.
void read_displacements(const std::vector<std::string> &lines, size_t from, size_t to, int per_node, ListingCase &c) {
    for (size_t i = from; i < to; ++i) {
        const auto w = words(lines[i]);
        if (w.empty()) continue;
        // A row is one or more groups of a node and its values: with two values per node, 3 or 6
        // words. A heading with as many words drops out below when its first word isn't a node
        // number.
        if (w.size() % static_cast<size_t>(per_node + 1) != 0) continue;
        std::map<int, std::vector<double>> row;
        bool ok = true;
        for (size_t k = 0; ok && k < w.size(); k += per_node + 1) {
            int node = 0;
            ok = to_int(w[k], node);
            std::vector<double> values(per_node);
            for (int j = 0; ok && j < per_node; ++j) ok = to_real(w[k + 1 + j], values[j]);
            if (ok) row[node] = values;
        }
        // The line is taken whole or not at all, and insert keeps what an earlier line gave for
        // the same node.
        if (ok) c.displacements.insert(row.begin(), row.end());
    }
}

// Stress rows after a "STRESS VALUES AT NODES" title: 2D lines hold the
// node, S1, S2, the angle and 4 components; 3D lines the node and 6
// components; plastic layouts add an indicator after the node.
std::map<int, std::vector<double>> read_stress_table(const std::vector<std::string> &lines, size_t &i, size_t to,
                                                     bool three_d, std::map<int, std::array<double, 3>> &principal) {
    // `i` belongs to the caller and is left on the line that ended the table, so that a following
    // stress title is seen again. Headings don't end the table before its first row of numbers.
    std::map<int, std::vector<double>> table;
    bool started = false;
    for (; i < to; ++i) {
        const auto w = words(lines[i]);
        int node = 0;
        if (w.empty() || !to_int(w[0], node)) {
            if (started && (contains(lines[i], "COMPLEMENTARY") || contains(lines[i], "REACTION") ||
                            contains(lines[i], "STRESS VALUES")))
                break;
            continue;
        }
        std::vector<double> v;
        bool ok = true;
        for (size_t k = 1; ok && k < w.size(); ++k) {
            double x = 0;
            ok = to_real(w[k], x);
            v.push_back(x);
        }
        if (!ok) continue;
        started = true;
        if (three_d) {
            if (v.size() == 6)
                table[node] = v;
            else if (v.size() == 7)
                table[node] = std::vector<double>(v.begin() + 1, v.end());
        } else {
            // An eighth value means that the indicator comes first and shifts the rest by one: the
            // principal values are then at 1 to 3 and the components at 4 to 7, instead of 0 to 2
            // and 3 to 6.
            const size_t k = v.size() == 8 ? 1 : 0;
            if (v.size() != 7 && v.size() != 8) continue;
            table[node] = {v[k + 3], v[k + 4], v[k + 5], v[k + 6]};
            principal[node] = {v[k], v[k + 1], v[k + 2]};
        }
    }
    return table;
}

// Reaction lines: "node [*] rank:value ..." with values written as
// "1:-4.074E-01" or "1: 3.956E+00".
void read_reactions(const std::vector<std::string> &lines, size_t from, size_t to, ListingCase &c) {
    int last_node = 0;
    for (size_t i = from; i < to; ++i) {
        const std::string &line = lines[i];
        if (line.find(':') == std::string::npos) continue;
        if (contains(line, "SUMS OF THE REACTIONS")) break;
        std::string text = line;
        // Separate each rank from its value.
        for (auto &ch : text)
            if (ch == ':') ch = ' ';
        auto w = words(text);
        if (w.empty()) continue;
        size_t k = 0;
        int node = 0;
        if (!to_int(w[0], node)) continue;
        // A line starting with a node number followed by rank/value pairs has
        // an odd word count (or a '*' mark); a continuation line has pairs only.
        bool has_node = (w.size() % 2 == 1) || (w.size() > 1 && w[1] == "*");
        // "12 1:-4.074E-01 2: 3.956E+00" gives 5 words, so 12 is the node and the pairs start at
        // index 1; after a mark they start at 2. Four words without a mark are two pairs for the
        // last node named.
        if (has_node) {
            last_node = node;
            k = (w.size() > 1 && w[1] == "*") ? 2 : 1;
        }
        for (; k + 1 < w.size(); k += 2) {
            int rank = 0;
            double value = 0;
            if (to_int(w[k], rank) && to_real(w[k + 1], value)) c.reactions[last_node].emplace_back(rank, value);
        }
    }
}

void read_sums(const std::vector<std::string> &lines, size_t from, size_t to, ListingCase &c) {
    for (size_t i = from; i < to; ++i) {
        const auto w = words(lines[i]);
        if (w.size() != 4) {
            // Headings above the first row are passed over; once a row is stored, a line that is
            // neither blank nor four words long ends the table.
            if (!c.reaction_sums.empty() && !blank(lines[i])) break;
            continue;
        }
        int comp = 0;
        std::array<double, 3> s{};
        if (!to_int(w[0], comp) || !to_real(w[1], s[0]) || !to_real(w[2], s[1]) || !to_real(w[3], s[2])) continue;
        c.reaction_sums.push_back(s);
    }
}

} // namespace

std::vector<std::array<double, 3>> last_reaction_sums(const std::string &listing) {
    const std::vector<std::string> lines = split_lines(listing);
    ListingCase c;
    for (size_t i = lines.size(); i-- > 0;)
        if (contains(lines[i], "SUMS OF THE REACTIONS")) {
            read_sums(lines, i + 1, lines.size(), c);
            break;
        }
    return c.reaction_sums;
}

std::vector<std::array<double, 2>> plane_node_displacements(const std::string &listing, int node) {
    std::vector<std::array<double, 2>> prints;
    std::istringstream in(listing);
    bool inside = false;
    for (std::string l; std::getline(in, l);) {
        if (l.find("PARAMETERS VALUES") != std::string::npos) {
            inside = true;
            continue;
        }
        if (!inside) continue;
        std::istringstream words(l);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        // A row holds a node and two values, once or twice. The first line with the wanted node
        // ends the search in this table, and so does a node that doesn't read as a number, since
        // stoi throws.
        if (w.size() != 3 && w.size() != 6) continue;
        try {
            for (size_t k = 0; k + 2 < w.size(); k += 3)
                if (std::stoi(w[k]) == node) {
                    prints.push_back({std::stod(w[k + 1]), std::stod(w[k + 2])});
                    inside = false;
                }
        } catch (...) {
            inside = false;
        }
    }
    return prints;
}

std::vector<NodeVector> read_total_load_vectors(const std::string &listing) {
    static const std::regex pair(R"(\s+(\d+)\s+(-?\d\.\d{5}E[+-]\d\d)\s+(-?\d\.\d{5}E[+-]\d\d))");
    static const std::regex row(R"(^(\s+\d+\s+-?\d\.\d{5}E[+-]\d\d\s+-?\d\.\d{5}E[+-]\d\d)+\s*$)");
    std::vector<NodeVector> vectors;
    std::istringstream in(listing);
    std::string line;
    bool inside = false, seen_row = false;
    while (std::getline(in, line)) {
        if (line.find("TOTAL LOAD VECTOR") != std::string::npos) {
            vectors.emplace_back();
            inside = true;
            seen_row = false;
            continue;
        }
        if (!inside) continue;
        // The whole line must fit the pattern before its groups are taken out. Lines between the
        // title and the first row are passed over, while the first misfit after a row ends the
        // vector.
        if (std::regex_match(line, row)) {
            seen_row = true;
            for (std::sregex_iterator it(line.begin(), line.end(), pair), end; it != end; ++it)
                vectors.back()[std::stoi((*it)[1])] = {std::stod((*it)[2]), std::stod((*it)[3])};
        } else if (seen_row) {
            inside = false;
        }
    }
    return vectors;
}

std::vector<ListingCase> read_listing_cases(const std::string &listing, int dofs_per_node) {
    const auto lines = split_lines(listing);
    std::vector<size_t> starts;
    for (size_t i = 0; i < lines.size(); ++i)
        if (contains(lines[i], "L O A D   C A S E   N U M B E R")) starts.push_back(i);
    std::vector<ListingCase> cases;
    for (size_t s = 0; s < starts.size(); ++s) {
        const size_t from = starts[s];
        const size_t to = s + 1 < starts.size() ? starts[s + 1] : lines.size();
        ListingCase c;
        {
            const auto w = words(lines[from]);
            int n = 0;
            if (!w.empty() && to_int(w.back(), n)) c.number = n;
        }
        // `to` stands for "not found", so the minimums and the `< to` tests below need no special
        // case for an absent table.
        size_t stress_at = to, reac_at = to, sums_at = to, disp_at = to;
        for (size_t i = from; i < to; ++i) {
            if (disp_at == to && (contains(lines[i], "DISPLACEMENTS AT NODES") || contains(lines[i], "POTENTIALS AT NODES")))
                disp_at = i;
            if (stress_at == to && contains(lines[i], "STRESS VALUES AT NODES")) stress_at = i;
            if (reac_at == to && contains(lines[i], "REACTION FORCES")) reac_at = i;
            if (sums_at == to && contains(lines[i], "SUMS OF THE REACTIONS")) sums_at = i;
        }
        const size_t disp_end = std::min({stress_at, reac_at, sums_at, to});
        // The end of the displacement table: the first element-group heading.
        size_t group_head = disp_end;
        for (size_t i = disp_at; i < disp_end; ++i)
            if (contains(lines[i], "COMPLEMENTARY RESULTS")) {
                group_head = i;
                break;
            }
        if (disp_at < to) read_displacements(lines, disp_at + 1, group_head, dofs_per_node, c);
        const size_t stress_end = std::min(reac_at, to);
        for (size_t i = stress_at; i < stress_end; ++i) {
            if (!contains(lines[i], "STRESS VALUES AT NODES")) continue;
            size_t j = i + 1;
            // The principal values get their entry first, as the reader fills it through a
            // reference. Both vectors stay in step, one entry per title; in three dimensions this
            // one stays empty.
            c.group_principal.emplace_back();
            c.group_stresses.push_back(
                read_stress_table(lines, j, stress_end, dofs_per_node == 3, c.group_principal.back()));
            // The loop's increment brings `i` back to the line where the reader stopped, which may
            // be the next title.
            i = j - 1;
        }
        if (reac_at < to) read_reactions(lines, reac_at + 1, std::min(sums_at, to), c);
        if (sums_at < to) read_sums(lines, sums_at + 1, to, c);
        cases.push_back(std::move(c));
    }
    return cases;
}

namespace {

constexpr size_t kRecord = 1000;

// Records count from 1 and words from 0: word 3 of record 2 starts at byte 1012. The record must
// lie within `bytes`.
uint32_t word_at(const std::string &bytes, size_t record, size_t w) {
    const size_t at = (record - 1) * kRecord + w * 4;
    uint32_t x = 0;
    for (size_t i = 0; i < 4; ++i) x = (x << 8) | static_cast<unsigned char>(bytes[at + i]);
    return x;
}

// A header fills one record: 100 integers in bytes 0 to 399, 100 reals in 400 to 799 and four
// texts of 50 bytes. A text of spaces alone becomes empty, since npos + 1 is 0.
Rsv4Header header_at(const std::string &bytes, size_t record) {
    Rsv4Header h;
    for (size_t i = 0; i < 100; ++i) {
        h.k[i] = static_cast<int32_t>(word_at(bytes, record, i));
        h.v[i] = std::bit_cast<float>(word_at(bytes, record, 100 + i));
    }
    for (size_t i = 0; i < 4; ++i) {
        std::string t = bytes.substr((record - 1) * kRecord + 800 + 50 * i, 50);
        t.erase(t.find_last_not_of(' ') + 1);
        h.c[i] = t;
    }
    return h;
}

} // namespace

// A group of 0 and an empty title match anything, and the first fitting block in file order wins.
// The pointer holds only as long as `blocks` isn't changed.
const Rsv4Block *Rsv4Set::find(const std::string &kind, int group, const std::string &title) const {
    for (const auto &b : blocks)
        if (b.kind() == kind && (group == 0 || b.group() == group) && (title.empty() || b.title() == title)) return &b;
    return nullptr;
}

Rsv4File read_rsv4(const std::string &bytes) {
    Rsv4File f;
    const size_t records = bytes.size() / kRecord;
    if (records < 1) return f;
    f.file = header_at(bytes, 1);
    if (f.file.ktab(1) != 1) return f;
    size_t r = 1 + static_cast<size_t>(std::max(1, f.file.ktab(3)));
    while (r <= records) {
        const Rsv4Header h = header_at(bytes, r);
        const int span = h.ktab(3);
        // The span counts the header and the data records behind it. One below 1 would keep the
        // loop on the same record, and one past the end would have values read outside `bytes`;
        // either ends the loop, and what was read before is kept.
        if (span < 1 || r + static_cast<size_t>(span) - 1 > records) break;
        if (h.ktab(1) == 2) {
            if (h.c[0] == "Characteristics" || h.c[0] == "Otherproperties")
                f.properties.push_back(h);
            else
                f.sets.push_back({h, {}});
        } else if (h.ktab(1) == 3) {
            Rsv4Block b{h, {}, {}};
            size_t first = r + 1;
            if (h.c[0] == "NodesByList") {
                const size_t m = static_cast<size_t>(std::max(0, h.ktab(5)));
                for (size_t i = 0; i < m; ++i)
                    b.nodes.push_back(static_cast<int32_t>(word_at(bytes, first + i / 250, i % 250)));
                // The node list takes whole records of 250 words, and one record even when it is
                // empty: 250 nodes fill one, 251 take two.
                first += m == 0 ? 1 : (m - 1) / 250 + 1;
            }
            // The values are read to the end of the last record, so the vector can be longer than
            // the data in it; users such as each_value must go by the counts in the header.
            for (size_t q = first; q < r + static_cast<size_t>(span); ++q)
                for (size_t w = 0; w < 250; ++w) b.values.push_back(std::bit_cast<float>(word_at(bytes, q, w)));
            // Blocks written straight after the file header (the initial
            // state of some modules) belong to no result set.
            (f.sets.empty() ? f.leading : f.sets.back().blocks).push_back(std::move(b));
        } else {
            break;
        }
        r += static_cast<size_t>(span);
    }
    f.ok = true;
    return f;
}

std::vector<std::string> records_of(const std::string &bytes) {
    std::vector<std::string> records;
    std::size_t p = 0;
    auto length = [&](std::size_t at) {
        uint32_t n = 0;
        for (int k = 0; k < 4; ++k) n = (n << 8) | static_cast<unsigned char>(bytes[at + k]);
        return static_cast<std::size_t>(n);
    };
    while (p + 8 <= bytes.size()) {
        const std::size_t n = length(p);
        // The 8 bytes are the length words before and after the data, as in Fortran's unformatted
        // sequential files. A record cut short ends the reading, and those before it are kept.
        if (p + 8 + n > bytes.size()) break;
        records.push_back(bytes.substr(p + 4, n));
        p += n + 8;
    }
    return records;
}

std::string restart_without_rule(const std::string &file) {
    auto word = [&](std::size_t at) {
        uint32_t w = 0;
        for (int k = 0; k < 4; ++k) w = w << 8 | static_cast<unsigned char>(file[at + k]);
        return w;
    };
    auto put = [](uint32_t w) {
        std::string s;
        for (int k = 24; k >= 0; k -= 8) s += static_cast<char>((w >> k) & 0xff);
        return s;
    };
    std::size_t at = 0;
    for (int r = 1; r <= 3; ++r) at += 8 + word(at);
    // After three records `at` stands on the length word of the fourth. Its first data word says
    // how many 8-byte values to keep: for 10, `kept` is 4 + 80 = 84 bytes. Whatever the record
    // holds behind them is cut off.
    const uint32_t jcoel = word(at + 4), kept = 4 + 8 * jcoel;
    // The shortened record needs its new length at both ends, while the rest of the file is found
    // with the old length, still read from `file`.
    return file.substr(0, at) + put(kept) + file.substr(at + 4, kept) + put(kept) + file.substr(at + 8 + word(at));
}

std::vector<double> reals_of(const std::string &record) {
    std::vector<double> v;
    for (std::size_t p = 0; p + 8 <= record.size(); p += 8) {
        uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) bits = (bits << 8) | static_cast<unsigned char>(record[p + k]);
        v.push_back(std::bit_cast<double>(bits));
    }
    return v;
}

std::vector<double> cho_nodal_vector(const std::string &bytes) {
    const auto records = records_of(bytes);
    return records.size() == 2 ? reals_of(records[1]) : std::vector<double>{};
}

std::vector<double> final_state_vector(const std::string &bytes) {
    const auto records = records_of(bytes);
    return records.size() == 1 ? reals_of(records[0]) : std::vector<double>{};
}

EigenmodeFile read_eigenmodes(const std::string &bytes) {
    EigenmodeFile f;
    std::size_t at = 0;
    std::vector<std::string> records;
    while (at + 4 <= bytes.size()) {
        uint32_t n = 0;
        for (int k = 0; k < 4; ++k) n = n << 8 | static_cast<unsigned char>(bytes[at + k]);
        // The bounds are tested first, as compare throws when its position is past the end. Unlike
        // records_of, this reader also wants the two length words to agree and notes a mismatch in
        // `framed`; the records before it are still used.
        if (at + 8 + n > bytes.size() || bytes.compare(at + 4 + n, 4, bytes, at, 4) != 0) {
            f.framed = false;
            break;
        }
        records.push_back(bytes.substr(at + 4, n));
        at += 8 + n;
    }
    if (records.size() < 2 || records[0].size() != 8 || records[1].size() != 4) return f;
    f.mass = reals_of(records[0])[0];
    f.nvalp = 0;
    for (int k = 0; k < 4; ++k) f.nvalp = f.nvalp << 8 | static_cast<unsigned char>(records[1][k]);
    // A mode takes three records; an incomplete group at the end is left out, so the number of
    // modes read can differ from the stored `nvalp`.
    for (std::size_t r = 2; r + 3 <= records.size(); r += 3) {
        f.lambda.push_back(reals_of(records[r])[0]);
        f.phi.push_back(reals_of(records[r + 1]));
        f.kphi.push_back(reals_of(records[r + 2]));
    }
    return f;
}

const Rsv4Block *stress_block(const Rsv4File &f, int ndim, int g) {
    if (!f.ok || f.sets.empty()) return nullptr;
    return f.sets.back().find("ElementsByGroup", g, ndim == 3 ? "3D Stress tensor" : "2D Stress tensor");
}

void each_value(const Rsv4Block &b, int ncomp, const std::function<void(int, double, int, int)> &f) {
    // The component varies fastest, then the point, then the element. With 4 points and 6
    // components, c = 3 at the third point of the second element is at (1 * 4 + 2) * 6 + 3 = 39.
    // `f` gets the component from 0 but the element and the point from 1.
    const int ne = b.count(), np = b.head.ktab(6);
    for (int e = 0; e < ne; ++e)
        for (int p = 0; p < np; ++p)
            for (int c = 0; c < ncomp; ++c)
                f(c, b.values[static_cast<size_t>((e * np + p) * ncomp + c)], e + 1, p + 1);
}

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

int printed_count(const std::string &listing, const std::string &label) {
    const std::size_t at = listing.find(label);
    if (at == std::string::npos) return -1;
    const std::string line = listing.substr(at, listing.find('\n', at) - at);
    // The number is read behind the last '=' of the line; stoi skips the spaces before it and
    // ignores text after it.
    return std::stoi(line.substr(line.rfind('=') + 1));
}

std::vector<int> summary_iterations(const std::string &listing) {
    std::vector<int> out;
    const size_t at = listing.rfind("SUMMARY OF CONVERGENCE");
    if (at == std::string::npos) return out;
    std::istringstream in(listing.substr(at));
    std::string line;
    while (std::getline(in, line)) {
        int incr = 0, niter = 0;
        // Two integers between marks make a row. A rule of dashes ends the table once a row is
        // stored; those above the first row are passed over.
        if (std::sscanf(line.c_str(), " ! %d ! %d !", &incr, &niter) == 2) out.push_back(niter);
        else if (!out.empty() && line.find("-----") != std::string::npos) break;
    }
    return out;
}

std::vector<std::map<int, std::vector<double>>> nodal_value_tables(const std::string &listing, int per_node) {
    std::vector<std::map<int, std::vector<double>>> out;
    const std::string heading = "PARAMETERS VALUES";
    // A heading of two columns names its values twice on its line: once a
    // line.
    for (size_t at = listing.find(heading); at != std::string::npos;
         at = listing.find(heading, listing.find('\n', at) == std::string::npos ? listing.size() : listing.find('\n', at))) {
        const size_t line_start = listing.rfind('\n', at) + 1;
        if (listing.compare(listing.find_first_not_of(' ', line_start), 4, "NODE") != 0) continue;
        std::istringstream in(listing.substr(line_start));
        std::string line;
        // The heading line and the three below it are thrown away, so the rows must start on the
        // fourth line under the heading. The first line that isn't made of groups of a node and
        // `per_node` numbers, a blank one included, ends the table.
        for (int k = 0; k < 4; ++k) std::getline(in, line);
        std::map<int, std::vector<double>> table;
        while (std::getline(in, line)) {
            std::istringstream w(line);
            std::vector<double> v;
            for (double x; w >> x;) v.push_back(x);
            if (v.empty() || v.size() % size_t(per_node + 1) != 0) break;
            for (size_t k = 0; k < v.size(); k += size_t(per_node + 1))
                table[int(v[k])] =
                    std::vector<double>(v.begin() + std::ptrdiff_t(k + 1), v.begin() + std::ptrdiff_t(k + 1 + per_node));
        }
        out.push_back(table);
    }
    return out;
}

} // namespace voran::whole
