// Class map look-ups, defaults and removal.
#include "core/ebClassmap.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

class EAlpha {};
class EBeta {};
// The map hands back these very addresses and the tests compare pointers, so the references live
// at namespace scope and outlast each map.
const TTypeClassRef kAlpha(typeid(EAlpha));
const TTypeClassRef kBeta(typeid(EBeta));

TEST(ClassMap, KeysIgnoreAsciiCaseOnly) {
  TClassMap map;
  map.AddClass("héllo-key", &kAlpha);
  EXPECT_EQ(map.ImplementingClass("HéLLO-KEY"), &kAlpha);
  EXPECT_EQ(map.ImplementingClass("HÉLLO-KEY"), nullptr) << "non-ASCII letters keep their case";
  map.AddClass(&kBeta);
  EXPECT_TRUE(map.HasClassByName("ebeta"));
  std::string name;
  // Added without a key, the class is filed under its own name. The look-up reports that spelling,
  // "EBeta", not the "EBETA" it was asked for.
  EXPECT_EQ(map.ImplementingClassbyName("EBETA", name), &kBeta);
  EXPECT_EQ(name, "EBeta");
  EXPECT_EQ(map.Count(), 2);
}

TEST(ClassMap, UnknownKeysGiveDefaultNullOrError) {
  TClassMap map;
  EXPECT_EQ(map.ImplementingClass("nothing"), nullptr);
  map.SetExceptionOnNotFound(true);
  try {
    map.ImplementingClass("nothing");
    FAIL();
  } catch (const EClassMapException& e) {
    EXPECT_STREQ(e.what(), "No Implementing Class or Default class");
  }
  map.SetDefaultClass(&kAlpha);
  std::string name = "stale";
  // The not-found flag is still on, but a default class wins over the exception.
  EXPECT_EQ(map.ImplementingClassbyName("nothing", name), &kAlpha);
  EXPECT_EQ(name, "") << "the default's name is not reported";
}

TEST(ClassMap, RemovalAndDuplicates) {
  TClassMap map;
  map.AddClass("Other", &kAlpha);
  EXPECT_TRUE(map.HasClass(&kAlpha));
  try {
    // HasClass finds the class under the key "Other", but RemoveClass fails because it is not
    // filed under its own name.
    map.RemoveClass(&kAlpha);
    FAIL();
  } catch (const EClassMapException& e) {
    EXPECT_STREQ(e.what(), "Unable to remove class EAlpha");
  }
  map.AddClass(&kBeta);
  EXPECT_THROW(map.AddClass(&kBeta), EListError);
  map.RemoveClass(&kBeta);
  EXPECT_FALSE(map.HasClass(&kBeta));
  EXPECT_EQ(map.GetClassRef(0), &kAlpha);
  // One entry is left, so 1 is just past the end; indexes outside the list give null.
  EXPECT_EQ(map.GetClassRef(1), nullptr);
  EXPECT_EQ(map.GetClassRef(-1), nullptr);
}

}  // namespace
}  // namespace halyard
