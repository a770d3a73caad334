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
// A letter goes to the practice's messaging server over plain HTTP (its discovery, its ZDL
// request and the send road speak nothing else), which delivers it on to the addressee.
inline constexpr const char* kStaticServerKindHTTP = "HTTP";
// The kinds a server of the user's list may have: what the client really sends by.
inline constexpr const char* kStaticServerKinds[] = {kStaticServerKindHTTP};

// Whether the client can reach a server of `kind`: one of kStaticServerKinds (letter case
// ignored), or none given (a value without a remark, as the machine's list writes it).
bool StaticServerKindSpoken(const std::string& kind);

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
