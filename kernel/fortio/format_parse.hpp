// The parsed form of a format literal and the cursor that walks it.
//
// A literal is parsed once into a flat list of nodes: its outer parentheses
// and every repeat group become a GroupBegin/GroupEnd pair that point at
// each other, every other descriptor is one node with its repeat count.
// Parsed literals are cached by their text for the life of the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace voran::fmt {

enum class Op : uint8_t {
    GroupBegin,
    GroupEnd,
    // Data edit descriptors.
    I,
    F,
    E,
    D,
    G,
    A,
    L,
    // Control and text.
    Text,       // quoted text or nH Hollerith
    X,          // nX: same as TRn
    T,          // Tn: to column n
    TL,         // TLn
    TR,         // TRn
    Slash,      // end of record
    Colon,      // stop when no item is left
    Dollar,     // leave the last record open
    Scale,      // kP
    SignPlus,   // SP
    SignPlain,  // S, SS
    BlankNull,  // BN
    BlankZero   // BZ
};

inline bool is_data(Op op) { return op >= Op::I && op <= Op::L; }

struct Node {
    Op op = Op::Text;
    int32_t repeat = 1; // repeat count of a group, a data descriptor or '/'
    int32_t w = -1;     // width, the n of X/T/TL/TR, the k of kP; -1 when absent
    int32_t d = -1;     // d of F/E/D/G, m of Iw.m; -1 when absent
    int32_t e = -1;     // exponent digits of Ew.dEe / Gw.dEe; -1 when absent
    int32_t match = 0;  // GroupBegin <-> GroupEnd index
    uint32_t src_begin = 0, src_end = 0; // the descriptor's spelling in the literal
    std::string text;   // the characters of a Text node
};

struct ParsedFormat {
    std::string literal;
    std::vector<Node> nodes;      // nodes.front() and nodes.back() are the outer parentheses
    int32_t reversion = 1;        // where format reversion restarts
    bool has_data = false;        // the format holds a data edit descriptor
    bool reversion_has_data = false; // ... from the reversion point on
    int32_t max_depth = 1;        // deepest nesting of groups, outer parentheses included

    // The descriptor as written (blanks removed), for messages.
    std::string spelling(const Node &n) const;
};

// The parsed literal, from the cache or parsed now.  A malformed literal ends
// through fortio_fatal.
const ParsedFormat &parsed_format(std::string_view literal);

// Walks a parsed format: repeat counts, groups and reversion.
class Cursor {
  public:
    enum class Event { Node, End };
    static constexpr int kMaxDepth = 64;

    explicit Cursor(const ParsedFormat &f) : f_(f) {
        stack_[0] = {0, 1};
        depth_ = 1;
    }
    // The next descriptor to process (never a group node), or End at the
    // final right parenthesis.
    Event next(const Node *&node);
    // Restarts at the reversion point (after End, when items remain).
    void revert();

  private:
    struct Frame {
        int32_t begin;
        int32_t left;
    };
    const ParsedFormat &f_;
    int32_t pc_ = 1;
    int32_t rep_left_ = 0; // repeats of nodes[pc_] still to give, 0 when not started
    Frame stack_[kMaxDepth];
    int depth_ = 0;
};

} // namespace voran::fmt
