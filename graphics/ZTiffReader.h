#pragma once
// ZTiffReader: one TIFF file read row by row through libtiff, which reads it
// from a ZFileStream. libtiff reports failures to a handler that this reader
// gives each file it opens; the handler notes the library's text, and every
// call into the library is followed by a check that throws it as a
// ZException, so nothing of ours is ever thrown through libtiff's frames.

#include <cstdint>
#include <exception>

#include "base/ZColor.h"
#include "base/ZGeometry.h"
#include "io/ZFileStream.h"

struct tiff;

class ZTiffReader {
public:
    ZTiffReader() = default;
    ZTiffReader(const ZTiffReader&) = delete;
    ZTiffReader& operator=(const ZTiffReader&) = delete;
    // Closes the handle and the file.
    virtual ~ZTiffReader();
    virtual void Close();
    virtual bool IsOpen() const { return handle != nullptr; }
    // The BitsPerSample tag (1 when absent).
    virtual uint16_t GetBitsPerSample();
    virtual bool IsPaletted() const { return photometric == 3; }
    virtual bool IsRGB() const { return photometric == 2; }
    // The tags' values; "The bitmap size is too large." for a side beyond
    // what a bitmap can hold.
    virtual ZSize GetSize() const;
    // 256 entries from the ColorMap tag, 16-bit values cut to their high
    // byte; "Could not retrieve image palette." when it is missing.
    virtual void ReadPalette(ZColor palette[256]);
    // Bytes of one row as the library decodes it.
    virtual int32_t GetLineSize() const { return lineSize; }
    // The next row into a buffer of GetLineSize() bytes.
    virtual void ReadLine(uint8_t* buffer);

    // Opens the file and checks what the bitmap readers rely on: top-left
    // orientation, 8 bits a sample, samples stored together.
    void Open(const ZString& path);
    uint16_t GetSamplesPerPixel();

    // Called by the library's handler: keeps the first failure's text.
    void NoteError(const char* text);
    // Called by the stream procedures: keeps the stream's exception.
    void NoteStreamFailure(std::exception_ptr failure);
    ZFileStream& GetFile() { return file; }

private:
    // Throws the noted failure, if any.
    void ThrowIfFailed();

    tiff* handle = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t photometric = 0;
    int32_t lineSize = 0;
    int32_t nextRow = 0;
    ZFileStream file;
    bool failed = false;
    char errorText[512] = {};
    std::exception_ptr streamFailure;
};
