/*
 * Derives a mailbox from a key's display name in two stages. A candidate read out of the name
 * itself is returned when it passes the plausibility check; otherwise an address is built at a
 * configured domain.
 */
#include "email/KeyNameAddress.h"

#include <cctype>

#include "config/ConfigObjects.h"
#include "config/EmailUpgradeConfig.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "collections/HDValue.h"
#include "util/ebMailUtils.h"

namespace halyard {
namespace {

std::string MailboxCharacters(const std::string& text) {
  std::string out;
  for (char ch : text) {
    // std::isalnum is undefined for negative values other than EOF, and a char holding a UTF-8
    // byte can be negative.
    const auto byte = static_cast<unsigned char>(ch);
    if (std::isalnum(byte) || ch == '-' || ch == '.' || ch == '@' || ch == '_') out += ch;
  }
  return out;
}

}  // namespace

std::string ExtractEmailAddressFromKeyName(const std::string& keyName) {
  TRef<IEmailConfig> config = FrameworkConfig()->EmailConfig();
  std::string candidate;
  const std::size_t open = keyName.find('<');
  // The search starts behind the "<", so "a> <b" has no closing bracket and yields no candidate.
  const std::size_t close = open == std::string::npos ? std::string::npos : keyName.find('>', open + 1);
  if (close != std::string::npos) {
    candidate = keyName.substr(open + 1, close - open - 1);
  } else if (keyName.find(':') != std::string::npos) {
    for (char ch : keyName) candidate += (ch == ':' || ch == ' ') ? '.' : ch;
    candidate = MailboxCharacters(candidate + "@" + config->GetPKIMailDomain());
  }
  if (!candidate.empty() && IsPlausibleEmailAddress(candidate)) return candidate;

  std::string built;
  if (open != std::string::npos) {
    // "Ann <ann@x" becomes "Ann.ann_x"; its own "@" gives way to the one appended below.
    for (char ch : keyName) {
      if (ch == '@') built += '_';
      else if (ch == '<') built += '.';
      else if (ch != '>' && ch != ' ') built += ch;
    }
    built += "@" + config->GetClientMailDomain();
  } else {
    for (char ch : HL7RegistrarServices()->MyAssigningFacility()->GetNameSpaceID()) {
      if (ch != ' ') built += ch;
    }
    built += "@" + config->GetMailDomain();
  }
  return MailboxCharacters(built);
}

}  // namespace halyard
