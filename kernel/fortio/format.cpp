// The format engine: runs a parsed literal over the items of a write or the
// targets of a read.  The walk of the format (repeat counts, groups,
// reversion) is fmt::Cursor; the editing of one value is in format_edit.
#include "kernel/fortio/format.hpp"

#include "kernel/fortio/fatal.hpp"
#include "kernel/fortio/format_edit.hpp"
#include "kernel/fortio/format_parse.hpp"
#include "kernel/fortio/units.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace voran {

namespace {

using fmt::Node;
using fmt::Op;
using fmt::ParsedFormat;

// For a descriptor that does not suit its item or target, which is an error in the program and not
// in the data: it ends the run through fortio_fatal, whereas bad input comes back as a status.
[[noreturn]] void mismatch(const ParsedFormat &f, const Node &n, std::string_view what) {
    std::string msg = "format ";
    msg += f.literal;
    msg += ": descriptor ";
    msg += f.spelling(n);
    msg += ' ';
    msg += what;
    fortio_fatal(msg);
}

// Both sizes of a type share one name, since the descriptors accept either.
const char *item_kind_name(FItem::Kind k) {
    switch (k) {
    case FItem::Kind::I4:
    case FItem::Kind::I8: return "an integer";
    case FItem::Kind::R4:
    case FItem::Kind::R8: return "a real";
    case FItem::Kind::Text: return "a text";
    case FItem::Kind::Logical: return "a logical";
    }
    return "an item";
}

// The counterpart of item_kind_name for the targets of a read.
const char *ref_kind_name(FRef::Kind k) {
    switch (k) {
    case FRef::Kind::I4:
    case FRef::Kind::I8: return "an integer";
    case FRef::Kind::R4:
    case FRef::Kind::R8: return "a real";
    case FRef::Kind::Text: return "a text";
    case FRef::Kind::Logical: return "a logical";
    }
    return "a target";
}

// The record being written: text is placed at the current column, which
// tabs and X move freely; columns skipped and never written are blanks, and
// a skip at the end of the record adds nothing.
class RecordWriter {
  public:
    // Keeps a reference to the caller's records, which must outlive the writer.
    explicit RecordWriter(FormattedRecords &out) : out_(out) {}

    std::string field; // scratch for one edited field, reused

    // Overwrites what already stands at the column and extends the line with the rest: "xy" at
    // position 2 of "ABCDEF" gives "ABxyEF". If the column lies past the end, the gap is first
    // filled with blanks, so position 5 after "AB" gives three blanks and then the text.
    void put(std::string_view s) {
        if (pos_ > line_.size()) line_.resize(pos_, ' ');
        const std::size_t over = std::min(s.size(), line_.size() - pos_);
        line_.replace(pos_, over, s);
        pos_ += s.size();
    }
    // Only the position moves; the blanks appear when a later put needs them.
    void skip_right(std::size_t n) { pos_ += n; }
    // Stops at the first column; an unsigned subtraction below zero would wrap.
    void skip_left(std::size_t n) { pos_ = n > pos_ ? 0 : pos_ - n; }
    // Format columns count from 1 and pos_ from 0, so c must be at least 1.
    void column(std::size_t c) { pos_ = c - 1; }
    void end_record() {
        out_.lines.push_back(std::move(line_));
        // A moved-from string has no specified content, so it is cleared before the next record
        // uses it.
        line_.clear();
        pos_ = 0;
    }

  private:
    FormattedRecords &out_;
    std::string line_;
    std::size_t pos_ = 0;
};

// Appends the edited value to out and leaves the placing to the caller. The type of the item is
// checked against the descriptor first, and a mismatch ends the run instead of converting the
// value.
void write_item(const ParsedFormat &f, const Node &n, const FItem &it, int32_t scale, bool plus,
                std::string &out) {
    const bool is_int = it.kind == FItem::Kind::I4 || it.kind == FItem::Kind::I8;
    const bool is_real = it.kind == FItem::Kind::R4 || it.kind == FItem::Kind::R8;
    const auto wrong = [&]() {
        std::string what = "cannot write ";
        what += item_kind_name(it.kind);
        mismatch(f, n, what);
    };
    switch (n.op) {
    case Op::I:
        if (!is_int) wrong();
        fmt::edit_integer(out, it.i, n.w, n.d, plus);
        return;
    case Op::F:
        if (!is_real) wrong();
        fmt::edit_fixed(out, it.r, n.w, n.d, scale, plus);
        return;
    case Op::E:
    case Op::D:
        if (!is_real) wrong();
        if (!fmt::edit_exponent(out, it.r, n.w, n.d, n.e, scale, n.op == Op::E ? 'E' : 'D', plus))
            mismatch(f, n, "has a scale factor out of range");
        return;
    // G accepts every kind of item and follows its type. Reals are told apart by size, the editor
    // being given a flag for single precision.
    case Op::G:
        if (is_real) {
            if (!fmt::edit_general(out, it.r, n.w, n.d, n.e, scale, plus, it.kind == FItem::Kind::R4))
                mismatch(f, n, "has a scale factor or a precision out of range");
        } else if (is_int) {
            // The d of a G descriptor concerns reals, so -1 is passed in place of a minimum digit
            // count.
            fmt::edit_integer(out, it.i, n.w, -1, plus);
        } else if (it.kind == FItem::Kind::Text) {
            fmt::edit_text(out, it.s, n.w);
        } else {
            fmt::edit_logical(out, it.i != 0, n.w);
        }
        return;
    case Op::A:
        if (it.kind != FItem::Kind::Text) wrong();
        fmt::edit_text(out, it.s, n.w);
        return;
    case Op::L:
        if (it.kind != FItem::Kind::Logical) wrong();
        fmt::edit_logical(out, it.i != 0, n.w);
        return;
    // Reached by no data descriptor handled above; the caller sends only those that is_data
    // accepts.
    default:
        return;
    }
}

} // namespace

// Control descriptors act as they are met, and data descriptors each take the next item. Even an
// empty format with no items gives one record, and "(/)" gives two, because the record in progress
// is closed at the end in every case.
FormattedRecords format_records(std::string_view fmt_text, const FItems &items) {
    const ParsedFormat &f = fmt::parsed_format(fmt_text);
    FormattedRecords result;
    RecordWriter rec(result);
    fmt::Cursor cur(f);
    std::size_t next_item = 0;
    // Scale and sign mode are set outside the loop, so they stay in force over new records and
    // reversion until the format changes them.
    int32_t scale = 0;
    bool plus = false;
    bool dollar = false;
    for (;;) {
        const Node *n = nullptr;
        if (cur.next(n) == fmt::Cursor::Event::End) {
            // Items left over send the walk back for another pass: "(A)" with three texts writes
            // three records.
            if (next_item == items.size()) break;
            // Format reversion: a new record, from the last top-level group.
            if (!f.reversion_has_data) {
                // Going back to a part without a data descriptor would use up no item and add
                // records for ever.
                std::string msg = "format ";
                msg += f.literal;
                msg += ": no data edit descriptor for the items left at its end";
                fortio_fatal(msg);
            }
            rec.end_record();
            cur.revert();
            continue;
        }
        if (fmt::is_data(n->op)) {
            // Stops at the first descriptor without an item, after the literal text before it has
            // been written: "(A,' = ',A)" with one item still ends in " = ".
            if (next_item == items.size()) break;
            rec.field.clear();
            write_item(f, *n, items[next_item++], scale, plus, rec.field);
            rec.put(rec.field);
            continue;
        }
        switch (n->op) {
        case Op::Text: rec.put(n->text); break;
        case Op::X:
        case Op::TR: rec.skip_right(static_cast<std::size_t>(n->w)); break;
        case Op::TL: rec.skip_left(static_cast<std::size_t>(n->w)); break;
        case Op::T: rec.column(static_cast<std::size_t>(n->w)); break;
        case Op::Slash: rec.end_record(); break;
        case Op::Colon:
            // A colon ends the output early, so text behind it is left out when no items remain;
            // the goto leaves both the switch and the loop.
            if (next_item == items.size()) goto done;
            break;
        // Only noted here; it takes effect on the last record, wherever it stands in the format.
        case Op::Dollar: dollar = true; break;
        case Op::Scale: scale = n->w; break;
        case Op::SignPlus: plus = true; break;
        case Op::SignPlain: plus = false; break;
        default: break; // BN, BZ: input only
        }
    }
done:
    // Closes the record in progress, which is why a slash at the end of a format adds a blank
    // line.
    rec.end_record();
    result.open_end = dollar;
    return result;
}

// An F, E or D edit into `target`; under `finite_only` an infinity or a NaN
// is a bad value and the target keeps what it held.
template <class T>
int read_real_into(std::string_view field, int32_t d, int32_t k, bool bz, bool finite_only, T &target) {
    // Works on a copy so that a refused field leaves the target untouched.
    T v = target;
    const int status = fmt::read_real(field, d, k, bz, v);
    if (status == IO_OK && finite_only && !std::isfinite(v)) return IO_ERROR;
    if (status == IO_OK) target = v;
    return status;
}

// The first record is fetched before the format is looked at, so a read without targets still
// consumes one. On a failure the status is returned at once, and targets filled before it keep
// their new values.
int format_read(std::string_view fmt_text, const FRefs &targets,
                int (*next_record)(void *ctx, std::string &record), void *ctx, bool finite_only) {
    const ParsedFormat &f = fmt::parsed_format(fmt_text);
    std::string record;
    int status = next_record(ctx, record);
    if (status != IO_OK) return status;
    std::size_t pos = 0;
    fmt::Cursor cur(f);
    std::size_t next_target = 0;
    int32_t scale = 0;
    bool bz = false;
    std::string field;
    // The next w characters of the record, blank-padded past its end.
    const auto take = [&](std::size_t w) -> std::string_view {
        // A record "12" read with w = 5 gives "12" and three blanks, so short records do not fail
        // here. The view returned points into the shared field and lasts only until the next take.
        field.assign(w, ' ');
        if (pos < record.size()) {
            const std::size_t n = std::min(w, record.size() - pos);
            field.replace(0, n, record, pos, n);
        }
        pos += w;
        return field;
    };
    // What was left unread in the old record is dropped.
    const auto new_record = [&]() {
        pos = 0;
        return next_record(ctx, record);
    };
    for (;;) {
        const Node *n = nullptr;
        if (cur.next(n) == fmt::Cursor::Event::End) {
            if (next_target == targets.size()) return IO_OK;
            if (!f.reversion_has_data) {
                // Without a data descriptor, reversion would go on reading records and never fill
                // a target.
                std::string msg = "format ";
                msg += f.literal;
                msg += ": no data edit descriptor for the targets left at its end";
                fortio_fatal(msg);
            }
            if ((status = new_record()) != IO_OK) return status;
            cur.revert();
            continue;
        }
        if (fmt::is_data(n->op)) {
            // All targets are filled, so the rest of the format is not walked.
            if (next_target == targets.size()) return IO_OK;
            const FRef &t = targets[next_target++];
            const auto wrong = [&]() {
                std::string what = "cannot read ";
                what += ref_kind_name(t.kind);
                mismatch(f, *n, what);
            };
            Op op = n->op;
            if (op == Op::G) {
                // G reads as the descriptor of the target's type.
                switch (t.kind) {
                case FRef::Kind::I4:
                case FRef::Kind::I8: op = Op::I; break;
                case FRef::Kind::Text: op = Op::A; break;
                case FRef::Kind::Logical: op = Op::L; break;
                default: op = Op::F; break;
                }
            }
            switch (op) {
            case Op::I: {
                int64_t v = 0;
                const std::string_view s = take(static_cast<std::size_t>(n->w));
                if (t.kind == FRef::Kind::I4) {
                    // The bounds passed are those of the target's own type, which is what the
                    // narrowing cast below relies on.
                    status = fmt::read_integer(s, bz, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max(), v);
                    if (status == IO_OK) *static_cast<int32_t *>(t.p) = static_cast<int32_t>(v);
                } else if (t.kind == FRef::Kind::I8) {
                    status = fmt::read_integer(s, bz, std::numeric_limits<int64_t>::min(),
                                               std::numeric_limits<int64_t>::max(), v);
                    if (status == IO_OK) *static_cast<int64_t *>(t.p) = v;
                } else {
                    wrong();
                }
                break;
            }
            case Op::F:
            case Op::E:
            case Op::D: {
                // An absent d counts as 0. It matters only for a field without a decimal point:
                // "1234" reads as 12.34 with d = 2 and as 1234 with d = 0.
                const int32_t d = n->d < 0 ? 0 : n->d;
                if (t.kind == FRef::Kind::R8) {
                    status = read_real_into(take(static_cast<std::size_t>(n->w)), d, scale, bz, finite_only,
                                            *static_cast<double *>(t.p));
                } else if (t.kind == FRef::Kind::R4) {
                    status = read_real_into(take(static_cast<std::size_t>(n->w)), d, scale, bz, finite_only,
                                            *static_cast<float *>(t.p));
                } else {
                    wrong();
                }
                break;
            }
            case Op::A: {
                if (t.kind != FRef::Kind::Text) wrong();
                std::string &s = *static_cast<std::string *>(t.p);
                // The current size of the string is its declared length, so the caller must size
                // it beforehand; a bare A takes exactly that many characters.
                const std::size_t len = s.size();
                const std::size_t w = n->w < 0 ? len : static_cast<std::size_t>(n->w);
                const std::string_view v = take(w);
                // With a length of 4 and w = 6, "ABCDEF" leaves "CDEF"; with a length of 6 and w =
                // 4, "ABCD" is stored with two blanks after it. The length of the target never
                // changes.
                if (w >= len) {
                    s.assign(v.substr(w - len)); // the rightmost len characters
                } else {
                    s.assign(v);
                    s.append(len - w, ' ');
                }
                break;
            }
            case Op::L:
                if (t.kind != FRef::Kind::Logical) wrong();
                status = fmt::read_logical(take(static_cast<std::size_t>(n->w)), *static_cast<bool *>(t.p));
                break;
            default: break;
            }
            if (status != IO_OK) return status;
            continue;
        }
        switch (n->op) {
        // Literal text in an input format skips as many columns, without comparing them with the
        // record.
        case Op::Text: pos += n->text.size(); break;
        case Op::X:
        case Op::TR: pos += static_cast<std::size_t>(n->w); break;
        case Op::TL: pos = static_cast<std::size_t>(n->w) > pos ? 0 : pos - static_cast<std::size_t>(n->w); break;
        case Op::T: pos = static_cast<std::size_t>(n->w) - 1; break;
        case Op::Slash:
            // Acts even when all targets are filled, so "(I5/)" with one target reads two records
            // and can return the end-of-file status after the value is stored. A colon before the
            // slash avoids that second read.
            if ((status = new_record()) != IO_OK) return status;
            break;
        case Op::Colon:
            if (next_target == targets.size()) return IO_OK;
            break;
        case Op::Scale: scale = n->w; break;
        // Sets how blanks in the numeric fields that follow are taken; blanks count as null at the
        // start of each read.
        case Op::BlankNull: bz = false; break;
        case Op::BlankZero: bz = true; break;
        default: break;
        }
    }
}

// All records are built before the first is written, so a format error leaves no partial output on
// the unit. A failed write returns its status and skips the remaining records.
int fwrite_items(int unit, std::string_view fmt_text, const FItems &items) {
    const FormattedRecords recs = format_records(fmt_text, items);
    for (std::size_t i = 0; i < recs.lines.size(); ++i) {
        // Only the last record can stay open, and only when the format held a dollar.
        const bool advance = !(recs.open_end && i + 1 == recs.lines.size());
        const int status = io_write_line_or_stop(unit, recs.lines[i], advance);
        if (status != IO_OK) return status;
    }
    return IO_OK;
}

namespace {

// The context is the address of the unit number, which fread_refs keeps alive for the whole read.
int unit_record(void *ctx, std::string &record) { return io_read_line(*static_cast<int *>(ctx), record); }

struct TextSource {
    std::string_view text;
    bool used = false;
};

// The text counts as one single record: a slash or a reversion that asks for a second gets IO_EOF.
int text_record(void *ctx, std::string &record) {
    auto *src = static_cast<TextSource *>(ctx);
    if (src->used) return IO_EOF;
    src->used = true;
    record.assign(src->text);
    return IO_OK;
}

} // namespace

int fread_refs(int unit, std::string_view fmt_text, const FRefs &targets) {
    // Whether infinities and NaNs are refused depends on the unit and is asked once, before the
    // read begins.
    return format_read(fmt_text, targets, unit_record, &unit, io_refuses_non_finite_reals(unit));
}

int fread_text_refs(std::string_view text, std::string_view fmt_text, const FRefs &targets) {
    TextSource src{text};
    // Reading from a text passes false, so infinities and NaNs are not turned into errors here as
    // they may be for a unit.
    return format_read(fmt_text, targets, text_record, &src, false);
}

} // namespace voran
