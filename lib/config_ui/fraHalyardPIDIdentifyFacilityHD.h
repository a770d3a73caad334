// The page "Practice Identifier": the hierarchic designator (HD) naming the sending practice in
// the patient records the client sends, checked before it is saved.
#pragma once

#include <string>

#include "config_ui/ClientConfigFrames.h"

class QLineEdit;

namespace halyard {

class TRzErrorHandler;

inline constexpr const char* kFacilityNamespaceRequired = "You must define a Facility Namespace ID";
inline constexpr const char* kFacilityUniversalIDPair =
    "You must define both universal ID Type and Universal ID or neither for Facility";

class THalyardSendingPIDIdentifier : public TClientConfigFrame {
  Q_OBJECT

 public:
  explicit THalyardSendingPIDIdentifier(QWidget* parent = nullptr);

  void Load() override;
  // Validates first: a refused save raises EAbort and writes nothing.
  void Save() override;
  std::string ConfigurationName() override { return kPracticeIdentifierCaption; }
  // Returns when the save may go on; otherwise raises EAbort (the user saw the errors).
  void Validate();

  QLineEdit* edNamespaceID = nullptr;
  QLineEdit* edUniversalID = nullptr;
  QLineEdit* edUniversalIDType = nullptr;
  TRzErrorHandler* RzErrorHandler = nullptr;
};

}  // namespace halyard
