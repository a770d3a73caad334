// Scratch folders, a framework with fake settings, and a printer system double for the print
// tests.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "core/Streams.h"
#include "print/PrinterSystemIntf.h"
#include "print/RegisterPrint.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard::testing {

// A fresh folder under the test temp folder, removed with everything in it when the object goes.
class TPrintScratchFolder {
 public:
  TPrintScratchFolder() {
    static std::atomic<int> next{0};
    FPath = ::testing::TempDir() + "halyard_print_" + std::to_string(::getpid()) + "_" +
            std::to_string(next++) + "/";
    std::filesystem::remove_all(FPath);
    std::filesystem::create_directories(FPath);
  }
  ~TPrintScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(FPath, error);
  }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

inline void PrintTestWrite(const std::string& path, const std::string& bytes) {
  WriteStringToFile(path, bytes);
}

inline std::string PrintTestRead(const std::string& path) {
  return ReadFileToString(path);
}

inline bool PrintTestExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

inline unsigned PrintTestMode(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 0777;
}

// A memory stream holding `bytes`, at position 0.
class TPrintTestStream : public TMemoryStream {
 public:
  explicit TPrintTestStream(const std::string& bytes) {
    if (!bytes.empty()) WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    SetPosition(0);
  }
};

// Printers by name, each with its own settings; the current one is changed by the code tested.
class TFakePrinterSystem : public TebInterfacedObject, public virtual IPrinterSystem {
 public:
  std::vector<TPrinterDeviceSettings> Printers;
  int Current = -1;
  int Default = 0;
  int ApplyCount = 0;

  void AddPrinter(const std::string& name, const std::string& driver = "CUPS") {
    TPrinterDeviceSettings settings;
    settings.PrinterName = name;
    settings.PrinterPort = "ipp://localhost/" + name;
    settings.DriverName = driver;
    settings.DriverVersion = 3;
    Printers.push_back(settings);
  }
  std::vector<std::string> PrinterNames() override {
    std::vector<std::string> names;
    for (const auto& p : Printers) names.push_back(p.PrinterName);
    return names;
  }
  std::string DefaultPrinter() override {
    return Printers.empty() ? std::string()
                            : Printers[static_cast<std::size_t>(Default)].PrinterName;
  }
  int PrinterIndex() override { return Current; }
  void SetPrinterIndex(int index) override { Current = index; }
  int Chosen() const { return Current < 0 ? Default : Current; }
  TPrinterDeviceSettings CurrentSettings() override {
    return Printers.empty() ? TPrinterDeviceSettings{}
                            : Printers[static_cast<std::size_t>(Chosen())];
  }
  void ApplySettings(const TPrinterDeviceSettings& settings) override {
    ++ApplyCount;
    TPrinterDeviceSettings& target = Printers[static_cast<std::size_t>(Chosen())];
    const std::string name = target.PrinterName;
    const std::string driver = target.DriverName;
    target = settings;
    target.PrinterName = name;
    target.DriverName = driver;
  }
};

// The test framework with fake settings and a scratch base folder; the print layer registered.
class TPrintFrameworkScope {
 public:
  explicit TPrintFrameworkScope(const std::string& baseDirectory) {
    RegisterConfig();
    RegisterPrint();
    TTestServices services;
    services.GlobalStorage = Settings;
    services.StatusManager = Status;
    services.BaseDirectory = baseDirectory;
    StartTestFramework(services);
  }
  ~TPrintFrameworkScope() {
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
  TPrintFrameworkScope(const TPrintFrameworkScope&) = delete;
  TPrintFrameworkScope& operator=(const TPrintFrameworkScope&) = delete;

  TRef<TFakeStorage> Settings = MakeRef<TFakeStorage>();
  TRef<TStatusTexts> Status = MakeRef<TStatusTexts>();
};

}  // namespace halyard::testing
