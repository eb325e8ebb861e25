// Reading files the program did not make. Only regular files are read: a FIFO would block the
// program (in the window on every keystroke in a source field, while the preview reads it), a
// device reads without end or has side effects, and a socket holds no bytes. Nothing waits on
// the open, and readers count the bytes they get against their limit: the size the file system
// reports is a hint (files in /proc report 0), never a bound.
#pragma once

#include <cstdint>
#include <string>

namespace partivo {

enum class RegularFileStatus {
    Ok,
    CannotOpen,  // missing, no right to read, a folder
    NotRegular,  // a FIFO, a device node, a socket
    TooLarge,    // more bytes than the reader's limit
    ReadError,
};

// Opens path read-only without blocking and without taking it as the controlling terminal,
// refuses anything but a regular file (links are followed), then puts the descriptor back into
// blocking mode for ordinary reads. fd is set (close-on-exec) only for Ok. After CannotOpen and
// ReadError, errno says why.
RegularFileStatus OpenRegularFile(const std::string& path, int& fd);

// The whole file, when it holds at most maxBytes bytes; TooLarge otherwise. Reading stops one
// byte past the limit whatever the file claims to hold.
RegularFileStatus ReadRegularFile(const std::string& path, int64_t maxBytes, std::string& bytes);

// The first maxBytes bytes of the file (all of it when it is shorter), for formats that ignore
// what lies after their fields.
RegularFileStatus ReadRegularFileHead(const std::string& path, int64_t maxBytes,
                                      std::string& bytes);

}  // namespace partivo
