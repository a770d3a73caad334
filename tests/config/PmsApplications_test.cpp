#include "config/PmsApplications.h"

#include <gtest/gtest.h>

#include <string>

namespace halyard {
namespace {

TEST(PmsApplications, KindsByDisplayName) {
  struct Case {
    const char* name;
    TpmsApplication kind;
  };
  const Case cases[] = {
      {"best practice", TpmsApplication::pmsBP},
      {"Medical Director", TpmsApplication::pmsMD},
      {"MEDICAL DIRECTOR HELIX", TpmsApplication::pmsMDHelix},
      {"Halaxy", TpmsApplication::pmsHalaxy},
      {"Tolvane PIT", TpmsApplication::pmsGenericPIT},
      {"Tolvane", TpmsApplication::pmsGenericHL7},
      {"Tolvane XML (Vozovu)", TpmsApplication::pmsGenericXML},
      {"WedPas", TpmsApplication::pmsWebPas},
      {"WebPas", TpmsApplication::pmsUnknown},
      {"Tolvan", TpmsApplication::pmsUnknown},
      {"Best Practice ", TpmsApplication::pmsUnknown},
      {"None", TpmsApplication::pmsNone},
      {"Unknown", TpmsApplication::pmsUnknown},
      {"", TpmsApplication::pmsUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StrToPmsApplication(c.name), c.kind);
  }
  // Every display name leads back to its own kind.
  for (int ordinal = 0; ordinal < kTpmsApplicationCount; ++ordinal) {
    const auto kind = static_cast<TpmsApplication>(ordinal);
    SCOPED_TRACE(PmsApplicationName(kind));
    EXPECT_EQ(StrToPmsApplication(PmsApplicationName(kind)), kind);
  }
}

}  // namespace
}  // namespace halyard
