// Online log-in, break-glass access and user messages.
#include "config/OnlineConfig.h"

namespace halyard {

namespace {

constexpr const char* kOnlineSection = "SERVER_ONLINE";
constexpr const char* kAllowedOTPTypeSection = "SERVER_ONLINE_MFA_AllowedOTPType";
constexpr const char* kSMTPHostname = "MFA_EmailGateway_SMTP_Hostname";
constexpr const char* kRequire2FAAfterDate = "MFA_Require2FAAfterDate";
constexpr const char* kRequire2FAForAll = "MFA_Require2FAForAllOnlineUserAuthentication";
constexpr const char* kEmailBodyHTMLSection = "MFA_Email_OTP_Body_HTML_Template";
constexpr const char* kEmailBodyTextSection = "MFA_Email_OTP_Body_Text_Template";
constexpr const char* kSMSTemplateSection = "SMS_Template_Text";

constexpr const char* kBreakGlassSection = "BREAK_GLASS_SECTION";
constexpr const char* kDisclaimerText = "BREAK_GLASS_DISCLAIMER_TEXT";

}  // namespace

const char* OTPKindName(TOTPKind kind) {
  switch (kind) {
    case TOTPKind::otpTOTP:
      return "totp";
    case TOTPKind::otpEmail:
      return "email";
    case TOTPKind::otpSMS:
      return "sms";
  }
  return "";
}

// ---------------------------------------------------------------------------------------------
// TOnlineConfig

bool TOnlineConfig::GetAllowedOTPType(TOTPKind kind) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)
      ->ReadBool(kAllowedOTPTypeSection, OTPKindName(kind), kind == TOTPKind::otpTOTP);
}

void TOnlineConfig::SetAllowedOTPType(TOTPKind kind, bool value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteBool(kAllowedOTPTypeSection, OTPKindName(kind), value);
}

std::string TOnlineConfig::GetMFA_EmailGateway_SMTP_Hostname() {
  TConfigBracket bracket(false);
  const std::string host =
      ConfigStorage(TConfigStore::csGlobal)->ReadString(kOnlineSection, kSMTPHostname, "");
  if (!host.empty()) return host;
  return ConfigStorage(TConfigStore::csShared)->ReadString(kOnlineSection, kSMTPHostname, "");
}

void TOnlineConfig::SetMFA_EmailGateway_SMTP_Hostname(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kOnlineSection, kSMTPHostname, value);
}

TDateTime TOnlineConfig::GetMFA_Require2FAAfterDate() {
  TConfigBracket bracket(false);
  const TDateTime date =
      ConfigStorage(TConfigStore::csGlobal)->ReadDateTime(kOnlineSection, kRequire2FAAfterDate, 0);
  if (date > 0) return date;
  return ConfigStorage(TConfigStore::csShared)
      ->ReadDateTime(kOnlineSection, kRequire2FAAfterDate, 0);
}

void TOnlineConfig::SetMFA_Require2FAAfterDate(TDateTime value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteDateTime(kOnlineSection, kRequire2FAAfterDate, value);
}

bool TOnlineConfig::GetMFA_Require2FAForAllOnlineUserAuthentication() {
  TConfigBracket bracket(false);
  if (ConfigStorage(TConfigStore::csShared)->ReadBool(kOnlineSection, kRequire2FAForAll, false))
    return true;
  return ConfigStorage(TConfigStore::csGlobal)->ReadBool(kOnlineSection, kRequire2FAForAll, false);
}

void TOnlineConfig::SetMFA_Require2FAForAllOnlineUserAuthentication(bool value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteBool(kOnlineSection, kRequire2FAForAll, value);
}

std::string TOnlineConfig::GetMFA_Email_OTP_Body_HTML_Template() {
  return ReadTextSection(*ConfigStorage(TConfigStore::csGlobal), kEmailBodyHTMLSection,
                         kDefaultOTPEmailBodyTemplate);
}

void TOnlineConfig::SetMFA_Email_OTP_Body_HTML_Template(const std::string& value) {
  WriteTextSection(*ConfigStorage(TConfigStore::csGlobal), kEmailBodyHTMLSection, value);
}

std::string TOnlineConfig::GetMFA_Email_OTP_Body_Text_Template() {
  return ReadTextSection(*ConfigStorage(TConfigStore::csGlobal), kEmailBodyTextSection,
                         kDefaultOTPEmailBodyTemplate);
}

void TOnlineConfig::SetMFA_Email_OTP_Body_Text_Template(const std::string& value) {
  WriteTextSection(*ConfigStorage(TConfigStore::csGlobal), kEmailBodyTextSection, value);
}

std::string TOnlineConfig::GetMFA_SMS_Template_Text() {
  return ReadTextSection(*ConfigStorage(TConfigStore::csGlobal), kSMSTemplateSection,
                         kDefaultOTPSMSTemplate);
}

void TOnlineConfig::SetMFA_SMS_Template_Text(const std::string& value) {
  WriteTextSection(*ConfigStorage(TConfigStore::csGlobal), kSMSTemplateSection, value);
}

// ---------------------------------------------------------------------------------------------
// TBreakGlassConfig

const char* const kDefaultBreakGlassDisclaimer =
    "  I understand that I am about to access information for a patient for whom I am not the "
    "primary referring physician on record.\r\n\r\n"
    "  I acknowledge that I am doing so only for medical reasons and for the sole benefit of the "
    "patient, and in doing so am bound to keep this information private and confidential.\r\n\r\n"
    "  I confirm that I have obtained the patient's consent to access and use this patient's "
    "prior clinical results requested by other medical practitioners.";

std::string TBreakGlassConfig::GetDisclaimerString() {
  TConfigBracket bracket(false);
  TRef<IebStorage> storage = ConfigStorage(TConfigStore::csGlobal);
  const std::string text = storage->SectionExists(kDisclaimerText)
                               ? ReadTextSection(*storage, kDisclaimerText, "")
                               : storage->ReadString(kBreakGlassSection, kDisclaimerText, "");
  return text.empty() ? kDefaultBreakGlassDisclaimer : text;
}

void TBreakGlassConfig::SetDisclaimerString(const std::string& value) {
  TConfigBracket bracket(true);
  TRef<IebStorage> storage = ConfigStorage(TConfigStore::csGlobal);
  WriteTextSection(*storage, kDisclaimerText, value);
  storage->DeleteKey(kBreakGlassSection, kDisclaimerText);
}

}  // namespace halyard
