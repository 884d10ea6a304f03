// csidl: prints where the shell keeps its special folders, one "NAME: PATH" line each.
#include "one_line.h"
#include "system_error.h"

#include <shlobj.h>

#include <cstddef>
#include <cstring>

namespace {

struct entry {
    int folder_id;
    const char *name;
};

// Each row is built from its CSIDL_ name, so a printed name cannot drift from its value.
// clang-format off
#define CSIDL_ENTRY(csidl) entry{csidl, #csidl}
// clang-format on

// The report's order is fixed: rows 0 to 4, the user's documents, pictures, roaming application
// data, music and videos, stand first, out of numeric order; the rest follow by CSIDL value but
// for CSIDL_MYDOCUMENTS, which has the value of CSIDL_PERSONAL (the same folder, printed under
// both names) and stands after CSIDL_STARTMENU.
constexpr entry s_entries[] = {
    CSIDL_ENTRY(CSIDL_PERSONAL),
    CSIDL_ENTRY(CSIDL_MYPICTURES),
    CSIDL_ENTRY(CSIDL_APPDATA),
    CSIDL_ENTRY(CSIDL_MYMUSIC),
    CSIDL_ENTRY(CSIDL_MYVIDEO),
    CSIDL_ENTRY(CSIDL_DESKTOP),
    CSIDL_ENTRY(CSIDL_INTERNET),
    CSIDL_ENTRY(CSIDL_PROGRAMS),
    CSIDL_ENTRY(CSIDL_CONTROLS),
    CSIDL_ENTRY(CSIDL_PRINTERS),
    CSIDL_ENTRY(CSIDL_FAVORITES),
    CSIDL_ENTRY(CSIDL_STARTUP),
    CSIDL_ENTRY(CSIDL_RECENT),
    CSIDL_ENTRY(CSIDL_SENDTO),
    CSIDL_ENTRY(CSIDL_BITBUCKET),
    CSIDL_ENTRY(CSIDL_STARTMENU),
    CSIDL_ENTRY(CSIDL_MYDOCUMENTS),
    CSIDL_ENTRY(CSIDL_DESKTOPDIRECTORY),
    CSIDL_ENTRY(CSIDL_DRIVES),
    CSIDL_ENTRY(CSIDL_NETWORK),
    CSIDL_ENTRY(CSIDL_NETHOOD),
    CSIDL_ENTRY(CSIDL_FONTS),
    CSIDL_ENTRY(CSIDL_TEMPLATES),
    CSIDL_ENTRY(CSIDL_COMMON_STARTMENU),
    CSIDL_ENTRY(CSIDL_COMMON_PROGRAMS),
    CSIDL_ENTRY(CSIDL_COMMON_STARTUP),
    CSIDL_ENTRY(CSIDL_COMMON_DESKTOPDIRECTORY),
    CSIDL_ENTRY(CSIDL_PRINTHOOD),
    CSIDL_ENTRY(CSIDL_LOCAL_APPDATA),
    CSIDL_ENTRY(CSIDL_ALTSTARTUP),
    CSIDL_ENTRY(CSIDL_COMMON_ALTSTARTUP),
    CSIDL_ENTRY(CSIDL_COMMON_FAVORITES),
    CSIDL_ENTRY(CSIDL_INTERNET_CACHE),
    CSIDL_ENTRY(CSIDL_COOKIES),
    CSIDL_ENTRY(CSIDL_HISTORY),
    CSIDL_ENTRY(CSIDL_COMMON_APPDATA),
    CSIDL_ENTRY(CSIDL_WINDOWS),
    CSIDL_ENTRY(CSIDL_SYSTEM),
    CSIDL_ENTRY(CSIDL_PROGRAM_FILES),
    CSIDL_ENTRY(CSIDL_PROFILE),
    CSIDL_ENTRY(CSIDL_SYSTEMX86),
    CSIDL_ENTRY(CSIDL_PROGRAM_FILESX86),
    CSIDL_ENTRY(CSIDL_PROGRAM_FILES_COMMON),
    CSIDL_ENTRY(CSIDL_PROGRAM_FILES_COMMONX86),
    CSIDL_ENTRY(CSIDL_COMMON_TEMPLATES),
    CSIDL_ENTRY(CSIDL_COMMON_DOCUMENTS),
    CSIDL_ENTRY(CSIDL_COMMON_ADMINTOOLS),
    CSIDL_ENTRY(CSIDL_ADMINTOOLS),
    CSIDL_ENTRY(CSIDL_CONNECTIONS),
    CSIDL_ENTRY(CSIDL_COMMON_MUSIC),
    CSIDL_ENTRY(CSIDL_COMMON_PICTURES),
    CSIDL_ENTRY(CSIDL_COMMON_VIDEO),
    CSIDL_ENTRY(CSIDL_RESOURCES),
    CSIDL_ENTRY(CSIDL_RESOURCES_LOCALIZED),
    CSIDL_ENTRY(CSIDL_COMMON_OEM_LINKS),
    CSIDL_ENTRY(CSIDL_CDBURN_AREA),
    CSIDL_ENTRY(CSIDL_COMPUTERSNEARME),
};

#undef CSIDL_ENTRY

static_assert(sizeof s_entries / sizeof s_entries[0] == 57, "the report has 57 rows");

constexpr std::size_t length(const char *text)
{
    std::size_t size = 0;
    while (text[size] != '\0') {
        ++size;
    }
    return size;
}

constexpr std::size_t longest_name()
{
    std::size_t longest = 0;
    for (const entry &row : s_entries) {
        longest = length(row.name) > longest ? length(row.name) : longest;
    }
    return longest;
}

// Appends `size` bytes of `text` at `end`, and returns the new end.
char *append(char *end, const char *text, std::size_t size)
{
    std::memcpy(end, text, size);
    return end + size;
}

}  // namespace

int main()
{
    // The whole report is put together here and written at once: not a line at a time on a
    // terminal, nor a byte at a time on a Windows console, where each write is a round trip to
    // the console's host; and a formatter costs more than the lookup. Static: nothing on the heap.
    static char s_report[sizeof s_entries / sizeof s_entries[0] *
                         (longest_name() + sizeof ": " + MAX_PATH)];  // names, ": ", paths, "\n"
    char path[MAX_PATH];
    char *end = s_report;

    for (const entry &row : s_entries) {
        // On a double-byte code page the shell may cut a path too long for the buffer to its
        // first 259 bytes, return TRUE and leave the last byte as it was: set here, so that an
        // earlier row's NUL there cannot make the cut path look whole.
        path[MAX_PATH - 1] = '?';
        // A failed lookup prints an empty path: the shell documents nothing about the buffer
        // then, and it must never repeat an earlier row's path or show uninitialised bytes. A
        // path that is not one whole line prints empty too, never cut or split.
        const long path_length =
            SHGetSpecialFolderPathA(nullptr, path, row.folder_id, FALSE) != FALSE
                ? one_line_length(path)
                : -1;
        end = append(end, row.name, std::strlen(row.name));
        end = append(end, ": ", 2);
        end = append(end, path, path_length < 0 ? 0 : static_cast<std::size_t>(path_length));
        *end++ = '\n';
    }

    // A report that did not reach its reader is a failure, not a success.
    const unsigned long write_error =
        write_report(s_report, static_cast<std::size_t>(end - s_report));
    if (write_error != 0) {
        print_system_error("cannot write the report", write_error);
        return 1;
    }
    return 0;
}
