// A program that makes its main window anew, for the walks' own check that a remade window fails
// a walk: F5 destroys the shown window and shows another of the same title in its place, as a
// program that rebuilds a window on a flag change does.
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>

#include <memory>

namespace {

std::unique_ptr<QLineEdit> MakeWindow();

void Remake(std::unique_ptr<QLineEdit>& window) {
  const QRect place = window->geometry();
  window = MakeWindow();
  window->setGeometry(place);
  window->show();
  window->activateWindow();
}

std::unique_ptr<QLineEdit>* Shown = nullptr;

std::unique_ptr<QLineEdit> MakeWindow() {
  auto window = std::make_unique<QLineEdit>();
  window->setWindowTitle(QStringLiteral("Remade window"));
  auto* remake = new QShortcut(QKeySequence(Qt::Key_F5), window.get());
  QObject::connect(remake, &QShortcut::activated, [] {
    // Once the shortcut's own handling has returned: the window goes with it.
    QTimer::singleShot(0, [] { Remake(*Shown); });
  });
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::unique_ptr<QLineEdit> window = MakeWindow();
  Shown = &window;
  window->setGeometry(300, 200, 500, 300);
  window->show();
  window->activateWindow();
  window->setFocus();
  return QApplication::exec();
}
