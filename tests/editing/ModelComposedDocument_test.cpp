// The main window's document held in an editing model: the send road's parts land in the model's
// segments, the result message is the model's, an attached PDF goes through a scratch file that
// is gone after the call, and the message converts to a referral.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EditingTestSupport.h"
#include "core/Exception.h"
#include "convert/ReferralTestSupport.h"
#include "editing/HL7EditingModel.h"
#include "editing/ModelComposedDocument.h"
#include "editing/RegisterEditing.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7client/send/ComposedDocument.h"
#include "convert/HL7ORU2REF.h"
#include "convert/RegisterConvert.h"
#include "hl7client/handlers/DORXHandler.h"
#include "hl7client/send/ORUToREFConversion.h"
#include "platform/TempFiles.h"

namespace halyard {
namespace {

TRef<IHL7XCN> ComposedDocumentProvider(const std::string& id, const std::string& family) {
  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber(id);
  xcn->SetFamilyName(family);
  return xcn;
}

// The scratch files the document may leave in the system's temporary folder.
std::size_t ComposedDocumentScratchFiles() {
  // Unrelated files may also start with "pdf", so the count means something only when compared
  // with one taken earlier.
  std::size_t count = 0;
  std::error_code ignored;
  for (const auto& entry :
       std::filesystem::directory_iterator(GetWindowsTempPath(), ignored))
    if (entry.path().filename().string().rfind("pdf", 0) == 0) ++count;
  return count;
}

class ModelComposedDocumentTest : public TEditingTest {};

TEST_F(ModelComposedDocumentTest, ThePartsAreTheModelsSegmentsAndTheMessageIsTheModels) {
  TRef<IComposedDocument> document = CreateModelComposedDocument();
  THL7EditingModel* model = ComposedDocumentModel(*document);
  // The model is used directly below, so the test has to stop here if the document is not built on
  // one.
  ASSERT_NE(model, nullptr);
  document->Patient()->GetPatient_Name(0)->SetFamilyName("Citizen");
  document->SetAddressee(ComposedDocumentProvider("0412345B", "Specialist"));
  document->SetTitle("Referral Letter");
  document->SetCopiesTo({ComposedDocumentProvider("0311111A", "One"),
                         ComposedDocumentProvider("0322222B", "Two")});
  document->SetBodyFT("Dear Doctor,\r\nThank you.");

  // These values were set through the document and are read from the model, which shows that both
  // work on the same segments and not on copies.
  EXPECT_EQ(model->PID()->GetPatient_Name(0)->GetFamilyName(), "Citizen");
  EXPECT_EQ(model->OBR()->GetOrdering_Provider(0)->GetFamilyName(), "Specialist");
  EXPECT_EQ(document->Addressee()->GetIDNumber(), "0412345B");
  EXPECT_EQ(document->Title(), "Referral Letter");
  ASSERT_EQ(document->CopiesTo().size(), 2u);
  document->SetCopiesTo({ComposedDocumentProvider("0333333C", "Three")});
  // Two copies were set and then one: the size is 1, not 3, because setting the list does not
  // append.
  ASSERT_EQ(document->CopiesTo().size(), 1u) << "a new list replaces the old one";
  EXPECT_EQ(document->CopiesTo()[0]->GetFamilyName(), "Three");
  EXPECT_EQ(document->BodyFT(), "Dear Doctor,\r\nThank you.");

  THL7ComboBase combo;
  document->ORUCreateMessage(combo, TComposeOptions{});
  const std::string text = combo.AsString();
  // One segment of each kind is expected, in this order; the single OBX carries the body.
  EXPECT_EQ(Names(combo), "MSH PID PV1 ORC OBR OBX");
  EXPECT_EQ(ReferralTestField(text, "MSH", 0, 9), "ORU^R01^ORU_R01");
  // Only the first three characters are compared, so further components after the version are
  // allowed.
  EXPECT_EQ(ReferralTestField(text, "MSH", 0, 12).substr(0, 3), "2.4");
  EXPECT_FALSE(ReferralTestField(text, "MSH", 0, 10).empty()) << "a control ID of its own";
  EXPECT_EQ(ReferralTestField(text, "OBX", 0, 2), "FT");
  // The line break set as CR LF travels as the HL7 escape \.br\, since a bare carriage return
  // would end the segment.
  EXPECT_EQ(ReferralTestField(text, "OBX", 0, 5), "Dear Doctor,\\.br\\Thank you.");
  // The surviving recipient is written as ID, then family name; neither of the two replaced ones
  // is left in the field.
  EXPECT_EQ(ReferralTestField(text, "OBR", 0, 28), "0333333C^Three");
}

TEST_F(ModelComposedDocumentTest, AnAttachedPDFIsSentFromAScratchFileThatIsGoneAfterwards) {
  const std::size_t before = ComposedDocumentScratchFiles();
  TRef<IComposedDocument> document = CreateModelComposedDocument();
  document->Patient()->GetPatient_Name(0)->SetFamilyName("Citizen");
  // The attachment is given as a name and its bytes, not as a path, so the test needs no PDF on
  // disk.
  document->SetAttachedPDF({"letter.pdf", "%PDF-1.4 tiny"});
  EXPECT_EQ(document->AttachedPDF().FileName, "letter.pdf");
  THL7ComboBase combo;
  document->ORUCreateMessage(combo, TComposeOptions{});
  const std::string text = combo.AsString();
  EXPECT_NE(text.find("|ED|PDF^Display in PDF Format^AUSPDI|"), std::string::npos) << text;
  // The 13 bytes of the attachment become 20 Base64 characters: four full groups of three bytes,
  // and one byte left over that is padded with "==".
  EXPECT_NE(text.find("^AP^PDF^Base64^JVBERi0xLjQgdGlueQ=="), std::string::npos) << text;
  EXPECT_EQ(ComposedDocumentScratchFiles(), before);
  // The model's file name is emptied too, so it does not go on pointing at a scratch file that has
  // been removed.
  EXPECT_TRUE(ComposedDocumentModel(*document)->PDFAttachmentFilename().empty());

  // A second message from the same document carries the PDF again.
  THL7ComboBase again;
  // The document still holds the bytes after the first call, so a second message does not depend
  // on the deleted file.
  document->ORUCreateMessage(again, TComposeOptions{});
  EXPECT_NE(again.AsString().find("JVBERi0xLjQgdGlueQ=="), std::string::npos);
}

TEST_F(ModelComposedDocumentTest, TheRegisteredFactoryGivesModelDocumentsThatConvertToReferrals) {
  // The registrations come before the document is created and converted, because both steps rely
  // on what they install.
  RegisterEditing();
  RegisterORXAccess();
  RegisterConvert();
  TRef<IComposedDocument> document = CreateComposedDocument();
  // A model behind the document shows that the registered factory made it.
  ASSERT_NE(ComposedDocumentModel(*document), nullptr);
  document->Patient()->GetPatient_Name(0)->SetFamilyName("Smith");
  document->SetAddressee(ComposedDocumentProvider("2345671A", "Consult"));
  document->SetTitle("Referral to cardiology");
  document->SetBodyFT("Dear colleague");
  THL7ComboBase combo;
  document->ORUCreateMessage(combo, TComposeOptions());
  TReferralConversionOptions options;
  // The conversion works in place: the same combo that held the ORU message is read as the
  // referral afterwards.
  ConvertComboToREF(combo, options);
  const std::string ref = combo.AsString();
  EXPECT_EQ(ReferralTestField(ref, "MSH", 0, 9).substr(0, 7), "REF^I12");
  // Only the family name was set; the L in the seventh component is the name type that marks it as
  // legal.
  EXPECT_EQ(ReferralTestField(ref, "PID", 0, 5), "Smith^^^^^^L") << "a legal name";
  EXPECT_NE(ref.find("Dear colleague"), std::string::npos) << ref;
  EXPECT_NE(ref.find("Consult"), std::string::npos) << ref;
  // Removing the factory keeps it from reaching later tests, and shows that creating a document
  // without one throws instead of returning null.
  SetComposedDocumentFactory(nullptr);
  EXPECT_THROW(CreateComposedDocument(), Exception) << "nothing installed: a clear failure";
}

}  // namespace
}  // namespace halyard
