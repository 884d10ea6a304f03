#include "user_dirs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

struct reader_case {
    const char *what;
    std::string file;
    const char *name;
    const char *home;
    const char *expected;  // nullptr: no usable line
};

std::string repeated(char c, std::size_t n) { return std::string(n, c); }

const std::string long_dir = "/" + repeated('d', 258);      // 259 bytes: the longest answer
const std::string too_long_dir = "/" + repeated('d', 259);  // 260 bytes
const std::string s_root_and_248_m = "/" + repeated('m', 248);
const std::string s_root_escape_and_247_m = "/\\" + repeated('m', 247);

const reader_case s_cases[] = {
    {"home-relative", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "DOCUMENTS", "/home/u",
     "/home/u/Documents"},
    {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", "DOCUMENTS", "/home/u", "/home/u"},
    {"home with a slash", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "DOCUMENTS", "/home/u", "/home/u"},
    {"absolute", "XDG_MUSIC_DIR=\"/srv/music\"\n", "MUSIC", "/home/u", "/srv/music"},
    {"the root", "XDG_MUSIC_DIR=\"/\"\n", "MUSIC", "/home/u", "/"},
    {"trailing slashes go", "XDG_MUSIC_DIR=\"$HOME/Music//\"\n", "MUSIC", "/home/u",
     "/home/u/Music"},
    {"root home joins with one slash", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "MUSIC", "/", "/Music"},
    {"home's trailing slash", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "MUSIC", "/home/u/",
     "/home/u/Music"},
    {"leading blanks", " \tXDG_MUSIC_DIR=\"$HOME/Music\"\n", "MUSIC", "/home/u", "/home/u/Music"},
    {"last line without newline", "XDG_MUSIC_DIR=\"$HOME/Music\"", "MUSIC", "/home/u",
     "/home/u/Music"},
    {"comment and blank lines around", "# XDG_MUSIC_DIR=\"/no\"\n\n   \nXDG_MUSIC_DIR=\"/yes\"\n",
     "MUSIC", "/home/u", "/yes"},
    {"commented out", "#XDG_MUSIC_DIR=\"/no\"\n", "MUSIC", "/home/u", nullptr},
    {"blank before =", "XDG_MUSIC_DIR =\"/no\"\n", "MUSIC", "/home/u", nullptr},
    {"blank after =", "XDG_MUSIC_DIR= \"/no\"\n", "MUSIC", "/home/u", nullptr},
    {"unquoted", "XDG_MUSIC_DIR=/no\n", "MUSIC", "/home/u", nullptr},
    {"single quotes", "XDG_MUSIC_DIR='/no'\n", "MUSIC", "/home/u", nullptr},
    {"another variable", "XDG_MUSIC_DIRS=\"/no\"\nMY_XDG_MUSIC_DIR=\"/no\"\n", "MUSIC", "/home/u",
     nullptr},
    {"another name", "XDG_DOCUMENTS_DIR=\"/no\"\n", "DOCUMENT", "/home/u", nullptr},
    {"a variable that is no _DIR", "XDG_DESKTOP_ENV=\"/srv/kiosk\"\n", "DESKTOP", "/home/u",
     nullptr},
    {"$HOMER is not $HOME", "XDG_MUSIC_DIR=\"$HOMER/x\"\n", "MUSIC", "/home/u", nullptr},
    {"relative", "XDG_MUSIC_DIR=\"Music\"\n", "MUSIC", "/home/u", nullptr},
    {"empty", "XDG_MUSIC_DIR=\"\"\n", "MUSIC", "/home/u", nullptr},
    {"shell escapes", "XDG_MUSIC_DIR=\"$HOME/a\\\"b\\$c\\`d\\\\e\"\n", "MUSIC", "/home/u",
     "/home/u/a\"b$c`d\\e"},
    {"other backslashes stay", "XDG_MUSIC_DIR=\"$HOME/a\\nb\\\"\"\n", "MUSIC", "/home/u",
     "/home/u/a\\nb\""},
    {"escaped $HOME is literal, so relative", "XDG_MUSIC_DIR=\"\\$HOME/x\"\n", "MUSIC", "/home/u",
     nullptr},
    {"another expansion", "XDG_MUSIC_DIR=\"$HOME/$USER\"\n", "MUSIC", "/home/u", nullptr},
    {"a command substitution", "XDG_MUSIC_DIR=\"/x/`id`\"\n", "MUSIC", "/home/u", nullptr},
    {"blanks and a comment after the value", "XDG_MUSIC_DIR=\"/yes\" \t# mine\n", "MUSIC",
     "/home/u", "/yes"},
    {"trailing blanks", "XDG_MUSIC_DIR=\"/yes\"  \n", "MUSIC", "/home/u", "/yes"},
    {"text after the value", "XDG_MUSIC_DIR=\"/no\"x\n", "MUSIC", "/home/u", nullptr},
    {"'#' glued to the value", "XDG_MUSIC_DIR=\"/no\"#x\n", "MUSIC", "/home/u", nullptr},
    {"a second word", "XDG_MUSIC_DIR=\"/no\" rm\n", "MUSIC", "/home/u", nullptr},
    {"no closing quote", "XDG_MUSIC_DIR=\"/no\n\"\n", "MUSIC", "/home/u", nullptr},
    {"escaped closing quote", "XDG_MUSIC_DIR=\"/no\\\"\n", "MUSIC", "/home/u", nullptr},
    {"carriage return", "XDG_MUSIC_DIR=\"/no\"\r\n", "MUSIC", "/home/u", nullptr},
    {"last usable line wins", "XDG_MUSIC_DIR=\"/first\"\nXDG_MUSIC_DIR=\"/second\"\n", "MUSIC",
     "/home/u", "/second"},
    {"an unusable later line keeps the earlier",
     "XDG_MUSIC_DIR=\"/first\"\nXDG_MUSIC_DIR=\"relative\"\n", "MUSIC", "/home/u", "/first"},
    {"NUL byte spoils only its line",
     std::string("XDG_MUSIC_DIR=\"/good\"\nXDG_MUSIC_DIR=\"/b\0d\"\n", 42), "MUSIC", "/home/u",
     "/good"},
    {"NUL byte after the value", std::string("XDG_MUSIC_DIR=\"/no\"\0\n", 21), "MUSIC", "/home/u",
     nullptr},
    {"non-UTF-8 bytes pass", "XDG_MUSIC_DIR=\"$HOME/M\xe9sica\"\n", "MUSIC", "/home/u",
     "/home/u/M\xe9sica"},
    {"longest absolute", "XDG_MUSIC_DIR=\"" + long_dir + "\"\n", "MUSIC", "/home/u",
     long_dir.c_str()},
    {"absolute too long", "XDG_MUSIC_DIR=\"/ok\"\nXDG_MUSIC_DIR=\"" + too_long_dir + "\"\n",
     "MUSIC", "/home/u", "/ok"},
    {"joined too long", "XDG_MUSIC_DIR=\"$HOME/" + repeated('m', 252) + "\"\n", "MUSIC", "/home/u",
     nullptr},
    // A value is decoded into 260 bytes at most, before the slashes at the seam merge.
    {"value of 260 bytes",
     "XDG_MUSIC_DIR=\"$HOME" + repeated('/', 12) + repeated('m', 248) + "\"\n", "MUSIC", "/",
     s_root_and_248_m.c_str()},
    {"value of 261 bytes",
     "XDG_MUSIC_DIR=\"$HOME" + repeated('/', 13) + repeated('m', 248) + "\"\n", "MUSIC", "/",
     nullptr},
    {"value of 260 bytes with an escape",
     "XDG_MUSIC_DIR=\"$HOME" + repeated('/', 12) + "\\\\" + repeated('m', 247) + "\"\n", "MUSIC",
     "/", s_root_escape_and_247_m.c_str()},
    {"value of 261 bytes with an escape",
     "XDG_MUSIC_DIR=\"$HOME" + repeated('/', 13) + "\\\\" + repeated('m', 247) + "\"\n", "MUSIC",
     "/", nullptr},
    {"$HOME with no home", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "MUSIC", "", nullptr},
    {"absolute with no home", "XDG_MUSIC_DIR=\"/srv/music\"\n", "MUSIC", "", "/srv/music"},
    {"empty file", "", "MUSIC", "/home/u", nullptr},
};

void PrintTo(const reader_case &c, std::ostream *os) { *os << c.what; }

class reader : public testing::TestWithParam<reader_case> {};

TEST_P(reader, finds_the_usable_folder)
{
    const reader_case &c = GetParam();
    path_buffer out;
    std::memset(&out, 'J', sizeof out);  // junk that a careless reader would leave behind
    const bool found = find_user_dir(out, c.file, c.name, c.home);
    const std::string expected = c.expected == nullptr ? "" : c.expected;
    EXPECT_EQ(found, c.expected != nullptr);
    EXPECT_STREQ(out.text, expected.c_str());
    EXPECT_EQ(out.view(), expected);
}

INSTANTIATE_TEST_SUITE_P(user_dirs, reader, testing::ValuesIn(s_cases),
                         [](const testing::TestParamInfo<reader_case> &param) {
                             std::string name;
                             for (const char *p = param.param.what; *p != '\0'; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name + "_" + std::to_string(param.index);
                         });

}  // namespace
