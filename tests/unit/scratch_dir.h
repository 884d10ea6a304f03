// A temporary directory for one test, removed with everything in it afterwards.
#ifndef CSIDL_TESTS_SCRATCH_DIR_H
#define CSIDL_TESTS_SCRATCH_DIR_H

#include <cstdlib>
#include <filesystem>
#include <string>

class scratch_dir {
  public:
    scratch_dir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "csidl-test-XXXXXX").string();
        // mkdtemp writes the unique name over the six X in place, so the pattern must be a
        // writable string and is stored only after the call.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    ~scratch_dir() { std::filesystem::remove_all(path_); }
    // Not copyable: two owners would each remove the same directory, the first while the other
    // still uses it.
    scratch_dir(const scratch_dir &) = delete;
    scratch_dir &operator=(const scratch_dir &) = delete;

    const std::filesystem::path &path() const { return path_; }

  private:
    std::filesystem::path path_;
};

#endif
