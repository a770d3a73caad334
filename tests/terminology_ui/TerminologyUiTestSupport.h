// The world of the pick-list tests: the terminology's test framework and fake servers, the
// application object, and an empty local database folder (so searches go to the server unless a
// test builds the database).
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "XML/RegisterXML.h"
#include "terminology/RegisterTerminology.h"
#include "terminology/TerminologyTestSupport.h"
#include "terminology/ebSnomedLite.h"
#include "ui/UiTestSupport.h"

namespace halyard {

// Runs `step` on the modal dialog as soon as it is up (call it before the dialog is shown).
inline void WhenModal(std::function<void(QWidget&)> step) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [step, poll] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      step(*modal);
      *poll = nullptr;
      return;
    }
    QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(0, *poll);
}

class TTerminologyUiTest : public TTerminologyServerTest {
 protected:
  // Before the members, which may be widgets.
  TTerminologyUiTest() { EnsureApplication(); }
  void SetUp() override {
    TTerminologyServerTest::SetUp();
    RegisterXML();
    RegisterTerminology();
    Storage->Set("SNOMED", "TablePath", Folder.Path() + "/db/");
    std::filesystem::create_directories(Folder.Path() + "/db/");
  }
  void TearDown() override {
    ReleaseSnomedLiteManager();
    TTerminologyServerTest::TearDown();
  }
};

}  // namespace halyard
