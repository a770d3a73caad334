/*
 * Reads and writes one provider's output choices, fills the pick lists for report set-ups and
 * style sheets, and prints an order message for each provider in a list. The settings are not kept
 * here: each accessor goes to the framework's provider print configuration under the current ID,
 * so ID must be set first. Methods that take a provider record set ID themselves through IDFromStr
 * and leave it changed, so a later read or write applies to the last provider handled. The item
 * lists belong to the caller and may be null.
 */
#include "print_ui/ebProviderPrint.h"

#include <filesystem>

#include "config/ConfigObjects.h"
#include "config/PrintingConfig.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/ebCommon.h"
#include "core/ebEditConfigIntf.h"
#include "core/ebFrame.h"
#include "hl7/HL7DataTypesGen.h"
#include "platform/FolderWalk.h"
#include "print/ebPrinterManager.h"
#include "print_ui/DHTMLProfessionalPrint.h"

namespace halyard {

namespace {

TRef<IProviderPrint> ProviderPrintConfig() {
  return FrameworkConfig()->ProviderPrint();
}

bool ProviderPrintEdit(const std::string& className) {
  const TRef<IEditConfig> editor = Framework()->Config();
  // A missing editor is raised as an error, so a false result comes only from the editor itself.
  if (!editor) throw Exception("Cannot find Config Class");
  return editor->EditSpecific(className);
}

}  // namespace

bool TebProviderPrint::OutputPrint() {
  return ProviderPrintConfig()->GetPrint(ID);
}
void TebProviderPrint::SetOutputPrint(bool value) {
  ProviderPrintConfig()->SetPrint(ID, value);
}
bool TebProviderPrint::OutputLabels() {
  return ProviderPrintConfig()->GetLabelPrint(ID);
}
void TebProviderPrint::SetOutputLabels(bool value) {
  ProviderPrintConfig()->SetLabelPrint(ID, value);
}
bool TebProviderPrint::OutputFax() {
  return ProviderPrintConfig()->GetFax(ID);
}
void TebProviderPrint::SetOutputFax(bool value) {
  ProviderPrintConfig()->SetFax(ID, value);
}
std::string TebProviderPrint::LabelPrintSetup() {
  return ProviderPrintConfig()->GetLabelPrintSetup(ID);
}
void TebProviderPrint::SetLabelPrintSetup(const std::string& value) {
  ProviderPrintConfig()->SetLabelPrintSetup(ID, value);
}
std::string TebProviderPrint::SelectedStyleSheet() {
  return ProviderPrintConfig()->GetStyleSheet(ID);
}
void TebProviderPrint::SetSelectedStyleSheet(const std::string& value) {
  ProviderPrintConfig()->SetStyleSheet(ID, value);
}

// Fax output has no part in the message; with neither printout nor label it is empty.
std::string TebProviderPrint::StateMessage() {
  const bool print = OutputPrint();
  const bool labels = OutputLabels();
  if (print && labels) return "Send will also produce a printout and a label";
  if (print) return "Send will also produce a printout";
  if (labels) return "Send will also produce a label";
  return {};
}

void TebProviderPrint::IDFromStr(const std::string& idText) {
  ID = ProviderPrintConfig()->StrToID(idText);
}

void TebProviderPrint::CheckAndPlaceXCNIntoXCNList(const TRef<IHL7XCN>& xcn,
                                                   const TRef<IHL7XCNList>& dest) {
  if (!xcn) return;
  // OutputPrint reads the settings of the current ID, so the ID has to be switched to this
  // provider first.
  IDFromStr(xcn->GetIDNumber());
  if (!OutputPrint()) return;
  // A destination that does not offer IXCNEdit is left as it is, without an error.
  if (const TRef<IXCNEdit> edit = Supports<IXCNEdit>(dest)) edit->Add(xcn);
}

void TebProviderPrint::CheckAndPlaceXCNListIntoXCNList(const TRef<IHL7XCNList>& source,
                                                       const TRef<IHL7XCNList>& dest) {
  for (std::int32_t i = 0; source && i < source->GetCount(); ++i)
    CheckAndPlaceXCNIntoXCNList(source->GetItem(i), dest);
}

int TebProviderPrint::loadReportsList() {
  if (!PrinterItems) return -1;
  PrinterItems->Clear();
  const TRef<IPrinterManager> manager = PrinterManager();
  for (int i = 0; i < manager->ReportSetupCount(); ++i) {
    TReportSetup& setup = manager->GetReportSetups(i);
    // Each row carries a pointer to the manager's own set-up, not a copy, so it must not outlive
    // that set-up.
    PrinterItems->AddObject(setup.ReportName, &setup);
  }
  const std::string selected = ProviderPrintConfig()->GetPrinterSetup(ID);
  // The stored name must match exactly, including case; -1 means no list is attached or no set-up
  // has that name.
  for (int i = 0; i < PrinterItems->Count(); ++i)
    if (static_cast<TReportSetup*>(PrinterItems->Objects(i))->ReportName == selected) return i;
  return -1;
}

// Finds the set-up by filling a list, borrowing a local one when the caller attached none. An
// attached list is cleared and refilled on the way. The result points into the printer manager, so
// it outlasts the local list, and it is null when nothing matches.
TReportSetup* TebProviderPrint::SelectedReport() {
  TStringList temporary;
  const bool attached = PrinterItems != nullptr;
  if (!attached) PrinterItems = &temporary;
  const int index = loadReportsList();
  TReportSetup* setup =
      index < 0 ? nullptr : static_cast<TReportSetup*>(PrinterItems->Objects(index));
  // Detached again before the local list goes out of scope, or PrinterItems would be left pointing
  // at it.
  if (!attached) PrinterItems = nullptr;
  return setup;
}

std::string TebProviderPrint::SelectedPrinter() {
  const TReportSetup* setup = SelectedReport();
  return setup ? setup->Printer_A4 : std::string();
}

std::string TebProviderPrint::TargetFolderForTemplates() {
  return TdmProfessionalPrint::TargetFolderForTemplates();
}

int TebProviderPrint::loadStyleSheetsList() {
  if (!StyleSheetItems) return -1;
  std::error_code error;
  for (const auto& entry : FolderEntries(TargetFolderForTemplates(), error))
    if (entry.is_regular_file(error) && SameText(entry.path().extension().string(), ".css"))
      StyleSheetItems->Add(entry.path().filename().string());
  const std::string selected = SelectedStyleSheet();
  // File names are compared without regard to case, unlike the set-up names in loadReportsList.
  for (int i = 0; i < StyleSheetItems->Count(); ++i)
    if (SameText((*StyleSheetItems)[i], selected)) return i;
  return -1;
}

void TebProviderPrint::SaveSelectedPrinter(int index) {
  // An index outside the list, such as -1 for no selection, stores an empty name and so clears the
  // choice.
  std::string name;
  if (PrinterItems && index >= 0 && index < PrinterItems->Count())
    name = static_cast<TReportSetup*>(PrinterItems->Objects(index))->ReportName;
  ProviderPrintConfig()->SetPrinterSetup(ID, name);
}

void TebProviderPrint::SaveSelectedLabelPrinter(int index) {
  if (!LabelPrinterItems) return;
  ProviderPrintConfig()->SetLabelPrintSetup(ID, (*LabelPrinterItems)[index]);
}

void TebProviderPrint::EditPrintersSetup() {
  // The list is refilled only when the editor returns true; otherwise its rows stay as they were.
  if (ProviderPrintEdit("TfReportSetups")) loadReportsList();
}

void TebProviderPrint::EditLabelSetup() {
  if (ProviderPrintEdit("TfmeLabelSelect")) loadLabelPrintersList();
}

// Prints for each provider that has a matching report set-up, whatever its OutputPrint setting
// says. Templates and the order are loaded once, and the one print object is pointed at each
// provider in turn.
void TebProviderPrint::PrintORXManual(const TRef<IMESSAGE_ORX>& orx, QWidget* parent,
                                      const TRef<IHL7XCNList>& xcnList) {
  TdmProfessionalPrint print;
  print.LoadTemplatesFromVirtualFiles();
  print.LoadTemplatesFromFiles();
  print.SetORX(orx);
  TProviderCopies copies("TebProviderPrint.PrintORXManual");
  for (std::int32_t i = 0; xcnList && i < xcnList->GetCount(); ++i) {
    const TRef<IHL7XCN> provider = xcnList->GetItem(i);
    if (!provider) continue;
    // SelectedReport looks the set-up up by ID, so this must come before it; a provider with no
    // matching set-up is passed over.
    IDFromStr(provider->GetIDNumber());
    TReportSetup* setup = SelectedReport();
    if (!setup) continue;
    copies.Print(provider, [&] {
      TReportSetup& kept = PrinterManager()->AddReportSetup(setup->ReportName);
      print.SetCurrentXCN(provider);
      print.PrintForSelectedXCN(kept, parent, false, false);
    });
  }
  // Called after the loop, so failures are raised only once the whole list has been gone through.
  copies.RaiseForFailures();
}

}  // namespace halyard
