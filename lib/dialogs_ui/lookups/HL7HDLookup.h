// The HD look-up component: runs the HD look-up dialog over the server's HDs or over a given
// list, and keeps the chosen values.
#pragma once

#include <QObject>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IHL7HD;
class IHL7HDList;
class TfrmHDLookup;

class THL7HDLookup : public QObject {
  Q_OBJECT
 public:
  explicit THL7HDLookup(QObject* parent = nullptr);

  // Searches on `serverName`, starting from `searchString`; true when an HD was chosen.
  bool Execute(const std::string& searchString, const std::string& serverName);
  // Offers the HDs of the list; true when one was chosen.
  bool SelectFromList(const TRef<IHL7HDList>& hdList);
  // A new HD with the stored values.
  TRef<IHL7HD> Result() const;
  // Empties the stored values; ActiveOnly becomes true again.
  void Clear();

  bool ActiveOnly() const { return FActiveOnly; }
  void SetActiveOnly(bool value) { FActiveOnly = value; }
  bool ActiveOnlyVisible() const { return FActiveOnlyVisible; }
  void SetActiveOnlyVisible(bool value) { FActiveOnlyVisible = value; }
  bool RoutableOnly() const { return FRoutableOnly; }
  void SetRoutableOnly(bool value) { FRoutableOnly = value; }

 private:
  void ClearValues();
  void TakeValues(TfrmHDLookup& dialog);
  bool Run(TfrmHDLookup& dialog);

  bool FActiveOnly = true;
  bool FActiveOnlyVisible = false;
  bool FRoutableOnly = false;
  std::string FNamespaceID;
  std::string FUniversalID;
  std::string FUniversalIDType;
};

}  // namespace halyard
