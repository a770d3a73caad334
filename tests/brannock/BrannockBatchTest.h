// A fixture for runs over whole batches: the fake configuration over three scratch folders, a
// modifier factory, an administrator mailer that records, and readers of the answers.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BrannockTestSupport.h"
#include "ebobj/ebTransportServices.h"
#include "encrypt/ebEncrypt.h"
#include "support/FakeModifierFactory.h"
#include "support/RecordingMailer.h"
#include "util/ebBase64.h"
#include "util/ebString.h"

namespace halyard {

// One clinical result (to the save folder as "<controlID>.ORU").
inline std::string BrannockBatchResult(const std::string& controlID) {
  return "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|" + controlID + "|P|2.3.1\r"
         "PID|1||123||Smith^John\rOBR|1||F-" + controlID + "|A^Test^L\r"
         "OBX|1|ST|A^a^L||x||||||F\r";
}

// An ED OBX carrying `bytes` in base64.
inline std::string BrannockBatchEDOBX(int setID, const std::string& code,
                                      const std::string& bytes) {
  return "OBX|" + std::to_string(setID) + "|ED|" + code + "||^TX^Octet-stream^Base64^" +
         Base64EncodeAnsi(bytes) + "||||||F\r";
}

// An encapsulated PIT report: its PIT part with `digest`, then its acknowledgement part.
inline std::string BrannockEncapsulatedPIT(const std::string& controlID, const std::string& pit,
                                    const std::string& digest, const std::string& ackBatch) {
  std::string text = "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^PIT|" + controlID + "|P|2.3.1\r"
                     "PID|1||123||Smith^John\rOBR|1||" + controlID + "F|PIT^Report^L\r" +
                     BrannockBatchEDOBX(1, "REPORT^" + digest + "^PIT", pit);
  if (!ackBatch.empty()) text += BrannockBatchEDOBX(2, "ACK^Acknowledgement^L", ackBatch);
  return text;
}

class BrannockBatchTest : public BrannockTest {
 protected:
  void SetUp() override {
    BrannockTest::SetUp();
    SetMessageModifierFactory(Factory);
    SetEMailSenderAccessor([mailer = Mailer] { return TRef<IEMailSender>(mailer); });
    StartEncryptionManager();
    Set("BRANNOCK", "USE_HL7_HEADER_SEGMENTS", "0");
    Set("SCAN_SECTION", "SCAN_REPORT_TYPES", "srtNone");
    Config->Folder = Save.Path();
    Config->Pathology = Pathology.Path();
    Config->Radiology = Radiology.Path();
  }
  void TearDown() override {
    ShutdownEncryptionManager();
    SetEMailSenderAccessor(nullptr);
    BrannockTest::TearDown();
  }
  bool Run(const std::string& batch) {
    return Process->Execute(batch, TRef<IBrannockProcessConfig>(Config), nullptr);
  }
  static std::vector<std::string> Files(const ScopedFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string Bytes(const std::string& path) {
    const std::vector<std::uint8_t> bytes = LoadFileToBytes(path);
    return std::string(bytes.begin(), bytes.end());
  }
  // The MSA lines of the configuration's acknowledgement text.
  std::vector<std::string> Answers() const {
    std::vector<std::string> answers;
    for (const std::string& line : ER7SegmentLines(Config->ACK))
      if (line.rfind("MSA", 0) == 0) answers.push_back(line);
    return answers;
  }

  TRef<TFakeModifierFactory> Factory = MakeRef<TFakeModifierFactory>();
  TRef<TFakeBrannockConfig> Config = MakeRef<TFakeBrannockConfig>();
  TRef<TRecordingMailer> Mailer = MakeRef<TRecordingMailer>();
  ScopedFolder Save{"brannock-save"};
  ScopedFolder Pathology{"brannock-path"};
  ScopedFolder Radiology{"brannock-rad"};
};

}  // namespace halyard
