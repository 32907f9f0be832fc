// Installation files and machine configuration: the names of the
// installation files, the built-in defaults, the machine-configuration file
// read over them, and the three helpers that the language and news files
// share (finding a configuration file, reading an environment variable,
// splitting a "KEY = value" line).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// Names the installation files and the installation variable (varenv, ficonf).
void bdconf();

// Sets every built-in default of the machine configuration.
void defaut();

// defaut, then reads the machine-configuration file over the defaults.
void litmat();

// Finds a configuration file.  mode 0 looks in the current directory first;
// mode 2 makes the file optional (lpath = 0 when it is not found).  path
// receives 200 characters, path(1:lpath) being the name to open.  Stops when
// the variable is unset (code 1) or the file is found nowhere (code 2).
void fipath(std::string_view envname, std::string_view fname, int32_t lfname, int32_t mode, std::string &path,
            int32_t &lpath);

// Reads an environment variable: value (200 characters), its length without
// trailing blanks, found = 1 when that length is above 0.
void locenv(std::string_view name, int32_t &found, int32_t &length, std::string &value);

// Reads the next line of a formatted unit and splits it at the first '=':
// key (20 characters) and lkey, value (42 characters) and lvalue; status 0 a
// line was split, 1 a comment ('#' in column 1), 2 the end of the file (key
// and value then keep their contents).
void liconf(std::string &key, int32_t &lkey, std::string &value, int32_t &lvalue, int32_t &status, int32_t unit);

} // namespace voran
