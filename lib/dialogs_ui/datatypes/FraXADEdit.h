// The address frame: one extended address in seven controls, tidied through the address fixer
// whenever a field is left, with postcode, state and city completed by the postcode service in
// the background, a city pick list and the address checks.
#pragma once

#include <QWidget>
#include <string>

#include "core/ebInterface.h"
#include "core/ebPostCodeIntf.h"
#include "hl7/HL7DataTypesGen.h"

class QComboBox;
class QLineEdit;

namespace halyard {

class THL7ButtonEdit;
class TDataTypeCodeCombo;
class TRzErrorHandler;

inline constexpr const char* kAddressIsBlank = "The address is blank";
inline constexpr const char* kShouldProvideStreet = "Should provide a street address";
inline constexpr const char* kNoCitySpecified = "No City specified";
inline constexpr const char* kNoStateSpecified = "No State specified";
inline constexpr const char* kNoPostcodeSpecified = "No Postcode Specified";
inline constexpr const char* kNeedAddressType = "Need to specify address type";
inline constexpr const char* kChooseCity = "Choose city";

// The address components the frame shows, as plain text (safe to hand between threads).
struct TXADParts {
  std::string Street, OtherDesignation, City, State, PostCode, Country, AddressType;
};

class TfrXADEdit : public QWidget {
  Q_OBJECT
 public:
  // The editing defaults' country, "AUS" without them.
  static std::string DefaultCountry();
  explicit TfrXADEdit(QWidget* parent = nullptr);
  ~TfrXADEdit() override;

  // Shows the address; an address with nothing but country and type filled shows the
  // configured default country instead of its own. The address itself is not changed.
  void ReadFromXAD(const TRef<IHL7XAD>& xad);
  void WriteToXAD(const TRef<IHL7XAD>& xad);
  // Tidies the shown address at once and asks the postcode service for what is missing; its
  // answer fills only the fields the user has not changed since.
  void FixAddress();
  bool IsBlankAddress();
  // The checks into the frame's error handler; raises the silent abort unless the user may go
  // on.
  void Validate();
  // Empties everything but the country.
  void Clear();

  bool Edited() const { return FEdited; }
  void SetEdited(bool value) { FEdited = value; }
  TRzErrorHandler* ErrorHandler() const { return FErrorHandler; }
  // The service the frame asks; the framework's when none is set.
  void SetPostCodeService(const TRef<IPostCode>& service) { FPostCode = service; }

  // Leaving the city: tidy, then refill the state and postcode drop-downs for the city.
  void CityExit();
  // The search button: the cities matching the typed text in the pick list.
  void SearchCity();

  QLineEdit* edStreet = nullptr;
  QLineEdit* edOtherDesignation = nullptr;
  THL7ButtonEdit* edCity = nullptr;
  QComboBox* cbxState = nullptr;
  QComboBox* cbxPostcode = nullptr;
  TDataTypeCodeCombo* cbxCountry = nullptr;
  TDataTypeCodeCombo* cbxAddressType = nullptr;

 private:
  TXADParts Shown();
  void Show(const TXADParts& parts);
  TRef<IPostCode> PostCodeService();

  TRzErrorHandler* FErrorHandler = nullptr;
  TRef<IPostCode> FPostCode;
  bool FEdited = false;
};

}  // namespace halyard
