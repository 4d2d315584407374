/*
 * Implements caption copying and the counted holder that shares captions between owners. Copying a
 * holder only raises the block's count, while changes go through Edit, which first gives the
 * holder a block of its own if others share it. Release drops a reference and frees the block by
 * the route it was made.
 */
#include "base/ZCaption.h"

#include <new>

#include "base/ZFormatter.h"

// The content has a single owner, so a copy needs its own clone; null stays null.
ZCaption::ZCaption(const ZCaption& other)
    : textAlignment(other.textAlignment), imageAlignment(other.imageAlignment), style(other.style),
      stdIcon(other.stdIcon), content(other.content ? other.content->Clone() : nullptr), text(other.text) {}

ZCaption& ZCaption::operator=(const ZCaption& other) {
    // The temporary selects the move assignment, so this does not recurse, and a Clone that throws
    // leaves the target unchanged.
    if (this != &other) *this = ZCaption(other);
    return *this;
}

ZCaptionPtr::ZCaptionPtr() : block_(new Block) {}

ZCaptionPtr::ZCaptionPtr(const ZString& text, int32_t textAlignment) : block_(new Block) {
    block_->caption.SetText(text);
    block_->caption.textAlignment = textAlignment;
}

const size_t ZCaptionPtr::kBlockBytes = sizeof(ZCaptionPtr::Block);

ZCaptionPtr::ZCaptionPtr(const ZString& text, int32_t textAlignment, const BlockMemory& memory)
    : block_(new (memory.take(sizeof(Block))) Block) {
    // Recorded in the block so that whichever holder lets go last returns the memory here instead
    // of deleting it.
    block_->give = memory.give;
    block_->caption.SetText(text);
    block_->caption.textAlignment = textAlignment;
}

ZCaptionPtr::ZCaptionPtr(const ZFormatter& text, int32_t textAlignment)
    : ZCaptionPtr(text.Text(), textAlignment) {}

ZCaptionPtr ZCaptionPtr::FromStdIcon(int32_t index, int32_t imageAlignment) {
    ZCaptionPtr p;
    p.SetStdIcon(index, imageAlignment);
    return p;
}

ZCaptionPtr& ZCaptionPtr::operator=(const ZCaptionPtr& other) noexcept {
    if (block_ != other.block_) {
        // Relaxed order is enough, since other's own reference keeps the block alive during the
        // step.
        if (other.block_) other.block_->refs.fetch_add(1, std::memory_order_relaxed);
        Release();
        block_ = other.block_;
    }
    return *this;
}

ZCaptionPtr& ZCaptionPtr::operator=(ZCaptionPtr&& other) noexcept {
    if (this != &other) {
        // The reference passes over uncounted. If both holders shared one block, its count drops
        // from 2 to 1 here and stays right.
        Release();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

void ZCaptionPtr::Release() noexcept {
    // The last holder cannot be copied meanwhile: it lets go without an
    // atomic step.
    if (block_ && (block_->refs.load(std::memory_order_acquire) == 1 ||
                   block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)) {
        // The pointer is copied out first because it lives in the block that is destroyed next.
        if (void (*give)(void*, size_t) = block_->give) {
            block_->~Block();
            give(block_, sizeof(Block));
        } else {
            delete block_;
        }
    }
    block_ = nullptr;
}

const ZCaption& ZCaptionPtr::Empty() {
    static const ZCaption empty;
    return empty;
}

// A holder without a block gets a fresh one, and a sole holder edits in place. Do not keep the
// returned reference across a copy of the holder: both would then share the block and see the
// write.
ZCaption& ZCaptionPtr::Edit() {
    if (!block_) {
        block_ = new Block;
    } else if (block_->refs.load(std::memory_order_acquire) >= 2) {
        Block* copy = new Block;
        copy->caption = block_->caption;
        // Let go only after copying, since the other holders may have released the block
        // meanwhile, making this the last reference.
        Release();
        block_ = copy;
    }
    return block_->caption;
}

void ZCaptionPtr::SetText(const ZString& text, int32_t textAlignment) {
    ZCaption& c = Edit();
    c.SetText(text);
    c.textAlignment = textAlignment;
}

void ZCaptionPtr::SetStdIcon(int32_t index, int32_t imageAlignment) {
    ZCaption& c = Edit();
    c.SetStdIcon(index);
    c.imageAlignment = imageAlignment;
}
