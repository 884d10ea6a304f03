// The environment variables that the POSIX lookup reads.
#ifndef CSIDL_POSIX_ENVIRONMENT_H
#define CSIDL_POSIX_ENVIRONMENT_H

#include <string_view>

// Their values; empty when unset.
struct account_environment {
    std::string_view home{};         // HOME
    std::string_view config_home{};  // XDG_CONFIG_HOME
    std::string_view data_home{};    // XDG_DATA_HOME
    std::string_view cache_home{};   // XDG_CACHE_HOME
    std::string_view data_dirs{};    // XDG_DATA_DIRS
    std::string_view config_dirs{};  // XDG_CONFIG_DIRS
};

// The values in `environment`, an array of "NAME=value" strings ending with a null pointer (as
// `environ`, which is null itself after clearenv), read in one pass over it. Where a name appears
// more than once the first entry counts, as for getenv. The values point into the entries. Reads
// nothing but its argument.
account_environment read_environment(const char *const *environment);

#endif
