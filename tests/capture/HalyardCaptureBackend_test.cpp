// The capture backend's reading of its device URI: the forward queue, and names that are no
// queue names.
#include "HalyardCaptureBackend/HalyardCaptureBackend.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

TEST(CaptureBackend, ForwardQueueComesFromTheDeviceURI) {
  struct Case {
    const char* URI;
    const char* Queue;
  };
  const Case cases[] = {
      {"halyard-capture:/?forward=Forward", "Forward"},
      {"halyard-capture:/?other=1&forward=Office_Laser-2.b", "Office_Laser-2.b"},
      {"halyard-capture:/?forward=Back%20Office", ""},
      {"halyard-capture:/?forward=..%2F..%2Fetc", ""},
      {"halyard-capture:/?forward=a;rm", ""},
      {"halyard-capture:/?forward=", ""},
      {"halyard-capture:/?forward=%zz", ""},
      {"halyard-capture:/", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.URI);
    EXPECT_EQ(ForwardQueueOfURI(test.URI), test.Queue);
  }
}

}  // namespace
}  // namespace halyard
