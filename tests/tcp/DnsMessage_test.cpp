// The DNS message reader and writer: the query's exact bytes, names refused before they could
// corrupt it, compressed names, question sections of any length, and replies of any shape read
// without a fault.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/TestHelpers.h"
#include "tcp/DnsMessage.h"
#include "tcp/DnsResolver.h"
#include "tcp/TcpExceptions.h"

namespace halyard {
namespace {

// Takes QuerySize() bytes, the length of the message itself, rather than relying on the size of
// the buffer.
std::string Bytes(const TDnsQuery& query) {
  return std::string(reinterpret_cast<const char*>(query.QueryBuffer().data()), query.QuerySize());
}

TDnsRRList Parse(const std::string& reply, TQueryHeader& header) {
  return ParseDnsReply(reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size(), header);
}

// A reply header: ID 0x1234, QR RD RA, then the four counts.
std::string Header(int qd, int an, int ns = 0, int ar = 0) {
  std::string out("\x12\x34\x81\x80", 4);
  // Each count takes 16 bits with the high byte first, so 65535 goes out as FF FF. Four counts
  // after the four bytes above make the 12-byte header on which the offsets in these tests rest.
  for (int count : {qd, an, ns, ar}) {
    out += static_cast<char>(count >> 8);
    out += static_cast<char>(count & 0xFF);
  }
  return out;
}

// The length is given because the text holds zero bytes, and the literal is split because "\x07e"
// would be read as one longer hex escape. The name starts at offset 12, hence the pointer C0 0C in
// the records, and the 17 bytes end at 29 (0x1D), where the first record of a one-question reply
// begins.
const std::string kQuestion("\x07" "example" "\x03" "org" "\x00" "\x00\x0F\x00\x01", 17);

// An MX record: owner, type 15, class 1, TTL, RDLENGTH, preference, exchange.
std::string MXRecord(const std::string& owner, int preference, const std::string& exchange) {
  std::string data;
  data += static_cast<char>(preference >> 8);
  data += static_cast<char>(preference & 0xFF);
  data += exchange;
  std::string out = owner + std::string("\x00\x0F\x00\x01\x00\x00\x0E\x10", 8);
  // RDLENGTH is worked out from the data: two bytes of preference and a six-byte exchange such as
  // "mx1" plus a pointer give 8.
  out += static_cast<char>(data.size() >> 8);
  out += static_cast<char>(data.size() & 0xFF);
  return out + data;
}

std::string ARecord(const std::string& owner, const std::string& address4) {
  // RDLENGTH is fixed at 4, so address4 must be the four raw bytes of the address, not its dotted
  // text.
  return owner + std::string("\x00\x01\x00\x01\x00\x00\x0E\x10\x00\x04", 10) + address4;
}

TEST(DnsQueryTest, WritesOneRecursiveQuestionOfClassIN) {
  TDnsQuery query("mx.Example.org", kDnsTypeMX);
  const std::string bytes = Bytes(query);
  // A 12-byte header, 16 bytes of name (3 for mx, 8 for Example, 4 for org, 1 for the root) and 4
  // for type and class.
  ASSERT_EQ(bytes.size(), 12u + 16u + 4u);
  // The comparison starts at byte 2 because the ID differs from query to query. The capital E must
  // survive, as the name is written with the case it was given.
  EXPECT_EQ(bytes.substr(2), std::string("\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00"
                                         "\x02mx\x07" "Example\x03org\x00\x00\x0F\x00\x01",
                                         30));
  EXPECT_EQ((static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1])),
            query.Id());
}

TEST(DnsQueryTest, IdsComeFromTheWholeRangeUnpredictably) {
  std::set<std::uint16_t> seen;
  for (int round = 0; round < 200; ++round) {
    const std::uint16_t id = NewDnsQueryId();
    EXPECT_GE(id, 255);
    EXPECT_LE(id, 61694);
    seen.insert(id);
  }
  // The bounds above leave 61440 possible values, so 200 random draws are expected to hold less
  // than one repeat, and 150 leaves ample room for chance.
  EXPECT_GT(seen.size(), 150u);  // a clock-seeded generator repeats within one tick
}

TEST(DnsQueryTest, RefusesNamesThatWouldCorruptTheQuery) {
  struct Case {
    std::string name;
    bool valid;
  } cases[] = {
      {"example.org.", true},
      {std::string(63, 'a') + ".org", true},
      {std::string(64, 'a') + ".org", false},  // its length byte would read as a pointer
      {"a..org", false},
      {".org", false},
      {"example.org..", false},
      {std::string(130, 'a').replace(60, 1, ".").replace(120, 1, ".") + "." +
           std::string(130, 'b').replace(60, 1, ".").replace(120, 1, "."),
       false},  // over 255 bytes on the wire
  };
  // A label may have 63 characters, the most that six bits can count, and one trailing dot is
  // accepted as the root. In the last case the labels have 60, 59 and 9 characters, each allowed,
  // so that name can be refused just for its total length.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    if (test.valid) {
      EXPECT_NO_THROW(TDnsQuery(test.name, kDnsTypeA));
    } else {
      ExpectRaises<DnsLookupException>([&] { TDnsQuery(test.name, kDnsTypeA); },
                                       "Invalid domain name: " + test.name);
    }
  }
}

TEST(DnsReplyTest, ReadsNamesCompressedIntoTheQuestion) {
  // Owner: pointer to the question's name; exchange: "mx1" and a pointer to it.
  const std::string reply = Header(1, 2) + kQuestion +
                            MXRecord("\xC0\x0C", 10, std::string("\x03mx1\xC0\x0C", 6)) +
                            ARecord(std::string("\x03mx1\xC0\x0C", 6), std::string("\x0A\x00\x00\x02", 4));
  TQueryHeader header;
  const TDnsRRList records = Parse(reply, header);
  EXPECT_EQ(header.id, 0x1234);
  EXPECT_EQ(header.flags.qr, 1);
  EXPECT_EQ(header.flags.ra, 1);
  // An ASSERT, because the lines below index both records.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]->Name(), "example.org");
  const auto* mx = dynamic_cast<const TDnsRdataMX*>(records[0]->Data());
  ASSERT_NE(mx, nullptr);
  EXPECT_EQ(mx->Preference, 10);
  // The label "mx1" is read first, then the pointer leads back to offset 12 for the rest, and the
  // parts are joined with dots and no trailing one.
  EXPECT_EQ(mx->ExchangeServer, "mx1.example.org");
  const auto* a = dynamic_cast<const TDnsRdataA*>(records[1]->Data());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(records[1]->Name(), "mx1.example.org");
  EXPECT_EQ(a->IPAddress, "10.0.0.2");
}

TEST(DnsReplyTest, QuestionSectionIsReadNotAssumed) {
  // Two questions of different lengths: records begin after both, not after one query's length.
  const std::string second("\x02mx\x07" "example\x03org\x00\x00\x01\x00\x01", 20);
  const std::string reply =
      Header(2, 1) + kQuestion + second + MXRecord("\xC0\x0C", 5, std::string("\x01z\xC0\x0C", 4));
  TQueryHeader header;
  const TDnsRRList records = Parse(reply, header);
  // The questions take 17 and 20 bytes, so the record starts at 12 + 37 = 49. A reader that
  // skipped one question would start at 29, in the middle of the section.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(dynamic_cast<const TDnsRdataMX&>(*records[0]->Data()).ExchangeServer, "z.example.org");
}

TEST(DnsReplyTest, RepliesOfAnyShapeKeepOnlyWholeRecords) {
  const std::string good = MXRecord("\xC0\x0C", 10, std::string("\x03mx1\xC0\x0C", 6));
  // A record whose owner name takes `pointers` pointers: its own, then a chain laid after the
  // record, each link pointing to the one before and the first to the question's name.
  auto chain = [](int pointers) {
    // The chain starts behind the 17-byte record: owner pointer 2, type, class and TTL 8, RDLENGTH
    // 2, preference 2, exchange 3. That puts it at 12 + 17 + 17 = 46.
    const std::size_t chainStart = 12 + kQuestion.size() + 17;
    auto pointer = [](std::size_t target) {
      // A pointer is two bytes, the top two bits set and the other 14 holding an offset from the
      // start of the message.
      return std::string{static_cast<char>(0xC0 | target >> 8), static_cast<char>(target & 0xFF)};
    };
    std::string links = pointer(12);
    // The owner's pointer counts too, so pointers - 1 links are laid. For sixteen, fifteen links
    // lie at offsets 46 to 74, the owner points to 74, and each step goes back two bytes until 46
    // leads to the name at 12.
    for (int index = 1; index < pointers - 1; ++index) links += pointer(chainStart + 2 * (index - 1));
    return Header(1, 1) + kQuestion +
           MXRecord(pointer(chainStart + 2 * (pointers - 2)), 1, std::string("\x01z\x00", 3)) +
           links;
  };
  struct Case {
    const char* what;
    std::string reply;
    std::size_t records;
  } cases[] = {
      {"empty", "", 0},
      {"header cut", Header(1, 1).substr(0, 11), 0},
      {"question cut", Header(1, 1) + kQuestion.substr(0, 9), 0},
      {"one good record then counts beyond the reply", Header(1, 65535, 65535, 65535) + kQuestion + good, 1},
      {"pointer to itself", Header(1, 1) + kQuestion + MXRecord(std::string("\xC0\x1D", 2), 1, "\x00"), 0},
      {"pointer beyond the reply", Header(1, 1) + kQuestion + MXRecord("\xFF\xFF", 1, "\x00"), 0},
      {"label beyond the reply", Header(1, 1) + kQuestion + "\x3F" "abc", 0},
      {"reserved label type", Header(1, 1) + kQuestion + MXRecord("\x41" "a", 1, "\x00"), 0},
      {"record data beyond the reply", Header(1, 2) + kQuestion + good + good.substr(0, good.size() - 3), 1},
      {"A record with two bytes of data", Header(1, 2) + kQuestion + good +
           std::string("\xC0\x0C\x00\x01\x00\x01\x00\x00\x00\x01\x00\x02\x0A\x00", 14), 1},
      {"MX exchange running past its record data", Header(1, 1) + kQuestion + std::string(
           "\xC0\x0C\x00\x0F\x00\x01\x00\x00\x00\x01\x00\x04\x00\x01\x05" "ab", 17) + "cde\x00", 0},
      {"sixteen pointers", chain(16), 1},
      {"seventeen pointers", chain(17), 0},
  };
  // Damage costs the record it is in but not the whole records before it, and it shows as a
  // smaller count, not as an exception. The last two cases fix the limit at sixteen pointers for
  // one name, which also ends a pointer loop.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TQueryHeader header;
    const TDnsRRList records = Parse(test.reply, header);
    EXPECT_EQ(records.size(), test.records);
    // A kept record has data even when others were dropped, so code that walks the list need not
    // test for null.
    for (const auto& record : records) EXPECT_NE(record->Data(), nullptr);
  }
}

TEST(DnsReplyTest, ReadsPastTheEndGiveZero) {
  const std::uint8_t bytes[] = {0x01, 0x02, 0x03};
  TSerializer reader(bytes, sizeof bytes);
  EXPECT_EQ(reader.GetWord(), 0x0102);
  // One byte is left, too few for a word, so the result is 0 and not 0x0300. The reader is then
  // marked bad, and the later reads give zero or an empty name.
  EXPECT_EQ(reader.GetWord(), 0);
  EXPECT_TRUE(reader.Bad());
  EXPECT_EQ(reader.GetDWord(), 0u);
  EXPECT_EQ(reader.GetQName(), "");
}

}  // namespace
}  // namespace halyard
