/*
 * Checks both outcomes of handing a debug request over: with no handler registered the call
 * throws, and with one the caller gets back the handler's result and its edit of the source.
 */
#include "gello/GelloDebugHandOver.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "ocl/ebOCLNumbers.h"

namespace halyard {
namespace {

// Clears the registration when a test's scope ends, even on an early return from ASSERT_TRUE, so
// that no handler holding references to the test's locals stays registered for later tests.
struct DebugHandlerReset {
  ~DebugHandlerReset() { RegisterGelloDebugHandler(nullptr); }
};

TEST(GelloDebugHandOver, WithoutAHandlerTheRequestIsRefused) {
  DebugHandlerReset reset;
  RegisterGelloDebugHandler(nullptr);
  TStringList source;
  EXPECT_FALSE(GelloDebugHandlerRegistered());
  try {
    DebugGelloWithHandler(source, nullptr, nullptr, "id", false);
    FAIL() << "expected an exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "No Gello IDE registered");
  }
}

TEST(GelloDebugHandOver, TheRegisteredHandlerGetsTheRequestAndMayWriteTheSourceBack) {
  DebugHandlerReset reset;
  std::string seenID;
  bool seenReadOnly = false;
  RegisterGelloDebugHandler([&](TStringList& gello, const TRef<IOCLAny>&, const TRef<IRTTIGlobals>&,
                                const std::string& contextID, bool readOnly) -> TRef<IOCLAny> {
    seenID = contextID;
    seenReadOnly = readOnly;
    // The list is taken by reference, so the caller's source goes from 0 lines to 1.
    gello.Add("1 + 1");
    return TRef<IOCLAny>(new TOCLInteger(2));
  });
  TStringList source;
  const TRef<IOCLAny> result = DebugGelloWithHandler(source, nullptr, nullptr, "at0001", true);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->GetasString(), "2");
  EXPECT_EQ(seenID, "at0001");
  EXPECT_TRUE(seenReadOnly);
  EXPECT_EQ(source.Count(), 1);
}

}  // namespace
}  // namespace halyard
