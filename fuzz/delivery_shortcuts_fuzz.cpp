// Delivery-report shortcuts from what the network and the command line hand the program: a
// shortcut code read back into a practice ID and written again gives the same practice; a
// static-server value gives a port of 0..65535 or none; a practice name and a server address
// (both from unverified discovery answers) either are refused or give a desktop entry of exactly
// its four lines, whose file name stays in the desktop folder.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "Halyard/HalyardDesktopShortcuts.h"
#include "Halyard/HalyardServerDiscovery.h"
#include "collections/HDValue.h"
#include "connection/ebDiscoveryClient.h"

using namespace halyard;

namespace {

void CheckShortcutCode(const std::string& code) {
  TRef<IHL7HD> practice = HDFromShortcutCode(code);
  if (!practice) return;
  const std::string again = ShortcutCode(practice);
  TRef<IHL7HD> reread = HDFromShortcutCode(again);
  if (!reread || reread->GetNameSpaceID() != practice->GetNameSpaceID() ||
      reread->GetUniversalID() != practice->GetUniversalID() ||
      reread->GetUniversalIDType() != practice->GetUniversalIDType())
    std::abort();
}

void CheckStaticServerValue(const std::string& value) {
  const TStaticServerAddress address = ReadStaticServerValue(value);
  if (address.Port < 0 || address.Host.find(' ') != std::string::npos) std::abort();
}

void CheckEntry(const std::string& practiceName, const std::string& host, int port) {
  std::string fileName;
  try {
    fileName = DeliveryReportFileName(practiceName);
  } catch (const Exception&) {
    return;
  }
  if (fileName.find('/') != std::string::npos || fileName == "." || fileName == "..")
    std::abort();
  TRef<IServerDiscovery> server(new TServerDiscovery(host, port, {}));
  std::string entry;
  try {
    entry = DeliveryReportEntry(practiceName, *server, "/usr/bin/Halyard");
  } catch (const Exception&) {
    return;
  }
  // "[Desktop Entry]", Type, Name, URL and Icon: a name or address can add no line of its own.
  std::size_t lines = 0;
  for (char c : entry) lines += c == '\n';
  if (lines != 5 || entry.back() != '\n' || entry.find("\nExec") != std::string::npos)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string code = fuzz::TakeText(input);
  const std::string staticValue = fuzz::TakeText(input);
  const std::string practiceName = fuzz::TakeText(input);
  const int port = input.ConsumeIntegralInRange<int>(-2, 70000);
  const std::string host = input.ConsumeRemainingBytesAsString();
  fuzz::Guarded([&] { CheckShortcutCode(code); });
  fuzz::Guarded([&] { CheckStaticServerValue(staticValue); });
  CheckEntry(practiceName, host, port);
  return 0;
}
