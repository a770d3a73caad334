// The run's copy of the switch settings and the lock of runs that write them.
#include "modifiers/ModifierRunSettings.h"

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/GeneralConfig.h"
#include "config/ScanReportsConfig.h"
#include "config/ServerParameters.h"
#include "core/Exception.h"

namespace halyard {

namespace {

// Gives a modifier run its own copy of the switch settings, so that reads within the run agree
// with each other while writes also reach the stored configuration. A scope makes a copy current
// for its thread, the static read and write go through that copy or, outside a run, straight to
// the configuration, and the end of the scope brings the outer run back. Runs that announce writes
// hold this mutex for their whole length and so follow one another across threads; other runs do
// not wait for it.
std::mutex gSwitchRunLock;
// Not owned here: the scope that created the copy owns it. Being per thread, it is not seen by a
// thread started from within a run.
thread_local TModifierRunSettings* tCurrentRun = nullptr;
// A std::mutex must not be locked twice by one thread, so this tells a nested writing run that an
// outer scope already has it.
thread_local bool tHoldsSwitchLock = false;

// Settings of all kinds travel as int: a switch reads as 0 or 1, an enumeration as its number. A
// value without a case reads as 0, so a new setting needs a case both here and in StoreValue.
int StoredValue(TRunSetting setting) {
  TRef<IFrameworkConfig> config = FrameworkConfig();
  switch (setting) {
    case TRunSetting::AddPITDisplayAlways:
      return config->ServerParameters()->GetAddPITDisplayAlways();
    case TRunSetting::AddXHTMLDisplayAlways:
      return config->ServerParameters()->GetAddXHTMLDisplayAlways();
    case TRunSetting::XHTMLDisplayEncoding:
      return static_cast<int>(config->ServerParameters()->GetXHTMLDisplayEncoding());
    case TRunSetting::UseShortURLsForLinks:
      return config->GeneralConfig()->GetUseShortURLsForLinks();
    case TRunSetting::DetachAUSPDIFromFilesOverConfigLimit:
      return config->GeneralConfig()->GetDetachAUSPDIFromFilesOverConfigLimit();
    case TRunSetting::Base64Tobase64:
      return config->GeneralConfig()->GetBase64Tobase64();
    case TRunSetting::PreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT:
      return config->ServerParameters()->GetPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT();
    case TRunSetting::ConvertOutputToPIT:
      return config->ServerParameters()->GetConvertOutputToPIT();
    case TRunSetting::PreserveSendingFacilityInPITHeader:
      return config->GeneralConfig()->GetPreserveSendingFaciliityInPITHeader();
    case TRunSetting::ConvertHL7ToHL7V2XML:
      return config->ServerParameters()->GetConvertHL7ToHL7V2XML();
    case TRunSetting::UseHL7HeaderSegments:
      return config->GeneralConfig()->GetUseHL7HeaderSegments();
    case TRunSetting::ConvertMDMHTML:
      return config->GeneralConfig()->GetConvertMDMHTML();
    case TRunSetting::ConvertMDMPDF:
      return config->GeneralConfig()->GetConvertMDMPDF();
    case TRunSetting::DetachRTFDisplay:
      return config->ServerParameters()->GetDetachRTFDisplaySegments();
    case TRunSetting::DetachPDFDisplay:
      return config->ServerParameters()->GetDetachPDFDisplaySegments();
    case TRunSetting::DetachHTMLDisplay:
      return config->ServerParameters()->GetDetachHTMLDisplaySegments();
    case TRunSetting::SaveRTFOnlyAsPIT:
      return config->ServerParameters()->GetSaveRTFOnlyMessagesasPIT();
    case TRunSetting::InlineHTMLImages:
      return config->ServerParameters()->GetInlineHTMLImages();
    case TRunSetting::ExportACKs:
      return config->ServerParameters()->GetTolvaneExportExternalACKS();
    case TRunSetting::NoORRInbound:
      return config->ServerParameters()->GetNoORRInbound();
    case TRunSetting::ScanReportType:
      return static_cast<int>(config->ScanReportsConfig()->GetScanReportType());
    case TRunSetting::ScanTargetFormat:
      return static_cast<int>(config->ScanReportsConfig()->GetTargetFormat());
  }
  return 0;
}

// The reverse of StoredValue. For a switch any non-zero number stores true, while an enumeration
// is cast without a range check, so the caller must pass one of its values.
void StoreValue(TRunSetting setting, int value) {
  TRef<IFrameworkConfig> config = FrameworkConfig();
  switch (setting) {
    case TRunSetting::AddPITDisplayAlways:
      return config->ServerParameters()->SetAddPITDisplayAlways(value != 0);
    case TRunSetting::AddXHTMLDisplayAlways:
      return config->ServerParameters()->SetAddXHTMLDisplayAlways(value != 0);
    case TRunSetting::XHTMLDisplayEncoding:
      return config->ServerParameters()->SetXHTMLDisplayEncoding(
          static_cast<THL7ED_Encoding>(value));
    case TRunSetting::UseShortURLsForLinks:
      return config->GeneralConfig()->SetUseShortURLsForLinks(value != 0);
    case TRunSetting::DetachAUSPDIFromFilesOverConfigLimit:
      return config->GeneralConfig()->SetDetachAUSPDIFromFilesOverConfigLimit(value != 0);
    case TRunSetting::Base64Tobase64:
      return config->GeneralConfig()->SetBase64Tobase64(value != 0);
    case TRunSetting::PreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT:
      return config->ServerParameters()->SetPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT(
          value != 0);
    case TRunSetting::ConvertOutputToPIT:
      return config->ServerParameters()->SetConvertOutputToPIT(value != 0);
    case TRunSetting::PreserveSendingFacilityInPITHeader:
      return config->GeneralConfig()->SetPreserveSendingFaciliityInPITHeader(value != 0);
    case TRunSetting::ConvertHL7ToHL7V2XML:
      return config->ServerParameters()->SetConvertHL7ToHL7V2XML(value != 0);
    case TRunSetting::UseHL7HeaderSegments:
      return config->GeneralConfig()->SetUseHL7HeaderSegments(value != 0);
    case TRunSetting::ConvertMDMHTML:
      return config->GeneralConfig()->SetConvertMDMHTML(value != 0);
    case TRunSetting::ConvertMDMPDF:
      return config->GeneralConfig()->SetConvertMDMPDF(value != 0);
    case TRunSetting::DetachRTFDisplay:
      return config->ServerParameters()->SetDetachRTFDisplaySegments(value != 0);
    case TRunSetting::DetachPDFDisplay:
      return config->ServerParameters()->SetDetachPDFDisplaySegments(value != 0);
    case TRunSetting::DetachHTMLDisplay:
      return config->ServerParameters()->SetDetachHTMLDisplaySegments(value != 0);
    case TRunSetting::SaveRTFOnlyAsPIT:
      return config->ServerParameters()->SetSaveRTFOnlyMessagesasPIT(value != 0);
    case TRunSetting::InlineHTMLImages:
      return config->ServerParameters()->SetInlineHTMLImages(value != 0);
    case TRunSetting::ExportACKs:
      return config->ServerParameters()->SetTolvaneExportExternalACKS(value != 0);
    case TRunSetting::NoORRInbound:
      return config->ServerParameters()->SetNoORRInbound(value != 0);
    case TRunSetting::ScanReportType:
      return config->ScanReportsConfig()->SetScanReportType(static_cast<TScanReportType>(value));
    case TRunSetting::ScanTargetFormat:
      return config->ScanReportsConfig()->SetTargetFormat(
          static_cast<TScanReportTargetFormat>(value));
  }
}

void WriteIfDifferent(TRunSetting setting, int value) {
  // The comparison is with the configuration, not with the run's copy: if the copy says 1 but the
  // stored value has since become 0, setting 1 still writes. Switches should be passed as 0 or 1,
  // since 2 would differ from a stored 1 every time.
  if (StoredValue(setting) != value) StoreValue(setting, value);
}

}  // namespace

// The copy is read when a decorator of the run first asks (most chains hold no decorator that
// does, and reading every setting was most of such a chain's run); no decorator of a run
// writes these settings but through the run, so that copy is what one read at the start gives.
// A failure to read then reaches the decorator that asked.
TModifierRunSettings::TModifierRunSettings() = default;

void TModifierRunSettings::Load() {
  // Casting the index relies on the settings being numbered from 0 without gaps, up to
  // kRunSettingCount.
  for (std::size_t index = 0; index < kRunSettingCount; ++index)
    FValues[index] = StoredValue(static_cast<TRunSetting>(index));
  // Set last, so that a read that throws half way leaves the copy unloaded and the next request
  // reads everything again.
  FLoaded = true;
}

int TModifierRunSettings::Get(TRunSetting setting) {
  if (!FLoaded) Load();
  return FValues[Index(setting)];
}

// Scopes must end in reverse order on the thread that opened them, because they restore a
// per-thread pointer and release a mutex that thread owns. Waiting for the mutex happens before
// the new copy exists, so a writing run sees what the previous writing run stored.
TModifierRunSettings::TScope::TScope(bool writesSettings) : FOuter(tCurrentRun) {
  if (writesSettings && !tHoldsSwitchLock) {
    FLock = std::unique_lock<std::mutex>(gSwitchRunLock);
    tHoldsSwitchLock = true;
  }
  try {
    // A run inside another keeps the outer copy; one that takes the lock reads afresh, since
    // the outer copy was read before it.
    if (!FOuter || FLock.owns_lock()) {
      FOwned.reset(new TModifierRunSettings());
      tCurrentRun = FOwned.get();
    }
  } catch (...) {
    // The destructor does not run when the constructor throws. The lock member releases the mutex
    // by itself, but the flag has to be cleared here, or later writing runs on this thread would
    // go ahead without the lock.
    if (FLock.owns_lock()) tHoldsSwitchLock = false;
    throw;
  }
}

TModifierRunSettings::TScope::~TScope() {
  // What an inner run read and wrote is what the outer one goes on with.
  if (FOuter && FOwned && FOwned->FLoaded) {
    FOuter->FValues = FOwned->FValues;
    FOuter->FLoaded = true;
  }
  tCurrentRun = FOuter;
  if (FLock.owns_lock()) tHoldsSwitchLock = false;
}

TModifierRunSettings* TModifierRunSettings::Current() {
  // Null when the thread is in no run; otherwise valid only until the scope that created the copy
  // ends.
  return tCurrentRun;
}

void TModifierRunSettings::Set(TRunSetting setting, int value) {
  // Loading first keeps the copy complete. With FLoaded still false, the destructor of an inner
  // scope would not pass the new value to the outer run.
  if (!FLoaded) Load();
  FValues[Index(setting)] = value;
  WriteIfDifferent(setting, value);
}

int TModifierRunSettings::Read(TRunSetting setting) {
  // Inside a run the answer may be older than the configuration, as the copy is not refreshed;
  // outside, the configuration is asked each time.
  if (TModifierRunSettings* run = Current()) return run->Get(setting);
  return StoredValue(setting);
}

void TModifierRunSettings::Write(TRunSetting setting, int value) {
  if (TModifierRunSettings* run = Current()) return run->Set(setting, value);
  WriteIfDifferent(setting, value);
}

}  // namespace halyard
