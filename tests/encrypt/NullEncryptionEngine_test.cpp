// The null engine: everything passes through, the fixed answers senders rely on, and the
// null-engine password as a secret setting of the global store.
#include <gtest/gtest.h>

#include "config/ConfigValues.h"
#include "config/NetworkSecretsConfigGen.h"
#include "core/ebFrame.h"
#include "encrypt/AdminIntf.h"
#include "encrypt/NullEncryptionEngine.h"
#include "hl7/IZDLGen.h"
#include "support/FakeStorage.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "core/UserMessages.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// Runs the null engine against a started test framework whose global store is a fake with its file
// name in a scoped folder. FFolder is declared first and so destroyed last, after the store and
// the engine that may refer to it.
class NullEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FGlobal->FileName = FFolder.File("Halyard.db3");
    TTestServices services;
    services.GlobalStorage = FGlobal;
    StartTestFramework(services);
    // The engine is handed the running framework, so this has to follow StartTestFramework.
    FEngine->Initialize(Framework());
  }
  void TearDown() override { StopTestFramework(); }

  ScopedFolder FFolder{"nullengine"};
  TRef<TFakeStorage> FGlobal = MakeRef<TFakeStorage>();
  TRef<TNullEncryptionEngine> FEngine = MakeRef<TNullEncryptionEngine>();
};

TEST_F(NullEngineTest, PassesMessagesThroughAndLeavesSignerAndKeyAlone) {
  const std::string message = "MSH|^~\\&|A|B\rPID|1||ü\r";
  std::string signer = "was", key = "kept";
  EXPECT_EQ(FEngine->DecryptString(message, signer, key, true), message);
  EXPECT_EQ(FEngine->DecryptBinaryString(message, signer, key, true), message);
  // The length is given because the data starts with a zero byte, at which a plain literal would
  // end.
  EXPECT_EQ(FEngine->DecryptBytes(std::string("\0\xff", 2), signer, key, false),
            std::string("\0\xff", 2));
  // Both are passed to the three decrypt calls above as variables; values set beforehand show that
  // none of the calls cleared or replaced them.
  EXPECT_EQ(signer, "was");
  EXPECT_EQ(key, "kept");
  EXPECT_EQ(FEngine->EncryptHL7Message(message, nullptr, "f.hl7"), message);
  EXPECT_EQ(FEngine->EncryptBytes(std::string("\x80", 1), "SERVER", "SENDER"),
            std::string("\x80", 1));
  // Raw bytes in the ANSI code page, characters it lacks as its replacement; and back.
  EXPECT_EQ(FEngine->DecryptToRawByteString("ü€", signer, key, false), "\xfc\x80");
  // In the Windows code page 0xFC is ü and 0x80 is €, so two raw bytes become five bytes of UTF-8.
  EXPECT_EQ(FEngine->EncryptString(std::string("\xfc\x80"), "SERVER", "SENDER"), "ü€");
  EXPECT_EQ(FEngine->EncryptString(std::string(), TStringList(), "SENDER"), "");
  // The character takes three bytes in UTF-8 but has no place in the code page, so one replacement
  // byte comes back; which byte it is stays open here.
  const std::string raw = FEngine->DecryptToRawByteString("日", signer, key, false);
  EXPECT_EQ(raw.size(), 1u);
  EXPECT_NE(raw, "日");
}

TEST_F(NullEngineTest, FixedAnswersOfAnEngineWithoutKeys) {
  // The answers are fetched while the array is built, before the loop, so an exception from one of
  // them would not carry the name set by SCOPED_TRACE.
  const struct {
    const char* what;
    std::string got;
    const char* expected;
  } cases[] = {{"DefaultKeyName", FEngine->DefaultKeyName(), "SENDER"},
               {"EncryptionName", FEngine->EncryptionName(), "None"},
               {"AcceptEncoding", FEngine->AcceptEncoding(), ""},
               {"Accept", FEngine->Accept(), "application/hl7"},
               {"ContentEncoding", FEngine->ContentEncoding(), "application/hl7"},
               {"ContentType", FEngine->ContentType(), "application/octet-stream"},
               {"GetArmouredPublicKey", FEngine->GetArmouredPublicKey("X"), ""},
               {"PublicKeyArmoured", FEngine->PublicKeyArmoured(), ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.expected);
  }
  EXPECT_EQ(FEngine->EncryptionType(), etNone);
  EXPECT_TRUE(FEngine->AcceptUser("anyone", ""));
  EXPECT_TRUE(FEngine->SignKey("anyone"));
  // Stale values show that these two calls clear their output, whereas the decrypt calls of the
  // test above leave theirs as it was.
  std::string keyName = "stale", signer = "stale";
  EXPECT_TRUE(FEngine->ObtainHTTPServerKey(nullptr, keyName));
  EXPECT_EQ(keyName, "");
  EXPECT_EQ(FEngine->SMIME_Decrypt("x", signer), "");
  EXPECT_EQ(signer, "");
  // One list goes through both calls, so the count of 0 proves that neither KeyList nor
  // KeyProperties added a line.
  TStringList keys;
  FEngine->KeyList(TKeyType::ktAll, keys, "");
  FEngine->KeyProperties("X", keys);
  EXPECT_EQ(keys.Count(), 0);
  ExpectRaises<EHL7EncryptionError>([&] { FEngine->AddPublicKey("X", "key"); },
                                    "Null encryption cannot load a public key");
}

TEST_F(NullEngineTest, EditKeysTellsTheUserNothingIsToSetUp) {
  std::vector<std::string> shown;
  // The hook receives the message in place of a dialog. It holds a reference to the local list, so
  // it is taken out again before the list goes out of scope.
  SetMessageBoxHook([&](TMsgDlgType kind, const std::string& text) {
    EXPECT_EQ(kind, TMsgDlgType::mtInformation);
    shown.push_back(text);
  });
  FEngine->EditKeys();
  SetMessageBoxHook(nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"No setup required"});
}

TEST_F(NullEngineTest, PasswordIsASecretSettingWithTheServersDefault) {
  EXPECT_EQ(FEngine->Password(), "ploverd");
  MakeRef<TNetworkSecretsConfigGen>(Framework())->SetNullEnginePassword("site password");
  const std::string stored = FGlobal->ReadString("NETWORK", "NULLENGINE_PASSWORD", "");
  EXPECT_EQ(stored.rfind(kSecretSettingMarker, 0), 0u) << "enciphered at rest: " << stored;
  // Password was already read once above, so the new value proves that the engine does not hold on
  // to its first answer. It also comes back in plain form although the stored text starts with the
  // marker.
  EXPECT_EQ(FEngine->Password(), "site password");
  bool protectedKey = false;
  for (const auto& [section, key] : ConfigSecretKeys())
    protectedKey = protectedKey || (std::string(section) == "NETWORK" &&
                                    std::string(key) == "NULLENGINE_PASSWORD");
  EXPECT_TRUE(protectedKey) << "masked by the configuration audit";
}

}  // namespace
}  // namespace halyard
