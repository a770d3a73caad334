/*
 * Tests the CTG annotation, built from a sequence number and a date, and the prescription token,
 * read from JSON and copied with Assign. Both tests walk a table of cases and then turn to inputs
 * that yield nothing new: sequence numbers out of range raise an exception, and null sources leave
 * a token unchanged.
 */
#include "prescribing/ebPrescriptionData.h"

#include <gtest/gtest.h>

#include "json/JSONParser.h"

namespace halyard {
namespace {

TEST(PrescriptionData, CTGAnnotationCarriesItsCheckLetter) {
  struct Case {
    int sequence;
    int year, month, day;
    const char* annotation;
  };
  // The number divided is the sequence, day, month and two-digit year run together: 12 on 1
  // January 2024 gives 12010124, remainder 15, letter T.
  const Case cases[] = {
      {1, 2026, 12, 16, "CTG01E"},  // 01161226 % 19 == 3
      {12, 2024, 1, 1, "CTG12T"},   // 12010124 % 19 == 15
      {99, 2099, 12, 31, "CTG99L"},  // 99311299 % 19 == 9
      {1, 2000, 1, 1, "CTG01E"},    // 01010100 % 19 == 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.annotation);
    EXPECT_EQ(CTGAnnotation(c.sequence, EncodeDate(c.year, c.month, c.day)), c.annotation);
  }
  for (int outside : {0, 100, -1}) {
    try {
      CTGAnnotation(outside, EncodeDate(2024, 1, 1));
      // A call that returns would skip the handler below and pass unnoticed, so it is failed here.
      ADD_FAILURE() << outside << " raised nothing";
    } catch (const EQDPrescriptionSerialisationException& e) {
      EXPECT_EQ(e.Message(), "CTG sequence number must be in the range 1 - 99 inclusive.");
      EXPECT_EQ(e.ClassName(), "EQDPrescriptionSerialisationException");
    }
  }
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

TEST(PrescriptionToken, FromJSONAndAssign) {
  struct Case {
    const char* json;
    const char* token;
    const char* mobile;
    const char* email;
  };
  // The token is trimmed on reading, while the mobile number keeps its blanks.
  const Case cases[] = {
      {R"({"Token":"  ABC123 ","MobileNumber":" 0400 ","EmailAddress":"a@b.c"})", "ABC123",
       " 0400 ", "a@b.c"},
      {R"({"MobileNumber":"0400"})", "", "0400", ""},
      {R"({})", "", "", ""},
  };
  for (const Case& c : cases) {
    TRef<IPrescriptionToken> token =
        TPrescriptionToken::FromJSON(ParseJSONText(c.json)->GetasObject());
    EXPECT_EQ(token->GetToken(), c.token) << c.json;
    EXPECT_EQ(token->GetMobileNumber(), c.mobile) << c.json;
    EXPECT_EQ(token->GetEmailAddress(), c.email) << c.json;
    TRef<IPrescriptionToken> copy = MakeRef<TPrescriptionToken>();
    copy->Assign(token);
    EXPECT_EQ(copy->GetToken(), c.token);
    EXPECT_EQ(copy->GetMobileNumber(), c.mobile);
  }
  TRef<IPrescriptionToken> kept = MakeRef<TPrescriptionToken>();
  kept->SetToken("T1");
  // The nulls are typed to reach both the JSON and the token form of Assign.
  kept->Assign(TRef<IJSONObject>());
  kept->Assign(TRef<IPrescriptionToken>());
  EXPECT_EQ(kept->GetToken(), "T1");
}

}  // namespace
}  // namespace halyard
