#include "tracks/reading_internal.h"

#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::tracks::detail {

// The file of an entry, opened for reading, or nothing when it does not exist (after the
// warning).
std::optional<platform::ByteSource> OpenTrack(TrackContext& ctx, const map::TrackEntry& entry) {
    auto path = map::ResolveTrackFile(ctx.programFolder, entry);
    if (!path) {
        ctx.host.ShowWarning("File not found: \"" +
                             MessagePath(map::EntryMessagePath(ctx.programFolder, entry)) + "\"");
        return std::nullopt;
    }
    return platform::ByteSource::OpenFile(*path);
}

unsigned Cores() {
    static const unsigned cores = std::thread::hardware_concurrency();
    return cores;
}

bool MayDrawInHalves(const TrackContext& ctx) {
    const std::uint64_t picture = std::uint64_t{4} *
                                  static_cast<std::uint64_t>(ctx.canvas.Width()) *
                                  static_cast<std::uint64_t>(ctx.canvas.Height());
    return picture <= ctx.read.layerBudget && Cores() >= 2;
}

// The buffer each thread reads into, kept from read to read. One that a very long line made
// large is let go afterwards.
std::vector<char>& ThreadBuffer() {
    thread_local std::vector<char> buffer;
    return buffer;
}
void TrimBuffer(std::vector<char>& buffer, std::size_t chunk) {
    if (buffer.size() > 2 * (chunk + LineChunks::kPadding))
        std::vector<char>().swap(buffer);
}

}  // namespace corvane::tracks::detail
