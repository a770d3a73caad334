// Pack look-ups in the prescribable catalogue through the loopback drug server.
#include <gtest/gtest.h>

#include <string>

#include "medication/MedicationTestSupport.h"
#include "json/RegisterJSON.h"
#include "prescribing/UMedicationUtils.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// The server answers a call by its URL and parameters exactly as sent, so a reply set for one of
// these also checks what the call sent.
constexpr const char* kExist = "prescribable/lookup/pack/exist?PK=PK-17&DrugSource=2";
constexpr const char* kPack = "prescribable/lookup/pack?PK=PK-17";
// TryLookupPack sends the drug source by name, PackExists sends it as a number, and LookupPack
// sends the key alone, so each needs its own reply.
constexpr const char* kTryPack = "prescribable/lookup/pack?PK=PK-17&DrugSource=MIMS";

class PackLookupTest : public TDrugServerTest {
 protected:
  void SetUp() override {
    TDrugServerTest::SetUp();
    RegisterJSON();
  }
  // Sets the one row the server answers with: the body in Base64, its content type and the HTTP
  // status as text.
  void Reply(const char* url, const std::string& body, const std::string& status) {
    Server.SetRestRows(url, {{Base64EncodeString(body), "application/json", status}});
  }
};

// Returns the message of the exception raised. Exceptions derived from E are caught too; an
// unrelated type passes through and fails the test.
template <class E, class F>
std::string Raised(F&& call) {
  try {
    call();
  } catch (const E& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

TEST_F(PackLookupTest, PackExistsReadsTheBodyAsABoolean) {
  struct Case {
    const char* body;
    bool exists;
  };
  // Case does not matter and 1 counts as true. Text that is no boolean, or no text at all, reads
  // as false and does not raise.
  const Case cases[] = {
      {"true", true}, {"False", false}, {"1", true}, {"maybe", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Reply(kExist, c.body, "200");
    EXPECT_EQ(PackExists("PK-17", 2), c.exists);
  }
}

TEST_F(PackLookupTest, AnotherStatusRaisesOrAnswersFalse) {
  // The body says true, but the status is looked at first, so the call raises instead of
  // answering.
  Reply(kExist, "true", "500");
  EXPECT_EQ(Raised<Exception>([] { PackExists("PK-17", 2); }),
            "Server returned 500 on REST call \"prescribable/lookup/pack/exist\". PK-17");

  Reply(kPack, "{}", "404");
  Reply(kTryPack, "{}", "500");
  EXPECT_EQ(Raised<EQDException>([] { LookupPack("PK-17"); }),
            "Pack (PK: PK-17) is not found in this MIMS version.");
  // Passed in filled, so that the check below shows a failed look-up empties the reference and
  // leaves no old pack behind.
  TRef<TRxPack> pack = MakeRef<TRxPack>();
  EXPECT_FALSE(TryLookupPack("PK-17", "MIMS", pack));
  EXPECT_FALSE(pack);
}

TEST_F(PackLookupTest, LookupReadsThePack) {
  Reply(kPack, R"({"Description":"Widgetol 5 mg tablet","TermType":"MPP"})", "200");
  TRef<TRxPack> pack = LookupPack("PK-17");
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->GetDescription(), "Widgetol 5 mg tablet");

  Reply(kTryPack, R"({"Description":"Widgetol 5 mg tablet","TermType":"MPP"})", "200");
  // Starts empty: the look-up creates the pack itself.
  TRef<TRxPack> tried;
  EXPECT_TRUE(TryLookupPack("PK-17", "MIMS", tried));
  ASSERT_TRUE(tried);
  EXPECT_EQ(tried->GetDescription(), "Widgetol 5 mg tablet");

  // A good status does not excuse an unreadable body: the look-up raises and returns no empty
  // pack. The wording of the message is left open.
  Reply(kPack, "not json", "200");
  EXPECT_NE(Raised<Exception>([] { LookupPack("PK-17"); }), "(nothing raised)");
}

}  // namespace
}  // namespace halyard
