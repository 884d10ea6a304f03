/*
 * Feeds read_environment blocks of "NAME=value" strings and checks the six values it picks out of
 * each. Every row of the table becomes one run of the parameterised test, which closes the block
 * with a null pointer before the call; a separate test passes no block at all.
 */
#include "posix/environment.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

struct environment_case {
    const char *what;
    std::vector<const char *> entries;  // without the closing null pointer
    // Rows fill this in the order home, config, data, cache, data dirs, config dirs, and members
    // left out start empty: {"/first"} expects a home and nothing else.
    account_environment expected;
};

const environment_case s_cases[] = {
    {"none of them", {"PATH=/usr/bin", "LANG=C"}, {}},
    {"an empty environment", {}, {}},
    {"all six among others",
     {"PATH=/usr/bin", "XDG_DATA_DIRS=/d1:/d2", "HOME=/home/u", "XDG_CONFIG_HOME=/c",
      "XDG_DATA_HOME=/d", "XDG_RUNTIME_DIR=/run/u", "XDG_CACHE_HOME=/k", "XDG_CONFIG_DIRS=/e"},
     {"/home/u", "/c", "/d", "/k", "/d1:/d2", "/e"}},
    {"the first of two entries, as getenv", {"HOME=/first", "HOME=/second"}, {"/first"}},
    {"a name that sorts after HOME, before it", {"HOMF=/srv/homf", "HOME=/home/u"}, {"/home/u"}},
    {"only the exact name",
     {"HOMER=/no", "HOM=/no", "HOME", "home=/no", "XDG_CONFIG_HOMES=/no", "HOLE=/no", "HOMD=/no",
      "XDG_CACHE_HOMA=/no"},
     {}},
    {"entries starting with any byte", {"\xff=/no", "\x80HOME=/no", "\x01=/no", "=/no", ""}, {}},
    {"an empty value, and a name set twice after it", {"HOME=", "HOME=/late"}, {""}},
    {"a value holding '='", {"HOME=/a=b"}, {"/a=b"}},
};

void PrintTo(const environment_case &c, std::ostream *os) { *os << c.what; }

class environment_of : public testing::TestWithParam<environment_case> {};

TEST_P(environment_of, reads_each_variable_once)
{
    const environment_case &c = GetParam();
    // Copied because the parameter is const and the block still needs its end marker.
    std::vector<const char *> block = c.entries;
    // The reader is given no length, so this null is what ends its walk; with no entries the block
    // is just this null, unlike the null block tested below.
    block.push_back(nullptr);
    const account_environment read = read_environment(block.data());
    EXPECT_EQ(read.home, c.expected.home);
    EXPECT_EQ(read.config_home, c.expected.config_home);
    EXPECT_EQ(read.data_home, c.expected.data_home);
    EXPECT_EQ(read.cache_home, c.expected.cache_home);
    EXPECT_EQ(read.data_dirs, c.expected.data_dirs);
    EXPECT_EQ(read.config_dirs, c.expected.config_dirs);
}

INSTANTIATE_TEST_SUITE_P(environment, environment_of, testing::ValuesIn(s_cases));

TEST(environment, none_at_all_after_clearenv)
{
    const account_environment read = read_environment(nullptr);  // what clearenv leaves
    EXPECT_TRUE(read.home.empty());
    EXPECT_TRUE(read.config_dirs.empty());
}

}  // namespace
