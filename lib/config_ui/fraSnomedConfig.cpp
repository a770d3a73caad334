/*
 * Shows two SNOMED CT look-up settings as check boxes and carries them to and from the SNOMED
 * configuration. Load copies the stored values into the boxes, a toggle marks the page as edited,
 * and Save writes both values back when that mark is set.
 */
#include "config_ui/fraSnomedConfig.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "config/PatientMatchingConfig.h"

namespace halyard {

TfraSnomedConfig::TfraSnomedConfig(QWidget* parent) : TClientConfigFrame(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral(" SNOMED CT look-ups "), this);
  group->setObjectName(QStringLiteral("gbSnomed"));
  auto* inner = new QVBoxLayout(group);
  // The hints name the settings as the settings file and the README write them, so that the
  // editor's search finds the page by them.
  cbxServerHasSnomedLite =
      new QCheckBox(QStringLiteral("The messaging server has SNOMED &Lite"), group);
  cbxServerHasSnomedLite->setObjectName(QStringLiteral("cbxServerHasSnomedLite"));
  cbxServerHasSnomedLite->setToolTip(
      QStringLiteral("SERVER_SNOMEDLITE (section SNOMED): look terms up in the server's "
                     "SNOMED Lite"));
  cbxUseEmbeddedCodes =
      new QCheckBox(QStringLiteral("Use the &embedded SNOMED CT subset"), group);
  cbxUseEmbeddedCodes->setObjectName(QStringLiteral("cbxUseEmbeddedCodes"));
  cbxUseEmbeddedCodes->setToolTip(
      QStringLiteral("USE_EMBEDDED (section SNOMED): findings and procedures from the subset "
                     "the program carries, when it has rows"));
  inner->addWidget(cbxServerHasSnomedLite);
  inner->addWidget(cbxUseEmbeddedCodes);
  layout->addWidget(group);
  layout->addStretch(1);
  for (QCheckBox* box : {cbxServerHasSnomedLite, cbxUseEmbeddedCodes})
    connect(box, &QCheckBox::toggled, this, [this] { SetEdited(true); });
}

void TfraSnomedConfig::Load() {
  const TRef<ISnomedConfig> snomed = Config()->SnomedConfig();
  cbxServerHasSnomedLite->setChecked(snomed->GetServerHasSnomedLite());
  cbxUseEmbeddedCodes->setChecked(snomed->GetUseEmbeddedCodes());
  // setChecked raises toggled when it changes a box, so this has to come last: a stored true
  // loaded into a box that was off marks the page as edited, although the user touched nothing.
  SetEdited(false);
}

void TfraSnomedConfig::Save() {
  if (!Edited()) return;
  const TRef<ISnomedConfig> snomed = Config()->SnomedConfig();
  snomed->SetServerHasSnomedLite(cbxServerHasSnomedLite->isChecked());
  snomed->SetUseEmbeddedCodes(cbxUseEmbeddedCodes->isChecked());
  // Reached only when both setters have returned, so a failed write keeps the page edited and the
  // next Save writes again.
  SetEdited(false);
}

}  // namespace halyard
