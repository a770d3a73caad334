// The output a send produces for one provider: printout, label and fax flags, the report set-up
// that prints the provider's copy, the label printer set-up and the style sheet; pick lists for
// a set-up screen, and the printing of a result for a list of providers.
#pragma once

#include <string>

#include "core/ebInterface.h"

class QWidget;

namespace halyard {

class IHL7XCN;
class IHL7XCNList;
class IMESSAGE_ORX;
class TPrintSetup;
class TReportSetup;
class TStringList;

class TebProviderPrint {
 public:
  // The provider's slot in the provider print configuration; -1 until one is chosen.
  int ID = -1;
  // Pick lists a screen attaches (not owned): report names with their TReportSetup, label
  // printer set-up names, style-sheet file names.
  TStringList* PrinterItems = nullptr;
  TStringList* LabelPrinterItems = nullptr;
  TStringList* StyleSheetItems = nullptr;

  bool OutputPrint();
  void SetOutputPrint(bool value);
  bool OutputLabels();
  void SetOutputLabels(bool value);
  bool OutputFax();
  void SetOutputFax(bool value);
  std::string LabelPrintSetup();
  void SetLabelPrintSetup(const std::string& value);
  std::string SelectedStyleSheet();
  void SetSelectedStyleSheet(const std::string& value);
  // "Send will also produce a printout and a label", "... a printout", "... a label", or empty.
  std::string StateMessage();
  // The report set-up the provider's "PRINTERSETUP" names (exact spelling); null when none.
  TReportSetup* SelectedReport();
  // The name of the printer set-up the provider's copy goes to: the selected report set-up's A4
  // printer set-up; empty without a report set-up (the current printer stays).
  std::string SelectedPrinter();

  // The slot of the provider identifier, a new one taken when it is not known yet.
  void IDFromStr(const std::string& idText);
  // Appends a copy of the provider to `dest` when its output includes a printout.
  void CheckAndPlaceXCNIntoXCNList(const TRef<IHL7XCN>& xcn, const TRef<IHL7XCNList>& dest);
  void CheckAndPlaceXCNListIntoXCNList(const TRef<IHL7XCNList>& source,
                                       const TRef<IHL7XCNList>& dest);
  // Fills the attached report list; the position of the selected report set-up, -1 when none.
  int loadReportsList();
  // Appends the "*.css" files of the template folder to the attached list; the position of the
  // selected style sheet (letter case ignored), -1 when none.
  int loadStyleSheetsList();
  int loadLabelPrintersList() { return 0; }
  void SaveSelectedPrinter(int index);
  void SaveSelectedLabelPrinter(int index);
  void EditPrintersSetup();
  void EditLabelSetup();
  static std::string TargetFolderForTemplates();

  // One copy per provider of the list that has a report set-up, through that set-up's A4
  // printer. Each provider's copy is tried; those not printed are named at the end in one
  // EQDPrinterException "Report not printed for: %s".
  void PrintORXManual(const TRef<IMESSAGE_ORX>& orx, QWidget* parent,
                      const TRef<IHL7XCNList>& xcnList);
};

}  // namespace halyard
