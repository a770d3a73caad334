// A URL split into protocol, host, port and path, and the server part by which clients compare
// servers. Bracketed IPv6 hosts are not supported: they are split at their first colon.
#pragma once

#include <string>

namespace halyard {

class TwltURI {
 public:
  TwltURI() = default;
  explicit TwltURI(const std::string& text) { SetURI(text); }

  const std::string& URI() const { return FURI; }
  // Stores the text, empties Host, Port, Document and BookMark and parses the text.
  void SetURI(const std::string& text);
  // Parses `text` into the fields without clearing them first: the protocol stays when the text
  // has none, host and port stay when it has no "//" part.
  void ReParse(const std::string& text);

  const std::string& Protocol() const { return FProtocol; }
  const std::string& Host() const { return FHost; }
  // The port text as written; empty when absent.
  const std::string& Port() const { return FPort; }
  // Everything after the host (query and fragment included), starting with "/" after a "//" part.
  const std::string& Path() const { return FPath; }
  const std::string& Document() const { return FDocument; }
  const std::string& BookMark() const { return FBookMark; }

 private:
  std::string FURI;
  std::string FProtocol;
  std::string FHost;
  std::string FPort;
  std::string FPath;
  std::string FDocument;
  std::string FBookMark;
};

// Protocol + "://" + Host + ":" + Port of the URL; the ":" is written even without a port.
std::string URLServerPart(const std::string& url);

}  // namespace halyard
