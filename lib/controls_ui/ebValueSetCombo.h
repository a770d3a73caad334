// A drop-down of one server value set: the items show the descriptions (optionally after their
// values), the values list holds each entry's value by its data type. The set is asked for
// through the threaded look-up, so the user-interface thread never waits for the server.
#pragma once

#include <QComboBox>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls_ui/HL7ComboRequest.h"
#include "core/ebInterface.h"
#include "hl7client/masterfiles/ebValueSetIntf.h"

namespace halyard {

class THL7ComboBase;

class TebValueSetCombo : public QComboBox {
  Q_OBJECT
 public:
  // The entries of a set for a provider.
  using TValueSetSource = std::function<std::vector<TRef<IebValueSet>>(
      const std::string& valueSet, const std::string& providerID)>;

  explicit TebValueSetCombo(QWidget* parent = nullptr);
  ~TebValueSetCombo() override;
  const std::string& ValueSet() const { return FValueSet; }
  void SetValueSet(const std::string& value) { FValueSet = value; }
  const std::string& ProviderID() const { return FProviderID; }
  // Rebuilds the items when there are any or a request for them is under way.
  void SetProviderID(const std::string& value);
  bool ShowValue() const { return FShowValue; }
  void SetShowValue(bool value) { FShowValue = value; }
  // Where the entries come from at once; by default they are asked for in the background.
  void SetValueSetSource(TValueSetSource source) { FSource = std::move(source); }

  // A non-empty argument first replaces the set or the provider. Without a source the items
  // are rebuilt when the server's answer comes; an answer to an earlier request is dropped.
  void BuildItemsList(const std::string& valueSet = "", const std::string& providerID = "");
  // True while a background request has not answered.
  bool Waiting() const { return FRequest.Waiting(); }
  // The selected entry; null when none is selected.
  TRef<IebValueSet> SelectedValueSet() const;
  // The values, at the items' positions.
  const QStringList& Values() const { return FValues; }

 protected:
  void focusInEvent(QFocusEvent* event) override;

 private:
  // The background answer has come: the items are rebuilt from its rows.
  void ReplyArrived(const std::string& reply);
  void ShowEntries(std::vector<TRef<IebValueSet>> entries);

  std::string FValueSet;
  std::string FProviderID;
  bool FShowValue = false;
  std::vector<TRef<IebValueSet>> FValueList;
  QStringList FValues;
  TValueSetSource FSource;
  // One subscriber per request, so that the answer of a replaced request finds no one.
  TCodedComboRequest FRequest;
  // The reply the entries are views of.
  std::unique_ptr<THL7ComboBase> FReply;
};

}  // namespace halyard
