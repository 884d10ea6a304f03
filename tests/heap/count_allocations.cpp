// Loaded into a process with LD_PRELOAD: counts the calls to malloc, calloc and realloc and
// prints the count on standard error when the process exits.
#include <unistd.h>

#include <cstddef>
#include <cstdio>

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);

namespace {
unsigned long s_allocations = 0;
}

void *malloc(std::size_t size)
{
    ++s_allocations;
    return __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size)
{
    ++s_allocations;
    return __libc_calloc(count, size);
}

void *realloc(void *pointer, std::size_t size)
{
    ++s_allocations;
    return __libc_realloc(pointer, size);
}
}

namespace {

// A destructor runs after main has returned and exit has flushed standard output.
__attribute__((destructor)) void report()
{
    char line[64];
    const int length = std::snprintf(line, sizeof line, "allocations: %lu\n", s_allocations);
    if (length > 0 && write(STDERR_FILENO, line, static_cast<std::size_t>(length)) < 0) {
        _exit(99);
    }
}

}  // namespace
