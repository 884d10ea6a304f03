#include "scratch_dir.h"

#include "freedesktop/path.h"

#include "posix/shlobj.h"
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Runs each test with a home of its own and no XDG variables. The lookup reads the account once
// per process, at its first call: each test runs in a process of its own (gtest_discover_tests).
class lookup : public testing::Test {
  protected:
    void SetUp() override
    {
        for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                     "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
            unsetenv(variable);
        }
        setenv("HOME", home.path().c_str(), 1);
    }

    // Looks `csidl` up into a buffer full of junk, as a real caller's might be.
    std::string look_up(int csidl, BOOL create = FALSE)
    {
        char path[MAX_PATH];
        std::memset(path, 'J', sizeof path);
        found = SHGetSpecialFolderPathA(nullptr, path, csidl, create) != FALSE;
        return path;
    }

    scratch_dir home;
    bool found = false;
};

TEST_F(lookup, folders_without_a_path_fail_with_an_empty_string)
{
    constexpr int flag_create = 0x8000;
    constexpr int flag_dont_verify = 0x4000;
    for (const int csidl : {CSIDL_INTERNET, CSIDL_CONTROLS, CSIDL_DRIVES, CSIDL_WINDOWS,
                            CSIDL_COMPUTERSNEARME, 12, 15, 50, 60, 62, 255, -1,
                            CSIDL_PERSONAL | flag_create, CSIDL_APPDATA | flag_dont_verify}) {
        SCOPED_TRACE(csidl);
        EXPECT_EQ(look_up(csidl), "");
        EXPECT_FALSE(found);
    }
}

TEST_F(lookup, answers_up_to_259_bytes_and_fails_beyond)
{
    const std::string long_home = "/" + std::string(258, 'h');
    setenv("HOME", long_home.c_str(), 1);
    EXPECT_EQ(look_up(CSIDL_PROFILE), long_home);
    EXPECT_TRUE(found);
    EXPECT_EQ(look_up(CSIDL_APPDATA), "");  // home/.config would not fit
    EXPECT_FALSE(found);
    EXPECT_EQ(look_up(CSIDL_PROGRAM_FILES), "/opt");  // nothing of home in it
}

TEST_F(lookup, creates_nothing_even_when_asked_to)
{
    for (int csidl = 0; csidl < 64; ++csidl) {
        look_up(csidl, TRUE);
    }
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

TEST_F(lookup, answers_from_the_user_database_after_clearenv)
{
    ASSERT_EQ(clearenv(), 0);  // leaves environ null
    const passwd *entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    path_buffer database_home;
    ASSERT_TRUE(join_path(database_home, entry->pw_dir, {}));
    path_buffer config_home;
    ASSERT_TRUE(join_path(config_home, database_home.view(), ".config"));
    EXPECT_EQ(look_up(CSIDL_PROFILE), database_home.text);
    EXPECT_EQ(look_up(CSIDL_APPDATA), config_home.text);
}

TEST_F(lookup, reads_the_account_once_per_process)
{
    const std::string first = look_up(CSIDL_PROFILE);
    EXPECT_EQ(first, home.path().string());
    setenv("HOME", "/elsewhere", 1);
    setenv("XDG_CONFIG_HOME", "/elsewhere/config", 1);
    EXPECT_EQ(look_up(CSIDL_PROFILE), first);
    EXPECT_EQ(look_up(CSIDL_APPDATA), first + "/.config");
}

}  // namespace
