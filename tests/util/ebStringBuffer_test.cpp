// Tests of the text and byte builders and the chunking event buffer.
#include "util/ebStringBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/ebException.h"

namespace halyard {
namespace {

TEST(StringBuffer, RepairsArgumentsAndGrowsByIncreasingSteps) {
  TStringBuffer sb(-5, 3);
  EXPECT_EQ(sb.Capacity(), 0);
  sb.AddChar('a');
  EXPECT_EQ(sb.Capacity(), 11);
  sb.Expand();
  EXPECT_EQ(sb.Capacity(), 33);
  sb.Expand();
  EXPECT_EQ(sb.Capacity(), 66);
  EXPECT_EQ(sb.Efficiency(), 3);
  EXPECT_EQ(sb.Peek(), "a");
}

TEST(StringBuffer, OneAppendExpandsAsOftenAsNeeded) {
  TStringBuffer sb(0, 11);
  const std::string text(40, 'x');
  sb.AddString(text);
  EXPECT_EQ(sb.Capacity(), 66);  // 11, 33, 66
  EXPECT_EQ(sb.Efficiency(), 3);
  EXPECT_EQ(sb.Peek(), text);
}

TEST(StringBuffer, EmptyAppendsChangeNothing) {
  TStringBuffer sb(0, 20);
  sb.AddString("");
  sb.AppendBuf("abc", 0);
  sb.AppendBuf("abc", -1);
  EXPECT_EQ(sb.Capacity(), 0);
  EXPECT_EQ(sb.CurrentSize(), 0);
}

TEST(StringBuffer, AddLineUsesTheLineBreakStyle) {
  TStringBuffer sb(4, 11);
  sb.AddLine("x");
  EXPECT_EQ(sb.Peek(), "x\r\n");

  sb.Clear(4, 11);
  sb.SetTextLineBreakStyle(tlbsLF);
  sb.AddLine("x");
  EXPECT_EQ(sb.Peek(), "x\n");

  sb.Clear(4, 11);
  sb.SetTextLineBreakStyle(tlbsCR);
  try {
    sb.AddLine("x");
    FAIL() << "tlbsCR must raise";
  } catch (const EQDException& e) {
    EXPECT_EQ(e.Message(), "Unknown TStringBuffer.TextLineBreakStyle");
  }
  EXPECT_EQ(sb.Peek(), "x");
}

TEST(StringBuffer, DataTrimsTheStorageAndTheNextAppendExpands) {
  TStringBuffer sb(100, 11);
  sb.AddString("hello");
  EXPECT_EQ(sb.Data(), "hello");
  EXPECT_EQ(sb.Data(), "hello");
  EXPECT_EQ(sb.Capacity(), 5);
  EXPECT_EQ(sb.Peek(), "hello");
  sb.AddChar('!');
  EXPECT_EQ(sb.Efficiency(), 1);
  EXPECT_EQ(sb.Capacity(), 16);
  EXPECT_TRUE(sb.Equals("hello!"));
  EXPECT_FALSE(sb.Equals("hello"));
}

TEST(StringBuffer, AddCharOfCodePointAppendsItsUtf8Form) {
  TStringBuffer sb(0, 11);
  sb.AddChar(char32_t{0xE9});
  sb.AddChar(char32_t{'a'});
  EXPECT_EQ(sb.Peek(),
            "\xC3\xA9"
            "a");
}

TEST(StringBuffer, CharAtPositionIsOneBasedAndChecked) {
  TStringBuffer sb(0, 11);
  EXPECT_EQ(sb.LastChar(), '\0');
  sb.AddString("abc");
  EXPECT_EQ(sb.CharAtPosition(1), 'a');
  EXPECT_EQ(sb.CharAtPosition(3), 'c');
  EXPECT_EQ(sb.LastChar(), 'c');
  EXPECT_THROW(sb.CharAtPosition(4), EAssertionFailed);
  EXPECT_THROW(sb.CharAtPosition(0), EAssertionFailed);
  try {
    sb.CharAtPosition(4);
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find("Char position out of range"), std::string::npos);
  }
}

TEST(StringBuffer, CurrentSizeShrinksOrGrowsThroughExpansion) {
  TStringBuffer sb(0, 11);
  sb.AddString("abcdef");
  sb.SetCurrentSize(3);
  EXPECT_EQ(sb.Peek(), "abc");
  sb.SetCurrentSize(20);
  EXPECT_EQ(sb.CurrentSize(), 20);
  EXPECT_GE(sb.Capacity(), 20);
}

TEST(StringBuffer, LineMarkerMeasuresTheCurrentLine) {
  TStringBuffer sb(0, 11);
  sb.AddLine("first");
  sb.ResetLineMarker();
  sb.AddString("abcd");
  EXPECT_EQ(sb.LineLength(), 4);
}

TEST(StringBuffer, MaximumLineLength) {
  struct Case {
    std::string text;
    std::string formatChars;
    int expected;
  };
  const Case cases[] = {
      {"ab\r\nabcd", "", 4},
      {"ab\r\nabcd", "b", 3},
      {"abcdef\nab", "", 6},
      {"", "", 0},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\nab", "", 3},  // code points, not bytes
      {"\x02"
       "abc\x03",
       "\x02\x03", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TStringBuffer sb(0, 11);
    sb.AddString(c.text);
    EXPECT_EQ(sb.MaximumLineLength(MakeCharSet(c.formatChars)), c.expected);
  }
}

TEST(ByteBuffer, ConstructorAssertsItsArguments) {
  EXPECT_THROW(TByteBuffer(0, 100), EAssertionFailed);
  EXPECT_THROW(TByteBuffer(10, 10), EAssertionFailed);
  EXPECT_NO_THROW(TByteBuffer(1, 11));
}

TEST(ByteBuffer, GrowsByTheSameRuleAndTrimsOnData) {
  TByteBuffer buffer(1, 11);
  buffer.AddBytes({});
  EXPECT_EQ(buffer.Capacity(), 1);
  buffer.AddBytes({1, 2, 3});
  EXPECT_EQ(buffer.Capacity(), 12);
  buffer.AddByte(4);
  EXPECT_EQ(buffer.Peek(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(buffer.Capacity(), 12);
  EXPECT_EQ(buffer.Data(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(buffer.Capacity(), 4);
  buffer.SetCapacity(2);
  EXPECT_EQ(buffer.CurrentSize(), 2);
}

TEST(ByteBuffer, StreamViewReadsAppendsAndOverwrites) {
  TByteBuffer buffer(4, 11);
  TStream& stream = buffer.AsStream();
  stream.WriteBuffer("hello", 5);
  EXPECT_EQ(stream.Size(), 5);
  stream.SetPosition(3);
  stream.WriteBuffer("p world", 7);  // overwrites "lo", then runs past the end
  EXPECT_EQ(buffer.Peek().size(), 10u);
  stream.SetPosition(0);
  char text[10];
  stream.ReadBuffer(text, 10);
  EXPECT_EQ(std::string(text, 10), "help world");
  EXPECT_EQ(stream.Read(text, 1), 0);
  EXPECT_EQ(&buffer.AsStream(), &stream);
}

TEST(AnsiStringBuffer, TakesBytesAsTheyAreAndKeepsItsStorage) {
  TAnsiStringBuffer buffer(100, 11);
  buffer.AddString("\xC3\xA9t\xE9");
  buffer.AddLine("x");
  EXPECT_EQ(buffer.Data(), "\xC3\xA9t\xE9x\r\n");
  EXPECT_EQ(buffer.Capacity(), 100);
  // Bytes, so the two-byte sequence counts twice.
  EXPECT_EQ(buffer.MaximumLineLength(TCharSet()), 5);
  buffer.ResetLineMarker();
  buffer.AddChar('a');
  EXPECT_EQ(buffer.LineLength(), 1);
  buffer.Clear(10, 11);
  EXPECT_EQ(buffer.LineLength(), 0);
  EXPECT_EQ(buffer.Peek(), "");
}

// Records every chunk an event buffer hands out.
struct OutputRecorder {
  std::vector<std::string> chunks;
  TEventStringBufferOutputEvent Handler() {
    return [this](TEventStringBuffer&, const std::string& output) { chunks.push_back(output); };
  }
};

TEST(EventStringBuffer, SingleCharactersFlushWhenTheBufferIsFull) {
  OutputRecorder recorder;
  TEventStringBuffer buffer(512);
  buffer.SetOnOutput(recorder.Handler());
  for (int i = 0; i < 512; ++i) buffer.Append('a');
  EXPECT_TRUE(recorder.chunks.empty());
  buffer.Append('b');
  ASSERT_EQ(recorder.chunks.size(), 1u);
  EXPECT_EQ(recorder.chunks[0], std::string(512, 'a'));
  EXPECT_EQ(buffer.AsString(), "b");
}

TEST(EventStringBuffer, StringAppendsFlushBeforeTheyWouldFill) {
  struct Case {
    int appended;
    std::vector<std::size_t> chunkSizes;
    int countAfter;
  };
  const Case cases[] = {
      {600, {10, 600}, 0},  // too long to buffer: handed straight out after the 10
      {512, {10, 512}, 0},
      {502, {10}, 502},  // 10 + 502 reaches the size: the 10 go, the 502 are buffered
      {501, {}, 511},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appended);
    OutputRecorder recorder;
    TEventStringBuffer buffer(512);
    buffer.SetOnOutput(recorder.Handler());
    buffer.Append(std::string(10, 'a'));
    buffer.Append(std::string(c.appended, 'b'));
    std::vector<std::size_t> sizes;
    for (const std::string& chunk : recorder.chunks) sizes.push_back(chunk.size());
    EXPECT_EQ(sizes, c.chunkSizes);
    EXPECT_EQ(buffer.Count(), c.countAfter);
  }
}

TEST(EventStringBuffer, FlushHandsOutTheRestAndDestructionDropsIt) {
  OutputRecorder recorder;
  {
    TEventStringBuffer buffer(16);
    buffer.SetOnOutput(recorder.Handler());
    buffer.Flush();
    EXPECT_TRUE(recorder.chunks.empty());
    buffer.Append("abc");
    buffer.Append("");
    buffer.Flush();
    EXPECT_TRUE(buffer.IsEmpty());
    buffer.Append("lost");
  }
  EXPECT_EQ(recorder.chunks, (std::vector<std::string>{"abc"}));
}

TEST(EventStringBuffer, AutomaticFlushKeepsAnUnfinishedSequenceTogether) {
  OutputRecorder recorder;
  TEventStringBuffer buffer(4);
  buffer.SetOnOutput(recorder.Handler());
  for (char c : std::string("abc\xC3\xA9z")) buffer.Append(c);
  buffer.Flush();
  EXPECT_EQ(recorder.chunks, (std::vector<std::string>{"abc", "\xC3\xA9z"}));
}

TEST(EventStringBuffer, WithoutAHandlerOutputIsDropped) {
  TEventStringBuffer buffer(2);
  buffer.Append("abcdef");
  buffer.Append('x');
  EXPECT_NO_THROW(buffer.Flush());
  EXPECT_TRUE(buffer.IsEmpty());
}

}  // namespace
}  // namespace halyard
