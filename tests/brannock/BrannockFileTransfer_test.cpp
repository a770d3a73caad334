// Files carried in messages: file transfers (bytes kept, names made plain, executables refused,
// wrapped messages run) and encapsulated PIT reports (digest checked, acknowledgements copied).
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BrannockBatchTest.h"
#include "hl7/IZMEGen.h"
#include "util/ebMD5.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// A file-transfer message: the MSH, PID and OBR of a file ORU, then `obx`.
std::string BrannockTransferMessage(const std::string& controlID, const std::string& obx,
                                    const std::string& section = "") {
  std::string obr = "OBR|1||" + controlID + "F|QD_FILE^File transfer^L";
  // The OBR so far ends at field 4, so twenty more separators put the section in OBR-24, the
  // diagnostic service section that picks the folder.
  if (!section.empty()) obr += std::string(20, '|') + section;
  // The OBX text comes last and brings its own closing carriage return, so that whole messages can
  // be joined into one batch with "+".
  return "MSH|^~\\&|SENDER|SENDFAC|APP|HOME|||ORU^R01|" + controlID + "|P|2.3.1\r"
         "PID|1||||TRANSFER^FILE\r" + obr + "\r" + obx;
}

// Works the digest out with OpenSSL, apart from the code under test, as lower-case hex for
// comparison with the mail's text.
std::string BrannockTransferSHA256(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned int index = 0; index < length; ++index) {
    // The high half of the byte comes first: 0xA7 gives "a" from 0xA7 >> 4 and then "7" from 0xA7
    // & 15.
    hex += kHex[digest[index] >> 4];
    hex += kHex[digest[index] & 15];
  }
  return hex;
}

// A PDF's bytes: binary, with NUL, high bytes and the ER7 delimiters.
const std::string kBrannockTransferPDF("%PDF-1.4\n\x00\xff\xfe\xe2\x80|^~\\&\r\n%%EOF\n", 26);

// Adds nothing to the batch fixture but a suite name; the folders, Mailer and the helpers Run,
// Files and Answers are inherited.
class BrannockFileTransferTest : public BrannockBatchTest {};

TEST_F(BrannockFileTransferTest, APDFAnExecutableAndAWrappedResultInOneTransfer) {
  const std::string program = "MZ\x90\x00 a program";
  const std::string batch = BrannockTransferMessage(
      "FT1", BrannockBatchEDOBX(1, "WRAPPED_MESSAGE^report.pdf^L", kBrannockTransferPDF) +
                 BrannockBatchEDOBX(2, "WRAPPED_MESSAGE^setup.EXE^L", program) +
                 BrannockBatchEDOBX(3, "INTERNAL_WRAPPED_MESSAGE^inner.hl7^L",
                                    BrannockBatchResult("W1")));
  ASSERT_TRUE(Run(batch));
  // The wrapped result is saved under its own control ID, W1, and not as inner.hl7, while the PDF
  // keeps the name it was sent with. The refused program leaves no file.
  EXPECT_EQ(Files(Save), (std::vector<std::string>{"W1.ORU", "report.pdf"}));
  // Byte for byte what was sent, and nothing a desktop would run.
  EXPECT_EQ(Bytes(Save.File("report.pdf")), kBrannockTransferPDF);
  const fs::perms perms = fs::status(Save.File("report.pdf")).permissions();
  // The three execute bits are masked out of the mode and must all be clear; the read and write
  // bits are not looked at.
  EXPECT_EQ(perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
            fs::perms::none);
  // There is one answer for each OBX, in their order, and all carry the outer control ID FT1, even
  // the one for the wrapped W1. A refusal in the middle does not stop the OBX after it.
  EXPECT_EQ(Answers(), (std::vector<std::string>{
                           "MSA|AA|FT1", "MSA|AE|FT1|Executable files cannot be sent!",
                           "MSA|AA|FT1"}));
  // The PDF and the wrapped result count; the refused program does not.
  EXPECT_EQ(Config->SuccessCount, 2);
  // The administrator is told what arrived, by name, size and digest, never given the program.
  ASSERT_EQ(Mailer->Sent.size(), 1u);
  const std::string& mail = Mailer->Sent[0];
  EXPECT_NE(mail.find("setup.EXE"), std::string::npos) << mail;
  EXPECT_NE(mail.find("Size: " + std::to_string(program.size()) + " bytes"), std::string::npos);
  EXPECT_NE(mail.find(BrannockTransferSHA256(program)), std::string::npos) << mail;
  EXPECT_EQ(mail.find("a program"), std::string::npos) << mail;
  EXPECT_NE(mail.find("|Executable file found|"), std::string::npos) << mail;
  EXPECT_EQ(Config->SavedFiles.Count(), 2);
}

TEST_F(BrannockFileTransferTest, NamesAreMadePlainAndExecutablesRefusedByNameOrContent) {
  // One transfer with a single file: the name and bytes sent, the name expected on disk and the
  // answer line expected back.
  struct Case {
    std::string senderName, content;
    std::string saved;  // "" for refused
    std::string answer;
  };
  // The N is the control ID that the loop gives to each transfer.
  const std::string invalid = "MSA|AE|N|Invalid file name";
  const std::string refused = "MSA|AE|N|Executable files cannot be sent!";
  const std::vector<Case> cases = {
      {"../../etc/cron.daily", "x", "cron.daily", "MSA|AA|N"},
      {"C:\\E\\Users\\E\\lab\\E\\letter.txt", "x", "letter.txt", "MSA|AA|N"},
      {"/abs/path/notes.rtf", "x", "notes.rtf", "MSA|AA|N"},
      {"..", "x", "", invalid},
      {"a/..", "x", "", invalid},
      {"", "x", "", invalid},
      {"tool.exe", "x", "", refused},
      {"Tool.Scr", "x", "", refused},
      {"lib.dll", "x", "", refused},
      {"install.SH", "x", "", refused},
      {"app.AppImage", "x", "", refused},
      {"launcher.desktop", "x", "", refused},
      {"setup.run", "x", "", refused},
      {"report.exe.pdf", "x", "report.exe.pdf", "MSA|AA|N"},
      {"notes.txt", "#!/bin/sh\nrm -rf ~\n", "", refused},
      {"image.png", std::string("\x7f" "ELF\x02\x01", 6), "", refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.senderName);
    // Each case gets a folder of its own, so the listing below shows this case's file alone and no
    // name is already taken.
    ScopedFolder folder{"brannock-names"};
    Config->Folder = folder.Path();
    Mailer->Sent.clear();
    ASSERT_TRUE(Run(BrannockTransferMessage(
        "N", BrannockBatchEDOBX(1, "WRAPPED_MESSAGE^" + c.senderName + "^L", c.content))));
    EXPECT_EQ(Answers(), (std::vector<std::string>{c.answer}));
    EXPECT_EQ(Files(folder), c.saved.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{c.saved});
    // Only a refused executable is mailed to the administrator; an invalid name is answered with
    // an error but sends no mail.
    EXPECT_EQ(Mailer->Sent.size(), c.answer == refused ? 1u : 0u);
  }
  // Nothing was written beside the folders either.
  EXPECT_FALSE(fs::exists(fs::path(Save.Path()).parent_path() / "cron.daily"));
}

TEST_F(BrannockFileTransferTest, FoldersFollowTheOBRAndATakenNameGetsTheNextFreeOne) {
  const std::string obx = BrannockBatchEDOBX(1, "X^scan.jpg^L", "jpeg bytes");
  // One run carries all four messages: F1 and F2 name no section and go to Save, RAD goes to
  // Radiology and CH to Pathology. A name is taken only within its own folder, so just the second
  // file in Save becomes scan_1.jpg.
  ASSERT_TRUE(Run(BrannockTransferMessage("F1", obx) + BrannockTransferMessage("F2", obx) +
                  BrannockTransferMessage("F3", obx, "RAD") +
                  BrannockTransferMessage("F4", obx, "CH")));
  EXPECT_EQ(Files(Save), (std::vector<std::string>{"scan.jpg", "scan_1.jpg"}));
  EXPECT_EQ(Files(Radiology), (std::vector<std::string>{"scan.jpg"}));
  EXPECT_EQ(Files(Pathology), (std::vector<std::string>{"scan.jpg"}));
  EXPECT_EQ(Answers().size(), 4u);
  // The sender's message-source rule names the folder once an OBR has been read.
  ScopedFolder ruled{"brannock-ruled"};
  MsgSrcExceptions()->AddRule(Supports<IZME>(THL7ComboBase::SegmentFromString(
      "ZME", "ZME|R1|4|SENDFAC|T^1^L|" + ruled.Path() + "|||")));
  // The rule is looked up by the original source, which is set by hand here to the facility that
  // the rule names.
  Config->OriginalSource = MakeRef<TDefaultHD>("SENDFAC", "", "");
  const std::string early = BrannockBatchEDOBX(1, "X^early.txt^L", "e");
  std::string message = BrannockTransferMessage("F6", BrannockBatchEDOBX(2, "X^late.txt^L", "l"));
  // The insertion puts the first OBX ahead of the OBR, so the rows run MSH, PID, OBX, OBR, OBX.
  // The early file then goes to the default folder and the late one to the rule's.
  message.insert(message.find("OBR|"), early);
  ASSERT_TRUE(Run(message));
  EXPECT_TRUE(fs::exists(Save.File("early.txt")));
  EXPECT_EQ(Files(ruled), (std::vector<std::string>{"late.txt"}));
  // Clearing the source keeps the SENDFAC rule from applying to the run that follows.
  Config->OriginalSource = nullptr;
  // Types other than ED carry no file.
  ASSERT_TRUE(Run(BrannockTransferMessage("F5", "OBX|1|ST|X^other.txt^L||text||||||F\r")));
  // A text OBX is passed over: the run succeeds, but there is neither a file nor an answer, not
  // even an error.
  EXPECT_TRUE(Answers().empty());
  EXPECT_FALSE(fs::exists(Save.File("other.txt")));
}

TEST_F(BrannockFileTransferTest, WrappedMessagesGoThroughTheModifierAndFailuresAreAnswered) {
  Config->Modifier = "Incoming";
  // Stands in for the modifier: it swaps the 4 characters "|W2|" for "|W2-MOD|" and hands back any
  // text without them unchanged. The name check shows that the configured modifier was the one
  // asked for.
  Factory->TextReply = [](const std::string& text, const std::string& name, bool) {
    EXPECT_EQ(name, "Incoming");
    const std::size_t at = text.find("|W2|");
    return at == std::string::npos ? text : text.substr(0, at) + "|W2-MOD|" + text.substr(at + 4);
  };
  ASSERT_TRUE(Run(BrannockTransferMessage(
      "FT2",
      BrannockBatchEDOBX(1, "INTERNAL_WRAPPED_MESSAGE^m.hl7^L", BrannockBatchResult("W2")))));
  // The file takes the changed control ID, so the modifier has run before the name is chosen.
  EXPECT_TRUE(fs::exists(Save.File("W2-MOD.ORU")));
  // The answer still carries the outer ID, which the modifier did not touch.
  EXPECT_EQ(Answers(), (std::vector<std::string>{"MSA|AA|FT2"}));
  // A wrapped command is refused inside, so the transfer is answered as failed.
  Config->Modifier.clear();
  const std::string command =
      "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|CMD|P\rOBR|1||C1|CLANG_CLANG_VUDU^Do^L\r"
      "OBX|1|ST|A||rm -rf\r";
  ASSERT_TRUE(Run(BrannockTransferMessage(
      "FT3", BrannockBatchEDOBX(1, "INTERNAL_WRAPPED_MESSAGE^c.hl7^L", command))));
  // The inner failure comes back as one AE for the outer message FT3; the wrapped control ID, CMD,
  // does not appear.
  EXPECT_EQ(Answers(),
            (std::vector<std::string>{"MSA|AE|FT3|Failed to process incoming messages"}));
}

TEST_F(BrannockFileTransferTest, WrappedMessagesInsideEachOtherStopAtTheNestingBound) {
  std::string message = BrannockBatchResult("DEEP");
  // Each pass wraps what the last one made, so L0 is the innermost transfer and the highest number
  // the outermost. With a bound of 5 there would be seven, L0 to L6.
  for (int level = 0; level < kBrannockMaxNesting + 2; ++level)
    message = BrannockTransferMessage(
        "L" + std::to_string(level),
        BrannockBatchEDOBX(1, "INTERNAL_WRAPPED_MESSAGE^m.hl7^L", message));
  // Passing the bound does not fail the run itself; the failure shows only in the answer.
  ASSERT_TRUE(Run(message));
  EXPECT_FALSE(fs::exists(Save.File("DEEP.ORU")));
  const std::string last = "L" + std::to_string(kBrannockMaxNesting + 1);
  // However deep the failure lies, there is a single answer, from the outermost transfer.
  EXPECT_EQ(Answers(), (std::vector<std::string>{"MSA|AE|" + last +
                                                 "|Failed to process incoming messages"}));
  // Within the bound the innermost result is written.
  std::string shallow = BrannockBatchResult("SHALLOW");
  // One wrapper fewer than the bound, so this chain must open right down to the result.
  for (int level = 0; level < kBrannockMaxNesting - 1; ++level)
    shallow = BrannockTransferMessage(
        "S" + std::to_string(level),
        BrannockBatchEDOBX(1, "INTERNAL_WRAPPED_MESSAGE^m.hl7^L", shallow));
  ASSERT_TRUE(Run(shallow));
  EXPECT_TRUE(fs::exists(Save.File("SHALLOW.ORU")));
}

TEST_F(BrannockFileTransferTest, EncapsulatedPITIsSavedCheckedAndItsAnswersCopied) {
  // Two-byte characters and CRLF line ends are both here so that the byte comparison below would
  // show any re-encoding or line-end change.
  const std::string pit = "100 Smith John \xc3\xa9t\xc3\xa9\r\n200 Result\r\n";
  // The acknowledged IDs X1 and X2 differ from the carrier's P1, so an answer naming them can only
  // have been copied from this part.
  const std::string answers =
      "MSH|^~\\&|APP|HOME|LAB|LABFAC|||ACK^R01|A1|P|2.3.1\rMSA|AA|X1\r"
      "MSH|^~\\&|APP|HOME|LAB|LABFAC|||ACK^R01|A2|P|2.3.1\rMSA|AA|X2\r";
  struct Case {
    std::string name, digest, ackBatch;
    std::vector<std::string> expected;
    int successes;
    bool written;
  };
  const std::string md5 = MD5HexOfString(pit);
  // The digest is compared by case, so the right digest in capitals fails. Both failures still
  // leave the PIT file on disk, because it is written before the step that fails.
  const std::vector<Case> cases = {
      {"good", md5, answers, {"MSA|AA|X1", "MSA|AA|X2"}, 2, true},
      {"upper-case digest", UpperCase(md5), answers,
       {"MSA|AE|P1|EHL7FailedMethod:Failed to reload PIT File - MD5 Hash not the same"}, 0, true},
      {"no acknowledgement part", md5, "",
       {"MSA|AE|P1|EHL7FailedMethod:Failed to extract PIT Message"}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedFolder folder{"brannock-pit"};
    Config->Folder = folder.Path();
    Config->SavedFiles.Clear();
    Mailer->Sent.clear();
    ASSERT_TRUE(Run(BrannockEncapsulatedPIT("P1", pit, c.digest, c.ackBatch)));
    EXPECT_EQ(Answers(), c.expected);
    // The loop does not reset this count: the 0 expected right after a case that ended on 2 needs
    // it to start over with every run. A good report counts once for each acknowledgement copied.
    EXPECT_EQ(Config->SuccessCount, c.successes);
    ASSERT_EQ(fs::exists(folder.File("P1.PIT")), c.written);
    EXPECT_EQ(Bytes(folder.File("P1.PIT")), pit) << "the PIT text stays UTF-8";
    EXPECT_EQ(Config->SavedFiles.Count(), 1);
    // Only the missing acknowledgement part is mailed; a wrong digest is answered with an error
    // but sends no mail.
    EXPECT_EQ(Mailer->Sent.size(), c.ackBatch.empty() ? 1u : 0u);
  }
}

}  // namespace
}  // namespace halyard
