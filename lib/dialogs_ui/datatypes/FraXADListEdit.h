// The address list frame, bound to an address-list field: one address a line, new ones at the
// top, edit, delete, reorder and the address cleaner's rationalising.
#pragma once

#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class TFraXADList : public TDataTypeListFrame {
  Q_OBJECT
 public:
  explicit TFraXADList(QWidget* parent = nullptr);

  const TRef<IHL7XADList>& XADList() const { return FXADList; }
  // A copy of the list without its blank addresses; the model is not written.
  void SetXADList(const TRef<IHL7XADList>& value);
  // Appends a copy; returns its index. The model is not written.
  int AddNewXAD(const TRef<IHL7XAD>& xad);

  QAction* actDelete = nullptr;
  QAction* actEdit = nullptr;
  QAction* actInsert = nullptr;
  QAction* actMoveUp = nullptr;
  QAction* actMoveDown = nullptr;
  QAction* actClean = nullptr;

 protected:
  TRef<IInterface> WorkingList() const override { return FXADList; }
  int WorkingCount() const override { return FXADList->GetCount(); }
  QString RowText(int row) const override;
  void DeleteInvalidItems() override { FXADList->Delete_Invalid_Items(); }
  void LoadFromModelValue(const TRef<IInterface>& value) override;
  void LoadFromModel() override;
  void UpdateActions() override;

 private:
  void Insert();
  void Edit();
  void DeleteSelected();
  void Move(int step);
  void Clean();

  TRef<IHL7XADList> FXADList;
};

// The description of `code` in the HL7 table `table`: the code itself when the table has no
// such code, empty for an empty code.
std::string HL7TableDescription(const char* table, const std::string& code);

}  // namespace halyard
