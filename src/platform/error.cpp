#include "platform/error.h"

#include <cstring>

namespace corvane {

std::string Error::Printable(const std::string& message) {
    if (message.find('\0') == std::string::npos)
        return message;
    std::string out;
    for (const char c : message) {
        if (c == '\0')
            out += "\\0";
        else
            out += c;
    }
    return out;
}

Error CannotOpenFile(std::string_view path, std::string_view reason) {
    std::string m = "Cannot open file \"";
    m.append(path).append("\". ").append(reason);
    return Error(m);
}

Error CannotCreateFile(std::string_view path, std::string_view reason) {
    std::string m = "Cannot create file \"";
    m.append(path).append("\". ").append(reason);
    return Error(m);
}

std::string SystemReason(int errnum) {
    char buf[256];
    // GNU strerror_r may return a static string instead of filling buf.
    const char* text = strerror_r(errnum, buf, sizeof buf);
    return text != nullptr ? std::string(text) : std::string("Unknown error");
}

}  // namespace corvane
