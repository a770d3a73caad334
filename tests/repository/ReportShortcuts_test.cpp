// Report shortcuts in the local file: the first start, the clean-up of a full load, look-ups in
// any case, adding, saving beside other facilities' shortcuts, sorting and an unreadable file.
#include "repository/ReportShortcuts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RepositoryFixture.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/HL7Identity.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "hl7/IZSCGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "platform/SetAsideFiles.h"
#include "repository/RepositoryExceptions.h"
#include "support/ByteSweep.h"

namespace halyard {
namespace {

// Helpers here write and read the shortcut file as raw bytes, past the store, so a test can hand
// the store any content and then check what was really filed rather than only what the store
// reports.
class ReportShortcutsTest : public RepositoryTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first: it registers the configuration and starts the framework
    // whose identity is changed on the next line.
    RepositoryTest::SetUp();
    FrameworkConfig()->Identity()->SetMyAssigningFacility(
        MakeRef<TDefaultHD>("Clinic", "1.2.36.1", "ISO"));
  }
  std::string File() { return Base() + kReportShortcutsFile; }
  std::string Own() {
    TRef<IHL7HD> own = FrameworkConfig()->Identity()->GetMyAssigningFacility();
    return own->GetNameSpaceID() + "^" + own->GetUniversalID() + "^" + own->GetUniversalIDType();
  }
  // A ZSC line: sequence, text, update date, facility, inherit flag.
  static std::string Zsc(const std::string& shortcut, const std::string& text,
                         const std::string& update, const std::string& facility,
                         const std::string& inherit = "") {
    // By the count of bars, the shortcut is ZSC-3, the text ZSC-5, the update date ZSC-7, the
    // facility ZSC-10 and the inherit flag ZSC-11. Nothing is escaped, so a "|" in an argument
    // would shift the fields after it.
    return "ZSC|||" + shortcut + "||" + text + "||" + update + "|||" + facility + "|" + inherit +
           "\r";
  }
  void WriteFile(const std::string& segments) {
    // Binary mode keeps each "\r" as the lone segment end. The stream is a temporary, so the file
    // is flushed and closed when the statement ends, before a store opens it.
    std::ofstream(File(), std::ios::binary) << "MSH|^~\\&|A|B\r" << segments;
  }
  std::string ReadFile() {
    std::ifstream in(File(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string Text(IReportShortcuts& shortcuts, const std::string& shortcut) {
    std::string text;
    // The marker tells a missing shortcut apart from one whose text is empty.
    return shortcuts.ReplaceShortcutText(shortcut, text) ? text : "<none>";
  }
};

TEST_F(ReportShortcutsTest, TheFirstStartHasTheSample) {
  TRef<TReportShortcuts> shortcuts = MakeRef<TReportShortcuts>();
  // Nothing in this test calls Load, so the sample has to be there without it.
  EXPECT_EQ(shortcuts->ZSC_Count(), 1);
  EXPECT_EQ(Text(*shortcuts, "XXX"), "Hello World");
  EXPECT_EQ(shortcuts->GetZSC(0)->getAssigning_Facility()->GetNameSpaceID(),
            FrameworkConfig()->Identity()->GetMyAssigningFacility()->GetNameSpaceID());
  EXPECT_FALSE(std::filesystem::exists(File())) << "the load itself writes nothing";
  EXPECT_EQ(Text(*shortcuts, "nothing"), "<none>");
  EXPECT_FALSE(shortcuts->InheritParentFont("nothing"));
  EXPECT_TRUE(shortcuts->InheritParentFont("xXx")) << "an empty flag is true";
}

TEST_F(ReportShortcutsTest, AFullLoadCleansTheFile) {
  const std::string own = Own();
  // Each segment meets one rule: "dup" and "Dup" are one name in two cases, and the one dated
  // 20260102 stays; "ab" has two characters, while three are enough for "old"; "spaces" has a
  // blank text; "retag" has no facility; "old" has no date; "far" belongs to another facility.
  WriteFile(Zsc("dup", "first", "20260101", own) + Zsc("ab", "too short", "20260101", own) +
            Zsc("spaces", "   ", "20260101", own) + Zsc("Dup", "second", "20260102", own, "0") +
            Zsc("retag", "mine now", "20260101", "") + Zsc("old", "undated", "", own) +
            Zsc("far", "theirs", "20260101", "OTHER^1.2.3^ISO"));
  TRef<TReportShortcuts> shortcuts = MakeRef<TReportShortcuts>();
  // Before the full load a look-up reads the file as it is.
  EXPECT_EQ(Text(*shortcuts, "DUP"), "first");
  shortcuts->Load(false);
  struct Case {
    const char* Shortcut;
    const char* Text;
  };
  const Case cases[] = {{"DUP", "second"}, {"dUp", "second"}, {"ab", "<none>"},
                        {"spaces", "<none>"}, {"RETAG", "mine now"}, {"old", "undated"},
                        {"far", "<none>"}};
  for (const Case& c : cases) EXPECT_EQ(Text(*shortcuts, c.Shortcut), c.Text) << c.Shortcut;
  // The flag comes from the "Dup" segment that stayed, which carries "0"; the dropped one had an
  // empty flag, which would read as true.
  EXPECT_FALSE(shortcuts->InheritParentFont("dup"));
  const std::string file = ReadFile();
  // The missing date is filed as 19000101. The searched text spans ZSC-3 to ZSC-10, so it also
  // proves that the date stands in the right field.
  EXPECT_NE(file.find("|old||undated||19000101|||" + own), std::string::npos) << file;
  EXPECT_EQ(file.find("too short"), std::string::npos) << "invalid ones are dropped";
  // Re-tagged with the own facility and stamped now (the year of the local clock).
  const std::size_t retag = file.find("|retag||mine now||" + FormatDateTime("yyyy", Now()));
  ASSERT_NE(retag, std::string::npos) << file;
  // The search starts at the re-tagged segment because other segments carry the own facility too,
  // and one filed ahead of it would match.
  EXPECT_NE(file.find("|||" + own, retag), std::string::npos);
  // The look-up of "far" above found nothing, so a foreign shortcut is hidden from use but must
  // not vanish when the file is rewritten.
  EXPECT_NE(file.find("theirs"), std::string::npos) << "other facilities' shortcuts stay filed";
}

TEST_F(ReportShortcutsTest, AddingSavingAndSorting) {
  const std::string own = Own();
  WriteFile(Zsc("far", "theirs", "20260101", "OTHER^1.2.3^ISO") +
            Zsc("zed", "last", "20260101", own));
  TRef<TReportShortcuts> shortcuts = MakeRef<TReportShortcuts>();
  shortcuts->Load(false);
  TRef<IZSC> added = Supports<IZSC>(THL7ComboBase::NewSegment("ZSC"));
  added->setShortcut("abc");
  // The refused segment must leave no trace in the list: the same object is added below once it
  // has a text, and that call has to succeed.
  EXPECT_THROW(shortcuts->Add(added), EReportShortcutException) << "no text";
  added->setShortcut_Text("Alpha");
  added->setAssigning_Facility(FrameworkConfig()->Identity()->GetMyAssigningFacility());
  shortcuts->Add(added);
  // A try block is used instead of EXPECT_THROW because the message is checked as well;
  // ADD_FAILURE reports the case where nothing is thrown.
  try {
    shortcuts->Add(added);
    ADD_FAILURE() << "a shortcut already present";
  } catch (const EReportShortcutException& e) {
    EXPECT_STREQ(e.what(), "Report shortcut <abc> has already been added, please choose "
                           "different shortcut name");
  }
  // "zed" was loaded before "abc" was added, so the order checked next can only come from the
  // sort.
  shortcuts->Sort();
  EXPECT_EQ(shortcuts->GetZSC(0)->getShortcut(), "abc");
  EXPECT_EQ(shortcuts->GetZSC(1)->getShortcut(), "zed");
  shortcuts->Save();
  const std::string file = ReadFile();
  EXPECT_NE(file.find("theirs"), std::string::npos) << "other facilities' shortcuts stay";
  EXPECT_NE(file.find("Alpha"), std::string::npos);
  // Index 0 is "abc" only because of the sort above; deleting before sorting would hit a different
  // entry.
  shortcuts->Delete(0);
  EXPECT_EQ(Text(*shortcuts, "abc"), "<none>");
}

TEST_F(ReportShortcutsTest, TextsOutsideASCIISurviveSavingAndLoading) {
  const std::string own = Own();
  struct Case {
    const char* Text;
    bool Marked;  // the file is UTF-8 behind a byte-order mark
  };
  // Only the pure ASCII text is filed without the mark. "caf\xc3\xa9" would fit an 8-bit code
  // page, yet it is expected to be marked too.
  const Case cases[] = {
      {"plain", false},
      {"caf\xc3\xa9", true},
      // 8-bit text that would also read as UTF-8 ("\xc3\xa9" in the code page).
      {"\xc3\x83\xc2\xa9", true},
      {"M\xc4\x81ori \xe4\xb8\xad", true},  // beyond the 8-bit code page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // Each round starts without a file, so neither the mark nor "txt" of the round before can
    // carry over; a second "txt" would make Add throw. Removing a file that is not there is no
    // error.
    std::filesystem::remove(File());
    {
      TRef<TReportShortcuts> shortcuts = MakeRef<TReportShortcuts>();
      shortcuts->Load(false);
      TRef<IZSC> added = Supports<IZSC>(THL7ComboBase::NewSegment("ZSC"));
      added->setShortcut("txt");
      added->setShortcut_Text(c.Text);
      added->setUpdate_Date("20260101");
      added->setAssigning_Facility(FrameworkConfig()->Identity()->GetMyAssigningFacility());
      shortcuts->Add(added);
      shortcuts->Save();
    }
    const std::string file = ReadFile();
    // rfind with position 0 can match only at the start of the file, so this is a prefix test.
    EXPECT_EQ(file.rfind("\xef\xbb\xbfMSH|", 0) == 0, c.Marked) << file;
    EXPECT_NE(file.find(c.Text), std::string::npos) << file;
    // A second store has to take the text from the file, as the first one was released with its
    // block.
    TRef<TReportShortcuts> again = MakeRef<TReportShortcuts>();
    again->Load(false);
    EXPECT_EQ(Text(*again, "txt"), c.Text);
  }
}

TEST_F(ReportShortcutsTest, IllFormedTextOfADamagedFileIsFiledSoItReadsBackAsWritten) {
  {
    // Marked as UTF-8, with a byte that is not.
    std::ofstream(File(), std::ios::binary)
        << "\xef\xbb\xbfMSH|^~\\&|A|B\r" << Zsc("bad", "x\x94y", "20260101", Own());
  }
  {
    TRef<TReportShortcuts> shortcuts = MakeRef<TReportShortcuts>();
    shortcuts->Load(false);
    shortcuts->Save();
  }
  // The byte 0x94 is a UTF-8 continuation byte with no lead byte before it. It is filed as U+FFFD,
  // the bytes EF BF BD, and the letters on both sides stay.
  EXPECT_NE(ReadFile().find("x\xef\xbf\xbdy"), std::string::npos) << ReadFile();
  // The second round reads what the first one saved, so a replacement that changed again with each
  // save would show up here.
  for (int round = 0; round < 2; ++round) {
    TRef<TReportShortcuts> again = MakeRef<TReportShortcuts>();
    again->Load(false);
    EXPECT_EQ(Text(*again, "bad"), "x\xef\xbf\xbdy") << round;
    again->Save();
  }
}

TEST_F(ReportShortcutsTest, AnUnreadableFileIsKeptAside) {
  {
    std::ofstream(File(), std::ios::binary) << "not an hl7 message";
  }
  TRef<TReportShortcuts> shortcuts = MakeRef<TReportShortcuts>();
  shortcuts->Load(false);
  EXPECT_EQ(Text(*shortcuts, "xxx"), "Hello World") << "the shortcuts stay usable";
  int kept = 0;
  // The name of the copy is not known beforehand, so the folder is searched for names that count
  // as set aside from the shortcut file. The copy must hold the original bytes unchanged.
  for (const auto& entry : std::filesystem::directory_iterator(Base())) {
    const std::string name = entry.path().filename().string();
    if (IsSetAsideNameOf(name, kReportShortcutsFile)) {
      ++kept;
      std::ifstream in(entry.path(), std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not an hl7 message");
    }
  }
  EXPECT_EQ(kept, 1);
}

// The byte sweep of a small shortcut file the store wrote: whatever a cut, a flipped byte or a
// stray escape did to it, the full load, one shortcut added, the save and a second load end
// normally, the added shortcut reads back, and every shortcut the damaged file still holds whole
// is in the saved file or in the copy kept beside. (A damaged shortcut the load takes is saved as
// the store writes every one of its own, its facility and date made good.)
TEST_F(ReportShortcutsTest, EveryDamageOfTheFileKeepsEveryWholeShortcutAndTheNextOne) {
  WriteFile(Zsc("abc", "First text", "20260101", Own()) + Zsc("def", "Second", "20260102", Own()));
  {
    TRef<TReportShortcuts> writer = MakeRef<TReportShortcuts>();
    // Loading and saving once turns the handwritten segments into the store's own output, which is
    // the text the sweep then damages.
    writer->Load(false);
    writer->Save();
  }
  const std::string valid = ReadFile();
  const auto isShortcut = [](std::string_view line) { return line.starts_with("ZSC|"); };
  int keptAside = 0;
  for (const TByteVariant& variant : ByteSweepVariants(valid, ER7Alphabet())) {
    SCOPED_TRACE(variant.Name);
    // Copies set aside in earlier rounds start with the same file name and must go as well, or
    // they would count as kept for this variant and hide a loss.
    for (const auto& entry : std::filesystem::directory_iterator(Base()))
      if (entry.path().filename().string().rfind(kReportShortcutsFile, 0) == 0)
        std::filesystem::remove(entry.path());
    std::ofstream(File(), std::ios::binary) << variant.Bytes;
    try {
      TRef<TReportShortcuts> shortcuts = MakeRef<TReportShortcuts>();
      shortcuts->Load(false);
      TRef<IZSC> added = Supports<IZSC>(THL7ComboBase::NewSegment("ZSC"));
      added->setShortcut("new");
      added->setShortcut_Text("Added text");
      added->setAssigning_Facility(FrameworkConfig()->Identity()->GetMyAssigningFacility());
      shortcuts->Add(added);
      shortcuts->Save();
      TRef<TReportShortcuts> again = MakeRef<TReportShortcuts>();
      again->Load(false);
      EXPECT_EQ(Text(*again, "new"), "Added text");
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
      // After an exception the record check is skipped, since the saved file may not exist; the
      // sweep goes on with the next variant.
      continue;
    }
    const std::string saved = ReadFile();
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(Base()))
      if (IsSetAsideNameOf(entry.path().filename().string(), kReportShortcutsFile)) {
        std::ifstream in(entry.path(), std::ios::binary);
        kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    // Adds one for a variant with at least one copy, however many copies there are.
    keptAside += !kept.empty();
    std::vector<std::string> copies = kept;
    copies.push_back(saved);
    // The shortcuts required are those still whole in the damaged bytes, not all of the valid
    // file: one hit by the damage itself may go. Either the saved file or a copy set aside may
    // hold the rest.
    const std::vector<std::string> lost =
        LostRecords(WholeRecords(valid, variant.Bytes, '\r', isShortcut), {}, copies, '\r');
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(lost.empty()) << "lost " << lost.front();
  }
  // Without this the sweep could pass even if no variant had ever led to a file being set aside.
  EXPECT_GT(keptAside, 0);
}

}  // namespace
}  // namespace halyard
