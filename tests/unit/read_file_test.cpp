#include "read_file.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

    std::string read(const std::string &path, std::size_t capacity)
    {
        return std::string(read_regular_file(path.c_str(), buffer, capacity));
    }

    scratch_dir dir;
    char buffer[64]{};
};

TEST_F(read_file, returns_a_file_that_fits_whole)
{
    EXPECT_EQ(read(write("f", "a\nbb\nccc"), sizeof buffer), "a\nbb\nccc");
    EXPECT_EQ(read(write("e", ""), sizeof buffer), "");
    // Exactly as long as the buffer: nothing was cut, so the last line counts without a newline.
    EXPECT_EQ(read(write("exact", "a\nbb\nccc"), 8), "a\nbb\nccc");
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

TEST_F(read_file, drops_the_line_cut_off_by_a_full_buffer)
{
    const std::string path = write("f", "a\nbb\nccc\n");
    EXPECT_EQ(read(path, 6), "a\nbb\n");  // "a\nbb\nc" was read
    EXPECT_EQ(read(path, 5), "a\nbb\n");  // the line ends exactly at the buffer's end
    EXPECT_EQ(read(path, 1), "");
    EXPECT_EQ(read(write("long", "no newline at all"), 8), "");
}

TEST_F(read_file, reads_what_is_not_a_regular_file_as_empty)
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

    for (const std::string &path : {fifo, link, pipe_path, dir.path().string(),
                                    std::string("/dev/zero"), (dir.path() / "missing").string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(read(path, sizeof buffer), "");  // and returns at once: a FIFO has no writer
    }
    close(pipe_ends[0]);
}

}  // namespace
