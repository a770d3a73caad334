// The page "Order Setup": the practice's defaults for pathology and radiology orders, with the
// default laboratory and radiology practice offered from the preferred order recipients.
#pragma once

#include <functional>
#include <string>

#include "collections/HDValue.h"
#include "config_ui/ClientConfigFrames.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace halyard {

class TStringList;

class TfOrderSetupClient : public TClientConfigFrame {
  Q_OBJECT

 public:
  explicit TfOrderSetupClient(QWidget* parent = nullptr);

  void Load() override;
  void Save() override;
  std::string ConfigurationName() override { return kOrderSetupCaption; }

  // Seam, main thread only: the specimen sites as "code=text" lines. Unset, HL7 table 70 of the
  // look-up service.
  static inline std::function<void(TStringList& sites)> ListSpecimenSites;

  // The code the specimen combo holds; empty for the blank item.
  std::string SpecimenSiteCode() const;
  // The HD of a combo's chosen recipient, an empty HD when none is chosen.
  TRef<IHL7HD> ChosenRecipient(QComboBox* combo) const;

  QCheckBox* cbNehtaPath = nullptr;
  QCheckBox* cbShowOrderGroupNumber = nullptr;
  QCheckBox* cbAddMyHealthRecordProvider = nullptr;
  QCheckBox* cbDefaultDoNotSendMyHR = nullptr;
  QCheckBox* cbShowOrderImageFirst = nullptr;
  QLineEdit* btnedtCompositeCode = nullptr;
  QToolButton* btnCompositeCodeBrowse = nullptr;
  QCheckBox* cbOrderPreview = nullptr;
  QCheckBox* cbOrderHubUploadOrderDefault = nullptr;
  QButtonGroup* rgOrderHubSendSMSDefault = nullptr;
  QButtonGroup* rgOrderHubSendEmailDefault = nullptr;
  QButtonGroup* rgFontSize = nullptr;
  QComboBox* cbxPathLab = nullptr;
  QComboBox* cbxRadiologist = nullptr;
  QComboBox* cbSpecimenSource = nullptr;
  QSpinBox* edOldOrders = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowRecipients(QComboBox* combo, const TRef<IHL7HD>& stored);
  TRef<IHL7HDList> FRecipients;
};

}  // namespace halyard
