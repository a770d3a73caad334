/*
 * Checks who gets to show a message box or answer an input question: an installed hook first, then
 * a presenter, and for message boxes stderr when neither is set. The tests install lambdas that
 * log into a local vector, then remove them one at a time with nullptr so that the next call falls
 * one step further. The lambdas capture locals by reference and stay installed between calls, so a
 * test has to clear those it set before it ends.
 */
#include "core/UserMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halyard {
namespace {

struct TShownMessage {
  std::string by;
  TMsgDlgType kind;
  std::string text;
};

// The hook wins over the presenter; without either the text still reaches the user on stderr.
TEST(UserMessages, HookThenPresenterThenStderr) {
  std::vector<TShownMessage> shown;
  SetMessageBoxPresenter([&](TMsgDlgType kind, const std::string& text) {
    shown.push_back({"presenter", kind, text});
  });
  SetMessageBoxHook([&](TMsgDlgType kind, const std::string& text) {
    shown.push_back({"hook", kind, text});
  });
  ShowMessageBox(TMsgDlgType::mtWarning, "first");
  SetMessageBoxHook(nullptr);
  ShowMessageBox(TMsgDlgType::mtInformation, "second");
  SetMessageBoxPresenter(nullptr);
  // Capture starts once both receivers are gone, so it holds this one message. With no caption,
  // the kind supplies the prefix: mtError gives "Error: ".
  testing::internal::CaptureStderr();
  ShowMessageBox(TMsgDlgType::mtError, "No setup required");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: No setup required\n");

  // Stops here on a wrong size, before the indexing below; two entries also show that the third
  // call reached neither lambda.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].by, "hook");
  EXPECT_EQ(shown[0].kind, TMsgDlgType::mtWarning);
  EXPECT_EQ(shown[0].text, "first");
  EXPECT_EQ(shown[1].by, "presenter");
  EXPECT_EQ(shown[1].kind, TMsgDlgType::mtInformation);
  EXPECT_EQ(shown[1].text, "second");
}

// A captioned box: the hook still sees the text; then the captioned presenter, then the plain
// one, then stderr with the caption.
TEST(UserMessages, ACaptionedBoxTakesTheSameRoadWithItsCaption) {
  std::vector<std::string> shown;
  SetMessageBoxPresenter(
      [&](TMsgDlgType, const std::string& text) { shown.push_back("plain " + text); });
  SetCaptionedMessageBoxPresenter(
      [&](TMsgDlgType, const std::string& caption, const std::string& text) {
        shown.push_back(caption + " " + text);
      });
  SetMessageBoxHook([&](TMsgDlgType, const std::string& text) { shown.push_back("hook " + text); });
  ShowMessageBox(TMsgDlgType::mtError, "SendKeys", "one");
  SetMessageBoxHook(nullptr);
  ShowMessageBox(TMsgDlgType::mtError, "SendKeys", "two");
  SetCaptionedMessageBoxPresenter(nullptr);
  // The plain presenter has no caption parameter, so "SendKeys" is dropped and the log gets "plain
  // three".
  ShowMessageBox(TMsgDlgType::mtError, "SendKeys", "three");
  SetMessageBoxPresenter(nullptr);
  testing::internal::CaptureStderr();
  ShowMessageBox(TMsgDlgType::mtError, "SendKeys", "No Close");
  // The caption takes the place of the "Error" prefix, even though the kind is mtError.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "SendKeys: No Close\n");
  EXPECT_EQ(shown, (std::vector<std::string>{"hook one", "SendKeys two", "plain three"}));
}

// The question takes the same road; a cancelled or unanswerable question leaves the text as it was.
TEST(UserMessages, InputQueryAsksTheHookThenThePresenterAndKeepsTheTextOnCancel) {
  std::vector<std::string> asked;
  SetInputQueryPresenter(
      [&](const std::string& title, const std::string& prompt, std::string& text) {
        asked.push_back("presenter " + title + "|" + prompt + "|" + text);
        text = "from presenter";
        return true;
      });
  SetInputQueryHook([&](const std::string& title, const std::string&, std::string& text) {
    asked.push_back("hook " + title + "|" + text);
    // The hook writes and then refuses, so its edit must not reach the caller's variable; the
    // presenter is later handed "start", not "half typed".
    text = "half typed";
    return false;
  });
  std::string text = "start";
  EXPECT_FALSE(InputQuery("Title", "Prompt:", text));
  EXPECT_EQ(text, "start");
  SetInputQueryHook(nullptr);
  EXPECT_TRUE(InputQuery("Title", "Prompt:", text));
  EXPECT_EQ(text, "from presenter");
  SetInputQueryPresenter(nullptr);
  EXPECT_FALSE(InputQuery("Title", "Prompt:", text));
  EXPECT_EQ(text, "from presenter");
  EXPECT_EQ(asked, (std::vector<std::string>{"hook Title|start", "presenter Title|Prompt:|start"}));
}

}  // namespace
}  // namespace halyard
