// The gene names index: a gene table, a names file and a text to look up (the three parts of
// the input, in that order). Whatever the files hold, the index builds (damaged lines told as
// its problem) and its answers keep their promises: a name's and an ID's genes match the text
// with letter case ignored, in table order, each once; completions start with the text, come in
// folded order, at most the number asked, and each finds its gene again.

#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "genome/gene_names.h"
#include "platform/locale.h"
#include "text/textlist.h"

using namespace corvane;

namespace {

void CheckGenes(const std::vector<genome::GeneMatch>& matches, std::string_view text, bool ids) {
    for (std::size_t i = 0; i < matches.size(); ++i) {
        const genome::GeneMatch& m = matches[i];
        if (!platform::SameText(m.text, text))
            fuzz::Fail("a match that is not the text");
        if ((m.kind == genome::kIdKind) != ids || (ids && m.text != m.id))
            fuzz::Fail("a match of the wrong kind");
        if (i > 0 && matches[i - 1].gene >= m.gene)
            fuzz::Fail("matches out of table order, or a gene twice");
    }
}

bool FindsGene(const genome::GeneIndex& index, const genome::GeneMatch& m) {
    const auto found = m.kind == genome::kIdKind ? index.FindId(m.text) : index.FindName(m.text);
    for (const genome::GeneMatch& f : found) {
        if (f.gene == m.gene)
            return true;
    }
    // A name equal to its gene's ID (letter case ignored) is found as the ID.
    for (const genome::GeneMatch& f : index.FindId(m.text)) {
        if (f.gene == m.gene)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::SplitParts(data, size, 3);
    text::TextList genes;
    genes.SetText(parts[0]);
    const genome::GeneIndex index(genes, parts[1]);
    const std::string& text = parts[2];
    CheckGenes(index.FindId(text), text, true);
    CheckGenes(index.FindName(text), text, false);
    for (const std::size_t most : {std::size_t{1}, genome::kMostCompletions, std::size_t{1000}}) {
        const auto completions = index.Complete(text, most);
        if (completions.size() > most || (text.empty() && !completions.empty()))
            fuzz::Fail("too many completions");
        std::string previous;
        for (const genome::GeneMatch& m : completions) {
            const std::string folded = platform::LowerCase(m.text);
            if (folded.compare(0, text.size(), platform::LowerCase(text)) != 0)
                fuzz::Fail("a completion that does not start with the text");
            if (folded < previous)
                fuzz::Fail("completions out of order");
            previous = folded;
            if (m.line < 0 || m.line >= genes.Count() || genes[m.line].empty())
                fuzz::Fail("a completion without its gene line");
            if (!FindsGene(index, m))
                fuzz::Fail("a completion whose text does not find its gene");
        }
    }
    if (index.Problem() && index.Problem()->line == 0)
        fuzz::Fail("a problem without its line");
    return 0;
}
