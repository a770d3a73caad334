// Checks of the platform's assertion failures raised by lib/hl7: the text, then where it failed.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Exception.h"

namespace halyard {

inline void ExpectAssertion(const std::function<void()>& call, const std::string& text) {
  try {
    call();
    ADD_FAILURE() << "no assertion failure, expected \"" << text << "\"";
  } catch (const EAssertionFailed& e) {
    EXPECT_TRUE(e.Message().starts_with(text + " (lib/hl7/")) << e.Message();
  }
}

}  // namespace halyard
