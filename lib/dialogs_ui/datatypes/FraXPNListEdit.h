// The person-name list frame, bound to a name-list field: kept sorted by name, with insert,
// edit, delete, reorder and taking over an existing patient's name.
#pragma once

#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class TFraXPNList : public TDataTypeListFrame {
  Q_OBJECT
 public:
  explicit TFraXPNList(QWidget* parent = nullptr);

  const TRef<IHL7XPNList>& XPNList() const { return FXPNList; }
  // A copy without the names that have neither surname nor first name, shown in the order it
  // came.
  void SetXPNList(const TRef<IHL7XPNList>& value);
  // Sorts first when Sorted.
  void Changed() override;

  QAction* actDelete = nullptr;
  QAction* actEdit = nullptr;
  QAction* actInsert = nullptr;
  QAction* actMoveUp = nullptr;
  QAction* actMoveDown = nullptr;
  QAction* actLookup = nullptr;

 protected:
  TRef<IInterface> WorkingList() const override { return FXPNList; }
  int WorkingCount() const override { return FXPNList->GetCount(); }
  QString RowText(int row) const override;
  void DeleteInvalidItems() override { FXPNList->Delete_Invalid_Items(); }
  void LoadFromModelValue(const TRef<IInterface>& value) override;
  void UpdateActions() override;

 private:
  void Insert();
  void Edit();
  void DeleteSelected();
  void Move(int step);
  void Lookup();
  void Append(const TRef<IHL7XPN>& xpn);

  TRef<IHL7XPNList> FXPNList;
};

}  // namespace halyard
