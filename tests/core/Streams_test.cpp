// Streams: seeking and short reads on every stream kind, copying, memory and string stream
// content, and the exact errors of file streams and whole-file helpers.
#include "core/Streams.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>

#include "core/Exception.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

// The string gets its full size first because ReadBuffer fills a buffer that already exists and
// raises when it cannot deliver the whole count. The rewind makes the result independent of the
// caller's position, but the stream is left at its end.
std::string ReadAll(TStream& stream) {
  std::string text(static_cast<std::size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  stream.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  return text;
}

// Every kind of stream holding "0123456789" at position 0.
struct StreamKind {
  const char* name;
  // Each call builds a new stream, so no case inherits a position from the one before. The folder
  // matters to the file kind only, which reuses one file name and relies on fmCreate to empty it
  // each time.
  std::function<std::unique_ptr<TStream>(const ScopedFolder&)> make;
};

std::vector<StreamKind> StreamKinds() {
  return {
      {"memory",
       [](const ScopedFolder&) {
         auto stream = std::make_unique<TMemoryStream>();
         stream->WriteBuffer("0123456789", 10);
         // Writing leaves the position at 10, so without this rewind the stream would not start at
         // its first digit.
         stream->SetPosition(0);
         return std::unique_ptr<TStream>(std::move(stream));
       }},
      {"string",
       [](const ScopedFolder&) {
         return std::unique_ptr<TStream>(new TStringStream("0123456789"));
       }},
      {"file",
       [](const ScopedFolder& folder) {
         auto stream = std::make_unique<TFileStream>(folder.File("digits"), fmCreate);
         stream->WriteBuffer("0123456789", 10);
         stream->SetPosition(0);
         return std::unique_ptr<TStream>(std::move(stream));
       }},
  };
}

TEST(Streams, SeekOriginsAndShortReadsBehaveAlikeOnEveryStream) {
  struct Case {
    std::int64_t start;
    std::int64_t offset;
    TSeekOrigin origin;
    std::int64_t position;
    std::string readFour;  // what Read of 4 bytes gives from there
  };
  // An offset from soEnd is added to the size: -3 gives 10 - 3 = 7, where only "789" is left and
  // Read returns 3 instead of 4. A position past the end is allowed, so offset 14 gives 14 and a
  // read of nothing.
  const Case cases[] = {
      {5, 2, soBeginning, 2, "2345"}, {5, 2, soCurrent, 7, "789"}, {5, -3, soEnd, 7, "789"},
      {5, -5, soCurrent, 0, "0123"},  {0, 0, soEnd, 10, ""},       {0, 14, soBeginning, 14, ""},
  };
  ScopedFolder folder("streams");
  for (const StreamKind& kind : StreamKinds()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + " from " + std::to_string(c.start) + " offset " +
                   std::to_string(c.offset) + " origin " + std::to_string(c.origin));
      std::unique_ptr<TStream> stream = kind.make(folder);
      stream->SetPosition(c.start);
      EXPECT_EQ(stream->Seek(c.offset, c.origin), c.position);
      EXPECT_EQ(stream->Position(), c.position);
      char buffer[4] = {};
      std::int64_t got = stream->Read(buffer, 4);
      // Cutting the buffer to the returned count checks the count and the bytes together: "789"
      // matches only if Read returned 3.
      EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), c.readFour);
      EXPECT_EQ(stream->Size(), 10);
    }
  }
}

TEST(Streams, SeekBeforeStartAndReadBufferPastEndRaise) {
  ScopedFolder folder("streams");
  for (const StreamKind& kind : StreamKinds()) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<TStream> stream = kind.make(folder);
    // Only the side before the start is an error; seeking past the end is accepted by the same
    // streams.
    EXPECT_THROW(stream->Seek(-1, soBeginning), EStreamError);
    // Two bytes remain from position 8. Read would return a short count here, while ReadBuffer
    // treats anything less than the 4 bytes asked for as an error.
    stream->SetPosition(8);
    char buffer[4];
    try {
      stream->ReadBuffer(buffer, 4);
      ADD_FAILURE() << "ReadBuffer past the end did not raise";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Stream read error");
    }
  }
}

TEST(Streams, CopyFromCopiesCountFromPositionOrAllFromStart) {
  TStringStream source("abcdefgh");
  source.SetPosition(8);
  TMemoryStream all;
  // A count of 0 means the whole source from its start, so all 8 bytes arrive although the source
  // stood at its end.
  EXPECT_EQ(all.CopyFrom(source, 0), 8);
  EXPECT_EQ(ReadAll(all), "abcdefgh");

  source.SetPosition(2);
  TStringStream part("XY");
  part.Seek(0, soEnd);
  // A count other than 0 starts at the source's current position: from 2 it takes "cde" and leaves
  // the source at 5.
  EXPECT_EQ(part.CopyFrom(source, 3), 3);
  EXPECT_EQ(part.DataString(), "XYcde");
  EXPECT_EQ(source.Position(), 5);

  // Only "fgh" is left after position 5, so 4 bytes cannot be delivered.
  EXPECT_THROW(part.CopyFrom(source, 4), EReadError);
}

TEST(Streams, MemoryStreamGrowsWithZeroGapAndSetSizeClampsPosition) {
  TMemoryStream stream;
  stream.Seek(3, soBeginning);
  // The seek went past the end of an empty stream, and the write fills the gap with zero bytes: 3
  // zeros and 2 letters make 5. The comparisons give explicit lengths because a zero byte would
  // end a plain C string.
  stream.WriteBuffer("ab", 2);
  EXPECT_EQ(std::string(stream.Memory(), 5), std::string("\0\0\0ab", 5));
  // From inside the content past its end: overwrites, then grows.
  stream.Seek(4, soBeginning);
  stream.WriteBuffer("xyz", 3);
  EXPECT_EQ(std::string(stream.Memory(), 7), std::string("\0\0\0axyz", 7));
  EXPECT_EQ(stream.Position(), 7);
  stream.WriteBuffer("!", 1);
  EXPECT_EQ(stream.Size(), 8);
  // Room asked for, more or less than the content, changes neither the content nor the position.
  for (const std::int64_t capacity : {64, 3}) {
    stream.SetCapacity(capacity);
    EXPECT_EQ(std::string(stream.Memory(), 8), std::string("\0\0\0axyz!", 8));
    EXPECT_EQ(stream.Position(), 8);
  }
  // The position was 8 and would lie beyond the new end, so it is pulled back to 2.
  stream.SetSize(2);
  EXPECT_EQ(stream.Position(), 2);
  EXPECT_EQ(stream.Size(), 2);
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Position(), 0);
}

TEST(Streams, StringStreamOverwritesInPlaceAndKeepsTheRest) {
  TStringStream stream("Hello world");
  stream.SetPosition(6);
  stream.WriteString("W");
  EXPECT_EQ(stream.DataString(), "Hello World");
  stream.SetPosition(6);
  // Asking for more than is left gives the rest, not an error: 100 from position 6 yields the 5
  // bytes of "World". At the end the result is empty.
  EXPECT_EQ(stream.ReadString(100), "World");
  EXPECT_EQ(stream.ReadString(3), "");

  TBytesStream bytes({0x00, 0xFF, 0x10});
  EXPECT_EQ(bytes.Size(), 3);
  EXPECT_EQ(bytes.Bytes(), (std::vector<std::uint8_t>{0x00, 0xFF, 0x10}));
}

TEST(Streams, FileModesCreateTruncateAndKeepContent) {
  ScopedFolder folder("streams");
  std::string name = folder.File("data.bin");
  // The length 13 is given so that the zero byte and the "x" after it are written; a plain C
  // string would stop after 11 bytes.
  WriteStringToFile(name, std::string("old content\0x", 13));
  {
    // Opening for read and write keeps the content and starts at 0, so three bytes are replaced
    // and the other ten stay.
    TFileStream stream(name, fmOpenReadWrite | fmShareDenyNone);
    EXPECT_EQ(stream.Size(), 13);
    stream.WriteBuffer("OLD", 3);
  }
  EXPECT_EQ(ReadFileToString(name), std::string("OLD content\0x", 13));
  {
    TFileStream stream(name, fmCreate | fmShareExclusive);
    EXPECT_EQ(stream.Size(), 0);
    stream.WriteBuffer("new", 3);
    // Growing the file past the 3 bytes written adds two zero bytes, which the comparison after
    // the block expects.
    stream.SetSize(5);
  }
  EXPECT_EQ(ReadFileToString(name), std::string("new\0\0", 5));

  TFileStream readOnly(name, fmOpenRead);
  try {
    readOnly.WriteBuffer("x", 1);
    ADD_FAILURE() << "writing a read-only stream did not raise";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "Stream write error");
  }
}

TEST(Streams, FileOpenAndCreateErrorsNameTheFileAndTheSystemReason) {
  ScopedFolder folder("streams");
  std::string missing = folder.File("missing.txt");
  std::string inMissingFolder = folder.File("no/such.txt");
  // An empty name yields the path of the folder itself, which exists but cannot be opened as a
  // file.
  std::string aFolder = folder.File("");
  struct Case {
    const char* what;
    std::function<void()> action;
    std::string expected;
    // Selects the exact class name expected below. Both classes are caught as EStreamError, so the
    // catch alone would not tell a failed create from a failed open.
    bool createError;
  };
  const Case cases[] = {
      {"open missing", [&] { TFileStream s(missing, fmOpenRead); },
       "Cannot open file \"" + missing + "\". No such file or directory", false},
      {"open folder", [&] { TFileStream s(aFolder, fmOpenRead); },
       "Cannot open file \"" + aFolder + "\". Is a directory", false},
      {"create in missing folder", [&] { TFileStream s(inMissingFolder, fmCreate); },
       "Cannot create file \"" + inMissingFolder + "\". No such file or directory", true},
      {"read whole missing", [&] { ReadFileToString(missing); },
       "Cannot open file \"" + missing + "\". No such file or directory", false},
      {"write whole in missing folder", [&] { WriteStringToFile(inMissingFolder, "x"); },
       "Cannot create file \"" + inMissingFolder + "\". No such file or directory", true},
      {"memory load missing", [&] { TMemoryStream().LoadFromFile(missing); },
       "Cannot open file \"" + missing + "\". No such file or directory", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.action();
      ADD_FAILURE() << "no exception";
    } catch (const EStreamError& e) {
      EXPECT_EQ(e.ClassName(), c.createError ? "EFCreateError" : "EFOpenError");
      EXPECT_EQ(e.Message(), c.expected);
    }
  }
}

TEST(Streams, MemoryStreamRoundTripsThroughFilesAndStreams) {
  ScopedFolder folder("streams");
  std::string name = folder.File("blob");
  // The leading zero byte, 0xFF and the CR LF pair would expose any handling of the content as
  // text on the way through the file.
  std::string bytes("\x00\x01\xFF\r\n=", 6);
  TMemoryStream saved;
  saved.WriteBuffer(bytes.data(), 6);
  saved.SaveToFile(name);
  EXPECT_EQ(ReadFileToString(name), bytes);

  TMemoryStream loaded;
  loaded.LoadFromFile(name);
  EXPECT_EQ(std::string(loaded.Memory(), 6), bytes);
  EXPECT_EQ(loaded.Position(), 0);

  TStringStream target;
  loaded.Seek(0, soEnd);
  loaded.SaveToStream(target);  // the whole content, whatever the position
  EXPECT_EQ(target.DataString(), bytes);
  TMemoryStream copy;
  // The target has just been written and not rewound, so loading must take its content from the
  // start and not from its position.
  copy.LoadFromStream(target);
  EXPECT_EQ(std::string(copy.Memory(), 6), bytes);
}

}  // namespace
}  // namespace halyard
