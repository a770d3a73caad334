// The pass-phrase dialog as the PKI's prompt: answered on the main thread, cancelled, and asked
// from a worker thread, whose request the main thread's event loop shows.
#include "PKI_ui/PKIDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <thread>

#include "../ui/UiTestSupport.h"
#include "PKI_ui/PGPPasswordDlg.h"
#include "core/Exception.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

class PKIDialogsTest : public ::testing::Test {
 protected:
  PKIDialogsTest() {
    EnsureApplication();
    RegisterPKIDialogs();
  }
  ~PKIDialogsTest() override { SetPassPhrasePrompt(nullptr); }

  // Answers the next pass-phrase dialog with `typed` (OK) or cancels it (null), noting the key
  // name it showed and whether it ran on the main thread.
  void Answer(const char* typed) {
    AnswerNextModal([this, typed](QWidget& widget) {
      auto& dialog = dynamic_cast<TPGPPasswordDlg&>(widget);
      ShownFor = dialog.KeyLabel()->text().toStdString();
      OnMainThread = QThread::currentThread() == qApp->thread();
      if (typed == nullptr) {
        dialog.reject();
        return;
      }
      dialog.Edit()->setText(typed);
      dialog.Buttons()->button(QDialogButtonBox::Ok)->click();
    });
  }

  std::string ShownFor;
  bool OnMainThread = false;
};

TEST_F(PKIDialogsTest, TheInstalledPromptShowsTheDialog) {
  Answer(" s3cret ");
  EXPECT_EQ(PromptForPassPhrase("Practice key"), "s3cret");
  EXPECT_EQ(ShownFor, "Practice key");

  Answer(nullptr);
  ExpectRaises<EAbort>([] { PromptForPassPhrase("Practice key"); }, "User cancelled");
}

TEST_F(PKIDialogsTest, AWorkerThreadGetsTheDialogShownOnTheMainThread) {
  struct Case {
    const char* Typed;
    std::string Expected;  // "!" : cancelled
  } cases[] = {{"from the worker", "from the worker"}, {nullptr, "!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    Answer(c.Typed);
    std::atomic<bool> done{false};
    std::string answer;
    std::thread worker([&] {
      try {
        answer = PromptForPassPhrase("Token PIN");
      } catch (const EAbort&) {
        answer = "!";
      }
      done = true;
    });
    EXPECT_TRUE(WaitUntil(
        [&] {
          QApplication::processEvents(QEventLoop::AllEvents, 20);
          return done.load();
        },
        TestTimeouts::Long()));
    worker.join();
    EXPECT_EQ(answer, c.Expected);
    EXPECT_EQ(ShownFor, "Token PIN");
    EXPECT_TRUE(OnMainThread);
  }
}

}  // namespace
}  // namespace halyard
