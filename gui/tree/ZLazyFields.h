#pragma once
// ZLazyFields: a block of fields that few objects of a kind ever write, made
// the first time one is asked for; until then one pointer, and readers see
// the kind's shared defaults. Controls are made by the thousand and most never
// need their events, commands or a button's other captions.

#include <atomic>

template <class Fields> class ZLazyFields {
public:
    ZLazyFields() noexcept = default;
    ZLazyFields(const ZLazyFields&) = delete;
    ZLazyFields& operator=(const ZLazyFields&) = delete;
    ~ZLazyFields() { delete fields_.load(std::memory_order_acquire); }

    // None while nothing was asked for.
    Fields* Find() const { return fields_.load(std::memory_order_acquire); }
    // The block, or the defaults given while there is none.
    const Fields& Read(const Fields& defaults) const {
        const Fields* fields = Find();
        return fields ? *fields : defaults;
    }
    // Made now when it does not exist yet; two threads asking at once keep
    // the first block made.
    Fields& Get() {
        if (Fields* fields = Find()) return *fields;
        auto* made = new Fields;
        Fields* expected = nullptr;
        if (fields_.compare_exchange_strong(expected, made, std::memory_order_acq_rel,
                                            std::memory_order_acquire))
            return *made;
        delete made;
        return *expected;
    }

private:
    std::atomic<Fields*> fields_{nullptr};
};
