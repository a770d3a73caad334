// The page "Ignore these providers in capture": the provider identifiers that report capture
// leaves out, added by hand (checked as provider numbers or Quandrel IDs) or picked through the
// provider look-up.
#pragma once

#include <functional>
#include <string>

#include "config_ui/ClientConfigFrames.h"

class QAction;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace halyard {

class IHL7XCN;
class TRzErrorHandler;

inline constexpr const char* kInvalidProviderIdentifier =
    "Please enter a valid Provider number or Quandrel ID";

class TIgnoreProviderIDs : public TClientConfigFrame {
  Q_OBJECT

 public:
  explicit TIgnoreProviderIDs(QWidget* parent = nullptr);

  void Load() override;
  void Save() override;
  std::string ConfigurationName() override { return kIgnoreProviderIDsCaption; }

  // The provider the user picks, or null when the look-up is cancelled. Unset, the user types
  // a provider number and the server's provider record is found for it. Main thread only.
  using TProviderLookup = std::function<TRef<IHL7XCN>(QWidget* owner)>;
  static inline TProviderLookup ProviderLookup;

  void actAddUpdate();
  void actAddExecute();
  void actDeleteUpdate();
  void actDeleteExecute();
  void actLookupExecute();

  QListWidget* RzListBox1 = nullptr;
  QLineEdit* edtID = nullptr;
  QAction* actAdd = nullptr;
  QAction* actDelete = nullptr;
  QAction* actLookup = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnLookup = nullptr;
  TRzErrorHandler* RzErrorHandler1 = nullptr;
};

}  // namespace halyard
