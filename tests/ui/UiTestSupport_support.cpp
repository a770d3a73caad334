// Shared pieces of the user-interface tests.
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "core/Exception.h"
#include "core/ebRegistrar.h"
#include "ebobj/RegisterEbobj.h"
#include "ebobj/ebClientFramework.h"
#include "platform/TempFiles.h"
#include "store/RegisterStore.h"
#include "store/ebIniStore.h"
#include "support/ScopedFolder.h"
#include "ui/RegisterUI.h"
#include "ui/ebApplication.h"
#include "ui/ebCrashReportUI.h"
#include "ui/ebUiServices.h"
#include "util/ebCmdLine.h"

namespace halyard {

namespace fs = std::filesystem;

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

bool EnsureApplicationOnScreen(QSize size) {
  return EnsureApplicationOnScreens({QRect(QPoint(0, 0), size)});
}

bool EnsureApplicationOnScreens(const std::vector<QRect>& screens) {
  if (!QCoreApplication::instance()) {
    // The offscreen platform's screens and window frames come from a file of its own, in a
    // folder of this process's, removed as it ends.
    std::string name = "halyard-screen";
    std::string list;
    for (const QRect& screen : screens) {
      name += "-" + std::to_string(screen.width()) + "x" + std::to_string(screen.height());
      list += std::string(list.empty() ? "" : ", ") + "{\"name\": \"Office " +
              std::to_string(&screen - screens.data() + 1) + "\", \"x\": " +
              std::to_string(screen.x()) + ", \"y\": " + std::to_string(screen.y()) +
              ", \"width\": " + std::to_string(screen.width()) + ", \"height\": " +
              std::to_string(screen.height()) +
              ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}";
    }
    const fs::path config = fs::path(MakeProcessFolder("halyard-screen")) /
                            (name + "-" + std::to_string(::getpid()) + ".json");
    std::ofstream(config) << "{\"windowFrameMargins\": true, \"screens\": [" << list << "]}";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") +
                                   QByteArray::fromStdString(config.string()));
  }
  EnsureApplication();
  const QList<QScreen*> shown = QGuiApplication::screens();
  if (shown.size() != static_cast<qsizetype>(screens.size())) return false;
  for (std::size_t at = 0; at < screens.size(); ++at) {
    bool found = false;
    for (const QScreen* screen : shown) found = found || screen->geometry() == screens[at];
    if (!found) return false;
  }
  return QGuiApplication::primaryScreen()->geometry() == screens.front();
}

std::string ButtonOutsideScreen(const QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return "no screen";
  const QRect area = screen->availableGeometry();
  if (!area.contains(window.frameGeometry()))
    return "the window's frame " + std::to_string(window.frameGeometry().width()) + "x" +
           std::to_string(window.frameGeometry().height());
  // A button in a scrolling area is reached by scrolling; the window's own must show.
  const auto scrolls = [&window](const QWidget* widget) {
    for (const QWidget* at = widget->parentWidget(); at && at != &window; at = at->parentWidget())
      if (qobject_cast<const QScrollArea*>(at)) return true;
    return false;
  };
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || scrolls(button)) continue;
    const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
    if (!area.contains(shown)) return button->text().toStdString();
  }
  return {};
}

std::string ShownOutsideScreen(QWidget& window) {
  window.show();
  if (!PumpUntil([&window] { return window.isVisible() && window.windowHandle() &&
                                    window.windowHandle()->isExposed(); },
                 5000))
    return "not shown";
  std::string outside = ButtonOutsideScreen(window);
  int buttons = 0;
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
    buttons += button->isVisible();
  window.close();
  if (outside.empty() && buttons == 0) outside = "no button shows";
  return outside;
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  // As QTest::qWait does it, without the test library some of the test programs do not link.
  while (!done() && clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(10);
  }
  return done();
}

bool SaveScreenArea(const QRect& area, const std::string& path) {
  const QRect grown = area.adjusted(-6, -6, 6, 6);
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen && screen->grabWindow(0, grown.x(), grown.y(), grown.width(), grown.height())
                       .save(QString::fromStdString(path));
}

void EnsureApplication() {
  static QCoreApplication* made = nullptr;
  QCoreApplication* current = QCoreApplication::instance();
  // An application object made over this one, or gone with it, leaves the thread's timers with an
  // event dispatcher that still fires them after their objects are deleted: a later test crashes.
  if (made && current != made)
    ADD_FAILURE() << "an earlier test made an application object of its own beside the shared one";
  if (current) return;
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  // Kept for the life of the process: tests share it and Qt expects one per process. As in the
  // program, an exception escaping an event handler is reported and shown, not the end.
  made = new TebApplication(argc, argv);
  InstallCrashReportWindow();
}

// The log passes formatted calls at llError and above; it keeps every plain call whatever its
// level.
TUiFramework::TUiFramework(const std::function<void()>& beforeStart)
    : FRoot(MakeTestFolder("fw")), FLog(MakeRef<TLinesLog>(llError)) {
  EnsureApplication();
  setenv("XDG_DATA_HOME", (FRoot / "data").c_str(), 1);
  SetCmdLineParams(std::vector<std::string>{});
  RegisterStore();
  TLinesLog* log = FLog.get();
  RegisterCreatableClass("TLinesLog",
                         [log] { return TRef<IInterface>(static_cast<IInterface*>(log)); });
  Registrar().RegisterObject("IebLog", "TLinesLog", "ANY", TBaseClass::bcebObject);
  RegisterEbobj();
  RegisterUI();
  if (beforeStart) beforeStart();
  StartFramework();
  FLog->Clear();
}

TUiFramework::~TUiFramework() {
  if (!IsFrameworkStopped()) StopFramework();
  FinalizeFramework();
  // The framework keeps the temporary-files base while it lives: still assigned, something holds
  // the framework. Taken back here, so that only the test that left it fails.
  try {
    UnregisterTempBaseDirectoryFunction();
    ADD_FAILURE() << "the framework outlived its stop: something still holds it";
  } catch (const Exception&) {
  }
  std::error_code ignored;
  fs::remove_all(FRoot, ignored);
}

TMessageBoxCapture::TMessageBoxCapture() {
  SetMessageBoxHook(
      [this](TMsgDlgType kind, const std::string& text) { FShown.emplace_back(kind, text); });
}

TMessageBoxCapture::~TMessageBoxCapture() {
  SetMessageBoxHook(nullptr);
}

void AnswerNextModal(std::function<void(QWidget& dialog)> answer) {
  auto* timer = new QTimer;
  auto rounds = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, rounds, answer = std::move(answer)] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      answer(*dialog);
    } else if (++*rounds > 500) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no modal dialog opened";
    }
  });
  timer->start(10);
}

}  // namespace halyard
