// "Edit Coding Scheme Manually": the identifier type code, the source table and the assigning
// authority and facility of a provider's identifier, edited by hand.
#pragma once

#include <QDialog>
#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

class QLineEdit;

namespace halyard {

class TebButtons;
class TRzErrorHandler;
class TFrHDEdit;

inline constexpr const char* kXCNAdvancedCaption = "Edit Coding Scheme Manually";

class TfrmXCNAdvanced : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmXCNAdvanced(QWidget* parent = nullptr);
  ~TfrmXCNAdvanced() override;

  void ReadCoding(const std::string& identifierTypeCode, const std::string& sourceTable,
                  const TRef<IHL7HD>& authority, const TRef<IHL7HD>& facility);
  // Writes the edited HDs into the given objects.
  void WriteCoding(std::string& identifierTypeCode, std::string& sourceTable,
                   const TRef<IHL7HD>& authority, const TRef<IHL7HD>& facility);
  // Checks both HD frames; closes with OK only when the user may proceed.
  void OKClick();
  TRzErrorHandler* ErrorHandler() const { return FErrorHandler; }

  QLineEdit* edIdentifierTypeCode = nullptr;
  QLineEdit* edSourceTable = nullptr;
  TFrHDEdit* FHDAuthority = nullptr;
  TFrHDEdit* FHDFacility = nullptr;
  TebButtons* ebButtons1 = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TRzErrorHandler* FErrorHandler = nullptr;
};

}  // namespace halyard
