// The driver's licence frame: licence number, issuing state and expiration date.
#pragma once

#include <QWidget>
#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

class QComboBox;

namespace halyard {

class THL7DateEdit;
class THL7Edit;
class TRzErrorHandler;

inline constexpr const char* kExpirationDateInvalid = "Expiration date invalid.";

class TFrDLNEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TFrDLNEdit(QWidget* parent = nullptr);

  std::string LicenseNumber() const;
  void SetLicenseNumber(const std::string& value);
  std::string IssuingState() const;
  void SetIssuingState(const std::string& value);
  std::string ExpirationDate() const;
  // A value that is not an HL7 TS shows "Expiration date invalid." and leaves the date as it
  // was.
  void SetExpirationDate(const std::string& value);
  void ReadFromDLN(const TRef<IHL7DLN>& dln);
  void WriteToDLN(const TRef<IHL7DLN>& dln);
  TRef<IHL7DLN> asDLN() const;
  // Reads the date; a failure goes into the handler, or passes on without one.
  void Validate(TRzErrorHandler* errorHandler);

  THL7Edit* LicenseNumberEdit = nullptr;
  QComboBox* IssuingStateEdit = nullptr;
  THL7DateEdit* ExpirationDateEdit = nullptr;
};

}  // namespace halyard
