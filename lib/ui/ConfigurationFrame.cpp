#include "ui/ConfigurationFrame.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <map>
#include <memory>
#include <mutex>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebInterface.h"

namespace halyard {

namespace {

std::mutex& FramesLock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, TConfigurationFrameFactory>& Frames() {
  static std::map<std::string, TConfigurationFrameFactory> frames;
  return frames;
}

}  // namespace

TConfigurationFrame::TConfigurationFrame(QWidget* parent) : QWidget(parent) {}
TConfigurationFrame::~TConfigurationFrame() = default;

TRef<IFramework> TConfigurationFrame::FrameFramework() const {
  return FFramework ? FFramework : Framework();
}
void TConfigurationFrame::SetFrameFramework(const TRef<IFramework>& framework) {
  FFramework = framework;
}

void RegisterConfigurationFrame(const std::string& className, TConfigurationFrameFactory factory) {
  std::lock_guard<std::mutex> guard(FramesLock());
  Frames()[className] = std::move(factory);
}

TConfigurationFrame* CreateConfigurationFrame(const std::string& className, QWidget* parent) {
  TConfigurationFrameFactory factory;
  {
    std::lock_guard<std::mutex> guard(FramesLock());
    auto found = Frames().find(className);
    if (found == Frames().end()) return nullptr;
    factory = found->second;
  }
  return factory(parent);
}

TConfigEditor::TConfigEditor(TRef<IFramework> framework) : FFramework(std::move(framework)) {}
TConfigEditor::~TConfigEditor() = default;

void TConfigEditor::AddFrame(const std::string& frameClassName, const std::string& caption,
                             const TRef<IInterface>& model) {
  FItems.push_back({frameClassName, caption, model});
}

bool TConfigEditor::EditTabbed(std::optional<TPosition> position) {
  std::vector<TItem> items = std::move(FItems);
  FItems.clear();
  QDialog dialog;
  dialog.setWindowTitle("Configuration");
  auto* tabs = new QTabWidget(&dialog);
  std::vector<TConfigurationFrame*> frames;
  for (const TItem& item : items) {
    TConfigurationFrame* frame = CreateConfigurationFrame(item.ClassName, tabs);
    if (!frame) throw Exception(Format(kUnknownConfigurationFrame, {item.ClassName}));
    frame->setObjectName(QString::fromStdString(item.ClassName));
    if (FFramework) frame->SetFrameFramework(FFramework);
    frame->SetModel(item.Model);
    frame->Load();
    tabs->addTab(frame, QString::fromStdString(item.Caption));
    frames.push_back(frame);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    for (TConfigurationFrame* frame : frames) frame->Save();
    dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(tabs);
  layout->addWidget(buttons);
  if (position) dialog.move(position->Left, position->Top);
  return dialog.exec() == QDialog::Accepted;
}

void RegisterConfigEditor() {
  RegisterCreatableObject<TConfigEditor>("TConfigEditor");
  Registrar().RegisterObject("IEditConfig", "TConfigEditor", "ANY", TBaseClass::bcebObject);
}

}  // namespace halyard
