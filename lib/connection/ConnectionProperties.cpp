/*
 * Gathers the header values of one exchange and turns the request ones into named values for a
 * transport's header list. Callers fill the fields through the setters; WriteValuesToList then
 * leaves out what is empty and adds credentials only when basic authentication is on.
 */
#include "connection/ConnectionProperties.h"

#include "wlt/wltAuthentication.h"

namespace halyard {

namespace {

// The raw lines travel inside this header's value: "nothing", then one header line each.
constexpr const char* kRawHeadersCarrier = "Dummy-Header";
constexpr const char* kRawHeadersFirstLine = "nothing\r\n";

void SetIfNotEmpty(TStringList& list, const char* name, const std::string& value) {
  if (!value.empty()) list.SetValue(name, value);
}

}  // namespace

TConnectionProperties::TConnectionProperties() {
  // With the colon as separator, a line "X-Id:7" has the name "X-Id" and the value "7".
  FRawHeadersList.SetNameValueSeparator(':');
}

TConnectionProperties::~TConnectionProperties() = default;

std::string TConnectionProperties::ContentTypeMediaType() {
  // "text/xml; charset=utf-8" gives "text/xml"; without a semicolon find returns npos and substr
  // keeps everything.
  return FContentType.substr(0, FContentType.find(';'));
}

void TConnectionProperties::SetRawHeadersList(const TStringList& value) {
  FRawHeadersList.Clear();
  // Copying only the lines leaves this list's own colon separator in place.
  for (const std::string& line : value) FRawHeadersList.Add(line);
}

void TConnectionProperties::WriteValuesToList(TStringList& list) {
  // The accepted media types go out as "Accept-Types", which the messaging servers read.
  SetIfNotEmpty(list, "Accept-Types", FAccept);
  SetIfNotEmpty(list, "Accept-Charset", FAcceptCharset);
  SetIfNotEmpty(list, "Accept-Encoding", FAcceptEncoding);
  SetIfNotEmpty(list, "Content-Encoding", FContentEncoding);
  SetIfNotEmpty(list, "Content-Type", FContentType);
  std::string raw = RawHeaders();
  if (!raw.empty()) list.SetValue(kRawHeadersCarrier, kRawHeadersFirstLine + raw);
  if (FBasicAuthentication) {
    TwltBasicAuthentication basic;
    basic.SetUsername(FUsername);
    basic.SetPassword(FPassword);
    SetIfNotEmpty(list, "Authorization", basic.Authentication());
  }
}

}  // namespace halyard
