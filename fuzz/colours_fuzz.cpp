// The colour resolver: a colour table (first part) and colour texts (the lines of the second
// part, at most 8 of them: each failing text throws, which costs a sanitized run more than
// anything else, and a long list tests nothing that a short one does not). A text resolves to a
// value or fails with the user's message, and the resolver that remembers its answers gives
// the same answers as resolving afresh, asked once and asked again.

#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "genome/genome.h"
#include "platform/error.h"
#include "text/textlist.h"

using namespace corvane;

namespace {

struct Answer {
    genome::Colour colour = 0;
    std::string error;
    bool operator==(const Answer&) const = default;
};

template <typename F>
Answer Ask(F&& resolve) {
    Answer a;
    try {
        a.colour = resolve();
    } catch (const Error& e) {
        a.error = e.what();
    }
    return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::SplitParts(data, size, 2);
    text::TextList table;
    table.SetText(parts[0]);
    genome::ColourResolver resolver(table);
    int words = 0;
    text::ForEachLine(parts[1], [&](std::string_view word) {
        if (words++ >= 8)
            return;
        const Answer direct = Ask([&] { return genome::ResolveColour(table, word); });
        if (!direct.error.empty() && !direct.error.ends_with("' is not a valid integer value"))
            fuzz::Fail("unexpected message: " + direct.error);
        for (int round = 0; round < 2; ++round) {
            if (Ask([&] { return resolver.Resolve(word); }) != direct)
                fuzz::Fail("ColourResolver differs from ResolveColour");
        }
    });
    return 0;
}
