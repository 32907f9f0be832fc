// Build step: turns the checked-in vocabulary table (one entry a line: key,
// French text, English text, separated by tabs, in storing order; '#' starts
// a comment line) into the C++ source that the kernel loads.  A malformed
// line fails the build with its line number.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kKeyMax = 12;
constexpr std::size_t kTextMax = 128;

struct Entry {
    std::string key, french, english;
};

bool valid_key(const std::string &key) {
    if (key.size() < 2 || key.size() > kKeyMax) return false;
    for (unsigned char c : key) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    }
    return true;
}

// A C++ string literal holding the bytes of s; bytes outside printable ASCII
// are written as three-digit octal escapes, which never run into the next
// character.
std::string literal(const std::string &s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 32 && c < 127 && c != '?') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

bool fail(const std::string &file, int line, const std::string &why) {
    std::cerr << file << ":" << line << ": " << why << "\n";
    return false;
}

bool read_table(const std::string &file, std::vector<Entry> &entries) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(file, 0, "cannot open the table");
    std::string line;
    int number = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (fields.size() != 3) {
            ok = fail(file, number, "expected 3 tab-separated fields (key, French, English)");
            continue;
        }
        Entry e{fields[0], fields[1], fields[2]};
        if (!valid_key(e.key)) ok = fail(file, number, "invalid key '" + e.key + "'");
        for (std::string *text : {&e.french, &e.english}) {
            // Trailing blanks do not count: texts are stored blank-padded.
            while (!text->empty() && text->back() == ' ') text->pop_back();
            if (text->size() > kTextMax) ok = fail(file, number, "text longer than 128 bytes for " + e.key);
            if (text->empty()) ok = fail(file, number, "blank text for " + e.key);
        }
        entries.push_back(std::move(e));
    }
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: vocabulary_gen TABLE.tsv OUTPUT.cpp\n";
        return 2;
    }
    std::vector<Entry> entries;
    if (!read_table(argv[1], entries)) return 1;

    std::ostringstream out;
    out << "// Generated from the vocabulary table by vocabulary_gen: do not edit.\n"
        << "#include \"kernel/vocabulary.hpp\"\n\n"
        << "namespace voran {\n\nnamespace {\n\n"
        << "constexpr VocabularyEntry kBuiltinVocabulary[" << entries.size() << "] = {\n";
    for (const Entry &e : entries)
        out << "    {" << literal(e.key) << ", " << literal(e.french) << ", " << literal(e.english) << "},\n";
    out << "};\n\n} // namespace\n\n"
        << "std::span<const VocabularyEntry> builtin_vocabulary() { return kBuiltinVocabulary; }\n\n"
        << "} // namespace voran\n";

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    return file ? 0 : 1;
}
