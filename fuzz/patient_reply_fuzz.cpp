// Fuzzed patient look-up replies (any bytes, or PID, ERR, MSA and MSH segments built from the
// input) through the look-up dialog's reply handling: no crash; a failure is the program's
// exception; the list holds one row per PID shown (or the single "No matches"), each of at most
// five cells, and every row's PID can be read back.
#include <QTreeWidget>
#include <string>

#include "FuzzQtApplication.h"
#include "FuzzSupport.h"
#include "core/UserMessages.h"
#include "dialogs_ui/lookups/FPatLKU.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IPIDGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7DateTime.h"
#include "support/FakeStorage.h"
#include "support/RecordingRequestThread.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

TfrmPatLKU* gDialog = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  // The dialog reads identities through the framework's registrar, which the program always has.
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  RegisterHL7DateTime();
  StartTestFramework(services);
  RegisterHL7();
  SetMessageBoxHook([](TMsgDlgType, const std::string&) {});
  // The dialog's request thread is never used: the replies are handed in directly.
  SetHL7RequestThreadFactory(
      [] { return TRef<IHL7RequestThread>(MakeRef<TRecordingRequestThread>()); });
  gDialog = new TfrmPatLKU;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string reply =
      fuzz::ReplyFromInput(input, "MSH|^~\\&|SRV|FAC|CLI|FAC|20210101||ADR^A19|1|P|2.3.1\r",
                           {"PID", "PID", "ERR", "MSA", "MSH", "QRD"}, 96);
  TfrmPatLKU& dialog = *gDialog;
  fuzz::Guarded([&] { dialog.ProcessQuery(reply, false); });
  QTreeWidget& view = *dialog.lvPatients;
  const int rows = view.topLevelItemCount();
  for (int row = 0; row < rows; ++row)
    if (view.topLevelItem(row)->columnCount() > 5) __builtin_trap();
  if (dialog.HaveResults() == TfrmPatLKU::hrResults) {
    for (int row = 0; row < rows; ++row) {
      view.setCurrentItem(view.topLevelItem(row));
      // The row's PID, as accepting it would take it.
      fuzz::Guarded([&] {
        // Compared as shown: bytes that are not UTF-8 are shown replaced.
        const QString shown = view.topLevelItem(row)->text(2);
        if (!dialog.PIDAt(row)) __builtin_trap();
        if (QString::fromStdString(dialog.PIDAt(row)->GetSex()) != shown) __builtin_trap();
      });
    }
  } else if (rows > 1) {
    __builtin_trap();
  }
  return 0;
}
