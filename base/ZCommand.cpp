/*
 * Builds a command and empties its tagged slots when it is destroyed.
 */
#include "base/ZCommand.h"

ZCommand::ZCommand(const ZString& name, const ZCaptionPtr& caption, bool checkable,
                   const ZBoolBinding& checkState)
    : caption(caption), checkState(checkState), name(name),
      flags((uint8_t)(kFlagsDefault | (checkable ? kFlagCheckable : 0))) {}

ZCommand::~ZCommand() {
    for (int32_t i = 0; i < 8; ++i)
        ClearSlot(i);
}

void ZCommand::ClearSlot(int32_t index) {
    ZTaggedSlot& slot = slots[index];
    ZTaggedObject* object = slot.object;
    bool owned = slot.ownership == ZTaggedSlot::kOwned && slot.deletes;
    // The slot is reset before the delete, so an object whose destructor comes back to it finds it
    // empty.
    slot = ZTaggedSlot();
    if (owned) delete object;
}
