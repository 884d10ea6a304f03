#!/usr/bin/env bash
# The POSIX build's CSIDL_ constants have the values of the Windows SDK's headers.
# Usage: sdk_constants_test.sh MINGW_CXX POSIX_SHLOBJ_H
# shellcheck source=tests/common.sh
source "$(dirname "$0")/../common.sh"
compiler=$1
header=$2

# The SDK's value of each constant, evaluated by the cross compiler's preprocessor.
mapfile -t constants < <(sed -n 's/^constexpr int \(CSIDL_[A-Z0-9_]*\) = \(.*\);$/\1 \2/p' "$header")
[[ ${#constants[@]} -gt 0 ]] || fail "no constants found in $header"
mapfile -t sdk < <(
    { echo '#include <shlobj.h>'; printf '%s\n' "${constants[@]%% *}"; } |
        "$compiler" -E -P -x c++ - | tail -n "${#constants[@]}"
)
declare -A ours
for entry in "${constants[@]}"; do
    ours[${entry%% *}]=${entry#* }
done

for i in "${!constants[@]}"; do
    name=${constants[i]%% *}
    value=${ours[$name]}
    [[ $value == CSIDL_* ]] && value=${ours[$value]}  # an alias of another constant
    ((value == ${sdk[i]//[()]/})) || fail "$name is $value here, ${sdk[i]} in the SDK"
done
