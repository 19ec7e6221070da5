#pragma once
// The listing of one track from the record of its file (tracks/records/record_store.h): the blocks
// whose bounds can hold rows of the selection are decoded, their rows on the selected chromosomes
// and range read from the file where the record places them, and each passed through the listing's
// own rule, so the lines are those the text gives. Private to the selection layer.

#include "map/draw.h"
#include "platform/byte_source.h"
#include "selection/listed_rows.h"
#include "selection/listing.h"

namespace corvane::tracks {
class RecordStore;
}

namespace corvane::selection::detail {

// Writes the listed lines of source (a track of kind) with rule from its record; false, with
// nothing written, when there is no valid record, the record cannot tell every listed row (a
// blast track without the e-value filter or with a threshold that is not a number), the
// selection reaches so much of the file that its text is read as fast, or a block is damaged
// (that record is removed, to be made again).
bool ListFromRecord(const platform::ByteSource& source, tracks::RecordStore& records,
                    map::TrackKind kind, const ListRule& rule, const ListingWriter& write);

}  // namespace corvane::selection::detail
