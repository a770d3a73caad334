// DNS replies of any shape (names, compression pointers, counts and record lengths), read as the
// MX resolver reads them: never a fault, names bounded by the pointer limit, and the address list
// made from the reply holds no empty, loopback or repeated address.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tcp/DnsMessage.h"
#include "tcp/DnsResolver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  size = std::min(size, kDnsBufferSize);
  TQueryHeader header;
  const TDnsRRList records = ParseDnsReply(data, size, header);
  const std::size_t counted =
      static_cast<std::size_t>(header.ancount) + header.nscount + header.arcount;
  if (records.size() > counted) __builtin_trap();
  for (const auto& record : records) {
    if (record->Data() == nullptr) __builtin_trap();
    if (record->Name().size() > (kDnsMaxPointers + 1) * size) __builtin_trap();
  }
  std::vector<std::string> entries = MXEntries(records, header.ancount);
  const std::string address = FirstIPv4Answer(records, header.ancount);
  for (std::string& entry : entries) {
    if (entry.size() < 7 || entry[6] != '=' ||
        !std::all_of(entry.begin(), entry.begin() + 6, [](char ch) { return ch >= '0' && ch <= '9'; }))
      __builtin_trap();
    entry = entry.substr(0, 7) + address;
  }
  const std::vector<std::string> addresses = OrderMXAddresses(entries);
  for (std::size_t index = 0; index < addresses.size(); ++index) {
    if (addresses[index].empty() || addresses[index].rfind("127.", 0) == 0) __builtin_trap();
    if (std::count(addresses.begin(), addresses.end(), addresses[index]) != 1) __builtin_trap();
  }
  return 0;
}
