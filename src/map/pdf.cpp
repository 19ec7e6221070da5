// The PDF figure, drawn through cairo's PDF surface.

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>
#include <utility>

#include "map/vector.h"
#include "platform/error.h"

namespace corvane::map {

namespace {

// Rectangles end this fraction of a pixel short of their right and bottom edges. A renderer
// that anti-aliases by sampling the pixel area (poppler's, at its default) counts a sample on
// an edge as inside, so a rectangle ending exactly on a pixel boundary tints the pixel past it;
// a rectangle this much shorter still covers all its own pixels' samples and no others. 1/256
// is the finest step cairo writes coordinates in; a renderer that weighs exact coverage
// (cairo's own) loses at most one level of colour on those edges.
constexpr double kInset = 1.0 / 256;

// A PDF date for SOURCE_DATE_EPOCH (seconds since 1970, UTC), or empty when it is unset or not
// a number.
std::string SourceDate() {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr || *epoch == '\0')
        return {};
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (*end != '\0' || seconds < 0)
        return {};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

class PdfEncoder : public FigureEncoder {
  public:
    PdfEncoder(FigureOutput out, const PictureOptions& options)
        : out_(std::move(out)), options_(options) {}
    ~PdfEncoder() override { Destroy(); }
    PdfEncoder(const PdfEncoder&) = delete;
    PdfEncoder& operator=(const PdfEncoder&) = delete;

    void Begin(int width, int height) override {
        // One point per pixel, or the page width asked for with the height in proportion.
        const double scale =
            options_.pageWidthMm > 0 && width > 0 ? options_.pageWidthMm / 25.4 * 72 / width : 1.0;
        surface_ = cairo_pdf_surface_create_for_stream(
            &PdfEncoder::Write, this, std::max(width, 1) * scale, std::max(height, 1) * scale);
        Check(cairo_surface_status(surface_));
        cairo_pdf_surface_restrict_to_version(surface_, CAIRO_PDF_VERSION_1_5);
        // The same figure gives the same bytes: cairo writes the time of writing as the creation
        // date unless told otherwise; the date is SOURCE_DATE_EPOCH's when that is set, else
        // there is none (cairo leaves the date out when the one it is given is empty).
        cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATE_DATE,
                                       SourceDate().c_str());
        cr_ = cairo_create(surface_);
        Check(cairo_status(cr_));
        cairo_scale(cr_, scale, scale);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_rectangle(cr_, 0, 0, width, height);
        cairo_fill(cr_);
        cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, kFigureFontSize);
    }

    void Rectangles(std::vector<ColourRect>& rects) override {
        std::stable_sort(rects.begin(), rects.end(), [](const ColourRect& a, const ColourRect& b) {
            return a.colour < b.colour;
        });
        for (std::size_t i = 0; i < rects.size();) {
            const Colour c = rects[i].colour;
            SetColour(c);
            for (; i < rects.size() && rects[i].colour == c; ++i)
                cairo_rectangle(cr_, rects[i].x, rects[i].y, rects[i].w - kInset,
                                rects[i].h - kInset);
            cairo_fill(cr_);
        }
        Check(cairo_status(cr_));
    }

    void Text(const FigureText& t) override {
        SetColour(t.colour);
        cairo_move_to(cr_, t.x, std::int64_t{t.y} + kFigureBaseline);
        // cairo takes UTF-8 only: anything else is shown as '?'.
        const std::string text = Utf8(t.text);
        cairo_show_text(cr_, text.c_str());
        Check(cairo_status(cr_));
    }

    void End() override {
        cairo_show_page(cr_);
        cairo_destroy(cr_);
        cr_ = nullptr;
        cairo_surface_finish(surface_);
        const cairo_status_t status = cairo_surface_status(surface_);
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        Check(status);
    }

  private:
    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<PdfEncoder*>(closure);
        if (self->error_)
            return CAIRO_STATUS_WRITE_ERROR;
        try {
            self->out_(std::string_view(reinterpret_cast<const char*>(data), length));
            return CAIRO_STATUS_SUCCESS;
        } catch (...) {
            // The file's own error (a full disk, ...) is what the caller hears of.
            self->error_ = std::current_exception();
            return CAIRO_STATUS_WRITE_ERROR;
        }
    }

    static std::string Utf8(const std::string& text) {
        std::string s;
        // XmlEscaped keeps well-formed UTF-8 and turns the rest into '?'; undo its entities.
        const std::string escaped = XmlEscaped(text);
        for (std::size_t i = 0; i < escaped.size();) {
            if (escaped[i] == '&') {
                const std::size_t semi = escaped.find(';', i);
                const std::string_view e(escaped.data() + i, semi - i + 1);
                s += e == "&amp;"    ? '&'
                     : e == "&lt;"   ? '<'
                     : e == "&gt;"   ? '>'
                     : e == "&quot;" ? '"'
                                     : '\'';
                i = semi + 1;
            } else {
                s += escaped[i++];
            }
        }
        return s;
    }

    void SetColour(Colour c) {
        cairo_set_source_rgb(cr_, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                             ((c >> 16) & 0xFF) / 255.0);
    }

    void Check(cairo_status_t status) {
        if (error_)
            std::rethrow_exception(error_);
        if (status != CAIRO_STATUS_SUCCESS)
            throw Error(std::string("The PDF could not be drawn: ") +
                        cairo_status_to_string(status));
    }

    void Destroy() {
        if (cr_ != nullptr)
            cairo_destroy(cr_);
        if (surface_ != nullptr) {
            // A figure abandoned half way: nothing more reaches the file.
            error_ = error_ ? error_ : std::make_exception_ptr(Error("abandoned"));
            cairo_surface_destroy(surface_);
        }
        cr_ = nullptr;
        surface_ = nullptr;
    }

    FigureOutput out_;
    PictureOptions options_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::exception_ptr error_;
};

}  // namespace

std::unique_ptr<FigureEncoder> MakePdfEncoder(FigureOutput out, const PictureOptions& options) {
    return std::make_unique<PdfEncoder>(std::move(out), options);
}

}  // namespace corvane::map
