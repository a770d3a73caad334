// The SNOMED CT coding-system names.
#include "util/ebConst.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

TEST(IsSnomedCodingSystem, AcceptsTheThreeNamesInAnyCase) {
  struct Case {
    const char* name;
    bool snomed;
  };
  const Case cases[] = {{"SCT", true},       {"sct", true},        {"Snomed-Ct", true},
                        {"SNOMED_CT", true}, {"SNOMED CT", false}, {" SCT", false},
                        {"SCT ", false},     {"", false},          {"LN", false},
                        {"SNOMEDCT", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsSnomedCodingSystem(c.name), c.snomed);
  }
}

}  // namespace
}  // namespace halyard
