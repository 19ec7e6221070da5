#pragma once
// The pointer and the selection on the map: the read-out under the pointer, the selection a
// drag makes, the region it covers, the listing of that region behind the gene list dialog, and
// the FASTA export of the dialog's chromosomes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "genome/genome.h"
#include "tracks/tracks.h"
#include "viewer/host.h"
#include "viewer/map_bands.h"

namespace corvane::viewer {

// What the pointer reads: the Viewer's own state, which outlives it.
struct PointerSources {
    ViewerHost& host;
    const genome::Folders& folders;
    const genome::Genome& genome;
    const tracks::DisplayList& displayList;
    const bool& genomeLoaded;
    const MapBands& bands;
    // The record store listings use, or none.
    std::function<tracks::RecordStore*()> records;
    // A drag released with Shift alone, or the dialog's "Zoom In": zoom to first..last.
    std::function<void(std::int32_t, std::int32_t)> zoomTo;
};

class PointerSelection {
  public:
    explicit PointerSelection(PointerSources sources);

    // The picture's and overlay's pointer events. Moves write the read-out into the status bar;
    // a left press starts a selection, moves draw its outline, and the release zooms to the
    // dragged range (Shift alone) or lists what the selection covers (ListSelection).
    void ImageMouseDown(MouseButton button, ShiftState shift, int x, int y);
    void ImageMouseMove(ShiftState shift, int x, int y);
    void ImageMouseUp(MouseButton button, ShiftState shift, int x, int y);
    // The read-out of a pointer at (x, y) over the shown picture: empty over white pixels and
    // outside the chromosome blocks, else "X=%4d: Y=%4d | chromosome num=%4d: id=%s: nt=%d-%d",
    // with " |" and the track path of the lane under the pointer when tracks are on display.
    std::string PointerText(int x, int y) const;
    bool SelectionActive() const { return selectionActive_; }
    Point SelectionStart() const { return selectionStart_; }
    Point SelectionEnd() const { return selectionEnd_; }
    // Lists the selection from SelectionStart to SelectionEnd, shows the gene list dialog and
    // zooms when it asks to. Nothing happens for a selection that crosses no chromosome block.
    // A track that cannot be read throws corvane::Error before the dialog is shown.
    void ListSelection();
    // The chromosomes whose blocks the rectangle from start to end crosses (strictly) and the
    // range x * Scale + first of the two x, ordered, the lower one raised to 1; nullopt when no
    // chromosome is crossed (or only chromosomes whose names are blank).
    std::optional<SelectionRegion> SelectedRegion(Point start, Point end) const;
    // The listing of every track on display for a region (see selection::ListTrackRegion).
    std::string ListRegion(const SelectionRegion& region) const;
    // The same listing handed to write as it is made (see selection::WriteListing).
    void WriteRegionListing(const SelectionRegion& region,
                            const std::function<void(std::string_view)>& write) const;
    // The inputs of the last gene list dialog shown.
    const SelectionRegion& GeneListRegion() const { return geneList_; }
    // The dialog's "Save Chromosome Sequence(s)": SaveSequences for its inputs. Returns what the
    // dialog's status line says: where the files were written, or that none was.
    std::string BtnSaveSeqsClick();
    // Writes the fragment file of every chromosome in order under the busy pointer and returns
    // the files written. A missing FASTA file shows "Fasta file not found: <name>.fasta", writes
    // nothing for it and goes on; any other failure throws and ends the export (files already
    // written stay).
    std::vector<std::string> SaveSequences(const std::vector<std::string>& chromosomes,
                                           std::int32_t first, std::int32_t last);

  private:
    void ZoomTo(std::int32_t first, std::int32_t last) { zoomTo_(first, last); }
    tracks::RecordStore* ListingRecords() const { return records_(); }
    int LaneCount() const { return bands_.LaneCount(); }

    ViewerHost& host_;
    const genome::Folders& folders_;
    const genome::Genome& genome_;
    const tracks::DisplayList& displayList_;
    const bool& genomeLoaded_;
    const MapBands& bands_;
    // The map's laid-out geometry and the band on screen, both the bands' own.
    const map::Geometry& geometry_;
    const map::MapCanvas& shown_;
    std::function<tracks::RecordStore*()> records_;
    std::function<void(std::int32_t, std::int32_t)> zoomTo_;

    bool selectionActive_ = false;
    bool selectionBandShown_ = false;
    Point selectionStart_;
    Point selectionEnd_;
    SelectionRegion geneList_;
};

}  // namespace corvane::viewer
