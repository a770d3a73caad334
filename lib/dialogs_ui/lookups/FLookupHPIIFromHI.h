// "Lookup HPI-I From HI Service": a provider's HPI-I asked of the HI service through the
// messaging server (SPQ Z21 "HI_SERVICE"), by AHPRA registration number or known HPI-I, or by
// name, date of birth, sex and address; the outcome as an icon and a message, the HPI-I found
// handed back to the caller.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/DateUtils.h"
#include "dialogs_ui/lookups/ThreadedExchange.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace halyard {

class TebButtons;
class THL7SPRCreate;
class TRzErrorHandler;

inline constexpr const char* kLookupHPIICaption = "Lookup HPI-I From HI Service";
inline constexpr const char* kUnableToLookupHPII = "Unable to Lookup HPI-I From HI Service";
inline constexpr const char* kOptionalSuffix = " (Optional)";
inline constexpr const char* kInvalidHPIIEntered =
    "Invalid Individual Health Care Provider Identifier (HPI-I)";
inline constexpr const char* kAHPRAOrHPIIRequired =
    "Either AHPRA Registration Number or HPI-I Required";
inline constexpr const char* kSuburbRequired = "Suburb is required for demographic lookup";
inline constexpr const char* kStateRequired = "State is required for demographic lookup";
inline constexpr const char* kPostcodeRequired = "Postcode is required for demographic lookup";
inline constexpr const char* kFamilyNameTooLong = "Family name cannot be longer than 40 characters";
inline constexpr const char* kFamilyNameBlank = "Family name cannot be blank";
inline constexpr const char* kGivenNameTooLong = "Given name cannot be longer than 40 characters";
inline constexpr const char* kDOBRequired = "Date of birth must be entered for demographic search";
inline constexpr const char* kSexRequired = "Sex must be selected for demographic search";
inline constexpr const char* kHPIIRetired =
    "This HPI-I has been marked as \"retired\" in the HI service";
inline constexpr const char* kHPIIDeactivated =
    "This HPI-I has been marked as \"deactivated\" in the HI service";
inline constexpr const char* kHPIIResolved =
    "HPI-I \"%s\" has been been \"resolved\" to \"%s\". Please requery using the resolved HPI-I "
    "to validate it against the provider's demographic details.";
inline constexpr const char* kHPIISuccess = "Success.";

class IPostCode;

// Runs `call` on the postcode service under its lock; false, without calling, when there is no
// service. The service is the framework's unless one is set here (tests; null restores it).
void SetFormsPostCodeService(TRef<IPostCode> service);
bool WithPostCodeService(const std::function<void(IPostCode& service)>& call);
// The cities of `country` the postcode service matches to `typed`, sorted and offered in the pick
// list `caption`: the chosen one, or "" when none was chosen.
std::string PickMatchingCity(const std::string& country, const std::string& typed,
                             const std::string& caption);

// The street types of the by-address page: display name and abbreviation, in offered order.
const std::vector<std::pair<const char*, const char*>>& HPIIStreetTypes();

class TfrmLookupHPIIFromHI : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmLookupHPIIFromHI(QWidget* parent = nullptr);
  ~TfrmLookupHPIIFromHI() override;

  bool Execute();
  // " " hides the icon; "E" error, "W" warning, anything else information.
  void SetStatus(char type, const std::string& message);

  TDateTime DateOfBirth() const;
  // Taken only from 130 years before today to a year after it; otherwise ignored.
  void SetDateOfBirth(TDateTime value);
  std::string FamilyName() const;
  void SetFamilyName(const std::string& value);
  std::string GivenName() const;
  void SetGivenName(const std::string& value);
  std::string StreetNo() const;
  void SetStreetNo(const std::string& value);
  std::string StreetName() const;
  void SetStreetName(const std::string& value);
  std::string Sex() const;
  void SetSex(const std::string& value);
  std::string State() const;
  void SetState(const std::string& value);
  std::string PostCode() const;
  void SetPostCode(const std::string& value);
  std::string City() const;
  void SetCity(const std::string& value);
  // The result when there is one, else the HPI-I to look up.
  std::string HPII() const;
  void SetHPII(const std::string& value);
  const std::string& QuandrelID() const { return FQuandrelID; }
  void SetQuandrelID(const std::string& value) { FQuandrelID = value; }
  std::string UnstructuredAddress() const { return {}; }
  // "[unit/]number name type": fills street number, name and type; a text without a known
  // street type changes nothing.
  void SetUnstructuredAddress(const std::string& value);

  // OK with a result, otherwise the look-up.
  void acOKExecute();
  void acOKUpdate();
  void pcLookupTypeChange();
  void edCityButtonClick();
  // Builds the request from the fields (false, with the entries in the handler, when one is
  // missing or wrong); `request` then holds the SPQ to send.
  bool BuildLookupRequest(THL7SPRCreate& request);
  void LookupHPII();
  // The checked reply of a look-up into the status and the HPI-I fields.
  void ReadLookupReply(THL7SPRCreate& reply);
  // The same from a reply's text; a failing reply shows its message.
  void ProcessReplyText(const std::string& reply);

  QTabWidget* pcLookupType = nullptr;
  QWidget* tsLookupByID = nullptr;
  QWidget* tsLookupByAddress = nullptr;
  QLineEdit* edAHPRARegisterNo = nullptr;
  QLineEdit* edHPIILookup = nullptr;
  QLineEdit* edStreetNo = nullptr;
  QLineEdit* edStreetName = nullptr;
  QComboBox* edStreetType = nullptr;
  QLineEdit* edCity = nullptr;
  QToolButton* btnCity = nullptr;
  QComboBox* edState = nullptr;
  QLineEdit* edPostCode = nullptr;
  QLineEdit* edFamilyName = nullptr;
  QLineEdit* edGivenName = nullptr;
  QLabel* lblDateOfBirth = nullptr;
  QCheckBox* cbDateOfBirth = nullptr;
  QDateEdit* edDateOfBirth = nullptr;
  QLabel* lblSex = nullptr;
  QComboBox* edSex = nullptr;
  QLineEdit* edHPIIResult = nullptr;
  QLabel* imgIcon = nullptr;
  QLabel* pnlMessage = nullptr;
  QAction* acOK = nullptr;
  TebButtons* ebButtons1 = nullptr;
  TRzErrorHandler* RzErrorHandler = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void EditChange();
  std::string FQuandrelID;
  TThreadedExchange FExchange;
};

}  // namespace halyard
