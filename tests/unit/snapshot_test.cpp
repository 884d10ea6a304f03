/*
 * Checks the chain from raw account data to a finished answer: environment variables, the user
 * database's home and the text of the user directories file go into an account_snapshot, and
 * folder_path answers CSIDL values from it. A table row supplies these inputs with the answers
 * expected, and one parameterised test passes them to build_base_dirs, build_user_dirs and
 * folder_path in that order. The inputs are handed over as arguments, so the test sets no variable
 * and writes no file. The rows insist that an absolute path which is too long or holds a control
 * character gives an empty answer, whereas a missing or relative variable falls back.
 */
#include "freedesktop/folders.h"
#include "freedesktop/snapshot.h"

#include "posix/shlobj.h"
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// A row is filled by position. An empty string among its answers means that folder_path must fail
// for that CSIDL value; a value left out is not checked.
struct account_case {
    const char *what;
    // The inner braces go in the order HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
    // XDG_DATA_DIRS, XDG_CONFIG_DIRS, so a row that sets a later one must write empty strings for
    // those before it.
    account_environment environment;
    // Serves when HOME is missing or relative, but not when HOME is absolute and unusable: with
    // "/db" here, a HOME of 260 bytes still leaves CSIDL_PROFILE empty. It must be absolute
    // itself: "/db/" gives "/db", and "relative" gives no home at all.
    const char *database_home;
    // The text of the file, not its path. A folder that no line names gets its default, which is
    // home/Desktop for CSIDL_DESKTOP but home itself for CSIDL_PERSONAL.
    std::string file;
    // Answers expected for some CSIDL values.
    std::vector<std::pair<int, std::string>> answers;
    // Last and with a default, so that a row may leave it out. The row that sets it to false still
    // carries a good line for "/docs", to prove that the text is then ignored.
    bool file_read = true;  // false: the file exists but could not be read
};

// 260 bytes with the slash, one more than a buffer of MAX_PATH takes beside the terminating NUL.
const std::string s_home_260 = "/" + std::string(259, 'h');          // too long to print
// PATH_MAX + 1 bytes with the slash, where a path_buffer holds at most PATH_MAX - 1.
const std::string s_home_beyond = "/" + std::string(PATH_MAX, 'h');  // too long to hold
const std::string s_dir_beyond = "/" + std::string(PATH_MAX, 'd');
// The relative entry is skipped, and the overlong one, being the first absolute entry, decides:
// CSIDL_COMMON_STARTUP must be empty, not "/etc/xdg/autostart". It must stay below s_dir_beyond,
// since these strings are initialised in the order they are defined.
const std::string s_config_dirs_beyond = "relative:" + s_dir_beyond + ":/etc/xdg";

// The byte rows go by the code point that a sequence decodes to, overlong or not: e0 82 85 gives 2
// * 64 + 5 = 0x85, a C1 control, so the answer is empty, while c1 81 gives 64 + 1 = 0x41, an A,
// and stays. One control is enough, whatever harmless sequences follow it. Neighbours pin the
// bounds of a range: U+2065 is kept, U+2066 refused. One literal is split after \xa8 because the b
// behind it would be read as another hex digit.
const account_case s_cases[] = {
    {"HOME serves",
     {"/home/u"},
     "/db",
     "",
     {{CSIDL_PROFILE, "/home/u"},
      {CSIDL_APPDATA, "/home/u/.config"},
      {CSIDL_PERSONAL, "/home/u"},
      {CSIDL_DESKTOP, "/home/u/Desktop"},
      {CSIDL_COMMON_APPDATA, "/usr/local/share"},
      {CSIDL_COMMON_STARTUP, "/etc/xdg/autostart"},
      {CSIDL_PROGRAM_FILES, "/opt"}}},
    {"no HOME: the database's home",
     {},
     "/db/",
     "",
     {{CSIDL_PROFILE, "/db"}, {CSIDL_APPDATA, "/db/.config"}, {CSIDL_DESKTOP, "/db/Desktop"}}},
    {"relative HOME: the database's home",
     {"home/u"},
     "/db",
     "",
     {{CSIDL_PROFILE, "/db"}, {CSIDL_LOCAL_APPDATA, "/db/.local/share"}}},
    {"no home at all",
     {},
     "relative",
     "XDG_DESKTOP_DIR=\"/srv/desk\"\n",
     {{CSIDL_PROFILE, ""},
      {CSIDL_APPDATA, ""},
      {CSIDL_PERSONAL, ""},
      {CSIDL_DESKTOP, "/srv/desk"},
      {CSIDL_PROGRAM_FILES, "/opt"}}},
    {"HOME too long to print: no answer of its own, but an absolute folder from the file",
     {s_home_260},
     "/db",
     "XDG_DOCUMENTS_DIR=\"/docs\"\nXDG_MUSIC_DIR=\"$HOME/m\"\n",
     {{CSIDL_PROFILE, ""},
      {CSIDL_APPDATA, ""},
      {CSIDL_PERSONAL, "/docs"},
      {CSIDL_MYMUSIC, ""},
      {CSIDL_DESKTOP, ""}}},
    {"HOME too long to hold is not replaced by the database's",
     {s_home_beyond},
     "/db",
     "",
     {{CSIDL_PROFILE, ""}, {CSIDL_APPDATA, ""}, {CSIDL_DESKTOP, ""}}},
    {"XDG_CONFIG_HOME, absolute", {"/home/u", "/cfg//"}, "", "", {{CSIDL_APPDATA, "/cfg"}}},
    {"XDG_CONFIG_HOME, relative",
     {"/home/u", "cfg"},
     "",
     "",
     {{CSIDL_APPDATA, "/home/u/.config"}, {CSIDL_STARTUP, "/home/u/.config/autostart"}}},
    {"XDG_CONFIG_HOME with a newline: no answer built on it, but the folders of its file",
     {"/home/u", "/cfg\nCSIDL_SYSTEM: /evil"},
     "",
     "XDG_DOCUMENTS_DIR=\"/docs\"\n",
     {{CSIDL_APPDATA, ""}, {CSIDL_STARTUP, ""}, {CSIDL_PERSONAL, "/docs"}}},
    {"control bytes: a carriage return, an escape, DEL, the last C0 control",
     {"/home/a\rCSIDL_SYSTEM: /evil", "/cfg\x1b[31m", "/data\x7f", "/cache\x1f"},
     "/db",
     "",
     {{CSIDL_PROFILE, ""},
      {CSIDL_PERSONAL, ""},
      {CSIDL_APPDATA, ""},
      {CSIDL_LOCAL_APPDATA, ""},
      {CSIDL_INTERNET_CACHE, ""}}},
    {"a blank and a tilde, the ends of printable ASCII, are printed",
     {"/home/ ~u"},
     "",
     "",
     {{CSIDL_PROFILE, "/home/ ~u"}, {CSIDL_APPDATA, "/home/ ~u/.config"}}},
    {"a first data directory that cannot be printed fails, never the next one",
     {"/home/u", "", "", "", "/d\x01:/usr/share", s_config_dirs_beyond},
     "",
     "",
     {{CSIDL_COMMON_APPDATA, ""}, {CSIDL_COMMON_PROGRAMS, ""}, {CSIDL_COMMON_STARTUP, ""}}},
    {"XDG_DATA_DIRS and XDG_CONFIG_DIRS: the first absolute entry",
     {"/home/u", "", "", "", "relative::/usr/share/:/opt/share", "/etc/xdg2"},
     "",
     "",
     {{CSIDL_COMMON_APPDATA, "/usr/share"},
      {CSIDL_COMMON_PROGRAMS, "/usr/share/applications"},
      {CSIDL_COMMON_STARTUP, "/etc/xdg2/autostart"}}},
    {"every name in one pass, the last line that names each, read or not",
     {"/home/u"},
     "",
     "XDG_DESKTOP_DIR=\"$HOME/D1\"\nXDG_DOCUMENTS_DIR=\"/docs\"\nXDG_DESKTOP_DIR=\"$HOME/D2\"\n"
     "XDG_DOCUMENTS_DIR=\"relative\"\nXDG_TEMPLATES_DIR=\"/t\"\nXDG_VIDEOS_DIR=\"/v\"\n"
     "XDG_PUBLICSHARE_DIR=\"/p\"\nXDG_PICTURES_DIR=\"/pi\"\nXDG_MUSIC_DIR=\"/m\"\n",
     {{CSIDL_DESKTOP, "/home/u/D2"},
      {CSIDL_DESKTOPDIRECTORY, "/home/u/D2"},
      {CSIDL_PERSONAL, ""},
      {CSIDL_MYDOCUMENTS, ""},
      {CSIDL_TEMPLATES, "/t"},
      {CSIDL_MYVIDEO, "/v"},
      {CSIDL_COMMON_DOCUMENTS, "/p"},
      {CSIDL_MYPICTURES, "/pi"},
      {CSIDL_MYMUSIC, "/m"}}},
    {"a last line whose folder cannot be printed empties the row: never the earlier line's, "
     "never the default",
     {"/home/u"},
     "",
     "XDG_MUSIC_DIR=\"$HOME/OldMusic\"\nXDG_MUSIC_DIR=\"/" + std::string(299, 'c') +
         "\"\nXDG_DESKTOP_DIR=\"/desk\r\"\nXDG_VIDEOS_DIR=\"/v\"\nXDG_VIDEOS_DIR=\"" +
         s_dir_beyond + "\"\n",
     {{CSIDL_MYMUSIC, ""}, {CSIDL_DESKTOP, ""}, {CSIDL_MYVIDEO, ""}, {CSIDL_PERSONAL, "/home/u"}}},
    {"a file that could not be read: every user directory unknown, never the default",
     {"/home/u"},
     "",
     "XDG_DOCUMENTS_DIR=\"/docs\"\n",
     {{CSIDL_PERSONAL, ""},
      {CSIDL_DESKTOP, ""},
      {CSIDL_MYMUSIC, ""},
      {CSIDL_COMMON_DOCUMENTS, ""},
      {CSIDL_PROFILE, "/home/u"},
      {CSIDL_APPDATA, "/home/u/.config"}},
     false},
    {"C1 controls and line separators in UTF-8 are control characters too",
     {"/home/a\xe2\x80\xa8"
      "b",
      "/cfg\xe2\x80\xa9", "/data\xc2\x85", "/cache\xc2\x9b"},
     "",
     "XDG_DOCUMENTS_DIR=\"/d\xc2\x80\"\nXDG_MUSIC_DIR=\"/m\xc2\x9f\"\n"
     "XDG_VIDEOS_DIR=\"/v\xc2\xa0\"\nXDG_PICTURES_DIR=\"/p\x85\xe2\x80\xa7\"\n"
     "XDG_PUBLICSHARE_DIR=\"/s\xc2\"\nXDG_TEMPLATES_DIR=\"/t\xe2\x80\"\n",
     {{CSIDL_PROFILE, ""},
      {CSIDL_APPDATA, ""},
      {CSIDL_LOCAL_APPDATA, ""},
      {CSIDL_INTERNET_CACHE, ""},
      {CSIDL_PERSONAL, ""},
      {CSIDL_MYMUSIC, ""},
      {CSIDL_MYVIDEO, "/v\xc2\xa0"},             // a no-break space is a character
      {CSIDL_MYPICTURES, "/p\x85\xe2\x80\xa7"},  // bytes that are no UTF-8 control stay
      {CSIDL_COMMON_DOCUMENTS, "/s\xc2"},        // a sequence cut at the path's end stays too
      {CSIDL_TEMPLATES, "/t\xe2\x80"}}},
    {"a home in UTF-8 prints as it is",
     {"/home/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
     "",
     "",
     {{CSIDL_PROFILE, "/home/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
      {CSIDL_DESKTOP, "/home/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e/Desktop"}}},
    {"bidirectional overrides and isolates, and controls written overlong, are controls too",
     {"/home/u"},
     "",
     "XDG_DOCUMENTS_DIR=\"/d\xe2\x80\xae\"\nXDG_MUSIC_DIR=\"/m\xe2\x80\xaa\"\n"
     "XDG_VIDEOS_DIR=\"/v\xe2\x81\xa9\"\nXDG_PICTURES_DIR=\"/p\xc0\x85\"\n"
     "XDG_PUBLICSHARE_DIR=\"/s\xe0\x82\x85\"\nXDG_TEMPLATES_DIR=\"/t\xf0\x82\x80\xa8\"\n"
     "XDG_DESKTOP_DIR=\"/e\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xaa\xc0\x41\xe0\x82\"\n",
     {{CSIDL_PERSONAL, ""},
      {CSIDL_MYMUSIC, ""},
      {CSIDL_MYVIDEO, ""},
      {CSIDL_MYPICTURES, ""},
      {CSIDL_COMMON_DOCUMENTS, ""},
      {CSIDL_TEMPLATES, ""},
      {CSIDL_DESKTOP, ""},
      {CSIDL_PROFILE, "/home/u"}}},
    {"the characters beside them, and bytes that are no UTF-8 sequence, stay",
     {"/home/u"},
     "",
     "XDG_DOCUMENTS_DIR=\"/d\xe2\x80\xaf\"\nXDG_MUSIC_DIR=\"/m\xe2\x81\xaa\"\n"
     "XDG_VIDEOS_DIR=\"/v\xe2\x80\xa7\"\nXDG_PICTURES_DIR=\"/p\xc0\x41\"\n"
     "XDG_PUBLICSHARE_DIR=\"/s\xe0\x82\"\nXDG_TEMPLATES_DIR=\"/t\xc3\x85\"\n",
     {{CSIDL_PERSONAL, "/d\xe2\x80\xaf"},  // U+202F, a narrow no-break space
      {CSIDL_MYMUSIC, "/m\xe2\x81\xaa"},   // U+206A, no isolate
      {CSIDL_MYVIDEO, "/v\xe2\x80\xa7"},
      {CSIDL_MYPICTURES, "/p\xc0\x41"},        // no continuation: a raw byte and an A
      {CSIDL_COMMON_DOCUMENTS, "/s\xe0\x82"},  // cut at the path's end
      {CSIDL_TEMPLATES, "/t\xc3\x85"}}},       // U+00C5
    {"the bounds of the ranges, and bytes that start no sequence",
     {"/home/\xc1\x81"},  // an overlong A: no control
     "",
     "XDG_DOCUMENTS_DIR=\"/d\xe2\x81\xa6\"\nXDG_MUSIC_DIR=\"/m\xe2\x81\xa5\"\n"
     "XDG_VIDEOS_DIR=\"/v\xe2\x80\xaa\"\nXDG_PICTURES_DIR=\"/p\xf8\x80\x80\x80\x8a\"\n"
     "XDG_PUBLICSHARE_DIR=\"/s\xff\xfe\x80\x8a\"\nXDG_TEMPLATES_DIR=\"/t\xe2\x80\xa7\"\n",
     {{CSIDL_PROFILE, "/home/\xc1\x81"},
      {CSIDL_APPDATA, "/home/\xc1\x81/.config"},
      {CSIDL_PERSONAL, ""},                            // U+2066, the first isolate
      {CSIDL_MYMUSIC, "/m\xe2\x81\xa5"},               // U+2065, before it
      {CSIDL_MYVIDEO, ""},                             // U+202A, the first override
      {CSIDL_MYPICTURES, "/p\xf8\x80\x80\x80\x8a"},    // 0xF8 leads no sequence
      {CSIDL_COMMON_DOCUMENTS, "/s\xff\xfe\x80\x8a"},  // nor do 0xFF and 0xFE
      {CSIDL_TEMPLATES, "/t\xe2\x80\xa7"}}},           // U+2027, before the separators
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// account_case. Without it a failure would show the row as raw bytes.
void PrintTo(const account_case &c, std::ostream *os) { *os << c.what; }

class snapshot_of : public testing::TestWithParam<account_case> {};

// The snapshot is built as the lookup builds it, from junk that a careless builder would keep.
TEST_P(snapshot_of, answers_from_its_inputs_alone)
{
    const account_case &c = GetParam();
    // Static, so it is shared by the rows that run in one process; the fill below keeps one row's
    // folders from passing for the next one's.
    static account_snapshot s_account;
    std::memset(&s_account, 'J', sizeof s_account);
    // Must come before build_user_dirs, which is given no home of its own: "$HOME/D2" becomes
    // "/home/u/D2" only through the home already stored in the snapshot.
    build_base_dirs(s_account, c.environment, c.database_home);
    build_user_dirs(s_account, c.file, c.file_read);

    // Needs no capture because s_account is static.
    const auto answer = [](int csidl) {
        char path[MAX_PATH];
        std::memset(path, 'J', sizeof path);
        const bool found = folder_path(path, s_account, csidl);
        // The result and the buffer must agree: success with an empty path is as wrong as failure
        // with text left in it.
        EXPECT_EQ(found, path[0] != '\0') << csidl;
        // Relies on a terminator being written on failure too, as the junk has none.
        return std::string(path);
    };
    for (const auto &[csidl, expected] : c.answers) {
        // Expectations rather than assertions, so one wrong folder does not hide the others of its
        // row.
        EXPECT_EQ(answer(csidl), expected) << csidl;
    }
}

// No name generator is given, so the tests are numbered by position, and a row inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(account, snapshot_of, testing::ValuesIn(s_cases));

}  // namespace
