// SHGetSpecialFolderPathA for Windows: the shell's own, from SHELL32, which is loaded at the first
// lookup from the system's folder, with every DLL that it loads in turn looked for there: never
// beside csidl.exe or in the current directory, where a download folder may hold a DLL of the
// same name, as the loader would look for a DLL imported at load time. Built with _SHELL32_, as
// SHELL32 itself is, so that <shlobj.h> declares the function without dllimport and the report's
// call comes here.
#include <windows.h>

#include <shlobj.h>

namespace {

using lookup_function = BOOL(WINAPI *)(HWND, LPSTR, int, BOOL);
using set_default_dll_directories_function = BOOL(WINAPI *)(DWORD);

template <typename Function> Function function_of(FARPROC found)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// Windows 8 and later, and Vista and 7 with KB2533623, search the system's folder alone. The
// others lack SetDefaultDllDirectories (asked for by name: a missing import would stop the
// program there): the current directory leaves their search, SHELL32 itself is named by its full
// path, and the DLLs that it loads in turn are looked for in its folder first
// (LOAD_WITH_ALTERED_SEARCH_PATH), not in the program's.
HMODULE load_shell32()
{
    const auto set_default_dll_directories = function_of<set_default_dll_directories_function>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories"));
    if (set_default_dll_directories != nullptr &&
        set_default_dll_directories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE) {
        return LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    (void)SetDllDirectoryW(L"");
    wchar_t path[MAX_PATH];
    const UINT size = GetSystemDirectoryW(path, MAX_PATH - 13);
    if (size == 0 || size >= MAX_PATH - 13) {
        return nullptr;
    }
    lstrcpyW(path + size, L"\\shell32.dll");
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// The shell's lookup, or null where SHELL32 or its function cannot be had.
lookup_function shell_lookup()
{
    const HMODULE shell32 = load_shell32();
    return shell32 != nullptr
               ? function_of<lookup_function>(GetProcAddress(shell32, "SHGetSpecialFolderPathA"))
               : nullptr;
}

}  // namespace

BOOL WINAPI SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create)
{
    static bool s_loaded = false;  // once, at the first lookup
    static lookup_function s_lookup = nullptr;
    if (!s_loaded) {
        s_lookup = shell_lookup();
        s_loaded = true;
    }
    // Without SHELL32, every row is empty.
    return s_lookup != nullptr ? s_lookup(owner, path, csidl, create) : FALSE;
}
