#include "cli/options.h"

namespace corvane::cli {

std::optional<std::string> ParsedOptions::Last(std::string_view name) const {
    const auto it = values.find(name);
    if (it == values.end() || it->second.empty())
        return std::nullopt;
    return it->second.back();
}

std::vector<std::string> ParsedOptions::All(std::string_view name) const {
    const auto it = values.find(name);
    return it == values.end() ? std::vector<std::string>() : it->second;
}

namespace {

const OptionSpec* FindLong(std::span<const OptionSpec> specs, std::string_view name) {
    for (const OptionSpec& s : specs) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

const OptionSpec* FindShort(std::span<const OptionSpec> specs, char c) {
    for (const OptionSpec& s : specs) {
        if (s.shortName != '\0' && s.shortName == c)
            return &s;
    }
    return nullptr;
}

bool IsOperand(std::string_view word) {
    return word.size() < 2 || word[0] != '-' || (word[1] >= '0' && word[1] <= '9');
}

void Store(ParsedOptions& out, const OptionSpec& spec, std::string value) {
    auto& list = out.values[std::string(spec.name)];
    if (!spec.repeatable)
        list.clear();
    list.push_back(std::move(value));
}

}  // namespace

ParsedOptions ParseOptions(std::span<const std::string> args, std::span<const OptionSpec> specs) {
    ParsedOptions out;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (optionsEnded || IsOperand(word)) {
            out.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word == "--help" || word == "-h") {
            out.help = true;
            continue;
        }
        const OptionSpec* spec = nullptr;
        std::optional<std::string> inlineValue;
        std::string shown;  // the option as the user wrote it, for messages
        if (word.starts_with("--")) {
            const std::string_view body = std::string_view(word).substr(2);
            const auto eq = body.find('=');
            const std::string_view name = body.substr(0, eq);
            shown = "--" + std::string(name);
            spec = FindLong(specs, name);
            if (eq != std::string_view::npos)
                inlineValue = std::string(body.substr(eq + 1));
        } else {
            shown = word.substr(0, 2);
            spec = FindShort(specs, word[1]);
            if (word.size() > 2) {
                if (spec != nullptr && !spec->takesValue)
                    throw UsageError("option " + shown + " takes no value");
                inlineValue = word.substr(2);
            }
        }
        if (spec == nullptr)
            throw UsageError("unknown option '" + shown + "'");
        if (!spec->takesValue) {
            if (inlineValue)
                throw UsageError("option " + shown + " takes no value");
            Store(out, *spec, std::string());
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size())
                throw UsageError("option " + shown + " needs a value");
            inlineValue = args[++i];
        }
        Store(out, *spec, std::move(*inlineValue));
    }
    return out;
}

}  // namespace corvane::cli
