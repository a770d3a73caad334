// The coded-element and provider drop-downs of the data-type combos: coded elements from the
// program's procedure codes, an HL7 table, a server value set or the test master file, and
// providers from the practice, the login's users or the server's personnel resources. Whatever
// the server supplies arrives through the threaded look-up, never on the user-interface thread.
#pragma once

#include <QMenu>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls_ui/HL7ComboRequest.h"
#include "controls_ui/HL7DTComboBox.h"

namespace halyard {

class IAIG;
class IAIGList;
class IAIP;
class IAIPList;
class IAIS;
class IAISList;
class IHL7CE;
class IHL7CEList;
class IHL7XCN;
class IHL7XCNList;
class IOM1;
class THL7ComboBase;

inline constexpr const char* kNoOM1ValuesRetrieved = "No OM1 values retrieved";
inline constexpr const char* kProceduresValueSet = "PROCEDURES";
inline constexpr const char* kXCNSourceFailed = "Error occured in SetHL7XCNSource";
inline constexpr const char* kXCNSourceFailedDetail = "Classname: %s\r\nMessage: %s";
inline constexpr const char* kXCNSourceLocation = "THL7XCNComboBox.SetHL7XCNSource";
inline constexpr const char* kXCNClearCaption = "Clear";

enum class THL7CEComboBoxSource {
  cecbxNone,
  cecbxQDCode,
  cecbxHL7Table,
  cecbxAIS,
  cecbxAIG,
  cecbxOM1Battery,
  cecbxOM1All
};

// Coded elements, shown by their display text in the order of the list.
class THL7CEComboBox : public THL7ComboBox {
  Q_OBJECT
 public:
  explicit THL7CEComboBox(QWidget* parent = nullptr);
  ~THL7CEComboBox() override;

  void AddCE(const TRef<IHL7CE>& ce);
  void DeleteCE(int index);
  // Replaces the items, keeping the selected element selected (or appended) again.
  void SetCEItems(const TRef<IHL7CEList>& items);
  const TRef<IHL7CEList>& CEItems() const { return FCEHolder; }
  // A copy of the selected element (with UseAlternateName its alternate text as the text);
  // with AllowTextValue and nothing selected, the typed text alone.
  TRef<IHL7CE> CE();
  // Selects the first element that is the same (SameCE with SameCEFullCheck); one not in the
  // list is appended, and selected only when it has an identifier. Written while a server list
  // is on its way, the value is written again when the list comes.
  void SetCE(const TRef<IHL7CE>& value);

  bool UseAlternateName() const { return FUseAlternateName; }
  void SetUseAlternateName(bool value) { FUseAlternateName = value; }
  bool SameCEFullCheck() const { return FSameCEFullCheck; }
  void SetSameCEFullCheck(bool value) { FSameCEFullCheck = value; }
  bool AllowTextValue() const { return isEditable(); }
  void SetAllowTextValue(bool value) { setEditable(value); }
  // Read at the next change of source.
  const std::string& ScheduleID() const { return FScheduleID; }
  void SetScheduleID(const std::string& value) { FScheduleID = value; }
  const std::string& ValueSet() const { return FValueSet; }
  void SetValueSet(const std::string& value) { FValueSet = value; }

  THL7CEComboBoxSource CESource() const { return FCESource; }
  // Fills the list from the source; the same source with a filled list does nothing.
  void SetCESource(THL7CEComboBoxSource value);
  std::int32_t HL7Table() const { return FHL7Table; }
  // The first table written is loaded (at once when the look-up tables hold it, else in the
  // background); later numbers are stored only.
  void SetHL7Table(std::int32_t value);

  // The segment behind the selected item, null when none is; an assertion failure when the
  // source never made such segments.
  TRef<IAIS> SelectedAIS();
  TRef<IAIG> SelectedAIG();
  // The test master-file record behind item `index`.
  TRef<IOM1> GetOM1(int index);
  // True while a server source has not answered.
  bool Waiting() const { return FRequest.Waiting(); }

  bool IsValidData() override;
  void RefreshItems() override;
  void DoHL7Load() override;
  void DoHL7Save() override;

 private:
  void EmptyHolder();
  void AskValueSet(const std::string& valueSet);
  void AskMasterFile(bool batteriesOnly);
  void ValueSetArrived(const std::string& reply);
  void MasterFileArrived(const std::string& reply);
  void TableArrived();
  void FillFromTable();
  // After a server list came: the value written meanwhile is written again.
  void ApplyPendingCE();
  int IndexOfSameCE(const TRef<IHL7CE>& value);

  TRef<IHL7CEList> FCEHolder;
  bool FUseAlternateName = true;
  THL7CEComboBoxSource FCESource = THL7CEComboBoxSource::cecbxNone;
  std::int32_t FHL7Table = 0;
  bool FLoadedLookup = false;
  TRef<IAISList> FAISList;
  TRef<IAIGList> FAIGList;
  std::vector<TRef<IOM1>> FOMXList;
  bool FOMXLoaded = false;
  bool FLoading = false;
  bool FSameCEFullCheck = false;
  std::string FScheduleID;
  std::string FValueSet;
  TCodedComboRequest FRequest;
  // The answer the OM1 records and resource segments belong to.
  std::unique_ptr<THL7ComboBase> FReply;
  TRef<IHL7CE> FPendingCE;
};

enum class TXCNComboBoxOption {
  xcncbxNone,
  xcncbxPractice,
  xcncbxAIP,
  xcncbxKey,
  xcncbxPrescribers
};

// Providers, matched by ID number without regard to case; "Clear" and Delete empty it.
class THL7XCNComboBox : public THL7ComboBox {
  Q_OBJECT
 public:
  explicit THL7XCNComboBox(QWidget* parent = nullptr);
  ~THL7XCNComboBox() override;

  void AddXCN(const TRef<IHL7XCN>& xcn);
  void DeleteXCN(int index);
  // Null empties the list.
  void SetXCNItems(const TRef<IHL7XCNList>& items);
  const TRef<IHL7XCNList>& XCNItems() const { return FXCNHolder; }
  // A copy of the selected provider (an empty one when none is).
  TRef<IHL7XCN> XCN();
  // Null, an empty ID number or the family name USER (any case) empties the combo and saves an
  // empty provider; otherwise the provider with its ID number is selected (appended first when
  // missing) and saved.
  void SetXCN(const TRef<IHL7XCN>& value);

  TXCNComboBoxOption HL7XCNSource() const { return FHL7XCNSource; }
  // A failure while filling is logged, and what was filled stays.
  void SetHL7XCNSource(TXCNComboBoxOption value);
  bool ShowOtherDesignation() const { return FShowOtherDesignation; }
  void SetShowOtherDesignation(bool value) { FShowOtherDesignation = value; }
  bool ShowProviderID() const { return FShowProviderID; }
  void SetShowProviderID(bool value) { FShowProviderID = value; }

  // "New Doctor": a provider made in the provider dialog (validated) is selected.
  void AddNewXCN();
  // The "Clear" item: no provider, saved.
  void ClearXCN();
  TRef<IAIP> SelectedAIP();
  // Selects a copy of the first provider with that ID number (any case); false when none has.
  bool SetPreferredIDNumberIfAvailable(const std::string& idNumber);
  bool Waiting() const { return FRequest.Waiting(); }
  QMenu* PopupMenu() const { return FPopupMenu; }

  bool IsValidData() override;
  void RefreshItems() override;
  void DoHL7Load() override;
  void DoHL7Save() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FillSource(TXCNComboBoxOption value);
  void PersonnelArrived(const std::string& reply);
  void CopyIntoHolder(const TRef<IHL7XCNList>& list);

  TRef<IHL7XCNList> FXCNHolder;
  TXCNComboBoxOption FHL7XCNSource = TXCNComboBoxOption::xcncbxNone;
  QMenu* FPopupMenu = nullptr;
  TRef<IAIPList> FAIPList;
  bool FLoading = false;
  bool FShowOtherDesignation = false;
  bool FShowProviderID = true;
  TCodedComboRequest FRequest;
  std::unique_ptr<THL7ComboBase> FReply;
  TRef<IHL7XCN> FPendingXCN;
};

}  // namespace halyard
