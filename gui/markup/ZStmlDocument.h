#pragma once
// ZStmlDocument: formatted text written in the stml markup (help texts,
// message boxes, list and menu rows, captions) and the tree it parses into.
//
// The markup is read by the XML text reader; tags need not balance: an
// opening tag pushes a style, any closing tag of its group pops the top, and
// a stack keeps its last entry. Unknown tags replay named tag sets recorded
// earlier in the same parse ("tagset"). The elements are in
// gui/markup/ZStmlElements.h.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZColor.h"
#include "base/ZGeometry.h"
#include "base/ZString.h"
#include "gui/markup/ZStmlElements.h"
#include "io/ZXMLText.h"

class ZAlphaMask;
class ZBitmap;
class ZDrawer;

// A named list of recorded tags.
struct ZStmlTagSet {
    struct Tag {
        ZString name;
        std::unique_ptr<ZXMLAttributeList> attributes;
        bool closing = false;
    };
    ZString name;
    std::vector<Tag> tags;
};

// The tag sets that help texts put before their own markup.
extern const char* const kStmlDefaultStyleSheet;

class ZStmlDocument : public ZStmlContainer, private ZXMLParserCallbacks {
public:
    static constexpr int32_t kImageSlots = 64;
    // Replays of tag sets nest at most this deep.
    static constexpr int32_t kMaxReplayDepth = 16;
    // Tags replayed from tag sets in one parse; past it replays are skipped,
    // since sets that replay each other several times grow exponentially.
    static constexpr int64_t kMaxReplayedTags = 1 << 18;

    explicit ZStmlDocument(bool singleLine = false);
    // The blocks, the image table (its images shared) and the single-line
    // flag, with fresh parse state.
    ZStmlDocument(const ZStmlDocument& other);
    ZStmlDocument& operator=(const ZStmlDocument&) = delete;
    ~ZStmlDocument() override;

    // Adds the markup's blocks after those already there. Malformed markup
    // throws the reader's "Invalid file contents. " error; the blocks built
    // until then stay.
    void Parse(const ZString& markup);
    void ResetParseState();

    // Shows the image for "img" elements with this "id" or "number"; the
    // table holds 64 images, false when it is full. The document and its
    // copies keep the image alive.
    bool RegisterImage(int32_t id, std::shared_ptr<const ZBitmap> bitmap);
    bool RegisterImage(int32_t id, std::shared_ptr<const ZAlphaMask> mask);
    // The bitmap or mask registered under the id (one of them), or none.
    void FindStmlImage(int32_t id, const ZBitmap*& bitmap, const ZAlphaMask*& mask) const;

    // The entries of captions; each makes a context of the drawer, the font
    // index and the colour. The element operations stay callable beside them.
    using ZStmlContainer::GetHeightForWidth;
    using ZStmlContainer::GetMinimumWidth;
    using ZStmlContainer::GetNaturalHeight;
    int32_t GetNaturalHeight(ZDrawer& drawer, int32_t fontIndex);
    int32_t GetHeightForWidth(ZDrawer& drawer, int32_t width, int32_t* widest, int32_t fontIndex);
    int32_t GetMinimumWidth(ZDrawer& drawer, int32_t fontIndex);
    // The smallest width (within one pixel, by bisection) at which the
    // height does not exceed the given one.
    int32_t GetWidthForHeight(ZDrawer& drawer, int32_t height, int32_t fontIndex);
    // Layout for the rectangle's size, then painting.
    void PaintInRect(ZDrawer& drawer, const ZRect& rect, bool inverted, int32_t fontIndex, ZColor color);

    bool IsSingleLine() const { return singleLine; }

    // The state of a parse, readable for tests.
    const std::vector<int32_t>& FontStack() const { return fonts; }
    const std::vector<int32_t>& ColorIndexStack() const { return colorIndices; }
    int32_t IgnoredRows() const { return ignoredRows; }
    int64_t ReplayedTags() const { return replayedTags; }

private:
    struct ImageSlot {
        int32_t id = -1;
        std::shared_ptr<const ZBitmap> bitmap;
        std::shared_ptr<const ZAlphaMask> mask;
    };

    bool OnElement(const ZString& name, ZXMLAttributeList& attributes, bool isEnd) override;
    bool OnText(const ZString& text) override;
    void HandleTag(const ZString& name, const ZXMLAttributeList& attributes, bool closing);
    bool HandleStyleTag(int32_t tag, const ZXMLAttributeList& attributes, bool closing);
    void HandleBlockTag(int32_t tag, const ZXMLAttributeList& attributes, bool closing);
    void HandleRowTag(int32_t tag, const ZXMLAttributeList& attributes, bool closing);
    void ReplayTagSets(const ZString& name, bool closing);
    void Replay(ZStmlTagSet& set, bool closing);
    void OpenListItem(const ZXMLAttributeList& attributes);
    void CloseRow();
    ZStmlParagraph* NewParagraph();
    void NewParagraphWith(const ZXMLAttributeList& attributes);
    void StartRun();
    void ApplyRunStyle();
    void AppendText(const ZString& text);
    void AddInlineElement(std::unique_ptr<ZStmlInlineElement> element);
    void AddBlock(std::unique_ptr<ZStmlElement> block);
    int32_t SlotOf(int32_t id) const;
    bool Register(int32_t id, std::shared_ptr<const ZBitmap> bitmap, std::shared_ptr<const ZAlphaMask> mask);

    ImageSlot images[kImageSlots];
    std::vector<int32_t> fonts;
    std::vector<int32_t> colorIndices;
    std::vector<ZColor> explicitColors;
    std::vector<uint8_t> alphas;
    int32_t inverseCount = 0;
    ZStmlContainer* container = nullptr; // where new blocks go; none inside a row between cells
    ZStmlParagraph* paragraph = nullptr; // where text goes
    std::vector<ZStmlRow*> rows;         // open rows and list items
    int32_t ignoredRows = 0;             // rows and items opened with nowhere to go
    uint8_t alignment = 0;
    bool singleLine = false;
    std::vector<std::unique_ptr<ZStmlTagSet>> tagSets;
    ZStmlTagSet* recording = nullptr;
    std::vector<const ZStmlTagSet*> replaying;
    int64_t replayedTags = 0;
};
