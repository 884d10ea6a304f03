#include "read_file.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>

namespace {

// What a read handed over: the runs of lines, each in brackets, a cut line's start marked.
struct taken {
    std::string text;
};

void take(void *context, std::string_view lines, bool cut)
{
    static_cast<taken *>(context)->text += (cut ? "[cut:" : "[") + std::string(lines) + "]";
}

class read_file : public testing::Test {
  protected:
    std::string write(const std::string &name, const std::string &bytes)
    {
        const std::string path = (dir.path() / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The runs handed over, or "absent" or "failed".
    std::string read(const std::string &path, std::size_t capacity)
    {
        taken runs;
        switch (read_file_lines(path.c_str(), buffer, capacity, take, &runs)) {
        case file_outcome::absent:
            return "absent";
        case file_outcome::failed:
            return "failed";
        case file_outcome::read:
            break;
        }
        return runs.text;
    }

    scratch_dir dir;
    char buffer[64]{};
};

TEST_F(read_file, hands_over_a_file_that_fits_in_one_run)
{
    EXPECT_EQ(read(write("f", "a\nbb\nccc\n"), sizeof buffer), "[a\nbb\nccc\n]");
    // The last line without a newline counts: the file ends there.
    EXPECT_EQ(read(write("g", "a\nbb\nccc"), sizeof buffer), "[a\nbb\n][ccc]");
    EXPECT_EQ(read(write("exact", "a\nbb\nccc"), 8), "[a\nbb\n][ccc]");
}

// However small the buffer, every whole line comes through, in order; a line longer than the
// buffer comes as its start, and the lines after it still come.
TEST_F(read_file, streams_a_file_of_any_length_through_the_buffer)
{
    const std::string path = write("f", "a\nbb\nccc\ndddddddd\ne\n");
    EXPECT_EQ(read(path, sizeof buffer), "[a\nbb\nccc\ndddddddd\ne\n]");
    EXPECT_EQ(read(path, 6), "[a\nbb\n][ccc\n][cut:dddddd][e\n]");
    EXPECT_EQ(read(path, 4), "[a\n][bb\n][ccc\n][cut:dddd][e\n]");
    EXPECT_EQ(read(write("long", "no newline at all"), 8), "[cut:no newli]");
    // The line after a cut one, itself without a newline, ends the file.
    EXPECT_EQ(read(write("tail", "aaaaaaaaaa\nbb"), 4), "[cut:aaaa][bb]");
    // A buffer with no room reads nothing, and ends.
    EXPECT_EQ(read(path, 0), "");

    std::string big;
    for (int i = 0; i < 10000; ++i) {
        big += "line " + std::to_string(i) + "\n";
    }
    taken runs;
    ASSERT_EQ(read_file_lines(write("big", big).c_str(), buffer, sizeof buffer, take, &runs),
              file_outcome::read);
    std::string joined;
    for (std::size_t i = 0; i < runs.text.size(); ++i) {
        if (runs.text[i] != '[' && runs.text[i] != ']') {
            joined += runs.text[i];
        }
    }
    EXPECT_EQ(joined, big);
}

// A taker that, as another writer may, cuts the file to `size` bytes once it has the first run.
struct cutting {
    taken runs;
    std::string path;
    off_t size;
};

void take_and_cut(void *context, std::string_view lines, bool cut)
{
    auto &c = *static_cast<cutting *>(context);
    take(&c.runs, lines, cut);
    if (c.size >= 0 && truncate(c.path.c_str(), c.size) == 0) {
        c.size = -1;
    }
}

// A file cut short while it is read: the read ends where the file now ends, whether it was in a
// line or passing over the rest of one too long for the buffer.
TEST_F(read_file, ends_where_a_file_cut_short_as_it_is_read_ends)
{
    struct cut_case {
        const char *bytes;
        std::size_t capacity;
        off_t cut_to;
        const char *expected;
    };
    const cut_case cases[] = {
        {"aaaaaaaaaa\nbb\n", 4, 6, "[cut:aaaa]"},
        {"a\nbb\nccc\n", 4, 3, "[a\n][b]"},
        {"a\nbb\nccc\n", 4, 2, "[a\n]"},
    };
    for (const cut_case &c : cases) {
        cutting context{{}, write("cut", c.bytes), c.cut_to};
        EXPECT_EQ(read_file_lines(context.path.c_str(), buffer, c.capacity, take_and_cut, &context),
                  file_outcome::read)
            << c.bytes << " cut to " << c.cut_to;
        EXPECT_EQ(context.runs.text, c.expected) << c.bytes << " cut to " << c.cut_to;
    }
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
    EXPECT_EQ(text, "[a\n]");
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
