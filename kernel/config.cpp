#include "kernel/config.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/numbers.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace voran {

namespace {

constexpr std::size_t kPathWidth = 200;
constexpr std::size_t kKeyWidth = 20;
constexpr std::size_t kValueWidth = 42;
constexpr std::size_t kLineWidth = 80;

// The record lengths of the direct-access results file are counted in
// 4-byte words of ICLB bytes; the file layer counts bytes, so only 4 fits.
constexpr int32_t kSupportedIclb = 4;

// A line as the line writer prints it: no trailing blanks, at least six
// columns.
std::string screen_line(std::string_view text) {
    std::string line(trim_right(text));
    if (line.size() < 6) line.resize(6, ' ');
    return line;
}

std::string cut(std::string_view text, int32_t n) {
    return std::string(text.substr(0, static_cast<std::size_t>(std::clamp<int64_t>(n, 0, text.size()))));
}

[[noreturn]] void stop_variable_unset(std::string_view envname) {
    const std::string var(trim_right(envname));
    stop_at_once({screen_line(""), screen_line(""),
                  screen_line(" **** Environnement VORAN-GRMT correspondant a " + var + " non  defini ****"),
                  screen_line("      Environment  corresponding to " + var + " not defined"), screen_line(""),
                  screen_line(" STOP in FIPATH, IERRVQ = 1"), screen_line("")});
}

[[noreturn]] void stop_file_unreachable(std::string_view name, std::string_view envname, std::string_view value) {
    const std::string file(name);
    const std::string var(trim_right(envname));
    stop_at_once({screen_line(""), screen_line(""), screen_line(" **** Fichier " + file + " non accessible ****"),
                  screen_line(""), screen_line("      File    " + file + "  not reachable"),
                  screen_line(std::string(14, ' ') + "Verify the path defined by " + var),
                  screen_line(std::string(14, ' ') + "\"" + std::string(value) + "\""), screen_line(""),
                  screen_line(" STOP in FIPATH, IERRVQ = 2"), screen_line("")});
}

[[noreturn]] void stop_iclb_refused(std::string_view file, int32_t iclb) {
    const std::string name(trim_right(file));
    const std::string value = std::to_string(iclb);
    stop_at_once({screen_line(""), screen_line(""),
                  screen_line(" **** Fichier " + name + " : ICLB = " + value +
                              " non admis, seule la valeur 4 est possible ****"),
                  screen_line("      File    " + name + " : ICLB = " + value + " not supported, only 4 is possible"),
                  screen_line(""), screen_line(" STOP in LITMAT, IERRVQ = 9999"), screen_line("")});
}

// One key of the machine-configuration file and where its value goes.
struct ConfigKey {
    enum class Kind { Text, Integer, Real };
    const char *key;
    Kind kind;
    std::string *text = nullptr; // Text: the record's text
    std::size_t pos = 0;         //       0-based start of the field in it
    std::size_t width = 0;       //       characters copied
    int32_t *integer = nullptr;  // Integer
    double *real = nullptr;      // Real
};

ConfigKey text_key(const char *key, std::string &text, std::size_t first, std::size_t width) {
    return ConfigKey{key, ConfigKey::Kind::Text, &text, first - 1, width};
}
ConfigKey integer_key(const char *key, int32_t &target) {
    ConfigKey k{key, ConfigKey::Kind::Integer};
    k.integer = &target;
    return k;
}
ConfigKey real_key(const char *key, double &target) {
    ConfigKey k{key, ConfigKey::Kind::Real};
    k.real = &target;
    return k;
}

// The keys in the order they are compared.
std::vector<ConfigKey> config_keys() {
    return {
        text_key("MACHN", osgen.text, 21, 10),
        text_key("SYEX", osgen.text, 31, 8),
        text_key("MAXMEM", osmem1.text, 1, 10),
        integer_key("LVAMEM", osmem2.lvamem),
        integer_key("LWAMEM", osmem2.lwamem),
        integer_key("LNOM1", lonom.lnom1),
        integer_key("NCM", elem.ncm),
        integer_key("NCG", elem.ncg),
        integer_key("NPREL", elem.nprel),
        integer_key("LNOM2", lonom.lnom2),
        text_key("DIAL1", osgen.text, 39, 5),
        text_key("DIAL2", osgen.text, 44, 5),
        integer_key("NDIR", acdir.ndir),
        integer_key("NSEQ", acdir.nseq),
        integer_key("ICLB", acdir.iclb),
        real_key("VGRAND", const_.vgrand),
        integer_key("KGRAND", const_.kgrand),
        text_key("CPAR1", osclc.text, 25, 1),
        text_key("CPAR2", osclc.text, 26, 1),
        text_key("SFX1", osclc.text, 1, 4),
        text_key("SFX2", osclc.text, 5, 4),
        text_key("SFX3", osclc.text, 9, 4),
        text_key("SFX4", osclc.text, 13, 4),
        text_key("SFX5", osclc.text, 17, 4),
        text_key("SFX6", osclc.text, 21, 4),
        integer_key("IPRESU", fadres.ipresu),
        integer_key("IVERFC", fadres.iverfc),
        integer_key("IPGMSH", postpro.ipgmsh),
    };
}

// Stores a value for its key; a value that does not convert keeps the target.
void apply_value(const ConfigKey &k, const std::string &value, int32_t lvalue) {
    const int32_t n = std::min<int32_t>(lvalue, static_cast<int32_t>(kValueWidth));
    int32_t flag = 0;
    switch (k.kind) {
    case ConfigKey::Kind::Text: k.text->replace(k.pos, k.width, fixed(value, k.width)); break;
    case ConfigKey::Kind::Integer: deconi(value, n, *k.integer, flag); break;
    case ConfigKey::Kind::Real: decodp(value, n, *k.real, flag); break;
    }
    if (k.integer == &fadres.iverfc && (fadres.iverfc < 0 || fadres.iverfc > 3)) fadres.iverfc = 0;
}

} // namespace

void bdconf() {
    varenv.name = fixed("BRISEN", 40);
    ficonf.news = fixed("DEVODIVE42.NOUV", 20);
    ficonf.machine = fixed("DEVODIVE42.MTRL", 20);
    ficonf.language = fixed("DEVODIVE42.LANG", 20);
}

void defaut() {
    osgen.text = std::string(20, ' ') + std::string(10, '~') + std::string(8, '~') + fixed("1X", 5) + fixed("$", 5);
    osmem1.text = fixed("1000000", 10);
    osmem2.lvamem = 800000;
    osmem2.lwamem = 20000;
    lonom.lnom1 = 5;
    lonom.lnom2 = 16;
    elem.ncm = 200;
    elem.ncg = 50;
    elem.nprel = 500;
    acdir.ndir = 2375;
    acdir.nseq = 2375;
    acdir.iclb = 4;
    const_.vgrand = 1.0e76;
    const_.kgrand = 2147483647;
    osclc.text = "databin listresutracdres_.";
    fadres.ipresu = 0;
    fadres.iverfc = 0;
}

void litmat() {
    defaut();

    const std::string env(trim_right(varenv.name));
    const std::string name(trim_right(ficonf.machine));
    std::string path;
    int32_t lpath = 0;
    fipath(env, name, static_cast<int32_t>(name.size()), 0, path, lpath);

    int32_t unit = 0;
    ficop(path.substr(0, static_cast<std::size_t>(lpath)), "SEQUENTIAL", "FORMATTED", "PERM", unit);

    const std::vector<ConfigKey> keys = config_keys();
    std::string key(kKeyWidth, ' ');
    std::string value(kValueWidth, ' ');
    int32_t lkey = 0, lvalue = 0, status = 0;
    for (;;) {
        liconf(key, lkey, value, lvalue, status, unit);
        if (status == 2) break;
        if (status == 1) continue;
        // Keys are compared whole and case-sensitive; a key longer than the
        // 20 characters kept matches none.
        if (lkey < 1 || lkey > static_cast<int32_t>(kKeyWidth)) continue;
        const std::string_view word(key.data(), static_cast<std::size_t>(lkey));
        for (const ConfigKey &k : keys) {
            if (word == k.key) {
                apply_value(k, value, lvalue);
                break;
            }
        }
    }
    ficclo(unit);

    if (acdir.iclb != kSupportedIclb) stop_iclb_refused(name, acdir.iclb);
}

void fipath(std::string_view envname, std::string_view fname, int32_t lfname, int32_t mode, std::string &path,
            int32_t &lpath) {
    const std::string name = cut(fname, lfname);
    const int32_t lname = static_cast<int32_t>(name.size());
    int32_t exists = 0;

    // An empty name names no file (the installation directory itself exists).
    if (mode == 0 && lname > 0) {
        inqufi(name, exists);
        if (exists == 1) {
            path = fixed(name, kPathWidth);
            lpath = lname;
            return;
        }
    }

    int32_t found = 0, lvalue = 0;
    std::string value;
    locenv(envname, found, lvalue, value);
    if (found == 0) stop_variable_unset(envname);

    // No separator: the variable holds the directory with its trailing '/'.
    // A directory and name that do not fit the 200 columns of the path name
    // no file that can be opened, so they count as not found.
    const std::string dir = value.substr(0, static_cast<std::size_t>(lvalue));
    if (lname > 0 && dir.size() + name.size() <= kPathWidth) {
        path = fixed(dir + name, kPathWidth);
        lpath = lvalue + lname;
        inqufi(dir + name, exists);
        if (exists == 1) return;
    } else {
        path = std::string(kPathWidth, ' ');
    }

    if (mode == 2) {
        lpath = 0;
        return;
    }
    stop_file_unreachable(name, envname, dir);
}

void locenv(std::string_view name, int32_t &found, int32_t &length, std::string &value) {
    const std::string var(trim_right(name));
    const char *env = var.empty() ? nullptr : std::getenv(var.c_str());
    value = fixed(env != nullptr ? std::string_view(env) : std::string_view(), kPathWidth);
    length = static_cast<int32_t>(trim_right(value).size());
    found = length > 0 ? 1 : 0;
}

void liconf(std::string &key, int32_t &lkey, std::string &value, int32_t &lvalue, int32_t &status, int32_t unit) {
    status = 0;
    std::string line;
    // A read error other than the end of the file ends the reading as the
    // end of the file does: what was read so far stands.  A line has 80
    // columns; one with text past them is refused rather than cut.
    if (read_line_within(unit, line, kLineWidth) != IO_OK) {
        status = 2;
        return;
    }
    line = fixed(line, kLineWidth);
    if (line[0] == '#') {
        status = 1;
        return;
    }

    int32_t first = 0, last = 0;
    frabdf(line, first, last, " ");
    const std::size_t eqpos = line.find('=');
    const int32_t eq = eqpos == std::string::npos ? 0 : static_cast<int32_t>(eqpos) + 1;

    // The key: the first word of columns first to eq - 1.
    lkey = 0;
    key = std::string(kKeyWidth, ' ');
    if (eq - 1 >= first) {
        const std::string head = line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(eq - first));
        int32_t wfirst = 0, wlast = 0;
        nexmot(head, " ", 1, wfirst, wlast);
        if (wlast >= wfirst) {
            lkey = wlast - wfirst + 1;
            key = fixed(head.substr(static_cast<std::size_t>(wfirst - 1), static_cast<std::size_t>(lkey)), kKeyWidth);
        }
    }

    // The value: columns eq + 1 to last without their leading blanks.
    lvalue = 0;
    value = std::string(kValueWidth, ' ');
    int32_t vfirst = eq + 1;
    while (vfirst <= last && line[static_cast<std::size_t>(vfirst - 1)] == ' ') ++vfirst;
    if (vfirst <= last) {
        lvalue = last - vfirst + 1;
        value = fixed(line.substr(static_cast<std::size_t>(vfirst - 1), static_cast<std::size_t>(lvalue)), kValueWidth);
    }
}

} // namespace voran
