/*
 * Checks buffered text reading and writing, line splitting and the mail body encodings of a text
 * connection. Most tests use TextOver, where input is fed into a memory transport and output is
 * read back from it, so the exact bytes and the moment they leave can be compared. Written bytes
 * stay in the connection's buffer until it fills or something flushes it, which is why most tests
 * flush before they look at the output. The last two tests use a real socket and a scripted peer,
 * because they depend on time-outs and on data that arrives late.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/Streams.h"
#include "support/TestHelpers.h"
#include "support/net/ScriptedPeer.h"
#include "wlt/MemoryTransport.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltTextConnection.h"

namespace halyard {
namespace {

namespace peer = testnet;
using namespace std::chrono_literals;

struct TextOver {
  TextOver() { Connection.SetTransport(&Memory); }
  // Declared before the connection, which keeps a pointer to it: members are destroyed in reverse
  // order, so the transport outlives its user.
  TMemoryTransport Memory;
  TwltTextConnection Connection;
};

TEST(WltTextConnection, ReadlnForms) {
  // A Maxlen of 0 sets no limit. With 3, "0123456789" gives "012" and false, and the next read
  // starts at "next", so the rest of a cut line is thrown away up to its line feed. A CR is
  // dropped wherever it stands, not just before LF. At the end of the input readln still returns
  // true with an empty line, so its result cannot be used to detect the end.
  struct Case {
    const char* Name;
    std::string Input;
    int Piece;
    int Maxlen;
    std::vector<std::string> Lines;
    std::vector<bool> Results;
  } cases[] = {
      {"CR LF", "ab\r\n", 0, 0, {"ab", ""}, {true, true}},
      {"LF only", "ab\n", 0, 0, {"ab"}, {true}},
      {"CR inside", "a\rb\r\n", 0, 0, {"ab"}, {true}},
      {"maxlen", "0123456789\nnext\n", 0, 3, {"012", "nex"}, {false, false}},
      {"pieces", "line one\r\nline two\r\n", 1, 0, {"line one", "line two"}, {true, true}},
      {"no LF before the end", "partial", 2, 0, {"partial", ""}, {true, true}},
      {"empty lines", "\r\n\n", 0, 0, {"", ""}, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TextOver t;
    t.Memory.Feed(c.Input, c.Piece);
    // Lines sets the number of reads, and Results must have as many entries.
    for (std::size_t i = 0; i < c.Lines.size(); ++i) {
      std::string line;
      EXPECT_EQ(t.Connection.readln(line, c.Maxlen), c.Results[i]) << i;
      EXPECT_EQ(line, c.Lines[i]) << i;
    }
  }
}

TEST(WltTextConnection, ReadlnWithoutLineFeedStaysWithinMaxlen) {
  TextOver t;
  t.Memory.Feed(std::string(200000, 'x'), 5000);
  std::string line;
  EXPECT_FALSE(t.Connection.readln(line, 100));
  EXPECT_EQ(line.size(), 100u);
  // The length alone would not show how the surplus was handled. The small capacity proves that
  // the other 199900 characters were never collected in the string.
  EXPECT_LE(line.capacity(), 1024u);
}

TEST(WltTextConnection, ReadAndReadBuffer) {
  TextOver t;
  t.Memory.Feed("head\nbody-bytes-and-more", 0);
  std::string line;
  // Whatever arrived behind the line feed has to stay available: the three kinds of read below
  // continue from the same position, one after another.
  t.Connection.readln(line);
  std::string block;
  t.Connection.read(block, 4);
  EXPECT_EQ(block, "body");
  char rest[9];
  t.Connection.read_buffer(rest, 9);
  EXPECT_EQ(std::string(rest, 9), "-bytes-an");
  TStringStream tail;
  // A count of 0 copies up to the end and accepts the end as normal. With a count of 1, as further
  // down, the same call raises when the input is used up.
  t.Connection.read_stream(tail, 0);
  EXPECT_EQ(tail.DataString(), "d-more");
  ExpectRaises<EwltTextSocketEOF>([&] { t.Connection.read_buffer(rest, 1); }, "EOF on stream read.");
  TStringStream missing;
  ExpectRaises<EwltTextSocketEOF>([&] { t.Connection.read_stream(missing, 1); },
                                  "EOF on stream read.");
}

TEST(WltTextConnection, WritesWaitForAFullBufferOrFlush) {
  TextOver t;
  // The buffer holds 16384 bytes, so one full buffer is sent and the other 3616 wait for the
  // flush.
  t.Connection.write(std::string(20000, 'a'));
  EXPECT_EQ(t.Memory.Sends(), 1);
  EXPECT_EQ(t.Memory.Output().size(), 16384u);
  t.Connection.flush();
  EXPECT_EQ(t.Memory.Output().size(), 20000u);
  t.Memory.TakeOutput();
  t.Connection.writeln("x");
  // The two UTF-8 bytes of the accented letter leave as the single byte E9.
  t.Connection.write_text("caf\xC3\xA9");
  EXPECT_EQ(t.Memory.Output(), "");
  // No flush follows, yet everything pending is sent: writech pushes out the buffer together with
  // its own character.
  t.Connection.writech('!');
  EXPECT_EQ(t.Memory.TakeOutput(), "x\r\ncaf\xE9!");
  // The transport now accepts only three of the six bytes. flush must raise in that case, as
  // returning normally would hide the loss of the rest.
  t.Memory.SetSendRoom(3);
  t.Connection.write("abcdef");
  ExpectRaises<EwltSocketError>([&] { t.Connection.flush(); },
                                "Socket error in text WriteBuffer transport -  Incomplete Send: 0");
}

TEST(WltTextConnection, SendLineSplitsLongLines) {
  TextOver t;
  // With false the text is cut at the limit alone: 2100 is 998 + 998 + 104.
  t.Connection.send_line(std::string(2100, 'z'), false, 998);
  // With true the cut moves back to a blank, which starts the next line, so "aaa bbb" becomes
  // "aaa" and " bbb". Text without a blank is cut at the limit, and leading blanks are no place to
  // break: "  abcdef" at 4 gives "  ab" and "cdef".
  t.Connection.send_line("aaa bbb", true, 5);
  t.Connection.send_line("abcdefgh", true, 3);
  t.Connection.send_line("  abcdef", true, 4);
  t.Connection.flush();
  std::string expected = std::string(998, 'z') + "\r\n" + std::string(998, 'z') + "\r\n" +
                         std::string(104, 'z') + "\r\n" + "aaa\r\n bbb\r\n" +
                         "abc\r\ndef\r\ngh\r\n" + "  ab\r\ncdef\r\n";
  EXPECT_EQ(t.Memory.Output(), expected);
}

TEST(WltTextConnection, Base64AndQuotedPrintableBodies) {
  // Sixty zero bytes make 80 base64 characters, hence one line of 76 and one of 4.
  // Quoted-printable also encodes the dot, and it ends unfinished text with a soft break, "=" and
  // CR LF. In binary mode CR and LF are data and become =0D=0A. Seven-bit mode doubles a leading
  // dot and drops NUL, high bytes, and a CR or LF standing alone.
  struct Case {
    const char* Name;
    std::string Input;
    int Mode;  // 0 base64, 1 quoted-printable, 2 quoted-printable binary, 3 seven-bit
    std::string Output;
  } cases[] = {
      {"base64 abc", "abc", 0, "YWJj\r\n"},
      {"base64 ab", "ab", 0, "YWI=\r\n"},
      {"base64 a", "a", 0, "YQ==\r\n"},
      {"base64 empty", "", 0, ""},
      {"base64 lines", std::string(60, '\0'),
       0, std::string(76, 'A') + "\r\nAAAA\r\n"},
      {"qp specials", "a.b=c\r\n", 1, "a=2Eb=3Dc\r\n"},
      {"qp trailing blank", "ab \r\n", 1, "ab =\r\n\r\n"},
      {"qp no final break", "end", 1, "end=\r\n"},
      {"qp binary CR LF", "a\r\n", 2, "a=0D=0A=\r\n"},
      {"qp long line", std::string(80, 'x'), 1,
       std::string(75, 'x') + "=\r\n" + std::string(5, 'x') + "=\r\n"},
      {"qp high bytes", "\xE9\x01", 1, "=E9=01=\r\n"},
      {"7bit leading dot", ".hidden\r\nnext", 3, "..hidden\r\nnext\r\n"},
      {"7bit drops", std::string("a\0b\nc\xE9\rd", 8), 3, "abcd\r\n"},
      {"7bit hard cut", std::string(80, 'y'), 3,
       std::string(76, 'y') + "\r\n" + std::string(4, 'y') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TextOver t;
    TStringStream source(c.Input);
    // Mode 3 shares the quoted-printable routine with its encoding switched off by the second
    // argument; the third is true for mode 2 only.
    if (c.Mode == 0) t.Connection.encode_base64(source);
    else t.Connection.encode_quoted_printable(source, c.Mode != 3, c.Mode == 2);
    t.Connection.flush();
    EXPECT_EQ(t.Memory.Output(), c.Output);
  }
  // Full blocks of 4047 bytes give unbroken 76-character lines.
  TextOver t;
  // 4047 is 71 times 57, and 57 bytes make one line of 76 characters. Each block therefore ends on
  // a full line without padding, and two blocks give 142 lines of 78 bytes with their breaks.
  TStringStream big(std::string(4047 * 2, 'q'));
  t.Connection.encode_base64(big);
  t.Connection.flush();
  const std::string& out = t.Memory.Output();
  EXPECT_EQ(out.size(), 142u * 78u);
  for (std::size_t at = 0; at < out.size(); at += 78) EXPECT_EQ(out.substr(at + 76, 2), "\r\n");
}

TEST(WltTextConnection, QuotedPrintableLinesNeverExceedSeventySix) {
  std::string body;
  // Since 37 is odd, the first 256 steps reach every byte value once, so the body includes CR, LF,
  // blanks and "=" in mixed positions.
  for (int i = 0; i < 500; ++i) body += static_cast<char>((i * 37) & 0xFF);
  for (bool binary : {false, true}) {
    TextOver t;
    TStringStream source(body);
    t.Connection.encode_quoted_printable(source, true, binary);
    t.Connection.flush();
    std::string out = t.Memory.Output();
    std::size_t start = 0;
    while (start < out.size()) {
      std::size_t end = out.find("\r\n", start);
      // Has to be fatal: with no break found, adding 2 to npos would wrap round to 1 and the loop
      // would start again without end.
      ASSERT_NE(end, std::string::npos);
      // The limit includes the "=" of a soft break but not the CR LF.
      EXPECT_LE(end - start, 76u);
      start = end + 2;
    }
  }
}

TEST(WltTextConnection, BuffersComeOnFirstUseAndGoWhenIdle) {
  TextOver t;
  EXPECT_FALSE(t.Connection.InBuffer().Allocated());
  EXPECT_FALSE(t.Connection.OutBuffer().Allocated());
  t.Memory.Feed("line\n");
  std::string line;
  t.Connection.readln(line);
  EXPECT_TRUE(t.Connection.InBuffer().Allocated());
  t.Connection.write("pending");
  // The one input line has been read completely, so the input buffer is empty and can go. The
  // output buffer still holds "pending".
  t.Connection.idle();
  EXPECT_FALSE(t.Connection.InBuffer().Allocated());
  // Unsent bytes keep their buffer.
  EXPECT_TRUE(t.Connection.OutBuffer().Allocated());
  t.Connection.flush();
  t.Connection.idle();
  EXPECT_FALSE(t.Connection.OutBuffer().Allocated());
  EXPECT_EQ(t.Memory.Output(), "pending");
}

TEST(WltTextConnection, ReadchTimesOutAndRestoresTheReceiveTimeout) {
  peer::TScriptedPeer server({peer::Pause(400), peer::Send("Z"), peer::Close()});
  TwltTextConnection connection;
  connection.Connect(server.Host(), server.Port());
  connection.SetRecvTimeout(7000);
  std::uint8_t byte = 0;
  auto started = std::chrono::steady_clock::now();
  // The byte comes after 400 ms, so a wait of 150 ms runs out. That is reported as false and not
  // as an exception.
  EXPECT_FALSE(connection.readch(byte, 150));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 120ms);
  // The short wait was set on the transport for one call only. Both the connection's own value and
  // the transport's must be back at 7000, or later reads would give up early.
  EXPECT_EQ(connection.recv_timeout(), 7000);
  EXPECT_EQ(connection.Transport().recv_timeout(), 7000);
  // The time-out did no harm to the connection: the late byte is still delivered. End of stream,
  // checked next, raises instead of returning false.
  EXPECT_TRUE(connection.readch(byte, 5000));
  EXPECT_EQ(byte, 'Z');
  ExpectRaises<EwltSocketEOF>([&] { connection.readch(byte, 5000); },
                              "Unable to read byte from socket");
}

TEST(WltTextConnection, CharAvailNeverWaits) {
  peer::TScriptedPeer server({peer::ExpectLine(), peer::Send("reply\r\n"), peer::Silent()});
  TwltTextConnection connection;
  connection.Connect(server.Host(), server.Port());
  // The peer sends nothing until it has read a line, so there cannot be a character yet.
  EXPECT_FALSE(connection.char_avail());
  connection.writeln("request");
  // Without this the request would stay in the buffer and the peer would never answer.
  connection.flush();
  EXPECT_TRUE(WaitUntil([&] { return connection.char_avail(); }));
  std::string line;
  connection.readln_text(line);
  EXPECT_EQ(line, "reply");
  EXPECT_EQ(server.Expected(), (std::vector<std::string>{"request\r\n"}));
}

}  // namespace
}  // namespace halyard
