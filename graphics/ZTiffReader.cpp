/*
 * Loads 8-bit paletted and RGB TIFF images into a bitmap by letting libtiff pull its bytes from
 * the reader's own stream. Open ties the two together: libtiff calls back into the procedures
 * below, which find the reader through the client handle. Failures met inside those callbacks are
 * stored in the reader and surface once control is back from the library, through ThrowIfFailed.
 * Open has to succeed before tags, palette or rows are asked for, and rows then come strictly in
 * order from the top. ZBitmap::LoadTIFFFile drives that whole sequence.
 */
#include "graphics/ZTiffReader.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "graphics/ZBitmap.h"

namespace {

// What libtiff may allocate at once for one file: as much as the largest
// bitmap, whatever the file's tags declare.
constexpr tmsize_t kMaxLibraryAllocation = (tmsize_t)ZBitmap::kMaxPixels * 4;

ZTiffReader* ReaderOf(thandle_t client) {
    return static_cast<ZTiffReader*>(client);
}

// The arguments are valid only during the call, so the message is formatted at once, cut to 511
// characters. Returning 1 tells libtiff the error is handled, which keeps its global handler from
// running too.
int NoteLibraryError(TIFF*, void* user, const char*, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    static_cast<ZTiffReader*>(user)->NoteError(text);
    return 1;
}

// Warnings are dropped and do not mark the reader as failed, so a file with odd but readable tags
// still loads.
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// The stream procedures never let an exception into libtiff: a failure is
// kept by the reader and reported to libtiff as a failed call.
tmsize_t ReadProc(thandle_t client, void* buffer, tmsize_t size) {
    try {
        return (tmsize_t)ReaderOf(client)->GetFile().Read(buffer, (int64_t)size);
    } catch (...) {
        ReaderOf(client)->NoteStreamFailure(std::current_exception());
        return -1;
    }
}

tmsize_t WriteProc(thandle_t client, void* buffer, tmsize_t size) {
    try {
        ReaderOf(client)->GetFile().Write(buffer, (int64_t)size);
        return size;
    } catch (...) {
        ReaderOf(client)->NoteStreamFailure(std::current_exception());
        return -1;
    }
}

// The offset may count from the start, the current position or the end, so the resulting position
// is asked of the stream rather than computed. All bits set is libtiff's sign of a failed seek.
toff_t SeekProc(thandle_t client, toff_t offset, int whence) {
    try {
        ZFileStream& file = ReaderOf(client)->GetFile();
        file.Seek((int64_t)offset, whence);
        return (toff_t)file.GetPosition();
    } catch (...) {
        ReaderOf(client)->NoteStreamFailure(std::current_exception());
        return (toff_t)-1;
    }
}

// The stream belongs to the reader, which closes it itself after TIFFClose has returned.
int CloseProc(thandle_t) {
    return 0;
}

toff_t SizeProc(thandle_t client) {
    try {
        return (toff_t)ReaderOf(client)->GetFile().GetSize();
    } catch (...) {
        ReaderOf(client)->NoteStreamFailure(std::current_exception());
        return 0;
    }
}

// Zero means the file cannot be mapped, which makes libtiff fetch everything through ReadProc and
// SeekProc.
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// The open options live only for the open call.
struct TiffOpenOptions {
    // The allocation can give null, which Open checks; the destructor frees the options on every
    // way out of Open, exceptions included.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    ~TiffOpenOptions() { TIFFOpenOptionsFree(options); }
};

} // namespace

ZTiffReader::~ZTiffReader() {
    Close();
}

void ZTiffReader::Close() {
    // The handle goes first, because TIFFClose may still call the stream procedures. Clearing it
    // lets Close run again, as it does from Open and the destructor.
    if (handle) TIFFClose(handle);
    handle = nullptr;
    file.Close();
}

// Later messages are often mere consequences of the first, so they are ignored. The text goes
// through "%s" because it may itself contain percent signs.
void ZTiffReader::NoteError(const char* text) {
    if (failed) return;
    failed = true;
    std::snprintf(errorText, sizeof errorText, "%s", text);
}

void ZTiffReader::NoteStreamFailure(std::exception_ptr failure) {
    if (!streamFailure) streamFailure = failure;
}

// Nothing is cleared here: after one failure every later check throws again until Open resets the
// state.
void ZTiffReader::ThrowIfFailed() {
    // A failing stream says best what went wrong.
    if (streamFailure) std::rethrow_exception(streamFailure);
    if (failed) throw ZException(ZString::FromUTF8(errorText));
}

void ZTiffReader::Open(const ZString& path) {
    Close();
    failed = false;
    streamFailure = nullptr;
    file.Open(path, kZFileRead);
    TiffOpenOptions opts;
    if (!opts.options) throw std::bad_alloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts.options, NoteLibraryError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(opts.options, IgnoreWarning, this);
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts.options, kMaxLibraryAllocation);
    // libtiff uses this name in its messages only; the data comes through the procedures.
    const ZBuffer name = path.GetBytes(true);
    handle = TIFFClientOpenExt(reinterpret_cast<const char*>(name.Data()), "r", this, ReadProc, WriteProc,
                               SeekProc, CloseProc, SizeProc, MapProc, UnmapProc, opts.options);
    if (!handle) throw ZException(ZFormatter(ZString("Error opening file \"{0}\".")).Arg(path));
    TIFFGetField(handle, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(handle, TIFFTAG_IMAGELENGTH, &height);
    uint16_t orientation = ORIENTATION_TOPLEFT;
    // A missing tag counts as top-left. Rows are stored from the top down as they arrive, so
    // another orientation would come out flipped or turned.
    if (TIFFGetField(handle, TIFFTAG_ORIENTATION, &orientation) && orientation != ORIENTATION_TOPLEFT)
        throw ZException(ZString("Invalid image orientation."));
    TIFFGetField(handle, TIFFTAG_PHOTOMETRIC, &photometric);
    if (GetBitsPerSample() != 8)
        throw ZException(ZString("The image does not have 8 bit-per-sample resolution."));
    uint16_t planar = PLANARCONFIG_CONTIG;
    // A row must hold its samples interleaved, as RGBRGB; with separate planes one scanline would
    // carry a single sample of each pixel.
    TIFFGetFieldDefaulted(handle, TIFFTAG_PLANARCONFIG, &planar);
    if (planar != PLANARCONFIG_CONTIG) throw ZException(ZString("Only planar TIFF files are supported."));
    const tmsize_t line = TIFFScanlineSize(handle);
    // Checked before the range test so that libtiff's own message, if it noted one while opening
    // or computing the size, wins over the general one.
    ThrowIfFailed();
    if (line <= 0 || line > INT32_MAX)
        throw ZException(ZString("The bitmap size is too large."), kZErrInvalidArgument);
    lineSize = (int32_t)line;
    nextRow = 0;
}

uint16_t ZTiffReader::GetBitsPerSample() {
    uint16_t bits = 1;
    TIFFGetFieldDefaulted(handle, TIFFTAG_BITSPERSAMPLE, &bits);
    return bits;
}

uint16_t ZTiffReader::GetSamplesPerPixel() {
    uint16_t samples = 1;
    TIFFGetFieldDefaulted(handle, TIFFTAG_SAMPLESPERPIXEL, &samples);
    return samples;
}

ZSize ZTiffReader::GetSize() const {
    if ((int64_t)width * height > ZBitmap::kMaxPixels)
        throw ZException(ZString("The bitmap size is too large."), kZErrInvalidArgument);
    return ZSize{(int32_t)width, (int32_t)height};
}

void ZTiffReader::ReadPalette(ZColor palette[256]) {
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    if (!TIFFGetField(handle, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
        throw ZException(ZString("Could not retrieve image palette."));
    // libtiff keeps a table of 1 << BitsPerSample entries, which was checked to be 8.
    for (int i = 0; i < 256; ++i)
        palette[i] =
            ZColor::FromARGB(255, (uint8_t)(red[i] >> 8), (uint8_t)(green[i] >> 8), (uint8_t)(blue[i] >> 8));
}

void ZTiffReader::ReadLine(uint8_t* buffer) {
    // Row numbers rise by one per successful call. A noted error is thrown even if the result
    // claims success, so a damaged row is not taken as good.
    const int result = TIFFReadScanline(handle, buffer, (uint32_t)nextRow, 0);
    ThrowIfFailed();
    if (result < 0) throw ZException(ZString("Error reading TIFF image data."));
    ++nextRow;
}

void ZBitmap::LoadTIFFFile(const ZString& path) {
    ZTiffReader reader;
    reader.Open(path);
    // Rows are read whole into a buffer of the library's line size, so only
    // kinds whose pixels fill the line as read below are taken.
    const bool paletted = reader.IsPaletted() && reader.GetSamplesPerPixel() == 1;
    // Exactly three samples are required, so RGB with an extra alpha sample is refused; the loop
    // below steps three bytes a pixel.
    const bool rgb = reader.IsRGB() && reader.GetSamplesPerPixel() == 3;
    if (!paletted && !rgb) throw ZException(ZString("Only paletted and RGB TIFF images are supported."));
    const ZSize size = reader.GetSize();
    // The loops below read this many bytes from each line: an RGB image 100 pixels wide needs 300.
    // A shorter library line would have them run past the buffer.
    const int64_t needed = (int64_t)size.width * (paletted ? 1 : 3);
    if (reader.GetLineSize() < needed) throw ZException(ZString("Error reading TIFF image data."));
    std::vector<uint8_t> line((size_t)reader.GetLineSize());
    if (paletted) {
        ZColor entries[256];
        for (ZColor& c : entries)
            c = ZColor(0xFFFFFFFFu);
        reader.ReadPalette(entries);
        SetSizePaletted(size, entries);
        if (IsEmpty()) return;
        // A bitmap of this size and form keeps its old palette.
        std::memcpy(GetPalette(), entries, sizeof entries);
        for (int32_t y = 0; y < size.height; ++y) {
            reader.ReadLine(line.data());
            // Copies one index a pixel; bytes of the line beyond the width are ignored.
            std::memcpy(GetIndices() + (int64_t)y * size.width, line.data(), (size_t)size.width);
        }
    } else {
        SetSize(size);
        if (IsEmpty()) return;
        for (int32_t y = 0; y < size.height; ++y) {
            reader.ReadLine(line.data());
            ZColor* row = GetRow(y);
            const uint8_t* p = line.data();
            for (int32_t x = 0; x < size.width; ++x, p += 3)
                row[x] = ZColor::FromARGB(255, p[0], p[1], p[2]);
        }
    }
    // Reached only after every row was read, since a failing row throws out of the loop.
    ResetClipRect();
    SetChanged();
}
