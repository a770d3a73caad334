// The page "Order Recipients": the practice's preferred pathology and radiology recipients of
// orders, picked from the common recipients or entered by hand as hierarchic designators (HD).
#pragma once

#include <functional>
#include <string>

#include "collections/HDValue.h"
#include "config_ui/ClientConfigFrames.h"

class QAction;
class QListWidget;
class QPushButton;
class QToolButton;

namespace halyard {

inline constexpr const char* kRecipientAlreadyAdded = "That recipient has already been added.";
inline constexpr const char* kRecipientIdentifierExists =
    "Identifier already exists. Please enter a unique identifier.";

// The common recipients offered on the page, in their order.
TRef<IHL7HDList> CommonOrderRecipients();

class TOrderRecipientsConfig : public TClientConfigFrame {
  Q_OBJECT

 public:
  explicit TOrderRecipientsConfig(QWidget* parent = nullptr);

  void Load() override;
  void Save() override;
  std::string ConfigurationName() override { return kOrderRecipientsCaption; }

  // Edits `hd` in place; false when cancelled. Unset, a dialog with the three components.
  // Main thread only.
  using THDEditor = std::function<bool(QWidget* owner, const TRef<IHL7HD>& hd)>;
  static inline THDEditor EditHD;

  void actAddExecute();
  void actHDLookupExecute();
  // A removed recipient that is the default laboratory or radiology practice clears that
  // default and writes the list as it now stands, in one write bracket.
  void actRemoveExecute();
  void UpdateActions();

  TRef<IHL7HDList> ChosenServers() const { return FChosenServers; }

  QListWidget* lbCommonServers = nullptr;
  QListWidget* lbChosenRecipients = nullptr;
  QAction* actAdd = nullptr;
  QAction* actHDLookup = nullptr;
  QAction* actRemove = nullptr;
  QToolButton* btnAdd = nullptr;
  QPushButton* RzButton1 = nullptr;
  QPushButton* RzButton2 = nullptr;

 private:
  void UpdateChosenServerList();
  TRef<IHL7HDList> FChosenServers;
  TRef<IHL7HDList> FCommonRecipients;
};

}  // namespace halyard
