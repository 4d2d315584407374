#pragma once
// The ZException a call throws, for checking its message and code; a call
// that throws nothing fails the test and gives a placeholder.

#include <gtest/gtest.h>

#include "base/ZException.h"

namespace testsupport {

template <class F> ZException CatchZException(F&& call) {
    try {
        call();
    } catch (const ZException& e) {
        return e;
    }
    ADD_FAILURE() << "no ZException was thrown";
    return ZException(ZString("no exception"), -99);
}

} // namespace testsupport
