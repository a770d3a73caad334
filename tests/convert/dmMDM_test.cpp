// Tests of the document-message handler (the checks of a loaded text, typed reads) and of the
// streamed file copies (whole or nothing, exclusive creation).
#include "convert/dmMDM.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ConvertTestSupport.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "hl7/IEVNGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/ITXAGen.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// Holds the document-message handler to what it accepts and refuses, and the file copies to
// leaving either a complete target or none. Message texts are put together from the segments here
// by index, so most refused texts differ from the accepted one in a single place. CreateMDMAccess
// does its checks while it loads: it either returns an access object whose MDM() gives typed
// segments, or it throws. The copy tests work in a folder of their own and count its entries to
// find files left behind.
constexpr const char* kdmMDMSegments[] = {
    "MSH|^~\\&|CDAAPP|LAB^1.2.3^ISO|HALYARD|GP|20240102030405||MDM^T02|MSG1|P|2.3.1",
    "EVN|T02|20240101120000",
    "PID|1||123^^^AUSHIC^MC||SMITH^JOHN",
    "PV1|1|O||||||||DRWHO^WHO",
    "TXA|1|CN|TX|||||||||DOC-1^LAB",
    "OBX|1|ED|18842-5^Discharge summary^LN||^AP^ZIP^Base64^UEsD"};

// Joins the segments in the given order, each closed by a carriage return. A left-out index drops
// a segment and a swapped pair changes the order. The indexes must lie between 0 and 5, as they
// are not checked.
std::string dmMDMText(std::initializer_list<int> order) {
  std::string text;
  for (int index : order) text += std::string(kdmMDMSegments[index]) + "\r";
  return text;
}

class dmMDMTest : public ::testing::Test {
 protected:
  TConvertTestFramework FFramework;
};

TEST_F(dmMDMTest, AcceptsOneWellFormedMDMAndReadsItsSegments) {
  TRef<IMDMAccess> access = CreateMDMAccess(dmMDMText({0, 1, 2, 3, 4, 5}));
  TRef<IMESSAGE_MDM> mdm = access->MDM();
  EXPECT_EQ(access->MessageCount(), 1);
  EXPECT_EQ(mdm->MSH()->GetMessage_Control_ID(), "MSG1");
  EXPECT_EQ(mdm->EVN()->GetRecorded_Date(), "20240101120000");
  EXPECT_EQ(mdm->PID()->GetSetID(), "1");
  EXPECT_EQ(mdm->TXA()->GetUnique_Document_Number()->GetEntityIdentifier(), "DOC-1");
  ASSERT_TRUE(mdm->PV1());
  EXPECT_EQ(mdm->PV1Count(), 1);
  EXPECT_EQ(mdm->OBXCount(), 1);
  EXPECT_EQ(mdm->OBX()->GetObservation_Identifier()->GetText(), "Discharge summary");
  // The setter takes any index, and the range is checked when OBX() is read. With one OBX the
  // valid index is 0, so 1 and -1 fail alike. The setter stands outside the lambda, so an
  // exception from it would fail the test.
  mdm->SetOBXIndex(1);
  ExpectRaises<EHL7ParameterError>([&] { mdm->OBX(); }, kInvalidMDMOBXIndex);
  mdm->SetOBXIndex(-1);
  ExpectRaises<EHL7ParameterError>([&] { mdm->OBX(); }, kInvalidMDMOBXIndex);
}

TEST_F(dmMDMTest, RefusesTextsThatAreNotOneCheckedMDM) {
  const std::string one = dmMDMText({0, 1, 2, 3, 4, 5});
  const std::string header = "FHS|^~\\&|LAB\rBHS|^~\\&|LAB\r";
  struct Case {
    std::string text;
    std::string className;
    std::string messageStart;
  };
  // Covers three kinds of refusal. Nothing to read, or two messages in a batch, counts as "No
  // results". An ERR segment gives its own text, or a general one when it is empty. A second OBX,
  // a trailing NTE, PID before EVN and a missing PV1 break the structure.
  const Case cases[] = {
      {"", "EHL7ResponseException", "No results"},
      {"\r\n", "EHL7ResponseException", "No results"},
      {header + one + one + "BTS|2\rFTS|1\r", "EHL7ResponseException", "No results"},
      {one + "ERR|\r", "EHL7ResponseException", "Unspecified Server Error"},
      {one + "ERR|^^^100&Segment sequence error&HL70357\r", "EHL7ResponseException",
       "Segment sequence error"},
      {one + kdmMDMSegments[5] + "\r", "EHL7RoutingBadHL7Exception",
       "MDM Message structure invalid:"},
      {one + "NTE|1||note\r", "EHL7RoutingBadHL7Exception", "MDM Message structure invalid:"},
      {dmMDMText({0, 2, 1, 3, 4, 5}), "EHL7RoutingBadHL7Exception",
       "MDM Message structure invalid:"},
      {dmMDMText({0, 1, 2, 4, 5}), "EHL7RoutingBadHL7Exception", "MDM Message structure invalid:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // The exception must come from the creation itself, before any segment is asked for.
      CreateMDMAccess(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      // The class name is compared exactly, so a related exception class would not do. The message
      // is compared by its beginning, which leaves room for details after the colon.
      EXPECT_EQ(e.ClassName(), c.className);
      EXPECT_EQ(e.Message().substr(0, c.messageStart.size()), c.messageStart);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Streamed copies

class dmMDMCopyTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) { return FFolder.Path() + "/" + name; }
  static void Write(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the copy under test opens it.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) { return ReadFileToString(path); }
  // Entries of the folder, temporary files included.
  std::size_t EntryCount() {
    // A default-constructed iterator marks the end. Subfolders are not entered, so a folder counts
    // as one entry.
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(FFolder.Path()),
                      std::filesystem::directory_iterator()));
  }
  ScopedFolder FFolder;
};

TEST_F(dmMDMCopyTest, CopiesWholeFilesAndReplacesOrRefusesExistingTargets) {
  Write(Path("empty"), "");
  CopyFileStreamed(Path("empty"), Path("empty.copy"), true);
  EXPECT_EQ(Read(Path("empty.copy")), "");

  // Three blocks of 1 MiB, each with its own bytes so that a block written twice shows.
  std::string big;
  for (char fill : {'a', 'b', 'c'}) big += std::string(kFileCopyBlockSize, fill);
  Write(Path("big"), big);
  Write(Path("target"), "old content");
  // With false as the last argument an existing target is replaced; with true it is refused.
  CopyFileStreamed(Path("big"), Path("target"), false);
  EXPECT_EQ(Read(Path("target")), big);

  Write(Path("kept"), "kept");
  // The source is missing as well, yet the error names the target, so the target is checked before
  // the source is opened.
  ExpectRaises<EQDException>([&] { CopyFileStreamed(Path("missing"), Path("kept"), true); },
                             "CopyFile failed. File \"" + Path("kept") + "\" exists");
  EXPECT_EQ(Read(Path("kept")), "kept");
  // A link to nothing is a name that exists too.
  std::filesystem::create_symlink(Path("nowhere"), Path("link"));
  // The link leads nowhere, so a test that follows links would report the name as free and the
  // copy could create the file behind it.
  ExpectRaises<EQDException>([&] { CopyFileStreamed(Path("empty"), Path("link"), true); },
                             "CopyFile failed. File \"" + Path("link") + "\" exists");
  EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));
}

TEST_F(dmMDMCopyTest, FailedCopyLeavesNoTargetAndTheOldOneUnchanged) {
  const std::size_t before = EntryCount();
  EXPECT_THROW(CopyFileStreamed(Path("missing"), Path("new"), true), Exception);
  EXPECT_THROW(CopyFileStreamed(Path("missing"), Path("new"), false), Exception);
  // Neither mode may leave a target or a temporary file when the source cannot be opened.
  EXPECT_EQ(EntryCount(), before);

  // A source that fails half-way through: a folder opens but cannot be read.
  std::filesystem::create_directory(Path("folder"));
  Write(Path("old"), "old");
  // The target already exists and replacing is allowed, so its content survives only if it is not
  // touched until the source has been read.
  EXPECT_THROW(CopyFileStreamed(Path("folder"), Path("old"), false), Exception);
  EXPECT_THROW(CopyFileStreamed(Path("folder"), Path("fresh"), true), Exception);
  EXPECT_EQ(Read(Path("old")), "old");
  EXPECT_FALSE(std::filesystem::exists(Path("fresh")));
  // The two additional entries are "folder" and "old", which the test made itself; a leftover
  // temporary file would make it three.
  EXPECT_EQ(EntryCount(), before + 2);
}

TEST_F(dmMDMCopyTest, SavesAStreamFromItsPositionOrItsStart) {
  TMemoryStream stream;
  stream.WriteBuffer("abcdef", 6);
  // Writing six bytes leaves the position at 6, so saving from the current position finds nothing
  // more and still creates an empty file.
  SaveStreamToFile(Path("at-end"), stream, false);
  EXPECT_EQ(Read(Path("at-end")), "");
  stream.SetPosition(2);
  SaveStreamToFile(Path("from-2"), stream, false);
  EXPECT_EQ(Read(Path("from-2")), "cdef");
  // Saving moves the stream on from 2 to its end at 6, so a caller that needs the old position has
  // to restore it.
  EXPECT_EQ(stream.Position(), 6);
  Write(Path("replaced"), "previous content, longer");
  // The position is at the end again, but true as the last argument saves from the start. The 24
  // bytes of the old file must not show behind the 6 new ones.
  SaveStreamToFile(Path("replaced"), stream, true);
  EXPECT_EQ(Read(Path("replaced")), "abcdef");
  EXPECT_EQ(stream.Position(), 6);
}

}  // namespace
}  // namespace halyard
