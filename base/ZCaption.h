#pragma once
// ZCaption, the content of a control's caption, and ZCaptionPtr, its shared
// copy-on-write holder.
//
// The base library knows the text, the alignments, the style value and a
// standard icon; images, markup documents and whatever else the window
// subsystem shows live in an owned ZCaptionContent that it supplies.

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>

#include "base/ZString.h"

class ZFormatter;

// What the window subsystem keeps in a caption besides its text (a bitmap, a
// parsed markup document, ...). Copying a caption clones it.
class ZCaptionContent {
public:
    virtual ~ZCaptionContent() = default;
    virtual std::unique_ptr<ZCaptionContent> Clone() const = 0;
};

class ZCaption {
public:
    // Where the whole content goes in the caption's rectangle (the window
    // subsystem keeps it): 5 fills the rectangle.
    static constexpr int32_t kDefaultAlignment = 5;
    // The text layout flags of graphics/ZTextLayout.h: centred vertically.
    static constexpr int32_t kDefaultTextLayout = 8;
    // The image layout flags: centred both ways.
    static constexpr int32_t kDefaultImageLayout = 0;

    ZCaption() = default;
    ZCaption(const ZCaption& other);
    ZCaption& operator=(const ZCaption& other);
    ZCaption(ZCaption&&) noexcept = default;
    ZCaption& operator=(ZCaption&&) noexcept = default;
    virtual ~ZCaption() = default;

    // Plain text.
    void SetText(const ZString& newText) { text = newText; }
    // A standard icon by index as the image.
    void SetStdIcon(int32_t index) { stdIcon = index; }
    // Replaces the window subsystem's content (null removes it).
    void SetContent(std::unique_ptr<ZCaptionContent> newContent) { content = std::move(newContent); }

    // The text last: most of its inline room stays unused, so the other
    // fields and its length share a cache line (lists hold thousands).
    int32_t textAlignment = kDefaultTextLayout;   // text layout flags (24: one line, centred vertically)
    int32_t imageAlignment = kDefaultImageLayout; // image layout flags
    int32_t style = 0;                            // 0 normally; other values ask the style for a variant
    int32_t stdIcon = -1;                         // -1: no standard icon
    std::unique_ptr<ZCaptionContent> content;
    ZString text;
};

// Holds one reference to a shared block {atomic count, caption}. Copies share
// the block; any change through a holder first makes its block private. A
// holder is the block's pointer alone: every control with a caption holds
// one, and the choice window makes thousands.
class ZCaptionPtr final {
public:
    // A new empty caption.
    ZCaptionPtr();
    ZCaptionPtr(const ZString& text, int32_t textAlignment = ZCaption::kDefaultTextLayout);
    // A literal's text is copied: only a string made where the literal is
    // written may borrow it.
    template <size_t M>
    ZCaptionPtr(const char (&text)[M], int32_t textAlignment = ZCaption::kDefaultTextLayout)
        : ZCaptionPtr(ZString::FromNarrowCount(text, (int32_t)strnlen(text, M)), textAlignment) {}
    // The finished text of a formatter.
    ZCaptionPtr(const ZFormatter& text, int32_t textAlignment = ZCaption::kDefaultTextLayout);
    // A standard icon as the image.
    static ZCaptionPtr FromStdIcon(int32_t index, int32_t imageAlignment = ZCaption::kDefaultImageLayout);

    // Memory a caller keeps blocks in: take gives kBlockBytes bytes aligned
    // for new, give takes them back when the last holder lets go, on
    // whatever thread that is. A copy made private by Edit comes from new.
    struct BlockMemory {
        void* (*take)(size_t bytes);
        void (*give)(void* memory, size_t bytes);
    };
    static const size_t kBlockBytes;
    ZCaptionPtr(const ZString& text, int32_t textAlignment, const BlockMemory& memory);
    // The same with the memory taken inline (take(bytes) as above) and the
    // caption written in place: write gets it as its default constructor
    // leaves it. For lists that make thousands, with no caption or text made
    // elsewhere and copied in.
    struct InBlock {};
    template <class Take, class Write>
    ZCaptionPtr(InBlock, Take&& take, void (*give)(void*, size_t), Write&& write)
        : block_(new (take(sizeof(Block))) Block) {
        block_->give = give;
        try {
            write(block_->caption);
        } catch (...) {
            Release();
            throw;
        }
    }

    // Inline: the holders of nothing every button starts with copy no count.
    ZCaptionPtr(const ZCaptionPtr& other) noexcept : block_(other.block_) {
        if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    ZCaptionPtr(ZCaptionPtr&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    ZCaptionPtr& operator=(const ZCaptionPtr& other) noexcept;
    ZCaptionPtr& operator=(ZCaptionPtr&& other) noexcept;
    // Inline: holders moved from (most, as captions pass into controls)
    // let go of nothing without a call.
    ~ZCaptionPtr() {
        if (block_) Release();
    }

    // The caption to read (an empty one for a holder moved from).
    const ZCaption& Get() const { return block_ ? block_->caption : Empty(); }
    const ZCaption* operator->() const { return &Get(); }
    // The caption to change, made private first.
    ZCaption& Edit();

    void SetText(const ZString& text, int32_t textAlignment);
    void SetStdIcon(int32_t index, int32_t imageAlignment);

    // Holders sharing the block (0 for a holder moved from).
    int32_t ShareCount() const { return block_ ? block_->refs.load() : 0; }
    bool SharesWith(const ZCaptionPtr& other) const { return block_ && block_ == other.block_; }

private:
    struct Block {
        std::atomic<int32_t> refs{1};
        void (*give)(void*, size_t) = nullptr; // null: made by new
        ZCaption caption;
    };
    void Release() noexcept;
    static const ZCaption& Empty();

    Block* block_;
};
