// Track import of BedGraph files (see import_fuzz.h for what is checked). The same file is also
// converted in small blocks on several threads (block size from the first byte): that must give
// the bytes, problems and summary of one thread reading it line by line.

#include "import/row_blocks.h"
#include "import_fuzz.h"

namespace {

struct Converted {
    std::string bytes;
    std::vector<std::string> problems;
    std::string summary;
};

class Problems : public corvane::import::Observer {
  public:
    void Problem(const corvane::import::LineProblem& p) override {
        list.push_back(std::to_string(p.line) + ": " + p.reason);
    }
    std::vector<std::string> list;
};

Converted Convert(const std::string& source, const std::string& destination,
                  std::size_t blockBytes) {
    corvane::import::detail::SetRowBlockBytes(blockBytes);
    corvane::import::TrackOptions options;
    options.format = corvane::import::Format::BedGraph;
    options.force = true;
    Problems problems;
    Converted c;
    try {
        c.summary = corvane::import::ImportTrack(destination, source, options, problems).Summary();
        c.bytes = corvane::platform::ReadFile(destination);
    } catch (const corvane::Error& e) {
        c.summary = e.what();
    }
    c.problems = std::move(problems.list);
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using corvane::fuzz::Fail;
    const std::size_t usual = corvane::import::detail::RowBlockBytes();
    corvane::fuzz::RunTrackImport(corvane::import::Format::BedGraph, "bedgraph", data, size);
    if (size < 1)
        return 0;
    static corvane::fuzz::ImportSetup setup;
    const std::string source = setup.root + "blocks.bedgraph";
    corvane::fuzz::WritePlain(source,
                              std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const Converted serial = Convert(source, setup.program + "T/serial.graph", 0);
    const Converted blocks = Convert(source, setup.program + "T/blocks.graph", 1 + data[0] % 97);
    corvane::import::detail::SetRowBlockBytes(usual);
    if (blocks.bytes != serial.bytes)
        Fail("the blocks' track differs from one thread's");
    if (blocks.problems != serial.problems)
        Fail("the blocks' problems differ from one thread's");
    // The summaries name the same things, the destination's name aside.
    const auto strip = [](std::string s) {
        for (const char* name : {"serial.graph", "blocks.graph"}) {
            for (std::size_t at; (at = s.find(name)) != std::string::npos;)
                s.erase(at, std::string_view(name).size());
        }
        return s;
    };
    if (strip(blocks.summary) != strip(serial.summary))
        Fail("the blocks' summary differs from one thread's: " + blocks.summary + " / " +
             serial.summary);
    return 0;
}
