// The special folders that have a path on POSIX systems, and where their answers come from.
#ifndef CSIDL_FREEDESKTOP_FOLDERS_H
#define CSIDL_FREEDESKTOP_FOLDERS_H

#include "snapshot.h"

// Writes the answer for `csidl` into `out`, which holds MAX_PATH bytes: the folder's directory
// copied out of the snapshot, with its part after it. Fails, writing an empty string, for a value
// with no folder here (also every value with a flag bit), or a folder whose directory is unknown,
// or whose path is longer than MAX_PATH - 1 bytes or is not printable (one_line.h).
bool folder_path(char *out, const account_snapshot &account, int csidl);

#endif
