// Two small configuration pages for the editor's tests, over a running test framework whose
// global, user and shared stores are in memory: each page records what the editor asks of it,
// and the proxy page writes two settings when saved (and can fail half-way).
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "config_ui/RegisterConfigUI.h"
#include "config_ui/ebconf.h"
#include "core/Exception.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "ui/ConfigurationFrame.h"
#include "ui/UiTestSupport.h"

namespace halyard {

// What the pages were asked, in order: "<class>.<operation>".
inline std::vector<std::string>& PageCalls() {
  static std::vector<std::string> calls;
  return calls;
}

// A shared store in memory.
class TFakeSharedStorage : public TFakeStorage, public virtual IebSharedStorage {
 public:
  void ReadSubSections(const std::string&, TStringList&) override {}
};

class TRecordedPage : public TConfigurationFrame, public IConfigAfterApply {
 public:
  using TConfigurationFrame::TConfigurationFrame;
  // Raise from BeforeLoseFocus or, after the first write, from Save.
  static inline bool RefuseFocusLoss = false;
  static inline bool FailSaveHalfWay = false;
  // Called by the proxy page's save after its first write.
  static inline std::function<void()> MidSave;

  virtual std::string PageClass() const = 0;
  void Load() override {
    Note("Load");
    SetEdited(false);
  }
  void Save() override { Note("Save"); }
  void Cancel() override { Note("Cancel"); }
  void Help() override { Note("Help"); }
  void BeforeSetFocus() override {
    Note("BeforeSetFocus");
    TConfigurationFrame::BeforeSetFocus();
  }
  void BeforeLoseFocus() override {
    Note("BeforeLoseFocus");
    if (RefuseFocusLoss) throw Exception("page is not finished");
  }
  void AfterApply() override { Note("AfterApply"); }

 protected:
  void Note(const char* what) { PageCalls().push_back(PageClass() + "." + what); }
};

// "Proxy": a label, a check box and an edit whose tool tip carries words of its own.
class TTestProxyPage : public TRecordedPage {
 public:
  explicit TTestProxyPage(QWidget* parent = nullptr) : TRecordedPage(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel("Proxy server address:", this);
    label->setObjectName("lblProxy");
    edtProxy = new QLineEdit(this);
    edtProxy->setObjectName("edtProxy");
    edtProxy->setToolTip("Host name or numeric address");
    cbxUseProxy = new QCheckBox("Use a proxy server", this);
    cbxUseProxy->setObjectName("cbxUseProxy");
    layout->addWidget(label);
    layout->addWidget(edtProxy);
    layout->addWidget(cbxUseProxy);
    layout->addStretch(1);
    connect(edtProxy, &QLineEdit::textEdited, this, [this] { SetEdited(true); });
    connect(cbxUseProxy, &QCheckBox::toggled, this, [this] { SetEdited(true); });
  }
  std::string PageClass() const override { return "TTestProxyPage"; }
  void Load() override {
    TRef<IebStorage> global = FrameFramework()->GlobalStorage();
    edtProxy->setText(QString::fromStdString(global->ReadString("PROXY", "HOST", "")));
    cbxUseProxy->setChecked(global->ReadBool("PROXY", "USE", false));
    TRecordedPage::Load();
  }
  void Save() override {
    Note("Save");
    if (!Edited()) return;
    TRef<IebStorage> global = FrameFramework()->GlobalStorage();
    global->WriteString("PROXY", "HOST", edtProxy->text().toStdString());
    if (MidSave) MidSave();
    FrameFramework()->UserStorage()->WriteString("PROXY USER", "NAME", "jo");
    if (FailSaveHalfWay) throw Exception("proxy port is not a number");
    global->WriteBool("PROXY", "USE", cbxUseProxy->isChecked());
    SetEdited(false);
  }

  QLineEdit* edtProxy = nullptr;
  QCheckBox* cbxUseProxy = nullptr;
};

// "Logging": a label whose caption splits into pieces, a radio group, and a tree view (a class
// the search does not index) with a label placed on it.
class TTestLoggingPage : public TRecordedPage {
 public:
  explicit TTestLoggingPage(QWidget* parent = nullptr) : TRecordedPage(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel("Log file &path:", this);
    label->setObjectName("lblLogFile");
    auto* group = new QGroupBox("Trace level", this);
    group->setObjectName("rgTrace");
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(new QRadioButton("Errors only", group));
    groupLayout->addWidget(new QRadioButton("Everything", group));
    auto* tree = new QTreeWidget(this);
    tree->setObjectName("tvSources");
    tree->setHeaderLabel("Message sources");
    auto* onTree = new QLabel("Password hint", tree);
    onTree->setObjectName("lblOnTree");
    layout->addWidget(label);
    layout->addWidget(group);
    layout->addWidget(tree, 1);
  }
  std::string PageClass() const override { return "TTestLoggingPage"; }
};

// A registered class that makes a widget without the page protocol.
class TPlainWidget : public QWidget {
 public:
  using QWidget::QWidget;
};

inline void RegisterTestPages() {
  RegisterConfigurationFrame(
      "TTestProxyPage", [](QWidget* parent) { return new TTestProxyPage(parent); }, "Proxy");
  RegisterConfigurationFrame(
      "TTestLoggingPage", [](QWidget* parent) { return new TTestLoggingPage(parent); },
      "Log & Trace (new)");
  RegisterConfigurationFrame("TPlainWidget",
                             [](QWidget* parent) { return new TPlainWidget(parent); });
}

// A running test framework with stores in memory (or the given global store and storage sync),
// the editor registered and the test pages.
class TConfigEditorFixture {
 public:
  explicit TConfigEditorFixture(TRef<IebStorage> global = nullptr, TRef<ISync> sync = nullptr) {
    EnsureApplication();
    TTestServices services;
    services.GlobalStorage = global ? global : TRef<IebStorage>(Global);
    services.StorageSync = sync;
    services.UserStorage = User;
    services.SharedStorage = Shared;
    StartTestFramework(services);
    RegisterConfigUI();
    RegisterTestPages();
    PageCalls().clear();
    TRecordedPage::RefuseFocusLoss = false;
    TRecordedPage::FailSaveHalfWay = false;
    TRecordedPage::MidSave = nullptr;
    TConfigWiki::SetOpener([this](const std::string& address) { Opened.push_back(address); });
  }
  ~TConfigEditorFixture() {
    TConfigWiki::SetOpener(nullptr);
    UnregisterConfigUI();
    StopTestFramework();
  }

  TRef<TFakeStorage> Global = MakeRef<TFakeStorage>();
  TRef<TFakeStorage> User = MakeRef<TFakeStorage>();
  TRef<TFakeSharedStorage> Shared = MakeRef<TFakeSharedStorage>();
  std::vector<std::string> Opened;
};

}  // namespace halyard
