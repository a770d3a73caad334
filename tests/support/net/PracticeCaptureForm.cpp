// The demo's pathology request form and its form-field definitions.
#include "support/net/PracticeCaptureForm.h"

#include <openssl/evp.h>

#include <cstdio>

namespace halyard::testnet {

namespace {

std::string Base64(const std::string& bytes) {
  // Four characters for each started group of three bytes, plus one for the NUL that
  // EVP_EncodeBlock writes. Five bytes need 4 * (7 / 3) + 1 = 9; the call returns 8, and the
  // resize below drops the NUL.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(written));
  return text;
}

// A text drawn at `left`, `baseline` (hundredths of a millimetre from the page's top left) in a
// PDF content stream: points from the bottom left, the string's specials escaped.
std::string TextAt(int left, int baseline, double size, const std::string& text) {
  // An inch is 72 points and 2540 hundredths of a millimetre. A baseline of 3600 from the top is
  // 102.05 points, so on a page 841.89 points high it is written as y = 739.84.
  constexpr double kPointsPerUnit = 72.0 / 2540.0;
  constexpr double kPageHeight = 29700 * kPointsPerUnit;
  std::string escaped;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') escaped += '\\';
    escaped += c;
  }
  char line[128];
  // Only the numbers go through the fixed buffer; the text is appended afterwards, so its length
  // is not bounded by the 128 characters.
  std::snprintf(line, sizeof(line), "BT /F1 %.1f Tf %.2f %.2f Td (", size, left * kPointsPerUnit,
                kPageHeight - baseline * kPointsPerUnit);
  return line + escaped + ") Tj ET\n";
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& DemoRequestValues() {
  static const std::vector<std::pair<std::string, std::string>> values = {
      {"Patient Family names", "Citizen"},
      {"Patient Given names", "Jane"},
      {"Patient Date of Birth - dd/mm/yyyy", "01/02/1960"},
      {"Patient Sex - M/F", "F"},
      {"Patient Medicare No", "2950123481"},
      {"Ordered Tests (Comma separated)", "FBE, UEC"},
      {"Order Clinical Notes", "Tired for three months"},
      {"Ordering Provider Number", "0487654A"},
  };
  return values;
}

std::string DemoRequestPDF() {
  // A baseline of 1500 lies inside the title rectangle of DemoRequestFormDefinition(), which runs
  // from 500 to 2500.
  std::string content = TextAt(kDemoRequestTitleLeft, kDemoRequestTitleTop + 500, 16,
                               kDemoRequestTitle);
  for (const TDemoRequestField& field : DemoRequestFields()) {
    // Two millimetres above the rectangle's bottom, so that label and value share a line and the
    // value stays within its selection: 3600 for the surname's 3000 to 3800.
    const int baseline = field.Bottom - 200;
    content += TextAt(1500, baseline, 11, field.Label);
    for (const auto& [name, value] : DemoRequestValues())
      if (name == field.FieldName) content += TextAt(field.Left + 200, baseline, 11, value);
  }
  // An object's number is its position here plus one, and the references inside the texts (2 0 R,
  // 4 0 R, 5 0 R) rely on it: a new object belongs at the end unless they are renumbered.
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t index = 0; index < objects.size(); ++index) {
    // Taken before the object is appended, since the cross-reference table needs the byte at which
    // its number starts.
    offsets.push_back(pdf.size());
    pdf += std::to_string(index + 1) + " 0 obj\n" + objects[index] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // The table has one entry more than there are objects, for the free entry 0, and so has /Size in
  // the trailer: 6 for five objects.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[32];
    // A cross-reference entry is exactly 20 bytes, which the blank before the line feed makes up.
    std::snprintf(entry, sizeof(entry), "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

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
  // The rectangle is 1000,500,20000,2500. The doubled backslashes put the characters \r\n into the
  // pattern as text, while the last pair is the real line end.
  text += "Title," + std::to_string(kDemoRequestTitleLeft - 500) + "," +
          std::to_string(kDemoRequestTitleTop - 500) + ",20000," +
          std::to_string(kDemoRequestTitleTop + 1500) + ",0,-1,^" + kDemoRequestTitle +
          "\\r\\n$\r\n";
  // The sex field gives "Patient Sex - M/F,5000,6000,17000,6800,0,0,,1". Names are written without
  // quoting, so a field name must not hold a comma.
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
  // Each row has two values more than Columns has names: here the key 1 and an empty delete date
  // come before the sequence, name and definition.
  table.Rows = {{"1", "", "1", kDemoRequestFormName, Base64(DemoRequestFormDefinition())}};
  table.FullText = false;
  return table;
}

}  // namespace halyard::testnet
