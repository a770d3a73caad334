#include "config_ui/frmSingleConfigEdit.h"

#include <QVBoxLayout>

#include "config_ui/ebconf.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"

namespace halyard {

TSingleConfigEditForm::TSingleConfigEditForm(QWidget* parent)
    : TConfigEditorWindow(parent) {
  pnlFrame = new QWidget(this);
  pnlFrame->setObjectName("pnlFrame");
  auto* frameLayout = new QVBoxLayout(pnlFrame);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pnlFrame, 1);
  layout->addLayout(ButtonRow());
  setMinimumSize(350, 450);
  resize(380, 482);
}

TSingleConfigEditForm::~TSingleConfigEditForm() {
  if (FConfigItem) FConfigItem->ReleaseFrame();
}

void TSingleConfigEditForm::SetConfigItem(TConfigItem* item) {
  FConfigItem = item;
  if (item) setWindowTitle(QString::fromStdString(item->TabName()));
}

void TSingleConfigEditForm::FormShow() {
  SetShown();
  if (!FConfigItem || !UserMaySeeConfigItem(*FConfigItem, Framework())) return;
  FConfigItem->Setup(pnlFrame, ConfigController.get());
  FConfigItem->Show();
}

void TSingleConfigEditForm::SavePages(bool closing) {
  if (!FConfigItem) return;
  if (FConfigItem->FrameCreated()) FConfigItem->ConfigIntf()->BeforeLoseFocus();
  FConfigItem->SaveIfNeeded();
  if (!closing) return;
  if (TRef<IebStorage> global = Framework()->GlobalStorage()) global->UpdateFile();
}

void TSingleConfigEditForm::CancelPages() {
  if (FConfigItem) CancelItem(*FConfigItem);
}

void TSingleConfigEditForm::btnHelpClick() {
  if (!FConfigItem) return;
  try {
    TConfigWiki::launch(FConfigItem->TabName(), kConfigHelpSubFolder);
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    ReportError(error);
  }
}

}  // namespace halyard
