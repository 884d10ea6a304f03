/*
 * Runs the reader of the user directories file over one small text per row and checks the folder
 * it finds for one name. The text, name and home go through begin_user_dirs and then
 * find_user_dirs as a single request, which comes back with a flag telling whether a line named
 * the folder, and with a path_buffer for the result. Flag and buffer together separate three
 * outcomes: no line, a line that yields a folder, and a line that names it but yields none.
 * Control characters are not judged at this stage: a carriage return inside a value comes back
 * unchanged.
 */
#include "freedesktop/user_dirs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A row is filled by position, and its expected folder is for the one name it asks about, whatever
// other folders the text sets.
struct reader_case {
    // Also becomes part of the test's name, with punctuation and blanks replaced.
    const char *what;
    // A std::string, because some rows hold a NUL byte and need the constructor that takes a
    // length; from a plain literal the text would end at the NUL. In the row with a NUL after the
    // value, 19 bytes reach the closing quote, and the NUL and the newline make 21.
    std::string file;
    // The part between "XDG_" and "_DIR", matched whole: "DOCUMENT" does not find
    // XDG_DOCUMENTS_DIR, nor does "MUSIC" find XDG_MUSIC_DIRS.
    const char *name;
    // What a leading $HOME stands for. An empty string means there is no home: "$HOME/Music" then
    // yields no folder, while "/srv/music" is still found. A slash at its end is not doubled, so
    // "/" gives "/Music".
    const char *home;
    // A plain pointer so that it can be null. One row points into s_long_dir, which therefore has
    // to outlive the tests and stay unchanged.
    const char *expected;  // nullptr: no line names it; "": one that cannot be read, or whose
                           // folder cannot be built
};

// PATH_MAX - 1 bytes with the slash, which leaves one byte of PATH_MAX for the terminating NUL.
const std::string s_long_dir = "/" + std::string(PATH_MAX - 2, 'd');  // the longest folder
// PATH_MAX bytes with the slash, so it misses by exactly one.
const std::string s_dir_beyond = "/" + std::string(PATH_MAX - 1, 'd');

// Values are escaped twice, for C++ and for the shell, so undo the C++ layer first. One row then
// reads $HOME/x\\"y" after its opening quote: the two backslashes make one, the next quote closes
// the value, and the y glued to it makes the line unreadable. Lengths are judged after joining and
// after the outer slashes are dropped: "/home/u/" is 8 bytes, so PATH_MAX - 8 more make PATH_MAX,
// one too many, while PATH_MAX slashes on both sides of an x still give "/x".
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
    {"blank after =", "XDG_MUSIC_DIR= \"/no\"\n", "MUSIC", "/home/u", ""},
    {"unquoted", "XDG_MUSIC_DIR=/no\n", "MUSIC", "/home/u", ""},
    {"single quotes", "XDG_MUSIC_DIR='/no'\n", "MUSIC", "/home/u", ""},
    {"another variable", "XDG_MUSIC_DIRS=\"/no\"\nMY_XDG_MUSIC_DIR=\"/no\"\n", "MUSIC", "/home/u",
     nullptr},
    {"another name", "XDG_DOCUMENTS_DIR=\"/no\"\n", "DOCUMENT", "/home/u", nullptr},
    {"a shorter name", "XDG_MUSI_DIR=\"/no\"\n", "MUSIC", "/home/u", nullptr},
    {"a name as long, with the same first letter", "XDG_MUSIX_DIR=\"/no\"\n", "MUSIC", "/home/u",
     nullptr},
    {"a key shorter than _DIR", "XDG_AB=\"/no\"\n", "AB", "/home/u", nullptr},
    {"a variable that is no _DIR", "XDG_DESKTOP_ENV=\"/srv/kiosk\"\n", "DESKTOP", "/home/u",
     nullptr},
    {"$HOMER is not $HOME", "XDG_MUSIC_DIR=\"$HOMER/x\"\n", "MUSIC", "/home/u", ""},
    {"relative", "XDG_MUSIC_DIR=\"Music\"\n", "MUSIC", "/home/u", ""},
    {"empty", "XDG_MUSIC_DIR=\"\"\n", "MUSIC", "/home/u", ""},
    {"shell escapes", "XDG_MUSIC_DIR=\"$HOME/a\\\"b\\$c\\`d\\\\e\"\n", "MUSIC", "/home/u",
     "/home/u/a\"b$c`d\\e"},
    {"other backslashes stay", "XDG_MUSIC_DIR=\"$HOME/a\\nb\\\"\"\n", "MUSIC", "/home/u",
     "/home/u/a\\nb\""},
    {"escaped $HOME is literal, so relative", "XDG_MUSIC_DIR=\"\\$HOME/x\"\n", "MUSIC", "/home/u",
     ""},
    {"another expansion", "XDG_MUSIC_DIR=\"$HOME/$USER\"\n", "MUSIC", "/home/u", ""},
    {"a command substitution", "XDG_MUSIC_DIR=\"/x/`id`\"\n", "MUSIC", "/home/u", ""},
    {"a lone backquote", "XDG_MUSIC_DIR=\"/srv/a`b\"\n", "MUSIC", "/home/u", ""},
    {"$HOME glued to more text", "XDG_MUSIC_DIR=\"$HOME-old\"\n", "MUSIC", "/home/u", ""},
    {"$HOME and a blank", "XDG_MUSIC_DIR=\"$HOME x\"\n", "MUSIC", "/home/u", ""},
    // A $ that starts no expansion is itself, to the shell as here.
    {"a $ before the closing quote", "XDG_MUSIC_DIR=\"$HOME/pub$\"\n", "MUSIC", "/home/u",
     "/home/u/pub$"},
    {"a $ before a slash, a blank, a dot or a backslash", "XDG_MUSIC_DIR=\"/a$/b$ c$.d$\\$\"\n",
     "MUSIC", "/home/u", "/a$/b$ c$.d$$"},
    {"${...}", "XDG_MUSIC_DIR=\"/a${b}\"\n", "MUSIC", "/home/u", ""},
    {"$(...)", "XDG_MUSIC_DIR=\"/a$(b)\"\n", "MUSIC", "/home/u", ""},
    {"a positional parameter", "XDG_MUSIC_DIR=\"/a$1\"\n", "MUSIC", "/home/u", ""},
    {"a special parameter", "XDG_MUSIC_DIR=\"/a$$\"\n", "MUSIC", "/home/u", ""},
    {"a name after $", "XDG_MUSIC_DIR=\"/a$_b\"\n", "MUSIC", "/home/u", ""},
    {"the first small letter after $", "XDG_MUSIC_DIR=\"/srv/$a\"\n", "MUSIC", "/home/u", ""},
    {"the last small letter after $", "XDG_DESKTOP_DIR=\"/srv/$z\"\n", "DESKTOP", "/home/u", ""},
    {"the last digit after $", "XDG_MUSIC_DIR=\"/srv/$9\"\n", "MUSIC", "/home/u", ""},
    {"a capital letter after $, the last", "XDG_MUSIC_DIR=\"/srv/$Z\"\n", "MUSIC", "/home/u", ""},
    {"another prefix than XDG_", "OLD_MUSIC_DIR=\"/srv/old-music\"\n", "MUSIC", "/home/u", nullptr},
    {"blanks and a comment after the value", "XDG_MUSIC_DIR=\"/yes\" \t# mine\n", "MUSIC",
     "/home/u", "/yes"},
    {"trailing blanks", "XDG_MUSIC_DIR=\"/yes\"  \n", "MUSIC", "/home/u", "/yes"},
    {"text after the value", "XDG_MUSIC_DIR=\"/no\"x\n", "MUSIC", "/home/u", ""},
    {"'#' glued to the value", "XDG_MUSIC_DIR=\"/no\"#x\n", "MUSIC", "/home/u", ""},
    {"a second word", "XDG_MUSIC_DIR=\"/no\" rm\n", "MUSIC", "/home/u", ""},
    {"a word before '#'", "XDG_MUSIC_DIR=\"/no\" !x\n", "MUSIC", "/home/u", ""},
    {"no closing quote", "XDG_MUSIC_DIR=\"/no\n\"\n", "MUSIC", "/home/u", ""},
    {"escaped closing quote", "XDG_MUSIC_DIR=\"/no\\\"\n", "MUSIC", "/home/u", ""},
    {"CR LF ends a line", "XDG_MUSIC_DIR=\"/yes\"\r\nXDG_DOCUMENTS_DIR=\"/d\"\r\n", "MUSIC",
     "/home/u", "/yes"},
    {"a CR that ends the file is no line end", "XDG_MUSIC_DIR=\"/no\"\r", "MUSIC", "/home/u", ""},
    {"a CR inside the value is kept, for the answer to refuse", "XDG_MUSIC_DIR=\"/a\rb\"\n",
     "MUSIC", "/home/u", "/a\rb"},
    {"last usable line wins", "XDG_MUSIC_DIR=\"/first\"\nXDG_MUSIC_DIR=\"/second\"\n", "MUSIC",
     "/home/u", "/second"},
    // A line that names the folder but cannot be read decides too: the user set the folder, and
    // the default, or an earlier line's, is not it.
    {"an unreadable later line empties the row",
     "XDG_MUSIC_DIR=\"/first\"\nXDG_MUSIC_DIR=\"relative\"\n", "MUSIC", "/home/u", ""},
    {"a readable later line decides", "XDG_MUSIC_DIR=\"relative\"\nXDG_MUSIC_DIR=\"/second\"\n",
     "MUSIC", "/home/u", "/second"},
    {"a NUL byte in the last line empties the row",
     std::string("XDG_MUSIC_DIR=\"/good\"\nXDG_MUSIC_DIR=\"/b\0d\"\n", 42), "MUSIC", "/home/u", ""},
    {"a NUL byte in an earlier line",
     std::string("XDG_MUSIC_DIR=\"/b\0d\"\nXDG_MUSIC_DIR=\"/good\"\n", 42), "MUSIC", "/home/u",
     "/good"},
    {"a line without =", "XDG_MUSIC_DIR\n", "MUSIC", "/home/u", nullptr},
    // What xdg-user-dirs-update --set writes for a folder with a quote, a backslash before a
    // quote, or a newline, unescaped: no reader can tell the folder, and the row is empty.
    {"--set of ~/My \"Desk\"", "XDG_DESKTOP_DIR=\"$HOME/My \"Desk\"\"\n", "DESKTOP", "/home/u", ""},
    {"--set of ~/x\\\"y", "XDG_DESKTOP_DIR=\"$HOME/x\\\\\"y\"\n", "DESKTOP", "/home/u", ""},
    {"--set of a folder with a newline", "XDG_DESKTOP_DIR=\"$HOME/a\nb\"\n", "DESKTOP", "/home/u",
     ""},
    {"NUL byte after the value", std::string("XDG_MUSIC_DIR=\"/no\"\0\n", 21), "MUSIC", "/home/u",
     ""},
    {"non-UTF-8 bytes pass", "XDG_MUSIC_DIR=\"$HOME/M\xe9sica\"\n", "MUSIC", "/home/u",
     "/home/u/M\xe9sica"},
    {"longest absolute", "XDG_MUSIC_DIR=\"" + s_long_dir + "\"\n", "MUSIC", "/home/u",
     s_long_dir.c_str()},
    // A line that names a folder too long to hold still decides: never the earlier line's.
    {"a later line too long", "XDG_MUSIC_DIR=\"/ok\"\nXDG_MUSIC_DIR=\"" + s_dir_beyond + "\"\n",
     "MUSIC", "/home/u", ""},
    {"joined too long", "XDG_MUSIC_DIR=\"$HOME/" + std::string(PATH_MAX - 8, 'm') + "\"\n", "MUSIC",
     "/home/u", ""},
    // The slashes at either end of a value are dropped however many there are.
    {"$HOME, 300 slashes and a name", "XDG_MUSIC_DIR=\"$HOME" + std::string(300, '/') + "x\"\n",
     "MUSIC", "/home/u", "/home/u/x"},
    {"slashes beyond the longest path at both ends",
     "XDG_MUSIC_DIR=\"" + std::string(PATH_MAX, '/') + "x" + std::string(PATH_MAX, '/') + "\"\n",
     "MUSIC", "/home/u", "/x"},
    {"slashes inside are kept", "XDG_MUSIC_DIR=\"/a" + std::string(PATH_MAX, '/') + "b\"\n",
     "MUSIC", "/home/u", ""},
    {"$HOME with no home", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "MUSIC", "", ""},
    {"absolute with no home", "XDG_MUSIC_DIR=\"/srv/music\"\n", "MUSIC", "", "/srv/music"},
    // A file that ends within a line: the reader must not look past its last byte.
    {"ends within the value", "XDG_MUSIC_DIR=\"/x", "MUSIC", "/home/u", ""},
    {"ends after the opening quote", "XDG_MUSIC_DIR=\"", "MUSIC", "/home/u", ""},
    {"ends after $HOME", "XDG_MUSIC_DIR=\"$HOME", "MUSIC", "/home/u", ""},
    {"ends after a backslash", "XDG_MUSIC_DIR=\"/x\\", "MUSIC", "/home/u", ""},
    {"ends after the key", "XDG_MUSIC_DIR=", "MUSIC", "/home/u", ""},
    {"empty file", "", "MUSIC", "/home/u", nullptr},
};

// Gives GoogleTest the row's description to print; the default would be a dump of the struct's
// bytes, pointers included.
void PrintTo(const reader_case &c, std::ostream *os) { *os << c.what; }

// Holds no state: a test builds its own buffer and request, so rows cannot affect one another.
class reader : public testing::TestWithParam<reader_case> {};

// The file is copied into a buffer of exactly its size, so that the sanitizers catch a read past
// its end; the folder starts as junk that a careless reader would leave behind.
TEST_P(reader, finds_the_folder_of_the_last_line_that_names_it)
{
    const reader_case &c = GetParam();
    // Reading from c.file itself would hide an overrun by one, because a std::string keeps a NUL
    // behind its last byte. For the empty file the size is 0 and data() may be null, so the reader
    // has to go by the size.
    const std::vector<char> bytes(c.file.begin(), c.file.end());
    path_buffer out;
    std::memset(&out, 'J', sizeof out);
    // The flag starts as true, the wrong answer for a row that no line matches, so such a row
    // passes only if the calls below clear it.
    user_dir_request request{c.name, &out, true};
    // Goes first, and both calls get the same array and count, here a single request. Between them
    // they must replace the junk even for an empty file, which has no line to prompt a write.
    begin_user_dirs(&request, 1);
    find_user_dirs(&request, 1, {bytes.data(), bytes.size()}, c.home);
    // A std::string cannot be built from a null pointer. Both null and "" require an empty buffer,
    // so the text alone cannot tell these two outcomes apart.
    const std::string expected = c.expected == nullptr ? "" : c.expected;
    // This is what tells them apart: false when no line names the folder, true when a line does
    // but cannot be used. A caller can then use a default in the first case alone.
    EXPECT_EQ(request.found, c.expected != nullptr);
    // Compares up to the first NUL, which proves that the text is terminated.
    EXPECT_STREQ(out.text, expected.c_str());
    // Compares the length that the buffer reports as well, so a size that does not match the text
    // fails here even when the line above passes.
    EXPECT_EQ(out.view(), expected);
}

// The generator puts the description into the test's name, so that one row can be picked by a
// readable filter. GoogleTest accepts letters, digits and underscores there and stops on a
// duplicate.
INSTANTIATE_TEST_SUITE_P(user_dirs, reader, testing::ValuesIn(s_cases),
                         [](const testing::TestParamInfo<reader_case> &param) {
                             std::string name;
                             for (const char *p = param.param.what; *p != '\0'; ++p) {
                                 // The cast is needed because std::isalnum is undefined for a
                                 // negative char other than EOF. "home-relative" becomes
                                 // "home_relative".
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             // The index keeps names unique: "${...}" and "$(...)" both turn into
                             // six underscores. Inserting a row therefore renames the tests after
                             // it.
                             return name + "_" + std::to_string(param.index);
                         });

}  // namespace
