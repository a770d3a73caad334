// The printer seam on CUPS: the destinations of the server CUPS_SERVER names (the local one by
// default), each printer's settings kept for the session and turned into CUPS job options.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "print/PrinterSystemIntf.h"

class QPrinter;

namespace halyard {

inline constexpr const char* kCupsDriverName = "CUPS";
inline constexpr int kCupsDriverVersion = 2;

using TCupsOptions = std::vector<std::pair<std::string, std::string>>;

class TCupsPrinterSystem : public TebInterfacedObject, public virtual IPrinterSystem {
 public:
  std::vector<std::string> PrinterNames() override;
  std::string DefaultPrinter() override;
  int PrinterIndex() override;
  void SetPrinterIndex(int index) override;
  TPrinterDeviceSettings CurrentSettings() override;
  // Each setting the destination does not offer (a paper or duplex it lacks) is dropped with one
  // log line; the rest apply.
  void ApplySettings(const TPrinterDeviceSettings& settings) override;

  // The name of the current printer (the default one while none is chosen).
  std::string CurrentPrinter();
  // The CUPS job options of the current printer's settings.
  TCupsOptions JobOptions();
  // Sends the file to the current printer as it is, with `extra` options after the settings'
  // own ("page-ranges", ...); returns the job id. Raises EQDPrinterException with CUPS's reason
  // when the job is refused.
  int PrintFile(const std::string& fileName, const std::string& title,
                const TCupsOptions& extra = {});
  // Sets page size, orientation, copies, colour and duplex of `printer` from the settings.
  void ConfigureQPrinter(QPrinter& printer);

 private:
  TPrinterDeviceSettings& Held(const std::string& name);

  std::mutex FLock;
  std::string FCurrent;
  std::map<std::string, TPrinterDeviceSettings> FSettings;
};

// The job options for settings; the extra options (driver bytes) come after the mapped ones.
TCupsOptions CupsOptionsFor(const TPrinterDeviceSettings& settings);
// "name=value" lines, one option a line, as the driver bytes hold them; and back (false for
// text that is not such lines).
std::vector<std::uint8_t> SerialiseCupsOptions(const TCupsOptions& options);
bool ParseCupsOptions(const std::vector<std::uint8_t>& bytes, TCupsOptions& options);

// The other way: the page size, orientation, copies, colour and duplex a dialog left on
// `printer` written into `settings`.
void ReadQPrinterSettings(const QPrinter& printer, TPrinterDeviceSettings& settings);

// Installs a TCupsPrinterSystem as the process's printer system.
void RegisterCupsPrinterSystem();

}  // namespace halyard
