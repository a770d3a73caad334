// The messaging servers configured by hand, each a value of one key-store key: the machine's
// list, which the administrator keeps, and the user's own, which the configuration editor keeps.
#pragma once

#include <string>
#include <vector>

#include "platform/KeyStore.h"

namespace halyard {

// Every value of this key is one server, "<host>:<port>" with anything after a blank ignored.
inline constexpr const char* kStaticServersKey = "SOFTWARE\\Quandrel\\Halyard\\StaticServers";
// The one kind the client reaches a messaging server by; written after the address as a remark.
inline constexpr const char* kStaticServerKindHTTP = "HTTP";

// The host and port of one static-server value: the first blank-separated token, the host up to
// its first ":", the port the rest as a decimal number (0 when it is no number or missing).
struct TStaticServerAddress {
  std::string Host;
  int Port = 0;
};
TStaticServerAddress ReadStaticServerValue(const std::string& value);

// One listed server: the value's name, its address and the remark after it (the kind).
struct TStaticServerEntry {
  std::string Name;
  std::string Host;
  int Port = 0;
  std::string Kind = kStaticServerKindHTTP;
  bool operator==(const TStaticServerEntry&) const = default;
};

// The text values of kStaticServersKey in `root`, in the store's order; none without the key.
std::vector<TStaticServerEntry> ReadStaticServers(TKeyRoot root);
// Makes `entries` the list of `root`: each is written first, then the values no entry names are
// deleted, so a failed write (EOSError) loses no server. Every other value of the key stays.
void WriteStaticServers(TKeyRoot root, const std::vector<TStaticServerEntry>& entries);
// "<host>:<port> <kind>" (no remark for an empty kind).
std::string StaticServerValueText(const TStaticServerEntry& entry);

}  // namespace halyard
