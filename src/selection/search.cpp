/*
 * Builds the text of the gene search result files and reads pasted ID lists. Each search walks the
 * gene table in order, takes field 5 of a line with GeneId and compares it with the IDs sought;
 * matching lines go out unchanged after a colour header and the column line. IdList is a
 * case-insensitive set whose Hash and Equal agree, so views can be looked up and removed directly.
 * The list searches copy it and remove each ID when its first line turns up, which keeps one line
 * per ID and ends the scan once the copy is empty. The variants given a GeneIndex fall back to
 * gene names for IDs that no line carries.
 */
#include "selection/search.h"

#include <algorithm>
#include <cstdio>

#include "platform/fs.h"
#include "platform/locale.h"
#include "text/fields.h"

namespace corvane::selection {

namespace {

// Field 5 of a gene line split at TABs; nullopt when the line has fewer than five fields.
std::optional<std::string_view> GeneId(std::string_view line) {
    std::optional<std::string_view> id;
    int n = 0;
    text::ForEachField(line, text::kTab, [&](std::string_view field) {
        // Fields 1 to 4 return true so the walk goes on; the fifth is kept and false stops it, so
        // the rest of the line is never split.
        if (++n < 5)
            return true;
        id = field;
        return false;
    });
    return id;
}

// Every result line, headers included, ends in CR LF.
void AppendLine(std::string& out, std::string_view line) {
    out.append(line);
    out.append("\r\n");
}

}  // namespace

std::string ColourText(genome::Colour colour) {
    if (auto name = genome::ColourIdentifierName(colour))
        return std::string(*name);
    // Reached only when the colour has no identifier name; "$" plus eight digits plus NUL fit in
    // 16 bytes, e.g. 0x000000FF gives "$000000FF".
    char text[16];
    std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(colour));
    return text;
}

std::optional<std::string> QuickSearchResult(const text::TextList& geneTable, std::string_view id,
                                             genome::Colour colour) {
    std::string out;
    // The quick search header has no blank after '#', unlike the list searches' "# ".
    AppendLine(out, "#" + ColourText(colour));
    AppendLine(out, kColumnLine);
    bool found = false;
    for (const std::string& line : geneTable.Lines()) {
        const auto field = GeneId(line);
        // Exact comparison, letter case included, and every matching line is kept, not only the
        // first.
        if (field && *field == id) {
            AppendLine(out, line);
            found = true;
        }
    }
    // With no match the header built so far is dropped.
    if (!found)
        return std::nullopt;
    return out;
}

std::optional<std::string> QuickSearchResult(const text::TextList& geneTable, std::string_view id,
                                             genome::Colour colour,
                                             const genome::GeneIndex& genes) {
    // Names are consulted only when no line carries id exactly; a hit by ID returns those lines
    // alone.
    if (auto byId = QuickSearchResult(geneTable, id, colour))
        return byId;
    const std::vector<genome::GeneMatch> named = genes.FindName(id);
    if (named.empty())
        return std::nullopt;
    // Collecting the matched IDs first lets one pass over the table keep every line of each, in
    // table order; this comparison is exact, not case-insensitive.
    std::unordered_set<std::string_view> ids;
    for (const genome::GeneMatch& m : named)
        ids.insert(m.id);
    std::string out;
    AppendLine(out, "#" + ColourText(colour));
    AppendLine(out, kColumnLine);
    for (const std::string& line : geneTable.Lines()) {
        const auto field = GeneId(line);
        if (field && ids.count(*field) != 0)
            AppendLine(out, line);
    }
    return out;
}

std::size_t IdList::Hash::operator()(std::string_view s) const noexcept {
    // FNV-1a over the lower-cased bytes: texts that CompareText finds equal hash alike.
    std::size_t h = 14695981039346656037ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(platform::LowerChar(c));
        h *= 1099511628211ull;
    }
    return h;
}

bool IdList::Equal::operator()(std::string_view a, std::string_view b) const noexcept {
    return platform::SameText(a, b);
}

bool IdList::Add(std::string_view id) {
    // Checking first keeps the spelling already stored when the same ID comes again in another
    // letter case.
    if (Contains(id))
        return false;
    ids_.emplace(id);
    return true;
}

bool IdList::Remove(std::string_view id) {
    // The transparent Hash and Equal let a view in any letter case find the stored string.
    const auto it = ids_.find(id);
    if (it == ids_.end())
        return false;
    ids_.erase(it);
    return true;
}

std::vector<std::string> IdList::Sorted() const {
    // The set's order is unspecified, so the IDs are copied out and sorted with CompareText.
    std::vector<std::string> out(ids_.begin(), ids_.end());
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return platform::CompareText(a, b) < 0;
    });
    return out;
}

IdList ParseIdList(std::string_view pasted) {
    IdList ids;
    text::ForEachLine(pasted, [&](std::string_view line) {
        text::ForEachField(text::Trim(line), text::kTabBlank, [&](std::string_view field) {
            // One-character fields and fields of digits only are dropped: "BRCA1 12 x" adds only
            // BRCA1; repeats collapse in Add.
            if (field.size() > 1 && !text::IsDigitString(field))
                ids.Add(field);
            return true;
        });
    });
    return ids;
}

std::string ListSearchResult(const text::TextList& geneTable, const IdList& ids,
                             genome::Colour colour) {
    std::string out;
    AppendLine(out, "# " + ColourText(colour));
    AppendLine(out, kColumnLine);
    // The IDs still waiting for their first gene line.
    IdList waiting = ids;
    for (const std::string& line : geneTable.Lines()) {
        // Once every ID has its line the rest of the table is skipped.
        if (waiting.Empty())
            break;
        const auto field = GeneId(line);
        // A successful Remove marks this as the ID's first line; a later line with the same ID
        // finds it gone and is left out.
        if (field && waiting.Remove(*field))
            AppendLine(out, line);
    }
    // What is still waiting had no line; Sorted gives these their alphabetical order.
    for (const std::string& id : waiting.Sorted())
        AppendLine(out, "# " + id + " was not found!");
    return out;
}

std::string ListSearchCounts::Text() const {
    // The total counts IDs of the list, not result lines; "line" is singular only for a total of
    // 1.
    const std::size_t lines = byId + byName + notFound;
    return std::to_string(lines) + (lines == 1 ? " line: " : " lines: ") + std::to_string(byId) +
           " found by ID, " + std::to_string(byName) + " by name, " + std::to_string(notFound) +
           " not found";
}

std::string ListSearchResult(const text::TextList& geneTable, const IdList& ids,
                             genome::Colour colour, const genome::GeneIndex& genes,
                             ListSearchCounts* counts) {
    // The lines found by ID, exactly as the search by ID alone finds them.
    std::vector<int> lines;
    IdList waiting = ids;
    // Table indices are kept instead of text so that lines found by ID and by name can be merged,
    // ordered and made unique before anything is written.
    for (int i = 0; i < geneTable.Count() && !waiting.Empty(); ++i) {
        const auto field = GeneId(geneTable[i]);
        if (field && waiting.Remove(*field))
            lines.push_back(i);
    }
    ListSearchCounts found;
    found.byId = ids.Size() - waiting.Size();
    // The rest by name: the first line of each gene that carries it.
    std::vector<std::string> notFound;
    // Sorting here orders the "not found" lines; byName counts IDs, while each match of a name
    // adds its own line index.
    for (const std::string& entry : waiting.Sorted()) {
        const std::vector<genome::GeneMatch> named = genes.FindName(entry);
        if (named.empty()) {
            notFound.push_back(entry);
            continue;
        }
        ++found.byName;
        for (const genome::GeneMatch& m : named)
            lines.push_back(m.line);
    }
    found.notFound = notFound.size();
    if (counts != nullptr)
        *counts = found;
    // Sorting and removing repeats restores table order and writes a line once when an ID and a
    // name both lead to it.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());

    std::string out;
    AppendLine(out, "# " + ColourText(colour));
    AppendLine(out, kColumnLine);
    for (const int i : lines)
        AppendLine(out, geneTable[i]);
    for (const std::string& id : notFound)
        AppendLine(out, "# " + id + " was not found!");
    return out;
}

std::optional<std::string> ListNameProblem(std::string_view name) {
    // A name that is empty or holds only codes 0 to 32 gets this message.
    if (text::IsBlankLine(name))
        return std::string(
            "The list needs a name. It is saved in the temp folder as <name>.posn and shown "
            "under that name in the temp menu.");
    // '&' is refused on top of what IsSafeFileName refuses.
    if (!platform::IsSafeFileName(name) || name.find('&') != std::string_view::npos)
        return std::string(
            "This list name cannot be used. The list is saved in the temp folder under its name, "
            "so the name must not be \".\" or \"..\" and must not contain \"/\", \"\\\", \"&\" "
            "or a NUL character.");
    return std::nullopt;
}

}  // namespace corvane::selection
