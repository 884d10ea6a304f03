#include "freedesktop/path.h"

#include "posix/shlobj.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct join_case {
    std::string base;
    std::string rest;
    bool joins;
    std::string expected;
};

const std::string s_p256 = "/" + std::string(256, 'p');
const std::string s_p258 = "/" + std::string(258, 'p');  // 259 bytes: the longest path

const join_case s_cases[] = {
    {"/home/u", "", true, "/home/u"},
    {"/home/u", ".config", true, "/home/u/.config"},
    {"/home/u/", "/.config/", true, "/home/u/.config"},
    {"/", ".config", true, "/.config"},
    {"/", "", true, "/"},
    {"//", "//", true, "/"},
    {"/a//b", "c//d", true, "/a//b/c//d"},  // only the seam is normalised
    {"relative", "x", false, ""},
    {"", "x", false, ""},
    {s_p258, "", true, s_p258},
    {s_p258 + "/", "", true, s_p258},
    {s_p258 + "p", "", false, ""},
    {s_p256, "x", true, s_p256 + "/x"},
    {s_p256, "xy", false, ""},
};

// Into a buffer of MAX_PATH bytes, as every answer is written.
TEST(write_joined_path, joins_with_one_slash_and_fits_the_buffer)
{
    for (const join_case &c : s_cases) {
        SCOPED_TRACE("base=" + c.base + " rest=" + c.rest);
        char out[MAX_PATH];
        std::memset(out, 'J', sizeof out);  // junk that a failed join must not leave
        const std::size_t size = write_joined_path(out, sizeof out, c.base, c.rest);
        EXPECT_EQ(size != 0, c.joins);
        EXPECT_EQ(std::string(out), c.expected);
        EXPECT_EQ(size, c.expected.size());
    }
}

// A directory may be as long as the system allows.
TEST(join_path, holds_a_directory_of_up_to_path_max_bytes)
{
    const std::string longest = "/" + std::string(PATH_MAX - 2, 'p');
    path_buffer out;
    ASSERT_TRUE(join_path(out, longest, {}));
    EXPECT_EQ(out.view(), longest);
    EXPECT_FALSE(join_path(out, longest, "x"));
    EXPECT_EQ(out.view(), "");
    EXPECT_EQ(out.text[0], '\0');
}

}  // namespace
