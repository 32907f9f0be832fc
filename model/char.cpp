// Module CHAR: one load case per CHAR module.  blchar reads the print
// indicator and owns the work arrays of char_m; exchar reads the load lines,
// hands each to its load type and writes the case to the load-case files.
#include "model/char.hpp"

#include "fe/local_frames.hpp"
#include "kernel/arrlec.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>

namespace voran {

namespace char_m {

namespace {
// Gives a new array of n elements, or of one element when n is 0, so that a model without groups
// (ngrpe = 0) still gets arrays that can be viewed. The earlier contents are lost.
template <class T> void fresh(FArray<T> &a, int64_t n) {
    a.deallocate();
    a.allocate(std::max<int64_t>(n, 1));
}
} // namespace

void allocate_all() {
    const int64_t nelt = elem.nelt, nnt = codl.nnt, ndim = codl.ndim, ngrpe = elem.ngrpe;
    // L bounds the length of the lists on a load line. For 50 elements in 2D, L is 200, so knum
    // holds at least 300 entries and vf at least 600; in 3D, L is 500, which gives at least 600
    // and 1800.
    const int64_t l = ndim == 3 ? 10 * nelt : 4 * nelt;
    const int64_t nknum = std::max({nnt, ngrpe, l + 100});
    fresh(vfg, codl.ndlt);
    fresh(knum, nknum);
    fresh(vf, std::max<int64_t>({codl.ndlt, nnt, (l + 100) * ndim}));
    fresh(kloce, asse.ndle);
    fresh(vcore, ndim * elem.nnel);
    fresh(vfe, asse.ndle);
    fresh(vint, pint.lpint);
    fresh(kinte, 2 * nelt);
    fresh(vcone, cont.nsig);
    fresh(vfvg, 10 * nelt + ngrpe);
    fresh(vfve, 10 * int64_t{elem.nnel});
    fresh(vsig, nelt * cont.nsig);
    fresh(vefc, 9 * int64_t{necty.npb});
    fresh(vfel, 10 * int64_t{elem.nnel});
    // The length of knum is kept as a 32-bit number, so a longer array is recorded as INT32_MAX
    // instead of wrapping to a negative length.
    secur.value = static_cast<int32_t>(std::min<int64_t>(knum.size(), INT32_MAX));
}

// Also covers the arrays that exchar allocates for a single load line, since an exception thrown
// inside a load leaves them allocated. The stride goes back to 0 together with vnorm so that it
// does not describe a freed array.
void release_all() {
    for (auto *a : {&vfg, &vf, &vcore, &vfe, &vint, &vcone, &vfvg, &vfve, &vsig, &vefc, &vfel}) a->deallocate();
    for (auto *a : {&knum, &kloce, &kinte, &kinte2}) a->deallocate();
    vcong.deallocate();
    vsg.deallocate();
    for (auto *a : {&vha, &vchyd, &pvols, &pvolf, &vnorm}) a->deallocate();
    normal_stride = 0;
}

} // namespace char_m

// ---------------------------------------------------------------------------
// Records whose length is read inside them.

std::string FreeRecord::next_word() {
    // Copies still owed from an earlier r*v come before any new word, even when the next value is
    // asked for by another get.
    if (repeat_ > 0) {
        --repeat_;
        return repeated_;
    }
    // A blank line yields no words, so the loop simply reads on. Words left over on a line wait
    // for the next call: one record may span several lines, and one line may serve several calls.
    while (pos_ >= words_.size()) {
        std::string line;
        const int st = io_read_line(esexe.data_unit, line);
        if (st != IO_OK)
            arrlec("CHAR", keyword_, 0, st > 0 ? 1 : 0, label_, eclav.screen, esexe.listing_unit, esexe.data_unit);
        words_.clear();
        pos_ = 0;
        std::string w;
        for (char c : line) {
            if (c == ' ' || c == ',' || c == '\t') {
                if (!w.empty()) words_.push_back(w);
                w.clear();
            } else {
                w += c;
            }
        }
        if (!w.empty()) words_.push_back(w);
    }
    std::string w = words_[pos_++];
    // r*v stands for r copies of v.
    const auto star = w.find('*');
    // With "3*2.5", r is 3: this call returns "2.5" and repeat_ = 2 serves the next two calls
    // without touching words_. A star in first place, or a prefix that is not an integer of at
    // least 1, leaves the word whole.
    if (star != std::string::npos && star > 0) {
        int32_t r = 0;
        if (lread_text(w.substr(0, star), r) == IO_OK && r >= 1) {
            repeated_ = w.substr(star + 1);
            repeat_ = r - 1;
            return repeated_;
        }
    }
    return w;
}

void FreeRecord::get(int32_t &v) {
    const std::string w = next_word();
    if (lread_text(w, v) != IO_OK)
        arrlec("CHAR", keyword_, 0, 1, label_, eclav.screen, esexe.listing_unit, esexe.data_unit);
}

// Takes its words from the same stream as the integer form, so a repeat begun by one form can be
// finished by the other.
void FreeRecord::get(double &v) {
    const std::string w = next_word();
    if (lread_input_text(w, v) != IO_OK)
        arrlec("CHAR", keyword_, 0, 1, label_, eclav.screen, esexe.listing_unit, esexe.data_unit);
}

// ---------------------------------------------------------------------------

namespace {

// Each name is padded to four characters because exchar pads the word it compares. A name added
// here without a branch of its own in exchar falls through to precha, and then needs an entry in
// face_kind as well.
constexpr const char *kLoadTypes[] = {"EFD ", "SOL ", "ECO ", "WTB ", "POI ", "DVU ", "DVS ", "ECH ", "SIG ",
                                      "PST ", "PUR ", "PUK ", "PNC ", "PNU ", "LAM ", "DEC ", "EXC ", "PHS ",
                                      "CUR ", "CNU ", "OUR ", "ONU ", "FOS ", "FUR ", "FNU ", "FUS ", "FNS "};

// Face-load kinds of the face-load keywords.
int32_t face_kind(std::string_view w) {
    static const std::pair<const char *, int32_t> table[] = {
        {"PUR ", 1}, {"PUK ", 43}, {"PNU ", 2}, {"PHS ", 21}, {"CUR ", 3}, {"CNU ", 4}, {"OUR ", 5},
        {"ONU ", 6}, {"FOS ", 7},  {"FUR ", 8}, {"FNU ", 9},  {"FUS ", 81}, {"FNS ", 91}};
    for (const auto &[k, inat] : table)
        if (w == k) return inat;
    return 0;
}

// Runs integr twice over the model, for codes 1 and 11, each with its own table and unit. With
// lpint = 1000 and ndir = 256, a block takes 1000 / 256 + 1 = 4 records, and three element types
// make nrect 12. With nrect 0 no file is opened and both units keep the 0 that exchar gave them.
void build_integration_files() {
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    rgdt.icod = 1;
    if (fint.nrect != 0) {
        fictrv(3, fint.unit);
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, char_m::vint.view(),
               char_m::kinte.view(), fint.unit, pint.lpint, fint.nrec_block, rgdt.icod, char_m::element_routine);
    }
    // The second pass reuses vint as its buffer but must fill kinte2, since kinte has to keep the
    // table of code 1 for the loads.
    rgdt.icod = 11;
    if (fint.nrect != 0) {
        fictrv(3, fint.unit2);
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, char_m::vint.view(),
               char_m::kinte2.view(), fint.unit2, pint.lpint, fint.nrec_block, rgdt.icod, char_m::element_routine);
    }
    // The load lines that follow start from code 1, not from the 11 of the last pass.
    rgdt.icod = 1;
}

} // namespace

bool is_load_type(std::string_view word) {
    return std::any_of(std::begin(kLoadTypes), std::end(kLoadTypes), [&](const char *k) { return word == k; });
}

std::string file_name_shown(const std::string &name) {
    // Leading blanks are kept: "  ab cd" gives "  ab". A name of blanks alone has no first
    // character to search from and comes back whole.
    return name.substr(0, name.find(' ', name.find_first_not_of(' ')));
}

void refuse_group_count(std::string_view routine, int32_t code, int32_t ng) {
    print_empty_line();
    print_message(MessageLine(" **** " + message_text("MSGERR449")) << " " + integer_text(ng) + " ****");
    gsterr(routine, code, 1);
    // The exception unwinds through blchar, which frees the work arrays of the module before
    // passing it on.
    throw RunStop{exit_status_for_code(code)};
}

void refuse_group_number(std::string_view routine, int32_t code, int32_t group) {
    print_empty_line();
    print_message(MessageLine(" **** " + message_text("GROUPNUMER"))
                  << " " + integer_text(group) + " : " + message_text("MSGERR1001") + " ****");
    gsterr(routine, code, 1);
    throw RunStop{exit_status_for_code(code)};
}

// Reads one case in three stages: reset what the previous case left in the shared records, let
// each load line add its share to the work arrays, then rotate and write the result. The loads
// depend on the reset, as they find their options in those records and not in arguments.
void exchar() {
    char_m::kinte2.deallocate();
    char_m::kinte2.allocate(std::max<int64_t>(2 * int64_t{elem.nelt}, 1));
    rgdt.icod = 1;
    // The first case after a module that took the cases in force starts
    // them anew.
    if (sets_taken.loads) {
        // Clearing the flag makes the restart happen once. nchar is raised just below, so the
        // first new case is number 1, and the vector file is rewound only if it has a unit.
        sets_taken.loads = false;
        cchar.nchar = 0;
        if (fchar.unit_vectors != 0) io_rewind(fchar.unit_vectors);
    }
    cchar.nchar += 1;
    // Raised after each load, so a load routine finds the number of its own line here, counted
    // from 1.
    cchar.nlines = 1;
    cchar.once = 0;
    sigz.initial_stress = 0;
    sigz.ltable = 0;
    sumo.body = 0;
    ecoul.value = 0;
    char_m::vfg.fill(0.0);
    // Zero marks a file as not opened; the end of the case closes only units that are not 0.
    fint.unit = 0;
    fint.unit2 = 0;
    if (typex.value == 1) build_integration_files();
    char_m::vnorm.deallocate();
    char_m::normal_stride = 0;
    if (typex.value == 1 && tact2.word(12) > 0 && fint.nrect != 0) {
        // Before any load lays stresses on the element nodes.
        char_m::normal_stride = codl.ndim * tact2.word(1);
        char_m::vnorm.allocate(std::max<int64_t>(int64_t{elem.nelt} * char_m::normal_stride, 1));
        interface_load_normals(char_m::kinte.view(), char_m::vcore.view(), char_m::vnorm.view(),
                               char_m::normal_stride);
    }

    for (;;) {
        std::string text(128, ' ');
        int32_t length = 0;
        rlig("d", text, length);
        // An empty read ends the case just as a foreign keyword does, and what was read so far is
        // still written.
        if (length == 0) break;
        std::string word = text.substr(0, std::min<std::size_t>(4, text.size()));
        word.resize(4, ' ');
        if (!is_load_type(word)) {
            // Not a load line: the module loop reads it as its next keyword.
            io_backspace(esexe.data_unit);
            break;
        }
        if (word == "SOL ") {
            solcha();
        } else if (word == "POI ") {
            // The record after POI decides the form: a letter (code above
            // 64) means self weight from ELEM with no further data.
            std::string next(128, ' ');
            // The record is only looked at and then put back, so poicha reads it again itself. "M"
            // (code 77) sets once, while a digit, a sign or a blank lies below 64 and does not.
            int32_t n = 0;
            rlig("d", next, n);
            if (n == 0) break;
            if (static_cast<unsigned char>(next[0]) > 64) cchar.once = 1;
            io_backspace(esexe.data_unit);
            poicha();
        } else if (word == "DVU " || word == "DVS ") {
            // Both keywords share one routine, which can tell them apart only by this code.
            rgdt.icod = word == "DVU " ? 81 : 82;
            dvucha();
        } else if (word == "ECH ") {
            echang();
        } else if (word == "PNC ") {
            pnccha();
        } else if (word == "LAM ") {
            // The flag is reset once per case, ahead of the loop, so one line of this kind marks
            // the whole case whatever lines follow it.
            sigz.initial_stress = 1;
            lamcha();
        } else if (word == "EFD ") {
            sigz.initial_stress = 1;
            efdcha();
        } else if (word == "ECO ") {
            // The arrays of this load are sized anew for each ECO line, and ecoul.value is 1 only
            // around ecocha, so later lines of the case find 0 again.
            char_m::fresh(char_m::vha, codl.nnt);
            char_m::fresh(char_m::pvolf, elem.ngrpe);
            ecoul.value = 1;
            ecocha();
            ecoul.value = 0;
            char_m::vha.deallocate();
            char_m::pvolf.deallocate();
        } else if (word == "WTB ") {
            char_m::fresh(char_m::vha, codl.nnt);
            char_m::fresh(char_m::pvols, 2 * int64_t{elem.ngrpe});
            char_m::fresh(char_m::vcong, int64_t{elem.nelt} * cont.nsig);
            wtbcha();
            char_m::vha.deallocate();
            char_m::pvols.deallocate();
            char_m::vcong.deallocate();
        } else if (word == "SIG ") {
            sigz.initial_stress = 1;
            // Both stress arrays hold nsig values per element: 100 elements with nsig = 4 need 400
            // entries, the second array in 4-byte reals.
            const int64_t n = std::max<int64_t>(int64_t{elem.nelt} * cont.nsig, 1);
            char_m::vcong.deallocate();
            char_m::vcong.allocate(n);
            char_m::vsg.deallocate();
            char_m::vsg.allocate(n);
            char_m::fresh(char_m::vchyd, codl.nnt);
            sigcha();
            char_m::vcong.deallocate();
            char_m::vsg.deallocate();
            char_m::vchyd.deallocate();
        } else if (word == "PST ") {
            sigz.initial_stress = 1;
            char_m::vcong.deallocate();
            char_m::vcong.allocate(std::max<int64_t>(int64_t{elem.nelt} * cont.nsig, 1));
            pstcha();
            char_m::vcong.deallocate();
        } else if (word == "DEC ") {
            deccha();
        } else if (word == "EXC ") {
            sigz.initial_stress = 1;
            exccha();
        } else {
            // These two kinds depend on four.value being set, so its absence is reported before
            // any of their data is read.
            if ((word == "OUR " || word == "ONU ") && four.value == 0) {
                wlig("l+e", " ");
                wlig("l+e", " ---> " + word.substr(0, 3));
                msgerr("EXCHAR", 408, 1, 9999);
            }
            precha(face_kind(word), word);
        }
        cchar.nlines += 1;
    }

    // Printed before trafor, so the listing shows the vector as the loads assembled it, without
    // the rotation to local frames.
    if (esexe.mexe >= 3) {
        afflbl(5);
        aftitr("VECTSOLTOT", 30, 4, "-");
        afflbl(1);
        pr2mb(model::kdlnc, char_m::vfg.view());
        afflbl(2);
    }
    // In this mode the lines have been read and perhaps printed, but no case is written. No
    // integration file was opened either, so there is none to close.
    if (typex.value == 0) {
        char_m::kinte2.deallocate();
        return;
    }
    // The rotation has to come before the case is written. It relies on the angles that COND
    // stored in vrepv, already turned into radians.
    if (cond.nrep != 0) trafor(char_m::vfg.view(), model::krepn, model::vrepv, model::kdlnc, codl, 1);
    write_load_case(char_m::vfg.view(), char_m::vsig.view(), char_m::vefc.view());
    if (fint.unit != 0) ficclo(fint.unit);
    if (fint.unit2 != 0) ficclo(fint.unit2);
    char_m::kinte2.deallocate();
}

void blchar() {
    int32_t mexe = 0;
    read_values(RecordPlace{"CHAR"}, "INDICATEUR MEXE", mexe);
    esexe.mexe = std::min(mexe, 4);
    if (esexe.mexe > 0) {
        afflbl(2);
        aftimo("TITGDOCHAR", "CHAR", 4, 1);
    }
    char_m::allocate_all();
    // Load errors leave by exception, so the arrays are freed on both ways out and the exception
    // goes on unchanged.
    try {
        exchar();
    } catch (...) {
        char_m::release_all();
        throw;
    }
    char_m::release_all();
}

} // namespace voran
