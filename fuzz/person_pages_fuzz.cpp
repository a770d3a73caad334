// Fuzzed patient and staff segments through the patient and staff details pages, and a fuzzed
// referral through its banner and its medication, allergy and provider rows, with fuzzed
// display options: the program's exceptions are answers; every page written out reads again
// as XML and carries no script element.
#include <string>

#include "HandlerFuzzSupport.h"
#include "PageFuzzSupport.h"
#include "XML/XMLLite.h"
#include "XML/ebDOMObjects.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IPIDGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7client/handlers/DREFHandler.h"
#include "html/generators/ebhtmlAL1.h"
#include "html/generators/ebhtmlPID.h"
#include "html/generators/ebhtmlPRD.h"
#include "html/generators/ebhtmlREFPatientHeader.h"
#include "html/generators/ebhtmlRXO.h"
#include "html/generators/ebhtmlSTF.h"

using namespace halyard;

namespace {

// Splits one input into a patient segment, a staff segment, a referral and an option byte. The two
// details pages return text that is parsed back, while the referral's generators write into one
// shared div that is checked after the last of them. The details pages run first and do not depend
// on the referral, so they are exercised even when no handler can be loaded from it.
constexpr const char* kPersonPagesREFStart =
    "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101120000||REF^I12|REF0001|P|2.3.1\r";

// Traps unless the page reads again and holds no script element.
void CheckPersonPage(const std::string& text) {
  // Looks at the raw text, before parsing: a "<script" from a field has to come out with its
  // bracket escaped, or it matches here.
  if (text.find("<script") != std::string::npos) __builtin_trap();
  TXMLDoc page;
  // XML predefines no nbsp entity, so the parser would refuse it; the numeric form is the same
  // character.
  fuzz::Guarded([&] { page.ReadFromString(ReplaceAll(text, "&nbsp;", "&#160;")); });
  // The guard absorbs a parse exception, so this test is what turns a failed reread into a trap.
  if (!page.HasRoot()) __builtin_trap();
}

// The generators are static and carry their settings from one input to the next, so each setter
// has to be called again before rendering. A segment that fails to parse leaves its reference null
// and its page is skipped.
void RenderPersonPages(const std::string& pidText, const std::string& stfText, bool hideLinks) {
  TRef<IPID> pid;
  fuzz::Guarded([&] { THL7ComboBase::SegmentFromString("PID", "PID|" + pidText, pid); });
  // One generator of each page serves every input, as a page keeps its generator.
  static TRef<IHTMLForPID> patientPage = MakeRef<TebPIDHtmlGeneration>();
  static TRef<IHTMLForSTF> staffPage = CreateSTFHTMLGenerator(nullptr);
  if (pid) {
    TRef<IHTMLForPID> page = patientPage;
    page->SetHideLinks(hideLinks);
    page->SetPID(pid);
    fuzz::Guarded([&] { CheckPersonPage(page->RenderHTML()); });
  }
  TRef<ISTF> stf;
  fuzz::Guarded([&] { THL7ComboBase::SegmentFromString("STF", "STF|" + stfText, stf); });
  if (stf) {
    TRef<IHTMLForSTF> page = staffPage;
    page->SetHideLinks(hideLinks);
    // Tied to the same bit as the links: the staff page is rendered either with links and content
    // only, or with neither.
    page->SetContentOnly(!hideLinks);
    page->SetSTF(stf);
    fuzz::Guarded([&] { CheckPersonPage(page->RenderHTML()); });
  }
}

void RenderReferral(TdmREFHandler& handler, const TRef<IHTMLDisplayParams>& params) {
  TRef<IMESSAGE_REF> ref = handler.GetREF();
  TXMLDoc page("div");
  TXMLNode* root = page.Root();
  // Each section has its own guard, so a raise in the banner still lets allergies, providers and
  // medications be written to the same root.
  fuzz::Guarded([&] {
    CreateREFHeaderGenerator(ref->GetMSH(), ref->GetRF1(), ref->GetPID(), nullptr)
        ->GenerateHTML(root, params);
  });
  fuzz::Guarded([&] {
    TRef<IHTMLforAL1> allergies = CreateAL1Generator();
    allergies->RenderHeader(root);
    for (std::int32_t i = 0; i < fuzz::Bounded(ref->AL1Count()); ++i)
      fuzz::Guarded([&] { allergies->RenderAllergy(root, ref->GetAL1(i), "odd"); });
  });
  fuzz::Guarded([&] { CreatePRDGenerator(ReferralPRDList(ref))->RenderProviders(root, params); });
  fuzz::Guarded([&] {
    TRef<IHTMLforRXO> medications = CreateRXOGenerator();
    TRef<IMESSAGE_RXO> medication = Supports<IMESSAGE_RXO>(TRef<IMESSAGE_REF>(ref));
    for (std::int32_t i = 0; i < fuzz::Bounded(ref->GetMedicationCount()); ++i)
      fuzz::Guarded([&] {
        // The medication reference is another interface of the same referral, so the index has to
        // be set before the three renders read through it.
        ref->SetMedicationIndex(i);
        medications->RenderCurrentMedication(root, medication, "even");
        medications->RenderPastMedication(root, medication, "odd");
        medications->RenderCurrentMedicationFromMHR(root, medication, "even");
      });
  });
  fuzz::TrapUnlessPageRereads(page);
  if (page.WriteToString().find("<script") != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (StartPageTestFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  const std::uint8_t options = input.ConsumeIntegral<std::uint8_t>();
  // A backslash followed by another character ends this string early, and a doubled one stands for
  // a single backslash. Input "AB\.CD\.EF" plus the option byte gives AB, CD and EF; the referral
  // takes its bytes unchanged.
  const std::string pidText = input.ConsumeRandomLengthString(2048);
  const std::string stfText = input.ConsumeRandomLengthString(2048);
  const std::string referral = input.ConsumeRemainingBytesAsString();
  // Bit 1 goes to the details pages, the next four to the referral: 19 (16 + 2 + 1) hides links
  // and sets dashboard and web.
  RenderPersonPages(pidText, stfText, options & 1);
  TRef<TdmREFHandler> handler = fuzz::LoadedHandler<TdmREFHandler>(kPersonPagesREFStart + referral);
  if (!handler) return 0;
  TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
  params->SetForWeb(options & 2);
  params->SetForPrinter(options & 4);
  params->SetForWebOnline(options & 8);
  params->SetForDashboard(options & 16);
  RenderReferral(*handler, params);
  return 0;
}
