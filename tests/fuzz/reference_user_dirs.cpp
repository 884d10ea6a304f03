// The rules of a user-dirs.dirs line, applied one line at a time, as plainly as they are stated:
//
// - Lines end at LF; a CR right before the LF belongs to the line end.
// - A line names the folder when it may start with blanks (spaces, tabs), then reads
//   XDG_<name>_DIR= exactly. Other lines say nothing of it.
// - The last line that names the folder decides: the folder its value gives, or none (empty)
//   where the line cannot be read, as the rules below have it.
// - The value starts with a double quote, then is $HOME alone, $HOME/ and a path below the home, or
// an absolute path. Escaped,
//   "\$HOME" is literal text and so relative.
// - Inside the quotes a backslash before $ ` " or \ stands for that byte; any other backslash is
//   itself. An unescaped ` is a command's expansion, and so is an unescaped $ before a letter, a
//   digit, _, {, (, or one of @ * # ? - $ !: any of them makes the line unusable. Any other $,
//   before the closing quote, a slash or a blank say, is literal, as to the shell. The value ends
//   at the first unescaped quote; a line without one is unusable.
// - After the closing quote: nothing, or blanks and then nothing or a comment ('#').
// - A NUL byte anywhere makes the line unusable.
// - The folder is the base (the home, or "/") and the value joined with one slash, without
//   trailing slashes, of any length; where the base is not absolute there is none.
#include "reference_user_dirs.h"

#include <cctype>
#include <cstddef>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string joined(std::string base, std::string rest)
{
    if (base.empty() || base[0] != '/') {
        return "";
    }
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    while (!rest.empty() && rest.front() == '/') {
        rest.erase(0, 1);
    }
    while (!rest.empty() && rest.back() == '/') {
        rest.pop_back();
    }
    std::string path = rest.empty() ? base : base + "/" + rest;
    if (path.empty()) {
        path = "/";
    }
    return path;
}

// Where the value starts in a line that names the folder, or nothing for another line.
std::optional<std::size_t> value_start(const std::string &line, const std::string &name)
{
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i])) {
        ++i;
    }
    const std::string key = "XDG_" + name + "_DIR=";
    if (line.compare(i, key.size(), key) != 0) {
        return std::nullopt;
    }
    return i + key.size();
}

// The folder of a line that names it from `i` on, or nothing where the line cannot be read.
std::optional<std::string> parse_value(const std::string &line, std::size_t i,
                                       const std::string &home)
{
    if (line.find('\0') != std::string::npos || i == line.size() || line[i] != '"') {
        return std::nullopt;
    }
    ++i;

    std::string base = "/";
    if (line.compare(i, 5, "$HOME") == 0) {
        i += 5;
        if (i == line.size() || (line[i] != '/' && line[i] != '"')) {
            return std::nullopt;
        }
        base = home;
    } else if (i == line.size() || line[i] != '/') {
        return std::nullopt;
    }

    std::string value;
    bool closed = false;
    while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
            closed = true;
            break;
        }
        const bool starts_expansion =
            i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) != 0 ||
                                std::string("_{(@*#?-$!").find(line[i]) != std::string::npos);
        if (c == '`' || (c == '$' && starts_expansion)) {
            return std::nullopt;
        }
        if (c == '\\' && i < line.size() &&
            std::string("$`\"\\").find(line[i]) != std::string::npos) {
            c = line[i++];
        }
        value += c;
    }
    if (!closed) {
        return std::nullopt;
    }

    const std::string after = line.substr(i);
    const std::size_t first = after.find_first_not_of(" \t");
    if (first != std::string::npos && !(first > 0 && after[first] == '#')) {
        return std::nullopt;
    }
    return joined(base, value);
}

}  // namespace

std::optional<std::string> reference_user_dir(const std::string &file, const std::string &name,
                                              const std::string &home)
{
    std::optional<std::string> folder;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find('\n', start);
        std::size_t line_end = end;
        if (end == std::string::npos) {
            end = line_end = file.size();
        } else if (end > start && file[end - 1] == '\r') {
            --line_end;
        }
        const std::string line = file.substr(start, line_end - start);
        if (const std::optional<std::size_t> value = value_start(line, name)) {
            folder = parse_value(line, *value, home).value_or("");
        }
        start = end + 1;
    }
    return folder;
}
