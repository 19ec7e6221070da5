// corvane-cli locate: where texts typed into the locus box lead, for scripts.

#include "cli/command.h"

#include "genome/gene_names.h"
#include "platform/error.h"
#include "viewer/locus.h"

namespace corvane::cli {

// Each text after the folder is looked up on its own. A text with no match is named on err and
// makes the status kUsage, but the texts after it are still looked up. Every match becomes one
// tab-separated line: the text, the locus name, first, last, the gene id ("." when empty) and
// matchedAs.
int Locate(const ParsedOptions& p, Io io) {
    if (p.operands.empty())
        throw UsageError("missing FOLDER");
    if (p.operands.size() < 2)
        throw UsageError("missing TEXT");
    const genome::Folders folders = genome::Folders::For(ProgramFolderOf(p.operands[0]));
    RequireFolder(folders.program);
    // The tables the locus box reads, loaded without the window's start-up (which writes the
    // stats files): nothing is written.
    genome::Genome genome;
    genome::LoadChromosomes(genome, folders);
    // A problem with the alias table is only reported; the lookup goes on with whatever was
    // loaded.
    if (const auto aliases = genome::LoadAliases(genome, folders))
        io.err << *aliases << '\n';
    genome::LoadGeneTable(genome, folders);
    const genome::LoadedGeneIndex genes =
        genome::LoadGeneIndex(genome.geneTable, folders.data + std::string(genome::kGeneNamesFile));
    // A gene-name index problem is reported the same way and does not stop the run.
    if (genes.problem)
        io.err << *genes.problem << '\n';

    bool allFound = true;
    for (std::size_t i = 1; i < p.operands.size(); ++i) {
        const std::string& text = p.operands[i];
        const std::vector<viewer::LocusMatch> matches =
            viewer::LocateAll(text, genome, *genes.index);
        if (matches.empty()) {
            io.err << kProgram << " locate: no match for '" << text << "'\n";
            allFound = false;
            continue;
        }
        for (const viewer::LocusMatch& m : matches) {
            io.out << text << '\t' << m.locus.name << '\t' << m.locus.first << '\t' << m.locus.last
                   << '\t' << (m.locus.geneId.empty() ? "." : m.locus.geneId) << '\t' << m.matchedAs
                   << '\n';
        }
    }
    // kUsage means at least one text found nothing.
    return allFound ? kOk : kUsage;
}

}  // namespace corvane::cli
