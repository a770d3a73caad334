// Tidying an order's copy-to providers: the ordering provider and the principal result
// interpreter leave the list, the others stay in order, and a provider without an ID number
// neither matches nor removes anyone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs_ui/providers/XCNCopyToProviders.h"
#include "editing/EditingTestSupport.h"
#include "hl7/IOBRGen.h"

namespace halyard {

namespace {

// An OBR with the ordering provider (OBR-16), the copies (OBR-28) and the interpreter (OBR-32).
std::string CopyToOBR(const std::string& ordering, const std::string& copies,
                      const std::string& interpreter) {
  std::vector<std::string> fields(33);
  fields[0] = "OBR";
  fields[1] = "1";
  fields[16] = ordering;
  fields[28] = copies;
  fields[32] = interpreter;
  std::string text;
  for (std::size_t index = 0; index < fields.size(); ++index)
    text += (index ? "|" : "") + fields[index];
  return text;
}

std::vector<std::string> CopyToIDs(const TRef<IOBR>& obr) {
  std::vector<std::string> ids;
  for (int index = 0; index < obr->Result_Copies_To_Count(); ++index)
    ids.push_back(obr->GetResult_Copies_To(index)->GetIDNumber() + "/" +
                  obr->GetResult_Copies_To(index)->GetFamilyName());
  return ids;
}

}  // namespace

class CopyToProvidersTest : public TEditingTest {};

TEST_F(CopyToProvidersTest, RemovesTheOrderingProviderAndTheInterpreterAndKeepsTheRestInOrder) {
  struct Case {
    const char* name;
    std::string ordering, copies, interpreter;
    std::vector<std::string> kept;
  };
  const std::string copies = "111A^ONE~2540617F^ORD~222B^TWO~0001234W^INT~2540617F^ORDAGAIN";
  const Case cases[] = {
      {"both named", "2540617F^ORD", copies, "0001234W&INT",
       {"111A/ONE", "222B/TWO"}},
      {"the ordering provider only", "2540617F^ORD", copies, "",
       {"111A/ONE", "222B/TWO", "0001234W/INT"}},
      {"the interpreter only", "", copies, "0001234W&INT",
       {"111A/ONE", "2540617F/ORD", "222B/TWO", "2540617F/ORDAGAIN"}},
      {"IDs compared exactly", "2540617f^ORD", copies, "",
       {"111A/ONE", "2540617F/ORD", "222B/TWO", "0001234W/INT", "2540617F/ORDAGAIN"}},
      {"copies without an ID stay", "", "^NOID~111A^ONE~^ALSONOID", "",
       {"/NOID", "111A/ONE", "/ALSONOID"}},
      {"the first ordering provider counts", "333C^FIRST~111A^SECOND", "111A^ONE~333C^X", "",
       {"111A/ONE"}},
      {"no copies", "2540617F^ORD", "", "0001234W&INT", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THL7EditingModel model;
    model.SetOBR_Text(CopyToOBR(c.ordering, c.copies, c.interpreter));
    RemoveDuplicateCopyToProviders(model.OBR());
    EXPECT_EQ(CopyToIDs(model.OBR()), c.kept) << model.OBR_Text();
  }
  RemoveDuplicateCopyToProviders(nullptr);
}

}  // namespace halyard
