// Decorators that leave the message alone and switch an installation setting that the
// receiver needs: always adding a PIT or XHTML display, the XHTML display's encoding, short
// URLs, detaching large displays, lower-case base64 markers and the text display preferred for
// PIT. The value is written only when it differs, and stays in force after the run.
#pragma once

#include <string>

#include "hl7/HL7EnumsGen.h"
#include "modifiers/DecoratorModifier.h"
#include "modifiers/ModifierRunSettings.h"

namespace halyard {

inline constexpr const char* kBase64Tobase64Notice =
    "Base64 will be converted to base64 just before the message is saved to file.";
inline constexpr const char* kBase64Tobase64Detail =
    "No work is performed here. Search log for TBrannockProcess.Base64Tobase64.";

// Writes `Value` into `Setting` through the run's settings; hands the translator on untouched.
template <class Derived, TRunSetting Setting, int Value>
class TSettingSwitch : public TDecoratorOf<Derived> {
 public:
  using TDecoratorOf<Derived>::TDecoratorOf;
  static bool WritesSettings() { return true; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*&, bool) override {
    if (TModifierRunSettings::Read(Setting) != Value) TModifierRunSettings::Write(Setting, Value);
    return {};
  }
};

#define HALYARD_SETTING_SWITCH(Name, Setting, Value, Text)                \
  class Name : public TSettingSwitch<Name, TRunSetting::Setting, Value> { \
   public:                                                                \
    using TSettingSwitch::TSettingSwitch;                                 \
    static std::string DisplayName() { return Text; }                     \
  };
HALYARD_SETTING_SWITCH(TAlwaysAddPITDisplaySegment, AddPITDisplayAlways, 1,
                       "Always add PIT display")
HALYARD_SETTING_SWITCH(TAlwaysAddPITDisplaySegmentDisable, AddPITDisplayAlways, 0,
                       "Disable Always add PIT display")
HALYARD_SETTING_SWITCH(TAlwaysAddXHTMLDisplaySegment, AddXHTMLDisplayAlways, 1,
                       "Always add XHTML Display Segment")
HALYARD_SETTING_SWITCH(TAlwaysAddXHTMLDisplaySegmentDisable, AddXHTMLDisplayAlways, 0,
                       "Disable Always add XHTML Display Segment")
HALYARD_SETTING_SWITCH(TSetXHTMLBase64Encoding, XHTMLDisplayEncoding,
                       static_cast<int>(THL7ED_Encoding::enBase64), "Base64 encode generated XHTML")
HALYARD_SETTING_SWITCH(TSetXHTMLASCIIEncoding, XHTMLDisplayEncoding,
                       static_cast<int>(THL7ED_Encoding::enASCII), "ASCII encode generated XHTML")
HALYARD_SETTING_SWITCH(TShortURLs, UseShortURLsForLinks, 1, "Use short URLs for links")
HALYARD_SETTING_SWITCH(TTurnOnPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT,
                       PreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT, 1,
                       "Turn On PreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT Option")

// Not in the application-server product, where the setting is left as it is.
class TDetachAUSPDIFromFilesOver5mb
    : public TSettingSwitch<TDetachAUSPDIFromFilesOver5mb,
                            TRunSetting::DetachAUSPDIFromFilesOverConfigLimit, 1> {
 public:
  using TSettingSwitch::TSettingSwitch;
  static std::string DisplayName() {
    return "Detach AUSPDI from messages over Integration Options limit";
  }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

// The conversion itself is made by the download client just before it saves the message; the
// switch logs where to look.
class TOBXEDBase64Tobase64
    : public TSettingSwitch<TOBXEDBase64Tobase64, TRunSetting::Base64Tobase64, 1> {
 public:
  using TSettingSwitch::TSettingSwitch;
  static std::string DisplayName() { return "Change Base64 to base64"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

void RegisterSettingSwitchDecorators();

}  // namespace halyard
