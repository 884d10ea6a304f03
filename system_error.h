// Why a call into the system failed, as the system itself numbers and words it.
#ifndef CSIDL_SYSTEM_ERROR_H
#define CSIDL_SYSTEM_ERROR_H

// Forgets every error that earlier calls left, so that the error of the next call that fails is
// its own: on Windows a C runtime takes the system's last error after a short write, which may
// be an earlier lookup's.
void clear_system_error();

// The error of the last call into the system that failed: errno on POSIX systems; on Windows the
// system's own code, which the C runtime's errno reduces to a few values.
unsigned long last_system_error();

// The text of `error` as the system words it, without a line end; `buffer` holds it where the
// system needs room of the caller's.
const char *system_error_text(unsigned long error, char (&buffer)[256]);

#endif
