// Fuzzed HI service replies (any bytes, or RDF, RDT, QAK, ERR and MSA segments built from the
// input) through the HPI-I look-up dialog's reader: no crash; a result only from a reply that
// holds a row, and the dialog's HPI-I is the result when there is one, else the look-up field.
#include <QLabel>
#include <QLineEdit>
#include <string>

#include "FuzzQtApplication.h"
#include "FuzzSupport.h"
#include "core/UserMessages.h"
#include "dialogs_ui/lookups/FLookupHPIIFromHI.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7DateTime.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

TfrmLookupHPIIFromHI* gHPIIDialog = nullptr;

}  // namespace

// A character the default font lacks sends Qt to fontconfig for a fallback; fontconfig keeps
// what it matched for the life of the process, which is no leak of the dialog.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  RegisterHL7DateTime();
  StartTestFramework(services);
  RegisterHL7();
  SetMessageBoxHook([](TMsgDlgType, const std::string&) {});
  gHPIIDialog = new TfrmLookupHPIIFromHI;
  // Every status kind once, and one paint: the fonts and icons they load are the process's, not
  // an input's leak.
  for (const char* row : {"OK|Active|8003610000000014|", "OK|Retired|8003610000000014|",
                          "OK|Resolved|8003610000000014|", "FAIL|||No"})
    gHPIIDialog->ProcessReplyText(std::string("MSH|^~\\&|S|F|C|F|20210101||TBR^Z21|1|P|2.3.1\r") +
                              "RDF|4|RESULT^ST^10~STATUS^ST^20~HPII^ST^16~MESSAGE^ST^200\rRDT|" +
                              row + "\r");
  gHPIIDialog->ProcessReplyText("garbage");
  static_cast<void>(gHPIIDialog->grab());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string reply =
      fuzz::ReplyFromInput(input,
                           "MSH|^~\\&|SRV|FAC|CLI|FAC|20210101||TBR^Z21|1|P|2.3.1\rMSA|AA|1\r"
                           "QAK|1|OK\rRDF|4|RESULT^ST^10~STATUS^ST^20~HPII^ST^16~MESSAGE^ST^200\r",
                           {"RDT", "RDT", "RDF", "QAK", "ERR", "MSA"}, 96);
  TfrmLookupHPIIFromHI& dialog = *gHPIIDialog;
  // A look-up runs only while there is no result: the state each reply meets.
  dialog.edHPIILookup->setText("8003610000000000");
  dialog.edHPIIResult->clear();
  dialog.ProcessReplyText(reply);
  const std::string result = dialog.edHPIIResult->text().toStdString();
  // A result comes only from a row of the reply.
  if (!result.empty() && reply.find("RDT") == std::string::npos) __builtin_trap();
  if (dialog.HPII() != (result.empty() ? dialog.edHPIILookup->text().toStdString() : result))
    __builtin_trap();
  (void)dialog.pnlMessage->text();
  return 0;
}
