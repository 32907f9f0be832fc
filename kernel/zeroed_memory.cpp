// Zeroed storage of the owning arrays (kernel/array.hpp).
#include "kernel/array.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace voran {

namespace {

// From this size on an array gets a mapping of its own in large pages: the
// system zeroes a 2 MB page per fault instead of a 4 kB one, which is what
// bounds the first pass over the work space of a large factorisation, and
// the dense kernels then miss the address translation cache less.
constexpr std::size_t kLargeBytes = std::size_t{32} << 20;
constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t mapped_length(std::size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }

} // namespace

void *zeroed_allocate(std::size_t bytes) {
    if (bytes < kLargeBytes) {
        void *p = std::calloc(bytes > 0 ? bytes : 1, 1);
        if (p == nullptr) throw std::bad_alloc();
        return p;
    }
    // Map one large page more than needed, keep the aligned part, give the
    // ends back.
    const std::size_t length = mapped_length(bytes);
    if (length < bytes || length + kLargePage < length) throw std::bad_alloc();
    void *raw = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~std::uintptr_t{kLargePage - 1};
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = aligned + length, raw_end = start + length + kLargePage;
    if (raw_end > end) munmap(reinterpret_cast<void *>(end), raw_end - end);
#ifdef MADV_HUGEPAGE
    // Advice only: without large pages the mapping still works.
    madvise(reinterpret_cast<void *>(aligned), length, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void *>(aligned);
}

void zeroed_free(void *p, std::size_t bytes) {
    if (p == nullptr) return;
    if (bytes < kLargeBytes)
        std::free(p);
    else
        munmap(p, mapped_length(bytes));
}

} // namespace voran
