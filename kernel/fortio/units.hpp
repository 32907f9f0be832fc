// The file layer: numbered units and the three kinds of file the program
// uses.  Dependency-free (shared with tabout).
//
//  - formatted sequential: text lines ended by '\n', with rewind, backspace
//    and non-advancing writes; the first write after an open, a rewind, a
//    read or a backspace makes the record written the last one of the file
//    (the file is cut there), so a file opened with IoStatus::Unknown keeps
//    its old contents until something is written;
//  - unformatted sequential: big-endian records, each framed by its length in
//    bytes as a 4-byte big-endian integer before and after the data (a record
//    "COOR" is the 12 bytes 00 00 00 04 43 4F 4F 52 00 00 00 04), with rewind
//    and backspace and the same cutting rule;
//  - direct access: fixed-length records, no framing; record n (from 1)
//    starts at byte (n - 1) * recl; a short record is padded with zero bytes.
//
// Writes are buffered (flushed when the buffer fills, on io_flush, on a
// positioning call and at close); direct-access records are positioned
// transfers.  Scratch files are created in the current directory (the
// study's: work files can be huge) and unlinked at once.
//
// Units 0, 5 and 6 are standard error, the keyboard and the screen; tests
// may replace their streams.  Every other unit number is a file opened with
// io_open.  Status codes follow the usual iostat convention: 0 success,
// -1 end of file, a positive number for an error.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace voran {

constexpr int IO_OK = 0;
constexpr int IO_EOF = -1;
constexpr int IO_ERROR = 1;        // any failure of the operating system or a bad request
constexpr int IO_NOT_OPEN = 2;     // the unit names no open file
constexpr int IO_BAD_RECORD = 3;   // a malformed unformatted record or record number

enum class IoAccess { Sequential, Direct, Append };
enum class IoForm { Formatted, Unformatted };
enum class IoStatus {
    Unknown, // open the file, creating it when missing (positioned at its start)
    Old,     // the file must exist
    Replace, // create the file, truncating an existing one
    Scratch  // an unnamed file, gone when closed
};

// A thread that computes on behalf of the calling thread (the element
// matrices of the assembly) must leave every unit alone: while the flag is
// set on a thread, any unit operation there (and the format engine, whose
// cache of parsed formats is shared) throws IoRefusedOnThisThread before
// touching anything, so that a stop raised on such a thread neither
// prints nor writes; the caller redoes the work on its own thread, where
// the stop happens as it would have.
struct IoRefusedOnThisThread {};
void io_refuse_on_this_thread(bool refuse);
bool io_refused_on_this_thread();

struct IoOpenSpec {
    std::string name; // ignored for Scratch
    IoAccess access = IoAccess::Sequential;
    IoForm form = IoForm::Formatted;
    IoStatus status = IoStatus::Unknown;
    // Direct access: the record length in bytes (required).  Sequential
    // unformatted: when positive, the longest record allowed (a longer write
    // fails); 0 for no limit.
    int64_t recl = 0;
};

// Opening and closing.  io_open fails (status > 0) when the unit is already
// open (units 0, 5 and 6 always are) or the operating system refuses; `error`
// then holds the reason, without the file name (the caller adds it).  An
// existing file is opened for reading and writing, or for reading only when
// that is all the system allows (writes then fail).  Sequential files start
// at their beginning, Append files at their end.
int io_open(int unit, const IoOpenSpec &spec, std::string *error = nullptr);
// Closes the unit, ending a record left open by a non-advancing write; with
// delete_file the file is removed.  Closing a unit that is not open does
// nothing; closing 0 or 6 only flushes it.
void io_close(int unit, bool delete_file = false);
bool io_is_open(int unit);
// A unit of user input whose list-directed and formatted reads refuse a real
// that is an infinity or a NaN, or overflows on reading (IO_ERROR, the target
// left as it was): no step, law or matrix can use such a value, so it is
// refused where it enters, by every reader of the unit.
void io_refuse_non_finite_reals(int unit);
bool io_refuses_non_finite_reals(int unit);
std::string io_file_name(int unit);  // the name the unit was opened with ("" for scratch)
// The number (from 1) of the record that the last io_read_line of a formatted
// file returned, counted from the file's start; 0 when none was read.
int64_t io_last_line_number(int unit);
bool io_file_exists(std::string_view name);
// True when the open created the file (it was missing, IoStatus::Replace,
// or a scratch file), or when this run has since truncated it (a write that
// replaced its contents from a point before its end).  So a file that is
// empty at close is deleted only when this run made it empty: a user's file
// that was empty when opened and only read (an empty input file) gives false.
bool io_created_by_run(int unit);

// Positioning of sequential files (IO_ERROR on a direct-access or standard
// unit).  io_backspace steps back to the start of the previous record; at the
// start of the file it does nothing.  After a read that met the end of the
// file the unit stands past the end: one backspace brings it back to the end
// (the next read meets the end again, a write extends the file), a second
// one to the start of the last record.
int io_rewind(int unit);
int io_backspace(int unit);
// The place of the next record of a sequential file, and the return to a
// place taken on the same unit (a reader that looks ahead comes back to
// where it was; after the end of the file the place is the end).  A place
// beyond the end of the file is IO_ERROR and leaves the unit where it was.
int io_tell(int unit, int64_t &place);
int io_seek(int unit, int64_t place);
// Hands the buffered bytes to the system (a record left open stays open).
int io_flush(int unit);
void io_flush_all();
// Flushes every open file and names a file some bytes of which could not be
// written during the run (a full disk, a file-size limit), now or before,
// open or closed since: the open one of the smallest unit first, else the
// first closed with a failure; "" when every byte written is on its file.  A
// scratch file is named "a scratch file".
std::string io_failed_write();

// Formatted sequential records.  io_write_line writes text and, when advance
// is true, ends the record; a later write continues a record left open.
int io_write_line(int unit, std::string_view text, bool advance = true);
// The same for the writers of the listing and the files (the format engine,
// free-format writes, the line writer): a record that cannot be written on a
// file (a full disk, a file open for reading only) is a fatal error of the
// file layer, never a silently shorter file.  A unit that is not open, and
// the standard units, keep the plain status.
int io_write_line_or_stop(int unit, std::string_view text, bool advance = true);
// Reads the next record without its '\n' (nor a '\r' just before it; a last
// line without '\n' is a record too).  IO_EOF at the end of the file, and
// again at each further read.  On unit 5 the screen is flushed first, so that
// a prompt is seen.
int io_read_line(int unit, std::string &line);

// Unformatted sequential records.  A read consumes one whole record; a
// record whose framing is broken or runs past the end of the file gives
// IO_BAD_RECORD.
int io_write_record(int unit, const std::vector<unsigned char> &bytes);
int io_read_record(int unit, std::vector<unsigned char> &bytes);

// Direct-access records: `bytes` at most recl; the rest of the record is
// padded with zero bytes.  A read of a record beyond the end is IO_EOF; a read
// of fewer bytes than the record holds reads its start.  A record number below
// 1 is IO_BAD_RECORD; more bytes than recl, IO_ERROR.  io_record_length is 0
// for a unit that is not a direct-access file.
int io_write_direct(int unit, int64_t rec, const unsigned char *bytes, std::size_t n);
int io_read_direct(int unit, int64_t rec, unsigned char *bytes, std::size_t n);
int64_t io_record_length(int unit);
// Cuts a direct-access file after record nrec (0 empties it), so that no
// record of an earlier, longer content is left behind the records written
// from now on.
int io_truncate_direct(int unit, int64_t nrec);

// Standard units.  Replace the streams of units 0, 6 (output) and 5 (input);
// nullptr restores std::cerr, std::cout and std::cin.
void io_set_output_stream(int unit, std::ostream *stream);
void io_set_input_stream(std::istream *stream);

// Builders of big-endian binary records.
class BigEndianWriter {
  public:
    void put_i4(int32_t v);
    void put_i8(int64_t v);
    void put_r4(float v);
    void put_r8(double v);
    // put_r8 of values(1..n) of an array indexed from 1 (its bounds
    // checked where the array checks them), the record grown once.
    template <class Array> void put_r8s(const Array &values, int64_t n) {
        if (n <= 0) return;
        (void)values(n);
        append_r8s(&values(1), n);
    }
    void put_text(std::string_view text, std::size_t width); // blank-padded or cut
    const std::vector<unsigned char> &bytes() const { return bytes_; }
    std::vector<unsigned char> &bytes() { return bytes_; }
    void clear() { bytes_.clear(); }

  private:
    void append_r8s(const double *values, int64_t n);
    std::vector<unsigned char> bytes_;
};

// A reader of bytes read from a unit names the unit: when the unit refuses
// non-finite reals (a user's file, see io_refuse_non_finite_reals), a real
// that is an infinity or a NaN is refused where it is decoded, as the
// formatted reads refuse one.  The handler that the program installs stops
// the run naming the file; without a handler, or when it returns, the getter
// returns false and leaves the value unchanged.
using NonFiniteRealHandler = void (*)(int unit);
void set_non_finite_real_handler(NonFiniteRealHandler handler);

class BigEndianReader {
  public:
    explicit BigEndianReader(const std::vector<unsigned char> &bytes) : p_(bytes.data()), n_(bytes.size()) {}
    BigEndianReader(const unsigned char *p, std::size_t n) : p_(p), n_(n) {}
    BigEndianReader(const std::vector<unsigned char> &bytes, int unit)
        : p_(bytes.data()), n_(bytes.size()), finite_only_(io_refuses_non_finite_reals(unit)), unit_(unit) {}
    BigEndianReader(const unsigned char *p, std::size_t n, int unit)
        : p_(p), n_(n), finite_only_(io_refuses_non_finite_reals(unit)), unit_(unit) {}
    // Each getter returns false (and leaves v unchanged) past the end.
    bool get_i4(int32_t &v);
    bool get_i8(int64_t &v);
    bool get_r4(float &v);
    bool get_r8(double &v);
    bool get_text(std::string &v, std::size_t width);
    std::size_t remaining() const { return n_ - pos_; }

  private:
    bool refused(double v) const;
    const unsigned char *p_;
    std::size_t n_;
    std::size_t pos_ = 0;
    bool finite_only_ = false;
    int unit_ = 0;
};

} // namespace voran
