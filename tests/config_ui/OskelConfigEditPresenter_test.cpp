// The main editor's decisions without its window: which entries a search lists and when the
// list is filled again, the frame after each text, the prompt on focus changes and the hidden
// words.
#include "config_ui/OskelConfigEditPresenter.h"

#include <gtest/gtest.h>

#include "ConfigTestPages.h"

namespace halyard {
namespace {

using F = TConfigSearchFrame;

// Registers "Proxy" before "logging", yet the presenter sorts by caption without regard to case,
// so entry 0 is "logging" and entry 1 is "Proxy". The empty filter in the constructor lists both
// pages, which is the state the first search step starts from.
class OskelConfigEditPresenterTest : public ::testing::Test, public TConfigEditorFixture {
 protected:
  OskelConfigEditPresenterTest() {
    FList->AddEditor("TTestProxyPage", "Proxy", nullptr);
    FList->AddEditor("TTestLoggingPage", "logging", nullptr);
    FPresenter.Fill(FList.get(), Framework());
    std::vector<int> rows;
    FPresenter.Filter("", rows);
  }
  TRef<TConfigItemList> FList = MakeRef<TConfigItemList>();
  TOskelConfigEditPresenter FPresenter;
};

TEST_F(OskelConfigEditPresenterTest, TheListIsFilledAgainOnlyWhenWhatItShowsChanges) {
  // Entries: 0 "logging", 1 "Proxy".
  struct TStep {
    const char* Text;
    bool Refill;
    std::vector<int> Rows;  // when filled again
    F Frame;
  } steps[] = {
      {"p", false, {}, F::sfShort},           // every page is listed already
      {"", false, {}, F::sfStandard},
      {"proxy", true, {1}, F::sfStandard},
      {"pr", true, {0, 1}, F::sfShort},
      {"prx", true, {0, 1}, F::sfNoMatch},    // found nothing: every page
      {"pr", false, {}, F::sfShort},
      {" trace ", true, {0}, F::sfStandard},
      {kSearchPrompt, true, {0, 1}, F::sfStandard},
      {"  ", false, {}, F::sfStandard},
  };
  // One presenter runs through all the steps, so the expected refill depends on the step before:
  // "pr" fills the list after "proxy" had narrowed it, but not after "prx", which had already
  // listed both pages.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Text);
    std::vector<int> rows;
    EXPECT_EQ(FPresenter.SearchChanged(step.Text, rows), step.Refill);
    if (step.Refill) {
      EXPECT_EQ(rows, step.Rows);
    }
    EXPECT_EQ(FPresenter.Frame(), step.Frame);
  }
}

TEST_F(OskelConfigEditPresenterTest, ThePromptAndTheHiddenWords) {
  // An empty optional means the text stays as it is, which differs from an empty string that
  // clears the box.
  EXPECT_EQ(TOskelConfigEditPresenter::TextOnEnter(kSearchPrompt), std::string());
  EXPECT_EQ(TOskelConfigEditPresenter::TextOnEnter("proxy"), std::nullopt);
  EXPECT_EQ(TOskelConfigEditPresenter::TextOnExit(" "), std::string(kSearchPrompt));
  EXPECT_EQ(TOskelConfigEditPresenter::TextOnExit("proxy"), std::nullopt);
  struct TCase {
    const char* Text;
    TConfigHiddenWord Word;
  } cases[] = {
      {"pivotlistwalkerhelm", TConfigHiddenWord::hwIndexDump},
      {"quokka", TConfigHiddenWord::hwMode},
      {" quokka", TConfigHiddenWord::hwNone},
      {"QUOKKA", TConfigHiddenWord::hwNone},
  };
  // The words must match exactly: a leading space or capitals give hwNone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TOskelConfigEditPresenter::HiddenWord(c.Text), c.Word);
  }
}

TEST_F(OskelConfigEditPresenterTest, TheShownEntry) {
  EXPECT_EQ(FPresenter.LastIndex(), -1);
  EXPECT_EQ(FPresenter.LastItem(), nullptr);
  FPresenter.SetLastIndex(1);
  ASSERT_TRUE(FPresenter.LastItem());
  // Index 1 counts the sorted entries; in the item list itself "Proxy" was added first.
  EXPECT_EQ(FPresenter.LastItem()->TabName(), "Proxy");
  FPresenter.Fill(FList.get(), Framework());
  EXPECT_EQ(FPresenter.LastIndex(), -1) << "a new fill shows no page";
}

}  // namespace
}  // namespace halyard
