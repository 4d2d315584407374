#pragma once
// ZFont: what text is drawn and measured with. A font holds a request (family,
// style, sizes) and a loaded face, ZFontFace, which owns one rasteriser face,
// the bytes of its font file and the glyphs rendered so far.
//
// Faces of system fonts are shared: every font that asks for the same family,
// style and sizes holds the same face, which dies with its last reference.
// A font can instead own a private face loaded from font-file bytes.
// Glyphs are rendered once, on first use, into coverage masks and kept for
// the life of the face; measuring and layout read only these cached glyphs.
//
// Locks: the process-wide font lock guards the shared face list and the
// reference transitions; each face's glyph lock guards its glyph cache.
// A ZFont itself is not locked: changing it while another thread draws with
// it is the caller's error.

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/ZArray.h"
#include "base/ZGeometry.h"
#include "base/ZLock.h"
#include "base/ZString.h"
#include "graphics/ZAlphaMask.h"
#include "graphics/ZSystemFonts.h"
#include "io/ZMemoryStream.h"

class ZStream;

// What a ZFont asks for.
struct ZFontDescriptor {
    ZString name; // family, compared without regard to case
    bool bold = false;
    bool italic = false;
    // Without a file of the wanted style, take the family's first file.
    bool allowStyleFallback = true;
    // Both 0 or more: points at 72 dpi (a point is a pixel, 1/64 counts);
    // otherwise the negated values are whole pixels. A width of 0 is the height.
    double height = 0;
    double width = 0;

    bool Equals(const ZFontDescriptor& other) const;
};

// One rendered character. An entry is complete once loaded is set and is
// never changed again.
struct ZGlyph {
    std::atomic<bool> loaded{false};  // filled, also when rendering failed
    uint32_t glyphIndex = 0;          // 0: the font has no glyph for the code
    int32_t advance = 0;              // 26.6 fixed point
    int32_t verticalAdvance = 0;      // pixels
    int32_t leftBearing = 0;          // pen position to the mask's left column
    int32_t topBearing = 0;           // baseline up to the mask's top row
    std::unique_ptr<ZAlphaMask> mask; // null for an empty bitmap or a failure
};

// Glyphs of the codes from 256 on: 32 buckets by code AND 31, each sorted by
// code, made on the first insertion and never grown.
class ZGlyphMap {
public:
    ZGlyphMap() = default;
    ZGlyphMap(const ZGlyphMap&) = delete;
    ZGlyphMap& operator=(const ZGlyphMap&) = delete;
    ~ZGlyphMap() { Clear(); }

    ZGlyph* Find(uint16_t code) const;
    // The code must not be in the map yet.
    ZGlyph* Insert(uint16_t code, std::unique_ptr<ZGlyph> glyph);
    void Clear();

private:
    struct Entry {
        uint16_t code;
        ZGlyph* glyph; // owned
    };
    using Bucket = ZSmallArray<Entry, 4>;
    std::unique_ptr<Bucket[]> buckets;
};

class ZFontFace : public ZSystemFontDescriptor {
public:
    ZFontFace();
    ~ZFontFace() override;
    ZFontFace(const ZFontFace&) = delete;
    ZFontFace& operator=(const ZFontFace&) = delete;

    // The shared face of that family, style and sizes (sizes within 1e-4),
    // loaded when none is there yet; with one more reference.
    static ZFontFace* Acquire(const ZSystemFontDescriptor& descriptor, double height, double width);
    // Drops a reference (a private face is destroyed at once).
    void Release();
    // Destroys every shared face still listed (the font library's end).
    static void DestroySharedFaces();
    static int32_t GetSharedFaceCount();

    // The glyph of a code, rendered on first use; never null, valid as long
    // as the face. A complete entry below 256 is read here, without a call:
    // measuring reads one per character.
    const ZGlyph* GetGlyph(uint16_t code) {
        if (code < 256 && direct[code].loaded.load(std::memory_order_acquire)) return &direct[code];
        return LoadGlyph(code);
    }
    // The entry of a code below 256, complete once loaded (else GetGlyph
    // renders it): for measures that test it themselves.
    const ZGlyph& DirectGlyph(uint8_t code) const { return direct[code]; }

    void LoadFile(const ZString& path);
    void LoadStream(ZStream& stream);
    // Opens the face on the font file another face has read, sharing the
    // bytes instead of copying them (a style's fonts of one file in several
    // sizes).
    void ShareFileOf(const ZFontFace& other);
    void OpenFace(const uint8_t* data, int64_t size);
    void SetSyntheticStyle(bool wantBold, bool wantItalic);
    // Shrinks the height by 0.9 until the rasteriser accepts it; "Unable to
    // accept required font size." below a height of 1.
    void SetSize(double newHeight, double newWidth);
    void RenderGlyph(uint16_t code, ZGlyph& entry);

    // Faces whose glyphs are given by hand, without a font file (fixed-width
    // stand-ins): the line metrics, and a glyph entry marked loaded and never
    // rendered. Only before the face is in use.
    void SetLineMetrics(int32_t newAscent, int32_t newDescent, int32_t newLineHeight);
    ZGlyph& DefineGlyph(uint16_t code);

    bool HasFace() const { return face != nullptr; }
    // What a font asked of the private face it loaded from bytes, set once the
    // load went through whole: the same request again on the same bytes keeps
    // the face and the glyphs it rendered (a style's definition read again).
    struct Request {
        bool bold = false;
        bool italic = false;
        double height = 0;
        double width = 0;
        bool operator==(const Request&) const = default;
    };
    bool Answers(const Request& asked) const { return answered && request == asked && face; }
    void SetAnswered(const Request& asked) {
        request = asked;
        answered = true;
    }
    // Whether the face reads these bytes (compared, never assumed from the
    // address), and whether it reads the very file another face reads.
    bool HoldsFile(const uint8_t* data, int64_t size) const;
    // A key of the font file's content that its reader vouches for (all
    // zero: none), kept with the face loaded from those bytes: the same key
    // again stands for the same bytes without comparing them.
    struct BytesKey {
        uint64_t words[4] = {};
        bool IsEmpty() const { return !(words[0] | words[1] | words[2] | words[3]); }
        bool operator==(const BytesKey&) const = default;
    };
    bool HoldsFileOfKey(const BytesKey& key) const { return fontData && !key.IsEmpty() && bytesKey == key; }
    void SetBytesKey(const BytesKey& key) { bytesKey = key; }
    bool SharesFileOf(const ZFontFace& other) const { return fontData && fontData == other.fontData; }
    // The bytes a kept face was asked for again were copied from here now.
    void SetSourceBytes(const uint8_t* source) { sourceBytes = source; }
    // Where the bytes of a face loaded from memory were copied from: compared
    // to find a file read already, never read through.
    const uint8_t* GetSourceBytes() const { return sourceBytes; }
    bool IsShared() const { return shared; }
    int32_t GetReferences() const { return references.load(); }
    double GetHeight() const { return height; }
    double GetWidth() const { return width; }
    int32_t GetAscent() const { return ascent; }
    int32_t GetDescent() const { return descent; }
    int32_t GetLineHeight() const { return lineHeight; }
    // Tells this face from every other one made in the process, also one
    // made later at the same address.
    uint64_t GetSerial() const { return serial; }

    // Set by ZFont for its private faces.
    bool shared = false;

private:
    void CloseFace();
    // Under the lock: renders the glyph if no one has yet.
    const ZGlyph* LoadGlyph(uint16_t code);

    std::atomic<int32_t> references{0};
    FT_FaceRec_* face = nullptr;
    ZCriticalSection glyphLock;                    // guards direct, map and the rasteriser calls on face
    std::shared_ptr<const ZMemoryStream> fontData; // the font file; the face reads from it
    const uint8_t* sourceBytes = nullptr;
    BytesKey bytesKey;
    double height = 0;
    double width = 0;
    ZGlyph direct[256]; // guarded by glyphLock until loaded
    ZGlyphMap map;      // guarded by glyphLock
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t lineHeight = 0;
    Request request;
    bool answered = false;
    const uint64_t serial;
};

class ZFont {
public:
    ZFont() = default;
    virtual ~ZFont();
    ZFont(const ZFont&) = delete;
    ZFont& operator=(const ZFont&) = delete;

    // Selects a system font; the errors of the lookup and of loading pass on
    // (the font then keeps its previous face).
    void SetDescriptor(const ZFontDescriptor& newDescriptor);
    // A private face from font-file bytes. A failure leaves the font with
    // the half-loaded face, which draws nothing. Bytes in memory equal to
    // those of the font's own private face, asked for with the same style and
    // sizes, keep that face with its glyphs.
    // A key of the bytes (see ZFontFace::BytesKey), when given, stands for
    // them: the face loaded under the same key is kept without comparing.
    void LoadFromData(ZStream& stream, bool bold, bool italic, double height, double width,
                      const ZFontFace::BytesKey& key = {});
    // The same, on the font file another font with a private face read (the
    // face is kept when it reads that very file with the same style and sizes).
    void LoadSharingFile(const ZFont& other, bool bold, bool italic, double height, double width);
    // A private face made by the caller (see ZFontFace::DefineGlyph).
    void AttachPrivateFace(std::unique_ptr<ZFontFace> privateFace);
    // Releases the face; never throws.
    void Clear();
    // Rescans the system's font folders; never throws.
    static void ReScanSystemFonts();

    // With the upper-case flag 'a'..'z' become capitals, in code too. Only
    // for a font with a face (the measuring functions test that themselves).
    const ZGlyph* GetGlyph(uint16_t& code) const {
        if (upperCase && code >= 'a' && code <= 'z') code = (uint16_t)(code - 32);
        return face->GetGlyph(code);
    }
    // Sum of (advance + spacing) / 64 over every character.
    int32_t GetTextWidth(const ZString& text) const;
    // Characters that fit the width, up to a line feed.
    int32_t GetFittingLength(const ZString& text, int32_t maxWidth, int32_t* usedWidth = nullptr) const;
    // The same, broken after the last blank that fits.
    int32_t GetWordWrapLength(const ZString& text, int32_t maxWidth, int32_t* usedWidth = nullptr) const;
    // (widest line, total height) of the text laid out without a width limit.
    ZSize GetTextSize(const ZString& text) const;
    // The text on one line, turned a quarter (counter-clockwise or clockwise).
    void RenderRotatedText(const ZString& text, ZAlphaMask& out, bool counterClockwise) const;

    ZFontFace* GetFace() const { return face; }
    const ZFontDescriptor& GetDescriptor() const { return descriptor; }

    int32_t letterSpacing = 0; // 26.6 fixed point, added to every advance
    int32_t verticalShift = 0; // raises every glyph, pixels
    int32_t verticalSpace = 0; // extra space between lines, pixels
    bool upperCase = false;    // 'a'..'z' drawn and measured as capitals

private:
    int32_t CharWidth(uint16_t code) const;

    ZFontFace* face = nullptr;
    ZFontDescriptor descriptor;
};

// Adds the text laid out in the rectangle into the mask, each glyph scaled by
// the value; nothing for a font without a face.
void DrawTextToAlphaMask(ZAlphaMask& target, const ZRect& rect, const ZString& text, const ZFont& font,
                         uint8_t flags, uint8_t value);

struct FT_Bitmap_;
// Copies a rendered bitmap into the mask as coverage, by its pixel mode:
// 8-bit grey as it is (fewer levels scaled to 0..255), 1-bit as 0 or 255,
// 2- and 4-bit grey scaled, colour by its alpha; rows of a negative pitch run
// bottom-up in memory. False, and the mask untouched, for an empty bitmap,
// one larger than a mask may be, or another mode.
bool CopyGlyphBitmap(const FT_Bitmap_& bitmap, ZAlphaMask& mask);
