// Acknowledgement subscribers: the list of HDs and one section per subscriber HD.
#include "config/AckSubscribersConfig.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {
namespace {

using AckSubscribersTest = ConfigTest;

// The store starts without a stored list or a section for this HD, so each value checked here is
// the one the getter supplies itself.
TEST_F(AckSubscribersTest, NothingStoredGivesAnEmptyListAndTheSubscriberDefaults) {
  TRef<IAckSubscribersConfig> subscribers = Config()->AckSubscribersConfig();
  TRef<IHL7HDList> list = subscribers->GetAckSubscribers();
  // A missing list ends the test here, because the next line dereferences it.
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetCount(), 0);
  TRef<IAckSubscriberConfig> subscriber =
      subscribers->GetAckSubscriberConfig(MakeRef<TDefaultHD>("NSWH", "", ""));
  EXPECT_EQ(subscriber->GetNSWHealthServiceVersion(), "1");
  EXPECT_EQ(subscriber->GetNSWHealthSourceSystem(), "Quandrel");
  EXPECT_FALSE(subscriber->GetEnabled());
}

TEST_F(AckSubscribersTest, AnyListIsStoredAsItsFieldTextAndReadAsANewList) {
  TRef<IAckSubscribersConfig> subscribers = Config()->AckSubscribersConfig();
  TRef<IHL7HDList> assembled = NewHDList();
  assembled->Add(MakeRef<TDefaultHD>("LAB", "1.2.36.1", "ISO"));
  // The caret inside this namespace is also the separator between the parts of an HD. The writer
  // has to escape it as \S\, or the text would read back as an HD with namespace A and universal
  // ID B.
  assembled->Add(MakeRef<TDefaultHD>("A^B", "", ""));
  subscribers->SetAckSubscribers(assembled);
  const std::string stored = FStore->Global()->ReadString("ACK_SUBSCRIBERS", "ACK_SUBSCRIBERS", "");
  EXPECT_EQ(stored, "LAB^1.2.36.1^ISO~A\\S\\B");
  // Parsing the stored text and formatting it again must give the same text, escape included.
  EXPECT_EQ(stored, ConfigHDListToText(ConfigTextToHDList(stored)));

  TRef<IHL7HDList> read = subscribers->GetAckSubscribers();
  ASSERT_EQ(read->GetCount(), 2);
  // The second item is the one compared, as it is the one that went through escaping and
  // unescaping.
  EXPECT_TRUE(SameHD(read->GetItem(1), assembled->GetItem(1)));
  // Deleting from the returned list must not reach the store or later reads, so the next read
  // still counts two.
  read->Delete(0);
  EXPECT_EQ(subscribers->GetAckSubscribers()->GetCount(), 2) << "a new list each read";

  subscribers->SetAckSubscribers(nullptr);
  // A null list overwrites the earlier text and leaves the key in place. Had the key been removed,
  // the read would give the default "(none)".
  EXPECT_EQ(FStore->Global()->ReadString("ACK_SUBSCRIBERS", "ACK_SUBSCRIBERS", "(none)"), "");
}

// An editable list that gives its own text (the HL7 decoders' lists are such lists).
class TTextHDList : public TebInterfacedObject, public virtual IHDEdit {
 public:
  std::int32_t GetCount() override { return FList->GetCount(); }
  TRef<IHL7HD> GetItem(std::int32_t index) override { return FList->GetItem(index); }
  std::int32_t Add(const TRef<IHL7HD>& hd) override { return FList->Add(hd); }
  void Delete(std::int32_t index) override { FList->Delete(index); }
  void Swap(std::int32_t index1, std::int32_t index2) override { FList->Swap(index1, index2); }
  void Delete_Invalid_Items() override { FList->Delete_Invalid_Items(); }
  // The text differs on purpose from what the items would give: FList stays empty in the test, and
  // the trailing ~ is kept. Storing exactly this text shows that the setter asks an editable list
  // for its text and does not build one from GetCount and GetItem.
  std::string GetasText() override { return "LAB^1.2.36.1^ISO~"; }
  void SetasText(const std::string&) override {}

 private:
  TRef<IHL7HDList> FList = NewHDList();
};

TEST_F(AckSubscribersTest, AnEditableListIsStoredAsTheTextItGives) {
  Config()->AckSubscribersConfig()->SetAckSubscribers(MakeRef<TTextHDList>());
  EXPECT_EQ(FStore->Global()->ReadString("ACK_SUBSCRIBERS", "ACK_SUBSCRIBERS", ""),
            "LAB^1.2.36.1^ISO~");
}

TEST_F(AckSubscribersTest, OddStoredTextsReadWithoutRaising) {
  TRef<IAckSubscribersConfig> subscribers = Config()->AckSubscribersConfig();
  // The samples cover a lone escape character, escapes with unfamiliar codes, separators with
  // nothing between them and an HD with more than three parts. What they parse to is left open;
  // they must just give a list without an exception.
  for (const char* stored : {"\\", "\\X\\", "^^^^^~~&&", "A^B^C^D^E", "\\Z99\\~|"}) {
    SCOPED_TRACE(stored);
    FStore->Global()->Set("ACK_SUBSCRIBERS", "ACK_SUBSCRIBERS", stored);
    TRef<IHL7HDList> list;
    // The list is declared before the macro so that it can still be checked after the guarded
    // statement.
    EXPECT_NO_THROW(list = subscribers->GetAckSubscribers());
    EXPECT_TRUE(list);
  }
}

// The first and second HDs differ in the universal ID alone, which is enough to give them separate
// sections.
TEST_F(AckSubscribersTest, EachHDHasItsOwnSection) {
  TRef<IAckSubscribersConfig> subscribers = Config()->AckSubscribersConfig();
  TRef<IAckSubscriberConfig> first =
      subscribers->GetAckSubscriberConfig(MakeRef<TDefaultHD>("LAB", "1.2.3", "ISO"));
  TRef<IAckSubscriberConfig> second =
      subscribers->GetAckSubscriberConfig(MakeRef<TDefaultHD>("LAB", "1.2.4", "ISO"));
  TRef<IAckSubscriberConfig> again =
      subscribers->GetAckSubscriberConfig(MakeRef<TDefaultHD>("LAB", "1.2.3", "ISO"));
  // The two calls return different objects, so the values seen through the other object below come
  // from the shared section, not from a shared instance.
  EXPECT_NE(first.get(), again.get());
  first->SetEnabled(true);
  first->SetOriginalMSHUsernameFilter("  smith \t");
  EXPECT_TRUE(again->GetEnabled()) << "equal HDs share a section";
  EXPECT_FALSE(second->GetEnabled());
  // The filter is trimmed when it is read. The stored text checked next keeps its blanks and its
  // tab.
  EXPECT_EQ(again->GetOriginalMSHUsernameFilter(), "smith");
  // The section name is the prefix ACK_SUBSCRIBER_HD_ followed by the HD's text, here
  // LAB^1.2.3^ISO.
  EXPECT_EQ(FStore->Global()->ReadString("ACK_SUBSCRIBER_HD_LAB^1.2.3^ISO",
                                         "OriginalMSHUsernameFilter", ""),
            "  smith \t");
}

}  // namespace
}  // namespace halyard
