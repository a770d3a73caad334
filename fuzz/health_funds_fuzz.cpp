// Fuzzed "PrivateHealthFunds.txt" files read into the health-fund dialog's list: no crash, every
// fund line becomes one entry "code - name" with a code free of commas, and the funds and the
// skipped lines never outnumber the file's lines.
#include <QComboBox>
#include <algorithm>
#include <string>

#include "FuzzQtApplication.h"
#include "FuzzSupport.h"
#include "dialogs_ui/datatypes/FAddCXHealthFund.h"

using namespace halyard;

namespace {

TfrmAddCXHealthFund* gHealthFundDialog = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  // Made once before the first input: the widgets' font set-up is not an input's leak.
  gHealthFundDialog = new TfrmAddCXHealthFund();
  gHealthFundDialog->cmbHealthFund->addItem(QStringLiteral("MBF - Medibank Private"));
  static_cast<void>(gHealthFundDialog->sizeHint());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int skipped = 0;
  std::string firstSkipped;
  const std::vector<THealthFund> funds = ParsePrivateHealthFunds(text, skipped, firstSkipped);
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  if (funds.size() + static_cast<std::size_t>(skipped) > lines) __builtin_trap();
  if ((skipped > 0) == firstSkipped.empty()) __builtin_trap();
  for (const THealthFund& fund : funds)
    if (fund.Code.find(',') != std::string::npos) __builtin_trap();

  // The list gets the same lines with the bytes outside printable ASCII (line ends kept)
  // replaced: a character the default font lacks sends Qt to fontconfig for a fallback, whose
  // caches outlive the run and would be reported as a leak.
  std::string ascii = text;
  for (char& c : ascii) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\r' && c != '\n') || byte >= 0x7f) c = '?';
  }
  TfrmAddCXHealthFund* dialog = gHealthFundDialog;
  SetHealthFundsSource([&ascii] { return ascii; });
  dialog->PopulateList();
  SetHealthFundsSource(nullptr);
  const std::vector<THealthFund> shown = ParsePrivateHealthFunds(ascii, skipped, firstSkipped);
  if (shown.size() != funds.size()) __builtin_trap();
  if (dialog->cmbHealthFund->count() != static_cast<int>(shown.size())) __builtin_trap();
  for (std::size_t index = 0; index < shown.size(); ++index) {
    const auto line = static_cast<int>(index);
    if (dialog->cmbHealthFund->itemData(line).toString().toStdString() !=
        QString::fromStdString(shown[index].Code).toStdString())
      __builtin_trap();
  }
  return 0;
}
