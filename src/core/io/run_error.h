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

}  // namespace partivo
