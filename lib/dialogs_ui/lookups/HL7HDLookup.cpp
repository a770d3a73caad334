/*
 * Each run builds a dialog on the stack, hands it the caller's input, empties the stored values
 * and copies an accepted choice into three strings before the dialog is destroyed. Result builds a
 * fresh HD from those strings, so it needs no dialog, and after a cancelled run it carries empty
 * values.
 */
#include "dialogs_ui/lookups/HL7HDLookup.h"

#include <QCheckBox>
#include <QLineEdit>

#include "collections/HDValue.h"
#include "dialogs_ui/lookups/FHDLookup.h"

namespace halyard {

THL7HDLookup::THL7HDLookup(QObject* parent) : QObject(parent) {}

bool THL7HDLookup::Run(TfrmHDLookup& dialog) {
  if (!dialog.Execute()) return false;
  TakeValues(dialog);
  return true;
}

bool THL7HDLookup::Execute(const std::string& searchString, const std::string& serverName) {
  TfrmHDLookup dialog;
  dialog.SetRoutableOnly(FRoutableOnly);
  dialog.SetActiveOnlyVisible(FActiveOnlyVisible);
  dialog.SetActiveOnly(FActiveOnly);
  ClearValues();
  if (!searchString.empty()) dialog.edSearch->setText(QString::fromStdString(searchString));
  dialog.SetServerName(serverName);
  if (!Run(dialog)) return false;
  // Only an accepted run brings the user's active-only setting back; a cancelled one leaves the
  // stored setting as it was.
  FActiveOnly = dialog.ActiveOnly();
  return true;
}

bool THL7HDLookup::SelectFromList(const TRef<IHL7HDList>& hdList) {
  TfrmHDLookup dialog;
  dialog.SetUseLookupList(true);
  dialog.ShowHDList(hdList);
  ClearValues();
  return Run(dialog);
}

TRef<IHL7HD> THL7HDLookup::Result() const {
  return MakeRef<TDefaultHD>(FNamespaceID, FUniversalID, FUniversalIDType);
}

void THL7HDLookup::Clear() {
  ClearValues();
  FActiveOnly = true;
}

void THL7HDLookup::ClearValues() {
  FNamespaceID.clear();
  FUniversalID.clear();
  FUniversalIDType.clear();
}

void THL7HDLookup::TakeValues(TfrmHDLookup& dialog) {
  FNamespaceID = dialog.NamespaceID();
  FUniversalID = dialog.UniversalID();
  FUniversalIDType = dialog.UniversalIDType();
}

}  // namespace halyard
