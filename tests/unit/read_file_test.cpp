#include "posix/read_file.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>

namespace {

class read_file : public testing::Test {
  protected:
    std::string write(const std::string &name, const std::string &bytes)
    {
        const std::string path = (dir.path() / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The bytes read, or "absent" or "failed".
    std::string read(const std::string &path, std::size_t capacity)
    {
        std::size_t size = 99;
        switch (::read_file(path.c_str(), buffer, capacity, size)) {
        case file_outcome::absent:
            EXPECT_EQ(size, 0U) << path;
            return "absent";
        case file_outcome::failed:
            EXPECT_EQ(size, 0U) << path;
            return "failed";
        case file_outcome::read:
            break;
        }
        return {buffer, size};
    }

    scratch_dir dir;
    char buffer[64]{};
};

// A file that fits in the buffer is read whole, its last line with or without its end; one that
// does not fit has failed, however it ends: no part of it is taken for the whole.
TEST_F(read_file, reads_whole_what_fits_in_the_buffer_and_nothing_else)
{
    const struct {
        const char *bytes;
        std::size_t capacity;
        const char *expected;
    } cases[] = {
        {"a\nbb\nccc\n", 64, "a\nbb\nccc\n"}, {"a\nbb\nccc", 64, "a\nbb\nccc"},
        {"a\nbb\nccc", 8, "a\nbb\nccc"},  // exactly the buffer
        {"a\nbb\nccc\n", 8, "failed"},    // a byte more than the buffer
        {"a\nbb\nccc\n", 0, "failed"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(read(write("f", c.bytes), c.capacity), c.expected)
            << c.bytes << " in a buffer of " << c.capacity;
    }
}

// A sparse file may claim any size: beyond the buffer it fails at once, read no further.
TEST_F(read_file, fails_at_once_a_file_that_claims_more_than_the_buffer)
{
    const std::string path = write("sparse", "");
    ASSERT_EQ(truncate(path.c_str(), off_t{1} << 40), 0);  // a terabyte of nothing
    EXPECT_EQ(read(path, sizeof buffer), "failed");
}

// With standard input closed, the file opens as descriptor 0, which is as good as any other.
TEST_F(read_file, reads_a_file_opened_as_descriptor_0)
{
    const std::string path = write("f", "a\n");
    const int saved = dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(close(STDIN_FILENO), 0);
    const std::string text = read(path, sizeof buffer);
    ASSERT_EQ(dup2(saved, STDIN_FILENO), STDIN_FILENO);
    close(saved);
    EXPECT_EQ(text, "a\n");
}

TEST_F(read_file, finds_absent_what_is_missing_or_no_regular_file_with_bytes)
{
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = (dir.path() / "dangling").string();
    ASSERT_EQ(symlink("missing", link.c_str()), 0);
    // A pipe that holds a whole line and has no writer left: reading it would not block.
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    ASSERT_EQ(::write(pipe_ends[1], "a\n", 2), 2);
    close(pipe_ends[1]);
    const std::string pipe_path = "/proc/self/fd/" + std::to_string(pipe_ends[0]);
    const std::string file = write("file", "a\n");

    for (const std::string &path :
         {fifo, link, pipe_path, dir.path().string(), std::string("/dev/zero"),
          (dir.path() / "missing").string(), file + "/below", write("empty", ""),
          std::string("/proc/self/status")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(read(path, sizeof buffer), "absent");  // and at once: a FIFO has no writer
    }
    close(pipe_ends[0]);
}

// A file that is there but cannot be opened is unknown, not absent.
TEST_F(read_file, fails_where_the_file_is_there_but_cannot_be_opened)
{
    const std::string path = write("f", "a\n");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = 0;  // no descriptor can be opened
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    const std::string outcome = read(path, sizeof buffer);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(outcome, "failed");
    // A path too long for the system.
    EXPECT_EQ(read("/" + std::string(PATH_MAX + 1, 'x'), sizeof buffer), "failed");
}

}  // namespace
