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

// The next line of `file` without its end, LF or CR LF (as an editor on Windows saves it);
// `file` moves past it. A CR ends a line only before its LF.
std::string_view next_line(std::string_view &file)
{
    const std::size_t size = file.size();
    std::string_view line = next_field(file, '\n');
    const bool ends_in_newline = line.size() < size;
    if (ends_in_newline && !line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

// Moves `s` past `prefix`, a literal, if it starts with it: with the literal's size known where
// it is compared, the compiler compares its few bytes in place (bench/README.md has the figure).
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

// A value as decoded, without the slashes at either end, which joining drops anyway: so a value
// fits whenever the folder it names may, however many slashes pad it.
struct decoded_value {
    char text[PATH_MAX];
    std::size_t size;
    bool fits;

    void append(char c)
    {
        if (size == sizeof text) {
            fits = false;
            return;
        }
        text[size++] = c;
    }
};

// Whether a $ before `c` starts an expansion in the shell: a name, a positional or special
// parameter, ${...}, $(...). Before any other byte, the closing quote among them, $ is itself.
bool starts_expansion(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9')) {
        return true;
    }
    switch (c) {
    case '_':
    case '{':
    case '(':
    case '@':
    case '*':
    case '#':
    case '?':
    case '-':
    case '$':
    case '!':
        return true;
    default:
        return false;
    }
}

// Decodes the quoted value that starts `s` (just after the opening quote) with the shell's
// double-quote escapes, and checks what follows the closing quote. False for a line not of the
// form: no closing quote, text after it, or an expansion (an unescaped `, or a $ that starts
// one), which this reader does not perform.
bool unquote(std::string_view s, decoded_value &value)
{
    value.size = 0;
    value.fits = true;
    std::size_t slashes = 0;  // a run of slashes not yet written
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (is_special(c)) {
            if (c == '"') {
                s.remove_prefix(i + 1);
                return is_line_end(s);
            }
            if (c == '`' || (c == '$' && i + 1 < s.size() && starts_expansion(s[i + 1]))) {
                return false;  // an expansion, which this reader does not perform
            }
            // A backslash stands for the next byte where that is one of $ ` " \, else for itself.
            if (c == '\\' && i + 1 < s.size() && is_special(s[i + 1])) {
                c = s[++i];
            }
        }
        if (c == '/') {
            ++slashes;
            continue;
        }
        for (; slashes > 0 && value.size > 0; --slashes) {
            value.append('/');
        }
        slashes = 0;
        value.append(c);
    }
    return false;  // no closing quote
}

// The folder that the value part of a line names, where `value` follows `XDG_<name>_DIR=`: false
// for a value not of the form; otherwise `out` is the folder, or empty where none can be built.
bool parse_value(path_buffer &out, std::string_view value, std::string_view home)
{
    if (!consume(value, "\"")) {
        return false;
    }
    std::string_view base = "/";
    if (consume(value, "$HOME")) {
        if (value.empty() || (value.front() != '/' && value.front() != '"')) {
            return false;
        }
        base = home;
    } else if (value.empty() || value.front() != '/') {
        return false;
    }

    static decoded_value s_decoded;  // static, as every large buffer: a small stack suffices
    if (!unquote(value, s_decoded)) {
        return false;
    }
    // Where the folder cannot be held, joining nothing leaves it empty.
    join_path(out, s_decoded.fits ? base : std::string_view(), {s_decoded.text, s_decoded.size});
    return true;
}

// The <name> of a line that starts `XDG_<name>_DIR=`, with `line` moved past the `=`; false for a
// line of any other form.
bool key_name(std::string_view &line, std::string_view &name)
{
    if (!consume(line, "XDG_")) {
        return false;
    }
    const std::size_t size = line.size();
    std::string_view key = next_field(line, '=');
    constexpr std::string_view suffix = "_DIR";
    if (key.size() == size || !ends_with(key, suffix)) {
        return false;  // no `=`, or another variable
    }
    key.remove_suffix(suffix.size());
    name = key;
    return true;
}

// The request that `line` names, `XDG_<name>_DIR=` after blanks, with `line` moved past the `=`;
// null for a line of any other form or another name. The names are distinct.
user_dir_request *request_named(user_dir_request *requests, std::size_t count,
                                std::string_view &line)
{
    line = skip_blanks(line);
    std::string_view name;
    if (!key_name(line, name)) {
        return nullptr;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (requests[i].name == name) {
            return &requests[i];
        }
    }
    return nullptr;
}

}  // namespace

void begin_user_dirs(user_dir_request *requests, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        requests[i].found = false;
        requests[i].folder->clear();
    }
}

void find_user_dirs(user_dir_request *requests, std::size_t count, std::string_view file,
                    std::string_view home)
{
    while (!file.empty()) {
        std::string_view line = next_line(file);
        user_dir_request *request = request_named(requests, count, line);
        if (request == nullptr) {
            continue;
        }
        // A line that names a folder says that the user set it, read or not: where it cannot be
        // read, the default is not the user's folder either, and the row is empty. Only such a
        // line is searched for a NUL byte.
        request->found = true;
        if (line.find('\0') != std::string_view::npos ||
            !parse_value(*request->folder, line, home)) {
            request->folder->clear();
        }
    }
}
