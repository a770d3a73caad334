// The page "Messaging Servers": the practice's messaging servers this user names by hand (name,
// host, port, kind), besides those the administrator set for the machine, and the discovery key
// the servers of the local network answer to.
#pragma once

#include <string>
#include <vector>

#include "config/StaticServers.h"
#include "config_ui/ClientConfigFrames.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace halyard {

class TRzErrorHandler;

inline constexpr const char* kStaticServerNameRequired = "Each server needs a name";
inline constexpr const char* kStaticServerNameTwice = "The server name %s is used twice";
inline constexpr const char* kStaticServerHostRequired = "Server %s needs a host";
inline constexpr const char* kStaticServerHostInvalid =
    "The host of server %s may not hold blanks or \":\"";
inline constexpr const char* kStaticServerPortInvalid =
    "The port of server %s must be a number from 1 to 65535";
inline constexpr const char* kStaticServerKindNotSpoken =
    "Server %s is of the kind \"%s\", which Halyard does not send by: choose %s";
// Beneath the list while a stored server's kind is one the client does not send by.
inline constexpr const char* kStaticServersNotUsable = "Not used until its kind is corrected: %s";

// The rows as typed, checked: the errors in row order (empty when the list may be saved). A
// kind must be one the client sends by (StaticServerKindSpoken).
std::vector<std::string> StaticServerErrors(const std::vector<TStaticServerEntry>& entries);

class TfraMessagingServers : public TClientConfigFrame {
  Q_OBJECT

 public:
  explicit TfraMessagingServers(QWidget* parent = nullptr);

  void Load() override;
  // Validates first: a refused save raises EAbort and writes nothing.
  void Save() override;
  std::string ConfigurationName() override { return kMessagingServersCaption; }

  // A new row, named "Server <n>" for the first free n, with the kind and the port 80.
  void AddServer();
  void RemoveSelectedServer();
  // The table's rows as entries (a port that is no number is 0).
  std::vector<TStaticServerEntry> Entries() const;

  QTableWidget* grdServers = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnRemove = nullptr;
  QLabel* lblMachineServers = nullptr;
  // The servers of a kind the client does not send by (stored so, listed, not used).
  QLabel* lblNotUsable = nullptr;
  QLineEdit* edDiscoveryKey = nullptr;
  TRzErrorHandler* RzErrorHandler = nullptr;

 private:
  void SetRow(int row, const TStaticServerEntry& entry);
  // Marks the rows whose kind the client does not send by and names them beneath the list.
  void MarkUnusableKinds();
};

}  // namespace halyard
