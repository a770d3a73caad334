// The settings a chain run reads and its setting switches write, read once in a run, when one of
// its decorators first asks.
// The switches write into the run's copy and, when the stored value differs, into the store, so
// a switch that runs before a reader of the same run steers it, and the value stays in force
// for later runs and the rest of the program. A run whose chain holds a switch holds one
// process-wide lock throughout, so two such runs never see each other's values half-way; other
// runs take no lock and read their own copy. A run started inside another on the same thread
// (a decorator that runs a chain) shares the outer copy.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace halyard {

enum class TRunSetting : std::uint8_t {
  AddPITDisplayAlways,
  AddXHTMLDisplayAlways,
  // The THL7ED_Encoding ordinal.
  XHTMLDisplayEncoding,
  UseShortURLsForLinks,
  DetachAUSPDIFromFilesOverConfigLimit,
  Base64Tobase64,
  PreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT,
  ConvertOutputToPIT,
  PreserveSendingFacilityInPITHeader,
  ConvertHL7ToHL7V2XML,
  UseHL7HeaderSegments,
  ConvertMDMHTML,
  ConvertMDMPDF,
  DetachRTFDisplay,
  DetachPDFDisplay,
  DetachHTMLDisplay,
  SaveRTFOnlyAsPIT,
  InlineHTMLImages,
  ExportACKs,
  NoORRInbound,
  // The TScanReportType and TScanReportTargetFormat ordinals.
  ScanReportType,
  ScanTargetFormat,
};
inline constexpr std::size_t kRunSettingCount = 22;

class TModifierRunSettings {
 public:
  // Opens the thread's run (the outermost reads the settings), taking the switch lock when
  // `writesSettings` and this thread does not hold it yet; closes it on destruction.
  class TScope {
   public:
    explicit TScope(bool writesSettings);
    ~TScope();
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    std::unique_ptr<TModifierRunSettings> FOwned;
    std::unique_lock<std::mutex> FLock;
    TModifierRunSettings* FOuter = nullptr;
  };

  // The run open on this thread, or null.
  static TModifierRunSettings* Current();

  // The value of the run's copy (booleans as 0 and 1).
  int Get(TRunSetting setting);
  // Sets the run's copy and writes the store when its value differs.
  void Set(TRunSetting setting, int value);

  // Outside a run: the stored value; in one: the run's copy.
  static int Read(TRunSetting setting);
  // Outside a run: writes the store when it differs; in one: Set.
  static void Write(TRunSetting setting, int value);

 private:
  TModifierRunSettings();
  static std::size_t Index(TRunSetting setting) { return static_cast<std::size_t>(setting); }
  void Load();
  std::array<int, kRunSettingCount> FValues{};
  // False until a decorator of the run asks (or while the settings could not be read).
  bool FLoaded = false;
};

}  // namespace halyard
