#include "user_dirs.h"

#include "text.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view skip_blanks(std::string_view s)
{
    while (!s.empty() && is_blank(s.front())) {
        s.remove_prefix(1);
    }
    return s;
}

// Moves `s` past `prefix`, a literal (so its size is known where it is compared), if it starts
// with it.
template <std::size_t size> bool consume(std::string_view &s, const char (&prefix)[size])
{
    const std::string_view expected(prefix, size - 1);
    if (!starts_with(s, expected)) {
        return false;
    }
    s.remove_prefix(expected.size());
    return true;
}

// What may follow the closing quote: blanks, then nothing or a comment. As in the shell, '#'
// starts a comment only after a blank.
bool is_line_end(std::string_view s)
{
    const std::string_view rest = skip_blanks(s);
    return rest.empty() || (rest.size() < s.size() && rest.front() == '#');
}

// The bytes with a meaning inside double quotes, which a backslash escapes.
bool is_special(char c)
{
    switch (c) {
    case '"':
    case '\\':
    case '$':
    case '`':
        return true;
    default:
        return false;
    }
}

// The quoted value that starts `s` (just after the opening quote), decoded into `decoded` with
// the shell's double-quote escapes applied, once what follows the closing quote is checked. An
// unescaped $ or ` would be an expansion, which this reader does not perform, so it makes the
// line unusable, as does a value that does not fit in `decoded`.
bool unquote(std::string_view s, char (&decoded)[MAX_PATH], std::string_view &value)
{
    std::size_t length = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (is_special(c)) {
            if (c == '"') {
                value = {decoded, length};
                s.remove_prefix(i + 1);
                return is_line_end(s);
            }
            if (c != '\\') {
                return false;  // $ or `
            }
            // A backslash stands for the next byte where that is one of $ ` " \, else for itself.
            if (i + 1 < s.size() && is_special(s[i + 1])) {
                c = s[++i];
            }
        }
        if (length == sizeof decoded) {
            return false;
        }
        decoded[length++] = c;
    }
    return false;  // no closing quote
}

// The folder that the value part of a line names: `value` follows `XDG_<name>_DIR="`.
bool parse_value(path_buffer &out, std::string_view value, std::string_view home)
{
    std::string_view base = "/";
    if (consume(value, "$HOME")) {
        if (value.empty() || (value.front() != '/' && value.front() != '"') || home.empty()) {
            return false;
        }
        base = home;
    } else if (value.empty() || value.front() != '/') {
        return false;
    }

    char decoded[MAX_PATH];
    std::string_view relative;
    return unquote(value, decoded, relative) && join_path(out, base, relative);
}

// The <name> of a line that starts `XDG_<name>_DIR="`, with `line` moved past the quote; false
// for a line of any other form.
bool key_name(std::string_view &line, std::string_view &name)
{
    if (!consume(line, "XDG_")) {
        return false;
    }
    std::string_view key = next_field(line, '=');
    constexpr std::string_view suffix = "_DIR";
    if (!ends_with(key, suffix) || !consume(line, "\"")) {
        return false;
    }
    key.remove_suffix(suffix.size());
    name = key;
    return true;
}

}  // namespace

void find_user_dirs(const user_dir_request *requests, std::size_t count, std::string_view file,
                    std::string_view home)
{
    for (std::size_t i = 0; i < count; ++i) {
        requests[i].folder->text[0] = '\0';
        requests[i].folder->size = 0;
    }
    while (!file.empty()) {
        std::string_view line = skip_blanks(next_field(file, '\n'));
        std::string_view name;
        if (!key_name(line, name)) {
            continue;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (equal(requests[i].name, name)) {
                // Only a line that names a requested folder is searched for a NUL byte.
                path_buffer folder;
                if (line.find('\0') == std::string_view::npos && parse_value(folder, line, home)) {
                    *requests[i].folder = folder;
                }
                break;  // the names are distinct
            }
        }
    }
}
