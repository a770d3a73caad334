#include <gtest/gtest.h>

#include "core/Streams.h"
#include "support/TestHelpers.h"
#include "support/net/ScriptedPeer.h"
#include "wlt/MemoryTransport.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltConnection.h"
#include "wlt/wltTextConnection.h"

namespace halyard {
namespace {

namespace peer = testnet;

// A connection over a memory transport.
template <class TConnection>
struct Over {
  Over() { Connection.SetTransport(&Memory); }
  TMemoryTransport Memory;
  TConnection Connection;
};

TEST(WltConnection, IntegersInBothByteOrders) {
  Over<TwltConnection> c;
  c.Connection.WriteInteger(1, true);
  c.Connection.WriteInteger(1, false);
  c.Connection.WriteInteger(-2, true);
  EXPECT_EQ(c.Memory.TakeOutput(), std::string("\0\0\0\1\1\0\0\0\xFF\xFF\xFF\xFE", 12));
  c.Memory.Feed(std::string("\0\0\0\1\1\0\0\0\x12\x34", 10), 3);
  EXPECT_EQ(c.Connection.ReadInteger(true), 1);
  EXPECT_EQ(c.Connection.ReadInteger(false), 1);
  ExpectRaises<EwltSocketEOF>([&] { c.Connection.ReadInteger(true); },
                              "EOF or WOULDBLOCK on buffer read.");
}

TEST(WltConnection, StreamsWithAndWithoutLengthPrefix) {
  Over<TwltConnection> c;
  TStringStream source("0123456789");
  source.SetPosition(4);
  c.Connection.WriteStream(source, true, true, 0);
  EXPECT_EQ(c.Memory.TakeOutput(), std::string("\0\0\0\x0A", 4) + "0123456789");

  c.Memory.Feed(std::string("\0\0\0\3", 4) + "abcdef", 2);
  TStringStream prefixed;
  c.Connection.ReadStream(prefixed, -1, false);
  EXPECT_EQ(prefixed.DataString(), "abc");
  TStringStream untilClose;
  c.Connection.ReadStream(untilClose, 0, false);
  EXPECT_EQ(untilClose.DataString(), "def");

  c.Memory.Feed("xy");
  TStringStream tooShort;
  ExpectRaises<EwltTextSocketEOF>([&] { c.Connection.read_stream(tooShort, 3); },
                                  "EOF or WOULDBLOCK on stream read.");
  c.Memory.SetSendRoom(2);
  TStringStream big("12345");
  ExpectRaises<EwltSocketEOF>([&] { c.Connection.write_stream(big, 5); },
                              "write_stream did not send all data.");
  TStringStream empty;
  ExpectRaises<EwltException>([&] { c.Connection.write_stream(empty, 4); },
                              "write_stream: source stream read failure read=0 expected=4");
}

TEST(WltConnection, UnassignedTransportNamesTheClass) {
  TwltTextConnection connection;
  ExpectRaises<EwltException>([&] { connection.Send("x", 1); },
                              "TwltTextConnection.Transport is unassigned - not connected");
  EXPECT_FALSE(connection.Connected());
  EXPECT_EQ(connection.handle(), -1);
  EXPECT_NO_THROW(connection.Close());
}

// A connection that counts its idle calls.
class TIdleCounting : public TwltConnection {
 public:
  void idle() override { ++FIdles; }
  int FIdles = 0;
};

TEST(WltConnection, LongWaitsAreSplitForOneIdleCall) {
  Over<TIdleCounting> c;
  EXPECT_FALSE(c.Connection.Readable(12000));
  EXPECT_EQ(c.Connection.FIdles, 1);
  EXPECT_EQ(c.Memory.ReadableWaits(), (std::vector<int>{5000, 7000}));
  EXPECT_FALSE(c.Connection.Readable(-1));
  EXPECT_FALSE(c.Connection.Readable(5000));
  EXPECT_EQ(c.Connection.FIdles, 1);
}

TEST(WltConnection, ConnectMakesAndKeepsItsOwnSocket) {
  peer::TScriptedPeer first({peer::ExpectClose()});
  TwltConnection connection;
  connection.Connect(first.Host(), first.Port());
  ASSERT_TRUE(connection.HasTransport());
  TwltTransport* socket = &connection.Transport();
  EXPECT_EQ(socket->Owner(), &connection);
  EXPECT_NE(dynamic_cast<TwltTCPSocket*>(socket), nullptr);
  connection.Disconnect();
  EXPECT_FALSE(connection.Connected());
  peer::TScriptedPeer second({peer::ExpectClose()});
  connection.Connect(second.Host(), second.Port());
  EXPECT_EQ(&connection.Transport(), socket);
  EXPECT_TRUE(connection.Connected());
}

TEST(WltAsyncConnection, LinesAcrossCalls) {
  Over<TwltAsyncConnection> c;
  c.Memory.SetEndOfStream(false);
  c.Memory.Feed("AB");
  std::string line;
  EXPECT_FALSE(c.Connection.readln_async(line, 0));
  EXPECT_EQ(line, "AB");
  c.Memory.Feed("C\r\nD");
  EXPECT_TRUE(c.Connection.readln_async(line, 0));
  EXPECT_EQ(line, "ABC");
  line.clear();
  EXPECT_FALSE(c.Connection.readln_async(line, 0));
  EXPECT_EQ(line, "D");
  EXPECT_FALSE(c.Connection.eof());
  // Cut to maxlen once its LF has come; reading goes on to the LF.
  line.clear();
  c.Memory.Feed("0123456789\nnext\n");
  std::string cut;
  EXPECT_TRUE(c.Connection.readln_async(cut, 4));
  EXPECT_EQ(cut, "0123");
  cut.clear();
  EXPECT_TRUE(c.Connection.readln_async(cut, 4));
  EXPECT_EQ(cut, "next");
  c.Memory.SetEndOfStream(true);
  cut.clear();
  EXPECT_FALSE(c.Connection.readln_async(cut, 0));
  EXPECT_TRUE(c.Connection.eof());
  c.Connection.Disconnect();
  EXPECT_FALSE(c.Connection.eof());
}

TEST(WltAsyncConnection, WritesResumeAtTheirIndex) {
  Over<TwltAsyncConnection> c;
  std::string text(20000, 'w');
  c.Memory.SetSendRoom(0);
  int index = 0;
  EXPECT_FALSE(c.Connection.write_async(text, index));
  EXPECT_EQ(index, 16384);
  c.Memory.SetSendRoom(-1);
  EXPECT_TRUE(c.Connection.write_async(text, index));
  EXPECT_EQ(index, 20000);
  EXPECT_EQ(c.Memory.Output().size(), 16384u);
  EXPECT_TRUE(c.Connection.flush_async());
  EXPECT_EQ(c.Memory.Output(), text);
  int none = 0;
  EXPECT_FALSE(c.Connection.write_async("", none));
  std::string block;
  c.Memory.Feed("0123456789");
  EXPECT_TRUE(c.Connection.read_async(block, 4));
  EXPECT_EQ(block, "0123");
  EXPECT_FALSE(c.Connection.read_async(block, 20));
  EXPECT_EQ(block, "0123456789");
  TStringStream source("stream bytes");
  EXPECT_EQ(c.Connection.writestream_async(source, 100), 12);
  EXPECT_TRUE(c.Connection.flush_async());
  EXPECT_EQ(c.Memory.Output().substr(20000), "stream bytes");
}

}  // namespace
}  // namespace halyard
