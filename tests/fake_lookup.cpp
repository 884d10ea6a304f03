// A shell lookup that leaves in the buffer, row by row, what a real shell may leave there: a
// failure with junk and no NUL anywhere (every row not named below), a success that filled all
// MAX_PATH bytes with no NUL, a success that wrote 259 bytes and left the last byte alone (both
// as Windows does for a long path on a double-byte code page), paths holding a newline, a
// carriage return, an escape, the unit separator or DEL, and paths that fit. The report built
// against it must print only the paths that fit and hold no control byte (fake_lookup_test.sh).
#include <shlobj.h>

#include <cstring>

BOOL SHGetSpecialFolderPathA(HWND /*owner*/, char *path, int csidl, BOOL /*create*/)
{
    switch (csidl) {
    case CSIDL_PERSONAL:  // also CSIDL_MYDOCUMENTS
        std::memset(path, 'P', MAX_PATH);
        return TRUE;
    case CSIDL_APPDATA:
        std::strcpy(path, "/home/x\nCSIDL_SYSTEM: /evil");
        return TRUE;
    case CSIDL_MYMUSIC:
        std::strcpy(path, "/music\n");
        return TRUE;
    case CSIDL_MYVIDEO:
        std::strcpy(path, "/home/a\rCSIDL_SYSTEM: /evil");
        return TRUE;
    case CSIDL_FONTS:
        std::strcpy(path, "/home/u/\x1b[31mred");
        return TRUE;
    case CSIDL_TEMPLATES:
        std::strcpy(path, "/tem\x7fplates");
        return TRUE;
    case CSIDL_COOKIES:  // the last C0 control
        std::strcpy(path, "/unit\x1fseparator");
        return TRUE;
    case CSIDL_DESKTOP:  // a blank and a tilde, the ends of printable ASCII
        std::strcpy(path, "/desk top~");
        return TRUE;
    case CSIDL_PROFILE:  // the longest path that fits, 259 bytes and a NUL
        path[0] = '/';
        std::memset(path + 1, 'p', MAX_PATH - 2);
        path[MAX_PATH - 1] = '\0';
        return TRUE;
    case CSIDL_SYSTEMX86:  // the next row: 259 bytes written, the last byte left alone
        path[0] = '/';
        std::memset(path + 1, 'c', MAX_PATH - 2);
        return TRUE;
    default:
        std::memset(path, 'X', MAX_PATH);
        return FALSE;
    }
}
