// The default HL7 registrar serves the installation's identity from the configuration.
#include "config/HL7RegistrarDefault.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/ConfigTextRoutines.h"
#include "config/HL7Identity.h"
#include "core/ebFrame.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"

namespace halyard {
namespace {

using DefaultRegistrarTest = ConfigStoreTest;

TEST_F(DefaultRegistrarTest, ServesTheIdentityOfTheConfiguration) {
  Start();
  TRef<IHL7Identity> identity = FrameworkConfig()->Identity();
  // The registrar is asked only after the identity is filled in. The three parts of a facility
  // appear in text joined by "^".
  identity->SetMyAssigningFacility(MakeRef<TDefaultHD>("Clinic One", "1.2.36.1", "ISO"));
  identity->SetMyAssigningAuthority(MakeRef<TDefaultHD>("Authority", "", ""));
  identity->SetOtherAssigningFacilities(ConfigTextToHDList("Branch^9.9^ISO"));

  TRef<IHL7RegistrarServices> registrar = HL7RegistrarServices();
  EXPECT_EQ(ConfigHDToText(registrar->MyAssigningFacility()), "Clinic One^1.2.36.1^ISO");
  // The empty second and third parts leave no trailing "^" in the text.
  EXPECT_EQ(ConfigHDToText(registrar->MyAssigningAuthority()), "Authority");
  // The group holds the installation's own facility and the other facilities listed in the
  // configuration. The name is compared with regard to case, so "clinic one" is not a member.
  EXPECT_TRUE(registrar->IsInMyServerHDGroup(ConfigTextToHD("Clinic One^1.2.36.1^ISO")));
  EXPECT_TRUE(registrar->IsInMyServerHDGroup(ConfigTextToHD("Branch^9.9^ISO")));
  EXPECT_FALSE(registrar->IsInMyServerHDGroup(ConfigTextToHD("clinic one^1.2.36.1^ISO")));
  // With no name in the first part, the display name falls back to the identifier in the second,
  // "1.2".
  EXPECT_EQ(registrar->HD_DisplayName(ConfigTextToHD("^1.2"), false), "1.2");
  // The two calls may run in either order, so only their difference is checked.
  EXPECT_NE(registrar->NextControlID(), registrar->NextControlID());
  // Unlike the control IDs, these numbers must also rise from one call to the next.
  const std::int64_t first = registrar->cdsID();
  EXPECT_LT(first, registrar->cdsID());
  // Without a sending application the address does not form: the fallback.
  EXPECT_EQ(DefaultEmailAddress(), std::string("unknown@") + kDefaultEmailDomain);
}

}  // namespace
}  // namespace halyard
