/*
 * Turns a command's words into ParsedOptions, using a table of known options: operands in order,
 * values keyed by long name, and the help flag. Each word is classified once. After "--", or when
 * IsOperand holds, it is an operand. Otherwise it is looked up by long or short name, and its
 * value comes from after '=' or the letter, or else from the next word. Store keeps only the
 * latest value of a non-repeatable option, so Last and All read what the parse left.
 */
#include "cli/options.h"

namespace corvane::cli {

std::optional<std::string> ParsedOptions::Last(std::string_view name) const {
    const auto it = values.find(name);
    // An empty list is treated like an option that was never given.
    if (it == values.end() || it->second.empty())
        return std::nullopt;
    return it->second.back();
}

std::vector<std::string> ParsedOptions::All(std::string_view name) const {
    const auto it = values.find(name);
    return it == values.end() ? std::vector<std::string>() : it->second;
}

namespace {

const OptionInfo* FindLong(std::span<const OptionInfo> known, std::string_view name) {
    for (const OptionInfo& s : known) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

const OptionInfo* FindShort(std::span<const OptionInfo> known, char c) {
    for (const OptionInfo& s : known) {
        if (s.shortName != '\0' && s.shortName == c)
            return &s;
    }
    return nullptr;
}

// "-" and "x" are operands, "-5" is an operand, and "-o" and "--name" are options.
bool IsOperand(std::string_view word) {
    return word.size() < 2 || word[0] != '-' || (word[1] >= '0' && word[1] <= '9');
}

// A flag stores one empty text per occurrence. For a non-repeatable option, "--width 3 --width 5"
// leaves only "5".
void Store(ParsedOptions& out, const OptionInfo& info, std::string value) {
    auto& list = out.values[std::string(info.name)];
    if (!info.repeatable)
        list.clear();
    list.push_back(std::move(value));
}

}  // namespace

ParsedOptions ParseOptions(std::span<const std::string> args, std::span<const OptionInfo> known) {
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
        // Help is caught before the table lookup, so it works whatever the command's table holds.
        if (word == "--help" || word == "-h") {
            out.help = true;
            continue;
        }
        const OptionInfo* info = nullptr;
        std::optional<std::string> inlineValue;
        std::string shown;  // the option as the user wrote it, for messages
        if (word.starts_with("--")) {
            const std::string_view body = std::string_view(word).substr(2);
            const auto eq = body.find('=');
            // Without '=', substr(0, npos) keeps the whole body. "--width=" gives an empty inline
            // value, which still counts as given.
            const std::string_view name = body.substr(0, eq);
            shown = "--" + std::string(name);
            info = FindLong(known, name);
            if (eq != std::string_view::npos)
                inlineValue = std::string(body.substr(eq + 1));
        } else {
            // For "-oVALUE", shown is "-o" and the rest is the value. If the letter is unknown,
            // the word reaches the unknown-option error below.
            shown = word.substr(0, 2);
            info = FindShort(known, word[1]);
            if (word.size() > 2) {
                if (info != nullptr && !info->takesValue)
                    throw UsageError("option " + shown + " takes no value");
                inlineValue = word.substr(2);
            }
        }
        if (info == nullptr)
            throw UsageError("unknown option '" + shown + "'");
        if (!info->takesValue) {
            if (inlineValue)
                throw UsageError("option " + shown + " takes no value");
            Store(out, *info, std::string());
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size())
                throw UsageError("option " + shown + " needs a value");
            // The next word is taken as the value even when it starts with '-'.
            inlineValue = args[++i];
        }
        Store(out, *info, std::move(*inlineValue));
    }
    return out;
}

}  // namespace corvane::cli
