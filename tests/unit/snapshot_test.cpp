#include "folders.h"
#include "snapshot.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace {

struct account_case {
    const char *what;
    account_environment environment;
    const char *database_home;
    const char *file;
    // Expected answers: the home, and CSIDL_APPDATA, CSIDL_PERSONAL and CSIDL_DESKTOP.
    const char *home;
    const char *app_data;
    const char *documents;
    const char *desktop;
};

const std::string s_long_home = "/" + std::string(259, 'h');  // 260 bytes: too long

const account_case s_cases[] = {
    {"HOME serves",
     {"/home/u"},
     "/db",
     "",
     "/home/u",
     "/home/u/.config",
     "/home/u",
     "/home/u/Desktop"},
    {"no HOME: the database's home", {}, "/db/", "", "/db", "/db/.config", "/db", "/db/Desktop"},
    {"relative HOME: the database's home",
     {"home/u"},
     "/db",
     "",
     "/db",
     "/db/.config",
     "/db",
     "/db/Desktop"},
    {"no home at all", {}, "relative", "XDG_DESKTOP_DIR=\"/srv/desk\"\n", "", "", "", "/srv/desk"},
    {"HOME too long is not replaced by the database's", {s_long_home}, "/db", "", "", "", "", ""},
    {"XDG_CONFIG_HOME, absolute",
     {"/home/u", "/cfg//"},
     "",
     "",
     "/home/u",
     "/cfg",
     "/home/u",
     "/home/u/Desktop"},
    {"XDG_CONFIG_HOME, relative",
     {"/home/u", "cfg"},
     "",
     "",
     "/home/u",
     "/home/u/.config",
     "/home/u",
     "/home/u/Desktop"},
    {"every name in one pass, the last usable line of each",
     {"/home/u"},
     "",
     "XDG_DESKTOP_DIR=\"$HOME/D1\"\nXDG_DOCUMENTS_DIR=\"/docs\"\nXDG_DESKTOP_DIR=\"$HOME/D2\"\n"
     "XDG_DOCUMENTS_DIR=\"relative\"\n",
     "/home/u",
     "/home/u/.config",
     "/docs",
     "/home/u/D2"},
};

void PrintTo(const account_case &c, std::ostream *os) { *os << c.what; }

class snapshot_of : public testing::TestWithParam<account_case> {};

TEST_P(snapshot_of, answers_from_its_inputs_alone)
{
    const account_case &c = GetParam();
    static account_snapshot s_account;
    std::memset(&s_account, 'J', sizeof s_account);  // junk that a careless builder would keep
    build_snapshot(s_account, c.environment, c.database_home, c.file);

    const auto answer = [](int csidl) {
        char path[MAX_PATH];
        std::memset(path, 'J', sizeof path);
        const bool found = folder_path(path, s_account, csidl);
        EXPECT_EQ(found, path[0] != '\0') << csidl;
        return std::string(path);
    };
    EXPECT_EQ(answer(CSIDL_PROFILE), c.home);
    EXPECT_EQ(answer(CSIDL_APPDATA), c.app_data);
    EXPECT_EQ(answer(CSIDL_PERSONAL), c.documents);
    EXPECT_EQ(answer(CSIDL_MYDOCUMENTS), c.documents);
    EXPECT_EQ(answer(CSIDL_DESKTOP), c.desktop);
    EXPECT_EQ(answer(CSIDL_DESKTOPDIRECTORY), c.desktop);
    EXPECT_EQ(answer(CSIDL_PROGRAM_FILES), "/opt");
    for (int csidl = 0; csidl < csidl_count; ++csidl) {
        const auto has_folder = [csidl](const folder &f) { return f.csidl == csidl; };
        if (std::none_of(std::begin(folders), std::end(folders), has_folder)) {
            EXPECT_EQ(answer(csidl), "") << csidl;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(account, snapshot_of, testing::ValuesIn(s_cases));

}  // namespace
