// DNS messages as RFC 1035 lays them out: the big-endian reader and writer of fields and domain
// names, the header, and the resource records with their record data by type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// A DNS message, query or reply, is at most this long here (replies are cut to it).
inline constexpr std::size_t kDnsBufferSize = 4096;
// A name may take at most this many compression pointers; a reply needing more is malformed.
inline constexpr int kDnsMaxPointers = 16;

inline constexpr std::uint16_t kDnsTypeA = 1;
inline constexpr std::uint16_t kDnsTypeNS = 2;
inline constexpr std::uint16_t kDnsTypeCNAME = 5;
inline constexpr std::uint16_t kDnsTypeSOA = 6;
inline constexpr std::uint16_t kDnsTypePTR = 12;
inline constexpr std::uint16_t kDnsTypeHINFO = 13;
inline constexpr std::uint16_t kDnsTypeMX = 15;

// The flag fields of a header, one byte each.
struct TQueryHeaderFlags {
  std::uint8_t aa = 0;
  std::uint8_t opcode = 0;
  std::uint8_t qr = 0;
  std::uint8_t ra = 0;
  std::uint8_t rcode = 0;
  std::uint8_t rd = 0;
  std::uint8_t tc = 0;
};

struct TQueryHeader {
  std::uint16_t id = 0;
  TQueryHeaderFlags flags;
  std::uint16_t qdcount = 0;
  std::uint16_t ancount = 0;
  std::uint16_t nscount = 0;
  std::uint16_t arcount = 0;
};

// Reads fields of a received message from a running offset. Sequential reads stop at the limit
// (the end of the message, or of the record data being read); compression pointers may point
// anywhere before the end of the message. A read that does not fit gives 0 or what was read so
// far, moves the offset to the limit and marks the reader bad, so that no later read succeeds.
class TSerializer {
 public:
  TSerializer(const std::uint8_t* data, std::size_t size);

  std::size_t Offset() const { return FOffset; }
  std::size_t Size() const { return FSize; }
  bool Bad() const { return FBad; }
  // Sequential reads end at `limit` (at most the message size) from now on.
  void SetLimit(std::size_t limit);
  std::size_t Limit() const { return FLimit; }
  void Skip(std::size_t count);

  std::uint8_t GetByte();
  std::uint16_t GetWord();
  std::uint32_t GetDWord();
  TQueryHeaderFlags GetFlags();
  // A domain name, labels joined by "."; compressed names follow at most kDnsMaxPointers
  // pointers. The offset ends after the zero byte or after the first pointer.
  std::string GetQName();
  // A character string: a length byte and that many bytes.
  std::string GetCharName();

 private:
  void Fail();

  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FLimit;
  std::size_t FOffset = 0;
  bool FBad = false;
};

// Writes a query into a buffer of kDnsBufferSize bytes; a write that does not fit writes nothing
// and marks the writer bad.
class TDnsWriter {
 public:
  explicit TDnsWriter(std::vector<std::uint8_t>& buffer) : FBuffer(buffer) {}
  std::size_t Offset() const { return FOffset; }
  bool Bad() const { return FBad; }
  void SetWord(std::uint16_t value);
  void SetFlags(const TQueryHeaderFlags& flags);
  // The labels of `name` (split at "."), each a length byte and its bytes, then a zero byte. One
  // trailing "." is allowed; an empty label elsewhere or one longer than 63 bytes, or a name over
  // 255 bytes on the wire, marks the writer bad.
  void SetQName(std::string_view name);

 private:
  bool Fits(std::size_t count);

  std::vector<std::uint8_t>& FBuffer;
  std::size_t FOffset = 0;
  bool FBad = false;
};

// ---------------------------------------------------------------------------------------------
// Record data
// ---------------------------------------------------------------------------------------------

// The record data of a type this client does not read.
class TDnsRdata {
 public:
  virtual ~TDnsRdata() = default;
  // Reads the fields from the reader's offset, the start of the record data.
  virtual void Read(TSerializer& /*reader*/) {}
};

class TDnsRdataA : public TDnsRdata {
 public:
  void Read(TSerializer& reader) override;
  std::string IPAddress;  // the four bytes as decimal numbers joined by "."
};

class TDnsRdataNS : public TDnsRdata {
 public:
  void Read(TSerializer& reader) override { NSname = reader.GetQName(); }
  std::string NSname;
};

class TDnsRdataCNAME : public TDnsRdata {
 public:
  void Read(TSerializer& reader) override { Cname = reader.GetQName(); }
  std::string Cname;
};

class TDnsRdataSOA : public TDnsRdata {
 public:
  void Read(TSerializer& reader) override;
  std::string MName;
  std::string RName;
  std::uint32_t Serial = 0;
  std::uint32_t Refresh = 0;
  std::uint32_t Retry = 0;
  std::uint32_t Expire = 0;
  std::uint32_t Minimum = 0;
};

class TDnsRdataPTR : public TDnsRdata {
 public:
  void Read(TSerializer& reader) override { PtrName = reader.GetQName(); }
  std::string PtrName;
};

class TDnsRdataHINFO : public TDnsRdata {
 public:
  void Read(TSerializer& reader) override;
  std::string CPU;
  std::string OS;
};

class TDnsRdataMX : public TDnsRdata {
 public:
  void Read(TSerializer& reader) override;
  std::uint16_t Preference = 0;
  std::string ExchangeServer;
};

// One resource record with the record data of its type.
class TDnsRR {
 public:
  std::string rr_name;
  std::uint16_t rr_type = 0;
  std::uint16_t rr_class = 0;
  std::uint32_t rr_ttl = 0;
  std::uint16_t rr_rdlength = 0;
  std::unique_ptr<TDnsRdata> rr_rdata;

  const std::string& Name() const { return rr_name; }
  std::uint16_t Typ() const { return rr_type; }
  std::uint32_t TTL() const { return rr_ttl; }
  const TDnsRdata* Data() const { return rr_rdata.get(); }
};

using TDnsRRList = std::vector<std::unique_ptr<TDnsRR>>;

// The record data object for a record type.
std::unique_ptr<TDnsRdata> MakeDnsRdata(std::uint16_t type);

// Reads a reply: the header into `header`, the question section (QDCOUNT names with type and
// class), then the answer, authority and additional records. Reading stops at the first record
// that does not fit the reply; the records read whole before it are returned. A reply of any
// shape gives a (possibly empty) list, never an error.
TDnsRRList ParseDnsReply(const std::uint8_t* data, std::size_t size, TQueryHeader& header);

}  // namespace halyard
