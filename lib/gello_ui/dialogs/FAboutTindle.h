// The development environment's About box: the version (a link to the program's folder), the
// description, and the support addresses of the installation, each line shown only when set.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLabel;

namespace halyard {

inline constexpr const char* kAboutTindleDesignCaption = "About Quandrel";
inline constexpr const char* kAboutTindleDescription = "Quandrel Gello IDE (Tindle)";
inline constexpr const char* kAboutTindleVersionLabel = "Version  ";
inline constexpr const char* kAboutTindleRemoteAssistance = "Remote Assistance";
// Where the installation keeps the support addresses (machine-wide key store).
inline constexpr const char* kAboutTindleContactsKey = "SOFTWARE\\Tindle\\About";
inline constexpr const char* kAboutTindleWebsiteValue = "Website";
inline constexpr const char* kAboutTindleEmailValue = "SupportEmail";
inline constexpr const char* kAboutTindleTelephoneValue = "SupportTelephone";

// The support addresses of the installation; empty by default.
struct TAboutTindleContacts {
  std::string Website;
  std::string EmailSupport;
  std::string Telephone;
  static TAboutTindleContacts FromInstallation();
};

// "About[" + title + "]" when the build has no description of its own.
std::string AboutTindleCaption(const std::string& buildDescription, const std::string& applicationTitle);
// Whether the box opens the address: web and mail links only.
bool AboutTindleOpensAddress(const std::string& address);
// A mail link for an address given without its scheme.
std::string AboutTindleMailLink(const std::string& address);

class TfrmAboutTindle : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAboutTindle(const TAboutTindleContacts& contacts = TAboutTindleContacts::FromInstallation(),
                           QWidget* parent = nullptr);

  // Links open through these; tests record instead. An address that is not a web or mail link is
  // never handed on.
  std::function<void(const std::string& address)> OpenAddress;
  std::function<void(const std::string& folder)> OpenFolder;
  std::function<void()> StartRemoteAssistance;

  QLabel* lblApplicationDescription = nullptr;
  QLabel* linkVersion = nullptr;
  QLabel* linkWebsite = nullptr;
  QLabel* linkEmailSupport = nullptr;
  QLabel* lblTelephone = nullptr;
  QLabel* linkRemoteAssistance = nullptr;

 private:
  void FormCreate();
  void OpenLink(const std::string& address);
  TAboutTindleContacts FContacts;
};

// Creates the About box, shows it modally and frees it.
void ShowAboutTindle(QWidget* parent = nullptr);

}  // namespace halyard
