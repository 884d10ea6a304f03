// The stack protector's canary, and what a smashed stack does, in place of MinGW's libssp. libssp
// seeds its canary before main with CryptAcquireContextA, which loads the crypto provider and the
// DLLs it needs by the default search order, the program's folder first, before anything can set
// another; and where the provider cannot be loaded the canary stays a constant. This one is mixed,
// as MSVC's cookie is, from what KERNEL32 tells without loading a DLL and without failing: the
// time, the process and thread ids, the tick count and the performance counter. It lies in a
// section of its own, .canary, where the checks of the program file find it.
#include <windows.h>

#include <cstdint>
#include <cstdlib>

extern "C" {

[[gnu::section(".canary")]] void *__stack_chk_guard = nullptr;

[[noreturn]] void __stack_chk_fail()
{
    static const char s_said[] = "csidl: a stack frame was overwritten: stopped\r\n";
    DWORD written = 0;
    (void)WriteFile(GetStdHandle(STD_ERROR_HANDLE), s_said, sizeof s_said - 1, &written, nullptr);
    std::abort();
}
}

namespace {

// Before main's frame is guarded: a constructor runs from main's first call (__main), before the
// guard is read. Not guarded itself, as it changes the canary that its own frame would hold.
[[gnu::constructor, gnu::no_stack_protector]] void seed_canary()
{
    FILETIME time = {};
    GetSystemTimeAsFileTime(&time);
    LARGE_INTEGER counter = {};
    (void)QueryPerformanceCounter(&counter);
    std::uintptr_t seed = time.dwLowDateTime ^ time.dwHighDateTime;
    seed ^= GetCurrentProcessId();
    seed ^= static_cast<std::uintptr_t>(GetCurrentThreadId()) << 8U;
    seed ^= GetTickCount();
    seed ^= counter.LowPart ^ static_cast<std::uintptr_t>(counter.HighPart);
    seed ^= reinterpret_cast<std::uintptr_t>(&counter);  // the stack's place, which ASLR moves
    __stack_chk_guard = reinterpret_cast<void *>(seed);
}

}  // namespace
