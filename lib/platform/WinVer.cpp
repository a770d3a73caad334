// Version ordinals and names, and the running system's name from its os-release file.
#include "platform/WinVer.h"

#include <sys/utsname.h>

#include <fstream>
#include <iterator>

namespace halyard {
namespace {

constexpr int kPlatform9x = 1;
constexpr int kPlatformNT = 2;
constexpr int kWorkstation = 1;
constexpr int kDomainController = 2;
constexpr int kServer = 3;

constexpr const char* kVersionNames[] = {
    "Unknown",
    "Windows 95",
    "Windows 98",
    "Windows 98SE",
    "Windows NT Workstation",
    "Windows NT Server",
    "Windows ME",
    "Windows 2000 Professional",
    "Windows 2000 Server",
    "Windows XP",
    "Windows 2003 Server",
    "Windows Vista",
    "Windows 2008 Server",
    "Windows 7",
    "Windows 2008 Server R2",
    "Windows 8",
    "Windows 2012 Server",
    "Windows 8.1",
    "Windows 2012 Server R2",
    "Windows 10 Technical Preview",
    "Windows 10",
    "Windows 2016 Server ",  // the trailing blank is part of the name
};

// The paths where the os-release file lives, in the order the format prescribes.
constexpr const char* kOSReleaseFiles[] = {"/etc/os-release", "/usr/lib/os-release"};

TWindowsVersion Classify9x(const TWindowsVersionInfo& info) {
  if (info.Major != 4) return wvUnknown;
  if (info.Minor == 0) return wvWin95;
  if (info.Minor == 10)
    return info.CSDVersion.size() >= 2 && info.CSDVersion[1] == 'A' ? wvWin98SE : wvWin98;
  if (info.Minor == 90) return wvWinME;
  return wvUnknown;
}

// A product type that is neither workstation nor server matches only the rows that take any type.
TWindowsVersion ClassifyNT(const TWindowsVersionInfo& info) {
  bool workstation = info.ProductType == kWorkstation;
  bool server = info.ProductType == kDomainController || info.ProductType == kServer;
  auto pick = [&](TWindowsVersion workstationVersion, TWindowsVersion serverVersion) {
    if (workstation) return workstationVersion;
    return server ? serverVersion : wvUnknown;
  };
  // Pairs of workstation and server ordinals for NT 6.0 to 6.3.
  struct Pair {
    int minor;
    TWindowsVersion workstationVersion;
    TWindowsVersion serverVersion;
  };
  static constexpr Pair kNT6[] = {
      {0, wvWinVista, wvWin2008Server},
      {1, wvWin7, wvWin2008ServerR2},
      {2, wvWin8, wvWin2012Server},
      {3, wvWin81, wvWin2012ServerR2},
  };
  if (info.Major <= 4) return pick(wvWinNTWorkstation, wvWinNTServer);
  if (info.Major == 5) {
    if (info.Minor == 0) return pick(wvWin2000, wvWin2000Server);
    if (info.Minor == 1) return wvWinXP;
    if (info.Minor == 2) return pick(wvWinXP, wvWin2003Server);
    return wvUnknown;
  }
  if (info.Major == 6) {
    for (const Pair& pair : kNT6)
      if (info.Minor == pair.minor) return pick(pair.workstationVersion, pair.serverVersion);
    if (info.Minor == 4 && workstation) return wvWin10TechnicalPreview;
    return wvUnknown;
  }
  if (info.Major == 10 && info.Minor == 0) return workstation ? wvWin10 : wvWin2016Server;
  return wvUnknown;
}

// A value of an os-release line: quotes removed and backslash escapes resolved, as the shell
// would read it.
std::string UnquoteValue(const std::string& raw) {
  if (raw.size() < 2 || (raw.front() != '"' && raw.front() != '\'') || raw.back() != raw.front())
    return raw;
  std::string value;
  bool doubleQuoted = raw.front() == '"';
  for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
    if (doubleQuoted && raw[i] == '\\' && i + 2 < raw.size()) ++i;
    value.push_back(raw[i]);
  }
  return value;
}

std::string ArchitectureSuffix() {
  struct utsname names;
  if (uname(&names) != 0) return " x64";
  std::string machine = names.machine;
  return machine == "x86_64" ? " x64" : " " + machine;
}

}  // namespace

TWindowsVersion ClassifyWindowsVersion(const TWindowsVersionInfo& info) {
  if (info.PlatformId == kPlatform9x) return Classify9x(info);
  if (info.PlatformId == kPlatformNT) return ClassifyNT(info);
  return wvUnknown;
}

std::string WindowsVersionName(TWindowsVersion version) {
  if (version < wvUnknown || version > wvWin2016Server) return kVersionNames[wvUnknown];
  return kVersionNames[version];
}

TWindowsVersion GetWindowsVersion() {
  return wvUnknown;
}

std::string GetWindowsVersionName(bool withArchitecture) {
  std::string name;
  for (const char* fileName : kOSReleaseFiles) {
    name = OSReleaseName(fileName);
    if (!name.empty()) break;
  }
  if (name.empty()) name = WindowsVersionName(GetWindowsVersion());
  return withArchitecture ? name + ArchitectureSuffix() : name;
}

bool IsVistaOrLater() {
  return true;
}

std::string OSReleaseName(const std::string& fileName) {
  std::ifstream file(fileName);
  std::string line;
  std::string prettyName;
  std::string name;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    if (key == "PRETTY_NAME")
      prettyName = UnquoteValue(line.substr(equals + 1));
    else if (key == "NAME")
      name = UnquoteValue(line.substr(equals + 1));
  }
  return prettyName.empty() ? name : prettyName;
}

}  // namespace halyard
