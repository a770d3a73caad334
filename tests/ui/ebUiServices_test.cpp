// Registration of the user-interface services: the registrar's table and the services the
// framework hands out.
#include "core/ebRegistrar.h"
#include "ui/ebUiServices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include "UiTestSupport.h"
#include "core/ebFrame.h"
#include "ui/ebDialogs.h"
#include "ui/ebHTMLHelp.h"
#include "ui/ebPopup2.h"
#include "ui/ebfilefinder.h"
#include "ui/ebresource2.h"

namespace halyard {
namespace {

TEST(UiServicesTest, RegistersEachServiceUnderItsInterfaceName) {
  TUiFramework framework;
  struct Case {
    const char* interfaceName;
    const char* className;
  };
  const Case cases[] = {{"IebPopup", "TebPopup2"},
                        {"IebResource", "TdmResource"},
                        {"IProvideHelp", "TebHTMLHelp"},
                        {"IebFileFinder", "TebFileFinder"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interfaceName);
    EXPECT_EQ(Registrar().ClassesFor(c.interfaceName, "ANY"),
              std::vector<std::string>{c.className});
    EXPECT_EQ(Registrar().ClassesFor(c.interfaceName, "RUNTIME"),
              std::vector<std::string>{c.className});
  }

  EXPECT_NE(dynamic_cast<TebPopup2*>(Framework()->Popup().get()), nullptr);
  EXPECT_NE(dynamic_cast<TebHTMLHelp*>(Framework()->Help().get()), nullptr);
  TRef<IebResource> resource = Framework()->Resource();
  EXPECT_NE(dynamic_cast<TdmResource*>(resource.get()), nullptr);
  EXPECT_EQ(Framework()->Resource(), resource);
  EXPECT_EQ(resource->MacLoadStr(137), "&OK");
  TRef<IebFileFinder> finder = Framework()->FileFinder();
  EXPECT_NE(dynamic_cast<Tebfilefinder*>(finder.get()), nullptr);
  EXPECT_EQ(finder->DialogCaption(), "Select File you wish to use");

  UnregisterUiServices();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interfaceName);
    EXPECT_TRUE(Registrar().ClassesFor(c.interfaceName, "ANY").empty());
    EXPECT_FALSE(IsCreatableClass(c.className));
  }
}

// A box asked for while a dialog is open stands over that dialog, not beside or behind it.
TEST(UiServicesTest, AMessageBoxOpensOverTheModalDialogThatAsked) {
  EnsureApplication();
  QDialog dialog;
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  QWidget* boxParent = nullptr;
  QTimer::singleShot(0, &dialog, [&] {
    QTimer::singleShot(50, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxParent = box->parentWidget();
        box->accept();
      }
      dialog.accept();
    });
    ShowModalMessageBox(TMsgDlgType::mtWarning, "You Must Select one user!");
  });
  dialog.exec();
  EXPECT_EQ(boxParent, &dialog);
}

// A box with no window of the program to open over (a second start refusing its file while
// the running copy's window is kept on top) is kept on top itself, so that it is seen; one over
// a window of the program is that window's.
TEST(UiServicesTest, AMessageBoxWithoutAWindowToOpenOverIsKeptOnTop) {
  EnsureApplication();
  for (const bool withOwner : {false, true}) {
    SCOPED_TRACE(withOwner);
    QDialog dialog;
    bool onTop = false;
    QWidget* boxParent = nullptr;
    const auto answer = [&] {
      QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
          boxParent = box->parentWidget();
          box->accept();
        }
        if (dialog.isVisible()) dialog.accept();
      });
      ShowModalMessageBox(TMsgDlgType::mtError, "Not a PDF file");
    };
    if (withOwner) {
      QTimer::singleShot(0, &dialog, answer);
      dialog.exec();
    } else {
      answer();
    }
    EXPECT_EQ(onTop, !withOwner);
    EXPECT_EQ(boxParent, withOwner ? &dialog : nullptr);
  }
}

}  // namespace
}  // namespace halyard
