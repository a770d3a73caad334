// Tindle: the GELLO development environment as a program of its own. It opens the files named on
// its command line and honours the switch "-enable_delphi_export".
#include <QApplication>
#include <string>
#include <vector>

#include "gello/Gello_rev2a_norwReduce.h"
#include "gello_ui/RegisterGelloUI.h"
#include "gello_ui/ide/FGelloIDE.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Tindle");
  halyard::RegisterGello();
  halyard::RegisterGelloUI();
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  int result = 0;
  {
    halyard::TGELLO_IDE ide;
    ide.show();
    ide.OpenCommandLine(arguments);
    result = QApplication::exec();
  }
  halyard::UnregisterGelloUI();
  return result;
}
