// corvane-cli fragment: the FASTA fragment the gene list dialog saves.

#include "cli/command.h"

#include "platform/error.h"

namespace corvane::cli {

int Fragment(const ParsedOptions& p, Io io) {
    const auto& operands = Operands(p, {"FOLDER", "NAME", "A", "B"});
    const std::string folder = ProgramFolderOf(operands[0]);
    const auto [a, b] =
        SelectionRange(IntegerValue("A", operands[2]), IntegerValue("B", operands[3]));
    RequireFolder(folder);
    StartedViewer started(folder, kNoDrawingWidth, io.err, io.records);
    HeadlessHost& host = started.host;
    viewer::Viewer* v = started.viewer.get();
    const int startupWarnings = host.Warnings();
    const int n = ChromosomeNamed(v->Genome(), operands[1]);
    v->SaveSequences({ChromosomeName(v->Genome(), n)}, a, b);
    // A missing FASTA file is the dialog's warning; here nothing was written, so it fails.
    return host.Errors() + host.Warnings() - startupWarnings > 0 ? kFailure : kOk;
}

}  // namespace corvane::cli
