#pragma once
// PNG files of map pictures: 8-bit RGB without an alpha channel, through libpng. The same
// encoder serves the window and the command-line tool.

#include <exception>
#include <string>
#include <vector>

#include "map/canvas.h"
#include "platform/fs.h"

namespace corvane::map {

// A PNG file written band by band from the top, atomically (see platform::AtomicFileWriter):
// the encoder's output goes to the file as it comes, so neither the picture nor the file is
// ever held whole. Any height a picture can have (up to 2^31 - 1 rows) is written; libpng's
// default limit of a million rows applies to readers, not to this writer. Colours 0x00BBGGRR
// become red, green, blue.
//
// The constructor throws corvane::Error for an empty picture or when the file cannot be made;
// WriteRows and Commit throw "Cannot create file "<path>". <reason>" when the file cannot be
// written, "Cannot encode PNG: ..." when libpng fails. After a failure the writer takes nothing
// more, and path keeps its old file.
class PngFileWriter {
  public:
    PngFileWriter(std::string path, int width, int height);
    ~PngFileWriter();
    PngFileWriter(const PngFileWriter&) = delete;
    PngFileWriter& operator=(const PngFileWriter&) = delete;

    // The rows of band, top row first; bands come from the picture's top down.
    void WriteRows(const MapCanvas& band);
    // After every row was written: ends the stream and puts the file in place.
    void Commit();

    // libpng's output and error callbacks.
    void Output(const char* data, std::size_t size);
    void Failed(const char* message);

  private:
    [[noreturn]] void Throw();
    void Destroy();
    int width_;
    int rowsLeft_;
    platform::AtomicFileWriter out_;
    void* png_ = nullptr;   // png_structp
    void* info_ = nullptr;  // png_infop
    std::vector<unsigned char> row_;
    bool failed_ = false;
    std::exception_ptr writeError_;  // the file's error that stopped libpng
    std::string message_;            // libpng's own
};

// Writes a picture held whole as a PNG file at path.
void WritePngFile(const std::string& path, const MapCanvas& picture);

}  // namespace corvane::map
