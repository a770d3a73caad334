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
  testing::internal::CaptureStderr();
  ShowMessageBox(TMsgDlgType::mtError, "No setup required");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: No setup required\n");

  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].by, "hook");
  EXPECT_EQ(shown[0].kind, TMsgDlgType::mtWarning);
  EXPECT_EQ(shown[0].text, "first");
  EXPECT_EQ(shown[1].by, "presenter");
  EXPECT_EQ(shown[1].kind, TMsgDlgType::mtInformation);
  EXPECT_EQ(shown[1].text, "second");
}

}  // namespace
}  // namespace halyard
