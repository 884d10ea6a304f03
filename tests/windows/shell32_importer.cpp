// A program that imports SHGetSpecialFolderPathA from SHELL32 at load time, as csidl.exe must not:
// the loader looks for SHELL32 beside it first.
#include <windows.h>

#include <shlobj.h>

int main()
{
    char path[MAX_PATH];
    return SHGetSpecialFolderPathA(nullptr, path, CSIDL_PERSONAL, FALSE) != FALSE ? 0 : 1;
}
