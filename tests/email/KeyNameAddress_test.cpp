// The mailbox derived from a key's display name.
#include "email/KeyNameAddress.h"

#include <gtest/gtest.h>

#include "EmailFixture.h"

namespace halyard {
namespace {

using KeyNameAddress = EmailTest;

TEST_F(KeyNameAddress, Table) {
  SetSetting("EMAIL", "PKI_MAIL_DOMAIN", "pki.test");
  SetSetting("EMAIL", "CLIENT_MAIL_DOMAIN", "clients.test");
  SetSetting("EMAIL", "MAIL_DOMAIN", "mail.test");
  Registrar->FAF = MakeRef<TDefaultHD>("My Clinic", "", "");
  struct Case {
    const char* Name;
    const char* Expected;
  };
  const Case cases[] = {
      {"Dr Who <who@tardis.test>", "who@tardis.test"},
      {"who@tardis.test <not an address>", "who_tardis.test.notanaddress@clients.test"},
      {"Lab:Main Key", "Lab.Main.Key@pki.test"},
      {"Lab:Main (Key)", "Lab.Main.Key@pki.test"},
      {"plain name", "MyClinic@mail.test"},
      {"name > then <", "namethen.@clients.test"},
      {"", "MyClinic@mail.test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ExtractEmailAddressFromKeyName(c.Name), c.Expected);
  }
}

}  // namespace
}  // namespace halyard
