// The values behind the date, yes/no and number panels of the archetype editor: what each holds,
// the OBX it writes and reads, the rule value it offers and the rule values it takes. No widget
// here; the panels mirror these into their controls.
#pragma once

#include <cstdint>
#include <string>

#include "archetype_ui/values/ArchetypeValueHelpers.h"
#include "core/ebInterface.h"
#include "rtti/model/RTTITypes.h"

namespace halyard {

class IOBX;
class IOCLAny;
class TDataElement;
class TDomainDataType;

// A date or date-time value as HL7 TS text, limited by the element's precision masks.
class TDateValueModel {
 public:
  // A TDateData or TDateTimeData sets the maximum mask to its mask and the minimum mask to the
  // mask without its trailing "X"s; other types keep the masks.
  void ReadDataType(const TDomainDataType* type);
  void ReadDataElement(TDataElement* element);
  const std::string& MaximumMask() const { return FMaximumMask; }
  const std::string& MinimumMask() const { return FMinimumMask; }

  // What the user typed and the HL7 value the date control reads from it (empty when none).
  void SetEntered(const std::string& text, const std::string& hl7Value);
  // A value set by the program, cut to the maximum mask as the control cuts it.
  void SetValue(const std::string& hl7Value);
  const std::string& Text() const { return FText; }
  const std::string& Value() const { return FValue; }

  bool HaveData() const { return !FText.empty(); }
  bool WriteTest() const { return HaveData(); }
  // The received time stamp in full while it is still shown.
  TRef<IOCLAny> GetOCLValue() const;
  // Only "DT" and "TS"; false when the value type is another. The control shows the value cut
  // to the mask; the received value is kept whole.
  bool SetFromOBX(const TRef<IOBX>& obx);
  // A time stamp gives its date (the first eight characters); any other value is ignored.
  bool SetCalculatedValue(const TRef<IOCLAny>& value);
  // OBX-2 "DT" for values of up to eight characters, else "TS"; OBX-5 the value. A received
  // value still shown goes back as it came (time and zone included).
  void WriteOBX(const TRef<IOBX>& obx) const;
  bool KeepsReceivedValue() const { return FReceived.Held() && FValue == FReceivedShown; }
  // The control has taken the value just received (its own reading of it is what "unchanged"
  // means from now on).
  void ControlShows();

 private:
  TReceivedOBXValue FReceived;
  std::string FReceivedShown;
  bool FReceivedPending = false;
  std::string FMaximumMask = "YYYYMMDD";
  std::string FMinimumMask = "YYYYMMDD";
  std::string FText;
  std::string FValue;
};

// The answer index of the three-choice combo: 0 yes, 1 no, 2 unknown, -1 none.
class TTriBooleanModel {
 public:
  inline static constexpr const char* kChoices[] = {"True", "False", "Unknown"};

  // The element adds nothing to the three choices.
  void ReadDataElement(TDataElement*) {}
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int value) { FItemIndex = value < -1 || value > 2 ? -1 : value; }
  bool HaveData() const { return FItemIndex != -1; }
  bool WriteTest() const { return HaveData(); }
  TRef<IOCLAny> GetOCLValue() const;
  // Only "CE"; a value none of the yes/no codes and texts leaves the answer. True when read.
  bool SetFromOBX(const TRef<IOBX>& obx);
  // An OCL Boolean selects its answer (unknown: none); any other value clears the answer.
  bool SetCalculatedValue(const TRef<IOCLAny>& value);
  // A received answer still selected goes back as it came.
  void WriteOBX(const TRef<IOBX>& obx) const;

 private:
  TReceivedOBXValue FReceived;
  int FReceivedIndex = -1;
  int FItemIndex = -1;
};

// A tick box: ticked is yes, unticked no; always written.
class TCheckBoxBooleanModel {
 public:
  // The normal value of a TBooleanData; other types keep rtti_unknown.
  void ReadDataType(const TDomainDataType* type);
  void ReadDataElement(TDataElement* element);
  TRTTIExtendedBoolean NormalValue() const { return FNormalValue; }

  bool Checked() const { return FChecked; }
  // The user's click: from now on the box's answer is written.
  void SetChecked(bool value) {
    FChecked = value;
    FReceived.Forget();
  }
  bool HaveData() const { return true; }
  bool WriteTest() const { return true; }
  // Yes or no by the box; a received answer that is neither (uncertain, empty) while it is kept
  // gives the unknown Boolean.
  TRef<IOCLAny> GetOCLValue() const;
  // A "CE" value: yes ticks the box, anything else (no, uncertain, empty, unknown codes) leaves
  // it unticked; the received value is kept to be written back.
  bool SetFromOBX(const TRef<IOBX>& obx);
  // True ticks the box; anything else unticks it.
  bool SetCalculatedValue(const TRef<IOCLAny>& value);
  // The answer, and "A" in OBX-8 when it differs from a known normal value; a received value
  // the user did not change goes back as it came (an uncertain or empty answer is not "no").
  void WriteOBX(const TRef<IOBX>& obx) const;
  bool KeepsReceivedValue() const { return FReceived.Held(); }

 private:
  TReceivedOBXValue FReceived;
  int FReceivedAnswer = -1;
  bool FChecked = false;
  TRTTIExtendedBoolean FNormalValue = rtti_unknown;
};

// The text of a number edit that may stay blank, read from "NM" and "ST" values.
class TNumberTextModel {
 public:
  const std::string& Text() const { return FText; }
  void SetText(const std::string& value) { FText = value; }
  bool WriteTest() const { return !FText.empty(); }
  // The text is not blank.
  bool HaveData() const;
  // Only "NM" and "ST"; false when the value type is another. The value is kept as it came.
  bool SetFromOBX(const TRef<IOBX>& obx);
  // True while the edit still shows the received text: the OBX goes back as it came.
  bool KeepsReceivedValue() const { return FReceived.Held() && FText == FReceived.Text(); }

 protected:
  // Writes the received value when it is kept; false otherwise.
  bool WriteReceived(const TRef<IOBX>& obx) const;

  std::string FText;
  TReceivedOBXValue FReceived;
};

// A whole number typed in an edit that may stay blank.
class TIntegerValueModel : public TNumberTextModel {
 public:
  // The limits of a TIntegerRangeData; 0..2147483647 for every other type.
  void ReadDataType(const TDomainDataType* type);
  void ReadDataElement(TDataElement* element);
  int Minimum() const { return FMinimum; }
  int Maximum() const { return FMaximum; }

  // The text as a whole number; false for blank text and text that is none ("72.6", "<5",
  // "abc").
  bool WholeNumber(std::int64_t& number) const;
  // A number the user typed outside the limits becomes the nearer limit, as the spin edit
  // keeps it; blank and other text stay.
  void KeepInLimits();
  // The whole number; undefined for text that is none (never 0).
  TRef<IOCLAny> GetOCLValue() const;
  // An Integer, an ordinal coded value's alternate code, a String's whole number, a Real
  // rounded; a rule's number is taken as it is, also outside the limits the spin edit offers
  // (the rule is the authority), and a String that is no whole number leaves the edit blank.
  bool SetCalculatedValue(const TRef<IOCLAny>& value);
  // The received value as it came while it is shown, else "NM" and the whole number (the text
  // as typed when it is none, so nothing is lost).
  void WriteOBX(const TRef<IOBX>& obx) const;

 private:
  int FMinimum = 0;
  int FMaximum = 2147483647;
};

// A real number typed in an edit that may stay blank, shown by a "#.##"-style format.
class TRealValueModel : public TNumberTextModel {
 public:
  // DecimalPlaces 1..18 of a numeric type give "#." and that many "#"; a TExtendedRangeData
  // gives its limits, every other type -2147483647..2147483647.
  void ReadDataType(const TDomainDataType* type);
  void ReadDataElement(TDataElement* element);
  const std::string& DisplayFormat() const { return FDisplayFormat; }
  double Minimum() const { return FMinimum; }
  double Maximum() const { return FMaximum; }

  // Shows the number by the display format, with a leading "0" where the format leaves none
  // (so 0 and 0.5 never show as "" and ".5"); not-a-number shows blank.
  void SetValue(double value);
  // The text as a number; 0 for text that is none.
  double Value() const;
  // The number; undefined for text that is none (never 0).
  TRef<IOCLAny> GetOCLValue() const;
  // A Real (Integers included), an ordinal coded value's alternate code, a String read as a
  // number.
  bool SetCalculatedValue(const TRef<IOCLAny>& value);
  void WriteOBX(const TRef<IOBX>& obx) const;

 private:
  std::string FDisplayFormat = "#.##";
  double FMinimum = -2147483647.0;
  double FMaximum = 2147483647.0;
};

}  // namespace halyard
