#pragma once
// The one exception type for errors the user sees. Its message is shown as it stands in a
// message box by the user interface's top-level handler.

#include <cstddef>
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

// The most characters of a text from a file or the command line that a message shows.
inline constexpr std::size_t kMessageTextChars = 100;

// A text from a file or the command line as a message shows it: whole when it has at most
// kMessageTextChars characters, else its first kMessageTextChars characters, then "..." and its
// whole length: "abc... (52428800 bytes)". A character is a well-formed UTF-8 sequence or else
// one byte, so a sequence is never cut in half. Every message that quotes such a text goes
// through here: a line of 50 MB must not become a message of 50 MB.
std::string MessageText(std::string_view text);
// A path as a message shows it: whole when it is a path the system could open (parts of at most
// 255 bytes, 4095 bytes in all), else each longer part shortened by MessageText, and the whole
// too if it is still longer than that. A name from a data file can make such a path.
std::string MessagePath(std::string_view path);

// "Cannot open file "<path>". <reason>", the path through MessagePath.
Error CannotOpenFile(std::string_view path, std::string_view reason);
// "Cannot create file "<path>". <reason>", the path through MessagePath.
Error CannotCreateFile(std::string_view path, std::string_view reason);
// The system's text for an errno value, e.g. "No such file or directory".
std::string SystemReason(int errnum);

}  // namespace corvane
