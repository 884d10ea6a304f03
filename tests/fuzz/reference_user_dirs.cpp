// The reference for the user-dirs.dirs reader: the straightforward reader that scans the whole
// file once for each name. The program reads all names in one pass; the fuzzer holds the two
// to the same answers.
#include "reference_user_dirs.h"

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
bool unquote(char (&out)[MAX_PATH], std::size_t &length, std::string_view s)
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

// The folder that one line names, or false when the line is not a usable entry for `name`.
bool parse_line(path_buffer &out, std::string_view line, std::string_view name,
                std::string_view home)
{
    if (line.find('\0') != std::string_view::npos) {
        return false;
    }
    line = skip_blanks(line);
    if (!consume(line, "XDG_") || !consume(line, name) || !consume(line, "_DIR=\"")) {
        return false;
    }

    std::string_view base = "/";
    if (consume(line, "$HOME")) {
        if (line.empty() || (line.front() != '/' && line.front() != '"') || home.empty()) {
            return false;
        }
        base = home;
    } else if (line.empty() || line.front() != '/') {
        return false;
    }

    char relative[MAX_PATH];
    std::size_t length = 0;
    if (!unquote(relative, length, line)) {
        return false;
    }
    return join_path(out, base, std::string_view(relative, length));
}

}  // namespace

bool reference_find_user_dir(path_buffer &out, std::string_view file, std::string_view name,
                             std::string_view home)
{
    out.text[0] = '\0';
    out.size = 0;
    bool found = false;
    while (!file.empty()) {
        const std::string_view line = next_field(file, '\n');
        path_buffer candidate;
        if (parse_line(candidate, line, name, home)) {
            out = candidate;
            found = true;
        }
    }
    return found;
}
