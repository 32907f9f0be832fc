// Test fixture: a fresh temporary directory as the current directory, BRISEN
// pointing at the installation files, and the screen, standard error and
// keyboard replaced by string streams.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace voran::testing {

// Runs code that may stop: the exit status of its RunStop, -1 when it returns.
int exit_status_of(const std::function<void()> &run);

class Sandbox : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // What the program wrote on the screen (unit 6) so far.
    std::string screen() const { return screen_.str(); }
    std::string errors() const { return errors_.str(); }
    // Answers typed on the keyboard (unit 5).
    // Appends to what is still unread, so typing after a read adds input.
    void type(const std::string &text) {
        keyboard_.clear();
        keyboard_ << text;
    }

    std::filesystem::path dir() const { return dir_; }
    std::string read_file(const std::string &name) const;
    std::vector<unsigned char> read_bytes(const std::string &name) const;
    void write_file(const std::string &name, const std::string &contents) const;
    bool exists(const std::string &name) const { return std::filesystem::exists(dir_ / name); }

  private:
    std::filesystem::path dir_;
    std::filesystem::path old_cwd_;
    std::ostringstream screen_;
    std::ostringstream errors_;
    std::stringstream keyboard_;
};

} // namespace voran::testing
