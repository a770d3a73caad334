// The identifier list frame, bound to an identifier-list field: an Add menu of the kinds the
// host allows, kinds that must stay unique, one DVA card at most, and re-validation of an IHI.
#pragma once

#include <functional>

#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7client/registrar/HL7CXUnique.h"

class QMenu;

namespace halyard {

class THL7MenuButton;

inline constexpr const char* kAlreadyHasIdentifier = "This patient already has a %s assigned.";
inline constexpr const char* kDeleteOldIHI = "Delete old IHI before continuing.";
inline constexpr const char* kIdentifiersAlreadyExist =
    "%s identifiers already exist, would you like to delete them?";

class TFraCXList : public TDataTypeListFrame {
  Q_OBJECT
 public:
  using TFValidateIHIMethod = std::function<void(QObject* sender)>;

  explicit TFraCXList(QWidget* parent = nullptr);

  const TRef<IHL7CXList>& CXList() const { return FCXList; }
  void SetCXList(const TRef<IHL7CXList>& value);
  const TCXTypes& AvailableCXTypes() const { return FAvailableCXTypes; }
  // The kinds the Add menu offers, in declaration order.
  void SetAvailableCXTypes(const TCXTypes& value);
  void SetValidateIHI(TFValidateIHIMethod method) { FValidateIHI = std::move(method); }
  // The kind of the selected identifier.
  TCXType CurrentType() const;
  // The kind a line's icon shows (an index into the frame's image list).
  static int IconIndex(TCXType cxType);
  void Changed() override;

  // The Add menu's steps for one kind; true when its dialog ended with OK.
  bool AddCXType(TCXType cxType);
  void ApplyUniqueStatusToCXList(const TRef<IHL7CX>& cx, TCXType cxType);
  void AddNewCXFirstInList(const TRef<IHL7CX>& cx);
  void ApplySingleDVACardToCXList(const TRef<IHL7CX>& cx);
  // The first identifier of the kind receives a copy of `cx`; neither saved nor signalled.
  void ApplySummaryCXEdit(const TRef<IHL7CX>& cx, TCXType cxType);
  void EditSelected();
  void DeleteSelected();

  QMenu* pmuCX = nullptr;
  QAction* mnuRevalidate = nullptr;
  QAction* actDelete = nullptr;
  QAction* actEdit = nullptr;
  THL7MenuButton* ContactDetailsAddButton = nullptr;

 protected:
  TRef<IInterface> WorkingList() const override { return FCXList; }
  int WorkingCount() const override { return FCXList->GetCount(); }
  QString RowText(int row) const override;
  void DeleteInvalidItems() override { FCXList->Delete_Invalid_Items(); }
  void LoadFromModelValue(const TRef<IInterface>& value) override;
  void UpdateActions() override;

 private:
  void AddCXTypestoMenu();
  void CXAddEvent(TCXType cxType);

  TRef<IHL7CXList> FCXList;
  TCXTypes FAvailableCXTypes;
  TCXUniqueStatusList FCXUniqueStatusList;
  TFValidateIHIMethod FValidateIHI;
};

bool IsDVAKind(TCXType cxType);

}  // namespace halyard
