// The data-module base: failures of the creation and destruction handlers are logged with their
// location and never swallowed.
#include "ui/ebClasses.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "core/Exception.h"

namespace halyard {

class TdmSample : public TebDataModule {
  Q_OBJECT
 public:
  using TebDataModule::TebDataModule;
};

namespace {

TEST(DataModuleTest, CreationFailureIsLoggedAndRaisedAgain) {
  TUiFramework framework;
  int created = 0;
  {
    TdmSample module;
    module.SetOnCreate([&created](TebDataModule&) { ++created; });
    module.AfterConstruction();
  }
  EXPECT_EQ(created, 1);
  EXPECT_TRUE(framework.Log().Calls().empty());

  TdmSample failing;
  failing.SetOnCreate([](TebDataModule&) { throw EConvertError("bad code list"); });
  try {
    failing.AfterConstruction();
    FAIL() << "expected the creation failure";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "bad code list");
  }
  const std::vector<TLoggedCall> calls = framework.Log().Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Message, "TdmSample.DoCreate");
  EXPECT_EQ(calls[0].Value, "EConvertError: bad code list");
}

TEST(DataModuleTest, DestructionFailureIsLoggedWithoutLeavingTheDestructor) {
  TUiFramework framework;
  {
    TdmSample module;
    module.AfterConstruction();
    module.SetOnDestroy([](TebDataModule&) { throw Exception("cannot close"); });
  }
  const std::vector<TLoggedCall> calls = framework.Log().Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Message, "TdmSample.DoDestroy");
  EXPECT_EQ(calls[0].Value, "Exception: cannot close");
}

}  // namespace
}  // namespace halyard

#include "ebClasses_test.moc"
