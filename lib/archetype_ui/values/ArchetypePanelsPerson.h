// The composite-value panels of the archetype editor: a person (XCN) in the provider edit box, an
// address (XAD) in the address frame, and a date range (DR) in two date edits.
#pragma once

#include <string>

#include "archetype_ui/tree/ArchetypeElementPanels.h"
#include "archetype_ui/values/ValueModelPanel.h"

class QLabel;

namespace halyard {

class TEditXCN;
class TfrXADEdit;
class THL7DateEdit;
class TXCNEditButton;

// Date-range layout (96-dpi): the "to" label inside the start edit's area, the end edit after it.
inline constexpr int kDateRangeToLeft = 395;
inline constexpr int kDateRangeToWidth = 25;
inline constexpr int kDateRangeEndLeft = 550;

// A person: the provider the edit box holds.
class TXCNArchetypePanel : public TDataElementPanel {
 public:
  explicit TXCNArchetypePanel(const TArchetypePanelArgs& args);
  TEditXCN* EditBox() const { return FEditBox; }
  TXCNEditButton* LookupButton() const { return FLookupButton; }

  // Written when the edit box shows any text, even text that is no valid provider.
  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  void WriteOBX(const TRef<IOBX>& obx) override;
  // Only "XCN"; any other value type leaves the edit box as it is.
  void SetFromOBX(const TRef<IOBX>& obx) override;
  // The edit box holds a valid provider.
  bool HaveData() override;
  // The provider as HL7 encoded text.
  TRef<IOCLAny> GetOCLValue() override;
  // A string read as HL7 encoded XCN; other values are ignored.
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;

 private:
  TEditXCN* FEditBox;
  TXCNEditButton* FLookupButton;
};

// An address: what the address frame shows.
class TXADArchetypePanel : public TDataElementPanel {
 public:
  explicit TXADArchetypePanel(const TArchetypePanelArgs& args);
  TfrXADEdit* EditBox() const { return FEditBox; }

  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  void WriteOBX(const TRef<IOBX>& obx) override;
  // Only "XAD"; any other value type leaves the frame as it is.
  void SetFromOBX(const TRef<IOBX>& obx) override;
  // Any component of the frame's address is set (the country alone counts).
  bool HaveData() override;
  TRef<IOCLAny> GetOCLValue() override;
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;

 private:
  TfrXADEdit* FEditBox;
};

// The start and end of a date range as HL7 dates; either may be empty.
class TDateRangeModel {
 public:
  // A TDateRangeData asks for dates from the year to the day.
  void ReadDataElement(TDataElement* element);
  bool DayMasks() const { return FDayMasks; }

  const std::string& Start() const { return FStart; }
  const std::string& End() const { return FEnd; }
  // What the user typed (text) and the HL7 value the control reads from it.
  void SetStartEntered(const std::string& text, const std::string& value);
  void SetEndEntered(const std::string& text, const std::string& value);

  // Either control shows text.
  bool HaveData() const { return !FStartText.empty() || !FEndText.empty(); }
  bool WriteTest() const { return HaveData(); }
  // An interval of time stamps from the start; its high bound is empty (the end is no part).
  TRef<IOCLAny> GetOCLValue() const;
  // Only "DR": both dates taken as they come (a zone stays). True when read.
  bool SetFromOBX(const TRef<IOBX>& obx);
  // A time stamp's date (eight characters) becomes the start; the end stays. Other values are
  // ignored.
  bool SetCalculatedValue(const TRef<IOCLAny>& value);
  // OBX-2 "DR", OBX-5 start and end.
  void WriteOBX(const TRef<IOBX>& obx) const;

 private:
  bool FDayMasks = false;
  std::string FStart, FStartText, FEnd, FEndText;
};

class TDateRangeArchetypePanel : public TValueModelPanel<TDateRangeModel> {
 public:
  explicit TDateRangeArchetypePanel(const TArchetypePanelArgs& args);
  THL7DateEdit* StartDateControl() const { return FStartDateControl; }
  THL7DateEdit* EndDateControl() const { return FEndDateControl; }
  QLabel* ToLabel() const { return FLabel; }
  const TDateRangeModel& Value() const { return FValue; }

  void ReadDataElement(TDataElement* elementMetadata) override;
  void VisibilityChanged() override;

 protected:
  void ShowValue() override;

 private:
  THL7DateEdit* FStartDateControl;
  QLabel* FLabel;
  THL7DateEdit* FEndDateControl;
};

}  // namespace halyard
