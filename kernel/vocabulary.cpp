#include "kernel/vocabulary.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace voran {

namespace {

constexpr std::size_t kKey = kVocabularyKeyWidth;
constexpr std::size_t kText = kVocabularyTextWidth;
// Only the first 10 characters of a key decide a match.
constexpr std::size_t kStem = 10;
// The shared program code that lifitx accepts beside the caller's own.
constexpr std::string_view kSharedProgramCode = "GE";

// Entries that a caller looks up alone by their full key although they sort
// after another member of their 10-character group: the lookup returns each
// one's own text ("BAOCRT20CHA", the label of the chevrons' angle, sorts
// after the two chevron names "BAOCRT20CH2" and "BAOCRT20CH3").  The other
// such entries ("ANGLEOD1OX2", "ANGLEOXOX12") are printed through their
// stem's text on purpose and stay out of this list.
constexpr std::array<std::string_view, 4> kFullKeyEntries = {"LECCHYDINI0", "LECCHYDACT0", "BAOCRT20CH3",
                                                             "BAOCRT20CHA"};

[[noreturn]] void stop_vocabulary_full() {
    std::vector<std::string> lines;
    for (const char *text : {"STOP in subr. LIFITX :", "COMMON/VOCAB/ mal dimensionne",
                             "bad dimension for COMMON/VOCAB/", ""}) {
        for (auto &record : list_records(detail::items(text))) lines.push_back(record);
    }
    stop_at_once(lines);
}

// One warning line of vocabu on the destinations dest: the message head, a
// closing double quote, the French part and the English part, at most 128
// characters, without trailing blanks.
void vocabulary_warning(std::string_view dest, std::string_view head, std::string_view french,
                        std::string_view english) {
    std::string line(head);
    line += '"';
    line += french;
    line += english;
    if (line.size() > kText) line.resize(kText);
    wlig(dest, trim_right(line));
}

} // namespace

void motmaj(std::string &text) {
    for (char &c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
}

void incvoc(int32_t &count, FArray<std::string> &keys, FArray<std::string> &texts, std::string_view french,
            std::string_view english, std::string &key, std::string_view code) {
    count = count + 1;
    if (count > kVocabularyCapacity || count > keys.upper() || count > texts.upper()) stop_vocabulary_full();
    motmaj(key);
    keys(count) = fixed(key, kKey);
    const std::string_view language = trim_right(code);
    if (language == "FR")
        texts(count) = fixed(french, kText);
    else if (language == "EN")
        texts(count) = fixed(english, kText);
    else
        texts(count) = fixed(fixed(key, kKey), kText);
}

void inivoc(std::string_view code, FArray<std::string> &keys, FArray<std::string> &texts, int32_t &count) {
    int32_t stored = 0;
    std::string key;
    for (const VocabularyEntry &entry : builtin_vocabulary()) {
        key = fixed(entry.key, kKey);
        incvoc(stored, keys, texts, entry.french, entry.english, key, code);
    }
    count = stored;
}

void lifit2(std::string_view code) {
    inivoc(code, vocab.keys, vocab.texts, fvoca.count);
    oralph();
}

void lifitx(int32_t unit, std::string_view program_code, int32_t sort) {
    fvoca.count = 0;
    const std::string own = fixed(program_code, 2);
    for (;;) {
        std::string code(2, ' '), key(kKey, ' '), text(kText, ' ');
        const int status = fread(unit, "(A2,1X,A12,1X,A)", code, key, text);
        if (status == IO_EOF) break;
        if (status != IO_OK) {
            stop_at_once({" STOP in subr. LIFITX : erreur de lecture du fichier de vocabulaire",
                          " STOP in subr. LIFITX : read error in the vocabulary file"});
        }
        if (code != own && code != kSharedProgramCode) continue;
        fvoca.count = fvoca.count + 1;
        if (fvoca.count > kVocabularyCapacity) stop_vocabulary_full();
        motmaj(key);
        vocab.keys(fvoca.count) = key;
        vocab.texts(fvoca.count) = text;
    }
    if (sort == 1) oralph();
}

void oralph() {
    const int32_t count = fvoca.count;
    // The selection sort picks, for each position, the first unplaced key
    // strictly below the running minimum, which starts at twelve letters 'Z':
    // a stable ascending order, where a key not below "ZZZZZZZZZZZZ" can never
    // be placed.  A stable sort gives the same order; the keys that could not
    // be placed are checked first.
    const std::string ceiling(kKey, 'Z');
    int32_t placeable = 0;
    for (int32_t j = 1; j <= count; ++j) {
        if (vocab.keys(j) < ceiling) ++placeable;
    }
    if (placeable < count) {
        std::vector<std::string> lines;
        for (auto &record : list_records(detail::items("STOP in subr. ORALPH (IR=0)"))) lines.push_back(record);
        for (auto &record : list_records(detail::items("IC : ", placeable + 1))) lines.push_back(record);
        for (auto &record : list_records(detail::items(""))) lines.push_back(record);
        stop_at_once(lines);
    }
    std::vector<int32_t> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(),
                     [](int32_t a, int32_t b) { return vocab.keys(a) < vocab.keys(b); });
    std::vector<std::string> keys(order.size()), texts(order.size());
    for (std::size_t p = 0; p < order.size(); ++p) {
        keys[p] = std::move(vocab.keys(order[p]));
        texts[p] = std::move(vocab.texts(order[p]));
    }
    for (std::size_t p = 0; p < order.size(); ++p) {
        vocab.keys(static_cast<int64_t>(p) + 1) = std::move(keys[p]);
        vocab.texts(static_cast<int64_t>(p) + 1) = std::move(texts[p]);
    }
}

void vocabu(std::string_view key, FArray<std::string> &lines, int32_t maxlen, int32_t &lmax, int32_t nlines) {
    // Message head of every warning: the key as the caller gave it.
    std::string head = "*** VOCA , code \"" + std::string(key);
    if (head.size() > kText) head.resize(kText);
    head = std::string(trim_right(head));

    // The caller's lines: never more than its array holds, each of the width
    // of its first line.
    const int64_t available = std::max<int64_t>(lines.size(), 0);
    const int64_t base = lines.lower() - 1;
    const int32_t width = available > 0 ? static_cast<int32_t>(lines(base + 1).size()) : 0;
    auto line = [&](int32_t i) -> std::string & {
        std::string &l = lines(base + i);
        if (static_cast<int32_t>(l.size()) < width) l.resize(static_cast<std::size_t>(width), ' ');
        return l;
    };

    int32_t m = maxlen;
    if (width < m) {
        vocabulary_warning("l", head, " : Chaine sous-dimensionnee", " - Undersized chain ! ***");
        m = width;
    }
    int32_t n = nlines;
    if (n > available) n = static_cast<int32_t>(available);

    if (n > 0 && m > 0) {
        for (int32_t i = 1; i <= n; ++i) std::fill_n(line(i).begin(), m, 'X');
    }

    int32_t kfirst = 0, klast = 0;
    frazdf(key, kfirst, klast);
    const int32_t significant = std::min<int32_t>(klast, static_cast<int32_t>(kKey));
    const std::string search = fixed(key.substr(0, static_cast<std::size_t>(std::max(significant, 0))), kKey);
    const std::string_view stem = std::string_view(search).substr(0, kStem);

    if (nlines == 0 && available > 0) n = 1;
    lmax = 0;

    // One comparison with the middle entry picks the half to scan, widened by
    // 50 entries across the middle so that a group straddling it is found
    // from its first member.
    const int32_t count = fvoca.count;
    int32_t from = 1, to = count;
    if (count >= 2) {
        const int32_t middle = count / 2;
        if (search < vocab.keys(middle))
            to = std::min(count, middle + 50);
        else
            from = std::max(1, middle - 50);
    }
    auto agrees = [&](int32_t e) { return std::string_view(vocab.keys(e)).substr(0, kStem) == stem; };

    int32_t f = 0;
    const bool full_key = significant > static_cast<int32_t>(kStem) &&
                          std::find(kFullKeyEntries.begin(), kFullKeyEntries.end(), trim_right(search)) !=
                              kFullKeyEntries.end();
    if (full_key) {
        for (int32_t e = from; e <= to && f == 0; ++e) {
            if (vocab.keys(e) == search) f = e;
        }
    }
    for (int32_t e = from; e <= to && f == 0; ++e) {
        if (agrees(e)) f = e;
    }

    if (f == 0) {
        vocabulary_warning("l+e", head, " : Pas de chaine", " - No chain ! ***");
        lmax = m;
        return;
    }

    auto copy_text = [&](int32_t i, const std::string &text) {
        std::string &l = line(i);
        const int32_t take = std::clamp<int32_t>(m, 0, static_cast<int32_t>(kText));
        std::fill(l.begin(), l.end(), ' ');
        std::copy_n(text.begin(), std::min<int32_t>(take, width), l.begin());
    };

    if (n >= 1) copy_text(1, vocab.texts(f));
    lmax = len_trim(vocab.texts(f));

    int32_t i = 1;
    bool all_asked = false;
    for (int32_t e = f + 1; e <= count && agrees(e); ++e) {
        i = i + 1;
        if (i > n) {
            all_asked = true;
            break;
        }
        copy_text(i, vocab.texts(e));
        const int32_t length = std::max(len_trim(vocab.texts(e)), 1);
        lmax = std::max(lmax, length);
    }
    if (!all_asked && i < n) {
        vocabulary_warning("l", head, " : moins de lignes que demande", " - less lines than expected ! ***");
    }
    if (lmax > m) {
        vocabulary_warning("l", head, " : chaine tronquee", " - truncated chain ! ***");
        lmax = m;
    }
}

} // namespace voran
