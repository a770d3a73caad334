// The telecom frame: one number, either a network address (use code "NET": e-mail or X.400) in
// the e-mail group or a telephone-like number in the telephony group. Its components are an
// IHL7XTN (AsXTN), so a number is copied into and out of the frame.
#pragma once

#include <QWidget>
#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

class QGroupBox;
class QLabel;
class QLineEdit;

namespace halyard {

class TDataTypeCodeCombo;
class TRzErrorHandler;

inline constexpr const char* kEnterValidEmail = "Please enter a valid email address.";
inline constexpr const char* kNetworkUseCode = "NET";

class TFrXTNEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TFrXTNEdit(QWidget* parent = nullptr);
  ~TFrXTNEdit() override;

  TRef<IHL7XTN> AsXTN();
  void ReadFromXTN(const TRef<IHL7XTN>& xtn);
  void WriteToXTN(const TRef<IHL7XTN>& xtn);
  bool ShowTelecommunicationUseCode() const { return FShowTelecommunicationUseCode; }
  void SetShowTelecommunicationUseCode(bool value);
  // Shows the group of the use code (both, one enabled, with the use code shown).
  void UpdateLayout();
  void Validate();
  // An e-mail address that is filled but not valid is an error; telephone numbers are not
  // checked.
  void ValidateEntries(TRzErrorHandler* errorHandler);
  bool IsNetwork();
  TRzErrorHandler* ErrorHandler() const { return FErrorHandler; }
  std::string& FullNumber() { return FFullNumber; }

  QLabel* lblTelecommunicationsType = nullptr;
  TDataTypeCodeCombo* lbTelecommunicationsType = nullptr;
  QGroupBox* grpNet = nullptr;
  QLineEdit* edEmailAddress = nullptr;
  TDataTypeCodeCombo* lbEmailAddressType = nullptr;
  QLineEdit* edAnyText2 = nullptr;
  QGroupBox* grpTelephony = nullptr;
  TDataTypeCodeCombo* lbTelecommunicationsEquipmentType = nullptr;
  QLineEdit* edCountryCode = nullptr;
  QLineEdit* edAreaCode = nullptr;
  QLineEdit* edTelephoneNumber = nullptr;
  QLineEdit* edExtension = nullptr;
  QLineEdit* edAnyText = nullptr;

 private:
  TRzErrorHandler* FErrorHandler = nullptr;
  std::string FFullNumber;
  bool FShowTelecommunicationUseCode = false;
};

}  // namespace halyard
