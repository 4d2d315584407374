#pragma once
// ZLayout: places a group of a control's children. This is the part the
// control tree relies on (membership); the arrangements build on it.

#include <cstddef>
#include <cstdint>
#include <vector>

class ZControl;

class ZLayout {
public:
    explicit ZLayout(ZControl* owner) : owner_(owner) {}
    ZLayout(const ZLayout&) = delete;
    ZLayout& operator=(const ZLayout&) = delete;
    // Lets go of every member (their OwnerLayout is cleared).
    virtual ~ZLayout();

    // Makes the control a member placed by this layout.
    virtual void AddControl(ZControl* control);
    // Lets go of a member; nothing for a control that is not one.
    virtual void RemoveControl(ZControl* control);

    ZControl* GetOwner() const { return owner_; }
    int32_t Count() const { return (int32_t)controls_.size(); }
    ZControl* At(int32_t index) const { return controls_[(size_t)index]; }

protected:
    ZControl* owner_;
    std::vector<ZControl*> controls_; // members, not owned
};
