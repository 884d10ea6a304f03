#include "path.h"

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

TEST(join_path, joins_with_one_slash_and_fits_the_buffer)
{
    for (const join_case &c : s_cases) {
        SCOPED_TRACE("base=" + c.base + " rest=" + c.rest);
        path_buffer out;
        std::memset(&out, 'J', sizeof out);  // junk that a failed join must not leave
        EXPECT_EQ(join_path(out, c.base, c.rest), c.joins);
        EXPECT_EQ(std::string(out.text), c.expected);
        EXPECT_EQ(out.view(), c.expected);  // the size kept beside the text
    }
}

}  // namespace
