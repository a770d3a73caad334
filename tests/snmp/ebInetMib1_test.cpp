// The IP address table and the two address checks, over a fixed table of rows, and the OID text
// parser; one walk of the real interfaces shows the loopback row.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "core/Exception.h"
#include "core/ebFrame.h"
#include "snmp/ebInetMib1.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "wlt/WltExceptions.h"

namespace halyard {
namespace {

// Checks the interface address table and the two address checks against a known list of rows
// instead of the machine's own interfaces. The row source is shared by the whole process: the
// fixture installs its list before each test and drops it afterwards, and the checks then read
// through whichever source is installed. The source counts its reads, which shows when a check
// goes to the table at all. The tests outside the fixture drop or replace the source themselves.
// The OID parser needs no source.
class TFixedRows : public TebInterfacedObject, public virtual IIpAddrRowSource {
 public:
  std::vector<TIpAddrRow> Rows;
  int Reads = 0;
  std::vector<TIpAddrRow> ReadRows() override {
    ++Reads;
    return Rows;
  }
};

TIpAddrRow Row(const char* address, const char* mask, std::int32_t ifIndex = 1) {
  TIpAddrRow row;
  row.Addr = inet_addr(address);
  row.NetMask = inet_addr(mask);
  row.IfIndex = ifIndex;
  row.BcastAddr = 1;
  row.ReasmMaxSize = 65535;
  return row;
}

class AddressCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last two rows are the edge cases: an address of 0 and a mask of 0 still count as local
    // addresses, yet put nothing on their subnet.
    FRows->Rows = {Row("127.0.0.1", "255.0.0.0"), Row("192.168.1.10", "255.255.255.0", 2),
                   Row("0.0.0.0", "255.255.0.0", 3), Row("10.9.8.7", "0.0.0.0", 4)};
    SetInetMibRowSource(FRows);
  }
  // Without this the next test in the process would still read this test's rows.
  void TearDown() override { FreeInetMib(); }
  TRef<TFixedRows> FRows = MakeRef<TFixedRows>();
};

TEST_F(AddressCheckTest, LocalAddressIsOneOfTheRows) {
  const struct {
    const char* address;
    bool local;
  } cases[] = {{"127.0.0.1", true},       {"192.168.1.10", true}, {"192.168.1.11", false},
               {"10.9.8.7", true},        {"localhost", false},   {"", false},
               {"255.255.255.255", false}, {"0.0.0.0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(IsLocalIPAddress(c.address), c.local);
  }
  // Eight cases, eight reads: even "localhost" and the empty text cost one.
  EXPECT_EQ(FRows->Reads, 8) << "every check reads the table afresh";
}

TEST_F(AddressCheckTest, SubnetByMaskedAddressAndIPv6ByKind) {
  const struct {
    const char* address;
    bool onSubnet;
  } cases[] = {
      {"127.3.4.5", true},          {"192.168.1.200", true},   {"192.168.2.1", false},
      {"10.9.8.7", false},          // its row's mask is 0: never matches
      {"0.0.5.6", false},           // the row whose address is 0 never matches
      {"::1", true},                {"fe80::1", true},         {"febf::1", true},
      {"2001:db8::1", false},       {"::ffff:192.168.1.77", true},
      {"::ffff:8.8.8.8", false},    {"not an address", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(IsOnLocalSubnet(c.address), c.onSubnet);
  }
  const int reads = FRows->Reads;
  IsOnLocalSubnet("::1");
  EXPECT_EQ(FRows->Reads, reads) << "IPv6 answers without the table";
  // An address with a port is read as IPv6 and refused.
  EXPECT_THROW(IsOnLocalSubnet("192.168.1.10:8080"), EwltException);
  EXPECT_THROW(IsOnLocalSubnet("fe80::zz"), EwltException);
}

TEST_F(AddressCheckTest, EmptyTableAnswersNo) {
  // The installed source is this same object, so emptying it changes what the next read returns.
  FRows->Rows.clear();
  EXPECT_FALSE(IsLocalIPAddress("127.0.0.1"));
  EXPECT_FALSE(IsOnLocalSubnet("127.0.0.1"));
}

TEST_F(AddressCheckTest, RowsAsTextWithTheBroadcastBitAndTheSizeCutTo16Bits) {
  // The value needs 17 bits; the entry keeps the low 16, 0x2345.
  FRows->Rows[1].ReasmMaxSize = 0x12345;
  TIpAddrTable table;
  ASSERT_EQ(table.Count(), 4);
  table.SetIndex(1);
  EXPECT_EQ(table.IpAddrEntry().ipAdEntAddr, "192.168.1.10");
  EXPECT_EQ(table.IpAddrEntry().ipAdEntNetMask, "255.255.255.0");
  EXPECT_EQ(table.IpAddrEntry().ipAdEntIfIndex, 2);
  EXPECT_EQ(table.IpAddrEntry().ipAdEntBcastAddr, "1.0.0.0");
  EXPECT_EQ(table.IpAddrEntry().ipAdEntReasmMaxSize, 0x2345);
  // One past the last of the four rows: setting the index is accepted, and reading the entry
  // raises.
  table.SetIndex(4);
  EXPECT_THROW(table.IpAddrEntry(), EAssertionFailed);
}

TEST(InetMibInterfaces, TheMachineHasItsLoopbackRow) {
  FreeInetMib();
  EXPECT_TRUE(IsLocalIPAddress("127.0.0.1"));
  EXPECT_TRUE(IsOnLocalSubnet("127.200.0.1"));
  EXPECT_FALSE(IsLocalIPAddress("203.0.113.254"));
}

TEST(InetMibInterfaces, ShutDownProcedureFreesTheInstalledSource) {
  RegisterInetMib();
  bool found = false;
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    found = found || (proc.UnitName == "ebInetMib1Init" && proc.Priority == 400 && !proc.Startup);
  EXPECT_TRUE(found);
  StartTestFramework();
  TRef<TFixedRows> rows = MakeRef<TFixedRows>();
  SetInetMibRowSource(rows);
  // The cast makes both sides pointers to the interface, which is a virtual base and may lie at
  // another address than the object.
  EXPECT_EQ(GetInetMib().get(), static_cast<IIpAddrRowSource*>(rows.get()));
  StopTestFramework();
  // The test still holds its rows here, so a new source cannot have been given the same address by
  // chance.
  EXPECT_NE(GetInetMib().get(), static_cast<IIpAddrRowSource*>(rows.get()));
  FreeInetMib();
}

TEST(AsnObjMgr, ReadsCommaSeparatedSubIdentifiers) {
  TAsnObjMgr manager;
  const struct {
    const char* text;
    std::vector<std::uint32_t> ids;
  } cases[] = {{"1,3,6,1,2,1,4,20,1,5", {1, 3, 6, 1, 2, 1, 4, 20, 1, 5}},
               {"1,3,6,1,2,1,4,20,1,12345", {1, 3, 6, 1, 2, 1, 4, 20, 1, 12345}},
               {"7", {7}},
               {"2147483647", {2147483647u}},
               {"1,2x,3", {1, 2, 3}}};  // a run ends at the first non-digit
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TAsnObjectIdentifier oid = manager.GetOID(c.text);
    EXPECT_EQ(std::vector<std::uint32_t>(oid.ids, oid.ids + oid.idLength), c.ids);
  }
  // The result points at its numbers rather than holding them, so a later, longer parse must not
  // move or reuse that storage.
  const TAsnObjectIdentifier first = manager.GetOID("1,2");
  manager.GetOID("3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18");
  EXPECT_EQ(first.ids[1], 2u) << "arrays handed out stay where they are";
  // Every run must begin with a digit, so a blank or an empty run raises, though "2x" above
  // passes. 2147483648 is one more than the largest number accepted above.
  for (const char* bad : {"1, 3", "", "1,,3", "1,2,", " 1", "1,2147483648", "a"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(manager.GetOID(bad), EConvertError);
  }
}

}  // namespace
}  // namespace halyard
