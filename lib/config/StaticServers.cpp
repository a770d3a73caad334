// The hand-configured messaging servers in the key store.
#include "config/StaticServers.h"

#include <algorithm>

#include "core/CharClass.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"

namespace halyard {

// "  lab:2575 HTTP" gives host "lab" and port 2575: without the left trim the first blank would
// end the token at once. "lab" alone has no colon, so the whole token is the host and the port
// stays 0.
TStaticServerAddress ReadStaticServerValue(const std::string& value) {
  const std::string trimmed = TrimLeft(value);
  const std::string token = trimmed.substr(0, trimmed.find(' '));
  TStaticServerAddress address;
  const std::size_t colon = token.find(':');
  address.Host = token.substr(0, colon);
  if (colon == std::string::npos) return address;
  const std::string port = token.substr(colon + 1);
  int number = 0;
  // The digit test comes first so that a sign, as in "-5" or "+80", counts as no number whatever
  // the conversion accepts. Digits that fail to convert leave the port at 0 too.
  if (!port.empty() && std::all_of(port.begin(), port.end(), IsAsciiDigit) &&
      TryStrToInt(port, number))
    address.Port = number;
  return address;
}

bool StaticServerKindSpoken(const std::string& kind) {
  const std::string trimmed = Trim(kind);
  if (trimmed.empty()) return true;
  return std::any_of(std::begin(kStaticServerKinds), std::end(kStaticServerKinds),
                     [&](const char* spoken) { return SameText(trimmed, spoken); });
}

std::vector<TStaticServerEntry> ReadStaticServers(TKeyRoot root) {
  std::vector<TStaticServerEntry> entries;
  TKeyStore store(root);
  if (!store.KeyExists(kStaticServersKey)) return entries;
  for (const std::string& name : store.GetValueNames(kStaticServersKey)) {
    // Values of another type are passed over here and in WriteStaticServers, so they are neither
    // listed nor deleted.
    if (store.GetDataType(kStaticServersKey, name) != kdString) continue;
    const std::string value = store.ReadString(kStaticServersKey, name);
    const TStaticServerAddress address = ReadStaticServerValue(value);
    TStaticServerEntry entry;
    entry.Name = name;
    entry.Host = address.Host;
    entry.Port = address.Port;
    const std::string trimmed = TrimLeft(value);
    const std::size_t blank = trimmed.find(' ');
    // Assigned in both cases, because an entry starts out with the kind HTTP and a value without a
    // remark must read back as having none.
    entry.Kind = blank == std::string::npos ? std::string() : Trim(trimmed.substr(blank));
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string StaticServerValueText(const TStaticServerEntry& entry) {
  std::string text = entry.Host + ":" + std::to_string(entry.Port);
  if (!entry.Kind.empty()) text += " " + entry.Kind;
  return text;
}

void WriteStaticServers(TKeyRoot root, const std::vector<TStaticServerEntry>& entries) {
  TKeyStore store(root);
  for (const TStaticServerEntry& entry : entries)
    store.WriteString(kStaticServersKey, entry.Name, StaticServerValueText(entry));
  // With no entries the loop above writes nothing, so the key may still be absent.
  if (!store.KeyExists(kStaticServersKey)) return;
  for (const std::string& name : store.GetValueNames(kStaticServersKey)) {
    if (store.GetDataType(kStaticServersKey, name) != kdString) continue;
    // Names are matched without regard to case: an entry "LAB" keeps a stored "Lab", which an
    // exact comparison would delete.
    const bool kept = std::any_of(entries.begin(), entries.end(), [&](const TStaticServerEntry& e) {
      return SameText(e.Name, name);
    });
    if (!kept) store.DeleteValue(kStaticServersKey, name);
  }
}

}  // namespace halyard
