// The machine's IPv4 address table as MIB-II's ipAddrTable (1.3.6.1.2.1.4.20) describes it, read
// from the interfaces (getifaddrs) through a replaceable row source, and the two checks built on
// it: is an address one of this machine's, and does it lie on one of this machine's subnets.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"

namespace halyard {

// An object identifier: a count of sub-identifiers and the array that holds them.
struct TAsnObjectIdentifier {
  std::uint32_t idLength = 0;
  const std::uint32_t* ids = nullptr;
};

// Makes object identifiers from text and owns their arrays for its own lifetime.
class TAsnObjMgr {
 public:
  // Sub-identifiers separated by commas ("1,3,6,1,2,1,4,20,1,1"): each is the run of digits after
  // its comma; where the run is empty, the single character there must be a digit, else
  // EConvertError "'<c>' is not a valid integer value" (so spaces are refused). A run too large
  // for a 32-bit signed integer raises the same error.
  TAsnObjectIdentifier GetOID(const std::string& text);

 private:
  std::deque<std::vector<std::uint32_t>> FAsnObjects;
};

// One row as the interfaces give it; addresses in network order, as inet_addr gives them.
struct TIpAddrRow {
  std::uint32_t Addr = 0;
  std::int32_t IfIndex = 0;
  std::uint32_t NetMask = 0;
  std::uint32_t BcastAddr = 0;
  std::uint32_t ReasmMaxSize = 0;
};

// Where the rows come from: the interfaces of the machine, or a table a test gives.
class IIpAddrRowSource : public virtual IInterface {
 public:
  virtual std::vector<TIpAddrRow> ReadRows() = 0;
};

// The IPv4 addresses of the machine's interfaces (getifaddrs), with the interface number, the net
// mask, the least significant bit of the broadcast address (1) and 65535 as reassembly size.
// Raises EOSError with the system's error when the interfaces cannot be read.
class TInetMib : public TebInterfacedObject, public virtual IIpAddrRowSource {
 public:
  std::vector<TIpAddrRow> ReadRows() override;
};

// One row of the table, as text.
struct TIpAddrEntry {
  std::string ipAdEntAddr;      // dotted
  std::int32_t ipAdEntIfIndex = 0;
  std::string ipAdEntNetMask;   // dotted
  std::string ipAdEntBcastAddr; // the dotted form of the column's integer ("1.0.0.0" for 1)
  std::uint16_t ipAdEntReasmMaxSize = 0;  // the column's integer cut to 16 bits
};

// The four bytes of `value` in memory order, in decimal, joined by ".".
std::string DottedForm(std::uint32_t value);

// The IP address table, read once when made and again by Refresh.
class TIpAddrTable {
 public:
  TIpAddrTable();
  void Refresh();
  int Count() const { return static_cast<int>(FEntryList.size()); }
  void SetIndex(int index) { FIndex = index; }
  int Index() const { return FIndex; }
  // The row at Index.
  const TIpAddrEntry& IpAddrEntry() const;

 private:
  std::vector<TIpAddrEntry> FEntryList;
  int FIndex = 0;
};

// The process-wide row source: made on first use (the interfaces) unless one was installed.
TRef<IIpAddrRowSource> GetInetMib();
// Installs `source` as the process-wide row source (null: the interfaces again on next use).
void SetInetMibRowSource(const TRef<IIpAddrRowSource>& source);
// Registers the shut-down procedure (priority 400, "ebInetMib1Init") that frees the row source;
// a second call does nothing until the framework's registrations are cleared (FinalizeFramework).
void RegisterInetMib();
void FreeInetMib();

// True when `address` (dotted text, read as inet_addr reads it) is one of the machine's
// addresses. Text inet_addr cannot read gives all ones, which no row has.
bool IsLocalIPAddress(const std::string& address);
// True when `address` lies on one of the machine's subnets. Text with ":" is read as IPv6
// (EwltException "conversion error in str_ip6" when it is none): an IPv4-mapped address goes on
// with its IPv4 address, ::1 and fe80::/10 are true, any other false. Rows whose address or net
// mask is 0 never match.
bool IsOnLocalSubnet(const std::string& address);

}  // namespace halyard
