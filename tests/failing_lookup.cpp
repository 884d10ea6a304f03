// A shell lookup that fails for every folder and leaves junk in the buffer: no NUL anywhere.
// The report built against it must still print an empty path for every row.
#include <shlobj.h>

#include <cstring>

BOOL SHGetSpecialFolderPathA(HWND /*owner*/, char *path, int /*csidl*/, BOOL /*create*/)
{
    std::memset(path, 'X', MAX_PATH);
    return FALSE;
}
