#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "XML/XMLLite.h"
#include "archetype/OpenEHRConverter.h"

namespace halyard {
namespace {

std::string ReadOpenEHRFixture(const std::string& name) {
  std::ifstream in(std::string(HALYARD_ARCHETYPE_DATA) + "/../adl/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(OpenEHRConverter, Dump) {
  TXMLDoc doc;
  NewOpenEHRToXML()->ConvertADL(ReadOpenEHRFixture("observation_bp.adl"), doc);
  std::cout << doc.WriteToString() << std::endl;
}

}  // namespace
}  // namespace halyard
