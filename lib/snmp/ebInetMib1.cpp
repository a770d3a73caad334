/*
 * Reads the IPv4 rows of the machine's interfaces, turns them into text entries and answers
 * address questions from them. Each check builds a fresh TIpAddrTable, whose Refresh asks the
 * process-wide row source for rows and keeps them as dotted text; the checks then turn that text
 * back into numbers to compare. The source is created on demand under a lock, can be replaced, and
 * is dropped at framework shut-down once RegisterInetMib has run. All numeric comparisons are made
 * in network byte order.
 */
#include "snmp/ebInetMib1.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/Exception.h"
#include "core/LibraryRegistration.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebKernelObjects.h"
#include "wlt/wltSockAddr.h"

namespace halyard {

namespace {

constexpr const char* kUnitName = "ebInetMib1Init";
constexpr std::int32_t kInetMibPriority = 400;
// The least significant bit of the broadcast address, as ipAdEntBcastAddr gives it.
constexpr std::uint32_t kBroadcastBit = 1;
constexpr std::uint32_t kReasmMaxSize = 65535;

// Guards the GInetMib reference only. Rows are read after the lock is released, so a slow read
// holds nobody up.
std::mutex GInetMibLock;
TRef<IIpAddrRowSource> GInetMib;

std::uint32_t SockAddrIPv4(const sockaddr* address) {
  // A null address or another family gives 0. An interface without a net mask therefore gets mask
  // 0, which IsOnLocalSubnet passes over.
  if (!address || address->sa_family != AF_INET) return 0;
  std::uint32_t value;
  std::memcpy(&value, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, sizeof value);
  return value;
}

std::uint32_t InetAddr(const std::string& text) { return inet_addr(text.c_str()); }

}  // namespace

TAsnObjectIdentifier TAsnObjMgr::GetOID(const std::string& text) {
  std::vector<std::uint32_t> ids;
  std::size_t start = 0;
  while (true) {
    std::size_t end = start;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // An empty run reads the one character there, which is then no digit: the conversion
    // error, as for a run beyond the integer's range.
    const std::string_view run = end > start ? std::string_view(text).substr(start, end - start)
                                             : std::string_view(text).substr(start, 1);
    const int value = StrToInt(run);
    ids.push_back(static_cast<std::uint32_t>(value));
    const std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Kept only when all of the text converted. A deque leaves its existing elements in place on
  // push_back, so the `ids` pointers handed out by earlier calls stay valid; a vector of vectors
  // could move them.
  FAsnObjects.push_back(std::move(ids));
  const std::vector<std::uint32_t>& kept = FAsnObjects.back();
  return {static_cast<std::uint32_t>(kept.size()), kept.data()};
}

std::vector<TIpAddrRow> TInetMib::ReadRows() {
  ifaddrs* list = nullptr;
  // On failure there is no list yet, so nothing has to be freed before raising.
  if (getifaddrs(&list) != 0) RaiseOSError(static_cast<std::uint32_t>(errno));
  std::vector<TIpAddrRow> rows;
  for (const ifaddrs* item = list; item; item = item->ifa_next) {
    // Interfaces without an address have a null ifa_addr. The list has one item for each address,
    // so an interface with two IPv4 addresses gives two rows with the same IfIndex.
    if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET) continue;
    TIpAddrRow row;
    row.Addr = SockAddrIPv4(item->ifa_addr);
    row.IfIndex = static_cast<std::int32_t>(if_nametoindex(item->ifa_name));
    row.NetMask = SockAddrIPv4(item->ifa_netmask);
    row.BcastAddr = kBroadcastBit;
    row.ReasmMaxSize = kReasmMaxSize;
    rows.push_back(row);
  }
  freeifaddrs(list);
  return rows;
}

std::string DottedForm(std::uint32_t value) {
  unsigned char bytes[4];
  std::memcpy(bytes, &value, sizeof bytes);
  return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
         std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
}

TIpAddrTable::TIpAddrTable() { Refresh(); }

void TIpAddrTable::Refresh() {
  // Emptied before the read: if ReadRows raises, the table is left empty and does not show old
  // rows. FIndex is not reset, so callers set it again after a refresh.
  FEntryList.clear();
  for (const TIpAddrRow& row : GetInetMib()->ReadRows()) {
    TIpAddrEntry entry;
    entry.ipAdEntAddr = DottedForm(row.Addr);
    entry.ipAdEntIfIndex = row.IfIndex;
    entry.ipAdEntNetMask = DottedForm(row.NetMask);
    entry.ipAdEntBcastAddr = DottedForm(row.BcastAddr);
    entry.ipAdEntReasmMaxSize = static_cast<std::uint16_t>(row.ReasmMaxSize);
    FEntryList.push_back(std::move(entry));
  }
}

const TIpAddrEntry& TIpAddrTable::IpAddrEntry() const {
  HALYARD_ASSERT(FIndex >= 0 && FIndex < Count(), "IP address table index out of range");
  return FEntryList[static_cast<std::size_t>(FIndex)];
}

// The caller gets its own reference, so a source replaced meanwhile lives until that caller is
// done with it.
TRef<IIpAddrRowSource> GetInetMib() {
  std::lock_guard<std::mutex> lock(GInetMibLock);
  if (!GInetMib) GInetMib = MakeRef<TInetMib>();
  return GInetMib;
}

void SetInetMibRowSource(const TRef<IIpAddrRowSource>& source) {
  // Declared before the lock so that it is destroyed after it: a source whose destructor came back
  // to these functions would otherwise block on the mutex, which is not recursive.
  TRef<IIpAddrRowSource> previous;
  std::lock_guard<std::mutex> lock(GInetMibLock);
  previous = std::move(GInetMib);  // released after the lock
  GInetMib = source;
}

void FreeInetMib() { SetInetMibRowSource(nullptr); }

void RegisterInetMib() {
  // Once per registration round: a framework that was finalised needs the procedure again.
  static TLibraryRegistration registration;
  // No start-up procedure is given, since GetInetMib makes the source when it is first needed.
  registration.Register([] {
    try {
      FrameworkReg().RegisterStartupShutDownProcedure(kInetMibPriority, kUnitName, nullptr,
                                                      [] { FreeInetMib(); });
    } catch (const EFrameworkAlreadyRunning&) {
      // Registered after start-up: the source lives to the process's end.
    }
  });
}

bool IsLocalIPAddress(const std::string& address) {
  const std::uint32_t wanted = InetAddr(address);
  TIpAddrTable table;
  for (int i = 0; i < table.Count(); ++i) {
    table.SetIndex(i);
    if (InetAddr(table.IpAddrEntry().ipAdEntAddr) == wanted) return true;
  }
  return false;
}

bool IsOnLocalSubnet(const std::string& address) {
  std::uint32_t wanted = 0;
  if (address.find(':') == std::string::npos) {
    wanted = InetAddr(address);
  } else {
    const TIPv6Address ipv6 = str_ip6(address);
    std::uint32_t mapped = 0;
    if (!IsIPv4MappedIPv6(ipv6, mapped)) return IsIPv6Loopback(ipv6) || IsIPv6LinkLocal(ipv6);
    // The row values are in network order, so the mapped address is brought into it before
    // masking.
    wanted = htonl(mapped);
  }
  TIpAddrTable table;
  for (int i = 0; i < table.Count(); ++i) {
    table.SetIndex(i);
    const std::uint32_t rowAddress = InetAddr(table.IpAddrEntry().ipAdEntAddr);
    // A mask with all 32 bits set reads as the same all-ones value inet_addr uses for unreadable
    // text; here it is simply the right mask and demands an exact match.
    const std::uint32_t mask = InetAddr(table.IpAddrEntry().ipAdEntNetMask);
    if (rowAddress == 0 || mask == 0) continue;
    // With a 24-bit mask, two addresses that differ only in their last byte become equal here.
    if ((rowAddress & mask) == (wanted & mask)) return true;
  }
  return false;
}

}  // namespace halyard
