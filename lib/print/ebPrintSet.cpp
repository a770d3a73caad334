// The stored print set and the installed printer system.
#include "print/ebPrintSet.h"

#include <mutex>

#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "print/PrintStorage.h"
#include "store/ebIniFiles.h"

namespace halyard {

namespace {

// No printers at all: what a process has before the windowed layer installs its system.
class TNoPrinterSystem : public TebInterfacedObject, public virtual IPrinterSystem {
 public:
  // With no names, InstalledPrinterIndex returns -1 for whatever is asked, so print set-ups report
  // themselves as not available.
  std::vector<std::string> PrinterNames() override { return {}; }
  std::string DefaultPrinter() override { return {}; }
  int PrinterIndex() override { return -1; }
  void SetPrinterIndex(int) override {}
  TPrinterDeviceSettings CurrentSettings() override { return {}; }
  void ApplySettings(const TPrinterDeviceSettings&) override {}
};

// A static inside a function is made at its first use, so the lock also works for callers that run
// during static initialisation.
std::mutex& PrinterSystemLock() {
  static std::mutex lock;
  return lock;
}

// Hands out a bare reference to the slot, so callers hold PrinterSystemLock for as long as they
// use it.
TRef<IPrinterSystem>& PrinterSystemSlot() {
  static TRef<IPrinterSystem> system;
  return system;
}

// The integer fields of the stored form, from "Orientation" to "TTOption", in key order.
struct TPrintSetInteger {
  // The key is what settings and ini files hold, so changing it orphans stored values; the label
  // is for dumps and may differ, as "TTOption" and "TrueTypeOption :" do.
  const char* Key;
  const char* DumpLabel;
  // A pointer to member, so one loop can read or write the field of whichever settings object it
  // has, as `current.*item.Field`.
  int TPrinterDeviceSettings::*Field;
};

// StoredForm, ApplyStoredForm and both dumps loop over this table, so a new row reaches all four.
// Its order is the order of writing and has to agree with kPrintSetKeys.
constexpr TPrintSetInteger kPrintSetIntegers[] = {
    {"Orientation", "Orientation :", &TPrinterDeviceSettings::Orientation},
    {"PaperSize", "PaperSize :", &TPrinterDeviceSettings::PaperSize},
    {"PaperLength", "PaperLength :", &TPrinterDeviceSettings::PaperLength},
    {"PaperWidth", "PaperWidth :", &TPrinterDeviceSettings::PaperWidth},
    {"Scale", "Scale :", &TPrinterDeviceSettings::Scale},
    {"Copies", "Copies :", &TPrinterDeviceSettings::Copies},
    {"DefaultSource", "DefaultSource :", &TPrinterDeviceSettings::DefaultSource},
    {"PrintQuality", "PrintQuality :", &TPrinterDeviceSettings::PrintQuality},
    {"Color", "Color :", &TPrinterDeviceSettings::Color},
    {"Duplex", "Duplex :", &TPrinterDeviceSettings::Duplex},
    {"YResolution", "YResolution :", &TPrinterDeviceSettings::YResolution},
    {"TTOption", "TrueTypeOption :", &TPrinterDeviceSettings::TTOption},
};

// Returns null for a missing key, which callers must tell apart from a key with an empty value.
// The first of several equal keys wins, and the pointer is good as long as `values` is unchanged.
const std::string* ValueOf(const std::vector<std::pair<std::string, std::string>>& values,
                           const std::string& key) {
  for (const auto& [name, value] : values)
    if (name == key) return &value;
  return nullptr;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Two printer keys, the twelve of kPrintSetIntegers and four driver keys, in the order StoredForm
// emits them. A key added there belongs here too.
const std::vector<std::string> kPrintSetKeys = {
    "PrinterName",   "PrinterPort",     "Orientation",    "PaperSize",     "PaperLength",
    "PaperWidth",    "Scale",           "Copies",         "DefaultSource", "PrintQuality",
    "Color",         "Duplex",          "YResolution",    "TTOption",      "DriverName",
    "DriverVersion", "DriverExtraSize", "DriverExtraData"};

// Returns a reference of its own, so the caller can go on using the system after the lock is
// released and even after another one is installed.
TRef<IPrinterSystem> PrinterSystem() {
  std::lock_guard<std::mutex> guard(PrinterSystemLock());
  TRef<IPrinterSystem>& system = PrinterSystemSlot();
  // Fills an empty slot with the printerless system, so callers needn't test for null, even after
  // SetPrinterSystem was given a null.
  if (!system) system = MakeRef<TNoPrinterSystem>();
  return system;
}

// Affects later PrinterSystem() calls; a TebJclPrintSet made earlier keeps the system it was
// constructed with.
void SetPrinterSystem(TRef<IPrinterSystem> system) {
  std::lock_guard<std::mutex> guard(PrinterSystemLock());
  PrinterSystemSlot() = std::move(system);
}

// Matches case exactly, and the position found is the index SetPrinterIndex takes.
int InstalledPrinterIndex(IPrinterSystem& system, const std::string& name) {
  const std::vector<std::string> names = system.PrinterNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

// The high four bits come first: 0x3C gives 3 and 12, hence "3C".
std::string BytesToHex(const std::vector<std::uint8_t>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// Decodes into a local list, so `bytes` keeps its old content when the text is refused. "1f" gives
// 1 * 16 + 15 = 31; an empty text is valid and gives no bytes.
bool HexToBytes(const std::string& hex, std::vector<std::uint8_t>& bytes) {
  if (hex.size() % 2 != 0) return false;
  std::vector<std::uint8_t> decoded;
  decoded.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    decoded.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  bytes = std::move(decoded);
  return true;
}

TebJclPrintSet::TebJclPrintSet(TRef<IPrinterSystem> system)
    : FSystem(system ? std::move(system) : PrinterSystem()) {}

// Takes one snapshot of the settings, so all pairs describe the same printer.
std::vector<std::pair<std::string, std::string>> TebJclPrintSet::StoredForm() {
  const TPrinterDeviceSettings current = FSystem->CurrentSettings();
  std::vector<std::pair<std::string, std::string>> form;
  form.emplace_back("PrinterName", current.PrinterName);
  form.emplace_back("PrinterPort", current.PrinterPort);
  for (const TPrintSetInteger& item : kPrintSetIntegers)
    form.emplace_back(item.Key, std::to_string(current.*item.Field));
  // Cut to 32 characters; ApplyStoredForm cuts the device's name the same way before comparing, so
  // the two limits must change together.
  form.emplace_back("DriverName", current.DriverName.substr(0, 32));
  form.emplace_back("DriverVersion", std::to_string(current.DriverVersion));
  // Counts bytes, not hex digits: four bytes store "4" here and eight digits in "DriverExtraData".
  form.emplace_back("DriverExtraSize", std::to_string(current.DriverExtra.size()));
  form.emplace_back("DriverExtraData", BytesToHex(current.DriverExtra));
  return form;
}

// Starts from the device's present settings and overwrites what the pairs supply, so a missing key
// keeps its value. With no pairs at all, the present settings are simply applied again.
void TebJclPrintSet::ApplyStoredForm(
    const std::vector<std::pair<std::string, std::string>>& values) {
  TPrinterDeviceSettings current = FSystem->CurrentSettings();
  if (const std::string* name = ValueOf(values, "PrinterName")) {
    const int index = InstalledPrinterIndex(*FSystem, *name);
    // A printer that is not installed, or is already current, causes no switch; the other values
    // then go to the current printer.
    if (*name != current.PrinterName && index >= 0) {
      FSystem->SetPrinterIndex(index);
      // Read again after the switch, so the base values and the driver name and version compared
      // below are those of the new printer.
      current = FSystem->CurrentSettings();
    }
  }
  if (const std::string* port = ValueOf(values, "PrinterPort")) current.PrinterPort = *port;
  for (const TPrintSetInteger& item : kPrintSetIntegers) {
    int value = 0;
    // Text that is no integer is skipped like a missing key, so one damaged value doesn't spoil
    // the others.
    if (const std::string* text = ValueOf(values, item.Key); text && TryStrToInt(*text, value))
      current.*item.Field = value;
  }
  // The four driver values count as a unit: all must be present, and name, version and length must
  // agree before the bytes are used. A stored size of 4 with the data "01AB", which decodes to two
  // bytes, leaves the driver's own bytes in place.
  const std::string* driverName = ValueOf(values, "DriverName");
  const std::string* driverVersion = ValueOf(values, "DriverVersion");
  const std::string* extraSize = ValueOf(values, "DriverExtraSize");
  const std::string* extraData = ValueOf(values, "DriverExtraData");
  int version = 0;
  int size = -1;
  std::vector<std::uint8_t> extra;
  // Bytes of another driver, another version, or a damaged store stay out of the device.
  if (driverName && driverVersion && extraSize && extraData &&
      *driverName == current.DriverName.substr(0, 32) && TryStrToInt(*driverVersion, version) &&
      version == current.DriverVersion && TryStrToInt(*extraSize, size) &&
      HexToBytes(*extraData, extra) && static_cast<int>(extra.size()) == size)
    current.DriverExtra = std::move(extra);
  // All changes reach the device in this one call, whether or not the driver bytes were accepted.
  FSystem->ApplySettings(current);
}

void TebJclPrintSet::SaveToFramework(const std::string& section) {
  // Built before the settings are opened, so the printer isn't queried while they are held.
  const auto form = StoredForm();
  WriteGlobalSettings([&](IebStorage& storage) {
    // Erased first so that keys the new form lacks don't survive from an earlier save.
    storage.EraseSection(section);
    for (const auto& [key, value] : form) storage.WriteString(section, key, value);
  });
  Dump("TebJclPrintSet.SaveToFramework => ");
}

// Collects the pairs inside the callback and applies them after it, so the printer work happens
// with the settings closed again.
void TebJclPrintSet::ReadFromFramework(const std::string& section) {
  std::vector<std::pair<std::string, std::string>> values;
  WriteGlobalSettings([&](IebStorage& storage) {
    TStringList keys;
    storage.ReadSection(section, keys);
    for (int i = 0; i < keys.Count(); ++i)
      values.emplace_back(keys[i], storage.ReadString(section, keys[i], ""));
  });
  ApplyStoredForm(values);
  Dump("TebJclPrintSet.ReadFromFramework => ");
}

void TebJclPrintSet::SaveToIniFile(const std::string& iniFileName, const std::string& section) {
  TSafeMemIniFile ini(iniFileName);
  // As in SaveToFramework, old keys go before the new form is written.
  ini.EraseSection(section);
  for (const auto& [key, value] : StoredForm()) ini.WriteString(section, key, value);
  ini.UpdateFile();
}

bool TebJclPrintSet::ReadFromIniFile(const std::string& iniFileName, const std::string& section) {
  TSafeMemIniFile ini(iniFileName);
  TStringList keys;
  ini.ReadSection(section, keys);
  std::vector<std::pair<std::string, std::string>> values;
  for (int i = 0; i < keys.Count(); ++i)
    values.emplace_back(keys[i], ini.ReadString(section, keys[i], ""));
  ApplyStoredForm(values);
  return true;
}

// Logs and returns one line such as " PrinterPort :LPT1: ; Orientation :1 ; PaperSize :9" after
// the prefix. The printer's name and the driver data are not in it.
std::string TebJclPrintSet::Dump(const std::string& prefix) {
  const TPrinterDeviceSettings current = FSystem->CurrentSettings();
  std::string text = prefix + " PrinterPort :" + current.PrinterPort;
  for (const TPrintSetInteger& item : kPrintSetIntegers)
    text += std::string(" ; ") + item.DumpLabel + std::to_string(current.*item.Field);
  PrintLog(llDebug, "TebJclPrintSet.Dump", text);
  return text;
}

// Replaces the list's content with one line per value: port, orientation in words, then the
// table's other eleven integers.
void TebJclPrintSet::DumpToStrings(TStringList& strings) {
  const TPrinterDeviceSettings current = FSystem->CurrentSettings();
  strings.Clear();
  strings.Add(" PrinterPort :" + current.PrinterPort);
  // Only 2 reads as landscape; other values, 0 included, show as portrait. The loop below leaves
  // this key out so it isn't listed twice.
  strings.Add(current.Orientation == 2 ? "Orientation : Landscape" : "Orientation : Portrait");
  for (const TPrintSetInteger& item : kPrintSetIntegers)
    if (std::string(item.Key) != "Orientation")
      strings.Add(std::string(item.DumpLabel) + std::to_string(current.*item.Field));
}

}  // namespace halyard
