// The page "HTTP Client": which HTTP client carries the HTTPS traffic, and the proxy through
// which the built-in client tunnels, applied to the running client pool when saved.
#pragma once

#include <functional>
#include <string>

#include "config_ui/ClientConfigFrames.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace halyard {

class TStringList;

inline constexpr const char* kHttpClientBuiltIn = "WLT";
inline constexpr const char* kHttpClientWinInet = "WININET";

class TfraHttpClient : public TClientConfigFrame {
  Q_OBJECT

 public:
  explicit TfraHttpClient(QWidget* parent = nullptr);

  void Load() override;
  void Save() override;
  std::string ConfigurationName() override { return kHttpClientCaption; }

  // The radio item a stored implementation value reads as: 0 the built-in client ("WLT",
  // "INDY"), 1 WinInet, -1 none.
  static int ItemOfHttpClientType(const std::string& value);

  // Seams, main thread only. Unset, the names are the common names of the PKI's certificates
  // with a private key, and the proxy goes to the running HTTPS client pool.
  static inline std::function<void(TStringList& names)> ListCertificateNames;
  static inline std::function<void()> ApplyProxySettings;

  QGroupBox* grpHttpClient = nullptr;
  QButtonGroup* grpHttpClientItems = nullptr;
  QLineEdit* edtProxyHostURL = nullptr;
  QComboBox* cmbProxyClientCert = nullptr;

 private:
  void HttpClientChanging(int newIndex);
};

}  // namespace halyard
