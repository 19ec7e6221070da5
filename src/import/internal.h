#pragma once
// The pieces the importers share, one header per concern:
//   input.h               reading plain or gzip-compressed files and pipes, line by line
//   row_fields.h          the fields of an input row
//   row_numbers.h         positions and decimals of input rows, checked and written
//   row_buffer.h          the output rows on their way to the write-behind thread
//   attributes.h          key and value words (GFF3, GTF, VCF INFO, track lines)
//   chromosome_matcher.h  the genome's chromosomes and the one a row names
//   annotation.h          the features of GFF3 and GTF files
//   created_folders.h     folders made for an output file, removed again on failure

#include "import/annotation.h"
#include "import/attributes.h"
#include "import/chromosome_matcher.h"
#include "import/created_folders.h"
#include "import/input.h"
#include "import/row_buffer.h"
#include "import/row_fields.h"
#include "import/row_numbers.h"
