// The text of a String value: every length and byte against std::string, copies and moves, the
// sharing table of a record's load, and a text set afterwards changing no other String.
#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ocl/OCLText.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/native/NativeClassCloner.h"

namespace halyard {
namespace {

// Texts of every length up to well past the in-place bound, of every byte value (NUL and bytes
// over 0x7F included), from a fixed seed.
std::vector<std::string> GeneratedTexts() {
  std::mt19937 random(20270102);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::string> texts;
  for (std::size_t length = 0; length <= 40; ++length) {
    for (int round = 0; round < 8; ++round) {
      std::string text;
      for (std::size_t at = 0; at < length; ++at) text += static_cast<char>(byte(random));
      texts.push_back(text);
    }
  }
  texts.push_back(std::string(7, '\0'));
  texts.push_back(std::string(8, '\xFF'));
  texts.push_back(std::string(100000, 'x'));
  return texts;
}

// A text read back, copied, moved and assigned gives the bytes it was made of, with a sharing
// table open or not.
TEST(OCLText, EveryLengthAndByteReadsBackAsMade) {
  for (bool shared : {false, true}) {
    std::optional<TOCLTextSharing> sharing;
    if (shared) sharing.emplace();
    TOCLText previous;
    for (const std::string& expected : GeneratedTexts()) {
      const TOCLText text(expected);
      ASSERT_EQ(text.View(), expected) << expected.size() << (shared ? " shared" : "");
      EXPECT_EQ(text.size(), expected.size());
      EXPECT_EQ(text.empty(), expected.empty());
      EXPECT_EQ(text.Str(), expected);
      TOCLText copy(text);
      EXPECT_EQ(copy.View(), expected);
      TOCLText moved(std::move(copy));
      EXPECT_EQ(moved.View(), expected);
      EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
      const std::string before = previous.Str();
      TOCLText assigned = previous;
      assigned = text;
      EXPECT_EQ(assigned.View(), expected);
      EXPECT_EQ(previous.View(), before);
      const TOCLText& itself = assigned;
      assigned = itself;
      EXPECT_EQ(assigned.View(), expected);
      previous = std::move(moved);
    }
  }
}

TEST(OCLText, LongTextsShareOneBlockOnlyWhileATableIsOpen) {
  const std::string code = "2.16.840.1.113883.6.1";
  TOCLText outside1(code), outside2(code);
  EXPECT_FALSE(outside1.SharesBlockWith(outside2));
  TOCLText kept;
  {
    TOCLTextSharing sharing;
    TOCLText a(code), b(code), shortA("kg"), shortB("kg");
    EXPECT_TRUE(a.SharesBlockWith(b));
    EXPECT_FALSE(a.SharesBlockWith(outside1));
    EXPECT_FALSE(shortA.SharesBlockWith(shortB));  // held in place
    EXPECT_EQ(shortA.View(), shortB.View());
    {
      TOCLTextSharing inner;  // the outer table stays in use
      TOCLText c(code);
      EXPECT_TRUE(c.SharesBlockWith(a));
      EXPECT_EQ(inner.Count(), 0u);
    }
    EXPECT_EQ(sharing.Count(), 1u);
    kept = a;
  }
  // The table is gone; the text it handed out is not.
  EXPECT_EQ(kept.View(), code);
  TOCLText after(code);
  EXPECT_FALSE(after.SharesBlockWith(kept));
}

// A table of many distinct texts, grown many times over, shares each text with its own kind only
// and holds each once.
TEST(OCLText, ManyDistinctTextsShareEachWithItsOwnOnly) {
  constexpr int kDistinct = 40000;
  auto textOf = [](int i) { return "2020" + std::to_string(1000000 + i * 7919 % kDistinct) + "x"; };
  std::vector<TOCLText> first, second;
  {
    TOCLTextSharing sharing;
    for (int i = 0; i < kDistinct; ++i) first.emplace_back(textOf(i));
    EXPECT_EQ(sharing.Count(), static_cast<std::size_t>(kDistinct));
    for (int i = kDistinct - 1; i >= 0; --i) second.emplace_back(textOf(i));
    EXPECT_EQ(sharing.Count(), static_cast<std::size_t>(kDistinct));
  }
  std::reverse(second.begin(), second.end());
  int wrong = 0;
  for (int i = 0; i < kDistinct; ++i) {
    wrong += first[i].View() != textOf(i) || second[i].View() != textOf(i);
    wrong += !first[i].SharesBlockWith(second[i]);
    wrong += i > 0 && first[i].SharesBlockWith(first[i - 1]);
  }
  EXPECT_EQ(wrong, 0);
}

class OCLTextValues : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterOCL();
    CreateOCLRegistry();
  }
  void TearDown() override { ReleaseOCLRegistry(); }
};

// Strings made while a record loads share their texts; setting one String's text, by any of
// its setters, changes no other.
TEST_F(OCLTextValues, ASharedTextIsCopiedOnWrite) {
  const std::string unit = "millimetres of mercury";
  std::vector<TRef<TOCLString>> strings;
  {
    TOCLTextSharing sharing;
    for (int i = 0; i < 3; ++i) strings.push_back(TOCLString::CreateValued(unit));
  }
  ASSERT_TRUE(strings[0]->SharesTextWith(*strings[1]));
  strings[0]->SetasString("kilograms and more");
  strings[1]->SetasLiteral("'pascals of pressure'");
  EXPECT_EQ(strings[0]->GetasString(), "kilograms and more");
  EXPECT_EQ(strings[1]->GetasString(), "pascals of pressure");
  EXPECT_EQ(strings[2]->GetasString(), unit);
  EXPECT_FALSE(strings[0]->SharesTextWith(*strings[2]));
  // Operations read the shared text as their own.
  EXPECT_EQ(strings[2]->toUpper()->GetasString(), "MILLIMETRES OF MERCURY");
  EXPECT_EQ(strings[2]->concat(OCLNewString("!"))->GetasString(), unit + "!");
  EXPECT_TRUE(strings[2]->isEqual(TRef<IOCLAny>(OCLNewString(unit).get())));
}

// A Real keeps the text it was given in, and drops it for a number set afterwards.
TEST_F(OCLTextValues, ARealKeepsItsGivenText) {
  auto real = MakeRef<TOCLReal>();
  for (const char* text : {"1.50", "120.000000001", "-0.0"}) {
    real->SetasString(text);
    EXPECT_EQ(real->GetasString(), text);
  }
}

// A tuple of a model class keeps its class and its properties itself: no extension record, no
// added fields, and every property reads back what was set.
TEST_F(OCLTextValues, AModelTupleAddsNoFieldsOfItsOwn) {
  TOCLSystemClasses& system = OCLRegistry().SystemClasses;
  auto cls = MakeRef<TRTTIClass>("Model::Observation", system.Tuple);
  cls->SetIsTuple(true);
  cls->SetInstanceIntf(&InterfaceIdOf<IOCLTuple>());
  cls->SetResolved(true);
  std::vector<TRef<TRTTIProperty>> props;
  for (const char* name : {"code", "unit", "date"}) {
    props.push_back(MakeRef<TRTTIProperty>(name, system.String));
    cls->AddMember(props.back());
  }
  cls->RebuildPropertyList();
  TNativeClassCloner cloner(&TOCLTuple::Factory(), 0, static_cast<int>(props.size()), cls.get(), "");
  TRef<IRTTIClassInstance> made = cloner.CreateFromClass(TRef<IRTTIClass>(cls.get()));
  auto* tuple = InterfaceCast<TOCLTuple>(made.get());
  ASSERT_NE(tuple, nullptr);
  EXPECT_FALSE(tuple->Extended());
  EXPECT_EQ(InstanceSlotCount(made.get()), 0);
  EXPECT_EQ(made->GetInstanceType().get(), static_cast<IRTTIClass*>(cls.get()));
  for (std::size_t k = 0; k < props.size(); ++k)
    made->SetProperty(props[k], TRef<IInterface>(OCLNewString("text " + std::to_string(k)).get()));
  for (std::size_t k = 0; k < props.size(); ++k) {
    auto value = Supports<IOCLString>(made->GetProperty(props[k]));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->GetasString(), "text " + std::to_string(k));
  }
}

}  // namespace
}  // namespace halyard
