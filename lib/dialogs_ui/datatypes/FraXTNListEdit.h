// The telecom list frame, bound to a telecom-list field: an Add menu by kind of number with the
// configured country and area codes, edit, delete and the phone cleaner's rationalising. It
// reloads when one of the single-number fields of the model changes.
#pragma once

#include <vector>

#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7EnumsGen.h"

class QMenu;
class QPushButton;

namespace halyard {

class THL7MenuButton;

// The label and icon a kind of number is listed with.
struct TXTNKindLabel {
  const char* Label;
  int Icon;
};
TXTNKindLabel XTNKindLabel(TXTNType xtnType);
// A new number of the kind with the configured country code and area (or mobile area) code
// where the kind takes them.
TRef<IHL7XTN> NewXTNOfKind(TXTNType xtnType);

class TFraXTNList : public TDataTypeListFrame {
  Q_OBJECT
 public:
  explicit TFraXTNList(QWidget* parent = nullptr);

  const TRef<IHL7XTNList>& XTNList() const { return FXTNList; }
  void SetXTNList(const TRef<IHL7XTNList>& value);
  int AddNewXTN(const TRef<IHL7XTN>& xtn);
  const TXTNTypes& AvailableXTNItems() const { return FAvailableXTNItems; }
  void SetAvailableXTNItems(const TXTNTypes& value);
  void SetBtnsShowAdd(bool value);
  void SetBtnsShowEdit(bool value);
  void SetBtnsShowDelete(bool value);
  void Changed() override;

  // The Add menu's steps for one kind.
  void AddXTNOfKind(TXTNType xtnType);
  void EditSelected();
  void DeleteSelected();
  void Clean();
  // The Add menu's item of a kind.
  QAction* AddActionOf(TXTNType xtnType) const;

  QAction* actDelete = nullptr;
  QAction* actEdit = nullptr;
  QAction* actClean = nullptr;
  QMenu* AddMenu = nullptr;
  THL7MenuButton* ContactDetailsAddButton = nullptr;

 protected:
  TRef<IInterface> WorkingList() const override { return FXTNList; }
  int WorkingCount() const override { return FXTNList->GetCount(); }
  QString RowText(int row) const override;
  void DeleteInvalidItems() override { FXTNList->Delete_Invalid_Items(); }
  void LoadFromModelValue(const TRef<IInterface>& value) override;
  void OtherSignal(const std::string& key) override;
  void UpdateActions() override;

 private:
  TRef<IHL7XTNList> FXTNList;
  TXTNTypes FAvailableXTNItems;
  std::vector<std::pair<TXTNType, QAction*>> FAddActions;
  QPushButton* FEditButton = nullptr;
  QPushButton* FDeleteButton = nullptr;
  TStringList FHL7FieldsToLoadOn;
};

}  // namespace halyard
