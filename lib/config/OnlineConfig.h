// Online log-in: one-time password kinds and multi-factor rules, the mail and SMS gateways and
// the templates of their messages; break-glass access; user messages.
#pragma once

#include <string>

#include "config/BreakGlassConfigGen.h"
#include "config/OnlineConfigGen.h"
#include "config/UserMessageConfigGen.h"

namespace halyard {

// The stored name of a one-time password kind: "totp", "email", "sms".
const char* OTPKindName(TOTPKind kind);

// The message templates' defaults; "<#otp>", "<#id>" and "<#practiceDisplayName>" are replaced by
// the code that sends the messages.
inline constexpr const char* kDefaultOTPEmailBodyTemplate =
    "One Time Password Code: <#otp>\r\n<#practiceDisplayName>";
inline constexpr const char* kDefaultOTPSMSTemplate =
    "<#practiceDisplayName> ID: <#id> One Time Password Code: <#otp>";

// The templates are multi-line sections of their own (keys "0", "1", ...): read back, every line
// ends with CR LF; a blank text erases the section, which then reads the default. The stores
// read in turn: the SMTP host name global then shared (while empty); the date after which MFA is
// required global then shared (while not above 0); MFA for all online users shared then global,
// true when either is. Their setters write the global store only.
class IOnlineConfig : public virtual IOnlineConfigGen {
 public:
  // True by default for otpTOTP only.
  virtual bool GetAllowedOTPType(TOTPKind kind) = 0;
  virtual void SetAllowedOTPType(TOTPKind kind, bool value) = 0;
  virtual std::string GetMFA_Email_OTP_Body_HTML_Template() = 0;
  virtual void SetMFA_Email_OTP_Body_HTML_Template(const std::string& value) = 0;
  virtual std::string GetMFA_Email_OTP_Body_Text_Template() = 0;
  virtual void SetMFA_Email_OTP_Body_Text_Template(const std::string& value) = 0;
  virtual std::string GetMFA_SMS_Template_Text() = 0;
  virtual void SetMFA_SMS_Template_Text(const std::string& value) = 0;
};

class TOnlineConfig : public TOnlineConfigGen, public virtual IOnlineConfig {
 public:
  using TOnlineConfigGen::TOnlineConfigGen;

  bool GetAllowedOTPType(TOTPKind kind) override;
  void SetAllowedOTPType(TOTPKind kind, bool value) override;
  std::string GetMFA_EmailGateway_SMTP_Hostname() override;
  void SetMFA_EmailGateway_SMTP_Hostname(const std::string& value) override;
  std::string GetMFA_Email_OTP_Body_HTML_Template() override;
  void SetMFA_Email_OTP_Body_HTML_Template(const std::string& value) override;
  std::string GetMFA_Email_OTP_Body_Text_Template() override;
  void SetMFA_Email_OTP_Body_Text_Template(const std::string& value) override;
  TDateTime GetMFA_Require2FAAfterDate() override;
  void SetMFA_Require2FAAfterDate(TDateTime value) override;
  bool GetMFA_Require2FAForAllOnlineUserAuthentication() override;
  void SetMFA_Require2FAForAllOnlineUserAuthentication(bool value) override;
  std::string GetMFA_SMS_Template_Text() override;
  void SetMFA_SMS_Template_Text(const std::string& value) override;
};

// The default disclaimer: three paragraphs, each beginning with two blanks, an empty line between
// them and no line end after the last.
extern const char* const kDefaultBreakGlassDisclaimer;

class IBreakGlassConfig : public virtual IBreakGlassConfigGen {
 public:
  // The lines of section "BREAK_GLASS_DISCLAIMER_TEXT" when it exists (each ending CR LF), else
  // the single key of the same name that older versions wrote; the default when empty.
  virtual std::string GetDisclaimerString() = 0;
  // Replaces the section by the text's lines (none for a blank text) and deletes the single key.
  virtual void SetDisclaimerString(const std::string& value) = 0;
};

class TBreakGlassConfig : public TBreakGlassConfigGen, public virtual IBreakGlassConfig {
 public:
  using TBreakGlassConfigGen::TBreakGlassConfigGen;

  std::string GetDisclaimerString() override;
  void SetDisclaimerString(const std::string& value) override;
};

class IUserMessageConfig : public virtual IUserMessageConfigGen {};

class TUserMessageConfig : public TUserMessageConfigGen, public virtual IUserMessageConfig {
 public:
  using TUserMessageConfigGen::TUserMessageConfigGen;
};

}  // namespace halyard
