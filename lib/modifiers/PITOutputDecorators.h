// PIT output: PIT display OBX stripped, or a lone PIT OBX turned into formatted text (except for
// the sending facilities listed to keep their PIT), the list of those facilities kept, and the
// switches of PIT and HL7 v2 XML output.
#pragma once

#include <string>

#include "collections/HDValue.h"
#include "modifiers/DisplayDecorators.h"
#include "modifiers/SettingSwitchDecorators.h"

namespace halyard {

class IHL7HDList;

// Each message copied without its PIT display OBX; an ORU^R01 or REF^I12 whose only OBX is
// PIT gets that text as one FT OBX instead. Other messages are copied whole.
class TConvertPIT2HL7AndStrip
    : public TDecoratorOf<TConvertPIT2HL7AndStrip, TIndividualMessageDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Strip PIT. If only PIT available convert to FT"; }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
  // Converts the translator's current message into the output.
  virtual void ProcessCurrentMessage(THL7MsgTranslator& translator);
};

// As TConvertPIT2HL7AndStrip, except that a message whose MSH-4 is in
// "ConvertToPITOnSpecificSendingFacilityHDs" is copied as it is.
class TConvertPIT2HL7AndStripUnlessSpecificHD
    : public TDecoratorOf<TConvertPIT2HL7AndStripUnlessSpecificHD, TConvertPIT2HL7AndStrip> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() {
    return "Strip PIT. If only PIT available convert to FT. Only do this if not specific HD.";
  }

 protected:
  void ProcessCurrentMessage(THL7MsgTranslator& translator) override;
};

inline constexpr const char* kPITACKEmpty = "The acknowledgement of the PIT message is empty";

// Each message replaced by an ORU^PIT whose OBX carry the message as PIT text and its
// acknowledgement, both base64 encoded.
class TPITAndACKinMessage : public TDecoratorOf<TPITAndACKinMessage, TIndividualMessageDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "PIT Conversion for Ostrel"; }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
};

// Adds the facilities of SendingFacilityHDs to "ConvertToPITOnSpecificSendingFacilityHDs" once
// each; the message passes untouched.
class TConvertToPITOnSpecificSendingFacilityHDs : public TDecoratorModifier {
 public:
  using TDecoratorModifier::TDecoratorModifier;
  static bool WritesSettings() { return true; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool single) override;
  virtual TRef<IHL7HDList> SendingFacilityHDs() = 0;
};

inline constexpr const char* kAPPFacilityName = "Adelaide Pathology Partners";
inline constexpr const char* kAPPFacilityID = "14213";
inline constexpr const char* kAPPFacilityIDType = "AUSNATA";

class TConvertToPITOnAPPSendingFacilityHD
    : public TDecoratorOf<TConvertToPITOnAPPSendingFacilityHD,
                          TConvertToPITOnSpecificSendingFacilityHDs> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() {
    return "Convert To PIT On APP (Adelaide Pathology Partners) Sending Facility HD";
  }
  static bool WritesSettings() { return true; }

 protected:
  TRef<IHL7HDList> SendingFacilityHDs() override;
};

// Writes the three output settings through the run's settings where they differ.
void SwitchOutputSettings(int toPIT, int preserveFacility, int toXML);

// Output switches: "CONVERT_TO_PIT", "PRESERVE_SENDING_FACILITY_IN_PIT_HEADER" and
// "CONVERT_HL7_TO_HL7_V2_XML" set together.
template <class Derived, int ToPIT, int PreserveFacility, int ToXML>
class TOutputSwitch : public TDecoratorOf<Derived> {
 public:
  using TDecoratorOf<Derived>::TDecoratorOf;
  static bool WritesSettings() { return true; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*&, bool) override {
    SwitchOutputSettings(ToPIT, PreserveFacility, ToXML);
    return {};
  }
};

#define HALYARD_OUTPUT_SWITCH(Name, ToPIT, PreserveFacility, ToXML, Text)   \
  class Name : public TOutputSwitch<Name, ToPIT, PreserveFacility, ToXML> { \
   public:                                                                  \
    using TOutputSwitch::TOutputSwitch;                                     \
    static std::string DisplayName() { return Text; }                       \
  };
HALYARD_OUTPUT_SWITCH(TConvert2PITUseQDSendingFacility, 1, 0, 0,
                      "Convert to PIT Set Quandrel as Sender")
HALYARD_OUTPUT_SWITCH(TConvert2PITPreserveSendingFacility, 1, 1, 0,
                      "Convert to PIT Preserve Sending Facility")
HALYARD_OUTPUT_SWITCH(TConvertHL7ToHL7V2XML, 0, 1, 1, "Convert to HL7 V2 XML")
#undef HALYARD_OUTPUT_SWITCH

void RegisterPITOutputDecorators();

}  // namespace halyard
