/*
 * Checks a buffered stream, and the text reader and writer, against the in-memory streams or files
 * beneath them. Bytes waiting to be written make the wrapped stream lag behind what the caller
 * sees, so tests compare both sides. Destroying the wrapper writes those bytes out, which is why
 * several tests close an inner block before looking at the result. The buffer size is a shared
 * default, shrunk in some tests so that refills and write-outs come after a few bytes.
 */
#include "parsers/TS_BufferStream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/Streams.h"
#include "core/ebException.h"
#include "parsers/ParsersExceptions.h"
#include "parsers/TS_TextStream.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Sets the buffer size of streams made in the scope.
class ScopedBufferSize {
 public:
  // The old default is saved before the body replaces it. Declare this object ahead of the streams
  // it should affect, since they take their size when made.
  explicit ScopedBufferSize(std::uint32_t size) : FSaved(TS_BufferStream::DefaultBufferSize()) {
    TS_BufferStream::SetDefaultBufferSize(size);
  }
  ~ScopedBufferSize() { TS_BufferStream::SetDefaultBufferSize(FSaved); }

 private:
  std::uint32_t FSaved;
};

// A stream that refuses every byte written to it.
class TRefusingStream : public TMemoryStream {
 public:
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
};

// The string is cut to the count Read returned, so a short read gives a shorter result, not
// trailing zero bytes.
std::string ReadString(TStream& stream, int count) {
  std::string bytes(static_cast<std::size_t>(count), '\0');
  bytes.resize(static_cast<std::size_t>(stream.Read(bytes.data(), count)));
  return bytes;
}

TEST(TS_BufferStream, WritingAfterReadingGoesOnAtTheNextUnreadByte) {
  TStringStream wrapped("abcdefgh");
  {
    TS_BufferStream buffered(wrapped);
    EXPECT_EQ(ReadString(buffered, 3), "abc");
    buffered.WriteBuffer("XY", 2);
    EXPECT_EQ(buffered.Position(), 5);
  }
  EXPECT_EQ(wrapped.DataString(), "abcXYfgh");
}

TEST(TS_BufferStream, ReadingAfterWritingWritesOutFirstAndReadsOnBehind) {
  TStringStream wrapped("abcdef");
  TS_BufferStream buffered(wrapped);
  buffered.WriteBuffer("XY", 2);
  EXPECT_EQ(wrapped.DataString(), "abcdef");  // still buffered
  EXPECT_EQ(ReadString(buffered, 2), "cd");
  EXPECT_EQ(wrapped.DataString(), "XYcdef");
}

// An empty stream reports its end only after a read has been tried, but taking the last byte of a
// stream is enough by itself; no further, failing read is needed.
TEST(TS_BufferStream, IsEofOnlyAfterTheFirstReadReachedTheEnd) {
  TStringStream empty("");
  TS_BufferStream buffered(empty);
  EXPECT_FALSE(buffered.IsEof());
  char byte = 0;
  EXPECT_EQ(buffered.Read(&byte, 1), 0);
  EXPECT_TRUE(buffered.IsEof());

  TStringStream oneByte("a");
  TS_BufferStream other(oneByte);
  EXPECT_EQ(other.Read(&byte, 1), 1);
  EXPECT_TRUE(other.IsEof());
}

TEST(TS_BufferStream, PutBackWorksOnceAfterARefillThenOverflows) {
  ScopedBufferSize small(4);
  TStringStream wrapped("abcdefgh");
  TS_BufferStream buffered(wrapped);
  EXPECT_EQ(ReadString(buffered, 4), "abcd");
  EXPECT_EQ(ReadString(buffered, 1), "e");  // refilled, first byte consumed
  // The second fill holds "efgh" with one byte consumed, so there is room for just one byte. It
  // replaces the "e", and the refused second one changes nothing: the next read gives "Efg".
  buffered.PutBack('E');
  ExpectRaises<EPutBackOverFlow>([&] { buffered.PutBack('d'); }, "S_PutBackOverflow");
  EXPECT_EQ(ReadString(buffered, 3), "Efg");
  // Nothing read yet from a fresh stream.
  TStringStream fresh("x");
  TS_BufferStream unread(fresh);
  ExpectRaises<EPutBackOverFlow>([&] { unread.PutBack('x'); }, "S_PutBackOverflow");
}

TEST(TS_BufferStream, SeekFromTheEndCountsBackAndReadingPositionDisturbsNothing) {
  TStringStream wrapped("abcdefghijklmnopqrstuvwxyz");
  TS_BufferStream buffered(wrapped);
  // An offset from the end is positive and counts back: 26 - 10 = 16, the index of "q".
  EXPECT_EQ(buffered.Seek(10, soEnd), 16);
  EXPECT_EQ(ReadString(buffered, 1), "q");
  EXPECT_EQ(buffered.Position(), 17);
  EXPECT_EQ(ReadString(buffered, 2), "rs");
  EXPECT_EQ(buffered.Seek(-3, soCurrent), 16);
  EXPECT_EQ(ReadString(buffered, 1), "q");
}

TEST(TS_BufferStream, SeekFailures) {
  TStringStream wrapped("abc");
  TS_BufferStream buffered(wrapped);
  ExpectRaises<EQDException>([&] { buffered.Seek(0, static_cast<TSeekOrigin>(7)); },
                             "S_InvalidOrigin 7");

  TRefusingStream refusing;
  TS_BufferStream unwritable(refusing);
  unwritable.WriteBuffer("xy", 2);  // buffered, so accepted
  // Seek first has to write out the two pending bytes, and that failure surfaces as a seek error,
  // not a write error.
  ExpectRaises<EStreamError>([&] { unwritable.Seek(0, soBeginning); }, "S_SeekError");
}

TEST(TS_BufferStream, AWriteThatCannotBeWrittenOutIsReported) {
  ScopedBufferSize small(4);
  TRefusingStream refusing;
  TS_BufferStream buffered(refusing);
  // Six bytes do not fit in a buffer of four, so this call itself has to write out and meets the
  // refusal.
  ExpectRaises<EWriteError>([&] { buffered.WriteBuffer("abcdef", 6); }, "Stream write error");
  buffered.WriteBuffer("ab", 2);
  // Reading would go on behind bytes that never reached the stream.
  char byte = 0;
  ExpectRaises<EWriteError>([&] { buffered.Read(&byte, 1); }, "Stream write error");
}

// Random reads, writes and seeks through a small buffer give the same bytes and positions as the
// same calls on the wrapped stream itself.
TEST(TS_BufferStream, BehavesLikeTheUnbufferedStreamUnderRandomOperations) {
  // One call moves up to 11 bytes, more than this buffer holds, so single calls cross refills and
  // write-outs.
  ScopedBufferSize small(7);
  std::mt19937 random(20261217);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const std::string initial(static_cast<std::size_t>(random() % 40), 'a');
    TStringStream direct(initial);
    TStringStream wrapped(initial);
    {
      TS_BufferStream buffered(wrapped);
      for (int step = 0; step < 30; ++step) {
        switch (random() % 3) {
          case 0: {
            const int count = static_cast<int>(random() % 12);
            EXPECT_EQ(ReadString(buffered, count), ReadString(direct, count));
            break;
          }
          case 1: {
            std::string bytes(random() % 12, '\0');
            for (char& ch : bytes) ch = static_cast<char>('A' + random() % 26);
            buffered.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
            direct.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
            break;
          }
          default: {
            // The added 1 makes the end itself a possible target and avoids a division by zero
            // when the stream is empty. The size comes from the direct stream because the wrapped
            // one may lack bytes still buffered.
            const std::int64_t target = static_cast<std::int64_t>(random() % (direct.Size() + 1));
            EXPECT_EQ(buffered.Seek(target, soBeginning), direct.Seek(target, soBeginning));
            break;
          }
        }
        EXPECT_EQ(buffered.Position(), direct.Position());
      }
    }
    EXPECT_EQ(wrapped.DataString(), direct.DataString());
  }
}

TEST(TS_TextStream, LinesEndAtLfCrOrCrLf) {
  TStringStream wrapped("a\r\nb\rc\nd");
  TS_TextStream text(wrapped);
  // CR LF has to count as one ending, or an empty line would appear between "a" and "b". The
  // unterminated "d" is still a line.
  for (const char* expected : {"a", "b", "c", "d"}) EXPECT_EQ(text.GetLine(), expected);
  EXPECT_TRUE(text.IsEof());
  EXPECT_EQ(text.GetLine(), "");
}

TEST(TS_TextStream, TokensNumbersAndCharacters) {
  TStringStream delimited("ab;c");
  TS_TextStream tokens(delimited);
  // The delimiter ends the token but stays in the stream, where GetChar finds it next.
  EXPECT_EQ(tokens.GetToken(",;"), "ab");
  EXPECT_EQ(tokens.GetChar(), ';');
  EXPECT_EQ(tokens.GetToken(",;"), "c");
  ExpectRaises<EReadError>([&] { tokens.GetChar(); }, "Stream read error");

  TStringStream numbers(" \t 42\n  2.5\n  12 34\n");
  TS_TextStream reader(numbers);
  EXPECT_EQ(reader.GetInteger(), 42);
  EXPECT_DOUBLE_EQ(reader.GetFloat(), 2.5);
  // The token runs to the line feed, blank included.
  ExpectRaises<EConvertError>([&] { reader.GetInteger(); }, "'12 34' is not a valid integer value");
}

TEST(TS_TextStream, PutOperationsChainAndWriteArgsSeparatesWithBlanks) {
  TStringStream wrapped;
  {
    TS_TextStream text(wrapped);
    // A blank follows the number here, while the character and the string run together: 1, 'x',
    // "y" become "1 xy".
    text.WriteArgs({1, 'x', "y"}).PutEndOfLine();
    text.WriteArgs({true, 2.5, 'c', 'd', std::string("é")}).PutLine("");
    text.PutChar('a').PutSpace().PutTab().PutInteger(-7).PutFloat(0.5).PutPChar("z");
    text.PutWideChar(u'\u20AC').Format("%d-%s", {3, "q"}).FormatLn("", {});
    text.WriteLn({});
  }
  // The wide character is written as two bytes, low byte first. The literal is split after \x20
  // because a hex escape would otherwise take the following "3" as another digit.
  EXPECT_EQ(wrapped.DataString(),
            "1 xy\r\nTrue 2.5 cdé\r\na \t-70.5z\xAC\x20"
            "3-q\r\n\r\n");
}

TEST(TS_TextStream, OwnsTheFileItOpened) {
  ScopedFolder folder;
  const std::string fileName = folder.File("lines.txt");
  // The returned object ends with this statement, which has to write out and close the file before
  // the next line opens it for reading.
  TS_TextStream::CreateFromFile(fileName, fmCreate)->PutLine("first").PutLine("second");
  auto reader = TS_TextStream::CreateFromFile(fileName, fmOpenRead);
  EXPECT_EQ(reader->GetLine(), "first");
  EXPECT_EQ(reader->GetLine(), "second");
  EXPECT_TRUE(reader->IsEof());
}

}  // namespace
}  // namespace halyard
