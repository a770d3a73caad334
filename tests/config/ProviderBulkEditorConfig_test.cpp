// The provider bulk editor's column layout.
#include "config/ProviderBulkEditorConfig.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "core/Exception.h"
#include "core/StringList.h"

namespace halyard {
namespace {

constexpr const char* kSection = "PROVIDER_BULK_EDITOR_CONFIG";

class BulkEditorTest : public ConfigTest {
 protected:
  TRef<IProviderBulkEditorConfig> Editor() { return Config()->GetProviderBulkEditorConfig(); }
  std::string Hidden() { return FStore->Global()->ReadString(kSection, "HiddenColumns", "(none)"); }
};

TEST_F(BulkEditorTest, ClearingColumnWidthsLeavesTheOtherSettings) {
  TRef<IProviderBulkEditorConfig> editor = Editor();
  EXPECT_EQ(editor->GetColumnWidth("Surname"), 100);
  editor->SetColumnWidth("Surname", 180);
  editor->SetColumnWidth("Provider No", 90);
  editor->SetUndoLimit(5);
  editor->SetProfile("nz");
  editor->SetColumnVisibility("Fax", false);
  FStore->Global()->Set(kSection, "columnwidth_lower", "7");
  EXPECT_EQ(editor->GetColumnWidth("Surname"), 180);
  EXPECT_TRUE(FStore->Global()->ValueExists(kSection, "ColumnWidth_Provider No"));
  editor->ClearColumnWidths();
  EXPECT_EQ(editor->GetColumnWidth("Surname"), 100);
  EXPECT_EQ(editor->GetColumnWidth("Provider No"), 100);
  EXPECT_EQ(FStore->Global()->Values(), (std::map<std::string, std::string>{
                                            {std::string(kSection) + "/HiddenColumns", "fax"},
                                            {std::string(kSection) + "/Profile", "nz"},
                                            {std::string(kSection) + "/UndoLimit", "5"},
                                            {std::string(kSection) + "/columnwidth_lower", "7"}}))
      << "only keys beginning with ColumnWidth_ in that case go";
}

TEST_F(BulkEditorTest, HiddenColumnsAreLowerCaseCommaText) {
  TRef<IProviderBulkEditorConfig> editor = Editor();
  editor->SetColumnVisibility("Provider Number", false);
  editor->SetColumnVisibility("HPI-I", false);
  EXPECT_EQ(Hidden(), "\"provider number\",hpi-i");
  for (const char* spelling : {"HPI-I", "hpi-i", "Hpi-I"})
    EXPECT_FALSE(editor->GetColumnVisibility(spelling));
  EXPECT_TRUE(editor->GetColumnVisibility("Surname"));

  FStore->Global()->Set(kSection, "HiddenColumns", "SURNAME, \"Given Name\"");
  TStringList list;
  list.Add("stale");
  editor->RetrieveHiddenColumns(&list);
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()),
            (std::vector<std::string>{"surname", "given name"}));

  // Showing a visible column, or hiding a hidden one, leaves the hand-written text as it is.
  editor->SetColumnVisibility("Phone", true);
  editor->SetColumnVisibility("Surname", false);
  EXPECT_EQ(Hidden(), "SURNAME, \"Given Name\"");
  editor->SetColumnVisibility("GIVEN NAME", true);
  EXPECT_EQ(Hidden(), "surname");

  TStringList saved;
  saved.Add("Mixed Case");
  saved.Add("X");
  editor->SaveHiddenColumns(&saved);
  EXPECT_EQ(Hidden(), "\"mixed case\",x");
  editor->ClearHiddenColumns();
  EXPECT_FALSE(FStore->Global()->ValueExists(kSection, "HiddenColumns"));
}

TEST_F(BulkEditorTest, NullListsFailTheirAssertionWithoutTouchingTheStore) {
  FStore->Global()->Set(kSection, "HiddenColumns", "a");
  EXPECT_THROW(Editor()->RetrieveHiddenColumns(nullptr), EAssertionFailed);
  EXPECT_THROW(Editor()->SaveHiddenColumns(nullptr), EAssertionFailed);
  EXPECT_EQ(Hidden(), "a");
}

TEST_F(BulkEditorTest, TwoWritersHidingDifferentColumnsKeepBoth) {
  // Reads of the list are slow: two writers that do not wait for each other lose entries.
  constexpr int kPerWriter = 25;
  TRef<IProviderBulkEditorConfig> editor = Editor();
  RunTwoSlowWriters(kSection, kPerWriter, [&](const std::string& prefix, int index) {
    editor->SetColumnVisibility(prefix + std::to_string(index), false);
  });
  TStringList hidden;
  Editor()->RetrieveHiddenColumns(&hidden);
  EXPECT_EQ(hidden.Count(), 2 * kPerWriter);
}

}  // namespace
}  // namespace halyard
