// RunError: how a run ends on a platform error. The file streams raise it, the engines raise it
// for a target they refuse, and the front end shows its message (the window in the application's
// error box, the terminal program on stderr).
#pragma once

#include <stdexcept>
#include <string>

namespace partivo {

// A platform error that ends a run: a file that cannot be opened, created, read or written.
// The message is the user-facing text.
class RunError : public std::runtime_error {
  public:
    explicit RunError(const std::string& message) : std::runtime_error(message) {}
};

// A run that did all it could but whose result is not what the user asked for (a kept piece
// that differs from the source): the front ends show it as a warning, and it is no success.
class RunWarning : public RunError {
  public:
    explicit RunWarning(const std::string& message) : RunError(message) {}
};

}  // namespace partivo
