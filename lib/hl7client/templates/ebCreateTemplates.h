// The built-in report templates (the specialist letter with and without past history, the
// patient letter, the histology report and the medical certificate) as RTF with their field
// markers and identifiers, and the document of every marker that the clinical history fills.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/templates/RTFTemplateWriter.h"

namespace halyard {

// The identifiers of the built-in templates (coding system "GUID"). The certificate's has seven
// digits in its first group and eleven in its last; stored files and links carry it so.
inline constexpr const char* kSpecialistLetterTemplateID = "0252557D-9429-4F07-B758-DF2228313780";
inline constexpr const char* kHistologyReportTemplateID = "18A9438E-6E84-4D55-AF53-8DC299EF8E18";
inline constexpr const char* kLetterWithPastHistoryTemplateID =
    "D1835973-B46B-4340-AAC7-4C1E18980B47";
inline constexpr const char* kPatientLetterTemplateID = "12A7EB61-48B8-41F4-B4CC-88F86B16C89C";
inline constexpr const char* kMedicalCertificateTemplateID = "D7DACC6-1749-4739-966F-52993D6B053";
inline constexpr const char* kTemplateIDCodingSystem = "GUID";

// Each operation clears its out values first, then gives the document as RTF and its identifier.
class ITemplates : public virtual IInterface {
 public:
  virtual void CreateLetterTemplate(std::string& templateText, TRef<IHL7CE>& templateID,
                                    const std::string& bodyText, bool blockSignature) = 0;
  virtual void CreateHistologyTemplate(std::string& templateText, TRef<IHL7CE>& templateID,
                                       TRef<IHL7CEList>& reportTypes) = 0;
  virtual void CreateLetterWithPastHistoryTemplate(std::string& templateText,
                                                   TRef<IHL7CE>& templateID) = 0;
  virtual void CreatePatientLetterTemplate(std::string& templateText, TRef<IHL7CE>& templateID,
                                           const std::string& bodyText,
                                           bool blockSignature) = 0;
  virtual void CreateMedicalCertificateTemplate(std::string& templateText,
                                                TRef<IHL7CE>& templateID) = 0;
};

class TTemplateCreate : public TebInterfacedObject, public virtual ITemplates {
 public:
  void CreateLetterTemplate(std::string& templateText, TRef<IHL7CE>& templateID,
                            const std::string& bodyText, bool blockSignature) override;
  void CreateHistologyTemplate(std::string& templateText, TRef<IHL7CE>& templateID,
                               TRef<IHL7CEList>& reportTypes) override;
  void CreateLetterWithPastHistoryTemplate(std::string& templateText,
                                           TRef<IHL7CE>& templateID) override;
  void CreatePatientLetterTemplate(std::string& templateText, TRef<IHL7CE>& templateID,
                                   const std::string& bodyText, bool blockSignature) override;
  void CreateMedicalCertificateTemplate(std::string& templateText,
                                        TRef<IHL7CE>& templateID) override;
};

TRef<ITemplates> NewTemplateCreator();

// Bits of the marker set.
inline constexpr int kTemplateFieldsDetails = 1;      // the patient, order and provider markers
inline constexpr int kTemplateFieldsPastHistory = 2;  // the past history alone

// Clears `document` and writes one paragraph per marker of `fieldsSet`: with bit 0 the eleven
// detail markers, with bit 0 or 1 the past history after them.
void InsertTemplateFieldMarkers(TRTFTemplateWriter& document, int fieldsSet);

}  // namespace halyard
