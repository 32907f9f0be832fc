// Data-file writing shared by the benchmark generators.
#pragma once

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>

// Writes values a few to a line: the data reader takes any line break.
class ListWriter {
  public:
    explicit ListWriter(std::ostream &out, std::size_t width = 72) : out_(out), width_(width) {}
    template <class T> void add(const T &value) {
        std::ostringstream s;
        s << value;
        const std::string text = s.str();
        if (!line_.empty() && line_.size() + 1 + text.size() > width_) flush();
        if (!line_.empty()) line_ += ' ';
        line_ += text;
    }
    void flush() {
        if (!line_.empty()) out_ << line_ << '\n';
        line_.clear();
    }
    ~ListWriter() { flush(); }

  private:
    std::ostream &out_;
    std::size_t width_;
    std::string line_;
};

