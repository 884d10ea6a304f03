#include "system_error.h"

#include <cerrno>
#include <cstring>

void clear_system_error() { errno = 0; }

// A failure that left errno as it was is still an input or output error.
unsigned long last_system_error() { return errno != 0 ? static_cast<unsigned long>(errno) : EIO; }

const char *system_error_text(unsigned long error, [[maybe_unused]] char (&buffer)[256])
{
    return std::strerror(static_cast<int>(error));
}
