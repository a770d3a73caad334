// The printer seam: the installed printers by name, the current one, and its device settings.
// The windowed layer installs the CUPS one; without it there are no printers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

// The device settings of one printer, in the values the stored print set keeps.
struct TPrinterDeviceSettings {
  std::string PrinterName;
  std::string PrinterPort;
  int Orientation = 1;  // 1 portrait, 2 landscape
  int PaperSize = 9;    // 9 A4, 1 letter, 8 A3, 5 legal, 11 A5 (device-mode codes)
  int PaperLength = 0;  // tenths of a millimetre
  int PaperWidth = 0;
  int Scale = 100;
  int Copies = 1;
  int DefaultSource = 0;
  int PrintQuality = 0;
  int Color = 2;   // 1 monochrome, 2 colour
  int Duplex = 1;  // 1 simplex, 2 long edge, 3 short edge
  int YResolution = 0;
  int TTOption = 0;
  std::string DriverName;
  int DriverVersion = 0;
  std::vector<std::uint8_t> DriverExtra;
};

class IPrinterSystem : public virtual IInterface {
 public:
  // The installed printers, in the system's order.
  virtual std::vector<std::string> PrinterNames() = 0;
  // The system's default printer, empty when there is none.
  virtual std::string DefaultPrinter() = 0;
  // Position of the current printer in PrinterNames(); -1 when none is chosen.
  virtual int PrinterIndex() = 0;
  // -1 chooses the system's default printer.
  virtual void SetPrinterIndex(int index) = 0;
  // The current printer's settings, read fresh.
  virtual TPrinterDeviceSettings CurrentSettings() = 0;
  // Sets the current printer's settings (the printer name and driver name are not changed).
  virtual void ApplySettings(const TPrinterDeviceSettings& settings) = 0;
};

// The installed system, or one without printers.
TRef<IPrinterSystem> PrinterSystem();
// Installs the process's printer system; null goes back to none.
void SetPrinterSystem(TRef<IPrinterSystem> system);

// Position of `name` (exact spelling) among the installed printers, -1 when missing.
int InstalledPrinterIndex(IPrinterSystem& system, const std::string& name);

}  // namespace halyard
