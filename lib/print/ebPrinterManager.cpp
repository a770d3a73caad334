// The printer manager: set-ups loaded once from the settings and written back on every change.
#include "print/ebPrinterManager.h"

#include <algorithm>
#include <mutex>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/calls/HL7SPQConnection.h"
#include "html/style/DHTMLORXStyleSheet.h"
#include "print/PrintExceptions.h"
#include "print/PrintStorage.h"

namespace halyard {

namespace {

// Shared by both failure handlers of that method, so their log entries carry the same location.
constexpr const char* kProviderPaperLocation =
    "TPrinterManager.SetupPrintPropertiesForProviderList";

// Guards both hook slots below. Users copy a hook out under the lock and call it after release, so
// a slow query or an open dialog doesn't block the setters.
std::mutex& PrintHooksLock() {
  static std::mutex lock;
  return lock;
}

// Empty until a query is installed; SetupPrintPropertiesForProviderList then asks the server
// itself.
TProviderPaperQuery& ProviderPaperQuerySlot() {
  static TProviderPaperQuery query;
  return query;
}

// Empty until an editor is installed; TPrintSetup::Edit then returns false.
TPrintSetupEditor& PrintSetupEditorSlot() {
  static TPrintSetupEditor editor;
  return editor;
}

// The default query: turns each returned row into a pair of provider id (field 0) and paper name
// (field 2), the shape an installed query must also deliver.
std::vector<std::pair<std::string, std::string>> ServerProviderPaper(const TStringList& ids) {
  THL7SPQConnection connection;
  connection.ProviderPrintProperties(ids);
  std::vector<std::pair<std::string, std::string>> rows;
  for (std::int32_t i = 0; i < connection.RDT_Count(); ++i) {
    const TRef<IRDT> row = connection.GetRDT(i);
    rows.emplace_back(row->GetField_Value(0), row->GetField_Value(2));
  }
  return rows;
}

void SetStatus(const std::string& text) {
  // A process may have no status manager; the text is then dropped.
  if (const TRef<IStatusManager> status = Framework()->StatusManager())
    status->SetStatusText(text, 0);
}

void RequireName(const std::string& name) {
  if (name.empty()) throw EAssertionFailed("Printer profile name not set");
}

// The first match wins, and -1 means none. `nameOf` picks the name, so print and report set-ups
// share the search.
template <class Item, class NameOf>
int IndexIgnoringCase(const std::vector<std::unique_ptr<Item>>& items, const std::string& name,
                      NameOf nameOf) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (SameText(nameOf(*items[i]), name)) return static_cast<int>(i);
  return -1;
}

// Turns a bad index into an exception: with three items, 3 raises "List index out of bounds (3)".
// The reference survives growth of the vector, because the items live on the heap, and ends when
// the item is deleted.
template <class Item>
Item& At(const std::vector<std::unique_ptr<Item>>& items, int index) {
  if (index < 0 || index >= static_cast<int>(items.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *items[static_cast<std::size_t>(index)];
}

TebCreationLock GPrinterManagerLock;
TRef<IPrinterManager> GPrinterManager;

}  // namespace

// An empty function is allowed and brings back the server query.
void SetProviderPaperQuery(TProviderPaperQuery query) {
  std::lock_guard<std::mutex> guard(PrintHooksLock());
  ProviderPaperQuerySlot() = std::move(query);
}

void SetPrintSetupEditor(TPrintSetupEditor editor) {
  std::lock_guard<std::mutex> guard(PrintHooksLock());
  PrintSetupEditorSlot() = std::move(editor);
}

// ---- TPrintSetup

TPrintSetup::TPrintSetup() = default;

// The name is part of the storage key, so a set-up must be named before it touches the settings;
// otherwise all unnamed ones would share the bare prefix.
std::string TPrintSetup::Section() const {
  if (DisplayName.empty()) throw EQDException("Printer setup is not named");
  return kPrinterSettingsPrefix + DisplayName;
}

// Reads the settings at each call instead of caching, so it follows the last save. It gives an
// empty text when no printer was stored.
std::string TPrintSetup::Printername() const {
  const std::string section = Section();
  std::string name;
  ReadGlobalSettings(
      [&](IebStorage& storage) { name = storage.ReadString(section, "PrinterName", ""); });
  return name;
}

// True when the stored printer is installed, which is then left selected with the stored values
// applied.
bool TPrintSetup::ApplyPrintSetup() {
  return ApplyPrintSetupToOtherPrinter(Printername());
}

bool TPrintSetup::ApplyPrintSetupToOtherPrinter(const std::string& printerName) {
  const TRef<IPrinterSystem> system = PrinterSystem();
  const int index = InstalledPrinterIndex(*system, printerName);
  // Checked before anything changes, so a false result leaves the current printer as it was.
  if (index < 0) return false;
  system->SetPrinterIndex(index);
  TebJclPrintSet(system).ReadFromFramework(Section());
  return true;
}

// Tests by name alone and, unlike ApplyPrintSetup, doesn't change the selected printer.
bool TPrintSetup::Available() const {
  return InstalledPrinterIndex(*PrinterSystem(), Printername()) >= 0;
}

// Has a side effect: to learn the value it applies the set-up, which stays applied afterwards. 2
// is the answer when the printer is not installed.
int TPrintSetup::Color() {
  if (!ApplyPrintSetup()) return 2;
  return PrinterSystem()->CurrentSettings().Color;
}

bool TPrintSetup::Edit() {
  TPrintSetupEditor editor;
  {
    // The inner block ends the lock before the editor runs, since an editor may stay open for
    // long.
    std::lock_guard<std::mutex> guard(PrintHooksLock());
    editor = PrintSetupEditorSlot();
  }
  return editor ? editor(*this) : false;
}

// Works from the settings towards the printer: the stored values are applied to the device, and
// nothing is stored.
void TPrintSetup::ReadCurrentPrinterSetup() {
  RequireName(DisplayName);
  ApplyPrintSetup();
}

// The opposite direction: captures whatever printer is current, so the wanted printer and its
// options must be selected before the call.
void TPrintSetup::SaveCurrentPrinterSetup() {
  RequireName(DisplayName);
  TebJclPrintSet(PrinterSystem()).SaveToFramework(Section());
}

// ---- TReportSetup

namespace {

// Starts empty; ReportProducer raises "Report printing not available" until a factory is set.
TReportProducerFactory& ReportProducerFactorySlot() {
  static TReportProducerFactory factory;
  return factory;
}

}  // namespace

// Set-ups that already have a producer keep it; the new factory serves those that make one later.
void SetReportProducerFactory(TReportProducerFactory factory) {
  ReportProducerFactorySlot() = std::move(factory);
}

TReportSetup::TReportSetup(std::string setupName) : ReportName(std::move(setupName)) {}

TReportSetup::~TReportSetup() = default;

// Drops the producer because its templates came from the other source; the next ReportProducer()
// call makes a fresh one. An unchanged value keeps the producer and its templates.
void TReportSetup::SetLoadFromFiles(bool value) {
  if (value == LoadFromFiles) return;
  LoadFromFiles = value;
  FReportProducer.reset();
}

// Makes the producer on first need and keeps it in the set-up. Don't hold the reference across
// SetLoadFromFiles or SaveTemplatesToDisk, which can destroy the object.
IReportProducer& TReportSetup::ReportProducer() {
  if (!FReportProducer) {
    if (!ReportProducerFactorySlot()) throw EQDPrinterException("Report printing not available");
    FReportProducer = ReportProducerFactorySlot()();
  }
  return *FReportProducer;
}

// Readies the templates before each print. AcceptPushedFiles outranks LoadFromFiles, which counts
// only when the first is off.
IReportProducer& TReportSetup::PrepareProducer() {
  IReportProducer& producer = ReportProducer();
  if (AcceptPushedFiles)
    producer.AcceptPushedFiles();
  else if (LoadFromFiles)
    producer.LoadTemplatesFromFiles();
  else
    producer.LoadTemplatesFromVirtualFiles();
  return producer;
}

void TReportSetup::DeleteLocalTemplates() {
  ReportProducer().DeleteLocalTemplateFiles();
}

void TReportSetup::SaveTemplatesToDisk() {
  // Starts over with a new producer, so nothing loaded into the old one goes into the saved files.
  FReportProducer.reset();
  ReportProducer().SaveTemplatesToFiles();
  TdmHTMLORXStyleSheet::SaveTemplates();
}

void TReportSetup::PrintORX(const TRef<IMESSAGE_ORX>& orx, QWidget* parent) {
  IReportProducer& producer = PrepareProducer();
  producer.SetORX(orx);
  producer.PrintReport(*this, parent, true);
}

// Prints one copy per provider in list order. A copy that fails is noted and the next still
// printed; the exception naming the failures comes after the last one.
void TReportSetup::PrintORXManual(const TRef<IMESSAGE_ORX>& orx, QWidget* parent,
                                  const TRef<IHL7XCNList>& xcnList, bool preview) {
  IReportProducer& producer = PrepareProducer();
  producer.SetORX(orx);
  // Each step allows for a missing link, so a null message, a message without OBR or one without a
  // service ends as "not REF".
  const TRef<IOBR> obr = orx ? orx->GetOBR() : nullptr;
  const TRef<IHL7CE> service = obr ? obr->GetUniversal_Service_ID() : nullptr;
  producer.SetIsREF(service && service->GetIdentifier() == "REF_MESSAGE_LINK");
  TProviderCopies copies("TReportSetup.PrintORXManual");
  // A null list prints nothing and raises nothing.
  for (std::int32_t i = 0; xcnList && i < xcnList->GetCount(); ++i) {
    const TRef<IHL7XCN> provider = xcnList->GetItem(i);
    copies.Print(provider, [&] {
      // The producer is shared by all copies, so the current provider must be set again before
      // each print.
      producer.SetCurrentXCN(provider);
      producer.SetXCNList(xcnList);
      producer.PrintForSelectedXCN(*this, parent, true, preview);
    });
  }
  copies.RaiseForFailures();
}

// Runs one copy and turns its failure into a log entry plus a name in FNotPrinted, so the caller's
// loop goes on. RaiseForFailures must follow the loop, or the failures stay in the log alone.
void TProviderCopies::Print(const TRef<IHL7XCN>& provider, const std::function<void()>& print) {
  // Worked out before the try block because the handler needs it.
  const std::string name = XCNToDisplayText(provider, false, true, false, false, false);
  try {
    print();
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    PrintLog(1, FLocation, name + ": " + error.what());
    // The separator comes before every name but the first, so two failures read "A, B".
    FNotPrinted += (FNotPrinted.empty() ? "" : ", ") + name;
  }
}

// Does nothing when all copies were printed; otherwise it raises one exception such as "Report not
// printed for: A, B".
void TProviderCopies::RaiseForFailures() const {
  if (!FNotPrinted.empty())
    throw EQDPrinterException(Format("Report not printed for: %s", {FNotPrinted}));
}

// The third argument of each read is the value for a missing key, so a section with few or no keys
// still gives a complete set-up. Keys must be spelled as in SaveToFramework.
void TReportSetup::LoadFromFramework() {
  const std::string section = Section();
  ReadGlobalSettings([&](IebStorage& s) {
    PrinterCustom = s.ReadString(section, "CUSTOMPRINTER", "");
    Printer_A4 = s.ReadString(section, "A4PRINTER", "");
    AcceptPushedFiles = s.ReadBool(section, "AcceptPushedFiles", true);
    // Goes through the setter, so a changed source also discards a producer made before the
    // reload.
    SetLoadFromFiles(s.ReadBool(section, "LOADFROMFILES", false));
    MarginTopA4 = s.ReadFloat(section, "MARGIN_TOP_A4", 7.6);
    MarginTopCustom = s.ReadFloat(section, "MARGIN_TOP_CUSTOM", 11.5);
    MarginLeft = s.ReadFloat(section, "MARGIN_LEFT", 1.0);
    MarginRight = s.ReadFloat(section, "MARGIN_RIGHT", 1.0);
    MarginBottom = s.ReadFloat(section, "MARGIN_BOTTOM", 1.7);
    PrintBackgroundHeader = s.ReadBool(section, "PRINT_BACKGROUND_HEADER", false);
    ReportFilePrefix = s.ReadString(section, "FILE_PREFIX", "Path1");
    BodyFontSize = s.ReadInteger(section, "BODY_FONT_SIZE", 8);
  });
}

// Writes the keys LoadFromFramework reads, without erasing the section first, so other keys in it
// stay.
void TReportSetup::SaveToFramework() {
  const std::string section = Section();
  WriteGlobalSettings([&](IebStorage& s) {
    s.WriteString(section, "CUSTOMPRINTER", PrinterCustom);
    s.WriteString(section, "A4PRINTER", Printer_A4);
    s.WriteBool(section, "AcceptPushedFiles", AcceptPushedFiles);
    s.WriteBool(section, "LOADFROMFILES", LoadFromFiles);
    s.WriteFloat(section, "MARGIN_TOP_A4", MarginTopA4);
    s.WriteFloat(section, "MARGIN_TOP_CUSTOM", MarginTopCustom);
    s.WriteFloat(section, "MARGIN_LEFT", MarginLeft);
    s.WriteFloat(section, "MARGIN_RIGHT", MarginRight);
    s.WriteFloat(section, "MARGIN_BOTTOM", MarginBottom);
    s.WriteBool(section, "PRINT_BACKGROUND_HEADER", PrintBackgroundHeader);
    s.WriteString(section, "FILE_PREFIX", ReportFilePrefix);
    s.WriteInteger(section, "BODY_FONT_SIZE", BodyFontSize);
  });
}

// Removes the stored values and leaves this object as it is, so a later SaveToFramework would
// bring the section back.
void TReportSetup::DeleteFromFramework() {
  const std::string section = Section();
  WriteGlobalSettings([&](IebStorage& s) { s.EraseSection(section); });
}

// ---- TPrinterManager

TPrinterManager::TPrinterManager() {
  Load();
}

// Finds the two kinds differently: print set-ups come from a list section with one line per name,
// report set-ups from the names of the sections themselves.
void TPrinterManager::Load() {
  TStringList lines;
  ReadGlobalSettings([&](IebStorage& s) { s.ReadSectionValues(kPrinterSetupsSection, lines); });
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    // "Labels=Printer1" gives "Labels"; a line without "=" is taken whole, since substr accepts
    // npos as its length.
    const std::string name = line.substr(0, line.find('='));
    // A set-up with an empty name would make Section() raise below and stop the whole load.
    if (Trim(name).empty()) continue;
    auto setup = std::make_unique<TPrintSetup>();
    setup->DisplayName = name;
    bool exists = false;
    ReadGlobalSettings([&](IebStorage& s) { exists = s.SectionExists(setup->Section()); });
    // A listed name whose own section is gone is left out; the next SaveSetupsToConfig then drops
    // it from the list too.
    if (exists) FPrinterSetups.push_back(std::move(setup));
  }
  TStringList sections;
  ReadGlobalSettings([&](IebStorage& s) { s.ReadSections(sections); });
  const std::string prefix = kReportSetupPrefix;
  for (int i = 0; i < sections.Count(); ++i) {
    // A compare result of 0 means the section begins with the prefix; the rest of its name becomes
    // the report's name.
    if (sections[i].compare(0, prefix.size(), prefix) != 0) continue;
    auto setup = std::make_unique<TReportSetup>(sections[i].substr(prefix.size()));
    setup->LoadFromFramework();
    FReportSetups.push_back(std::move(setup));
  }
}

// The objects are the numbers 0 to 3 stored as pointers, to be cast back and not dereferenced. The
// entries are appended to what the list already holds.
void TPrinterManager::AddPrintingOptions(TStringList& list) {
  list.AddObject("Document Printing", reinterpret_cast<void*>(std::intptr_t{0}));
  list.AddObject("Label Setups", reinterpret_cast<void*>(std::intptr_t{1}));
  list.AddObject("Report setups", reinterpret_cast<void*>(std::intptr_t{2}));
  list.AddObject("Default Printers", reinterpret_cast<void*>(std::intptr_t{3}));
}

TPrintSetup& TPrinterManager::GetPrinterSetups(int index) {
  return At(FPrinterSetups, index);
}

TReportSetup& TPrinterManager::GetReportSetups(int index) {
  return At(FReportSetups, index);
}

void TPrinterManager::AddPrintSetup(std::unique_ptr<TPrintSetup> printSetup) {
  // Saved first for two reasons: an unnamed set-up raises before it joins the list, and
  // SaveSetupsToConfig reads the printer name back from the section written here.
  printSetup->SaveCurrentPrinterSetup();
  FPrinterSetups.push_back(std::move(printSetup));
  SaveSetupsToConfig();
}

// A name already present, in whatever case, returns the existing set-up instead of adding a second
// one. All set-ups are saved either way.
TReportSetup& TPrinterManager::AddReportSetup(const std::string& setupName) {
  int index = ReportSetupIndex(setupName);
  if (index < 0) {
    FReportSetups.push_back(std::make_unique<TReportSetup>(setupName));
    index = ReportSetupCount() - 1;
  }
  SaveSetupsToConfig();
  return *FReportSetups[static_cast<std::size_t>(index)];
}

// Takes the name of a set-up or, failing that, of an installed printer. A set-up wins over a
// printer of the same name, and if its printer can't be selected the call raises without trying
// the printers.
void TPrinterManager::ApplyPrinterSetup(const std::string& setupName) {
  const int index = PrinterSetupIndex(setupName);
  if (index >= 0) {
    if (!FPrinterSetups[static_cast<std::size_t>(index)]->ApplyPrintSetup())
      throw EQDPrinterSetupFailed("Printer setup Failed- \"" + setupName + "\"");
    return;
  }
  const TRef<IPrinterSystem> system = PrinterSystem();
  const std::vector<std::string> names = system->PrinterNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], setupName)) {
      // Selects the printer alone: no stored values are applied on this path.
      system->SetPrinterIndex(static_cast<int>(i));
      return;
    }
  // Tells "no such name" apart from a known set-up that failed, which raises EQDPrinterSetupFailed
  // above.
  throw EQDPrinterInvalidSetup("Invalid Printer setup - \"" + setupName + "\"");
}

void TPrinterManager::DeletePrintSetup(int index) {
  // The reference is used to clear the settings, so the item leaves the list last; if the settings
  // raise, the set-up is still listed.
  TPrintSetup& setup = At(FPrinterSetups, index);
  WriteGlobalSettings([&](IebStorage& s) {
    s.EraseSection(setup.Section());
    // The set-up is stored in two places, its own section and its line in the list section, and
    // both have to go.
    s.DeleteKey(kPrinterSetupsSection, setup.DisplayName);
    s.UpdateFile();
  });
  FPrinterSetups.erase(FPrinterSetups.begin() + index);
}

// Same order as for print set-ups: stored values first, then the object. References from
// AddReportSetup or GetReportSetups to this item end here.
void TPrinterManager::DeleteReportSetup(int index) {
  TReportSetup& setup = At(FReportSetups, index);
  setup.DeleteFromFramework();
  WriteGlobalSettings([&](IebStorage& s) { s.UpdateFile(); });
  FReportSetups.erase(FReportSetups.begin() + index);
}

// True means the provider was marked as using paper other than A4. Ids are compared in upper case,
// the form SetCustomPaperSize stores, so "ab1" finds "AB1".
bool TPrinterManager::GetCustomPaperSize(const std::string& xcnID) {
  const std::string id = UpperCase(xcnID);
  return std::find(FCustomPaperSize.begin(), FCustomPaperSize.end(), id) != FCustomPaperSize.end();
}

void TPrinterManager::SetCustomPaperSize(const std::string& xcnID, bool value) {
  const std::string id = UpperCase(xcnID);
  if (value) {
    FCustomPaperSize.push_back(id);
    return;
  }
  auto found = std::find(FCustomPaperSize.begin(), FCustomPaperSize.end(), id);
  if (found != FCustomPaperSize.end()) FCustomPaperSize.erase(found);
}

// False means no report set-up exists and nothing was printed; failed copies come out as the
// exception of TReportSetup::PrintORXManual.
bool TPrinterManager::PrintORXManual(const TRef<IMESSAGE_ORX>& orx, QWidget* parent,
                                     const TRef<IHL7XCNList>& xcnList, bool /*showDialog*/,
                                     bool preview) {
  if (FReportSetups.empty()) return false;
  int index = ReportSetupIndex(GetDefaultReport());
  // The stored default can name a report that has since been deleted; the first set-up then takes
  // its place.
  if (index < 0) index = 0;
  FReportSetups[static_cast<std::size_t>(index)]->PrintORXManual(orx, parent, xcnList, preview);
  return true;
}

std::string TPrinterManager::GetDefaultReport() {
  // Without a stored choice the first report is the default; with no reports the fallback is
  // empty.
  const std::string fallback = FReportSetups.empty() ? std::string() : FReportSetups[0]->ReportName;
  std::string value;
  ReadGlobalSettings([&](IebStorage& s) {
    value = s.ReadString(kPrinterOptionsSection, kDefaultReportKey, fallback);
  });
  return value;
}

// Stores the name without looking it up, so readers must cope with an unknown one.
void TPrinterManager::SetDefaultReport(const std::string& value) {
  WriteGlobalSettings([&](IebStorage& s) {
    s.WriteString(kPrinterOptionsSection, kDefaultReportKey, value);
    s.UpdateFile();
  });
}

// More than a lookup: the set-up found is also applied to the printer before it is returned.
TPrintSetup& TPrinterManager::PrinterSetupByName(const std::string& setupName) {
  const int index = PrinterSetupIndex(setupName);
  if (index < 0) throw Exception("Printer Profile " + setupName + " not found");
  TPrintSetup& setup = *FPrinterSetups[static_cast<std::size_t>(index)];
  setup.ReadCurrentPrinterSetup();
  return setup;
}

int TPrinterManager::PrinterSetupIndex(const std::string& setupName) {
  return IndexIgnoringCase(FPrinterSetups, setupName,
                           [](const TPrintSetup& s) { return s.DisplayName; });
}

int TPrinterManager::ReportSetupIndex(const std::string& reportName) {
  return IndexIgnoringCase(FReportSetups, reportName,
                           [](const TReportSetup& s) { return s.ReportName; });
}

// Names come in the order of the set-ups, so a position here is also an index for GetPrinterSetups
// and DeletePrintSetup.
std::vector<std::string> TPrinterManager::PrinterSetupList() {
  std::vector<std::string> names;
  for (const auto& setup : FPrinterSetups) names.push_back(setup->DisplayName);
  return names;
}

// Positions match the indexes of GetReportSetups and DeleteReportSetup.
std::vector<std::string> TPrinterManager::ReportSetupList() {
  std::vector<std::string> names;
  for (const auto& setup : FReportSetups) names.push_back(setup->ReportName);
  return names;
}

void TPrinterManager::ResetCurrentPrinterToSessionDefault() {
  PrinterSystem()->SetPrinterIndex(FLastSelectedPrinter);
}

void TPrinterManager::SaveSetupsToConfig() {
  // Gathered before the write because Printername() opens the settings for reading itself, which
  // would otherwise happen inside the open write.
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& setup : FPrinterSetups)
    entries.emplace_back(setup->DisplayName, setup->Printername());
  WriteGlobalSettings([&](IebStorage& s) {
    // The list is rebuilt from nothing, so names no longer in memory disappear from it.
    s.EraseSection(kPrinterSetupsSection);
    for (const auto& [name, printer] : entries) s.WriteString(kPrinterSetupsSection, name, printer);
  });
  // Each report opens its own write, so this loop stands outside the one above; UpdateFile follows
  // last, after all of them.
  for (const auto& setup : FReportSetups) setup->SaveToFramework();
  WriteGlobalSettings([&](IebStorage& s) { s.UpdateFile(); });
}

// Fetches the paper of the given providers and marks those who don't use A4, for
// GetCustomPaperSize to report. Failures are logged and shown as status, not raised, so printing
// can go on.
void TPrinterManager::SetupPrintPropertiesForProviderList(const std::vector<std::string>& xcnIDs) {
  if (xcnIDs.empty()) return;
  TStringList ids;
  for (const std::string& id : xcnIDs) ids.Add(id);
  TProviderPaperQuery query;
  {
    std::lock_guard<std::mutex> guard(PrintHooksLock());
    query = ProviderPaperQuerySlot();
  }
  if (!query) query = ServerProviderPaper;
  try {
    SetStatus("Retrieving provider print preferences from server");
    // Completes before the first mark is changed, so a query that raises leaves the earlier marks
    // as they were.
    const auto rows = query(ids);
    SetStatus("Retrieved provider print preferences from server");
    // An empty paper name counts as A4, so "" and "A4" give false and "A5" gives true. The
    // comparison is exact.
    for (const auto& [id, paper] : rows) SetCustomPaperSize(id, !paper.empty() && paper != "A4");
  } catch (const Exception& e) {
    // The framework log may be absent; the status text is set regardless.
    if (const TRef<IebLog> log = FrameworkLog())
      log->SendException(e, kProviderPaperLocation, true);
    SetStatus("Failed to retrieve provider print preferences, default to standard A4");
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    PrintLog(llError, kProviderPaperLocation, e.what());
    SetStatus("Failed to retrieve provider print preferences, default to standard A4");
  }
}

// ---- the process's manager

TRef<IPrinterManager> PrinterManager() {
  if (!GPrinterManager) {
    TCreationLockGuard guard(GPrinterManagerLock);
    // Construction loads all set-ups, so the global settings must be ready before the first call.
    if (!GPrinterManager) GPrinterManager = MakeRef<TPrinterManager>();
  }
  return GPrinterManager;
}

// Saves nothing: fields changed directly on a report set-up are lost with the manager unless saved
// before. The next PrinterManager() call loads everything afresh.
void ReleasePrinterManager() {
  TCreationLockGuard guard(GPrinterManagerLock);
  GPrinterManager = nullptr;
}

}  // namespace halyard
