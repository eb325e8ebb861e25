// The one loop that hands bytes to write(2): again after a signal and after a partial write.
#pragma once

#include <cstdint>
#include <string>

namespace partivo {

// Writes count bytes to fd. The count written: all of them, or fewer when write() stored nothing
// (a full disk) or failed; failed, when given, is set to true only in the second case (errno
// holds the reason).
int64_t WriteAll(int fd, const char* data, int64_t count, bool* failed = nullptr);

// All of text to fd; false when any of it could not be written.
bool WriteAll(int fd, const std::string& text);

}  // namespace partivo
