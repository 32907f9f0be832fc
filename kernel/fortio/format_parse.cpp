/*
 * Turns a format literal into a flat vector of nodes and then walks that vector for the statement
 * that uses it. parsed_format looks the literal up in a shared cache and runs the
 * recursive-descent Parser only on a miss, so a literal is checked in full before its first use.
 * Groups are not a tree: a begin node and an end node bracket their contents, and the Cursor
 * replays the contents by jumping back to the begin. The Cursor keeps its own position, stack and
 * counts, so the cached nodes are not modified while a format is being used.
 */
#include "kernel/fortio/format_parse.hpp"
#include "kernel/fortio/units.hpp"

#include "kernel/fortio/fatal.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>

namespace voran::fmt {

namespace {

// Numbers in a literal: repeat counts, widths, digits.  Anything larger is
// taken for a typing error.
constexpr int32_t kMaxNumber = 99999;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Works by index into the literal, with pos_ as the only read position. Most scanning goes through
// peek, which skips blanks first, so blanks do not separate anything: "I5 3X" is read as I53
// followed by X. Quoted and Hollerith texts bypass peek because their blanks count.
class Parser {
  public:
    explicit Parser(std::string_view s) : s_(s) {}

    ParsedFormat parse() {
        ParsedFormat f;
        f.literal = std::string(s_);
        out_ = &f;
        skip_blanks();
        if (peek() != '(') fail("the format does not begin with '('");
        start_ = pos_;
        ++pos_;
        int32_t outer = add(Op::GroupBegin);
        out_->nodes[outer].src_begin = static_cast<uint32_t>(start_);
        parse_list(1);
        // parse_list stops at the outer ')'.
        ++pos_;
        int32_t end = add(Op::GroupEnd);
        link(outer, end);
        skip_blanks();
        if (pos_ < s_.size()) fail("text after the closing parenthesis");
        // Reversion restarts at the last group directly inside the outer parentheses, or at node
        // 1, the first after the outer begin. In "(I3,2(F5.1),A)" the nodes are outer begin, I,
        // begin, F, end, A, outer end, so reversion is 2. reversion_has_data then records whether
        // a rerun from there meets a data descriptor at all, which can be false although has_data
        // is true, as in "(I3,(1X))".
        f.reversion = last_top_group_ >= 0 ? last_top_group_ : 1;
        for (std::size_t i = 0; i < f.nodes.size(); ++i) {
            if (!is_data(f.nodes[i].op)) continue;
            f.has_data = true;
            if (static_cast<int32_t>(i) >= f.reversion) f.reversion_has_data = true;
        }
        return f;
    }

  private:
    std::string_view s_;
    std::size_t pos_ = 0;
    std::size_t start_ = 0; // start of the descriptor being parsed
    ParsedFormat *out_ = nullptr;
    // Index of the begin node of the group closed last at depth 1; -1 while there is none.
    int32_t last_top_group_ = -1;

    // The column is 1-based and is where scanning stopped, which may be just after the faulty
    // part: a zero repeat count is reported at the descriptor behind it.
    [[noreturn]] void fail(std::string_view why) const {
        std::string msg = "malformed format ";
        msg += s_;
        msg += ": ";
        msg += why;
        msg += " (column ";
        msg += std::to_string(std::min(pos_, s_.size()) + 1);
        msg += ")";
        fortio_fatal(msg);
    }

    void skip_blanks() {
        while (pos_ < s_.size() && is_blank(s_[pos_])) ++pos_;
    }
    // The next significant character, 0 at the end.
    char peek() {
        skip_blanks();
        return pos_ < s_.size() ? s_[pos_] : '\0';
    }
    char peek_upper() { return upper(peek()); }

    // Digits, blanks between them ignored as Fortran ignores blanks in a
    // format; -1 when no digit stands here.
    int32_t number() {
        if (!is_digit(peek())) return -1;
        int32_t n = 0;
        while (is_digit(peek())) {
            n = n * 10 + (s_[pos_] - '0');
            // Checked at every digit, so n is at most 99999 before the next multiplication and
            // cannot overflow.
            if (n > kMaxNumber) fail("number too large");
            ++pos_;
        }
        return n;
    }

    int32_t add(Op op) {
        Node n;
        n.op = op;
        n.src_begin = static_cast<uint32_t>(start_);
        out_->nodes.push_back(std::move(n));
        return static_cast<int32_t>(out_->nodes.size() - 1);
    }
    void finish(int32_t i) { out_->nodes[i].src_end = static_cast<uint32_t>(pos_); }
    // Call with pos_ already past the ')', because the source range of the end node is closed here
    // too.
    void link(int32_t b, int32_t e) {
        out_->nodes[b].match = e;
        out_->nodes[e].match = b;
        finish(e);
    }

    // The list inside a pair of parentheses, up to (not past) its ')'.
    void parse_list(int depth) {
        if (depth > out_->max_depth) out_->max_depth = depth;
        // Cursor::next pushes a frame for each group without a bounds check and relies on this
        // limit.
        if (depth >= Cursor::kMaxDepth) fail("groups nested too deeply");
        bool after_item = false; // a comma may follow an item only
        for (;;) {
            char c = peek();
            if (c == '\0') fail("missing ')'");
            if (c == ')') return;
            if (c == ',') {
                if (!after_item) fail("unexpected ','");
                ++pos_;
                after_item = false;
                continue;
            }
            // Commas between items are optional, which lets "1PE12.4" parse as a scale factor
            // followed by E12.4. Two commas in a row or one right after '(' are refused; one right
            // before ')' is accepted.
            parse_item(depth);
            after_item = true;
        }
    }

    void parse_item(int depth) {
        // Taken before the number, so that the source range of "3F5.1" includes its repeat count.
        start_ = pos_;
        // Optional sign and number: a scale factor, a repeat count, a count
        // of X or the length of a Hollerith text.
        int sign = 0;
        char c = peek();
        if (c == '+' || c == '-') {
            sign = c == '-' ? -1 : 1;
            ++pos_;
            if (!is_digit(peek())) fail("a sign must be followed by a scale factor");
        }
        int32_t n = number();
        c = peek_upper();
        if (sign != 0 && c != 'P') fail("a signed number must be a scale factor (kP)");
        switch (c) {
        case 'P': {
            if (n < 0) fail("P needs a scale factor before it");
            ++pos_;
            int32_t i = add(Op::Scale);
            out_->nodes[i].w = sign < 0 ? -n : n;
            finish(i);
            return;
        }
        case '(': {
            if (n == 0) fail("zero repeat count");
            ++pos_;
            // Held as an index, not a reference: parse_list appends nodes and may reallocate the
            // vector.
            int32_t b = add(Op::GroupBegin);
            out_->nodes[b].repeat = n < 0 ? 1 : n;
            parse_list(depth + 1);
            ++pos_;
            int32_t e = add(Op::GroupEnd);
            link(b, e);
            if (depth == 1) last_top_group_ = b;
            return;
        }
        case '\'':
        case '"':
            if (n >= 0) fail("a quoted text takes no repeat count");
            quoted(s_[pos_]);
            return;
        case 'H':
            if (n <= 0) fail("H needs the length of its text before it");
            hollerith(n);
            return;
        case 'X': {
            ++pos_;
            int32_t i = add(Op::X);
            // For X, as for P and the tabs, w holds the count and repeat is left alone, so "5X" is
            // one node with w = 5 and not five nodes.
            out_->nodes[i].w = n < 0 ? 1 : n;
            finish(i);
            return;
        }
        case '/': {
            if (n == 0) fail("zero repeat count");
            ++pos_;
            int32_t i = add(Op::Slash);
            out_->nodes[i].repeat = n < 0 ? 1 : n;
            finish(i);
            return;
        }
        case ':':
        case '$':
        case '\\': {
            if (n >= 0) fail("this descriptor takes no number");
            ++pos_;
            finish(add(c == ':' ? Op::Colon : Op::Dollar));
            return;
        }
        default:
            break;
        }
        // Reached when the literal ends after a number, as in "(3"; parse_list has only ruled out
        // an end before the item.
        if (c == '\0') fail("missing ')'");
        if (n == 0) fail("zero repeat count");
        ++pos_;
        switch (c) {
        case 'T': tab(n); return;
        case 'S': {
            if (n >= 0) fail("this descriptor takes no number");
            Op op = Op::SignPlain;
            char c2 = peek_upper();
            if (c2 == 'P') {
                op = Op::SignPlus;
                ++pos_;
            } else if (c2 == 'S') {
                ++pos_;
            }
            finish(add(op));
            return;
        }
        case 'B': {
            if (n >= 0) fail("this descriptor takes no number");
            char c2 = peek_upper();
            if (c2 != 'N' && c2 != 'Z') fail("BN or BZ expected");
            ++pos_;
            finish(add(c2 == 'N' ? Op::BlankNull : Op::BlankZero));
            return;
        }
        case 'I': data(Op::I, n); return;
        case 'F': data(Op::F, n); return;
        case 'E': data(Op::E, n); return;
        case 'D': data(Op::D, n); return;
        case 'G': data(Op::G, n); return;
        case 'A': data(Op::A, n); return;
        case 'L': data(Op::L, n); return;
        // Steps back so that the reported column is that of the unknown letter.
        default: --pos_; fail("unknown edit descriptor");
        }
    }

    // Only the quote character that opened the text can close it; the other kind is ordinary text.
    void quoted(char q) {
        ++pos_;
        int32_t i = add(Op::Text);
        std::string text;
        for (;;) {
            if (pos_ >= s_.size()) fail("unterminated text");
            char c = s_[pos_++];
            if (c == q) {
                if (pos_ < s_.size() && s_[pos_] == q) {
                    text += q; // a doubled quote stands for one
                    ++pos_;
                    continue;
                }
                break;
            }
            text += c;
        }
        out_->nodes[i].text = std::move(text);
        finish(i);
    }

    // Takes exactly n raw characters, so quotes, commas and parentheses among them have no
    // meaning: "3Ha)b" is the text "a)b".
    void hollerith(int32_t n) {
        ++pos_; // the H
        if (s_.size() - pos_ < static_cast<std::size_t>(n)) fail("Hollerith text runs past the end");
        int32_t i = add(Op::Text);
        out_->nodes[i].text = std::string(s_.substr(pos_, n));
        pos_ += n;
        finish(i);
    }

    void tab(int32_t n) {
        if (n >= 0) fail("a tab takes no repeat count");
        Op op = Op::T;
        char c2 = peek_upper();
        if (c2 == 'L' || c2 == 'R') {
            op = c2 == 'L' ? Op::TL : Op::TR;
            ++pos_;
        }
        int32_t k = number();
        // Column 0 does not exist, but TL0 and TR0 are accepted as moves by nothing.
        if (k < 0 || (op == Op::T && k == 0)) fail("a tab needs a positive column or count");
        int32_t i = add(op);
        out_->nodes[i].w = k;
        finish(i);
    }

    void data(Op op, int32_t repeat) {
        int32_t i = add(op);
        // This reference stays valid because nothing below adds a node.
        Node &nd = out_->nodes[i];
        nd.repeat = repeat < 0 ? 1 : repeat;
        nd.w = number();
        if (nd.w < 0 && op != Op::A) fail("width required");
        if (nd.w == 0 && op != Op::I && op != Op::F) fail("positive width required");
        if (peek() == '.') {
            if (op == Op::A || op == Op::L) fail("unexpected '.'");
            ++pos_;
            nd.d = number();
            if (nd.d < 0) fail("digits required after '.'");
        } else if (op == Op::F || op == Op::E || op == Op::D || op == Op::G) {
            fail("period required");
        }
        // I3.5 is refused, while I0.5 passes because width 0 sets no limit.
        if (op == Op::I && nd.d > nd.w && nd.w > 0) fail("minimum digits exceed the field width");
        // An E directly after the digits belongs to this descriptor: "E14.6E3" gives w = 14, d =
        // 6, e = 3. Two E descriptors in a row therefore need a comma, since "E12.4E12.4" would
        // take e = 12 and then fail at ".4". F does not look for an E, so "F5.1E12.4" is two
        // items.
        if ((op == Op::E || op == Op::D || op == Op::G) && peek_upper() == 'E') {
            ++pos_;
            nd.e = number();
            if (nd.e <= 0) fail("positive exponent width required");
        }
        finish(i);
    }
};

// The is_transparent tags here and in Equal let the cache be searched with a string_view, without
// building a std::string for each lookup.
struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct Equal {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

} // namespace

// Number scanning can run over blanks behind a descriptor, so a source range may end in some.
// Blanks are dropped, "I 5 " giving "I5", except in texts, where they are content.
std::string ParsedFormat::spelling(const Node &n) const {
    std::string s;
    for (uint32_t i = n.src_begin; i < n.src_end && i < literal.size(); ++i)
        if (!is_blank(literal[i]) || n.op == Op::Text) s += literal[i];
    return s;
}

const ParsedFormat &parsed_format(std::string_view literal) {
    // Never freed: a literal parsed once serves every later statement.  The
    // cache is shared: a thread barred from the units is barred from it too.
    if (io_refused_on_this_thread()) throw IoRefusedOnThisThread{};
    // The map holds pointers so that references already handed out survive a rehash. The key is
    // the exact spelling: literals that differ only in blanks get separate entries.
    static std::unordered_map<std::string, std::unique_ptr<ParsedFormat>, Hash, Equal> cache;
    auto it = cache.find(literal);
    if (it != cache.end()) return *it->second;
    auto parsed = std::make_unique<ParsedFormat>(Parser(literal).parse());
    // Taken before the move below, which leaves parsed empty.
    const ParsedFormat &ref = *parsed;
    cache.emplace(std::string(literal), std::move(parsed));
    return ref;
}

// Runs through group nodes internally and returns only descriptors, one per call. At the outer ')'
// it returns End without moving or setting node, so further calls give End again until revert.
Cursor::Event Cursor::next(const Node *&node) {
    const auto &nodes = f_.nodes;
    for (;;) {
        const Node &n = nodes[pc_];
        switch (n.op) {
        case Op::GroupBegin:
            stack_[depth_++] = {pc_, n.repeat};
            ++pc_;
            continue;
        case Op::GroupEnd: {
            if (depth_ == 1) return Event::End; // the outer ')'
            Frame &top = stack_[depth_ - 1];
            // left counts the current pass too: for 2(...) the first end takes it from 2 to 1 and
            // jumps back, the second takes it to 0 and leaves the group.
            if (--top.left > 0) {
                pc_ = top.begin + 1;
            } else {
                --depth_;
                ++pc_;
            }
            continue;
        }
        default:
            break;
        }
        if (n.repeat > 1) {
            // Zero means that no repeat is under way. For 3I5 the count goes 3 to 2, 2 to 1, 1 to
            // 0 over three calls, each returning the same node, and pc_ moves on only with the
            // third.
            if (rep_left_ == 0) rep_left_ = n.repeat;
            if (--rep_left_ == 0) ++pc_;
        } else {
            ++pc_;
        }
        node = &n;
        return Event::Node;
    }
}

void Cursor::revert() {
    // Only the outer group remains open, because its begin node is not passed again. If the
    // reversion point is a group, its begin node is executed anew, so its repeat count applies in
    // full once more.
    depth_ = 1;
    rep_left_ = 0;
    pc_ = f_.reversion;
}

} // namespace voran::fmt
