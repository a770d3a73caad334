// The error handler and its dialog: classification, the proceed decision, the dialog's buttons
// and keys, and logging the list.
#include "ui/ClientErrHnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include "UiTestSupport.h"
#include "ui/ClientErrDlg.h"

namespace halyard {
namespace {

// Each test fills a TebErrorHandler through Add and then asks CanProceed, which hands a filled
// TFrmErrorDlg to the function set with SetDialogRunner. The runner inspects the dialog and
// returns a modal result. That result decides the answer of CanProceed and can be read afterwards
// through UserResponse. One test sets no runner, so the dialog really runs modally. The
// application is made in SetUp, before any test builds a widget.
class ErrorHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
};

// The event is delivered before sendEvent returns, so the dialog's result can be read straight
// afterwards. It may live on the stack because sendEvent, unlike postEvent, takes no ownership. It
// goes to the given widget whatever holds the focus.
void SendKey(QWidget& widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
}

TEST_F(ErrorHandlerTest, SummarisesErrorsAndWarnings) {
  struct Case {
    std::vector<TErrorType> kinds;
    TValidationErrors expected;
  };
  // An empty list counts as warnings only. An etNormal entry adds nothing to the outcome: beside
  // etOther the result is veErrorsOnly, not veErrorsAndWarnings, which needs a real etWarning next
  // to an error.
  const Case cases[] = {
      {{}, veWarningsOnly},
      {{etNormal, etNormal}, veWarningsOnly},
      {{etWarning}, veWarningsOnly},
      {{etValidation}, veErrorsOnly},
      {{etOther, etNormal}, veErrorsOnly},
      {{etWarning, etValidation}, veErrorsAndWarnings},
      {{etCritical, etSystem, etWarning}, veErrorsAndWarnings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.kinds));
    TebErrorHandler handler;
    for (TErrorType kind : c.kinds) handler.Add("problem", kind);
    EXPECT_EQ(handler.GetTypeOfErrors(), c.expected);
  }
}

// How the user answers the dialog in a case.
enum class TAnswer { ClickOkButton, ClickCancelButton, PressEscape, PressF6, PressReturn };

TEST_F(ErrorHandlerTest, WarningsCanBePassedButErrorsStop) {
  struct Case {
    const char* name;
    std::vector<TErrorType> kinds;
    TAnswer answer;
    // False as soon as one entry is an error. The dialog then offers a single way out, and that is
    // its Cancel button carrying the caption "OK".
    bool okButtonVisible;
    const char* visibleCaptions;  // the captions of the visible buttons
    bool canProceed;
    // 20 is the answer for proceeding, 2 for cancelling, and 1 for leaving a dialog that lists an
    // error. Escape therefore gives 2 on a warning but 1 on an error.
    int userResponse;
  };
  const Case cases[] = {
      {"warning, Proceed", {etWarning}, TAnswer::ClickOkButton, true, "Proceed,Cancel", true, 20},
      {"warning, Cancel",
       {etWarning},
       TAnswer::ClickCancelButton,
       true,
       "Proceed,Cancel",
       false,
       2},
      {"warning, Escape", {etWarning}, TAnswer::PressEscape, true, "Proceed,Cancel", false, 2},
      {"warning, F6", {etWarning}, TAnswer::PressF6, true, "Proceed,Cancel", true, 20},
      {"normal only, Proceed",
       {etNormal},
       TAnswer::ClickOkButton,
       true,
       "Proceed,Cancel",
       true,
       20},
      {"warning and error",
       {etWarning, etValidation},
       TAnswer::ClickCancelButton,
       false,
       "OK",
       false,
       1},
      {"error, F6 does nothing, Escape", {etCritical}, TAnswer::PressF6, false, "OK", false, 1},
      {"system error, Escape", {etSystem}, TAnswer::PressEscape, false, "OK", false, 1},
      // Return, the keyboard in the list as the dialog opens, takes the default button: the
      // one that stands in the OK place.
      {"warning, Return", {etWarning}, TAnswer::PressReturn, true, "Proceed,Cancel", true, 20},
      {"error, Return", {etValidation}, TAnswer::PressReturn, false, "OK", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries pile up in a handler, so each case needs its own; a leftover error would hide the
    // Proceed button in the next one.
    TebErrorHandler handler;
    for (TErrorType kind : c.kinds) handler.Add("problem", kind);
    // The expectations on the dialog sit inside the runner, so they would be skipped without a
    // sound if CanProceed never called it. This flag, tested after the call, rules that out.
    bool shown = false;
    handler.SetDialogRunner([&](TFrmErrorDlg& dialog) {
      shown = true;
      // The dialog has not been shown at this point, so isVisible() would be false for both
      // buttons. isVisibleTo() tells whether a button would appear once the dialog does.
      EXPECT_EQ(dialog.OkButton()->isVisibleTo(&dialog), c.okButtonVisible);
      std::string captions;
      // The OK button comes first, which fixes the order of the joined text: "Proceed", then
      // ",Cancel". With an error the first is hidden and "OK" stands alone.
      for (QPushButton* button : {dialog.OkButton(), dialog.CancelButton()})
        if (button->isVisibleTo(&dialog))
          captions += (captions.empty() ? "" : ",") + button->text().toStdString();
      EXPECT_EQ(captions, c.visibleCaptions);
      switch (c.answer) {
        case TAnswer::ClickOkButton:
          dialog.OkButton()->click();
          break;
        case TAnswer::ClickCancelButton:
          // In the "warning and error" case this is the button captioned "OK", hence the response
          // 1 and not 2.
          dialog.CancelButton()->click();
          break;
        case TAnswer::PressEscape:
          SendKey(dialog, Qt::Key_Escape);
          break;
        case TAnswer::PressF6:
          SendKey(dialog, Qt::Key_F6);
          // With errors F6 is refused; the only way out is the OK button.
          if (!dialog.actProceed()->isEnabled()) SendKey(dialog, Qt::Key_Escape);
          break;
        case TAnswer::PressReturn:
          // Return is sent to the list, not to the dialog, so the key has to travel up from the
          // child. The dialog must be visible first, because QDialog clicks its default button on
          // Return only when that button is visible.
          dialog.show();
          SendKey(*dialog.findChild<QListWidget*>(QStringLiteral("LstErrors")), Qt::Key_Return);
          break;
      }
      // No exec() has run here: the click or key has already stored the result, and returning it
      // plays the part of the modal loop.
      return dialog.result();
    });
    EXPECT_EQ(handler.CanProceed(), c.canProceed);
    EXPECT_TRUE(shown);
    EXPECT_EQ(handler.UserResponse(), c.userResponse);
  }
}

TEST_F(ErrorHandlerTest, NothingCollectedOrInactiveProceedsWithoutADialog) {
  TMessageBoxCapture boxes;
  TebErrorHandler handler;
  // Returning mrCancel makes a wrongly opened dialog fail twice, once here and once in the
  // EXPECT_TRUE around CanProceed.
  handler.SetDialogRunner([](TFrmErrorDlg&) -> int {
    ADD_FAILURE() << "no dialog expected";
    return mrCancel;
  });
  EXPECT_TRUE(handler.CanProceed());

  handler.Add("bad value", etValidation);
  // The entry added before is kept but no longer stops the user. Adding while inactive is ignored,
  // so the count below stays at 1.
  handler.SetActive(false);
  EXPECT_TRUE(handler.CanProceed());
  handler.Add("dropped while inactive", etCritical);
  EXPECT_EQ(handler.ErrorCount(), 1);
  EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ErrorHandlerTest, DisplayingAnEmptyListSaysSoAndKeepsTheLastResponse) {
  TMessageBoxCapture boxes;
  TebErrorHandler handler;
  handler.Add("check", etWarning);
  handler.SetDialogRunner([](TFrmErrorDlg&) { return mrCancel; });
  EXPECT_FALSE(handler.CanProceed());
  EXPECT_EQ(handler.UserResponse(), mrCancel);

  // Clear also resets the stored response, from mrCancel back to mrProceed. Displaying the empty
  // list then returns mrCancel yet leaves that stored response alone, so the two values differ
  // here.
  handler.Clear();
  EXPECT_EQ(handler.UserResponse(), mrProceed);
  EXPECT_EQ(handler.DisplayErrorList(), mrCancel);
  EXPECT_EQ(handler.UserResponse(), mrProceed);
  // Asserted rather than expected, because the next lines index the first box.
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].first, TMsgDlgType::mtInformation);
  EXPECT_EQ(boxes.Shown()[0].second, "No errors to display.");
}

TEST_F(ErrorHandlerTest, DialogListsEntriesInOrderWithTheHandlersTexts) {
  TebErrorHandler handler;
  handler.AddFmt("Field %s must be below %d", {std::string("Age"), 150}, etValidation);
  handler.Add("Check the date", etWarning);
  handler.SetOKCaption("Fine");
  handler.SetCancelCaption("Back");
  handler.SetProceedCaption("Go on");
  handler.SetDialogRunner([](TFrmErrorDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Validation Error");
    EXPECT_EQ(dialog.font().family().toStdString(), "Tahoma");
    EXPECT_EQ(dialog.NumberOfErrors(), 2);
    EXPECT_EQ(dialog.LstErrors()->item(0)->text().toStdString(), "Field Age must be below 150");
    EXPECT_EQ(dialog.ErrorTypeAt(0), etValidation);
    EXPECT_EQ(dialog.ErrorTypeAt(1), etWarning);
    // With an error listed, the Cancel button takes the text of SetOKCaption. The actions keep
    // their own captions all the same, as the next two lines show.
    EXPECT_EQ(dialog.CancelButton()->text().toStdString(), "Fine");
    EXPECT_EQ(dialog.actProceed()->text().toStdString(), "Go on");
    EXPECT_EQ(dialog.actCancel()->text().toStdString(), "Back");
    return mrOk;
  });
  EXPECT_FALSE(handler.CanProceed());

  // Clear removes the entries only: "Go on" and "Back" set above are still in use for the second
  // dialog, now on the two buttons because only a warning is left.
  handler.Clear();
  handler.Add("Only a warning", etWarning);
  handler.SetCaption("Check the referral");
  handler.SetDialogRunner([](TFrmErrorDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Check the referral");
    EXPECT_EQ(dialog.OkButton()->text().toStdString(), "Go on");
    EXPECT_EQ(dialog.CancelButton()->text().toStdString(), "Back");
    return mrProceed;
  });
  EXPECT_TRUE(handler.CanProceed());
}

TEST_F(ErrorHandlerTest, TakesTheFontOfTheFormItSitsOn) {
  QWidget form;
  QFont formFont("Courier", 13);
  // Set before the handler is built on the form; a change of font after that is not covered.
  form.setFont(formFont);
  TebErrorHandler onForm(&form);
  EXPECT_EQ(onForm.Font().family(), formFont.family());
  EXPECT_EQ(onForm.Font().pointSize(), 13);

  TebErrorHandler alone;
  EXPECT_EQ(alone.Font().family().toStdString(), "Tahoma");
  EXPECT_EQ(alone.Font().pointSize(), 8);
}

TEST_F(ErrorHandlerTest, RealDialogRunsModallyOffscreen) {
  TebErrorHandler handler;
  handler.Add("Referral date is in the future", etWarning);
  bool answered = false;
  // Must be arranged before CanProceed, which does not return until the modal dialog has been
  // answered.
  AnswerNextModal([&answered](QWidget& dialog) {
    auto* errorDialog = qobject_cast<TFrmErrorDlg*>(&dialog);
    ASSERT_NE(errorDialog, nullptr);
    EXPECT_TRUE(errorDialog->isVisible());
    answered = true;
    errorDialog->OkButton()->click();
  });
  EXPECT_TRUE(handler.CanProceed());
  EXPECT_TRUE(answered);
  EXPECT_EQ(handler.UserResponse(), mrProceed);
}

TEST_F(ErrorHandlerTest, PicturesAndWrappedItemHeights) {
  struct Case {
    TErrorType kind;
    int picture;
  };
  // The picture does not separate errors from harmless entries: etValidation and etOther share
  // number 0 with etNormal.
  const Case cases[] = {{etNormal, 0},   {etWarning, 1}, {etValidation, 0},
                        {etCritical, 2}, {etSystem, 3},  {etOther, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(ErrorPictureIndex(c.kind), c.picture);
  }

  TFrmErrorDlg dialog;
  dialog.resize(300, 300);
  std::string longText;
  // 120 words of five characters each, tab included, make 600 characters, far too many for one
  // line in a dialog 300 wide.
  for (int word = 0; word < 120; ++word) longText += "word\t";
  dialog.AddError("Short", etWarning);
  dialog.AddError(longText, etValidation);
  dialog.show();
  // Lets the pending layout work run, since the item rectangles read below depend on the final
  // width of the list.
  QCoreApplication::processEvents();
  QListWidget* list = dialog.LstErrors();
  const int shortHeight = list->visualItemRect(list->item(0)).height();
  const int longHeight = list->visualItemRect(list->item(1)).height();
  EXPECT_GE(shortHeight, 32 + 8);
  EXPECT_GT(longHeight, shortHeight);

  // The wider list needs fewer lines for the same text, so a height worked out once and kept would
  // fail here.
  dialog.resize(700, 300);
  QCoreApplication::processEvents();
  EXPECT_LT(list->visualItemRect(list->item(1)).height(), longHeight);
}

TEST_F(ErrorHandlerTest, LogsEachEntryWithItsKind) {
  TUiFramework framework;
  TebErrorHandler handler;
  // Logging an empty list still writes one line, at info level, which is why three calls are
  // expected for two entries.
  handler.LogErrorList();
  handler.Add("Disk full", etCritical);
  handler.Add("Check the date", etWarning);
  handler.LogErrorList();
  const std::vector<TLoggedCall> calls = framework.Log().Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].Level, llInfo);
  EXPECT_EQ(calls[0].Message, "No errors to display.");
  EXPECT_EQ(calls[0].Value, "");
  EXPECT_EQ(calls[1].Level, llError);
  EXPECT_EQ(calls[1].Message, "ErrorHandler - etCritical");
  EXPECT_EQ(calls[1].Value, "Disk full");
  EXPECT_EQ(calls[2].Message, "ErrorHandler - etWarning");

  struct Case {
    // An int, so that numbers outside the enumeration can be tried. 6 and -1 fall back to "Other",
    // which is distinct from "etOther", the name of the real kind.
    int kind;
    const char* name;
  };
  const Case names[] = {{etNormal, "Normal"},
                        {etWarning, "etWarning"},
                        {etValidation, "etValidation"},
                        {etCritical, "etCritical"},
                        {etSystem, "etSystem"},
                        {etOther, "etOther"},
                        {6, "Other"},
                        {-1, "Other"}};
  for (const Case& c : names) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(ErrorKindLogName(c.kind), c.name);
  }
}

}  // namespace
}  // namespace halyard
