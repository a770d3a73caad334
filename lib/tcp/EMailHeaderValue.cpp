#include "tcp/EMailHeaderValue.h"

#include "core/SysUtils.h"
#include "tcp/TcpExceptions.h"

namespace halyard {

namespace {

constexpr const char* kInvalidHeaderValue = "Invalid e-mail header value: %s";

}  // namespace

bool IsSafeEMailHeaderValue(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string InvalidEMailHeaderText(std::string_view value) {
  std::string shown;
  for (char ch : value) {
    if (ch == '\r')
      shown += "\\r";
    else if (ch == '\n')
      shown += "\\n";
    else if (ch == '\0')
      shown += "\\0";
    else
      shown += ch;
  }
  return Format(kInvalidHeaderValue, {shown});
}

void CheckEMailHeaderValue(std::string_view value) {
  if (!IsSafeEMailHeaderValue(value)) throw EInvalidEMailHeader(InvalidEMailHeaderText(value));
}

}  // namespace halyard
