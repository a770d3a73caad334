// JSON documents: roots, path accessors, saving, and reading text through the JSON grammar.
#include "json/JSONText.h"

#include <gtest/gtest.h>

#include "core/Streams.h"
#include "json/JSONExceptions.h"
#include "json/JSONValues.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TEST(JSONText, DocumentWithoutRootWritesNothingAndRefusesPaths) {
  TRef<IJSONText> document = TJSONText::CreateEmpty();
  EXPECT_EQ(document->GetasText(), "");
  EXPECT_EQ(document->GetcompactText(), "");
  TMemoryStream stream;
  document->SaveToStream(stream);
  EXPECT_EQ(stream.Size(), 0);
  ExpectRaises<EJSONError>([&] { document->GetValueAt(""); }, "JSON document has no root");
  ExpectRaises<EJSONError>([&] { document->SetStringAt(".a", "x"); }, "JSON document has no root");
  EXPECT_EQ(TJSONText::Create()->GetcompactText(), "{}");
}

TEST(JSONText, PathSettersCreateAndAssignInPlace) {
  TRef<IJSONText> document = TJSONText::Create();
  document->SetStringAt(".a.s", "x");
  document->SetNumberAt(".a.n", 2.5);
  document->SetBooleanAt(".b", true);
  TRef<IJSONArray> list(MakeRef<TJSONArray>());
  document->SetArrayAt(".l", list);
  document->SetArrayAt(".l", MakeRef<TJSONArray>());  // present: left as it is
  document->SetObjectAt(".o", MakeRef<TJSONObject>());
  document->SetStringAt(".a.s", "y");
  EXPECT_EQ(document->GetcompactText(), R"({"a":{"s":"y","n":2.5},"b":true,"l":[],"o":{}})");
  EXPECT_EQ(document->GetArrayAt(".l").get(), list.get());
  EXPECT_EQ(document->GetStringAt(".a.s"), "y");
  EXPECT_EQ(document->GetNumberAt(".a.n"), 2.5);
  EXPECT_TRUE(document->GetBooleanAt(".b"));
  EXPECT_EQ(document->GetObjectAt(".o")->GetCount(), 0);
  ExpectRaises<EJSONError>([&] { document->SetBooleanAt(".a.s", true); },
                           "type mismatch - assign boolean");
  ExpectRaises<EJSONError>([&] { document->SetNumberAt(".b", 1); }, "type mismatch - assign number");
  ExpectRaises<EJSONError>([&] { document->SetStringAt(".a.n", "z"); },
                           "type mismatch - assign string");
  ExpectRaises<EJSONError>([&] { document->GetArrayAt(".b"); }, "type mismatch - read array");
  ExpectRaises<EJSONError>([&] { TJSONText::CreateFromCursor(document->GetRoot()->GetasCursor()); },
                           "TJSONValue.WriteToText not implemented.");
}

}  // namespace
}  // namespace halyard
