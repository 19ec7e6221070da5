#pragma once
// Key and value words of other tools' rows: GFF3 and VCF INFO (key=value;...), GTF column 9
// (key "value"; ...) and the track, fixedStep and variableStep lines (key=value key="v w").

#include <string>
#include <string_view>
#include <vector>

namespace corvane::import::detail {

// The value of key in GFF3 column 9 or a VCF INFO column (key=value;...), percent-decoded (escapes
// that would give a control character are kept as written); the first of a list of values;
// empty when absent.
std::string Gff3Attribute(std::string_view attributes, std::string_view key);
// Every value of key in GFF3 column 9: each of a list of values (at ','), of every pair of that
// key, trimmed of blanks, fully percent-decoded (a control character too: the caller decides
// whether it can be kept); empty values are left out.
std::vector<std::string> Gff3Values(std::string_view attributes, std::string_view key);
// Every value of key in GTF column 9 (a key may come several times), trimmed of blanks; empty
// values are left out.
std::vector<std::string> GtfValues(std::string_view attributes, std::string_view key);
// The value of key in GTF column 9 (key "value"; key value; ...); empty when absent.
std::string GtfAttribute(std::string_view attributes, std::string_view key);
// The value of key in the key=value and key="value with blanks" words of a track, fixedStep or
// variableStep line; empty when absent.
std::string TrackLineValue(std::string_view line, std::string_view key);

}  // namespace corvane::import::detail
