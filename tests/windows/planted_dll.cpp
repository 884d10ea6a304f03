// A DLL planted beside csidl.exe under the name of a system DLL, as a download folder may hold
// one: loaded, it leaves NAME.dll.loaded beside itself.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        char name[MAX_PATH + 8];
        const DWORD size = GetModuleFileNameA(instance, name, MAX_PATH);
        if (size > 0 && size < MAX_PATH) {
            lstrcpyA(name + size, ".loaded");
            const HANDLE file =
                CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                CloseHandle(file);
            }
        }
    }
    return TRUE;
}
