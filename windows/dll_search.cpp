// SHELL32 is loaded at the first lookup, from the system's folder, and with every DLL that it
// loads in turn looked for there alone: never beside csidl.exe or in the current directory,
// where a download folder may hold a DLL of the same name. csidl.cpp calls
// SHGetSpecialFolderPathA through its import pointer, which this file defines for MinGW, whose
// ld cannot delay-load; the first call through it loads SHELL32 and sets it to the real one.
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

BOOL WINAPI first_lookup(HWND window, LPSTR path, int folder, BOOL create);

}  // namespace

// The import pointer that SHGetSpecialFolderPathA's declaration names.
extern "C" {
lookup_function shell32_lookup __asm__("__imp__SHGetSpecialFolderPathA@16") = first_lookup;
}

namespace {

BOOL WINAPI unavailable(HWND, LPSTR, int, BOOL) { return FALSE; }

BOOL WINAPI first_lookup(HWND window, LPSTR path, int folder, BOOL create)
{
    const HMODULE shell32 = load_shell32();
    lookup_function found = nullptr;
    if (shell32 != nullptr) {
        found = function_of<lookup_function>(GetProcAddress(shell32, "SHGetSpecialFolderPathA"));
    }
    // Without SHELL32, every row is empty.
    shell32_lookup = found != nullptr ? found : unavailable;
    return shell32_lookup(window, path, folder, create);
}

}  // namespace
