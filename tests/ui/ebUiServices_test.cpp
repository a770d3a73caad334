// Registration of the user-interface services: the registrar's table and the services the
// framework hands out.
#include "core/ebRegistrar.h"
#include "ui/ebUiServices.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "core/ebFrame.h"
#include "ui/ebHTMLHelp.h"
#include "ui/ebPopup2.h"
#include "ui/ebfilefinder.h"
#include "ui/ebresource2.h"

namespace halyard {
namespace {

TEST(UiServicesTest, RegistersEachServiceUnderItsInterfaceName) {
  TUiFramework framework;
  struct Case {
    const char* interfaceName;
    const char* className;
  };
  const Case cases[] = {{"IebPopup", "TebPopup2"},
                        {"IebResource", "TdmResource"},
                        {"IProvideHelp", "TebHTMLHelp"},
                        {"IebFileFinder", "TebFileFinder"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interfaceName);
    EXPECT_EQ(Registrar().ClassesFor(c.interfaceName, "ANY"),
              std::vector<std::string>{c.className});
    EXPECT_EQ(Registrar().ClassesFor(c.interfaceName, "RUNTIME"),
              std::vector<std::string>{c.className});
  }

  EXPECT_NE(dynamic_cast<TebPopup2*>(Framework()->Popup().get()), nullptr);
  EXPECT_NE(dynamic_cast<TebHTMLHelp*>(Framework()->Help().get()), nullptr);
  TRef<IebResource> resource = Framework()->Resource();
  EXPECT_NE(dynamic_cast<TdmResource*>(resource.get()), nullptr);
  EXPECT_EQ(Framework()->Resource(), resource);
  EXPECT_EQ(resource->MacLoadStr(137), "&OK");
  TRef<IebFileFinder> finder = Framework()->FileFinder();
  EXPECT_NE(dynamic_cast<Tebfilefinder*>(finder.get()), nullptr);
  EXPECT_EQ(finder->DialogCaption(), "Select File you wish to use");

  UnregisterUiServices();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interfaceName);
    EXPECT_TRUE(Registrar().ClassesFor(c.interfaceName, "ANY").empty());
    EXPECT_FALSE(IsCreatableClass(c.className));
  }
}

}  // namespace
}  // namespace halyard
