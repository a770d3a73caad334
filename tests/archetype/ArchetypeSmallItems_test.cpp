/*
 * Exercises three small parts of an archetype on their own, without a form or a rule: the list of
 * ordinal choices, the coded value and the quantity with its units. The ordinal list is written
 * through two helpers that give it an empty node or object to fill, and is read back from
 * hand-written XML and JSON, including input with missing or malformed members. The coded value is
 * passed through its HL7 and JSON forms, and the quantity is drawn as a mind map and then edited
 * through its child operations.
 */
#include "archetype/ArchetypeSmallItems.h"

#include <gtest/gtest.h>

#include "ConstraintTestSupport.h"
#include "archetype/ConstraintsMedia.h"
#include "archetype/ConstraintsNumeric.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {
namespace {

// The list adds its choices to a node made by the caller, so the outer element name seen in the
// results comes from here.
std::string ListXML(const TOrdinalList& list) {
  TXMLNode node("ordinal");
  list.SaveToXML(&node);
  return node.WriteToString();
}

std::string ListJSON(const TOrdinalList& list) {
  TRef<IJSONObject> object = MakeRef<TJSONObject>();
  list.SaveToJSON(object);
  return TRef<IJSONValue>(object)->GetcompactText();
}

TEST(OrdinalList, EmptyListsWriteEmptyChoices) {
  TOrdinalList list;
  EXPECT_EQ(ListXML(list), "<ordinal><ordinalChoices /></ordinal>");
  EXPECT_EQ(ListJSON(list), "{\"ordinalChoices\":[]}");
}

TEST(OrdinalList, ReadingAppendsAndDefaultsTheValue) {
  RegisterArchetype();
  TXMLDoc doc;
  // The first item's value is no number and reads as 0; the second is trimmed to 2. The element
  // called "other" is read like the one called "item", so the name does not matter.
  doc.ReadFromString("<ordinal><ordinalChoices><item code=\"A\" namespace=\"local\" "
                     "ordinalChoice=\"x\"/><other code=\"B\" ordinalChoice=\" 2 \"/>"
                     "</ordinalChoices></ordinal>");
  TOrdinalList list;
  list.LoadFromXML(doc.Root());
  // The second read adds to the first: twice two items make four.
  list.LoadFromXML(doc.Root());
  ASSERT_EQ(list.count(), 4);
  EXPECT_EQ(list.GetOrdinalItem(0).Value, 0);
  EXPECT_EQ(list.GetOrdinalItem(1).Code, "B");
  EXPECT_EQ(list.GetOrdinalItem(1).NameSpace, "");
  EXPECT_EQ(list.GetOrdinalItem(1).Value, 2);

  list.Exchange(0, 1);
  EXPECT_EQ(list.GetOrdinalItem(0).Code, "B");
  // The list was A, B, A, B; the exchange made it B, A, A, B, and this leaves A, A, B. Index 3 is
  // then one past the end.
  list.Delete(0);
  EXPECT_EQ(list.count(), 3);
  EXPECT_THROW(list.GetOrdinalItem(3), EListError);
  EXPECT_THROW(list.Exchange(0, -1), EListError);

  TOrdinalList copy;
  copy.Add().Code = "gone";
  copy.Assign(list);
  EXPECT_EQ(ListXML(copy), ListXML(list));
  // Assign copied the items, so changing one in the copy leaves the source as it was.
  copy.GetOrdinalItem(0).Code = "changed";
  EXPECT_EQ(list.GetOrdinalItem(0).Code, "A");
}

TEST(OrdinalList, JSONItemsMissingAMemberAreNotKept) {
  struct Case {
    const char* json;
    const char* member;
  } cases[] = {
      {"{\"ordinalChoices\":[{\"code\":\"A\",\"namespace\":\"n\"},{\"namespace\":\"n\"}]}", "code"},
      {"{\"ordinalChoices\":[{\"code\":\"A\",\"namespace\":\"n\"},{\"code\":\"B\"}]}", "namespace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    TOrdinalList list;
    try {
      list.LoadFromJSON(TJSONText::CreateFromString(c.json)->GetRoot()->GetasObject());
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      EXPECT_NE(std::string(error.what()).find(c.member), std::string::npos) << error.what();
    }
    // The item that failed is not left half-read in the list, while the one before it stays. That
    // first item has no value either, which is no error and reads as 0.
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.GetOrdinalItem(0).Code, "A");
    EXPECT_EQ(list.GetOrdinalItem(0).Value, 0);
  }
}

TEST(CodedValue, SixComponentsThroughHL7AndJSON) {
  TCEValue value(nullptr, nullptr);
  value.SetasHL7CE(MakeRef<TDefaultCE>("1", "one", "L", "1a", "uno", "LN"));
  TRef<IHL7CE> ce = value.asHL7CE();
  EXPECT_EQ(ce->GetAlternateText(), "uno");
  EXPECT_EQ(ce->GetNameOfAlternateCodingSystem(), "LN");
  TRef<IJSONObject> object = MakeRef<TJSONObject>();
  value.SaveToJSON(object);
  EXPECT_EQ(TRef<IJSONValue>(object)->GetcompactText(),
            "{\"identifier\":\"1\",\"text\":\"one\",\"nameOfCodingSystem\":\"L\","
            "\"alternateIdentifier\":\"1a\",\"alternateText\":\"uno\","
            "\"nameOfAlternateCodingSystem\":\"LN\"}");
  TCEValue back(nullptr, nullptr);
  // Members missing from the JSON read as empty instead of raising.
  back.LoadFromJSON(TJSONText::CreateFromString("{\"identifier\":\"9\"}")->GetRoot()->GetasObject());
  EXPECT_EQ(back.Identifier, "9");
  EXPECT_EQ(back.Text, "");
  // The copy goes from value to back, replacing what was read into it.
  value.AssignTo(back);
  EXPECT_EQ(back.NameofAlternateCodingSystem, "LN");
  // Setting a null coded element clears the parts.
  back.SetasHL7CE(nullptr);
  EXPECT_EQ(back.Identifier, "");
}

TEST(QuantityItem, MindMapTextAndChildOperations) {
  TQuantityData quantity(nullptr, nullptr);
  quantity.Add("mmHg", "");
  quantity.Add("kPa", "0..300");
  TXMLNode map("map");
  TXMLNode* node = quantity.SaveAsMindMap(&map);
  ASSERT_EQ(node->Nodes()->ElementCount(), 2);
  EXPECT_EQ(node->Nodes()->GetElement(0)->GetAttributeByName("TEXT"), "mmHg");
  // The range is put in brackets after the unit; with an empty range, as for the first unit, the
  // unit stands alone.
  EXPECT_EQ(node->Nodes()->GetElement(1)->GetAttributeByName("TEXT"), "kPa (0..300)");
  const TXMLNodeList* grandChildren = node->Nodes()->GetElement(1)->Nodes();
  // A node without children may have no list at all, so null counts as none.
  EXPECT_EQ(grandChildren ? grandChildren->ElementCount() : 0, 0);

  quantity.SwapChild(0, 1);
  EXPECT_EQ(quantity.Units(0), "kPa");
  EXPECT_NE(quantity.AddChild(), nullptr);
  // The units were kPa, mmHg and the new one; removing the first leaves mmHg in front and a count
  // of 2, so index 2 is out of range below.
  quantity.DeleteChild(0);
  EXPECT_EQ(quantity.Count(), 2);
  EXPECT_EQ(quantity.Units(0), "mmHg");
  EXPECT_THROW(quantity.GetChild(2), Exception);
  EXPECT_TRUE(quantity.GetCanSwapChildren());
  EXPECT_FALSE(quantity.GetCanRemoveChild());
}

}  // namespace
}  // namespace halyard
