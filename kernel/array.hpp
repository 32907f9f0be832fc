// Arrays indexed as the numerical formulas write them: 1-based by default,
// column-major, with an explicit allocated state.  Bounds are checked when
// VORAN_CHECK_BOUNDS is defined (the test builds).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace voran {

// Raised by the allocation helpers below; the kernel turns it into the
// specified memory stop.  Declared here so that arrays have no kernel
// dependency.
[[noreturn]] void array_allocation_failed(int64_t count, std::size_t elem_size);
// True when `count` elements of `elem_size` bytes cannot be had: a negative
// or overflowing size, or a large request that the memory still available
// cannot hold with the arrays the run holds already (request_exceeds_memory).
// Sizes come from data files; refusing the impossible ones at once beats a
// run that the system kills once it has filled the memory.
bool allocation_refused(int64_t count, std::size_t elem_size);
// Blocks of at least this size are counted in the bytes the arrays hold:
// their pages are mapped zeroed and only taken from the system when first
// touched, so the memory available does not show them yet.  Smaller ones
// are touched soon and show in the run's resident memory.
inline constexpr std::size_t kCountedArrayBytes = std::size_t{1} << 20;
// Adds `bytes` (negative when released) to the bytes held by the arrays'
// counted blocks.
void count_array_bytes(int64_t bytes);
// The name of the array a module allocates while the scope lives: the stop
// of a failed allocation names it with its bytes ("cannot allocate the
// array VPLAS (800000 bytes)") instead of the count and size of its items.
extern thread_local const char *allocating_array_name;
class NamedAllocation {
  public:
    explicit NamedAllocation(const char *name) : previous_(allocating_array_name) { allocating_array_name = name; }
    ~NamedAllocation() { allocating_array_name = previous_; }
    NamedAllocation(const NamedAllocation &) = delete;
    NamedAllocation &operator=(const NamedAllocation &) = delete;

  private:
    const char *previous_;
};

#ifdef VORAN_CHECK_BOUNDS
[[noreturn]] inline void array_bounds_failed(const char *what, int64_t i, int64_t lo, int64_t hi) {
    std::fprintf(stderr, "array index out of bounds in %s: %lld not in [%lld, %lld]\n", what,
                 static_cast<long long>(i), static_cast<long long>(lo), static_cast<long long>(hi));
    std::abort();
}
#define VORAN_BOUNDS(what, i, lo, hi)                                                              \
    do {                                                                                           \
        if ((i) < (lo) || (i) > (hi)) ::voran::array_bounds_failed(what, (i), (lo), (hi));         \
    } while (0)
#else
#define VORAN_BOUNDS(what, i, lo, hi) ((void)0)
#endif

// Non-owning view of contiguous storage, indexed from a lower bound (1 by
// default): "the array positioned at p" of a caller is `a.at(p)`.
template <class T> class FView {
  public:
    FView() = default;
    FView(T *data, int64_t size, int64_t lower = 1) : data_(data), size_(size), lower_(lower) {}

    T &operator()(int64_t i) const {
        VORAN_BOUNDS("FView", i, lower_, lower_ + size_ - 1);
        return data_[i - lower_];
    }
    // Column-major matrix view of leading dimension ld, 1-based.
    T &operator()(int64_t i, int64_t j, int64_t ld) const { return (*this)(lower_ + (i - 1) + (j - 1) * ld); }
    // The view that starts at element p of this one, indexed from 1.
    FView at(int64_t p) const {
        VORAN_BOUNDS("FView::at", p, lower_, lower_ + size_);
        return FView(data_ + (p - lower_), size_ - (p - lower_), 1);
    }
    T *data() const { return data_; }
    int64_t size() const { return size_; }
    int64_t lower() const { return lower_; }

  private:
    T *data_ = nullptr;
    int64_t size_ = 0;
    int64_t lower_ = 1;
};

// Storage of the owning arrays, from calloc: the memory comes zeroed, so an
// element value-initialised to zero needs no store, and a large array
// (which the C library maps on its own) costs nothing until it is used:
// the system maps zeroed pages on first touch, on the thread that touches
// them.  Zero-filling a factorisation's work space of several gigabytes on
// one thread took longer than factorising it on all of them.
template <class T> struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U> ZeroedAllocator(const ZeroedAllocator<U> &) {}

    T *allocate(std::size_t n) {
        void *p = std::calloc(n > 0 ? n : 1, sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        if (n >= kCountedArrayBytes / sizeof(T)) count_array_bytes(static_cast<int64_t>(n * sizeof(T)));
        return static_cast<T *>(p);
    }
    void deallocate(T *p, std::size_t n) {
        if (n >= kCountedArrayBytes / sizeof(T)) count_array_bytes(-static_cast<int64_t>(n * sizeof(T)));
        std::free(p);
    }
    // Value-initialising a number writes the zero that is there already, so
    // it is skipped; the arrays only value-initialise fresh storage (see
    // FArray::allocate), never elements that held a value before.
    template <class U> void construct(U *p) {
        if constexpr (!std::is_arithmetic_v<U>) ::new (static_cast<void *>(p)) U();
    }
    template <class U, class... Args> void construct(U *p, Args &&...args) {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
    template <class U> bool operator==(const ZeroedAllocator<U> &) const { return true; }
};

template <class T> using ArrayStorage = std::vector<T, ZeroedAllocator<T>>;

// Owning one-dimensional array with bounds lower..upper.
template <class T> class FArray {
  public:
    FArray() = default;
    explicit FArray(int64_t n) { allocate(n); }
    FArray(int64_t lower, int64_t upper) { allocate(lower, upper); }
    FArray(std::initializer_list<T> init) : v_(init), lower_(1), allocated_(true) {}

    void allocate(int64_t n) { allocate(1, n); }
    void allocate(int64_t lower, int64_t upper) {
        const int64_t n = upper >= lower ? upper - lower + 1 : 0;
        // Fresh storage, so that every element is value-initialised; the old
        // one goes first, so that the guard does not count it as held.
        ArrayStorage<T>().swap(v_);
        if (allocation_refused(n, sizeof(T))) array_allocation_failed(n, sizeof(T));
        try {
            v_.resize(static_cast<std::size_t>(n));
        } catch (const std::bad_alloc &) {
            array_allocation_failed(n, sizeof(T));
        } catch (const std::length_error &) {
            array_allocation_failed(n, sizeof(T));
        }
        lower_ = lower;
        allocated_ = true;
    }
    void deallocate() {
        ArrayStorage<T>().swap(v_);
        allocated_ = false;
    }
    // Takes the values read into a vector, indexed from 1.
    void adopt(std::vector<T> &&values) {
        ArrayStorage<T>(values.begin(), values.end()).swap(v_);
        std::vector<T>().swap(values);
        lower_ = 1;
        allocated_ = true;
    }
    bool allocated() const { return allocated_; }

    T &operator()(int64_t i) {
        VORAN_BOUNDS("FArray", i, lower_, upper());
        return v_[static_cast<std::size_t>(i - lower_)];
    }
    const T &operator()(int64_t i) const {
        VORAN_BOUNDS("FArray", i, lower_, upper());
        return v_[static_cast<std::size_t>(i - lower_)];
    }
    FView<T> view() { return FView<T>(v_.data(), size(), lower_); }
    FView<T> at(int64_t p) { return view().at(p); }
    void fill(const T &value) { v_.assign(v_.size(), value); }

    T *data() { return v_.data(); }
    const T *data() const { return v_.data(); }
    int64_t size() const { return static_cast<int64_t>(v_.size()); }
    int64_t lower() const { return lower_; }
    int64_t upper() const { return lower_ + size() - 1; }
    ArrayStorage<T> &storage() { return v_; }

  private:
    ArrayStorage<T> v_;
    int64_t lower_ = 1;
    bool allocated_ = false;
};

// Owning column-major matrix a(i, j), 1-based unless other lower bounds are given.
template <class T> class FArray2 {
  public:
    FArray2() = default;
    FArray2(int64_t n1, int64_t n2) { allocate(n1, n2); }

    void allocate(int64_t n1, int64_t n2, int64_t lo1 = 1, int64_t lo2 = 1) {
        n1_ = n1 > 0 ? n1 : 0;
        n2_ = n2 > 0 ? n2 : 0;
        lo1_ = lo1;
        lo2_ = lo2;
        int64_t n = 0;
        if (__builtin_mul_overflow(n1_, n2_, &n)) array_allocation_failed(INT64_MAX, sizeof(T));
        a_.allocate(n);
    }
    void deallocate() {
        a_.deallocate();
        n1_ = n2_ = 0;
    }
    bool allocated() const { return a_.allocated(); }

    T &operator()(int64_t i, int64_t j) {
        VORAN_BOUNDS("FArray2 dim 1", i, lo1_, lo1_ + n1_ - 1);
        VORAN_BOUNDS("FArray2 dim 2", j, lo2_, lo2_ + n2_ - 1);
        return a_.data()[(i - lo1_) + (j - lo2_) * n1_];
    }
    const T &operator()(int64_t i, int64_t j) const { return const_cast<FArray2 *>(this)->operator()(i, j); }
    // Column j (1-based storage view), for passing a column to a vector routine.
    FView<T> column(int64_t j) {
        VORAN_BOUNDS("FArray2 column", j, lo2_, lo2_ + n2_ - 1);
        return FView<T>(a_.data() + (j - lo2_) * n1_, n1_, 1);
    }
    FView<T> view() { return a_.view(); }
    void fill(const T &value) { a_.fill(value); }
    T *data() { return a_.data(); }
    int64_t size() const { return a_.size(); }
    int64_t size1() const { return n1_; }
    int64_t size2() const { return n2_; }

  private:
    FArray<T> a_;
    int64_t n1_ = 0, n2_ = 0, lo1_ = 1, lo2_ = 1;
};

// Owning column-major array a(i, j, k), 1-based.
template <class T> class FArray3 {
  public:
    FArray3() = default;
    FArray3(int64_t n1, int64_t n2, int64_t n3) { allocate(n1, n2, n3); }

    void allocate(int64_t n1, int64_t n2, int64_t n3) {
        n1_ = n1 > 0 ? n1 : 0;
        n2_ = n2 > 0 ? n2 : 0;
        n3_ = n3 > 0 ? n3 : 0;
        int64_t n12 = 0, n = 0;
        if (__builtin_mul_overflow(n1_, n2_, &n12) || __builtin_mul_overflow(n12, n3_, &n))
            array_allocation_failed(INT64_MAX, sizeof(T));
        a_.allocate(n);
    }
    void deallocate() {
        a_.deallocate();
        n1_ = n2_ = n3_ = 0;
    }
    bool allocated() const { return a_.allocated(); }

    T &operator()(int64_t i, int64_t j, int64_t k) {
        VORAN_BOUNDS("FArray3 dim 1", i, 1, n1_);
        VORAN_BOUNDS("FArray3 dim 2", j, 1, n2_);
        VORAN_BOUNDS("FArray3 dim 3", k, 1, n3_);
        return a_.data()[(i - 1) + (j - 1) * n1_ + (k - 1) * n1_ * n2_];
    }
    const T &operator()(int64_t i, int64_t j, int64_t k) const {
        return const_cast<FArray3 *>(this)->operator()(i, j, k);
    }
    FView<T> view() { return a_.view(); }
    void fill(const T &value) { a_.fill(value); }
    T *data() { return a_.data(); }
    int64_t size() const { return a_.size(); }
    int64_t size1() const { return n1_; }
    int64_t size2() const { return n2_; }
    int64_t size3() const { return n3_; }

  private:
    FArray<T> a_;
    int64_t n1_ = 0, n2_ = 0, n3_ = 0;
};

} // namespace voran
