#pragma once
// The reference a CRAM is decoded with: the genome's own sequences, checked against what the
// CRAM's header says of its reference and written as one FASTA file with its .fai index, under
// the names the CRAM gives them, into a work folder that goes with the object.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/work_folder.h"

namespace corvane::import::detail {

// A reference sequence of a CRAM's header that matched a chromosome of the genome.
struct CramTarget {
    std::string name;         // as the CRAM's header names it
    std::int64_t length = 0;  // LN
    std::string md5;          // M5 (lower-case hex), empty when the header has none
    std::string chromosome;   // the genome's chromosome it matched
};

class CramReference {
  public:
    // Reads programFolder/_data/<chromosome>.fasta of each target and writes the reference into
    // a work folder in workParent (ending in '/'). Throws corvane::Error naming cramPath and the
    // reason when a target's sequence cannot be read, or its length or checksum differs from
    // the header's (the CRAM was written against another reference).
    CramReference(const std::string& cramPath, const std::string& programFolder,
                  const std::string& workParent, const std::vector<CramTarget>& targets);
    // The FASTA file; its index is beside it (+ ".fai").
    const std::string& Fasta() const { return fasta_; }

  private:
    std::optional<platform::WorkFolder> folder_;
    std::string fasta_;
};

}  // namespace corvane::import::detail
