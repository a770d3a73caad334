// CUPS destinations and job options behind the printer seam.
#include "print_ui/CupsPrinterSystem.h"

#include <cups/cups.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include "core/ebLogIntf.h"
#include "print/PrintExceptions.h"
#include "print/PrintStorage.h"

namespace halyard {

namespace {

constexpr const char* kCupsLocation = "TCupsPrinterSystem.ApplySettings";

struct TCupsPaper {
  int Code;
  const char* Media;
  QPageSize::PageSizeId Qt;
};

// Each row ties a stored paper code to CUPS's media name and Qt's page size, so job options,
// QPrinter set-up and values read back from a dialog agree. The loops over this table don't stop
// at a match, so a code listed twice would give two media options.
constexpr TCupsPaper kCupsPapers[] = {
    {9, "iso_a4_210x297mm", QPageSize::A4},  {1, "na_letter_8.5x11in", QPageSize::Letter},
    {8, "iso_a3_297x420mm", QPageSize::A3},  {5, "na_legal_8.5x14in", QPageSize::Legal},
    {11, "iso_a5_148x210mm", QPageSize::A5},
};

struct TCupsSource {
  int Code;
  const char* Name;
};

// A code without a row yields no media-source option, which leaves the choice of tray to the
// destination.
constexpr TCupsSource kCupsSources[] = {
    {1, "top"}, {2, "bottom"}, {3, "middle"}, {4, "manual"}, {7, "auto"},
};

// Codes other than 2 and 3, 0 included, print on one side.
const char* SidesFor(int duplex) {
  if (duplex == 2) return "two-sided-long-edge";
  if (duplex == 3) return "two-sided-short-edge";
  return "one-sided";
}

// The destinations, freed with the object.
class TCupsDests {
 public:
  // CUPS allocates the array, and the destructor returns it with the same count. Copying is
  // deleted because two owners would free it twice.
  TCupsDests() { FCount = cupsGetDests2(CUPS_HTTP_DEFAULT, &FDests); }
  ~TCupsDests() { cupsFreeDests(FCount, FDests); }
  TCupsDests(const TCupsDests&) = delete;
  TCupsDests& operator=(const TCupsDests&) = delete;
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // Saved instances of a queue carry the queue's own name, so they are skipped to list the queue
    // once.
    for (int i = 0; i < FCount; ++i)
      if (!FDests[i].instance) names.emplace_back(FDests[i].name);
    return names;
  }
  std::string Default() const {
    for (int i = 0; i < FCount; ++i)
      if (FDests[i].is_default) return FDests[i].name;
    return {};
  }
  // The result points into FDests, so it must not be used after this object is gone. It is null
  // when the server has no such queue.
  cups_dest_t* Find(const std::string& name) const {
    return cupsGetDest(name.c_str(), nullptr, FCount, FDests);
  }

 private:
  int FCount = 0;
  cups_dest_t* FDests = nullptr;
};

// A null destination and an unset option both read as "", so callers need no check of their own.
std::string OptionOf(cups_dest_t* dest, const char* name) {
  const char* value = dest ? cupsGetOption(name, dest->num_options, dest->options) : nullptr;
  return value ? value : "";
}

TPrinterDeviceSettings DestinationDefaults(const std::string& name, cups_dest_t* dest) {
  TPrinterDeviceSettings settings;
  settings.PrinterName = name;
  settings.PrinterPort = OptionOf(dest, "device-uri");
  settings.DriverName = kCupsDriverName;
  settings.DriverVersion = kCupsDriverVersion;
  // A default media name outside the table matches no row and leaves PaperSize at its initial
  // value.
  const std::string media = OptionOf(dest, "media");
  for (const TCupsPaper& paper : kCupsPapers)
    if (media == paper.Media) settings.PaperSize = paper.Code;
  return settings;
}

}  // namespace

// Paper 9, orientation 2, 3 copies, colour 1 and duplex 2 give media=iso_a4_210x297mm,
// orientation-requested=4, copies=3, print-color-mode=monochrome and sides=two-sided-long-edge.
// IPP numbers portrait 3 and landscape 4.
TCupsOptions CupsOptionsFor(const TPrinterDeviceSettings& settings) {
  TCupsOptions options;
  for (const TCupsPaper& paper : kCupsPapers)
    if (paper.Code == settings.PaperSize) options.emplace_back("media", paper.Media);
  options.emplace_back("orientation-requested", settings.Orientation == 2 ? "4" : "3");
  if (settings.Copies > 1) options.emplace_back("copies", std::to_string(settings.Copies));
  for (const TCupsSource& source : kCupsSources)
    if (source.Code == settings.DefaultSource) options.emplace_back("media-source", source.Name);
  options.emplace_back("print-color-mode", settings.Color == 1 ? "monochrome" : "color");
  options.emplace_back("sides", SidesFor(settings.Duplex));
  TCupsOptions extra;
  // Driver bytes that don't parse are left out whole, and the mapped options still go.
  if (ParseCupsOptions(settings.DriverExtra, extra))
    options.insert(options.end(), extra.begin(), extra.end());
  return options;
}

// Reading back splits at the line break and at the first "=", so a name must not contain either
// and a value must not contain a line break.
std::vector<std::uint8_t> SerialiseCupsOptions(const TCupsOptions& options) {
  std::string text;
  for (const auto& [name, value] : options) text += name + "=" + value + "\n";
  return {text.begin(), text.end()};
}

// Each line, the last included, must end in a line break. No bytes at all parse as an empty list
// and return true.
bool ParseCupsOptions(const std::vector<std::uint8_t>& bytes, TCupsOptions& options) {
  const std::string text(bytes.begin(), bytes.end());
  TCupsOptions parsed;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) return false;
    const std::string line = text.substr(start, end - start);
    const std::size_t equals = line.find('=');
    // An empty line has no "=" and fails here too. The length 2 is needed because the NUL would
    // otherwise end the literal.
    if (equals == std::string::npos || equals == 0 ||
        line.find_first_of(std::string("\0\r", 2)) != std::string::npos)
      return false;
    // Only the first "=" separates, so "a=b=c" gives the name "a" and the value "b=c".
    parsed.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    start = end + 1;
  }
  // The caller's list is replaced only once the whole text has parsed; on false it is unchanged.
  options = std::move(parsed);
  return true;
}

std::vector<std::string> TCupsPrinterSystem::PrinterNames() {
  return TCupsDests().Names();
}

std::string TCupsPrinterSystem::DefaultPrinter() {
  return TCupsDests().Default();
}

std::string TCupsPrinterSystem::CurrentPrinter() {
  std::lock_guard<std::mutex> guard(FLock);
  // With nothing chosen the default is asked for at each call, so a change of default on the
  // server is followed.
  return FCurrent.empty() ? TCupsDests().Default() : FCurrent;
}

int TCupsPrinterSystem::PrinterIndex() {
  std::lock_guard<std::mutex> guard(FLock);
  // -1 means that no printer has been chosen, even though jobs then go to the default one.
  if (FCurrent.empty()) return -1;
  return InstalledPrinterIndex(*this, FCurrent);
}

void TCupsPrinterSystem::SetPrinterIndex(int index) {
  // The name is kept rather than the index, so a printer added or removed later doesn't shift the
  // choice. An index out of range, such as -1, goes back to the default printer.
  const std::vector<std::string> names = PrinterNames();
  std::lock_guard<std::mutex> guard(FLock);
  FCurrent = index >= 0 && index < static_cast<int>(names.size())
                 ? names[static_cast<std::size_t>(index)]
                 : std::string();
}

// The caller must hold FLock. The first request for a name reads the destination's defaults; later
// ones return the session's copy. Map entries stay put when others are added, so the reference
// remains valid.
TPrinterDeviceSettings& TCupsPrinterSystem::Held(const std::string& name) {
  auto found = FSettings.find(name);
  if (found == FSettings.end()) {
    TCupsDests dests;
    found = FSettings.emplace(name, DestinationDefaults(name, dests.Find(name))).first;
  }
  return found->second;
}

TPrinterDeviceSettings TCupsPrinterSystem::CurrentSettings() {
  // CurrentPrinter takes FLock itself and the mutex is not recursive, so it has to run before the
  // guard below.
  const std::string name = CurrentPrinter();
  std::lock_guard<std::mutex> guard(FLock);
  if (name.empty()) return {};
  return Held(name);
}

void TCupsPrinterSystem::ApplySettings(const TPrinterDeviceSettings& settings) {
  const std::string name = CurrentPrinter();
  if (name.empty()) return;
  TCupsDests dests;
  cups_dest_t* dest = dests.Find(name);
  // The destination is queried before FLock is taken, so a slow printer doesn't hold up other
  // callers.
  cups_dinfo_t* info = dest ? cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest) : nullptr;
  std::lock_guard<std::mutex> guard(FLock);
  TPrinterDeviceSettings& held = Held(name);
  const TPrinterDeviceSettings before = held;
  TPrinterDeviceSettings next = settings;
  // Name and driver identity stay those of the current printer, so settings stored for one printer
  // can be applied to another.
  next.PrinterName = before.PrinterName;
  next.DriverName = before.DriverName;
  next.DriverVersion = before.DriverVersion;
  // An option the destination does not offer keeps the printer's own value.
  auto offered = [&](const char* option, const std::string& value) {
    // Without destination information nothing can be checked, and every value is accepted.
    if (!info || cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest, info, option, value.c_str()))
      return true;
    PrintLog(llInfo, kCupsLocation,
             "Printer \"" + name + "\" does not offer " + option + "=" + value + ", dropped");
    return false;
  };
  // The options are built once from the requested settings, so putting a field of next back inside
  // the loop doesn't alter what is still to be checked.
  for (const auto& [option, value] : CupsOptionsFor(next)) {
    if (option == "media" && !offered("media", value)) next.PaperSize = before.PaperSize;
    // One-sided, like monochrome below, is taken without asking the destination.
    if (option == "sides" && next.Duplex != 1 && !offered("sides", value))
      next.Duplex = before.Duplex;
    if (option == "media-source" && !offered("media-source", value))
      next.DefaultSource = before.DefaultSource;
    if (option == "print-color-mode" && next.Color == 2 && !offered("print-color-mode", value))
      next.Color = before.Color;
  }
  held = next;
  if (info) cupsFreeDestInfo(info);
}

TCupsOptions TCupsPrinterSystem::JobOptions() {
  return CupsOptionsFor(CurrentSettings());
}

int TCupsPrinterSystem::PrintFile(const std::string& fileName, const std::string& title,
                                  const TCupsOptions& extra) {
  const std::string name = CurrentPrinter();
  TCupsOptions options = JobOptions();
  options.insert(options.end(), extra.begin(), extra.end());
  cups_option_t* list = nullptr;
  int count = 0;
  // cupsAddOption replaces an earlier value of the same name, so the driver's options win over the
  // mapped ones and extra wins over both. With 2 copies in the settings and copies=1 in extra, one
  // copy is printed.
  for (const auto& [option, value] : options)
    count = cupsAddOption(option.c_str(), value.c_str(), count, &list);
  const int job =
      cupsPrintFile2(CUPS_HTTP_DEFAULT, name.c_str(), fileName.c_str(), title.c_str(), count, list);
  // The list is freed before the check below, so a refused job doesn't leak it.
  cupsFreeOptions(count, list);
  if (job <= 0)
    throw EQDPrinterException("Printing \"" + fileName + "\" on \"" + name +
                              "\" failed: " + cupsLastErrorString());
  return job;
}

// The driver's extra options and the paper source are not carried over to the QPrinter. A paper
// code outside the table leaves its page size as it was.
void TCupsPrinterSystem::ConfigureQPrinter(QPrinter& printer) {
  const TPrinterDeviceSettings settings = CurrentSettings();
  printer.setPrinterName(QString::fromStdString(settings.PrinterName));
  for (const TCupsPaper& paper : kCupsPapers)
    if (paper.Code == settings.PaperSize) printer.setPageSize(QPageSize(paper.Qt));
  printer.setPageOrientation(settings.Orientation == 2 ? QPageLayout::Landscape
                                                       : QPageLayout::Portrait);
  printer.setCopyCount(std::max(1, settings.Copies));
  printer.setColorMode(settings.Color == 1 ? QPrinter::GrayScale : QPrinter::Color);
  printer.setDuplex(settings.Duplex == 2   ? QPrinter::DuplexLongSide
                    : settings.Duplex == 3 ? QPrinter::DuplexShortSide
                                           : QPrinter::DuplexNone);
}

// Only these five settings are written. A page size outside the table keeps the earlier paper
// code, and a duplex mode other than long or short side, automatic included, becomes 1.
void ReadQPrinterSettings(const QPrinter& printer, TPrinterDeviceSettings& settings) {
  settings.Orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
  const QPageSize::PageSizeId id = printer.pageLayout().pageSize().id();
  for (const TCupsPaper& paper : kCupsPapers)
    if (paper.Qt == id) settings.PaperSize = paper.Code;
  settings.Copies = std::max(1, printer.copyCount());
  settings.Color = printer.colorMode() == QPrinter::GrayScale ? 1 : 2;
  settings.Duplex = printer.duplex() == QPrinter::DuplexLongSide    ? 2
                    : printer.duplex() == QPrinter::DuplexShortSide ? 3
                                                                    : 1;
}

void RegisterCupsPrinterSystem() {
  SetPrinterSystem(MakeRef<TCupsPrinterSystem>());
}

}  // namespace halyard
