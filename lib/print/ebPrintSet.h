// The stored form of a printer's device settings: one settings section that captures the current
// printer and restores it again.
#pragma once

#include <string>
#include <vector>

#include "print/PrinterSystemIntf.h"

namespace halyard {

class TStringList;

// The keys of the stored form, in the order they are written.
extern const std::vector<std::string> kPrintSetKeys;

class TebJclPrintSet {
 public:
  explicit TebJclPrintSet(TRef<IPrinterSystem> system = nullptr);

  // Replaces `section` of the global settings with the current printer's stored form.
  void SaveToFramework(const std::string& section);
  // Applies `section` of the global settings to the current printer: its printer when that is
  // installed, the integer values, and the driver bytes when driver name, version and length
  // match.
  void ReadFromFramework(const std::string& section);
  // The same stored form in `section` of an ini file, which is saved; and applied from one
  // (true).
  void SaveToIniFile(const std::string& iniFileName, const std::string& section);
  bool ReadFromIniFile(const std::string& iniFileName, const std::string& section);
  // The stored form of the current printer as name=value lines, in key order.
  std::vector<std::pair<std::string, std::string>> StoredForm();
  // Applies name=value pairs (missing keys keep the current values).
  void ApplyStoredForm(const std::vector<std::pair<std::string, std::string>>& values);
  std::string Dump(const std::string& prefix);
  void DumpToStrings(TStringList& strings);

 private:
  TRef<IPrinterSystem> FSystem;
};

// Upper-case hex, two digits a byte; and back (false for odd length or a non-hex digit).
std::string BytesToHex(const std::vector<std::uint8_t>& bytes);
bool HexToBytes(const std::string& hex, std::vector<std::uint8_t>& bytes);

}  // namespace halyard
