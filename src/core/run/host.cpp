#include "core/run/host.h"

#include "core/io/mounts.h"

namespace partivo {

int64_t Host::DriveFreeSpace(const std::string& path) { return partivo::DriveFreeSpace(path); }

void ShowInputError(Host& host, InputError kind, const std::string& source, int64_t count) {
    host.ShowInputError(kind, InputErrorMessage(kind, source, count));
}

}  // namespace partivo
