#include "wlt/wltURI.h"

#include "wlt/wltUtil.h"

namespace halyard {

void TwltURI::SetURI(const std::string& text) {
  FURI = text;
  FHost.clear();
  FPort.clear();
  ReParse(text);
  FDocument.clear();
  FBookMark.clear();
}

void TwltURI::ReParse(const std::string& text) {
  std::string rest = text;
  std::size_t letters = 0;
  while (letters < rest.size() &&
         ((rest[letters] >= 'A' && rest[letters] <= 'Z') ||
          (rest[letters] >= 'a' && rest[letters] <= 'z')))
    ++letters;
  if (letters < rest.size() && rest[letters] == ':') {
    FProtocol = AsciiLowerCase(rest.substr(0, letters));
    rest.erase(0, letters + 1);
  }
  if (rest.compare(0, 2, "//") != 0) {
    FPath = rest;
    return;
  }
  rest.erase(0, 2);
  std::string hostPart = wlt::FetchToken(rest, '/');
  FPath = "/" + rest;
  std::size_t colon = hostPart.find(':');
  if (colon == std::string::npos) {
    FHost = hostPart;
    FPort.clear();
    return;
  }
  FHost = hostPart.substr(0, colon);
  std::size_t port = colon;
  while (port < hostPart.size() && hostPart[port] == ':') ++port;
  FPort = hostPart.substr(port);
}

std::string URLServerPart(const std::string& url) {
  TwltURI uri(url);
  return uri.Protocol() + "://" + uri.Host() + ":" + uri.Port();
}

}  // namespace halyard
