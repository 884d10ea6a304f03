#include "environment.h"

#include <cstddef>
#include <string_view>  // std::size, as <iterator> gives it without the streams

namespace {

struct variable {
    std::string_view name;
    std::string_view account_environment::*value;
};

constexpr variable s_variables[] = {
    {"HOME", &account_environment::home},
    {"XDG_CONFIG_HOME", &account_environment::config_home},
    {"XDG_DATA_HOME", &account_environment::data_home},
    {"XDG_CACHE_HOME", &account_environment::cache_home},
    {"XDG_DATA_DIRS", &account_environment::data_dirs},
    {"XDG_CONFIG_DIRS", &account_environment::config_dirs},
};

// The value of `entry` if it is "name=value"; null otherwise. The entry's NUL ends the
// comparison, as it differs from every byte of a name: the entry's length is never needed.
const char *value_of(const char *entry, std::string_view name)
{
    for (const char c : name) {
        if (*entry != c) {
            return nullptr;
        }
        ++entry;
    }
    return *entry == '=' ? entry + 1 : nullptr;
}

}  // namespace

account_environment read_environment(const char *const *environment)
{
    account_environment out;
    bool found[std::size(s_variables)] = {};
    for (; environment != nullptr && *environment != nullptr; ++environment) {
        for (std::size_t i = 0; i < std::size(s_variables); ++i) {
            const char *value = found[i] ? nullptr : value_of(*environment, s_variables[i].name);
            if (value != nullptr) {
                out.*s_variables[i].value = value;
                found[i] = true;
                break;
            }
        }
    }
    return out;
}
