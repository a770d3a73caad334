// The libraries' registrations as main calls them.
#include <gtest/gtest.h>

#include <functional>

#include "core/ebInterface.h"
#include "ebobj/RegisterEbobj.h"
#include "logging/RegisterLogging.h"
#include "store/RegisterStore.h"

namespace halyard {
namespace {

TEST(RegisterLibraries, EachRegistersItsServicesOnceAndAgainAfterBeingUnregistered) {
  struct Case {
    const char* library;
    std::function<void()> doRegister;
    std::function<void()> doUnregister;
    const char* interfaceName;
    const char* mode;
  } cases[] = {
      {"store", RegisterStore, UnregisterStore, "IebStore", "ANY"},
      {"logging", RegisterLogging, UnregisterLogging, "IebLog", "MULTI"},
      {"logging", RegisterLogging, UnregisterLogging, "IStatusManager", "ANY"},
      {"ebobj", RegisterEbobj, UnregisterEbobj, "IThreadManager", "ANY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.library) + " " + c.interfaceName);
    EXPECT_FALSE(Registrar().HaveObject(c.interfaceName, c.mode));
    c.doRegister();
    c.doRegister();
    EXPECT_TRUE(Registrar().HaveObject(c.interfaceName, c.mode));
    c.doUnregister();
    EXPECT_FALSE(Registrar().HaveObject(c.interfaceName, c.mode));
    c.doUnregister();
    c.doRegister();
    EXPECT_TRUE(Registrar().HaveObject(c.interfaceName, c.mode));
    c.doUnregister();
  }
}

}  // namespace
}  // namespace halyard
