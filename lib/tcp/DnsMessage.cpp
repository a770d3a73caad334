/*
 * Reads DNS replies and writes the header flags, words and names of DNS messages, with every
 * number in network byte order. TSerializer walks the received bytes up to a movable limit, and
 * TDnsWriter fills a buffer of bounded size. Both keep a sticky failure flag instead of throwing,
 * so a run of calls can be made first and the flag tested once at its end. ParseDnsReply drives
 * the reading: it takes the header, skips the questions, then has MakeDnsRdata choose the object
 * that reads each record's data.
 */
#include "tcp/DnsMessage.h"

#include <algorithm>

namespace halyard {

namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kMaxLabel = 63;
constexpr std::size_t kMaxWireName = 255;
// The two top bits of a length byte: 00 a label, 11 a compression pointer, others reserved.
constexpr std::uint8_t kPointerBits = 0xC0;

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSerializer
// ---------------------------------------------------------------------------------------------

TSerializer::TSerializer(const std::uint8_t* data, std::size_t size)
    : FData(data), FSize(size), FLimit(size) {}

// The limit can be widened again as well as narrowed, but never past the end of the data.
void TSerializer::SetLimit(std::size_t limit) {
  FLimit = std::min(limit, FSize);
}

void TSerializer::Fail() {
  FBad = true;
  // Nothing is left before the limit after a failure, and the offset never moves backwards.
  FOffset = std::max(FOffset, FLimit);
}

void TSerializer::Skip(std::size_t count) {
  // Comparing with the bytes left avoids a sum that could overflow. The min covers a limit set
  // behind the offset, where the plain subtraction would wrap to a huge count.
  if (FBad || count > FLimit - std::min(FOffset, FLimit)) {
    Fail();
    return;
  }
  FOffset += count;
}

std::uint8_t TSerializer::GetByte() {
  if (FBad || FOffset >= FLimit) {
    Fail();
    return 0;
  }
  return FData[FOffset++];
}

std::uint16_t TSerializer::GetWord() {
  if (FBad || FLimit - std::min(FOffset, FLimit) < 2) {
    Fail();
    return 0;
  }
  // High byte first: 0x01 0x2C gives 300.
  const std::uint16_t value = static_cast<std::uint16_t>(FData[FOffset] << 8 | FData[FOffset + 1]);
  FOffset += 2;
  return value;
}

std::uint32_t TSerializer::GetDWord() {
  // Two statements fix the order of the reads; within one expression the compiler could read the
  // low half first.
  const std::uint32_t high = GetWord();
  const std::uint32_t low = GetWord();
  return FBad ? 0 : high << 16 | low;
}

TQueryHeaderFlags TSerializer::GetFlags() {
  TQueryHeaderFlags flags;
  const std::uint8_t first = GetByte();
  const std::uint8_t second = GetByte();
  if (FBad) return flags;
  // For example, the bytes 0x81 0x83 give qr, rd and ra set, opcode 0 and rcode 3.
  flags.qr = (first & 0x80) != 0;
  flags.opcode = (first >> 3) & 0x0F;
  flags.aa = (first & 0x04) != 0;
  flags.tc = (first & 0x02) != 0;
  flags.rd = (first & 0x01) != 0;
  flags.ra = (second & 0x80) != 0;
  flags.rcode = second & 0x0F;
  return flags;
}

// Joins the labels with dots, without a closing one; the root name gives an empty string. A
// failure returns the labels gathered so far, so the result counts only while Bad() is false.
std::string TSerializer::GetQName() {
  std::string name;
  if (FBad) return name;
  std::size_t position = FOffset;
  // Before the first pointer the name is part of the running read and ends at the limit; after
  // it, it may lie anywhere in the message.
  std::size_t bound = FLimit;
  bool jumped = false;
  int pointers = 0;
  for (;;) {
    if (position >= bound) {
      Fail();
      return name;
    }
    const std::uint8_t length = FData[position];
    if ((length & kPointerBits) == kPointerBits) {
      // A pointer may aim at any place, itself included, so this count is what ends a circle of
      // pointers.
      if (position + 1 >= bound || ++pointers > kDnsMaxPointers) {
        Fail();
        return name;
      }
      // The low 14 bits are an offset from the start of the message: 0xC0 0x0C points to 12, the
      // first byte after the header.
      const std::size_t target = static_cast<std::size_t>(length & 0x3F) << 8 | FData[position + 1];
      // Reading resumes behind the first pointer; later jumps must not move that place.
      if (!jumped) FOffset = position + 2;
      jumped = true;
      bound = FSize;
      position = target;
      continue;
    }
    if ((length & kPointerBits) != 0) {  // reserved label types
      Fail();
      return name;
    }
    if (length == 0) {
      if (!jumped) FOffset = position + 1;
      return name;
    }
    // position is below bound here, so the subtraction cannot wrap.
    if (length > bound - position - 1) {
      Fail();
      return name;
    }
    if (!name.empty()) name += '.';
    name.append(reinterpret_cast<const char*>(FData + position + 1), length);
    position += 1 + length;
  }
}

std::string TSerializer::GetCharName() {
  const std::uint8_t length = GetByte();
  if (FBad || length > FLimit - FOffset) {
    Fail();
    return std::string();
  }
  std::string text(reinterpret_cast<const char*>(FData + FOffset), length);
  FOffset += length;
  return text;
}

// ---------------------------------------------------------------------------------------------
// TDnsWriter
// ---------------------------------------------------------------------------------------------

bool TDnsWriter::Fits(std::size_t count) {
  // One refused write refuses all later ones, even those that would fit, so no message continues
  // after a gap.
  if (FBad || FOffset + count > kDnsBufferSize) {
    FBad = true;
    return false;
  }
  // The first write sizes the buffer in full, so FOffset, not the buffer's size, tells how much
  // has been written.
  if (FBuffer.size() < FOffset + count) FBuffer.resize(kDnsBufferSize);
  return true;
}

void TDnsWriter::SetWord(std::uint16_t value) {
  if (!Fits(2)) return;
  FBuffer[FOffset] = static_cast<std::uint8_t>(value >> 8);
  FBuffer[FOffset + 1] = static_cast<std::uint8_t>(value);
  FOffset += 2;
}

void TDnsWriter::SetFlags(const TQueryHeaderFlags& flags) {
  if (!Fits(2)) return;
  // The masks keep an opcode or rcode above 15 from spilling into the neighbouring flag bits.
  FBuffer[FOffset] = static_cast<std::uint8_t>((flags.qr ? 0x80 : 0) | (flags.opcode & 0x0F) << 3 |
                                               (flags.aa ? 0x04 : 0) | (flags.tc ? 0x02 : 0) |
                                               (flags.rd ? 0x01 : 0));
  FBuffer[FOffset + 1] = static_cast<std::uint8_t>((flags.ra ? 0x80 : 0) | (flags.rcode & 0x0F));
  FOffset += 2;
}

// Checks the whole name before writing any of it, so a refused name leaves no partial labels
// behind. One closing dot is dropped; an empty name or "." is written as the single zero byte of
// the root.
void TDnsWriter::SetQName(std::string_view name) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  std::vector<std::string_view> labels;
  std::size_t wire = 1;
  while (!name.empty()) {
    const std::size_t dot = name.find('.');
    const std::string_view label = name.substr(0, dot);
    // The last test catches a dot still at the end, as in "a..": the remainder after it would be
    // empty and the loop would end as if the name were complete.
    if (label.empty() || label.size() > kMaxLabel || dot == name.size() - 1) {
      FBad = true;
      return;
    }
    labels.push_back(label);
    wire += 1 + label.size();
    name = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  }
  if (wire > kMaxWireName || !Fits(wire)) {
    FBad = true;
    return;
  }
  // Fits has already covered all the bytes, the closing zero included, so these writes need no
  // test of their own.
  for (std::string_view label : labels) {
    FBuffer[FOffset++] = static_cast<std::uint8_t>(label.size());
    std::copy(label.begin(), label.end(), FBuffer.begin() + static_cast<std::ptrdiff_t>(FOffset));
    FOffset += label.size();
  }
  FBuffer[FOffset++] = 0;
}

// ---------------------------------------------------------------------------------------------
// Record data
// ---------------------------------------------------------------------------------------------

void TDnsRdataA::Read(TSerializer& reader) {
  std::string text;
  for (int index = 0; index < 4; ++index) {
    if (index > 0) text += '.';
    text += std::to_string(reader.GetByte());
  }
  // A cut-off address leaves IPAddress unchanged rather than filled with zeros from failed reads.
  if (!reader.Bad()) IPAddress = text;
}

// The reads must keep the order of the fields on the wire. None is tested here, because
// ParseDnsReply drops the record when the reader has failed.
void TDnsRdataSOA::Read(TSerializer& reader) {
  MName = reader.GetQName();
  RName = reader.GetQName();
  Serial = reader.GetDWord();
  Refresh = reader.GetDWord();
  Retry = reader.GetDWord();
  Expire = reader.GetDWord();
  Minimum = reader.GetDWord();
}

void TDnsRdataHINFO::Read(TSerializer& reader) {
  CPU = reader.GetCharName();
  OS = reader.GetCharName();
}

void TDnsRdataMX::Read(TSerializer& reader) {
  Preference = reader.GetWord();
  ExchangeServer = reader.GetQName();
}

std::unique_ptr<TDnsRdata> MakeDnsRdata(std::uint16_t type) {
  switch (type) {
    case kDnsTypeA:
      return std::make_unique<TDnsRdataA>();
    case kDnsTypeNS:
      return std::make_unique<TDnsRdataNS>();
    case kDnsTypeCNAME:
      return std::make_unique<TDnsRdataCNAME>();
    case kDnsTypeSOA:
      return std::make_unique<TDnsRdataSOA>();
    case kDnsTypePTR:
      return std::make_unique<TDnsRdataPTR>();
    case kDnsTypeHINFO:
      return std::make_unique<TDnsRdataHINFO>();
    case kDnsTypeMX:
      return std::make_unique<TDnsRdataMX>();
    default:
      // Other types get the base object, so the caller always has one to call Read on.
      return std::make_unique<TDnsRdata>();
  }
}

// ---------------------------------------------------------------------------------------------
// Replies
// ---------------------------------------------------------------------------------------------

TDnsRRList ParseDnsReply(const std::uint8_t* data, std::size_t size, TQueryHeader& header) {
  header = TQueryHeader();
  TDnsRRList records;
  // Too short for a header: the caller gets a default header and no records.
  if (size < kHeaderSize) return records;
  TSerializer reader(data, size);
  header.id = reader.GetWord();
  header.flags = reader.GetFlags();
  header.qdcount = reader.GetWord();
  header.ancount = reader.GetWord();
  header.nscount = reader.GetWord();
  header.arcount = reader.GetWord();
  // Testing Bad() ends the loop at the first failed read, however many questions the header
  // claims.
  for (int question = 0; question < header.qdcount && !reader.Bad(); ++question) {
    reader.GetQName();
    reader.Skip(4);  // QTYPE, QCLASS
  }
  // Answer, authority and additional records go into one list in message order, with no mark of
  // their section. The sum is at most 3 * 65535, which fits an int.
  const int count = header.ancount + header.nscount + header.arcount;
  for (int index = 0; index < count && !reader.Bad(); ++index) {
    auto record = std::make_unique<TDnsRR>();
    record->rr_name = reader.GetQName();
    record->rr_type = reader.GetWord();
    record->rr_class = reader.GetWord();
    record->rr_ttl = reader.GetDWord();
    record->rr_rdlength = reader.GetWord();
    // Stopping here keeps the records already completed, so a cut-off reply still yields its
    // intact ones.
    if (reader.Bad() || record->rr_rdlength > size - reader.Offset()) break;
    const std::size_t end = reader.Offset() + record->rr_rdlength;
    record->rr_rdata = MakeDnsRdata(record->rr_type);
    // Confines the data's reads to its declared length; only the targets of name pointers may lie
    // outside.
    reader.SetLimit(end);
    record->rr_rdata->Read(reader);
    if (reader.Bad()) break;
    // The limit goes back to the whole message before the next record is read. The skip then
    // passes over data left unread, so the next record starts at its declared place; the offset
    // cannot have passed end under the narrower limit.
    reader.SetLimit(size);
    reader.Skip(end - reader.Offset());
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace halyard
