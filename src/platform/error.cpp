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

namespace {

constexpr std::size_t kNameMax = 255;   // the longest name of one file
constexpr std::size_t kPathMax = 4095;  // the longest path the system takes

// The length of the character at the start of s (s not empty): a well-formed UTF-8 sequence,
// else one byte.
std::size_t CharacterLength(std::string_view s) {
    const auto lead = static_cast<unsigned char>(s[0]);
    std::size_t n = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong forms
        if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 1;
    }
    if (s.size() < n)
        return 1;
    for (std::size_t i = 1; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (c < lo || c > hi)
            return 1;
    }
    return n;
}

}  // namespace

std::string MessageText(std::string_view text) {
    // Fewer bytes than the limit of characters: whole, without counting.
    if (text.size() <= kMessageTextChars)
        return std::string(text);
    std::size_t at = 0;
    std::size_t chars = 0;
    while (at < text.size() && chars < kMessageTextChars) {
        at += CharacterLength(text.substr(at));
        ++chars;
    }
    if (at == text.size())
        return std::string(text);
    std::string out(text.substr(0, at));
    out.append("... (").append(std::to_string(text.size())).append(" bytes)");
    return out;
}

std::string MessagePath(std::string_view path) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.size() > kNameMax)
            out.append(MessageText(part));
        else
            out.append(part);
        if (slash == std::string_view::npos)
            break;
        out.push_back('/');
        start = slash + 1;
    }
    return out.size() > kPathMax ? MessageText(out) : out;
}

Error CannotOpenFile(std::string_view path, std::string_view reason) {
    std::string m = "Cannot open file \"";
    m.append(MessagePath(path)).append("\". ").append(reason);
    return Error(m);
}

Error CannotCreateFile(std::string_view path, std::string_view reason) {
    std::string m = "Cannot create file \"";
    m.append(MessagePath(path)).append("\". ").append(reason);
    return Error(m);
}

std::string SystemReason(int errnum) {
    char buf[256];
    // GNU strerror_r may return a static string instead of filling buf.
    const char* text = strerror_r(errnum, buf, sizeof buf);
    return text != nullptr ? std::string(text) : std::string("Unknown error");
}

}  // namespace corvane
