// Standard output, and why a call into the system failed, as the system itself numbers and
// words it: one implementation per platform, chosen by the build.
#ifndef CSIDL_SYSTEM_ERROR_H
#define CSIDL_SYSTEM_ERROR_H

#include <cstddef>

// Writes the `size` bytes of `report` whole to standard output, and returns 0, or the error of
// the first write that failed: on POSIX systems errno (a failure that leaves it as it was is an
// input or output error), on Windows the system's own code, which the C runtime's errno reduces
// to a few values.
unsigned long write_report(const char *report, std::size_t size);

// The text of `error` as the system words it, without a line end; `buffer` holds it where the
// system needs room of the caller's.
const char *system_error_text(unsigned long error, char (&buffer)[256]);

// Writes "csidl: ", `what`, ": " and the text of `error` to standard error, one line: where it
// is a console (Windows), in the console's own characters, so that it reads in any language;
// elsewhere in the system's bytes.
void print_system_error(const char *what, unsigned long error);

#endif
