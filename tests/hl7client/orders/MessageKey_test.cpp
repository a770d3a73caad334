// The retrieval key of an order message: its key text from header, first order group and nonce,
// the digest text, fresh nonces, and the key that the request form prints once it is installed.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "hl7client/handlers/ORMHandler.h"
#include "hl7client/orders/MessageKey.h"

namespace halyard {
namespace {

// A key text and its digest, computed once with openssl dgst -sha224 -binary | base64.
constexpr const char* kFixedKeyText = "CTRL1:LAB:1.2.3:ISO:G77:LAB:2.16:ISO:NONCE7";
constexpr const char* kFixedKey = "thgVmcCJPDpwUmhWpoRDnY/lDQ0MKn1YABgMYw==";

class MessageKeyTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
  void TearDown() override {
    SetMessageKeyHashFunction(nullptr);
    THL7RegistrarTest::TearDown();
  }
  // An order message with the given MSH-8 and MSH-27 and two orders of their own groups.
  static TRef<IMESSAGE_ORM> Order(const std::string& security, const std::string& handling) {
    return CreateORMHandlerAccess("MSH|^~\\&|APP|LAB^1.2.3^ISO|C|D|20240101|" + security +
                                  "|ORM^O01|CTRL1|P|2.3.1" + std::string(15, '|') + handling +
                                  "\rPID|1\rORC|NW|P1||G77^LAB^2.16^ISO\rOBR|1|P1\r"
                                  "ORC|NW|P2||G88^LAB^2.16^ISO\rOBR|2|P2\r")
        ->ORM();
  }
};

TEST_F(MessageKeyTest, TheKeyJoinsControlFacilityFirstGroupAndNonce) {
  const std::string nonce39(39, 'n');
  const std::string nonce40(40, 'n');
  struct Case {
    const char* Name;
    std::string Security;  // MSH-8
    std::string Handling;  // MSH-27
    std::string Expected;
  } cases[] = {
      {"no nonce", "", "", "CTRL1:LAB:1.2.3:ISO:G77:LAB:2.16:ISO:"},
      {"nonce in MSH-8", "S8", "", "CTRL1:LAB:1.2.3:ISO:G77:LAB:2.16:ISO:S8"},
      {"first QD_NONCE repeat", "S8", "A^^OTHER~N1^^QD_NONCE~N2^^QD_NONCE",
       "CTRL1:LAB:1.2.3:ISO:G77:LAB:2.16:ISO:N1"},
      {"lower-case coding not taken", "S8", "N1^^qd_nonce",
       "CTRL1:LAB:1.2.3:ISO:G77:LAB:2.16:ISO:S8"},
      {"empty QD_NONCE identifier falls back", "S8", "^^QD_NONCE~N2^^QD_NONCE",
       "CTRL1:LAB:1.2.3:ISO:G77:LAB:2.16:ISO:S8"},
      {"nonce of 39 keeps the control ID", nonce39, "",
       "CTRL1:LAB:1.2.3:ISO:G77:LAB:2.16:ISO:" + nonce39},
      {"nonce of 40 leaves it out", "", nonce40 + "^^QD_NONCE",
       ":LAB:1.2.3:ISO:G77:LAB:2.16:ISO:" + nonce40},
      // The server builds the same text, so a colon in a field is kept as it is.
      {"colon inside a field", "a:b", "", "CTRL1:LAB:1.2.3:ISO:G77:LAB:2.16:ISO:a:b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<IMESSAGE_ORM> orm = Order(c.Security, c.Handling);
    orm->SetORCIndex(1);
    EXPECT_EQ(MessageKey(orm), c.Expected);
    EXPECT_EQ(orm->ORCIndex(), 0);
  }
}

TEST_F(MessageKeyTest, DigestTextIsBase64OfSHA224) {
  struct Case {
    std::string Text;
    const char* Expected;  // openssl dgst -sha224 -binary | base64
  } cases[] = {
      {"", "0UoCjCo6K8lHYQK7KII0xBWisB+CjqYqxbPkLw=="},
      {kFixedKeyText, kFixedKey},
      {"K\xC3\x89Y", "9Sx0plJ6zGhvXUYjG44aPgFkt+IGfE/CrJIgrQ=="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(MessageDigestText(c.Text), c.Expected);
  }
}

TEST_F(MessageKeyTest, NoncesAreFreshDigestTexts) {
  std::set<std::string> nonces;
  for (int round = 0; round < 3; ++round) {
    const std::string nonce = NewMessageNonce();
    EXPECT_EQ(nonce.size(), 40u);
    EXPECT_EQ(nonce.substr(38), "==");
    nonces.insert(nonce);
  }
  EXPECT_EQ(nonces.size(), 3u);
}

TEST_F(MessageKeyTest, TheInstalledKeyIsTheDigestOfTheKeyText) {
  TRef<IMESSAGE_ORM> orm = Order("", "NONCE7^^QD_NONCE");
  EXPECT_EQ(MessageKeyHash(orm), "");
  InstallMessageKeyHash();
  orm->SetORCIndex(1);
  EXPECT_EQ(MessageKeyHash(orm), kFixedKey);
  EXPECT_EQ(orm->ORCIndex(), 0);
}

TEST_F(MessageKeyTest, RegisteringTheClientInstallsTheKeyAndUnregisteringTakesItOut) {
  TRef<IMESSAGE_ORM> orm = Order("", "NONCE7^^QD_NONCE");
  RegisterHL7Client();
  EXPECT_EQ(MessageKeyHash(orm), kFixedKey);
  UnregisterHL7Client();
  EXPECT_EQ(MessageKeyHash(orm), "");
}

}  // namespace
}  // namespace halyard
