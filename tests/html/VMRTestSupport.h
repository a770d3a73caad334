// The clinical-history record tests' fixture: small results read through the result handler,
// OBX lines made from a few words, and the rendered record split into its section tables.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "HTMLTestSupport.h"
#include "ObservationTestSupport.h"
#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "html/RegisterHTML.h"
#include "html/style/UHTMLDisplayParams.h"
#include "html/vmr/UHL7V2VMRRenderer.h"

namespace halyard {

// One OBX line: value type, sub-ID, element name, value, units and observation date.
inline std::string VMRElement(const std::string& type, const std::string& subID,
                              const std::string& name, const std::string& value,
                              const std::string& units = "", const std::string& date = "") {
  return "OBX|1|" + type + "|^" + name + "|" + subID + "|" + value + "|" + units + "||||||||" +
         date + "\r";
}

inline std::string VMRCluster(const std::string& subID, const std::string& name) {
  return "OBX|1|CE|^^^CLUSTER|" + subID + "|^" + name + "\r";
}

inline std::string VMRRoot(const std::string& subID = "1") {
  return "OBX|1|CE|^VMR^^ARCHETYPE|" + subID + "|^HL7V2-VMR.v1\r";
}

// A section table as rendered: its title and its body's markup.
struct TVMRTable {
  std::string Title;
  std::string Body;
  bool operator==(const TVMRTable&) const = default;
};

inline void PrintTo(const TVMRTable& table, std::ostream* out) {
  *out << "{" << table.Title << ": " << table.Body << "}";
}

class VMRRendererTest : public ObservationTest {
 protected:
  void SetUp() override {
    ObservationTest::SetUp();
    RegisterXML();
    RegisterHTML();
  }

  // Renders the record whose root is at `start` of the OBX lines.
  void Render(const std::string& observations, bool forPrinter = false, int start = 0) {
    TRef<IMESSAGE_ORX> result = Result("1||F1|VMR^History^L|||20260101", observations);
    FList = Supports<IOBXSequence>(result);
    ASSERT_TRUE(FList);
    TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
    params->SetForPrinter(forPrinter);
    FParent = std::make_unique<TXMLNode>("tbody");
    FIndex = start;
    TRef<IRenderArchetypeData> renderer = MakeRef<THL7V2VMRRenderer>();
    renderer->RenderHTML(FParent.get(), FList, params, FIndex);
  }

  TXMLNode* Container() const { return FParent->FindNode("td"); }
  std::string Markup() const { return NormaliseMarkup(Container()->innerHTML()); }

  std::vector<TVMRTable> Tables() const {
    std::vector<TVMRTable> tables;
    TXMLNode* container = Container();
    for (int index = 0; index < container->NodeCount(); ++index) {
      TXMLNode* table = container->Nodes()->Items(index);
      TXMLNode* body = table->NodeByName("tbody");
      tables.push_back({table->FindNode("td")->ValueAsString(),
                        body ? NormaliseMarkup(body->innerHTML()) : "(no body)"});
    }
    return tables;
  }

  TRef<IOBXSequence> FList;
  std::unique_ptr<TXMLNode> FParent;
  std::int32_t FIndex = 0;
};

}  // namespace halyard
