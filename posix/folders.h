// The special folders that have a path on POSIX systems, and where their answers come from.
#ifndef CSIDL_POSIX_FOLDERS_H
#define CSIDL_POSIX_FOLDERS_H

#include "path.h"
#include "snapshot.h"

// A special folder: `part` joined below the snapshot's directory `base`, or, where `base` is
// null, the fixed path `part`.
struct folder {
    int csidl;
    path_buffer account_snapshot::*base;
    const char *part;
};

// The folder of the CSIDL value `csidl`, or null for a value with no path here (also every
// value with a flag bit).
const folder *find_folder(int csidl);

// Copies the snapshot's answer for `csidl` into `out`. Fails, writing an empty string, for a
// folder with no path here or whose directory is unknown or too long.
bool folder_path(char *out, const account_snapshot &account, int csidl);

#endif
