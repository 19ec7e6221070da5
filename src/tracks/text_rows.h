#pragma once
// The rows of a track file's text, split exactly as the track readers split them: the face of
// tracks for the layers that read the same files line by line (the selection's listings and
// fragments), so that what they list is what drawing sees. The splitting itself lives in tracks'
// private headers, pulled in here because it is inlined into every caller's loop; other layers
// include this header, never those.
//
// What it offers, all in corvane::tracks:
// - LineChunks (source, begin, end, buffer, chunk): a byte range of a platform::ByteSource read
//   in pieces of about chunk bytes into the caller's buffer, each handed out as a run of whole
//   lines (Next). A CR LF is never split across runs. LineChunks::kToEnd as end: to the source's
//   end. Offset() is the source offset of the run last handed out; ReadableEnd() the end of the
//   memory that may be read around it (the buffer keeps LineChunks::kPadding readable bytes after
//   its data, for loads of 8 or 16 bytes at a time).
// - LineStartFrom(source, from): the first line start at or after byte offset from.
// - RowScanner (text): the lines of a text and the TAB-separated fields of each, as TabRow
//   values. Lines end at CR LF, LF or CR; a run of TABs separates like one and TABs at either end
//   are ignored, so no field is empty. TabRow keeps the first TabRow::kKept fields and the last.
// - SpecialBytes (text): the offsets of a text's TABs, LFs and CRs in order, for a caller with a
//   loop of its own over the same line ends.
// - IsHeader(line) and HeaderText(line): a header line (first byte '#') and its text without
//   every '#' and trimmed of codes 0 to 32.
//
// Contract:
// - Coordinates: offsets are bytes from the start of the source, counted from 0; a range is
//   [begin, end). Fields are numbered from 1 in TabRow::Field (field[i] holds field i + 1).
//   Fields are text: positions in them (1-based, as the file writes them) are for the caller to
//   parse (text::IntegerOr, text::DecimalOr).
// - Ownership: nothing is copied or allocated per line. Every view a scanner hands out points
//   into the text given to it; a run from LineChunks points into the caller's buffer and stays
//   valid until the next call of Next. The source and the buffer must outlive the LineChunks;
//   the buffer is grown as needed and may be reused for the next range.
// - Errors: the scanners never fail (any bytes are lines of fields). LineChunks::Next and
//   LineStartFrom let through what platform::ByteSource::ReadAt throws (corvane::Error "Cannot
//   open file ..."); a read of 0 bytes ends the range, so a file that shrinks while read ends
//   early instead of failing.
// - Speed: everything is inline and non-virtual; the scanners find the special bytes 64 at a time.

#include "tracks/headers_internal.h"
#include "tracks/line_chunks_internal.h"
#include "tracks/rows_internal.h"
