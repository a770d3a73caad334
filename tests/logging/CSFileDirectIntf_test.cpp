// Tests of the .csl writer: record bytes, quoting, item selection, type filter, rotation into
// parts, part names, path rules and recovery from a short write.
#include "logging/CSFileDirectIntf.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/Streams.h"
#include "logging/CslReader.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// A writer with fixed who, where and when, and a switch that makes the next write short.
class TTestWriter : public TebCSFileDirect {
 public:
  // The byte-for-byte test spells these values out in its expected payload. The time stamp's
  // second member is written before the dot and the first after it: 738000.45296789.
  TTestWriter() {
    SetComputerName("HOST");
    SetAppName("app");
    SetThreadID(7);
    SetTimeStamp({45296789, 738000});
  }
  // The real process number would differ from run to run and break the literal "ProcessID=42".
  std::uint32_t PacketProcessID() override { return 42; }

  // When not negative, the next write stops after this many bytes.
  std::int64_t ShortWriteBytes = -1;

 protected:
  std::int64_t WriteToLogFile(const void* buffer, std::int64_t count) override {
    if (ShortWriteBytes < 0) return TebCSFileDirect::WriteToLogFile(buffer, count);
    // The minimum keeps a limit larger than the record from reading past the end of the buffer.
    const std::int64_t allowed = std::min(count, ShortWriteBytes);
    // Switched off before the write, so exactly one write is cut and the following record goes
    // through whole. The smaller count returned below is how the base class learns that bytes are
    // missing.
    ShortWriteBytes = -1;
    return TebCSFileDirect::WriteToLogFile(buffer, allowed);
  }
};

// Gives each test a new folder of its own, so file existence and directory listings reflect that
// test alone. The folder goes away with everything in it afterwards.
class CSFileDirectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs this writable string, which
    // holds the real folder name after the call.
    std::string pattern = ::testing::TempDir() + "csl_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
  }
  void TearDown() override {
    // The overload with an error code does not throw on a file system error, so a failed removal
    // does not fail the test.
    std::error_code ignored;
    fs::remove_all(Folder, ignored);
  }

  std::string InFolder(const std::string& name) const { return Folder + "/" + name; }
  static std::string Bytes(const std::string& fileName) { return ReadFileToString(fileName); }
  static std::string LittleEndian32(std::uint32_t value) {
    std::string bytes;
    // Shifting gives the low byte first whatever the byte order of the machine: 100000 is
    // 0x000186A0 and becomes A0 86 01 00.
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
    return bytes;
  }
  // Message texts of the records in a file.
  static std::vector<std::string> Texts(const std::string& fileName) {
    // ReadCslFile raises on anything but whole records, so comparing the texts also proves that
    // the file holds no torn or foreign bytes.
    std::vector<std::string> texts;
    for (const TCslRecord& record : ReadCslFile(fileName)) texts.push_back(record.Value("MsgText"));
    return texts;
  }

  std::string Folder;
};

TEST_F(CSFileDirectTest, WritesRecordByteForByte) {
  TTestWriter writer;
  writer.SetPath(InFolder("Site.csl"));
  writer.SendMsg("Hello world");

  // The quotes enclose the whole item, key included, and only MsgText has them because of its
  // space.
  const std::string payload =
      "<BOM>MsgType=0|MsgContent=7|\"MsgText=Hello world\"|TimeStamp=738000.45296789|"
      "ProcessID=42|ThreadName=7|AppName=app|ComputerName=HOST<EOM>";
  // The explicit size 4 is needed: without it the string would end at the first zero byte, after
  // \x04. The length that follows counts the payload with <BOM> and <EOM>, but not the eight
  // header bytes.
  const std::string expected = std::string("\x04\x00\x00\x7F", 4) +
                               LittleEndian32(static_cast<std::uint32_t>(payload.size())) + payload;
  EXPECT_EQ(Bytes(InFolder("Site.csl")), expected);

  const std::vector<TCslRecord> records = ReadCslFile(InFolder("Site.csl"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Keys(),
            (std::vector<std::string>{"MsgType", "MsgContent", "MsgText", "TimeStamp", "ProcessID",
                                      "ThreadName", "AppName", "ComputerName"}));
  EXPECT_EQ(records[0].Value("MsgText"), "Hello world");
}

TEST_F(CSFileDirectTest, QuotesItemsThatNeedIt) {
  struct Case {
    std::string text;
    std::string item;
  };
  // A space, a "|", a quote, a tab or a line break makes the item quoted, and inner quotes are
  // doubled. An empty value, a further "=" and bytes above 127 do not.
  const Case cases[] = {
      {"Hello", "MsgText=Hello"},
      {"", "MsgText="},
      {"Hello world", "\"MsgText=Hello world\""},
      {"a|b", "\"MsgText=a|b\""},
      {"say \"hi\"", "\"MsgText=say \"\"hi\"\"\""},
      {"one\r\ntwo", "\"MsgText=one\r\ntwo\""},
      {"tab\there", "\"MsgText=tab\there\""},
      {"x=y", "MsgText=x=y"},
      {"caf\xC3\xA9", "MsgText=caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TCodeSitePacket packet;
    packet.MsgText = c.text;
    const std::string payload = CslRecordPayload(packet);
    // Searching with the separators on both sides makes the match exact: an unwanted quote around
    // the item, or extra text after it, would not be found.
    EXPECT_NE(payload.find("|" + c.item + "|"), std::string::npos) << payload;
  }
}

TEST_F(CSFileDirectTest, ReaderRecoversValuesWithSeparatorsQuotesAndLineBreaks) {
  TTestWriter writer;
  writer.SetPath(InFolder("Site.csl"));
  // The text holds a separator, quotes and a "=", so it survives only if the writer's quoting and
  // the reader's splitting agree. The data below adds line breaks, including one at the very end.
  const std::string message = "a|b \"c\" d=e";
  const std::string data = "line 1|x\r\nline \"2\"\r\n";
  writer.SendPacket(mtInfo, mtStringList, message, data, "TStringList");

  const std::vector<TCslRecord> records = ReadCslFile(InFolder("Site.csl"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Value("MsgText"), message);
  EXPECT_EQ(records[0].Value("Details"), data);
  EXPECT_EQ(records[0].Value("TypeName"), "TStringList");
}

TEST_F(CSFileDirectTest, WritesOptionalItemsOnlyWhenSetInTheirOrder) {
  TTestWriter writer;
  writer.SetPath(InFolder("Site.csl"));
  writer.SendMsg("plain");
  // These settings stay with the writer, so they are made after the first record, which must show
  // none of them.
  writer.SetCategory("Cat");
  writer.SetRequestId("req");
  writer.SetCorrelationId("corr");
  writer.SetSessionID("bearer-secret");
  writer.SetActor("alice");
  writer.SetCategoryColor(0x0000FF);
  writer.SendXMLData("doc", "<a/>");
  // White counts as no color: the third record has to lack the item although a color was set
  // before.
  writer.SetCategoryColor(clWhite);
  writer.SendMsg("white");

  const std::vector<TCslRecord> records = ReadCslFile(InFolder("Site.csl"));
  ASSERT_EQ(records.size(), 3u);
  // An unset item must be absent, not present with an empty value, hence Has instead of Value.
  for (const char* key : {"Details", "TypeName", "Category", "RequestID", "CorrelationID",
                          "SessionID", "Actor", "CategoryColor", "DispatchID"})
    EXPECT_FALSE(records[0].Has(key)) << key;
  // The order is part of the format checked here: Details follows MsgText directly, while TypeName
  // and the other optional items come after ComputerName.
  EXPECT_EQ(records[1].Keys(),
            (std::vector<std::string>{"MsgType", "MsgContent", "MsgText", "Details", "TimeStamp",
                                      "ProcessID", "ThreadName", "AppName", "ComputerName",
                                      "TypeName", "Category", "RequestID", "CorrelationID",
                                      "SessionID", "Actor", "CategoryColor"}));
  EXPECT_EQ(records[1].Value("MsgContent"), "35");
  EXPECT_EQ(records[1].Value("TypeName"), "Xml Data");
  // The color is written as a decimal number, so 0x0000FF reads 255.
  EXPECT_EQ(records[1].Value("CategoryColor"), "255");
  EXPECT_EQ(records[1].Value("SessionID"), LogSafeSessionID("bearer-secret"));
  // The raw session ID must appear nowhere in the file, so all its bytes are searched, not just
  // the SessionID item.
  EXPECT_EQ(Bytes(InFolder("Site.csl")).find("bearer-secret"), std::string::npos);
  EXPECT_FALSE(records[2].Has("CategoryColor"));
}

TEST_F(CSFileDirectTest, KeepsOnlyViewerMessageTypes) {
  struct Case {
    int msgType;
    bool written;
  };
  // The values sit on both sides of each limit: 11 and 16 are written while 12 to 15 are dropped,
  // and 45 is the last type kept before 46.
  const Case cases[] = {{0, true},   {11, true}, {12, false}, {13, false}, {14, false},
                        {15, false}, {16, true}, {45, true},  {46, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msgType);
    // Adding 1 keeps the minus sign out of the name: type -1 uses Types0.csl.
    const std::string fileName = InFolder("Types" + std::to_string(c.msgType + 1) + ".csl");
    TTestWriter writer;
    writer.SetPath(fileName);
    writer.SendPacket(c.msgType, mtText, "", "", "");
    // A dropped message must not even create an empty file.
    EXPECT_EQ(fs::exists(fileName), c.written);
    if (c.written) {
      const std::string bytes = Bytes(fileName);
      EXPECT_EQ(bytes.substr(0, 4), std::string("\x04\x00\x00\x7F", 4));
      EXPECT_EQ(ReadCslRecords(bytes).size(), 1u);
    }
  }
}

TEST_F(CSFileDirectTest, SeparatorAndClearFromTheApiObject) {
  TTestWriter writer;
  writer.SetPath(InFolder("Site.csl"));
  writer.AddSeparator();
  writer.Clear();
  writer.ScratchPad(1, "pad");
  const std::vector<TCslRecord> records = ReadCslFile(InFolder("Site.csl"));
  // Three calls leave one record, of type 11 from the separator; Clear and ScratchPad add nothing
  // to the file.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Value("MsgType"), "11");
  // Value returns an empty string for a missing key too, so Has is needed to show that an empty
  // MsgText was really written.
  EXPECT_TRUE(records[0].Has("MsgText"));
  EXPECT_EQ(records[0].Value("MsgText"), "");
}

TEST_F(CSFileDirectTest, NamesParts) {
  struct Case {
    std::uint32_t maxParts;
    std::uint32_t part;
    std::string name;
  };
  // With a maximum of 0 or 1 the part number is left out, even for part 2. Above that it is padded
  // with spaces so that names line up: part 5 has no padding with 10 parts, one space with 100 and
  // two with 1000.
  const Case cases[] = {
      {0, 2, "Site.csl"},     {1, 1, "Site.csl"},      {3, 1, "Site1.csl"},
      {3, 3, "Site3.csl"},    {10, 5, "Site5.csl"},    {99, 12, "Site12.csl"},
      {100, 5, "Site 5.csl"}, {100, 50, "Site50.csl"}, {1000, 5, "Site  5.csl"},
  };
  TTestWriter writer;
  writer.SetPath(InFolder("Site.csl"));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxParts) + "/" + std::to_string(c.part));
    writer.SetMaxParts(c.maxParts);
    EXPECT_EQ(writer.PartFileName(c.part), InFolder(c.name));
  }
}

TEST_F(CSFileDirectTest, SettingPathForcesExtensionAndRejectsMissingFolder) {
  struct Case {
    std::string value;
    std::string path;
  };
  // Another extension is replaced, a missing one added and enclosing quotes removed. A folder that
  // does not exist, or a name with no folder at all, leaves the path empty.
  const Case cases[] = {
      {InFolder("Site.log"), InFolder("Site.csl")},
      {InFolder("Site"), InFolder("Site.csl")},
      {"\"" + InFolder("Quoted.csl") + "\"", InFolder("Quoted.csl")},
      {InFolder("missing/Site.csl"), ""},
      {"Site.csl", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TTestWriter writer;
    writer.SetPath(c.value);
    EXPECT_EQ(writer.Path(), c.path);
  }

  TTestWriter strict;
  strict.SetSilentErrors(false);
  try {
    strict.SetPath(InFolder("missing/Site"));
    FAIL() << "no exception";
  } catch (const ECSFileDirect& e) {
    // The message names Site.csl although "missing/Site" was passed in, so the extension is
    // already in place when the folder is rejected.
    EXPECT_EQ(std::string(e.what()), "Invalid Log file path: " + InFolder("missing/Site.csl"));
  }
  EXPECT_EQ(strict.Path(), "");
}

TEST_F(CSFileDirectTest, WritesNothingWithoutAValidPath) {
  TTestWriter writer;
  writer.SetPath(InFolder("missing/Site.csl"));
  writer.SendMsg("lost");
  // Neither setting the path nor sending may create the missing folder.
  EXPECT_FALSE(fs::exists(InFolder("missing")));

  TTestWriter strict;
  strict.SetSilentErrors(false);
  try {
    // No path was ever set on this writer, so the message ends with an empty name.
    strict.SendMsg("lost");
    FAIL() << "no exception";
  } catch (const ECSFileDirect& e) {
    EXPECT_EQ(std::string(e.what()), "Log file path is invalid: ");
  }
}

TEST_F(CSFileDirectTest, KeepOpenHoldsTheFileUntilClosed) {
  TTestWriter writer;
  writer.SetPath(InFolder("Site.csl"));
  writer.SendMsg("one");
  // Without KeepOpen the file is closed again after each message, and LogFileCreated reports
  // whether it is open now, not whether it exists.
  EXPECT_FALSE(writer.LogFileCreated());
  writer.SetKeepOpen(true);
  writer.SendMsg("two");
  EXPECT_TRUE(writer.LogFileCreated());
  EXPECT_EQ(writer.CurrLogFileName(), InFolder("Site.csl"));
  writer.SendMsg("three");
  writer.CloseLogFile();
  EXPECT_FALSE(writer.LogFileCreated());
  EXPECT_EQ(Texts(InFolder("Site.csl")), (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(CSFileDirectTest, ChecksSizeBeforeEachRecord) {
  struct Case {
    std::size_t existingBytes;
    bool rotated;
  };
  // A maximum size of 1 means 1024 bytes, and the size is checked before the new record is added.
  // A file of 1023 bytes therefore still takes the record and ends above the limit, while one of
  // 1024 is moved to part 2 first.
  const Case cases[] = {{1023, false}, {1024, true}, {5000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.existingBytes);
    // Starts each case empty, as a Site2.csl left by a rotated case would spoil the next one.
    fs::remove_all(Folder);
    fs::create_directory(Folder);
    const std::string filler(c.existingBytes, 'x');
    WriteStringToFile(InFolder("Site1.csl"), filler);
    TTestWriter writer;
    writer.SetPath(InFolder("Site.csl"));
    writer.SetMaxSize(1);
    writer.SetMaxParts(3);
    writer.SendMsg("next");
    if (c.rotated) {
      EXPECT_EQ(Bytes(InFolder("Site2.csl")), filler);
      EXPECT_EQ(Texts(InFolder("Site1.csl")), std::vector<std::string>{"next"});
    } else {
      EXPECT_FALSE(fs::exists(InFolder("Site2.csl")));
      // The filler is no valid record, so the reader would raise here; comparing the leading bytes
      // shows that the file was appended to.
      EXPECT_EQ(Bytes(InFolder("Site1.csl")).substr(0, filler.size()), filler);
    }
  }
}

TEST_F(CSFileDirectTest, RotatesIntoPartsAndDropsTheOldest) {
  WriteStringToFile(InFolder("Site2.csl"), "old2");
  WriteStringToFile(InFolder("Site3.csl"), "old3");
  TTestWriter writer;
  writer.SetPath(InFolder("Site.csl"));
  writer.SetMaxSize(1);
  writer.SetMaxParts(3);
  writer.SetKeepOpen(true);
  const std::string big(1100, 'a');
  writer.SendMsg("r1" + big);  // part 1 was empty: written, and now above the limit
  writer.SendMsg("r2");

  // Before r2 is written the parts move up by one: "old3" is dropped, "old2" goes from part 2 to
  // part 3, r1 from part 1 to part 2, and r2 opens a new part 1.
  EXPECT_EQ(Texts(InFolder("Site1.csl")), std::vector<std::string>{"r2"});
  EXPECT_EQ(Texts(InFolder("Site2.csl")), std::vector<std::string>{"r1" + big});
  EXPECT_EQ(Bytes(InFolder("Site3.csl")), "old2");

  // A long run never keeps more than MaxParts files, each ending at the first record past 1 KB.
  for (int index = 0; index < 40; ++index) writer.SendMsg("m" + std::to_string(index) + big);
  writer.CloseLogFile();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Folder))
    names.push_back(entry.path().filename().string());
  // A directory iterator gives no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Site1.csl", "Site2.csl", "Site3.csl"}));
  // m0 still joins r2 in part 1, but each text is over 1024 bytes, so every later message starts a
  // new file. After 40 messages the last three remain, the newest in part 1.
  EXPECT_EQ(Texts(InFolder("Site1.csl")), std::vector<std::string>{"m39" + big});
  EXPECT_EQ(Texts(InFolder("Site2.csl")), std::vector<std::string>{"m38" + big});
  EXPECT_EQ(Texts(InFolder("Site3.csl")), std::vector<std::string>{"m37" + big});
}

TEST_F(CSFileDirectTest, SinglePartRestartsTheFileAtTheLimit) {
  TTestWriter writer;
  writer.SetPath(InFolder("Site.csl"));
  writer.SetMaxSize(1);
  writer.SendMsg(std::string(1100, 'a'));
  writer.SendMsg("fresh");
  // With one part there is nowhere to move the old content, so it is discarded and the file begins
  // again with the new record.
  EXPECT_EQ(Texts(InFolder("Site.csl")), std::vector<std::string>{"fresh"});
}

TEST_F(CSFileDirectTest, KeepsPartOneWhenItCannotBeRenamed) {
  // A folder in the place of part 2 makes the rename of part 1 fail.
  fs::create_directories(InFolder("Site2.csl/blocker"));
  TTestWriter writer;
  writer.SetPath(InFolder("Site.csl"));
  writer.SetMaxSize(1);
  writer.SetMaxParts(2);
  const std::string big(1100, 'a');
  writer.SendMsg(big);
  writer.SendMsg("after");
  // When the rename fails, the new record is appended to part 1 although it is above the limit:
  // growing too large is preferred to losing records.
  EXPECT_EQ(Texts(InFolder("Site1.csl")), (std::vector<std::string>{big, "after"}));
}

TEST_F(CSFileDirectTest, ShortWriteLeavesNoPartialRecordAndRaisesOnlyWithoutSilentErrors) {
  for (bool silent : {true, false}) {
    SCOPED_TRACE(silent ? "silent" : "strict");
    const std::string file = InFolder(silent ? "Silent.csl" : "Strict.csl");
    TTestWriter writer;
    writer.SetSilentErrors(silent);
    writer.SetPath(file);
    writer.SetKeepOpen(true);
    writer.SendMsg("first");
    // Taken while the file holds one whole record; the failed write must bring it back to exactly
    // these bytes.
    const std::string before = Bytes(file);

    // Ten bytes cover the eight-byte header and two bytes of the payload, so a record has visibly
    // begun.
    writer.ShortWriteBytes = 10;
    if (silent) {
      writer.SendMsg("second");
    } else {
      ExpectRaises<ECSFileDirect>([&] { writer.SendMsg("second"); },
                                  "Incomplete messages written to log file: " + file);
    }
    // The failure is counted in both modes; SilentErrors decides only whether it is raised as
    // well.
    EXPECT_EQ(writer.FailedWrites(), 1u);
    // A failed write closes the file even though KeepOpen is set, so the next message has to open
    // it again.
    EXPECT_FALSE(writer.LogFileCreated());
    EXPECT_EQ(Bytes(file), before);

    writer.SendMsg("third");
    writer.CloseLogFile();
    // The third message succeeds, so the count stays at 1 and the writer is usable after a
    // failure.
    EXPECT_EQ(writer.FailedWrites(), 1u);
    EXPECT_EQ(Texts(file), (std::vector<std::string>{"first", "third"}));
  }
}

TEST_F(CSFileDirectTest, TornLastRecordIsCutOffBeforeTheNextRecord) {
  const std::string file = InFolder("Site.csl");
  std::string whole;
  std::string next;
  {
    TTestWriter writer;
    writer.SetPath(file);
    writer.SendMsg("first");
    whole = Bytes(file);
    writer.SendMsg("second");
    // Cutting off the first record leaves the exact bytes of a second one, so the damaged tails
    // below are made from real output.
    next = Bytes(file).substr(whole.size());
  }
  struct Case {
    const char* name;
    std::string tail;  // after the whole first record
    bool cut;
  };
  // The five-byte tail is the marker and one byte of the length. "<EOX>" is as long as the "<EOM>"
  // it replaces, so there the length still fits and only the end mark is wrong.
  const Case cases[] = {
      {"nothing after", "", false},
      {"part of a header", next.substr(0, 5), true},
      {"header and part of the payload", next.substr(0, next.size() / 2), true},
      {"payload without its end", next.substr(0, next.size() - 5) + "<EOX>", true},
      {"a length running past the end", next.substr(0, 4) + LittleEndian32(100000) + next.substr(8),
       true},
      // Damage followed by a record: what comes after it may still be read, so nothing is cut.
      {"a torn record followed by a whole one", next.substr(0, next.size() / 2) + next, false},
      {"bytes that are no record of ours", "garbage", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStringToFile(file, whole + c.tail);
    TTestWriter writer;
    writer.SetPath(file);
    writer.SendMsg("after");
    writer.CloseLogFile();
    const std::string bytes = Bytes(file);
    const std::string kept = c.cut ? whole : whole + c.tail;
    // What must be kept is compared byte for byte: the first record alone after a cut, otherwise
    // the damage too, with the new record behind it.
    EXPECT_EQ(bytes.substr(0, kept.size()), kept);
    if (c.cut) {
      // Limited to the cut cases because the reader raises on the damage that is left in place.
      EXPECT_EQ(Texts(file), (std::vector<std::string>{"first", "after"}));
    }
    // Only the first opening looks at the tail: the writer's own records are whole.
    writer.SendMsg("again");
    writer.CloseLogFile();
    EXPECT_EQ(Bytes(file).substr(0, bytes.size()), bytes);
  }
}

TEST_F(CSFileDirectTest, RecordTornByAKilledWriterIsCutOffAtTheNextStart) {
  const std::string file = InFolder("Site.csl");
  // The pipe tells the parent when half a record has been written; killing the child earlier could
  // leave a whole file and test nothing.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);  // never outlive a parent that failed
    // Writes half of every record after the first, then waits to be killed.
    class THalfWriter : public TTestWriter {
     public:
      int Ready = -1;
      int Records = 0;

     protected:
      std::int64_t WriteToLogFile(const void* buffer, std::int64_t count) override {
        if (++Records == 1) return TTestWriter::WriteToLogFile(buffer, count);
        // Half of the record reaches the file. The result is not needed because this method never
        // returns.
        TTestWriter::WriteToLogFile(buffer, count / 2);
        (void)!write(Ready, "k", 1);
        // Not returning keeps the writer from noticing the short write and removing it. The loop
        // is there because pause returns after a handled signal.
        for (;;) pause();
      }
    } writer;
    writer.Ready = ready[1];
    writer.SetPath(file);
    writer.SetKeepOpen(true);
    writer.SendMsg("first");
    writer.SendMsg(std::string(60000, 'x'));
    // Reached only if the second message did not block. _exit ends the child without running the
    // rest of the test program in it.
    _exit(1);
  }
  char byte = 0;
  const bool childReady = read(ready[0], &byte, 1) == 1;
  kill(child, SIGKILL);
  int status = 0;
  // Waiting ensures that the child is gone before its file is read, and leaves no zombie process.
  waitpid(child, &status, 0);
  close(ready[0]);
  close(ready[1]);
  // Asserted only after the child is reaped and the pipe closed, because a failing ASSERT leaves
  // the test at once.
  ASSERT_TRUE(childReady);
  ASSERT_TRUE(WIFSIGNALED(status));
  // Proves the starting point: if the file were whole, the check after the restart would pass
  // without any repair.
  EXPECT_THROW(ReadCslFile(file), std::runtime_error) << "the child left no torn record";

  TTestWriter writer;
  writer.SetPath(file);
  writer.SendMsg("after");
  writer.CloseLogFile();
  EXPECT_EQ(Texts(file), (std::vector<std::string>{"first", "after"}));
}

TEST_F(CSFileDirectTest, ClearLogFileDeletesEveryPart) {
  TTestWriter writer;
  writer.SetPath(InFolder("Site.csl"));
  writer.SetMaxParts(3);
  for (const char* name : {"Site1.csl", "Site2.csl", "Site3.csl", "Site4.csl"})
    WriteStringToFile(InFolder(name), "x");
  writer.ClearLogFile();
  EXPECT_FALSE(fs::exists(InFolder("Site1.csl")));
  EXPECT_FALSE(fs::exists(InFolder("Site3.csl")));
  // Deletion stops at the maximum of 3, so a file numbered 4 is left alone.
  EXPECT_TRUE(fs::exists(InFolder("Site4.csl")));

  // With a single part the file has no number, so ClearLogFile must now delete Site.csl itself.
  writer.SetMaxParts(1);
  WriteStringToFile(InFolder("Site.csl"), "x");
  writer.ClearLogFile();
  EXPECT_FALSE(fs::exists(InFolder("Site.csl")));
}

}  // namespace
}  // namespace halyard
