/*
 * Turns a picture's rows into rectangles of one colour and writes them, together with lines of
 * text, as an SVG figure, plain or gzip-compressed. RectangleMerger keeps the rectangles still
 * open above the current row, lengthens those the row repeats, and hands each closed one to its
 * callback. SvgEncoder writes into a ByteSink, which gathers the text and sends it to the output
 * in pieces of about a mebibyte, through deflate when compressed. Begin writes the header and must
 * come first; End closes the document and finishes the stream.
 */
#include "map/vector.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "platform/error.h"

namespace corvane::map {

RectangleMerger::RectangleMerger(Colour background, Emit emit)
    : background_(background), emit_(std::move(emit)) {}

void RectangleMerger::Rows(const MapCanvas& band) {
    // nextRow_ counts rows from 0 across all bands, so rectangles are placed by the number of rows
    // given so far, not by band.Top().
    for (int y = band.Top(); y < band.Top() + band.Height(); ++y)
        Row(band.Row(y), band.Width(), nextRow_++);
}

// The runs of this row against the rectangles open above it, both in column order: a run equal
// to an open rectangle's columns and colour lengthens it; an open rectangle without its run is
// closed; a run without its rectangle opens one.
void RectangleMerger::Row(const Colour* row, int width, int y) {
    next_.clear();
    std::size_t o = 0;
    for (int x = 0; x < width;) {
        const Colour c = row[x];
        int end = x + 1;
        while (end < width && row[end] == c)
            ++end;
        if (c != background_) {
            // Runs partition the row, so open_ stays sorted by column. A rectangle that starts
            // left of this run can match no later run and is closed here; background runs close
            // nothing themselves.
            while (o < open_.size() && open_[o].x < x) {
                const Open& r = open_[o++];
                emit_(ColourRect{r.x, r.top, r.w, y - r.top, r.colour});
            }
            // A rectangle at this column but of another width or colour stays at o, and is closed
            // by the loop above at the next run or after the row. Example: red in columns 2 to 4
            // on rows 0 to 2, then blue there on row 3, emit {2, 0, 3, 3, red} during row 3.
            if (o < open_.size() && open_[o].x == x && open_[o].w == end - x &&
                open_[o].colour == c)
                next_.push_back(open_[o++]);
            else
                next_.push_back(Open{x, end - x, c, y});
        }
        x = end;
    }
    // These rectangles had no matching run on this row, so each ends on the row above.
    for (; o < open_.size(); ++o)
        emit_(ColourRect{open_[o].x, open_[o].top, open_[o].w, y - open_[o].top, open_[o].colour});
    std::swap(open_, next_);
}

void RectangleMerger::Finish() {
    for (const Open& r : open_)
        emit_(ColourRect{r.x, r.top, r.w, nextRow_ - r.top, r.colour});
    open_.clear();
}

std::string XmlEscaped(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '&':
                s += "&amp;";
                ++i;
                continue;
            case '<':
                s += "&lt;";
                ++i;
                continue;
            case '>':
                s += "&gt;";
                ++i;
                continue;
            case '"':
                s += "&quot;";
                ++i;
                continue;
            case '\'':
                s += "&apos;";
                ++i;
                continue;
            default:
                break;
        }
        if (c < 0x20 || c == 0x7F) {
            s += '?';
            ++i;
            continue;
        }
        if (c < 0x80) {
            s += static_cast<char>(c);
            ++i;
            continue;
        }
        // A UTF-8 sequence is kept whole when it is well formed, else its first byte is '?'.
        const int length = c >= 0xF0 && c < 0xF5   ? 4
                           : c >= 0xE0             ? 3
                           : c >= 0xC2 && c < 0xE0 ? 2
                                                   : 0;
        // Lead bytes 0x80 to 0xC1 get length 0 and become '?'. Each following byte must be of the
        // form 10xxxxxx and lie inside the text: "\xC3\xA9" is kept, while "\xC3A" gives "?A", the
        // 'A' then being read on its own.
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (valid) {
            s.append(text.substr(i, length));
            i += length;
        } else {
            s += '?';
            ++i;
        }
    }
    return s;
}

namespace {

std::string HexColour(Colour c) {
    char buf[8];
    // The lowest byte is written first, as red: 0x0000FF gives "#ff0000". The buffer holds those
    // seven characters and the terminator.
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return buf;
}

void AppendInt(std::string& s, std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

// Millimetres and other lengths as short decimals ("12.5", "210").
std::string Decimal(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    // Trailing zeros are dropped, then a bare point: "12.5000" becomes "12.5" and "210.0000"
    // becomes "210".
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

// Gathers the figure's bytes into large pieces for out, gzip-compressed when asked.
class ByteSink {
  public:
    ByteSink(FigureOutput out, bool compressed) : out_(std::move(out)), compressed_(compressed) {
        if (compressed_) {
            // windowBits 15 + 16: a gzip member, with no file name and a zero time, so the same
            // figure gives the same bytes.
            if (deflateInit2(&z_, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                throw Error("The compressor could not be started.");
            started_ = true;
        }
    }
    ~ByteSink() {
        if (started_)
            deflateEnd(&z_);
    }
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;

    std::string& Text() { return text_; }
    void FlushIfLarge() {
        // The text can exceed kPiece by one rectangle or one text line before this check sends it
        // out.
        if (text_.size() >= kPiece)
            Flush(false);
    }
    void Flush(bool last) {
        if (!compressed_) {
            out_(text_);
            text_.clear();
            return;
        }
        z_.next_in = reinterpret_cast<Bytef*>(text_.data());
        z_.avail_in = static_cast<uInt>(text_.size());
        int rc = Z_OK;
        // Each pass offers deflate a fresh kPiece buffer, and a full buffer means more output may
        // be waiting. When finishing, passes go on until deflate reports the end of the stream, by
        // which point the gzip trailer has been written.
        do {
            packed_.resize(kPiece);
            z_.next_out = reinterpret_cast<Bytef*>(packed_.data());
            z_.avail_out = static_cast<uInt>(packed_.size());
            rc = deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR)
                throw Error("The figure could not be compressed.");
            packed_.resize(packed_.size() - z_.avail_out);
            if (!packed_.empty())
                out_(packed_);
        } while (z_.avail_out == 0 || (last && rc != Z_STREAM_END));
        text_.clear();
    }

  private:
    static constexpr std::size_t kPiece = std::size_t{1} << 20;
    FigureOutput out_;
    bool compressed_;
    bool started_ = false;
    z_stream z_{};
    std::string text_;
    std::string packed_;
};

class SvgEncoder : public FigureEncoder {
  public:
    SvgEncoder(FigureOutput out, const PictureOptions& options, bool compressed)
        : bytes_(std::move(out), compressed), options_(options) {}

    void Begin(int width, int height) override {
        std::string& s = bytes_.Text();
        const std::string w = std::to_string(width);
        const std::string h = std::to_string(height);
        std::string size = "width=\"" + w + "\" height=\"" + h + "\"";
        // With a page width, the size is given in millimetres and the height in proportion: 100 mm
        // for 800 x 200 pixels gives 25 mm. The viewBox stays in pixels, so the drawing scales to
        // that size.
        if (options_.pageWidthMm > 0 && width > 0) {
            const double mm = options_.pageWidthMm;
            size =
                "width=\"" + Decimal(mm) + "mm\" height=\"" + Decimal(mm * height / width) + "mm\"";
        }
        s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" " +
             size + " viewBox=\"0 0 " + w + " " + h +
             "\" shape-rendering=\"crispEdges\" font-family=\"sans-serif\" font-size=\"" +
             std::to_string(kFigureFontSize) + "\">\n<rect width=\"" + w + "\" height=\"" + h +
             "\" fill=\"#ffffff\"/>\n";
    }

    // One path per colour: each rectangle a closed sub-path moved to relative to the one before.
    void Rectangles(std::vector<ColourRect>& rects) override {
        // The stable sort groups rectangles by colour while keeping their order within each
        // colour; it reorders the caller's vector in place.
        std::stable_sort(rects.begin(), rects.end(), [](const ColourRect& a, const ColourRect& b) {
            return a.colour < b.colour;
        });
        std::string& s = bytes_.Text();
        for (std::size_t i = 0; i < rects.size();) {
            const Colour c = rects[i].colour;
            s += "<path fill=\"";
            s += HexColour(c);
            s += "\" d=\"";
            // The current point starts at 0,0, and 'z' returns it to the start of the sub-path, so
            // each move is relative to the corner of the rectangle before. For example, {1, 5, 2,
            // 4} then {3, 5, 2, 4} give "m1 5h2v4h-2zm2 0h2v4h-2z".
            std::int64_t px = 0;
            std::int64_t py = 0;
            for (; i < rects.size() && rects[i].colour == c; ++i) {
                const ColourRect& r = rects[i];
                s += 'm';
                AppendInt(s, r.x - px);
                // A negative value brings its own '-' as a separator, so the space is needed only
                // otherwise.
                if (r.y - py >= 0)
                    s += ' ';
                AppendInt(s, r.y - py);
                s += 'h';
                AppendInt(s, r.w);
                s += 'v';
                AppendInt(s, r.h);
                s += 'h';
                AppendInt(s, -std::int64_t{r.w});
                s += 'z';
                px = r.x;
                py = r.y;
                bytes_.FlushIfLarge();
            }
            s += "\"/>\n";
        }
        bytes_.FlushIfLarge();
    }

    void Text(const FigureText& t) override {
        std::string& s = bytes_.Text();
        s += "<text x=\"";
        AppendInt(s, t.x);
        s += "\" y=\"";
        // FigureText's y is the top of the capitals, while SVG's y is the base line, which lies
        // kFigureBaseline pixels lower.
        AppendInt(s, std::int64_t{t.y} + kFigureBaseline);
        s += '"';
        // Black is SVG's default fill, so it is left out.
        if (t.colour != kBlack)
            s += " fill=\"" + HexColour(t.colour) + "\"";
        s += '>';
        s += XmlEscaped(t.text);
        s += "</text>\n";
        bytes_.FlushIfLarge();
    }

    void End() override {
        bytes_.Text() += "</svg>\n";
        bytes_.Flush(true);
    }

  private:
    ByteSink bytes_;
    PictureOptions options_;
};

}  // namespace

std::unique_ptr<FigureEncoder> MakeSvgEncoder(FigureOutput out, const PictureOptions& options,
                                              bool compressed) {
    return std::make_unique<SvgEncoder>(std::move(out), options, compressed);
}

}  // namespace corvane::map
