// One order form printed as a metafile page and as a PDF page, each read with a definition made
// for its layout: the processor gives the same output values and observations from both.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "capture/CaptureFormFixtures.h"
#include "capture/CaptureTestQtPDF.h"
#include "capture/EMFPageText.h"
#include "capture/UEMFFormFieldProcessor.h"
#include "capture/UPDFPageText.h"

namespace halyard {
namespace {

// The pathology form as a PDF page: the texts of the metafile page, in 12 point type, ten times
// further apart (the PDF page's frame is the A4 page).
std::string PageKindsPDFForm() {
  return CaptureQtPDF({{"PATHOLOGY REQUEST", 1000, 1300},
                       {"SMITH, John", 3000, 3300},
                       {"12 Smith St", 3000, 4300},
                       {"Brisbane QLD 4000", 3000, 4800},
                       {"FBE, UEC; Chlamydia PCR, Urine", 3000, 6300},
                       {"Dr Jones", 3000, 8300}});
}

// The pathology definition for that layout: its rectangles ten times larger, the title found by
// its pattern alone and the doctor by the rectangle (the metafile's doctor is told by font
// height from a second doctor below).
const char* PageKindsPDFDefinition() {
  return "FFD=1\r\n"
         "Title,500,500,10000,2000,0,-1,^PATHOLOGY REQUEST\\r\\n$\r\n"
         "Patient,2500,2500,10000,3500,0,0,,1\r\n"
         "Address,2500,3800,10000,5000,0,0,,1,0,-1,-1,,0\r\n"
         "Tests,2500,5800,13000,7000,0,0,,1,0,-1,-1,"
         "\"FBE|CE|1234-5^Blood count^LN|2|FBE^Full blood count^LN|L|0|A;"
         "|CE|60572-5^^LN^ENTRY^^EN 13606|1|||-1;"
         "Chlamydia PCR, (\\w+)|ST|5678-9^Chlamydia^LN|1.1|$1|R|0\","
         "0,0,0,,,,0\r\n"
         "Doctor,2500,7800,10000,9000,0,0,,1,0,-1,-1,,1,0,0,C,,,0\r\n"
         "FormName,0,0,1,1,0,0,,1,0,-1,-1,,0,0,0,L,,QML Pathology\r\n";
}

// Each field's values as "text|text|", and the observations as "sub-ID=value|".
std::map<std::string, std::string> PageKindsValues(TEMFFormFieldProcessor& processor,
                                                  std::string& observations) {
  std::map<std::string, std::string> values;
  for (const auto& [name, list] : *processor.OutputFields())
    for (const TImageText& value : list) values[name] += value.Text() + "|";
  observations.clear();
  for (const TOBXItem& item : processor.AtomicOBXs().Items())
    observations += item.OBX4 + "=" + item.OBX5 + "|";
  return values;
}

TEST(CaptureFormPageKinds, AMetafileAndAPDFOfOneFormGiveTheSameFields) {
  TEMFFormFieldProcessor metafile;
  auto emfDefinition = std::make_unique<TFormFieldsDefinition>();
  emfDefinition->LoadFormDefinitionFromText(CaptureFormPathologyDefinition());
  metafile.SetFormFieldDefs(std::move(emfDefinition));
  TEMFPageText emfPage{TMetafile(CaptureFormPathologyPage())};
  metafile.ProcessFields(emfPage, true);

  TEMFFormFieldProcessor pdf;
  auto pdfDefinition = std::make_unique<TFormFieldsDefinition>();
  pdfDefinition->LoadFormDefinitionFromText(PageKindsPDFDefinition());
  pdf.SetFormFieldDefs(std::move(pdfDefinition));
  TPDFPageText pdfPage(PageKindsPDFForm());
  ASSERT_TRUE(pdfPage.LastFailure().empty()) << pdfPage.LastFailure();
  pdf.ProcessFields(pdfPage, true);

  std::string emfObservations, pdfObservations;
  const auto emfValues = PageKindsValues(metafile, emfObservations);
  const auto pdfValues = PageKindsValues(pdf, pdfObservations);
  EXPECT_EQ(emfValues.at("Patient"), "SMITH, John|");
  EXPECT_EQ(emfValues.at("Doctor"), "Dr Jones|");
  EXPECT_EQ(pdfValues, emfValues);
  EXPECT_EQ(pdfObservations, emfObservations);
  EXPECT_EQ(emfObservations, "1=|1.1=Urine|2=FBE^Full blood count^LN|");
}

}  // namespace
}  // namespace halyard
