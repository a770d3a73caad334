// Another program's window for the hot-key walk: a word processor's stand-in that shows the
// letter in the file named as its argument in an editor with the keyboard focus, and serves its
// own clipboard as any program does.
#include <QApplication>
#include <QFile>
#include <QTextEdit>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) return 2;
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) return 1;
  QTextEdit editor;
  editor.setWindowTitle(QStringLiteral("Letter"));
  editor.setPlainText(QString::fromUtf8(file.readAll()));
  editor.setGeometry(300, 200, 500, 300);
  editor.show();
  editor.activateWindow();
  editor.setFocus();
  return QApplication::exec();
}
