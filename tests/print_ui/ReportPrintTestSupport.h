// The report print's tests: an offscreen application, a framework with the result readers and
// settings in memory, fixture results with copies-to providers, and a print output that keeps
// each copy's PDF.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "PKI/RegisterPKI.h"
#include "XML/RegisterXML.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/RegisterHTML.h"
#include "images/PDFReadBack.h"
#include "print/PrintTestSupport.h"
#include "print/RegisterPrint.h"
#include "print/ebPrinterManager.h"
#include "print_ui/DHTMLProfessionalPrint.h"
#include "print_ui/RegisterPDFViewers.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

namespace halyard::testing {

inline void ReportPrintApplication() {
  if (QCoreApplication::instance()) return;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "print_ui_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// A result with `rows` observations; ordering provider 2540617F, copies to A1, one entry without
// ID number and B2 (OBR-28 as given).
inline std::string ReportPrintResult(
    int rows, const std::string& copiesTo = "A1^ALPHA^ALICE^^^DR~^NOID^NED~B2^BRAVO^BOB^^^DR") {
  std::string text =
      "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
      "PID|1||P1^^^AUTH^MR||CITIZEN^JANE||19800101|F|||1 Long Road^^Townsville^QLD^4810\r"
      "OBR|1|PL1^GP|F11^Kestle Path^2184|ELEC^Electrolytes^L|||20260101||||||||"
      "|2540617F^ORDERING^OLIVE^^^DR||||LN=L55||20260102|||F|||" +
      copiesTo + "\r";
  for (int row = 1; row <= rows; ++row)
    text += "OBX|" + std::to_string(row) + "|NM|A" + std::to_string(row) + "^Analyte " +
            std::to_string(row) + "||" + std::to_string(row) + "|mmol/L|1-2||||F\r";
  return text;
}

// One copy handed to the print output: its PDF (kept in the scratch folder) and the text of
// each of its pages.
struct TReportPrintCopy {
  std::string PDF;
  std::vector<std::string> Pages;
};

inline std::vector<std::string> ReportPrintPageTexts(const std::string& pdf) {
  std::vector<std::string> pages;
  std::string text = PDFText(pdf);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\f', start);
    if (end == std::string::npos) end = text.size();
    pages.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pages;
}

class ReportPrintTest : public ::testing::Test {
 protected:
  ReportPrintTest() {
    ReportPrintApplication();
    RegisterXML();
    RegisterConfig();
    RegisterHL7();
    RegisterHTML();
    RegisterPKI();
    RegisterPrint();
    TTestServices services;
    services.GlobalStorage = Settings;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.Log = Log;
    services.BaseDirectory = Folder.Path();
    StartTestFramework(services);
    RegisterPDFViewers();
    Printers->AddPrinter("Office");
    Printers->AddPrinter("Custom");
    SetPrinterSystem(Printers);
    SetReportPrintOutput([this](const std::string& pdf, const std::string&) {
      if (FailCopy == static_cast<int>(Copies.size()) + 1) {
        FailCopy = 0;
        throw std::runtime_error("queue refused the job");
      }
      const std::string kept = Folder.Path() + "copy" + std::to_string(Copies.size()) + ".pdf";
      PrintTestWrite(kept, PrintTestRead(pdf));
      Copies.push_back({kept, ReportPrintPageTexts(kept)});
    });
  }
  ~ReportPrintTest() override {
    SetReportPrintOutput(nullptr);
    SetPrinterSystem(nullptr);
    ReleasePrinterManager();
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
  TRef<IMESSAGE_ORX> Result(const std::string& text) {
    TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
    access->ProcessMessage(text);
    Accesses.push_back(access);
    return access->ORX(0, 0, 0);
  }
  // A report set-up "Letters" with plain paper on "Office" and custom paper on "Custom".
  TReportSetup& LettersSetup() {
    Settings->Set("PRINTER_SETUPS", "Plain", "Office");
    Settings->Set("PRINTER_SETTINGS/Plain", "PrinterName", "Office");
    Settings->Set("PRINTER_SETUPS", "Preprinted", "Custom");
    Settings->Set("PRINTER_SETTINGS/Preprinted", "PrinterName", "Custom");
    Settings->Set("REPORT_SETUP\\Letters", "A4PRINTER", "Plain");
    Settings->Set("REPORT_SETUP\\Letters", "CUSTOMPRINTER", "Preprinted");
    ReleasePrinterManager();
    const TRef<IPrinterManager> manager = PrinterManager();
    return manager->GetReportSetups(manager->ReportSetupIndex("Letters"));
  }

  TPrintScratchFolder Folder;
  TRef<TFakeStorage> Settings = MakeRef<TFakeStorage>();
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<TFakePrinterSystem> Printers = MakeRef<TFakePrinterSystem>();
  std::vector<TRef<IORXAccess>> Accesses;
  std::vector<TReportPrintCopy> Copies;
  // The copy (from 1) whose printing fails once; 0 for none.
  int FailCopy = 0;
};

}  // namespace halyard::testing
