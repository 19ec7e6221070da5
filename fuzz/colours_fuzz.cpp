// The colour resolver: a colour table (first part) and colour texts (the lines of the second
// part). A text resolves to a value or fails with the user's message, and the resolver that
// remembers its answers gives the same answers as resolving afresh.

#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "genome/genome.h"
#include "platform/error.h"
#include "text/textlist.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::SplitParts(data, size, 2);
    text::TextList table;
    table.SetText(parts[0]);
    genome::ColourResolver resolver(table);
    text::ForEachLine(parts[1], [&](std::string_view word) {
        for (int round = 0; round < 2; ++round) {
            std::string direct;
            std::string cached;
            genome::Colour a = 0;
            genome::Colour b = 0;
            try {
                a = genome::ResolveColour(table, word);
            } catch (const Error& e) {
                direct = e.what();
                if (!direct.ends_with("' is not a valid integer value"))
                    fuzz::Fail("unexpected message: " + direct);
            }
            try {
                b = resolver.Resolve(word);
            } catch (const Error& e) {
                cached = e.what();
            }
            if (direct != cached || a != b)
                fuzz::Fail("ColourResolver differs from ResolveColour");
        }
        return true;
    });
    return 0;
}
