// Saved received messages: names, contents, archiving, disposal, and saves cut short.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "HL7PipelineFixture.h"
#include "platform/Paths.h"
#include "support/IoFaultLoop.h"
#include "util/ebString.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// Each test works on real files in the fixture's own folder. A save makes its message the
// pipeline's current one, and the reply, the archiving and the disposal then act on that message
// without being given a name.
class HL7SavedMessageTest : public HL7PipelineTest {
 protected:
  std::string Saved(const std::string& text) {
    DoIt->QuickMessageSave(text, *Security);
    return DoIt->QuickMessageFilename();
  }
  // Directory order is unspecified, so the names are sorted to make them comparable. The sort is
  // by byte value, which places ".Username" before ".ark" for the same message because capitals
  // come first.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(HL7SavedMessageTest, NamesAreTenDigitsAndIncrease) {
  const std::string first = Saved(OruMessage("1"));
  const std::string second = Saved(OruMessage("2"));
  for (const std::string& path : {first, second}) {
    const std::string name = ExtractFileName(path);
    // Ten digits and the four characters of ".ark" make 14.
    ASSERT_EQ(name.size(), 14u) << name;
    EXPECT_EQ(name.substr(10), ".ark");
    // The first character that is no digit must be the dot at index 10.
    EXPECT_EQ(name.find_first_not_of("0123456789"), 10u) << name;
    EXPECT_EQ(ExtractFilePath(path), DoIt->ActiveDirectory());
  }
  // Comparing as text is enough, because names of equal length made of digits sort in the same
  // order as their numbers.
  EXPECT_LT(ExtractFileName(first), ExtractFileName(second));
  EXPECT_EQ(Log->LinesWith("HL7Message being Saved").size(), 2u);
}

TEST_F(HL7SavedMessageTest, FilesKeepTheBytesReceivedAndTheSender) {
  // UTF-8 text and bytes that no 8-bit code page maps both ways.
  const std::string message = OruMessage("1") + "NTE|1||\xCE\xA9 \xE2\x82\xAC \x81\x8D\x90\r";
  const std::string reply = "MSH|^~\\&|HALYARD\rMSA|AA|1|\xE4\xB8\xAD\x9D\r";
  const std::string path = Saved(message);
  DoIt->SaveACKtoFile(reply);
  EXPECT_EQ(LoadFileToAnsiString(path), message);
  EXPECT_EQ(LoadFileToAnsiString(ChangeFileExt(path, ".ack")), reply);
  // The third file holds the security object's memento, so the sender can be restored along with
  // the message.
  EXPECT_EQ(LoadFileToAnsiString(ChangeFileExt(path, ".Username")), Security->GetasMemento());
}

TEST_F(HL7SavedMessageTest, ArchivingMovesWhatExistsAndForgetsTheMessage) {
  const std::string path = Saved(OruMessage("1"));
  const std::string name = ExtractFileNameWithoutExt(path);
  DoIt->QuickMessageDelete();  // no ".ack": skipped silently
  EXPECT_TRUE(DoIt->QuickMessageFilename().empty());
  EXPECT_EQ(Names(DoIt->ArchiveDirectory()),
            (std::vector<std::string>{name + ".Username", name + ".ark"}));
  EXPECT_TRUE(Names(DoIt->ActiveDirectory()).empty());
  // The absent reply file must not be reported as a failed move.
  EXPECT_TRUE(Status->Texts().empty());
  DoIt->QuickMessageDelete();  // nothing current: nothing happens
  EXPECT_EQ(Names(DoIt->ArchiveDirectory()).size(), 2u);

  const std::string second = Saved(OruMessage("2"));
  DoIt->SaveACKtoFile("MSH|^~\\&|X\r");
  DoIt->QuickMessageDelete();
  // Two files from the first message and three from the second, which has a reply, make five.
  EXPECT_EQ(Names(DoIt->ArchiveDirectory()).size(), 5u);
  EXPECT_TRUE(FileExists(DoIt->ArchiveDirectory() + ExtractFileNameWithoutExt(second) + ".ack"));
}

TEST_F(HL7SavedMessageTest, AMoveThatFailsLeavesTheFileAndSaysSo) {
  const std::string path = Saved(OruMessage("1"));
  // Without the target folder the renames fail while the source files stay intact.
  fs::remove_all(DoIt->ArchiveDirectory());
  DoIt->QuickMessageDelete();
  EXPECT_TRUE(FileExists(path));
  // The message stops being the current one even though its files could not be moved.
  EXPECT_TRUE(DoIt->QuickMessageFilename().empty());
  const auto texts = Status->Texts();
  ASSERT_EQ(texts.size(), 2u);  // the message file and the user file
  EXPECT_EQ(texts[0], "0: failed to rename \"" + path + "\" to \"" + DoIt->ArchiveDirectory() +
                          ExtractFileName(path) + "\"");
}

TEST_F(HL7SavedMessageTest, DisposeDeletesEveryFile) {
  Saved(OruMessage("1"));
  DoIt->SaveACKtoFile("MSH|^~\\&|X\r");
  DoIt->QuickMessageDispose();
  EXPECT_TRUE(DoIt->QuickMessageFilename().empty());
  EXPECT_TRUE(Names(DoIt->ActiveDirectory()).empty());
  EXPECT_TRUE(Names(DoIt->ArchiveDirectory()).empty());
  // After disposal there is no current message, so archiving has nothing to act on and must not
  // raise.
  DoIt->QuickMessageDelete();
}

TEST_F(HL7SavedMessageTest, AKilledProcessLeavesTheSavedMessageWhole) {
  const std::string message = BatchOf({OruMessage("1"), AdtMessage("2")});
  // The child gets a copy of the pipeline but shares the folder on disk, so the parent can inspect
  // what the child saved.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DoIt->QuickMessageSave(message, *Security);
    // SIGKILL cannot be caught, so no destructor or buffer flush runs after the save. What the
    // parent finds had already been handed to the system when QuickMessageSave returned.
    kill(getpid(), SIGKILL);  // between saving and archiving
    // Reached only if the signal could not be sent. It keeps the child from running on into the
    // test framework, and the parent then fails on WIFSIGNALED.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::vector<std::string> arks;
  for (const std::string& name : Names(DoIt->ActiveDirectory()))
    if (ExtractFileExt(name) == ".ark") arks.push_back(name);
  // Exactly one message file must be there, under its final extension.
  ASSERT_EQ(arks.size(), 1u);
  EXPECT_EQ(LoadFileToAnsiString(DoIt->ActiveDirectory() + arks[0]), message);
}

TEST_F(HL7SavedMessageTest, ASaveCutShortAfterAnyWriteLeavesNoMessageWithoutItsSender) {
  // Every I/O call from the failing one on fails, as if the process had been killed there: a
  // message file left behind must have its sender's file, whole, beside it.
  const std::string message = OruMessage("1");
  ForEachIoFault([&] { DoIt->QuickMessageSave(message, *Security); },
                 [&](int) {
                   for (const std::string& name : Names(DoIt->ActiveDirectory())) {
                     // Leftovers with other extensions are acceptable, such as a sender's file
                     // whose message never arrived. This allows the sender's file to be written
                     // first, but not the message file to appear before it.
                     if (ExtractFileExt(name) != ".ark") continue;
                     const std::string path = DoIt->ActiveDirectory() + name;
                     EXPECT_EQ(LoadFileToAnsiString(path), message);
                     ASSERT_TRUE(FileExists(ChangeFileExt(path, ".Username"))) << name;
                     EXPECT_EQ(LoadFileToAnsiString(ChangeFileExt(path, ".Username")),
                               Security->GetasMemento());
                   }
                   // The folder is emptied after each fault, so the next round does not judge
                   // files from an earlier one. Names returns a finished list, so deleting while
                   // looping over it is fine.
                   for (const std::string& name : Names(DoIt->ActiveDirectory()))
                     fs::remove(DoIt->ActiveDirectory() + name);
                 },
                 true);
}

}  // namespace
}  // namespace halyard
