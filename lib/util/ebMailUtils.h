// Mail helpers: the RFC 822 date of mail headers, a plausibility check of e-mail addresses, and
// the resolution of a mail server's host name to an address.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/DateUtils.h"
#include "core/ebException.h"

namespace halyard {

// A host name that does not resolve to an IPv4 address; ErrorCode is the resolver's code.
class EHostResolveError : public EQDException {
 public:
  EHostResolveError(std::string message, int errorCode)
      : EQDException(std::move(message)), FErrorCode(errorCode) {}
  int ErrorCode() const { return FErrorCode; }
  std::unique_ptr<Exception> Clone() const override {
    return std::make_unique<EHostResolveError>(*this);
  }
  [[noreturn]] void Raise() const override { throw *this; }

 private:
  int FErrorCode;
};

// The current local time as "ddd, dd mmm yyyy hh:nn:ss +hhmm": Tue, 05 Mar 2024 14:07:09 +1000.
std::string RFC822DateTimeNow();
// The same for a given UTC instant: the local time then and the zone offset in force then, in
// hours and minutes (+0930 in Darwin, -0330 in Newfoundland).
std::string RFC822DateTime(TDateTime utcTime);
// The one formatter of mail and HTTP dates: "ddd, dd mmm yyyy hh:nn:ss " and `zone`, with the
// English day and month names whatever the format settings say ("GMT" for HTTP, "-0000" for a
// UTC mail date, "+1000" for a local one).
std::string MailDateText(TDateTime value, std::string_view zone);

// True when the text looks like an address: an "@" after the first character; only letters,
// digits, "&", "-", ".", "_", "~" and "@"; no "..", ".@" or "@."; not starting with "-" or "."
// nor ending with "." or a digit; and a domain part (at most its first 255 characters are looked
// at) longer than 3 characters with a "." after its first character.
bool IsPlausibleEmailAddress(std::string_view address);

// The first IPv4 address of a host name, as dotted text. Raises EHostResolveError
// "HostNameToAddr (<host name>)" when the name does not resolve.
std::string ResolveHostAddress(const std::string& hostName);

}  // namespace halyard
