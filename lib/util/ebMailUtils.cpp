// RFC 822 dates, address plausibility and host-name resolution for the mail senders.
#include "util/ebMailUtils.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdlib>

#include "core/CharClass.h"
#include "core/SysUtils.h"
#include "util/ebTimeZone.h"

namespace halyard {

namespace {

constexpr const char* kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kHostNameToAddrError = "HostNameToAddr (%s)";
constexpr std::size_t kMaxDomainLength = 255;
constexpr std::size_t kMinDomainLength = 4;

bool IsAddressCharacter(char ch) {
  return IsAsciiAlnum(ch) || ch == '&' || ch == '-' || ch == '.' || ch == '_' ||
         ch == '~' || ch == '@';
}

// "+hhmm" or "-hhmm" for an offset east of UTC in seconds.
std::string ZoneText(int offsetSeconds) {
  int minutes = std::abs(offsetSeconds) / SecsPerMin;
  return Format("%s%.2d%.2d",
                {offsetSeconds < 0 ? "-" : "+", minutes / MinsPerHour, minutes % MinsPerHour});
}

}  // namespace

std::string MailDateText(TDateTime value, std::string_view zone) {
  int year, month, day, hour, minute, second, milliSecond;
  DecodeDateTime(value, year, month, day, hour, minute, second, milliSecond);
  // Decoding rounds to the millisecond, so the day name comes from the decoded date.
  TDateTime date = 0;
  int weekDay = TryEncodeDate(year, month, day, date) ? DayOfWeek(date) : 1;
  int monthIndex = (month >= 1 && month <= 12) ? month - 1 : 0;
  return Format("%s, %.2d %s %.4d %.2d:%.2d:%.2d ",
                {kDayNames[weekDay - 1], day, kMonthNames[monthIndex], year, hour, minute,
                 second}) +
         std::string(zone);
}

std::string RFC822DateTime(TDateTime utcTime) {
  int offset = UTCOffsetAt(utcTime);
  return MailDateText(IncSecond(utcTime, offset), ZoneText(offset));
}

std::string RFC822DateTimeNow() {
  return RFC822DateTime(NowUTC());
}

bool IsPlausibleEmailAddress(std::string_view address) {
  std::size_t at = address.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  for (char ch : address)
    if (!IsAddressCharacter(ch)) return false;
  if (address.find("..") != std::string_view::npos ||
      address.find(".@") != std::string_view::npos || address.find("@.") != std::string_view::npos)
    return false;
  char last = address.back();
  if (last == '.' || IsAsciiDigit(last)) return false;
  if (address.front() == '-' || address.front() == '.') return false;
  std::string_view domain = address.substr(at + 1, kMaxDomainLength);
  return domain.size() >= kMinDomainLength && domain.find('.', 1) != std::string_view::npos;
}

std::string ResolveHostAddress(const std::string& hostName) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int status = getaddrinfo(hostName.c_str(), nullptr, &hints, &found);
  if (status != 0 || found == nullptr)
    throw EHostResolveError(Format(kHostNameToAddrError, {hostName}), status);
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, &freeaddrinfo);
  char text[INET_ADDRSTRLEN] = {};
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
  return text;
}

}  // namespace halyard
