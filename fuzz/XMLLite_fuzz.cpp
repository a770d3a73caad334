// Any bytes as light XML text: a document or EXMLParseError, never a crash, a hang or a leak. A
// document that parses is written, parsed again and must write the same text (with
// PreserveWhitespace: the same text from the second writing on).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"

namespace {

std::string ParseAndWrite(const std::string& text, bool preserveWhitespace) {
  halyard::TXMLDoc doc;
  doc.SetPreserveWhitespace(preserveWhitespace);
  try {
    doc.ReadFromString(text);
  } catch (const halyard::EXMLParseError&) {
    __builtin_trap();  // the writer made text its own parser refuses
  }
  return doc.WriteToString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (halyard::RegisterXML(), true);
  (void)registered;
  const std::string input(reinterpret_cast<const char*>(data), size);
  halyard::TXMLDoc doc;
  doc.SetPreserveWhitespace(size > 0 && (data[0] & 1) != 0);
  try {
    doc.ReadFromString(input);
  } catch (const halyard::EXMLParseError&) {
    return 0;
  }
  const std::string written = doc.WriteToString();
  const std::string rewritten = ParseAndWrite(written, doc.PreserveWhitespace());
  if (rewritten != written) {
    // Kept whitespace next to a comment before the root reads back as the lexer's states allow
    // (a line feed before a tag ends the text state), so it may settle once; then it stays.
    if (!doc.PreserveWhitespace()) __builtin_trap();
    if (ParseAndWrite(rewritten, true) != rewritten) __builtin_trap();
  }

  // The recursive walks over what the parser allowed.
  halyard::TXMLNode* root = doc.Root();
  std::vector<halyard::TXMLNode*> found;
  root->NodeListByTagName("a", found, true);
  root->FindNode("zz");
  halyard::TXMLNode* byId = nullptr;
  root->ElementByID("zz", byId);
  if (root->Clone(true, true)->WriteToString().empty()) __builtin_trap();
  root->ValueAsString();
  return 0;
}
