// The demo's pathology request form and its form-field definitions.
#include "support/net/PracticeCaptureForm.h"

#include <openssl/evp.h>

namespace halyard::testnet {

namespace {

std::string Base64(const std::string& bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(written));
  return text;
}

}  // namespace

const std::vector<TDemoRequestField>& DemoRequestFields() {
  static const std::vector<TDemoRequestField> fields = {
      {"Patient Family names", "Surname", 5000, 3000, 17000, 3800},
      {"Patient Given names", "Given names", 5000, 4000, 17000, 4800},
      {"Patient Date of Birth - dd/mm/yyyy", "Date of birth", 5000, 5000, 17000, 5800},
      {"Patient Sex - M/F", "Sex", 5000, 6000, 17000, 6800},
      {"Patient Medicare No", "Medicare No", 5000, 7000, 17000, 7800},
      {"Ordered Tests (Comma separated)", "Tests", 5000, 9000, 20000, 9800},
      {"Order Clinical Notes", "Clinical notes", 5000, 10000, 20000, 10800},
      {"Ordering Provider Number", "Requesting doctor", 5000, 12000, 17000, 12800},
  };
  return fields;
}

std::string DemoRequestFormDefinition() {
  // The title is the feature the form is known by (required, at the page's top); every other
  // selection takes the text inside its rectangle. The last two mark where the order's codes are
  // stamped onto the page once it is sent.
  std::string text = "FFD=1\r\n";
  text += "Title," + std::to_string(kDemoRequestTitleLeft - 500) + "," +
          std::to_string(kDemoRequestTitleTop - 500) + ",20000," +
          std::to_string(kDemoRequestTitleTop + 1500) + ",0,-1,^" + kDemoRequestTitle +
          "\\r\\n$\r\n";
  for (const TDemoRequestField& field : DemoRequestFields())
    text += std::string(field.FieldName) + "," + std::to_string(field.Left) + "," +
            std::to_string(field.Top) + "," + std::to_string(field.Right) + "," +
            std::to_string(field.Bottom) + ",0,0,,1\r\n";
  text += "Quandrel Retrieval Code,2000,20000,19000,21000,0,0,,1\r\n";
  text += "Quandrel Placer Order Group Identifier Text,2000,22000,19000,23000,0,0,,1\r\n";
  return text;
}

TRepositoryTable DemoPrintCaptureForms() {
  // Values after key and delete date: the order the forms are tried in, the form's name, its
  // definition.
  TRepositoryTable table;
  table.Columns = {"Sequence^NM", "FormName^ST", "Definition^TX"};
  table.Rows = {{"1", "", "1", kDemoRequestFormName, Base64(DemoRequestFormDefinition())}};
  table.FullText = false;
  return table;
}

}  // namespace halyard::testnet
