/*
 * Links each mesh element to a shared reference element and keeps the Jacobians of the elements
 * packed in one array. The reference numbers and the Jacobians come through two separate setters,
 * which must be given the same element count. Only set_jacobiens records that count, and the
 * getters by element check against it, so they refuse every element number until it has run.
 */
#include "estimator/typologie.hpp"

#include "estimator/free_format.hpp"
#include "kernel/stop.hpp"

#include <utility>

namespace voran {

void Typologie_t::add_elt_ref(const Element_ref_t &elt_ref) {
    if (!les_elts_ref.allocated()) les_elts_ref.allocate(1);
    if (le_nb_elts_ref == les_elts_ref.size()) {
        // Only filled positions are copied. The move replaces the array, so a reference lent by
        // elt_ref must not be kept across an addition.
        FArray<Element_ref_t> larger(2 * les_elts_ref.size());
        for (int32_t i = 1; i <= le_nb_elts_ref; ++i) larger(i) = les_elts_ref(i);
        les_elts_ref = std::move(larger);
    }
    les_elts_ref(le_nb_elts_ref + 1) = elt_ref;
    ++le_nb_elts_ref;
}

Element_ref_t Typologie_t::get_elt_ref(int32_t i) const { return elt_ref(i); }

// Checks against the filled count, not the array size, so spare room is never handed out.
// get_elt_ref relies on this check too, hence its name in the message.
const Element_ref_t &Typologie_t::elt_ref(int32_t i) const {
    if (i < 1 || i > le_nb_elts_ref) stop_with_text("typologie_t % get_elt_ref : numero d element ref incorrect");
    return les_elts_ref(i);
}

void Typologie_t::dealloc() {
    for (int32_t i = 1; i <= le_nb_elts_ref; ++i) les_elts_ref(i).dealloc();
    // Tested after the reference elements have been released; a second call therefore stops here.
    if (!les_num_elts_ref_mailles.allocated())
        stop_with_text("typologie_t % dealloc : les_num_elts_ref_mailles non alloue");
    les_num_elts_ref_mailles.deallocate();
}

void Typologie_t::get_jacobiens_maille(int32_t num_maille, int32_t &count, FArray<double> &jacob_maille) const {
    if (num_maille < 1 || num_maille > le_nb_mailles)
        stop_with_text("typologie_t % get_jacobiens_maille : num_maille incorrect");
    // An element's count is the difference of two neighbouring pointers. With pointers 1, 4, 6,
    // element 2 starts at entry 4 and has 2 Jacobians, entries 4 and 5; equal pointers give a
    // count of 0.
    const int32_t first = les_ptr_jacobiens_mailles(num_maille);
    count = les_ptr_jacobiens_mailles(num_maille + 1) - first;
    jacob_maille.allocate(count);
    for (int32_t g = 1; g <= count; ++g) jacob_maille(g) = les_jacobiens_mailles(first + g - 1);
}

void Typologie_t::print() const {
    using estimator_output::append_values;
    using estimator_output::print_record;
    print_record({});
    print_record({"typologie"});
    print_record({"========="});
    print_record({"le_nb_elts_ref : ", le_nb_elts_ref});
    print_record({"les_elts_ref : "});
    for (int32_t i = 1; i <= le_nb_elts_ref; ++i) les_elts_ref(i).print();
    print_record({});
    FItems numbers{"les_num_elts_ref_mailles : "};
    append_values(numbers, les_num_elts_ref_mailles, 1, les_num_elts_ref_mailles.size());
    print_record(numbers);
    print_record({"le_nb_mailles : ", le_nb_mailles});
    print_record({"les_jacobiens_mailles : "});
    FArray<double> jacobians;
    int32_t count = 0;
    for (int32_t m = 1; m <= le_nb_mailles; ++m) {
        get_jacobiens_maille(m, count, jacobians);
        FItems line{m, " -> "};
        append_values(line, jacobians, 1, count);
        print_record(line);
    }
}

int32_t Typologie_t::get_num_elt_ref_maille(int32_t num_maille) const {
    if (num_maille < 1 || num_maille > le_nb_mailles)
        stop_with_text("typologie_t % get_num_elt_ref_maille : num_maille incorrect");
    return les_num_elts_ref_mailles(num_maille);
}

void Typologie_t::set_num_elts_ref_mailles(int32_t m, const FArray<int32_t> &numeros) {
    les_num_elts_ref_mailles.allocate(m);
    for (int32_t e = 1; e <= m; ++e) les_num_elts_ref_mailles(e) = numeros(e);
}

void Typologie_t::set_jacobiens(int32_t m, const FArray<int32_t> &pointeurs, const FArray<double> &jacobiens) {
    le_nb_mailles = m;
    les_ptr_jacobiens_mailles.allocate(m + 1);
    for (int32_t e = 1; e <= m + 1; ++e) les_ptr_jacobiens_mailles(e) = pointeurs(e);
    // The last pointer is one past the last Jacobian: pointers 1, 4, 6 give n = 5, and m = 0 with
    // the single pointer 1 gives n = 0.
    const int32_t n = pointeurs(m + 1) - 1;
    les_jacobiens_mailles.allocate(n);
    for (int32_t k = 1; k <= n; ++k) les_jacobiens_mailles(k) = jacobiens(k);
}

namespace typologie_m {
Typologie_t constructeur() { return Typologie_t{}; }
} // namespace typologie_m

} // namespace voran
