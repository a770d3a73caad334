// The document composition rules: the PDF size limit and warning size, a file that is no PDF,
// the path of a second copy's message, the copies-to list after a capture, the body of a
// rich-text letter and the automatic send that runs once per document.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "editing/ModelComposedDocument.h"
#include "shell_ui/DocumentComposition.h"
#include "support/FakeStorage.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

TEST(DocumentCompositionPDF, SizeVerdictsAtTheLimitAndTheWarningSize) {
  constexpr std::uint64_t kKiB = 1024;
  struct Case {
    const char* name;
    std::uint64_t bytes;
    int maximumMB;
    TPDFSizeVerdict verdict;
  };
  const Case cases[] = {
      {"12288 KiB and 1023 bytes", 12288 * kKiB + 1023, 13, TPDFSizeVerdict::Accept},
      {"12289 KiB", 12289 * kKiB, 13, TPDFSizeVerdict::Refuse},
      {"4 MB under a warning size of 5", 4 * 1024 * kKiB, 5, TPDFSizeVerdict::Accept},
      {"4 MB under the default 3", 4 * 1024 * kKiB, 3, TPDFSizeVerdict::Warn},
      {"3 MB and 1023 bytes under 3", 3 * 1024 * kKiB + 1023, 3, TPDFSizeVerdict::Accept},
      {"3 MB and 1 KiB under 3", (3 * 1024 + 1) * kKiB, 3, TPDFSizeVerdict::Warn},
      {"the limit wins over the warning", 12289 * kKiB, 3, TPDFSizeVerdict::Refuse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckPDFSize(c.bytes, c.maximumMB), c.verdict);
  }
}

TEST(DocumentCompositionPDF, FilesAreCheckedBeforeTheyAreAttached) {
  ScopedFolder folder;
  const auto write = [&](const std::string& name, const std::string& head, std::size_t size) {
    const std::string path = folder.File(name);
    std::ofstream out(path, std::ios::binary);
    out << head;
    out << std::string(size - head.size(), 'x');
    return path;
  };
  const TPDFFile small = ReadPDFForSending(write("letter.pdf", "%PDF-1.7\n", 2048), 3);
  EXPECT_EQ(small.Error, "");
  EXPECT_FALSE(small.Warn);
  EXPECT_EQ(small.PDF.FileName, "letter.pdf");
  EXPECT_EQ(small.PDF.Bytes.size(), 2048u);

  const TPDFFile large = ReadPDFForSending(write("large.pdf", "%PDF-1.7\n", 12289 * 1024), 3);
  EXPECT_EQ(large.Error, kPDFTooLarge);
  EXPECT_TRUE(large.PDF.Bytes.empty());

  const TPDFFile warned = ReadPDFForSending(write("big.pdf", "%PDF-1.7\n", 4 * 1024 * 1024), 3);
  EXPECT_EQ(warned.Error, "");
  EXPECT_TRUE(warned.Warn);

  const TPDFFile text = ReadPDFForSending(write("notes.pdf", "Dear Doctor", 64), 3);
  EXPECT_EQ(text.Error, kNotAPDFDocument);
  EXPECT_TRUE(text.PDF.Bytes.empty()) << "a file that is no PDF is never attached";

  EXPECT_FALSE(ReadPDFForSending(folder.File("missing.pdf"), 3).Error.empty());
}

TEST(DocumentCompositionPDF, ASecondCopysMessageWithoutDataNamesNoFile) {
  EXPECT_EQ(PDFPathFromCopyData(""), std::nullopt);
  EXPECT_EQ(PDFPathFromCopyData(std::string("\0", 1)), std::nullopt);
  EXPECT_EQ(PDFPathFromCopyData(std::string("/tmp/letter.pdf\0", 16)), "/tmp/letter.pdf");
}

class DocumentCompositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterConfig();
    RegisterHL7();
    TTestServices services;
    services.GlobalStorage = MakeRef<TFakeStorage>();
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    StartTestFramework(services);
    ReleaseFrameworkConfig();
  }
  void TearDown() override {
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
};

TEST_F(DocumentCompositionTest, ExtractedCopiesAreDroppedUnlessAutomaticDetectionIsAllowed) {
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    TRef<IComposedDocument> document = CreateModelComposedDocument();
    document->SetCopiesTo({TextToXCN("111^Copy^One"), TextToXCN("222^Copy^Two")});
    ApplyCopiesToRule(*document, allowed);
    EXPECT_EQ(document->CopiesTo().size(), allowed ? 2u : 0u);
  }
}

TEST_F(DocumentCompositionTest, ARichTextLetterBecomesItsFormattedText) {
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear Doctor,\\par Thank you.\\par}";
  const std::string ft = BodyFTFromRTF(rtf, "plain");
  EXPECT_NE(ft.find("Dear Doctor,"), std::string::npos) << ft;
  EXPECT_NE(ft.find("Thank you."), std::string::npos) << ft;
  EXPECT_EQ(ft.find("fonttbl"), std::string::npos) << ft;
  EXPECT_EQ(BodyFTFromRTF("", "typed letter"), "typed letter");
}

TEST(DocumentCompositionAutoSend, RunsOnceForACompleteDocumentUntilTheWindowIsCleared) {
  TAutoSendState complete;
  complete.ProviderValid = true;
  complete.NamesAndDOBPresent = true;
  complete.SendEnabled = true;
  complete.DocumentEmpty = false;
  struct Case {
    const char* name;
    bool TAutoSendState::*flag;
    bool value;
  };
  const Case blocking[] = {
      {"provider not valid", &TAutoSendState::ProviderValid, false},
      {"a send under way", &TAutoSendState::Sending, true},
      {"a capture being set up", &TAutoSendState::Extracting, true},
      {"names or date missing", &TAutoSendState::NamesAndDOBPresent, false},
      {"send not enabled", &TAutoSendState::SendEnabled, false},
      {"empty document", &TAutoSendState::DocumentEmpty, true},
  };
  for (const Case& c : blocking) {
    SCOPED_TRACE(c.name);
    TAutoSendGate gate;
    TAutoSendState state = complete;
    state.*c.flag = c.value;
    EXPECT_FALSE(gate.ProviderChanged(state));
    EXPECT_FALSE(gate.OfferedAlready());
  }
  TAutoSendGate gate;
  TAutoSendState pdf = complete;
  pdf.DocumentEmpty = true;
  pdf.PDFSending = true;
  EXPECT_TRUE(gate.ProviderChanged(pdf)) << "an empty editor with a PDF is a document";
  EXPECT_FALSE(gate.ProviderChanged(complete)) << "a second change does not send again";
  gate.Reset();
  EXPECT_TRUE(gate.ProviderChanged(complete));
}

}  // namespace
}  // namespace halyard
