#pragma once
// The one exception type for errors the user sees. Its message is shown as it stands in a
// message box by the user interface's top-level handler.

#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane {

class Error : public std::runtime_error {
  public:
    // A NUL byte in the message (from a word of a data file) is shown as "\0": what() ends at
    // the first NUL, which would cut the rest of the message off.
    explicit Error(const std::string& message) : std::runtime_error(Printable(message)) {}
    explicit Error(const char* message) : std::runtime_error(message) {}

  private:
    static std::string Printable(const std::string& message);
};

// "Cannot open file "<path>". <reason>"
Error CannotOpenFile(std::string_view path, std::string_view reason);
// "Cannot create file "<path>". <reason>"
Error CannotCreateFile(std::string_view path, std::string_view reason);
// The system's text for an errno value, e.g. "No such file or directory".
std::string SystemReason(int errnum);

}  // namespace corvane
