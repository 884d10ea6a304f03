// A shell lookup that leaves in the buffer, row by row, what a real shell may leave there: a
// failure with junk and no NUL anywhere (every row not named below), a success that filled all
// MAX_PATH bytes with no NUL (as Windows does for a long path on a double-byte code page), paths
// holding a newline, and paths that fit. The report built against it must print only the paths
// that fit and hold no newline (fake_lookup_test.sh).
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
    case CSIDL_DESKTOP:
        std::strcpy(path, "/desk top");
        return TRUE;
    case CSIDL_PROFILE:  // the longest path that fits, 259 bytes and a NUL
        path[0] = '/';
        std::memset(path + 1, 'p', MAX_PATH - 2);
        path[MAX_PATH - 1] = '\0';
        return TRUE;
    default:
        std::memset(path, 'X', MAX_PATH);
        return FALSE;
    }
}
