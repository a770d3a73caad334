// A drop-down of one server value set: the items show the descriptions (optionally after their
// values), the values list holds each entry's value by its data type.
#pragma once

#include <QComboBox>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "hl7client/ebValueSetIntf.h"

namespace halyard {


class TebValueSetCombo : public QComboBox {
  Q_OBJECT
 public:
  // The entries of a set for a provider.
  using TValueSetSource = std::function<std::vector<TRef<IebValueSet>>(
      const std::string& valueSet, const std::string& providerID)>;

  explicit TebValueSetCombo(QWidget* parent = nullptr);
  const std::string& ValueSet() const { return FValueSet; }
  void SetValueSet(const std::string& value) { FValueSet = value; }
  const std::string& ProviderID() const { return FProviderID; }
  // Rebuilds the items when there are any.
  void SetProviderID(const std::string& value);
  bool ShowValue() const { return FShowValue; }
  void SetShowValue(bool value) { FShowValue = value; }
  // Where the entries come from (the value-set model by default).
  void SetValueSetSource(TValueSetSource source) { FSource = std::move(source); }

  // A non-empty argument first replaces the set or the provider.
  void BuildItemsList(const std::string& valueSet = "", const std::string& providerID = "");
  // The selected entry; null when none is selected.
  TRef<IebValueSet> SelectedValueSet() const;
  // The values, at the items' positions.
  const QStringList& Values() const { return FValues; }

 protected:
  void focusInEvent(QFocusEvent* event) override;

 private:
  std::string FValueSet;
  std::string FProviderID;
  bool FShowValue = false;
  std::vector<TRef<IebValueSet>> FValueList;
  QStringList FValues;
  TValueSetSource FSource;
};

}  // namespace halyard
