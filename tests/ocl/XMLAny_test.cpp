// The package "XMLAny": its registration, and XML content read into nodes and written back.
#include <gtest/gtest.h>

#include "XML/LibxmlXMLIOFactory.h"
#include "XML/XMLIOFactory.h"
#include "ocl/OCLExceptions.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebXMLAny.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace xmlany {

// Each test gets a registry of its own, so class objects never carry over from one test to the
// next. Read and Write are the two halves of a round trip, and Parts and Names turn the sequences
// of a node into short text for comparison.
class XMLAny : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two registrations run before every test in the same process, so they have to bear being
    // repeated.
    RegisterOCL();
    RegisterLibxmlXMLIOFactory();
    CreateOCLRegistry();
  }
  void TearDown() override { ReleaseOCLRegistry(); }

  // The node read from the document's root element.
  static TRef<TxmlNode> Read(const std::string& xml) {
    TRef<IXMLTextReader> reader = TXMLTextReader::CreateForString(xml);
    // Moves past whatever stands before the root, such as a declaration or a comment, because
    // ReadFromXML is handed a reader that stands on the element itself.
    while (reader->Read() && reader->GetNodeType() != XML_READER_TYPE_ELEMENT) {
    }
    auto node = MakeRef<TxmlNode>();
    // The caller names the root; child nodes get their names while they are read.
    node->Setname(TRef<IOCLString>(TOCLString::CreateValued(reader->GetName()).get()));
    node->ReadFromXML(*reader);
    return node;
  }
  static std::string Write(TxmlNode& node, const std::string& name) {
    std::string out;
    {
      // The text is built in a string that has to outlive the writer. The inner block lets go of
      // the writer before the string is looked at.
      TRef<IXMLTextWriter> writer = TXMLTextWriter::CreateForString(out, false, false);
      node.WriteToXMLWriter(*writer, name);
      writer->Close();
    }
    // Cuts off the XML declaration, if there is one, so that the cases hold the element alone.
    size_t body = out.find("?>");
    if (body != std::string::npos) out = out.substr(body + 2);
    while (!out.empty() && (out.front() == '\n' || out.front() == '\r')) out.erase(0, 1);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  static std::string Parts(const TRef<ISequence_String_>& parts) {
    // An absent sequence gives "null" and an empty one gives empty text, so the two can be told
    // apart. The brackets make an empty part visible as "[]".
    if (!parts) return "null";
    std::string out;
    auto* c = InterfaceCast<IRTTICollectionInstance>(parts.get());
    for (int i = 0; i < c->GetCount(); ++i) out += "[" + parts->GetItemsString(i)->GetasString() + "]";
    return out;
  }
  static std::string Names(const TRef<ISequence_xmlNode_>& nodes) {
    if (!nodes) return "null";
    std::string out;
    auto* c = InterfaceCast<IRTTICollectionInstance>(nodes.get());
    for (int i = 0; i < c->GetCount(); ++i) out += "<" + nodes->GetItemsxmlNode(i)->Getname()->GetasString() + ">";
    return out;
  }
};

TEST_F(XMLAny, PackageClassesAndRegistration) {
  TRef<IRTTIPackage> package = OCLRegistry().GetPackage("XMLAny");
  ASSERT_TRUE(package);
  for (const char* name : {"xmlNode", "xmlAttribute", "Sequence(xmlNode)", "Sequence(xmlAttribute)"})
    EXPECT_TRUE(package->FindClass(name)) << name;
  auto node = MakeRef<TxmlNode>();
  ASSERT_TRUE(node->GetInstanceType());
  EXPECT_EQ(node->GetInstanceType()->GetName(), "xmlNode");
  // The instance must refer to the class object held by the package, not to an equal one.
  EXPECT_EQ(node->GetInstanceType().get(), package->FindClass("xmlNode").get());
  EXPECT_EQ(node->text(), nullptr);
  // The class makes the node through the registry, and its properties reach the fields.
  TRef<IRTTIClassInstance> made = TOCLAny::CreateFromClass(package->FindClass("xmlNode"));
  ASSERT_TRUE(InterfaceCast<IxmlNode>(made.get()));
  made->SetPropertyByName("name", TRef<IRTTIClassInstance>(static_cast<IOCLString*>(TOCLString::CreateValued("a").get())));
  EXPECT_EQ(InterfaceCast<IxmlNode>(made.get())->Getname()->GetasString(), "a");
  TRef<IRTTIClassInstance> attribute = TOCLAny::CreateFromClass(package->FindClass("xmlAttribute"));
  EXPECT_TRUE(InterfaceCast<IxmlAttribute>(attribute.get()));
}

TEST_F(XMLAny, ContentReadsAndWritesInDocumentOrder) {
  struct Case {
    const char* xml;
    // Part i stands before node i, and a last part may follow the last node. For "<a><b/>t1</a>"
    // the first part is therefore empty, to keep t1 behind b. An element with no text at all has
    // no parts, instead of a list of empty ones.
    const char* parts;
    const char* nodes;
    // Not always the input: namespace declarations move ahead of the attributes, a comment is
    // dropped and the text around it joined, and escaped characters are escaped anew.
    const char* written;
  } cases[] = {
      {R"(<a x="1" p:y="2" xmlns:p="u">t0<b/>t1<c k="v">in</c>t2</a>)", "[t0][t1][t2]", "<b><c>",
       R"(<a xmlns:p="u" x="1" p:y="2">t0<b/>t1<c k="v">in</c>t2</a>)"},
      {"<a><b/>t1</a>", "[][t1]", "<b>", "<a><b/>t1</a>"},
      {"<a><b/><c/></a>", "null", "<b><c>", "<a><b/><c/></a>"},
      {"<a>only</a>", "[only]", "null", "<a>only</a>"},
      {"<a/>", "null", "null", "<a/>"},
      {"<a>x<!--c-->y</a>", "[xy]", "null", "<a>xy</a>"},
      {"<a>&lt;&amp;</a>", "[<&]", "null", "<a>&lt;&amp;</a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    TRef<TxmlNode> node = Read(c.xml);
    EXPECT_EQ(Parts(node->Gettext_parts()), c.parts);
    EXPECT_EQ(Names(node->Getnodes()), c.nodes);
    EXPECT_EQ(Write(*node, "a"), c.written);
  }
  TRef<TxmlNode> empty = Read("<a/>");
  // No attributes means no sequence, not an empty one, so callers have to check for null.
  EXPECT_EQ(empty->Getattributes(), nullptr);
  TRef<TxmlNode> attributed = Read(R"(<a x="1" y="2"/>)");
  ASSERT_TRUE(attributed->Getattributes());
  EXPECT_EQ(attributed->Getattributes()->GetItemsxmlAttribute(1)->Getvalue()->GetasString(), "2");
}

TEST_F(XMLAny, EmptySequencesWriteNoContentAndDeepInputIsRefused) {
  // Present but empty sequences: an empty element, not a failure.
  TRef<TxmlNode> node = TxmlNode::CreateValued(
      nullptr, TRef<ISequence_String_>(MakeRef<TSequence_String_>().get()),
      TRef<ISequence_xmlAttribute_>(MakeRef<TSequence_xmlAttribute_>().get()),
      TRef<ISequence_xmlNode_>(MakeRef<TSequence_xmlNode_>().get()));
  EXPECT_EQ(Write(*node, "e"), "<e/>");
  std::string deep;
  // Each level is closed again below, so the text is well formed and its depth is the reason for
  // the refusal.
  for (int i = 0; i < 600; ++i) deep += "<d>";
  for (int i = 0; i < 600; ++i) deep += "</d>";
  // Refused by the reader's own depth bound or by the node's.
  EXPECT_THROW(Read(deep), Exception);
}

}  // namespace xmlany
}  // namespace halyard
