/*
 * Supplies default disk limits for hosts and words an input error before the host shows it.
 */
#include "core/run/host.h"

#include <limits>

#include "core/io/mounts.h"

namespace partivo {

// Without the qualifier the name would find this member and recurse endlessly.
int64_t Host::DriveFreeSpace(const std::string& path) { return partivo::DriveFreeSpace(path); }

int64_t Host::LargestFileSize(const std::string&) { return std::numeric_limits<int64_t>::max(); }

void ShowInputError(Host& host, InputError kind, const std::string& source, int64_t count) {
    host.ShowInputError(kind, InputErrorMessage(kind, source, count));
}

}  // namespace partivo
