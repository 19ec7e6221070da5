// The session file's reader, from memory: any bytes are read as a session or refused with
// corvane::Error (nothing else escapes), and a session read is written and read back to the same
// values.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "platform/error.h"
#include "viewer/session.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string path = "/sessions/view.corvane";
    viewer::Session first;
    try {
        first = viewer::ParseSession(text, path);
    } catch (const Error&) {
        return 0;
    }
    const viewer::Session again = viewer::ParseSession(viewer::SessionText(first, path), path);
    if (again.genomeFolder != first.genomeFolder)
        fuzz::Fail("genome folder differs");
    if (again.tracks.size() != first.tracks.size())
        fuzz::Fail("track count differs");
    for (std::size_t i = 0; i < first.tracks.size(); ++i) {
        if (!(again.tracks[i].entry == first.tracks[i].entry) ||
            again.tracks[i].searchResult != first.tracks[i].searchResult)
            fuzz::Fail("a track differs");
    }
    if (again.first != first.first || again.last != first.last ||
        again.exaggerate != first.exaggerate || again.scroll != first.scroll ||
        again.mapWidth != first.mapWidth || again.windowWidth != first.windowWidth ||
        again.windowHeight != first.windowHeight || again.regions != first.regions)
        fuzz::Fail("a view value differs");
    return 0;
}
