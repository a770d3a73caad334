// The operating system's version and name: the classic version ordinals with their names, and the
// name of the running system from its os-release file.
#pragma once

#include <string>

namespace halyard {

// Operating-system versions the program tells apart; 0 is every system it does not know.
enum TWindowsVersion {
  wvUnknown,
  wvWin95,
  wvWin98,
  wvWin98SE,
  wvWinNTWorkstation,
  wvWinNTServer,
  wvWinME,
  wvWin2000,
  wvWin2000Server,
  wvWinXP,
  wvWin2003Server,
  wvWinVista,
  wvWin2008Server,
  wvWin7,
  wvWin2008ServerR2,
  wvWin8,
  wvWin2012Server,
  wvWin81,
  wvWin2012ServerR2,
  wvWin10TechnicalPreview,
  wvWin10,
  wvWin2016Server,
};

// The facts a Windows system reports about its version.
struct TWindowsVersionInfo {
  // 1 for the Windows 95 family, 2 for the NT family.
  int PlatformId = 0;
  int Major = 0;
  int Minor = 0;
  // 1 workstation, 2 domain controller, 3 server (NT family only).
  int ProductType = 0;
  // The service-pack text; its second character tells Windows 98 SE ("A").
  std::string CSDVersion;
};

// The version ordinal of reported version facts.
TWindowsVersion ClassifyWindowsVersion(const TWindowsVersionInfo& info);
// The display name of an ordinal ("Windows 10"); "Unknown" for 0 and for values out of range.
std::string WindowsVersionName(TWindowsVersion version);

// The ordinal of the running system: wvUnknown on this platform, which is none of the listed ones.
TWindowsVersion GetWindowsVersion();
// The running system's name from its os-release file (PRETTY_NAME, else NAME), or "Unknown";
// with `withArchitecture`, " x64" (or " " and the machine name on other than x86-64) after it.
std::string GetWindowsVersionName(bool withArchitecture);
// True: the running system has the facilities the program once asked of Windows Vista and later.
bool IsVistaOrLater();

// The name an os-release file gives its system (PRETTY_NAME, else NAME); empty when the file
// cannot be read or names none.
std::string OSReleaseName(const std::string& fileName);

}  // namespace halyard
