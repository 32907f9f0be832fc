#include "kernel/fortio/units.hpp"

#include "kernel/fortio/fatal.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace voran {

namespace {

// Writes are gathered up to this size before they reach the system: the
// listing is written line by line and can be hundreds of MB.
constexpr std::size_t WRITE_BUFFER = std::size_t{1} << 20;
// Reads are served from a cache of this size.
constexpr std::size_t READ_CHUNK = std::size_t{1} << 16;

bool is_standard(int unit) { return unit == 0 || unit == 5 || unit == 6; }

bool pwrite_all(int fd, const void *data, std::size_t n, int64_t offset) {
    const char *p = static_cast<const char *>(data);
    while (n > 0) {
        const ssize_t k = ::pwrite(fd, p, n, static_cast<off_t>(offset));
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += k;
        n -= static_cast<std::size_t>(k);
        offset += k;
    }
    return true;
}

// Reads up to n bytes at offset; fewer only at the end of the file.  -1 on
// an error.
int64_t pread_full(int fd, void *data, std::size_t n, int64_t offset) {
    char *p = static_cast<char *>(data);
    std::size_t got = 0;
    while (got < n) {
        const ssize_t k = ::pread(fd, p + got, n - got, static_cast<off_t>(offset + static_cast<int64_t>(got)));
        if (k < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (k == 0) break;
        got += static_cast<std::size_t>(k);
    }
    return static_cast<int64_t>(got);
}

void put_be32(unsigned char *p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

uint32_t get_be32(const unsigned char *p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// One file connected to a unit.
//
// Sequential files keep a logical position `pos` and the logical size `size`
// (the bytes on disk plus those still in the write buffer).  While writing,
// the file ends at `pos`: the first write after an open, a rewind, a read or
// a backspace cuts the file there, so the record written becomes the last.
struct FileUnit {
    int fd = -1;
    std::string name; // as opened ("" for a scratch file)
    std::string path; // absolute, for deletion
    IoAccess access = IoAccess::Sequential;
    IoForm form = IoForm::Formatted;
    int64_t recl = 0;
    bool created = false;     // created, truncated at open, or cut by a write of this run
    bool writable = true;     // an input file may be open for reading only
    bool write_failed = false;
    bool finite_reals_only = false; // list and formatted reads refuse an infinity or a NaN

    int64_t pos = 0;
    int64_t size = 0;
    int64_t last_line_start = -1; // where the record last read by read_line began
    bool writing = false;
    bool record_open = false; // a non-advancing write left the record unfinished
    bool at_eof = false;      // the last read met the end of the file

    std::string wbuf; // pending bytes, to go at wbuf_start
    int64_t wbuf_start = 0;

    std::vector<char> rbuf; // cached bytes of the file from rbuf_start
    int64_t rbuf_start = 0;

    std::vector<unsigned char> zeros; // padding of short direct-access records

    int flush() {
        if (wbuf.empty()) return IO_OK;
        const bool ok = pwrite_all(fd, wbuf.data(), wbuf.size(), wbuf_start);
        wbuf_start += static_cast<int64_t>(wbuf.size());
        wbuf.clear();
        if (!ok) {
            write_failed = true;
            return IO_ERROR;
        }
        return IO_OK;
    }

    // Leaves the writing state: an unfinished record is ended, as a
    // positioning statement or a close ends it.
    int end_writing() {
        if (!writing) return IO_OK;
        if (record_open) {
            wbuf.push_back('\n');
            ++pos;
            size = pos;
            record_open = false;
        }
        writing = false;
        return flush();
    }

    int begin_writing() {
        if (writing) return IO_OK;
        if (!writable) return IO_ERROR;
        at_eof = false;
        rbuf.clear();
        if (pos < size) {
            if (::ftruncate(fd, static_cast<off_t>(pos)) != 0) return IO_ERROR;
            size = pos;
            created = true;
        }
        writing = true;
        wbuf_start = pos;
        return IO_OK;
    }

    int put(const void *data, std::size_t n) {
        if (n >= WRITE_BUFFER) {
            // A large binary record goes straight to the file.
            if (flush() != IO_OK) return IO_ERROR;
            const bool ok = pwrite_all(fd, data, n, pos);
            pos += static_cast<int64_t>(n);
            size = pos;
            wbuf_start = pos;
            if (!ok) {
                write_failed = true;
                return IO_ERROR;
            }
            return IO_OK;
        }
        wbuf.append(static_cast<const char *>(data), n);
        pos += static_cast<int64_t>(n);
        size = pos;
        if (wbuf.size() >= WRITE_BUFFER) return flush();
        return IO_OK;
    }

    int64_t cache_end() const { return rbuf_start + static_cast<int64_t>(rbuf.size()); }

    // Fills the read cache from offset; false on a system error.
    bool refill(int64_t offset) {
        rbuf.resize(READ_CHUNK);
        const int64_t got = pread_full(fd, rbuf.data(), READ_CHUNK, offset);
        rbuf_start = offset;
        if (got < 0) {
            rbuf.clear();
            return false;
        }
        rbuf.resize(static_cast<std::size_t>(got));
        return true;
    }

    // Reads n bytes at offset through the cache; the count read (short at
    // the end of the file), or -1 on an error.
    int64_t read_at(int64_t offset, void *data, std::size_t n) {
        if (n >= READ_CHUNK) return pread_full(fd, data, n, offset);
        char *out = static_cast<char *>(data);
        std::size_t got = 0;
        while (got < n) {
            const int64_t at = offset + static_cast<int64_t>(got);
            if (at < rbuf_start || at >= cache_end()) {
                if (!refill(at)) return -1;
                if (rbuf.empty()) break;
            }
            const std::size_t avail = static_cast<std::size_t>(cache_end() - at);
            const std::size_t k = std::min(avail, n - got);
            std::memcpy(out + got, rbuf.data() + (at - rbuf_start), k);
            got += k;
        }
        return static_cast<int64_t>(got);
    }

    int read_line(std::string &line) {
        line.clear();
        if (end_writing() != IO_OK) return IO_ERROR;
        if (at_eof) return IO_EOF;
        int64_t p = pos;
        bool ended = false;
        for (;;) {
            if (p < rbuf_start || p >= cache_end()) {
                if (!refill(p)) return IO_ERROR;
                if (rbuf.empty()) break;
            }
            const char *b = rbuf.data() + (p - rbuf_start);
            const std::size_t avail = static_cast<std::size_t>(cache_end() - p);
            const void *nl = std::memchr(b, '\n', avail);
            if (nl != nullptr) {
                const std::size_t k = static_cast<std::size_t>(static_cast<const char *>(nl) - b);
                line.append(b, k);
                p += static_cast<int64_t>(k) + 1;
                ended = true;
                break;
            }
            line.append(b, avail);
            p += static_cast<int64_t>(avail);
        }
        if (!ended && p == pos) {
            at_eof = true;
            return IO_EOF;
        }
        // A line ended by CR LF reads as the line without the CR.
        if (ended && !line.empty() && line.back() == '\r') line.pop_back();
        last_line_start = pos;
        pos = p;
        return IO_OK;
    }

    int backspace_formatted() {
        // The previous record ends with the '\n' just before pos, or at pos
        // itself when the file's last line lacks its '\n'.
        int64_t p = pos;
        char c = 0;
        if (read_at(p - 1, &c, 1) != 1) return IO_ERROR;
        if (c == '\n') --p;
        char chunk[4096];
        while (p > 0) {
            const int64_t start = std::max<int64_t>(0, p - static_cast<int64_t>(sizeof chunk));
            const std::size_t len = static_cast<std::size_t>(p - start);
            if (read_at(start, chunk, len) != static_cast<int64_t>(len)) return IO_ERROR;
            const void *nl = ::memrchr(chunk, '\n', len);
            if (nl != nullptr) {
                pos = start + (static_cast<const char *>(nl) - chunk) + 1;
                return IO_OK;
            }
            p = start;
        }
        pos = 0;
        return IO_OK;
    }

    int backspace_unformatted() {
        if (pos < 8) return IO_BAD_RECORD;
        unsigned char b[4];
        if (read_at(pos - 4, b, 4) != 4) return IO_ERROR;
        const int64_t len = get_be32(b);
        if (len > INT32_MAX || pos - 8 - len < 0) return IO_BAD_RECORD;
        const int64_t start = pos - 8 - len;
        if (read_at(start, b, 4) != 4) return IO_ERROR;
        if (get_be32(b) != static_cast<uint32_t>(len)) return IO_BAD_RECORD;
        pos = start;
        return IO_OK;
    }

    int read_record(std::vector<unsigned char> &bytes) {
        if (end_writing() != IO_OK) return IO_ERROR;
        if (at_eof) return IO_EOF;
        unsigned char b[4];
        const int64_t got = read_at(pos, b, 4);
        if (got < 0) return IO_ERROR;
        if (got == 0) {
            at_eof = true;
            return IO_EOF;
        }
        if (got < 4) return IO_BAD_RECORD;
        const uint32_t len = get_be32(b);
        // A length with the sign bit set marks a continued record of another
        // writer's layout; it is not one of ours.
        if (len > static_cast<uint32_t>(INT32_MAX) || pos + 8 + static_cast<int64_t>(len) > size)
            return IO_BAD_RECORD;
        try {
            bytes.resize(len);
        } catch (const std::bad_alloc &) {
            return IO_ERROR;
        }
        if (read_at(pos + 4, bytes.data(), len) != static_cast<int64_t>(len)) return IO_BAD_RECORD;
        if (read_at(pos + 4 + len, b, 4) != 4 || get_be32(b) != len) return IO_BAD_RECORD;
        pos += 8 + static_cast<int64_t>(len);
        return IO_OK;
    }

    int write_record(const std::vector<unsigned char> &bytes) {
        if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return IO_ERROR;
        if (recl > 0 && static_cast<int64_t>(bytes.size()) > recl) return IO_ERROR;
        if (begin_writing() != IO_OK) return IO_ERROR;
        unsigned char len[4];
        put_be32(len, static_cast<uint32_t>(bytes.size()));
        int status = put(len, 4);
        if (status == IO_OK) status = put(bytes.data(), bytes.size());
        if (status == IO_OK) status = put(len, 4);
        return status;
    }

    bool direct_offset(int64_t rec, int64_t &offset) const {
        if (rec < 1 || rec - 1 > INT64_MAX / recl) return false;
        offset = (rec - 1) * recl;
        return true;
    }

    int close_file() {
        int status = end_writing();
        if (write_failed) status = IO_ERROR;
        ::close(fd);
        fd = -1;
        return status;
    }
};

struct Registry {
    std::unordered_map<int, std::unique_ptr<FileUnit>> files;
    std::ostream *err = nullptr;
    std::ostream *screen = nullptr;
    std::istream *keyboard = nullptr;
    // The first file whose bytes could not all be written when it was
    // closed ("" while none).
    std::string failed_at_close;
    // Last unit looked up: the listing is written line after line.
    int last_unit = INT_MIN;
    FileUnit *last_file = nullptr;

    FileUnit *find(int unit) {
        if (unit == last_unit) return last_file;
        const auto it = files.find(unit);
        if (it == files.end()) return nullptr;
        last_unit = unit;
        last_file = it->second.get();
        return last_file;
    }
    void forget() {
        last_unit = INT_MIN;
        last_file = nullptr;
    }

    std::ostream &out(int unit) {
        if (unit == 0) return err != nullptr ? *err : std::cerr;
        return screen != nullptr ? *screen : std::cout;
    }
    std::istream &in() { return keyboard != nullptr ? *keyboard : std::cin; }

    // A process that ends without closing its units still gets its buffered
    // records on disk.
    ~Registry() {
        for (auto &entry : files)
            if (entry.second->fd >= 0) entry.second->close_file();
    }
};

thread_local bool refused_here = false;

Registry &registry() {
    if (refused_here) throw IoRefusedOnThisThread{};
    static Registry r;
    return r;
}

bool is_sequential(const FileUnit &f) { return f.access != IoAccess::Direct; }

std::string written_name(const FileUnit &f) { return f.name.empty() ? std::string("a scratch file") : f.name; }

void report_write_failure(const FileUnit &f) {
    Registry &reg = registry();
    reg.out(0) << " file layer: write failed on " << written_name(f) << '\n';
    if (reg.failed_at_close.empty()) reg.failed_at_close = written_name(f);
}

int fail(std::string *error, const std::string &reason) {
    if (error != nullptr) *error = reason;
    return IO_ERROR;
}

// Opens an existing file for reading and writing when allowed, else for
// reading, else for writing (an input file may be read-only).  A file whose
// permissions grant writing to nobody is opened for reading only, also for a
// user whom the system would let write it (root): its owner protected it.
int open_existing(const char *name) {
    struct stat st {};
    if (::stat(name, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return ::open(name, O_RDONLY | O_CLOEXEC);
    int fd = ::open(name, O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY || errno == EISDIR))
        fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::open(name, O_WRONLY | O_CLOEXEC);
    return fd;
}

} // namespace

void io_refuse_on_this_thread(bool refuse) { refused_here = refuse; }

bool io_refused_on_this_thread() { return refused_here; }

int io_open(int unit, const IoOpenSpec &spec, std::string *error) {
    Registry &reg = registry();
    if (is_standard(unit) || reg.find(unit) != nullptr)
        return fail(error, "unit " + std::to_string(unit) + " is already open");
    if (spec.access == IoAccess::Direct && spec.recl <= 0)
        return fail(error, "direct access needs a positive record length");

    auto f = std::make_unique<FileUnit>();
    f->access = spec.access;
    f->form = spec.form;
    f->recl = spec.recl > 0 ? spec.recl : 0;

    if (spec.status == IoStatus::Scratch) {
        // In the current directory, the study's: work files can be huge.
        std::string templ = "./.voran-scratch-XXXXXX";
        f->fd = ::mkostemp(templ.data(), O_CLOEXEC);
        if (f->fd < 0) return fail(error, std::strerror(errno));
        ::unlink(templ.c_str());
        f->created = true;
    } else {
        if (spec.name.empty()) return fail(error, "no file name");
        if (spec.name.find('\0') != std::string::npos) return fail(error, "invalid file name");
        const char *name = spec.name.c_str();
        switch (spec.status) {
        case IoStatus::Old:
            f->fd = open_existing(name);
            break;
        case IoStatus::Replace:
            f->fd = ::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (f->fd < 0 && errno == EACCES) f->fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            f->created = true;
            break;
        default: // Unknown: keep an existing file as it is, create a missing one
            f->fd = open_existing(name);
            if (f->fd < 0 && errno == ENOENT) {
                f->fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                if (f->fd >= 0)
                    f->created = true;
                else if (errno == EEXIST)
                    f->fd = open_existing(name);
            }
            break;
        }
        if (f->fd < 0) return fail(error, std::strerror(errno));
        f->name = spec.name;
        std::error_code ec;
        f->path = std::filesystem::absolute(spec.name, ec).string();
        if (ec) f->path = spec.name;
    }

    struct stat st {};
    if (::fstat(f->fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const std::string reason = S_ISDIR(st.st_mode) ? "is a directory" : std::strerror(errno);
        ::close(f->fd);
        return fail(error, reason);
    }
    f->size = static_cast<int64_t>(st.st_size);
    f->writable = (::fcntl(f->fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
    if (spec.access == IoAccess::Append) f->pos = f->size;
    reg.files[unit] = std::move(f);
    reg.forget();
    return IO_OK;
}

void io_close(int unit, bool delete_file) {
    Registry &reg = registry();
    if (is_standard(unit)) {
        io_flush(unit);
        return;
    }
    FileUnit *f = reg.find(unit);
    if (f == nullptr) return;
    if (f->close_file() != IO_OK) report_write_failure(*f);
    if (delete_file && !f->path.empty()) ::unlink(f->path.c_str());
    reg.files.erase(unit);
    reg.forget();
}

bool io_is_open(int unit) { return is_standard(unit) || registry().find(unit) != nullptr; }

void io_refuse_non_finite_reals(int unit) {
    if (FileUnit *f = registry().find(unit)) f->finite_reals_only = true;
}

bool io_refuses_non_finite_reals(int unit) {
    const FileUnit *f = is_standard(unit) ? nullptr : registry().find(unit);
    return f != nullptr && f->finite_reals_only;
}

int64_t io_last_line_number(int unit) {
    const FileUnit *f = is_standard(unit) ? nullptr : registry().find(unit);
    if (f == nullptr || f->form != IoForm::Formatted || f->last_line_start < 0) return 0;
    // The records ended before the line's start, counted once, at a stop.
    int64_t lines = 1;
    std::vector<char> chunk(READ_CHUNK);
    for (int64_t at = 0; at < f->last_line_start;) {
        const std::size_t n = static_cast<std::size_t>(std::min<int64_t>(READ_CHUNK, f->last_line_start - at));
        const int64_t got = pread_full(f->fd, chunk.data(), n, at);
        if (got <= 0) return 0;
        lines += std::count(chunk.data(), chunk.data() + got, '\n');
        at += got;
    }
    return lines;
}

std::string io_file_name(int unit) {
    const FileUnit *f = registry().find(unit);
    return f != nullptr ? f->name : std::string();
}

bool io_file_exists(std::string_view name) {
    if (name.empty()) return false;
    const std::string n(name);
    if (n.find('\0') != std::string::npos) return false;
    struct stat st {};
    return ::stat(n.c_str(), &st) == 0;
}

bool io_created_by_run(int unit) {
    const FileUnit *f = registry().find(unit);
    return f != nullptr && f->created;
}

int io_rewind(int unit) {
    if (is_standard(unit)) return IO_ERROR;
    FileUnit *f = registry().find(unit);
    if (f == nullptr) return IO_NOT_OPEN;
    if (!is_sequential(*f)) return IO_ERROR;
    const int status = f->end_writing();
    f->pos = 0;
    f->at_eof = false;
    return status;
}

int io_backspace(int unit) {
    if (is_standard(unit)) return IO_ERROR;
    FileUnit *f = registry().find(unit);
    if (f == nullptr) return IO_NOT_OPEN;
    if (!is_sequential(*f)) return IO_ERROR;
    if (f->end_writing() != IO_OK) return IO_ERROR;
    // After a read that met the end of the file the unit stands past the
    // end: one backspace brings it back to the end, so that the next read
    // meets the end again and a write extends the file.
    if (f->at_eof) {
        f->at_eof = false;
        return IO_OK;
    }
    if (f->pos == 0) return IO_OK;
    return f->form == IoForm::Formatted ? f->backspace_formatted() : f->backspace_unformatted();
}

int io_tell(int unit, int64_t &place) {
    if (is_standard(unit)) return IO_ERROR;
    FileUnit *f = registry().find(unit);
    if (f == nullptr) return IO_NOT_OPEN;
    if (!is_sequential(*f)) return IO_ERROR;
    const int status = f->end_writing();
    place = f->pos;
    return status;
}

int io_seek(int unit, int64_t place) {
    if (is_standard(unit)) return IO_ERROR;
    FileUnit *f = registry().find(unit);
    if (f == nullptr) return IO_NOT_OPEN;
    if (!is_sequential(*f)) return IO_ERROR;
    if (f->end_writing() != IO_OK) return IO_ERROR;
    if (place < 0 || place > f->size) return IO_ERROR;
    f->pos = place;
    f->at_eof = false;
    return IO_OK;
}

int io_flush(int unit) {
    Registry &reg = registry();
    if (is_standard(unit)) {
        if (unit == 5) return IO_OK;
        std::ostream &os = reg.out(unit);
        os.flush();
        return os ? IO_OK : IO_ERROR;
    }
    FileUnit *f = reg.find(unit);
    if (f == nullptr) return IO_NOT_OPEN;
    return f->flush();
}

void io_flush_all() {
    Registry &reg = registry();
    for (auto &entry : reg.files) entry.second->flush();
    reg.out(6).flush();
    reg.out(0).flush();
}

std::string io_failed_write() {
    Registry &reg = registry();
    int failed = 0;
    for (auto &entry : reg.files) {
        entry.second->flush();
        if (entry.second->write_failed && (failed == 0 || entry.first < failed)) failed = entry.first;
    }
    if (failed != 0) return written_name(*reg.files.at(failed));
    return reg.failed_at_close;
}

int io_write_line(int unit, std::string_view text, bool advance) {
    Registry &reg = registry();
    if (is_standard(unit)) {
        if (unit == 5) return IO_ERROR;
        std::ostream &os = reg.out(unit);
        os.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (advance) os.put('\n');
        return os ? IO_OK : IO_ERROR;
    }
    FileUnit *f = reg.find(unit);
    if (f == nullptr) return IO_NOT_OPEN;
    if (!is_sequential(*f) || f->form != IoForm::Formatted) return IO_ERROR;
    if (f->begin_writing() != IO_OK) return IO_ERROR;
    int status = f->put(text.data(), text.size());
    if (advance) {
        if (status == IO_OK) status = f->put("\n", 1);
        f->record_open = false;
    } else {
        f->record_open = true;
    }
    return status;
}

int io_write_line_or_stop(int unit, std::string_view text, bool advance) {
    const int status = io_write_line(unit, text, advance);
    if (status == IO_ERROR && !is_standard(unit)) {
        const std::string name = io_file_name(unit);
        fortio_fatal("cannot write on unit " + std::to_string(unit) +
                     (name.empty() ? std::string(" (a scratch file)") : " (" + name + ")"));
    }
    return status;
}

int io_read_line(int unit, std::string &line) {
    Registry &reg = registry();
    if (is_standard(unit)) {
        line.clear();
        if (unit != 5) return IO_ERROR;
        // A prompt written without ending its line must be seen first.
        reg.out(6).flush();
        std::istream &in = reg.in();
        // A keyboard that met its end may receive more (a terminal after ^D).
        in.clear();
        if (!std::getline(in, line)) {
            line.clear();
            return IO_EOF;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return IO_OK;
    }
    FileUnit *f = reg.find(unit);
    if (f == nullptr) {
        line.clear();
        return IO_NOT_OPEN;
    }
    if (!is_sequential(*f) || f->form != IoForm::Formatted) {
        line.clear();
        return IO_ERROR;
    }
    return f->read_line(line);
}

int io_write_record(int unit, const std::vector<unsigned char> &bytes) {
    if (is_standard(unit)) return IO_ERROR;
    FileUnit *f = registry().find(unit);
    if (f == nullptr) return IO_NOT_OPEN;
    if (!is_sequential(*f) || f->form != IoForm::Unformatted) return IO_ERROR;
    return f->write_record(bytes);
}

int io_read_record(int unit, std::vector<unsigned char> &bytes) {
    if (is_standard(unit)) return IO_ERROR;
    FileUnit *f = registry().find(unit);
    if (f == nullptr) return IO_NOT_OPEN;
    if (!is_sequential(*f) || f->form != IoForm::Unformatted) return IO_ERROR;
    return f->read_record(bytes);
}

int io_write_direct(int unit, int64_t rec, const unsigned char *bytes, std::size_t n) {
    if (is_standard(unit)) return IO_ERROR;
    FileUnit *f = registry().find(unit);
    if (f == nullptr) return IO_NOT_OPEN;
    if (f->access != IoAccess::Direct || !f->writable) return IO_ERROR;
    if (static_cast<uint64_t>(n) > static_cast<uint64_t>(f->recl)) return IO_ERROR;
    int64_t offset = 0;
    if (!f->direct_offset(rec, offset)) return IO_BAD_RECORD;
    const std::size_t pad = static_cast<std::size_t>(f->recl) - n;
    if (pad > 0) {
        if (f->zeros.size() < pad) {
            try {
                f->zeros.assign(static_cast<std::size_t>(f->recl), 0);
            } catch (const std::bad_alloc &) {
                return IO_ERROR;
            }
        }
        // The record and its padding in one positioned write.
        iovec parts[2] = {{const_cast<unsigned char *>(bytes), n}, {f->zeros.data(), pad}};
        std::size_t total = n + pad;
        int64_t at = offset;
        int first = n > 0 ? 0 : 1;
        while (total > 0) {
            const ssize_t k = ::pwritev(f->fd, parts + first, 2 - first, static_cast<off_t>(at));
            if (k < 0) {
                if (errno == EINTR) continue;
                return IO_ERROR;
            }
            // Advance over what was written, possibly part of a piece.
            std::size_t done = static_cast<std::size_t>(k);
            total -= done;
            at += k;
            while (done > 0 && first < 2) {
                if (done >= parts[first].iov_len) {
                    done -= parts[first].iov_len;
                    ++first;
                } else {
                    parts[first].iov_base = static_cast<char *>(parts[first].iov_base) + done;
                    parts[first].iov_len -= done;
                    done = 0;
                }
            }
        }
    } else if (!pwrite_all(f->fd, bytes, n, offset)) {
        return IO_ERROR;
    }
    f->size = std::max(f->size, offset + f->recl);
    return IO_OK;
}

int io_read_direct(int unit, int64_t rec, unsigned char *bytes, std::size_t n) {
    if (is_standard(unit)) return IO_ERROR;
    FileUnit *f = registry().find(unit);
    if (f == nullptr) return IO_NOT_OPEN;
    if (f->access != IoAccess::Direct) return IO_ERROR;
    if (static_cast<uint64_t>(n) > static_cast<uint64_t>(f->recl)) return IO_ERROR;
    int64_t offset = 0;
    if (!f->direct_offset(rec, offset)) return IO_BAD_RECORD;
    const int64_t got = pread_full(f->fd, bytes, n, offset);
    if (got < 0) return IO_ERROR;
    // A record that is not wholly in the file has not been written.
    if (got < static_cast<int64_t>(n) || (n == 0 && offset >= f->size)) return IO_EOF;
    return IO_OK;
}

int64_t io_record_length(int unit) {
    const FileUnit *f = is_standard(unit) ? nullptr : registry().find(unit);
    return f != nullptr ? f->recl : 0;
}

int io_truncate_direct(int unit, int64_t nrec) {
    if (is_standard(unit)) return IO_ERROR;
    FileUnit *f = registry().find(unit);
    if (f == nullptr) return IO_NOT_OPEN;
    if (f->access != IoAccess::Direct || !f->writable) return IO_ERROR;
    if (nrec < 0 || (f->recl > 0 && nrec > INT64_MAX / f->recl)) return IO_BAD_RECORD;
    const int64_t length = nrec * f->recl;
    if (length >= f->size) return IO_OK;
    if (::ftruncate(f->fd, static_cast<off_t>(length)) != 0) return IO_ERROR;
    f->size = length;
    f->created = true;
    return IO_OK;
}

void io_set_output_stream(int unit, std::ostream *stream) {
    Registry &reg = registry();
    if (unit != 0 && unit != 6) return;
    reg.out(unit).flush();
    (unit == 0 ? reg.err : reg.screen) = stream;
}

void io_set_input_stream(std::istream *stream) { registry().keyboard = stream; }

// ---------------------------------------------------------------------------
// Big-endian record builders.

namespace {

template <class U> void store_big_endian(unsigned char *out, U u) {
    for (std::size_t k = 0; k < sizeof(U); ++k) out[k] = static_cast<unsigned char>(u >> (8 * (sizeof(U) - 1 - k)));
}

// The bytes of u, most significant first, appended in one insertion: a
// record of a million reals took 8 million single-byte appends.
template <class U> void append_big_endian(std::vector<unsigned char> &bytes, U u) {
    unsigned char out[sizeof(U)];
    store_big_endian(out, u);
    bytes.insert(bytes.end(), out, out + sizeof(U));
}

} // namespace

void BigEndianWriter::put_i4(int32_t v) { append_big_endian(bytes_, static_cast<uint32_t>(v)); }

void BigEndianWriter::put_i8(int64_t v) { append_big_endian(bytes_, static_cast<uint64_t>(v)); }

void BigEndianWriter::put_r4(float v) { put_i4(static_cast<int32_t>(std::bit_cast<uint32_t>(v))); }

void BigEndianWriter::put_r8(double v) { put_i8(static_cast<int64_t>(std::bit_cast<uint64_t>(v))); }

void BigEndianWriter::append_r8s(const double *values, int64_t n) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + 8 * static_cast<std::size_t>(n));
    unsigned char *out = bytes_.data() + at;
    for (int64_t i = 0; i < n; ++i, out += 8) store_big_endian(out, std::bit_cast<uint64_t>(values[i]));
}

void BigEndianWriter::put_text(std::string_view text, std::size_t width) {
    const std::size_t n = std::min(text.size(), width);
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    bytes_.insert(bytes_.end(), width - n, static_cast<unsigned char>(' '));
}

bool BigEndianReader::get_i4(int32_t &v) {
    if (remaining() < 4) return false;
    v = static_cast<int32_t>(get_be32(p_ + pos_));
    pos_ += 4;
    return true;
}

bool BigEndianReader::get_i8(int64_t &v) {
    if (remaining() < 8) return false;
    const uint64_t hi = get_be32(p_ + pos_);
    const uint64_t lo = get_be32(p_ + pos_ + 4);
    v = static_cast<int64_t>((hi << 32) | lo);
    pos_ += 8;
    return true;
}

namespace {
NonFiniteRealHandler non_finite_handler = nullptr;
} // namespace

void set_non_finite_real_handler(NonFiniteRealHandler handler) { non_finite_handler = handler; }

bool BigEndianReader::refused(double v) const {
    if (!finite_only_ || std::isfinite(v)) return false;
    if (non_finite_handler != nullptr) non_finite_handler(unit_);
    return true;
}

bool BigEndianReader::get_r4(float &v) {
    int32_t bits = 0;
    if (remaining() < 4) return false;
    const std::size_t at = pos_;
    get_i4(bits);
    const float r = std::bit_cast<float>(static_cast<uint32_t>(bits));
    if (refused(r)) {
        pos_ = at;
        return false;
    }
    v = r;
    return true;
}

bool BigEndianReader::get_r8(double &v) {
    int64_t bits = 0;
    if (remaining() < 8) return false;
    const std::size_t at = pos_;
    get_i8(bits);
    const double r = std::bit_cast<double>(static_cast<uint64_t>(bits));
    if (refused(r)) {
        pos_ = at;
        return false;
    }
    v = r;
    return true;
}

bool BigEndianReader::get_text(std::string &v, std::size_t width) {
    if (remaining() < width) return false;
    v.assign(reinterpret_cast<const char *>(p_ + pos_), width);
    pos_ += width;
    return true;
}

} // namespace voran
