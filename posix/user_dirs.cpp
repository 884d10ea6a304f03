#include "user_dirs.h"

#include "text.h"

#include <cstring>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view skip_blanks(std::string_view s)
{
    while (!s.empty() && is_blank(s.front())) {
        s.remove_prefix(1);
    }
    return s;
}

bool consume(std::string_view &s, std::string_view prefix)
{
    if (!starts_with(s, prefix)) {
        return false;
    }
    s.remove_prefix(prefix.size());
    return true;
}

// What may follow the closing quote: blanks, then nothing or a comment. As in the shell, '#'
// starts a comment only after a blank.
bool is_line_end(std::string_view s)
{
    const std::string_view rest = skip_blanks(s);
    return rest.empty() || (rest.size() < s.size() && rest.front() == '#');
}

// Decodes the quoted text that starts `s` (just after the opening quote) into `out`, applying
// the shell's double-quote escapes, and checks what follows the closing quote. An unescaped $
// or ` would be an expansion, which this reader does not perform, so it makes the line unusable.
bool unquote(path_buffer &out, std::size_t &length, std::string_view s)
{
    length = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return is_line_end(s);
        }
        if (c == '$' || c == '`') {
            return false;
        }
        constexpr std::string_view escaped = "$`\"\\";
        if (c == '\\' && i + 1 < s.size() && escaped.find(s[i + 1]) != std::string_view::npos) {
            c = s[++i];
        }
        if (length == sizeof out) {
            return false;
        }
        out[length++] = c;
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

    char relative[MAX_PATH];
    std::size_t length = 0;
    if (!unquote(relative, length, value)) {
        return false;
    }
    return join_path(out, base, std::string_view(relative, length));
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
        (*requests[i].folder)[0] = '\0';
    }
    while (!file.empty()) {
        std::string_view line = skip_blanks(next_field(file, '\n'));
        std::string_view name;
        if (line.find('\0') != std::string_view::npos || !key_name(line, name)) {
            continue;
        }
        path_buffer folder;
        bool parsed = false;
        bool usable = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (requests[i].name != name) {
                continue;
            }
            if (!parsed) {
                usable = parse_value(folder, line, home);
                parsed = true;
            }
            if (usable) {
                std::memcpy(*requests[i].folder, folder, sizeof folder);
            }
        }
    }
}
