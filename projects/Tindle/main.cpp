// Tindle: the GELLO development environment as a program of its own. It opens the files named on
// its command line and honours the switch "-enable_delphi_export".
#include <QApplication>
#include <string>
#include <vector>

#include "gello/Gello_rev2a_norwReduce.h"
#include "gello_ui/RegisterGelloUI.h"
#include "gello_ui/ide/FGelloIDE.h"
#include "ui/ebApplication.h"
#include "ui/ebCrashReportUI.h"

int main(int argc, char** argv) {
  // A failure that leaves a window's action (memory that ran out) is shown in a box, as in the
  // program: none may cross Qt's frames.
  halyard::TebApplication application(argc, argv);
  halyard::InstallCrashReportWindow();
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
