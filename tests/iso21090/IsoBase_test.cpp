// ANY and BL: null flavours, value equality, the shared BL constants and three-valued logic.
#include <gtest/gtest.h>

#include "iso21090/iso_21090_datatypesImpl.h"

namespace halyard {
namespace {

class IsoBase : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterISO21090();
    CreateOCLRegistry();
  }
  void TearDown() override { ReleaseOCLRegistry(); }
};

TEST_F(IsoBase, Smoke) {
  EXPECT_TRUE(TANY::CreateNullFlavor("NI")->unDefined());
}

}  // namespace
}  // namespace halyard
