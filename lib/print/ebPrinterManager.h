// Named printer set-ups (a printer with its stored device settings) and named report set-ups,
// the providers whose reports go on custom paper, and the printer chosen last in this session.
// Every print action selects its printer by set-up name here.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ebInterface.h"
#include "print/PrinterSystemIntf.h"
#include "print/ebPrintSet.h"

class QWidget;

namespace halyard {

class IHL7XCN;
class IHL7XCNList;
class IMESSAGE_ORX;
class TReportSetup;
class TStringList;

inline constexpr const char* kPrinterSetupsSection = "PRINTER_SETUPS";
inline constexpr const char* kPrinterSettingsPrefix = "PRINTER_SETTINGS/";
inline constexpr const char* kReportSetupPrefix = "REPORT_SETUP\\";
inline constexpr const char* kPrinterOptionsSection = "PRINTER_OPTIONS";
inline constexpr const char* kDefaultReportKey = "DEFAULT_REPORT";

class TPrintSetup {
 public:
  TPrintSetup();

  std::string DisplayName;

  // "PRINTER_SETTINGS/" + display name; raises "Printer setup is not named" without one.
  std::string Section() const;
  // The stored "PrinterName" of the set-up's section.
  std::string Printername() const;
  // Selects the set-up's printer and applies its stored settings; false, changing nothing,
  // when the printer is not installed.
  bool ApplyPrintSetup();
  bool ApplyPrintSetupToOtherPrinter(const std::string& printerName);
  bool Available() const;
  // 2 when the printer is not installed; otherwise applies the set-up and returns its colour
  // (1 monochrome, 2 colour).
  int Color();
  // Opens the installed set-up editor; false without one or when it is cancelled.
  bool Edit();
  void ReadCurrentPrinterSetup();
  void SaveCurrentPrinterSetup();

 private:
  TebJclPrintSet FPrintSet;
};

// The letter-style report print a report set-up prints with; the windowed layer installs its
// maker (SetReportProducerFactory). `parent` is the window the print or preview belongs to.
class IReportProducer {
 public:
  virtual ~IReportProducer() = default;
  virtual void AcceptPushedFiles() = 0;
  virtual void LoadTemplatesFromFiles() = 0;
  virtual void LoadTemplatesFromVirtualFiles() = 0;
  virtual void SaveTemplatesToFiles() = 0;
  virtual void DeleteLocalTemplateFiles() = 0;
  virtual void SetORX(const TRef<IMESSAGE_ORX>& orx) = 0;
  virtual void SetIsREF(bool value) = 0;
  virtual void SetCurrentXCN(const TRef<IHL7XCN>& xcn) = 0;
  virtual void SetXCNList(const TRef<IHL7XCNList>& list) = 0;
  virtual void PrintReport(TReportSetup& setup, QWidget* parent, bool printAll) = 0;
  virtual void PrintForSelectedXCN(TReportSetup& setup, QWidget* parent, bool setPaperUsingReport,
                                   bool preview) = 0;
};

// The copies of one print for a list of providers: each provider's copy is tried, a failure is
// logged under `location` and the provider remembered; RaiseForFailures then names them all in
// one EQDPrinterException "Report not printed for: %s".
class TProviderCopies {
 public:
  explicit TProviderCopies(std::string location) : FLocation(std::move(location)) {}
  void Print(const TRef<IHL7XCN>& provider, const std::function<void()>& print);
  void RaiseForFailures() const;

 private:
  std::string FLocation;
  std::string FNotPrinted;
};

using TReportProducerFactory = std::function<std::unique_ptr<IReportProducer>()>;
// Null removes it: printing then raises "Report printing not available".
void SetReportProducerFactory(TReportProducerFactory factory);

class TReportSetup {
 public:
  explicit TReportSetup(std::string setupName);
  ~TReportSetup();

  bool AcceptPushedFiles = false;
  int BodyFontSize = 0;
  bool LoadFromFiles = false;
  double MarginBottom = 0;
  double MarginLeft = 0;
  double MarginRight = 0;
  double MarginTopA4 = 0;
  double MarginTopCustom = 0;
  bool PrintBackgroundHeader = false;
  std::string PrinterCustom;
  std::string Printer_A4;
  std::string ReportFilePrefix;
  std::string ReportName;

  std::string Section() const { return kReportSetupPrefix + ReportName; }
  void LoadFromFramework();
  void SaveToFramework();
  void DeleteFromFramework();

  // A change drops the producer, so the next print starts again from the built-in templates.
  void SetLoadFromFiles(bool value);
  // The set-up's producer, made on first use.
  IReportProducer& ReportProducer();
  void DeleteLocalTemplates();
  // A fresh producer (built-in templates) writes its templates to the template folder, and the
  // result page's style sheets are written beside them.
  void SaveTemplatesToDisk();
  // Every copy of the result: the ordering provider's and each copies-to provider's.
  void PrintORX(const TRef<IMESSAGE_ORX>& orx, QWidget* parent);
  // One copy per provider of the list. Each provider's copy is tried; the providers not printed
  // are named at the end in one EQDPrinterException "Report not printed for: %s".
  void PrintORXManual(const TRef<IMESSAGE_ORX>& orx, QWidget* parent,
                      const TRef<IHL7XCNList>& xcnList, bool preview);

 private:
  // Makes the producer when there is none and loads its templates as the set-up says.
  IReportProducer& PrepareProducer();
  std::unique_ptr<IReportProducer> FReportProducer;
};

class IPrinterManager : public virtual IInterface {
 public:
  virtual void AddPrintingOptions(TStringList& list) = 0;
  virtual TPrintSetup& GetPrinterSetups(int index) = 0;
  // Takes the set-up, saves the current printer's settings under its name and writes the list.
  virtual void AddPrintSetup(std::unique_ptr<TPrintSetup> printSetup) = 0;
  virtual TReportSetup& AddReportSetup(const std::string& setupName) = 0;
  virtual void ApplyPrinterSetup(const std::string& setupName) = 0;
  virtual void DeletePrintSetup(int index) = 0;
  virtual void DeleteReportSetup(int index) = 0;
  virtual bool GetCustomPaperSize(const std::string& xcnID) = 0;
  virtual std::string GetDefaultReport() = 0;
  virtual TReportSetup& GetReportSetups(int index) = 0;
  virtual TPrintSetup& PrinterSetupByName(const std::string& setupName) = 0;
  virtual int PrinterSetupCount() = 0;
  virtual int PrinterSetupIndex(const std::string& setupName) = 0;
  virtual std::vector<std::string> PrinterSetupList() = 0;
  virtual int ReportSetupCount() = 0;
  virtual int ReportSetupIndex(const std::string& reportName) = 0;
  virtual std::vector<std::string> ReportSetupList() = 0;
  virtual void ResetCurrentPrinterToSessionDefault() = 0;
  virtual void SaveSetupsToConfig() = 0;
  virtual void SetCustomPaperSize(const std::string& xcnID, bool value) = 0;
  virtual void SetDefaultReport(const std::string& value) = 0;
  virtual void SetLastSelectedPrinter(int value) = 0;
  // Asks the server which of the providers (their ID numbers) print on custom paper.
  virtual void SetupPrintPropertiesForProviderList(const std::vector<std::string>& xcnIDs) = 0;
  // Prints one copy per provider through the default report set-up, else the first; false when
  // there is no report set-up. `showDialog` has no effect.
  virtual bool PrintORXManual(const TRef<IMESSAGE_ORX>& orx, QWidget* parent,
                              const TRef<IHL7XCNList>& xcnList, bool showDialog, bool preview) = 0;
};

// The providers' paper rows: (provider identifier, paper) per row of the server's reply.
using TProviderPaperQuery =
    std::function<std::vector<std::pair<std::string, std::string>>(const TStringList&)>;
// The query the manager uses; null goes back to "Provider_Print_Properties" on "DEFAULT".
void SetProviderPaperQuery(TProviderPaperQuery query);

// Opens the set-up dialog for one set-up; installed by the windowed layer.
using TPrintSetupEditor = std::function<bool(TPrintSetup&)>;
void SetPrintSetupEditor(TPrintSetupEditor editor);

class TPrinterManager : public TebInterfacedObject, public virtual IPrinterManager {
 public:
  TPrinterManager();

  void AddPrintingOptions(TStringList& list) override;
  TPrintSetup& GetPrinterSetups(int index) override;
  void AddPrintSetup(std::unique_ptr<TPrintSetup> printSetup) override;
  TReportSetup& AddReportSetup(const std::string& setupName) override;
  void ApplyPrinterSetup(const std::string& setupName) override;
  void DeletePrintSetup(int index) override;
  void DeleteReportSetup(int index) override;
  bool GetCustomPaperSize(const std::string& xcnID) override;
  std::string GetDefaultReport() override;
  TReportSetup& GetReportSetups(int index) override;
  TPrintSetup& PrinterSetupByName(const std::string& setupName) override;
  int PrinterSetupCount() override { return static_cast<int>(FPrinterSetups.size()); }
  int PrinterSetupIndex(const std::string& setupName) override;
  std::vector<std::string> PrinterSetupList() override;
  int ReportSetupCount() override { return static_cast<int>(FReportSetups.size()); }
  int ReportSetupIndex(const std::string& reportName) override;
  std::vector<std::string> ReportSetupList() override;
  void ResetCurrentPrinterToSessionDefault() override;
  void SaveSetupsToConfig() override;
  void SetCustomPaperSize(const std::string& xcnID, bool value) override;
  void SetDefaultReport(const std::string& value) override;
  void SetLastSelectedPrinter(int value) override { FLastSelectedPrinter = value; }
  void SetupPrintPropertiesForProviderList(const std::vector<std::string>& xcnIDs) override;
  bool PrintORXManual(const TRef<IMESSAGE_ORX>& orx, QWidget* parent,
                      const TRef<IHL7XCNList>& xcnList, bool showDialog, bool preview) override;

 private:
  void Load();

  std::vector<std::string> FCustomPaperSize;
  int FLastSelectedPrinter = -1;
  std::vector<std::unique_ptr<TPrintSetup>> FPrinterSetups;
  std::vector<std::unique_ptr<TReportSetup>> FReportSetups;
};

// The process's manager, made on first use (loaded from the settings once).
TRef<IPrinterManager> PrinterManager();
// Releases the process's manager; the next PrinterManager() loads again.
void ReleasePrinterManager();

}  // namespace halyard
