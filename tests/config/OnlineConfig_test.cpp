// Online log-in: password kinds, settings read from two stores, message templates and the
// break-glass disclaimer with its older single-key form.
#include "config/OnlineConfig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ConfigFixture.h"

namespace halyard {
namespace {

using OnlineConfigTest = ConfigTest;

// Tests online log-in settings and the break-glass disclaimer against two fake stores, the global
// one and a shared one. Getters may combine both stores, while the setters tried here leave the
// shared one empty. Longer texts are kept as sections with one key per line, which changes their
// line ends on the way back. The disclaimer also has an older form in a single key, so its test
// walks through default, single key, section, both at once and neither.
TEST_F(OnlineConfigTest, OnlyTOTPIsAllowedByDefault) {
  TRef<IOnlineConfig> online = Config()->OnlineConfig();
  EXPECT_TRUE(online->GetAllowedOTPType(TOTPKind::otpTOTP));
  EXPECT_FALSE(online->GetAllowedOTPType(TOTPKind::otpEmail));
  EXPECT_FALSE(online->GetAllowedOTPType(TOTPKind::otpSMS));
  online->SetAllowedOTPType(TOTPKind::otpSMS, true);
  online->SetAllowedOTPType(TOTPKind::otpTOTP, false);
  // Only the two kinds that were set are stored; the e-mail kind has no key and goes on answering
  // its default.
  EXPECT_EQ(FStore->Global()->Values(),
            (std::map<std::string, std::string>{{"SERVER_ONLINE_MFA_AllowedOTPType/sms", "1"},
                                                {"SERVER_ONLINE_MFA_AllowedOTPType/totp", "0"}}));
  EXPECT_FALSE(online->GetAllowedOTPType(TOTPKind::otpTOTP));
  EXPECT_TRUE(online->GetAllowedOTPType(TOTPKind::otpSMS));
}

TEST_F(OnlineConfigTest, SettingsReadFromTheSharedAndTheGlobalStoreInTurn) {
  struct Case {
    const char* key;
    const char* global;  // null: not stored
    const char* shared;
    std::string expected;
  };
  // Three rules for combining the stores are covered. The host name comes from the global store
  // unless it is empty or absent there. The date comes from the global store only when above zero,
  // so "-3" gives way to the shared 45000 but 44000 does not. The flag is true when either store
  // holds "1", so a global "0" cannot switch off a shared "1".
  const Case cases[] = {
      {"MFA_EmailGateway_SMTP_Hostname", "", "shared.example", "shared.example"},
      {"MFA_EmailGateway_SMTP_Hostname", nullptr, "shared.example", "shared.example"},
      {"MFA_EmailGateway_SMTP_Hostname", "global.example", "shared.example", "global.example"},
      {"MFA_Require2FAAfterDate", "0", "45000", "45000"},
      {"MFA_Require2FAAfterDate", "-3", "45000", "45000"},
      {"MFA_Require2FAAfterDate", "44000", "45000", "44000"},
      {"MFA_Require2FAAfterDate", nullptr, nullptr, "0"},
      {"MFA_Require2FAForAllOnlineUserAuthentication", "0", "1", "true"},
      {"MFA_Require2FAForAllOnlineUserAuthentication", "1", "0", "true"},
      {"MFA_Require2FAForAllOnlineUserAuthentication", "0", "0", "false"},
      {"MFA_Require2FAForAllOnlineUserAuthentication", nullptr, nullptr, "false"},
  };
  TRef<IOnlineConfig> online = Config()->OnlineConfig();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " global " + (c.global ? c.global : "-") + " shared " +
                 (c.shared ? c.shared : "-"));
    // The rows reuse the same keys, and a null leaves its key unwritten. Without clearing, the row
    // with neither value would read the earlier 44000 instead of "0".
    FStore->Global()->Clear();
    FShared->Clear();
    if (c.global) FStore->Global()->Set("SERVER_ONLINE", c.key, c.global);
    if (c.shared) FShared->Set("SERVER_ONLINE", c.key, c.shared);
    std::string read;
    // The getters return different types, so the results are turned into text to fit one table.
    // The last branch takes whatever key is left; a row with a fourth key needs its own branch.
    if (std::string(c.key) == "MFA_EmailGateway_SMTP_Hostname")
      read = online->GetMFA_EmailGateway_SMTP_Hostname();
    else if (std::string(c.key) == "MFA_Require2FAAfterDate")
      read = ConfigValueText(online->GetMFA_Require2FAAfterDate());
    else
      read = ConfigValueText(online->GetMFA_Require2FAForAllOnlineUserAuthentication());
    EXPECT_EQ(read, c.expected);
  }
  FShared->Clear();
  online->SetMFA_EmailGateway_SMTP_Hostname("mail.example");
  online->SetMFA_Require2FAForAllOnlineUserAuthentication(true);
  EXPECT_EQ(FShared->Values().size(), 0u) << "setters write the global store only";
}

TEST_F(OnlineConfigTest, TemplatesAreLineSectionsThatEndEveryLineAndFallBackWhenBlank) {
  TRef<IOnlineConfig> online = Config()->OnlineConfig();
  EXPECT_EQ(online->GetMFA_Email_OTP_Body_HTML_Template(),
            "One Time Password Code: <#otp>\r\n<#practiceDisplayName>");
  EXPECT_EQ(online->GetMFA_SMS_Template_Text(),
            "<#practiceDisplayName> ID: <#id> One Time Password Code: <#otp>");

  online->SetMFA_Email_OTP_Body_Text_Template("Code <#otp>\nfrom <#practiceDisplayName>");
  // The lines are keyed by number starting at 0, so "1" holds the second line.
  EXPECT_EQ(FStore->Global()->ReadString("MFA_Email_OTP_Body_Text_Template", "1", ""),
            "from <#practiceDisplayName>");
  // Each line gets a CR LF when read, the last one included: one "\n" went in and two "\r\n" come
  // out. The defaults above have no such ending because they do not come from a section.
  EXPECT_EQ(online->GetMFA_Email_OTP_Body_Text_Template(),
            "Code <#otp>\r\nfrom <#practiceDisplayName>\r\n");
  EXPECT_EQ(online->GetMFA_Email_OTP_Body_HTML_Template(),
            "One Time Password Code: <#otp>\r\n<#practiceDisplayName>")
      << "the other template keeps its default";

  // Text made only of white space counts as blank, so no section is left and the default answers
  // again.
  online->SetMFA_SMS_Template_Text("  \r\n\t");
  EXPECT_FALSE(FStore->Global()->SectionExists("SMS_Template_Text"));
  EXPECT_EQ(online->GetMFA_SMS_Template_Text(),
            "<#practiceDisplayName> ID: <#id> One Time Password Code: <#otp>");
}

TEST_F(OnlineConfigTest, DisclaimerMovesFromItsSingleKeyToALineSectionWhenSet) {
  TRef<IBreakGlassConfig> breakGlass = Config()->BreakGlassConfig();
  const std::string defaultText = kDefaultBreakGlassDisclaimer;
  // The leading blanks and the line breaks are part of the default text, so the getter must return
  // it untrimmed.
  EXPECT_EQ(defaultText.substr(0, 2), "  ");
  EXPECT_EQ(std::count(defaultText.begin(), defaultText.end(), '\n'), 4);
  EXPECT_EQ(breakGlass->GetDisclaimerString(), defaultText);

  // Without a line section the older single key still answers, ahead of the default.
  FStore->Global()->Set("BREAK_GLASS_SECTION", "BREAK_GLASS_DISCLAIMER_TEXT", "Older text");
  EXPECT_EQ(breakGlass->GetDisclaimerString(), "Older text");

  // Setting the text moves it: the single key is deleted and the lines go to a section. The empty
  // middle line must survive, since it separates the paragraphs.
  breakGlass->SetDisclaimerString("New text\r\n\r\nSecond paragraph");
  EXPECT_FALSE(FStore->Global()->ValueExists("BREAK_GLASS_SECTION", "BREAK_GLASS_DISCLAIMER_TEXT"));
  EXPECT_EQ(breakGlass->GetDisclaimerString(), "New text\r\n\r\nSecond paragraph\r\n");

  // Written straight to the store, because the setter would never leave both forms side by side.
  FStore->Global()->Set("BREAK_GLASS_SECTION", "BREAK_GLASS_DISCLAIMER_TEXT", "Shadow");
  EXPECT_EQ(breakGlass->GetDisclaimerString(), "New text\r\n\r\nSecond paragraph\r\n")
      << "the section wins over the single key";

  // Clearing has to remove both forms. If only the section went, "Shadow" would come back in place
  // of the default.
  breakGlass->SetDisclaimerString("");
  EXPECT_FALSE(FStore->Global()->ValueExists("BREAK_GLASS_SECTION", "BREAK_GLASS_DISCLAIMER_TEXT"));
  EXPECT_FALSE(FStore->Global()->SectionExists("BREAK_GLASS_DISCLAIMER_TEXT"));
  EXPECT_EQ(breakGlass->GetDisclaimerString(), defaultText);
}

TEST_F(OnlineConfigTest, MatchTypeTakesTheLowEightBitsOfTheStoredNumber) {
  struct Case {
    const char* stored;
    TBreakGlassMatchType read;
  };
  // 257 is 256 + 1, so its low eight bits are 1 and it reads as bgPartial. Both 3 and text that is
  // no number read as bgExact.
  const Case cases[] = {{"2", TBreakGlassMatchType::bgFuzzy},
                        {"257", TBreakGlassMatchType::bgPartial},
                        {"3", TBreakGlassMatchType::bgExact},
                        {"x", TBreakGlassMatchType::bgExact}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    FStore->Global()->Set("BREAK_GLASS_SECTION", "BREAK_GLASS_MATCHTYPE", c.stored);
    EXPECT_EQ(Config()->BreakGlassConfig()->GetMatchType(), c.read);
  }
}

}  // namespace
}  // namespace halyard
