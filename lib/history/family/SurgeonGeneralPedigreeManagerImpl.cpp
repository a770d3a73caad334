/*
 * Imports and exports a family history as HL7 family history XML through libxml2. An import parses
 * the text, reads the proband and the relatives into a staged history, derives the parent links
 * from role codes and then moves the result into the caller's history. An export builds a new
 * document from the proband and from the relatives that have a relationship identifier, with a
 * TRelationshipCalculator supplying the role codes. Unreadable, oversized or unsuitable files
 * raise EFamilyHistoryFileError, while a bad age or date inside a file is read as not known and
 * the import goes on.
 */
#include "history/family/SurgeonGeneralPedigreeManagerImpl.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <vector>

#include "XML/LibxmlDocument.h"
#include "core/DateUtils.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "history/family/FamilyHistoryImpl.h"
#include "history/family/RelationshipCalculator.h"
#include "hl7/types/HL7Contrns.h"
#include "util/UDateTimeUtils.h"

namespace halyard {

namespace {

// Import requires this system name on a relative's code and export writes the same one, so a
// changed text would make import skip the relatives of files already exported.
constexpr const char* kFamilyHistoryModel = "HL7 Family History Model";
// The spelling written on export. Import folds it into SCT through IsSnomedSystem.
constexpr const char* kSnomedExport = "SNOMED_CT";
constexpr const char* kMaleCode = "248153007";
constexpr const char* kFemaleCode = "248152002";
// ReadAge compares this display name exactly, including case, so export and import have to share
// the text.
constexpr const char* kEstimatedAge = "Estimated Age";
constexpr const char* kAgeAtDeath = "Age at Death";
constexpr const char* kDeathCode = "419620001";

// ---------------------------------------------------------------------------------------------
// Reading the document

std::string Name(const xmlNode* node) {
  return node && node->name ? reinterpret_cast<const char*>(node->name) : std::string();
}

// The first element child of exactly that name.
xmlNode* Child(xmlNode* node, const char* name) {
  if (!node) return nullptr;
  // In libxml2 the node name excludes any namespace prefix, so prefixed elements match too. The
  // comparison is case-sensitive, unlike the SameText tests made on some element names further
  // down.
  for (xmlNode* child = node->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE && Name(child) == name) return child;
  return nullptr;
}

xmlNode* Path(xmlNode* node, std::initializer_list<const char*> names) {
  // Child answers null for a null node, so one missing step makes the whole path null and callers
  // need a single test.
  for (const char* name : names) node = Child(node, name);
  return node;
}

// Collects the element children in document order and leaves out text and comment nodes; a null
// node gives an empty list.
std::vector<xmlNode*> Elements(xmlNode* node) {
  std::vector<xmlNode*> result;
  if (!node) return result;
  for (xmlNode* child = node->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE) result.push_back(child);
  return result;
}

// The attribute's value; empty when the element or the attribute is missing.
std::string Attr(xmlNode* node, const char* name) {
  if (!node) return {};
  // libxml2 allocates the returned value, so it is copied into a string and then released with
  // xmlFree. Attributes that belong to a namespace are not found by this call.
  xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  std::string result(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return result;
}

void LogBadInput(const std::string& text) {
  // Without a framework log the message is dropped, and the import carries on.
  if (const TRef<IebLog> log = FrameworkLog())
    log->SendString(llInfo, "Family history import: " + text, "");
}

// A bound of an age range; a text that is not a whole number reads as absent, with a log line.
bool ReadBound(xmlNode* bound, int& value) {
  if (!bound) return false;
  const std::string text = Trim(Attr(bound, "value"));
  if (TryStrToInt(text, value)) return true;
  LogBadInput("an age bound is not a whole number");
  return false;
}

// The age of element `age` when its code has the expected display name and it has a value in
// years: the mean of low and high, the one bound present, or the value's own value.
double ReadAge(xmlNode* age, const char* expectedName) {
  // Zero stands for an age that is not known: a missing code or value, another display name or
  // another unit all end there, and AddEstimatedAge writes such an age as unknown.
  xmlNode* code = Child(age, "code");
  xmlNode* value = Child(age, "value");
  if (!code || !value || Attr(code, "displayName") != expectedName || Attr(value, "unit") != "year")
    return 0;
  int low = 0;
  int high = 0;
  const bool hasLow = ReadBound(Child(value, "low"), low);
  const bool hasHigh = ReadBound(Child(value, "high"), high);
  // Bounds 30 and 39 give 69 / 2 = 34.5, truncated to 34. The sum is formed as a double, so two
  // large bounds cannot overflow an int.
  if (hasLow && hasHigh) return std::trunc((static_cast<double>(low) + high) / 2);
  if (hasLow) return low;
  if (hasHigh) return high;
  int single = 0;
  // The form with a single value is the one AddRelative writes for an age at death.
  if (ReadBound(Child(value, "value"), single)) return single;
  return 0;
}

TRelativeGender GenderFrom(xmlNode* genderCode) {
  // Only the display name decides; the code attribute that AddGender writes beside it is not
  // consulted. A missing element gives an empty name and so an unknown gender.
  const std::string name = Attr(genderCode, "displayName");
  if (SameText(name, "male")) return rgMale;
  if (SameText(name, "female")) return rgFemale;
  return rgUnknown;
}

bool IsSnomedSystem(const std::string& system) {
  return SameText(system, "SCT") || SameText(system, "SNOMED-CT") || SameText(system, "SNOMED_CT");
}

// An HL7 time stamp ("yyyymmdd", more digits may follow) or "mm/dd/yyyy", as the day it names.
bool ReadDate(const std::string& raw, TDateTime& date) {
  const std::string text = Trim(raw);
  int y = 0;
  int m = 0;
  int d = 0;
  // Eight leading digits guarantee that the three conversions below succeed, and whatever follows
  // them is ignored: 19800214093000 gives year 1980, month 2 and day 14. The unsigned char
  // parameter keeps isdigit defined for bytes above 127.
  if (text.size() >= 8 && std::all_of(text.begin(), text.begin() + 8,
                                        [](unsigned char c) { return std::isdigit(c) != 0; })) {
    y = std::stoi(text.substr(0, 4));
    m = std::stoi(text.substr(4, 2));
    d = std::stoi(text.substr(6, 2));
  } else {
    const std::size_t first = text.find('/');
    // When there is no first slash, the second takes the same npos, so the one test below covers
    // both. The text 3/7/1980 gives month 3, day 7 and year 1980.
    const std::size_t second = first == std::string::npos ? first : text.find('/', first + 1);
    if (second == std::string::npos) return false;
    if (!TryStrToInt(text.substr(0, first), m) ||
        !TryStrToInt(text.substr(first + 1, second - first - 1), d) ||
        !TryStrToInt(text.substr(second + 1), y))
      return false;
  }
  // Well-formed digits need not name a real day: 19800230 gets this far and is refused here.
  return TryEncodeDate(y, m, d, date);
}

// The calendar age from one day to another, 0 for a span that runs backwards.
double WholeYears(TDateTime from, TDateTime to) {
  int years = 0;
  return TryAgeInYears(from, to, years) ? years : 0;
}

void ImportConditions(xmlNode* subjectOf2, const TRef<IRelative>& relative) {
  const TRef<IClinicalGenomicChoices> choices = relative->GetClinicalGenomicChoices();
  for (xmlNode* observation : Elements(subjectOf2)) {
    if (!SameText(Name(observation), "clinicalObservation")) continue;
    const bool deathMarker =
        Attr(Path(observation, {"sourceOf", "code"}), "displayName") == "death";
    xmlNode* codeNode = Child(observation, "code");
    const std::string code = Attr(codeNode, "code");
    const std::string text = Attr(codeNode, "displayName");
    std::string system = Attr(codeNode, "codeSystemName");
    // The accepted spellings are brought to one name, the same one TRelationshipCalculator gives
    // its concepts.
    if (IsSnomedSystem(system)) system = "SCT";
    // A death marker makes no condition of its own. It flags the condition with the same code,
    // which must have been read earlier in the file; a code not found is passed over.
    if (deathMarker) {
      if (const TRef<IClinicalGenomicChoice> condition = choices->ByCondition(code))
        condition->SetCauseOfDeath(true);
      continue;
    }
    const TRef<IClinicalGenomicChoice> condition = choices->NewClinicalGenomicChoice();
    TRef<IHL7CE> observed = MakeRef<TDefaultCE>();
    observed->SetIdentifier(code);
    observed->SetText(text);
    observed->SetNameOfCodingSystem(system);
    condition->SetClinicalObservation(observed);
    if (xmlNode* age = Path(observation, {"subject", "dataEstimatedAge"}))
      condition->SetDataEstimatedAge(ReadAge(age, kEstimatedAge));
    // The negation may come as a child element or as an attribute of the observation; export
    // writes the attribute.
    if (SameText(Attr(Child(observation, "negationInd"), "value"), "true") ||
        SameText(Attr(observation, "negationInd"), "true"))
      condition->SetNegationIndicator(true);
  }
}

void ImportRelative(xmlNode* element, const TRef<IFamilyHistory>& fhx) {
  xmlNode* code = Child(element, "code");
  if (!code || !SameText(Attr(code, "codeSystemName"), kFamilyHistoryModel)) {
    LogBadInput("a relative without a family-history relationship code is skipped");
    return;
  }
  // A generated identifier stands until the file's own replaces it below, so a relative without
  // one can still be named as a parent by LinkParents.
  const TRef<IRelative> relative = fhx->GetRelatives()->AddNewRelative(fhx->NextRelativeID());
  // The name of the relationship serves as the relative's name until a formatted name is found.
  relative->SetRelativeName(Attr(code, "displayName"));
  relative->AddRelationshipRoleType(Attr(code, "code"), Attr(code, "displayName"));
  xmlNode* holder = Child(element, "relationshipHolder");
  // This works without a holder as well: Child and Attr pass the null through and the gender
  // becomes unknown. The steps that need the holder come after the test below.
  relative->SetGender(GenderFrom(Child(holder, "administrativeGenderCode")));
  if (!holder) return;
  const std::string id = Attr(Child(holder, "id"), "extension");
  if (!id.empty()) relative->SetRelativeID(id);
  const std::string name = Attr(Child(holder, "name"), "formatted");
  if (!name.empty()) relative->SetRelativeName(name);
  if (xmlNode* age = Child(holder, "dataEstimatedAge"))
    relative->SetLivingEstimatedAge(ReadAge(age, kEstimatedAge));
  if (xmlNode* subjectOf1 = Child(holder, "subjectOf1")) {
    xmlNode* age = Child(subjectOf1, "deceasedEstimatedAge");
    relative->SetDeceasedEstimatedAge(age ? ReadAge(age, kAgeAtDeath) : 0);
  }
  if (xmlNode* subjectOf2 = Child(holder, "subjectOf2")) ImportConditions(subjectOf2, relative);
}

// The identifier of the one relative with the role; empty when there is not exactly one.
std::string OnlyWithRole(const TRef<IFamilyHistory>& fhx, const char* role) {
  // With two relatives in one role it cannot be told which of them is meant, so no link is made.
  const TRef<IRelatives> found = fhx->RelativesWithRelationshipRoleType(role);
  return found->GetCount() == 1 ? found->GetRelative(0)->GetRelativeID() : std::string();
}

// Import reads no parent references from the file, so the links are derived from the roles alone.
// The proband and its brothers and sisters share NFTH and NMTH, the father and his siblings take
// PGRFTH and PGRMTH, and the mother's side takes MGRFTH and MGRMTH. Relatives in roles not listed
// here get no parents.
void LinkParents(const TRef<IFamilyHistory>& fhx) {
  fhx->SetNaturalFatherID(OnlyWithRole(fhx, "NFTH"));
  fhx->SetNaturalMotherID(OnlyWithRole(fhx, "NMTH"));
  const TRef<IRelatives> relatives = fhx->GetRelatives();
  // By position: a partner added here is visited later in the same walk.
  for (int index = 0; index < relatives->GetCount(); ++index) {
    const TRef<IRelative> relative = relatives->GetRelative(index);
    const std::string role = relative->GetRelationshipRoleIdentifier();
    const auto setParents = [&](const char* fatherRole, const char* motherRole) {
      relative->SetNaturalFatherID(OnlyWithRole(fhx, fatherRole));
      relative->SetNaturalMotherID(OnlyWithRole(fhx, motherRole));
    };
    if (SameText(role, "NBRO") || SameText(role, "NSIS")) {
      setParents("NFTH", "NMTH");
    } else if (SameText(role, "SON") || SameText(role, "DAU")) {
      // A son or daughter has the proband as one parent, and the proband's gender decides which.
      // Any gender other than male takes the mother's place, which leaves the father's place to
      // the partner.
      const bool probandMale = fhx->GetGender() == rgMale;
      if (probandMale) relative->SetNaturalFatherID(fhx->GetRelativeID());
      else relative->SetNaturalMotherID(fhx->GetRelativeID());
      // The first partner found is used. When there is none, one named Partner is added, so that
      // the child has two parents in the tree.
      const TRef<IRelatives> partners = fhx->PartnersOf(fhx);
      TRef<IRelative> partner = partners->GetCount() > 0 ? partners->GetRelative(0) : nullptr;
      if (!partner) {
        partner = relatives->AddNewRelative(fhx->NextRelativeID());
        partner->SetRelativeName("Partner");
      }
      // The partner is given the gender that fills the parent's place the proband left open.
      partner->SetGender(probandMale ? rgFemale : rgMale);
      if (partner->GetGender() == rgMale) relative->SetNaturalFatherID(partner->GetRelativeID());
      else relative->SetNaturalMotherID(partner->GetRelativeID());
    } else if (SameText(role, "PUNCLE") || SameText(role, "PAUNT") || SameText(role, "NFTH")) {
      setParents("PGRFTH", "PGRMTH");
    } else if (SameText(role, "MUNCLE") || SameText(role, "MAUNT") || SameText(role, "NMTH")) {
      setParents("MGRFTH", "MGRMTH");
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Writing the document

xmlNode* Add(xmlNode* parent, const char* name) {
  return xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar*>(name), nullptr);
}

xmlNode* Set(xmlNode* node, const char* name, const std::string& value) {
  // xmlNewProp takes the raw text and escapes it only when the document is saved, so names with an
  // ampersand must not be escaped beforehand. It adds an attribute without looking for one of the
  // same name, so a name is to be set once on a node. The node is returned so that calls can be
  // nested.
  xmlNewProp(node, reinterpret_cast<const xmlChar*>(name),
             reinterpret_cast<const xmlChar*>(value.c_str()));
  return node;
}

xmlNode* AddCode(xmlNode* parent, const std::string& displayName, const std::string& system,
                 const std::string& code) {
  xmlNode* node = Add(parent, "code");
  Set(node, "displayName", displayName);
  Set(node, "codeSystemName", system);
  Set(node, "code", code);
  return node;
}

void AddGender(xmlNode* parent, TRelativeGender gender) {
  // An unknown gender is written by leaving the element out, which import reads back as unknown.
  if (gender == rgUnknown) return;
  xmlNode* node = Add(parent, "administrativeGenderCode");
  Set(node, "codeSystemName", kSnomedExport);
  Set(node, "displayName", gender == rgMale ? "male" : "female");
  Set(node, "code", gender == rgMale ? kMaleCode : kFemaleCode);
}

void AddEstimatedAge(xmlNode* parent, double age) {
  xmlNode* element = Add(parent, "dataEstimatedAge");
  xmlNode* code = AddCode(element, kEstimatedAge, "LOINC", "21611-9");
  // Ages of 0 or below are not known.
  if (!(age > 0)) {
    Set(code, "originalText", "unknown");
    return;
  }
  int low = 0;
  int high = 0;
  TSurgeonGeneralXMLFileManager::AgeRange(age, low, high);
  xmlNode* value = Set(Add(element, "value"), "unit", "year");
  Set(Add(value, "low"), "value", std::to_string(low));
  // Equal bounds mean an open upper end, so only the low one is written. Only the band survives a
  // round trip: an age of 38 is written as 30 to 39 and read back as 34.
  if (low < high) Set(Add(value, "high"), "value", std::to_string(high));
}

void AddConditions(xmlNode* subjectOf2, const TRef<IRelative>& relative) {
  const TRef<IClinicalGenomicChoices> choices = relative->GetClinicalGenomicChoices();
  const auto addObservationCode = [](xmlNode* observation, const TRef<IHL7CE>& ce) {
    // A code from another system is not written; the observation then carries only its negation
    // and its age.
    if (!IsSnomedSystem(ce->GetNameOfCodingSystem())) return;
    xmlNode* code = Add(observation, "code");
    Set(code, "codeSystemName", kSnomedExport);
    Set(code, "code", ce->GetIdentifier());
    Set(code, "displayName", ce->GetText());
    Set(code, "originalText", ce->GetText());
  };
  for (int index = 0; index < choices->GetCount(); ++index) {
    const TRef<IClinicalGenomicChoice> choice = choices->GetChoice(index);
    xmlNode* observation = Add(subjectOf2, "clinicalObservation");
    if (choice->GetNegationIndicator()) Set(observation, "negationInd", "true");
    addObservationCode(observation, choice->GetClinicalObservation());
    AddEstimatedAge(Add(observation, "subject"), choice->GetDataEstimatedAge());
  }
  // The causes of death get a second pass so that each marker follows all the conditions. Import
  // needs that order, because it can only flag a condition it has already read.
  for (int index = 0; index < choices->GetCount(); ++index) {
    const TRef<IClinicalGenomicChoice> choice = choices->GetChoice(index);
    if (!choice->GetCauseOfDeath()) continue;
    xmlNode* observation = Add(subjectOf2, "clinicalObservation");
    addObservationCode(observation, choice->GetClinicalObservation());
    xmlNode* code = Add(Add(observation, "sourceOf"), "code");
    Set(code, "codeSystemName", kSnomedExport);
    Set(code, "code", kDeathCode);
    Set(code, "displayName", "death");
  }
}

void AddRelative(xmlNode* patientPerson, const TRef<IFamilyHistory>& fhx,
                 const TRef<IRelative>& relative, TRelationshipCalculator& calculator) {
  // The side is asked for only when the relative is on the proband's level or an older one. A
  // younger relative takes the paternal column of the code table.
  const bool maternal = fhx->GetGenoGramLevel() >= relative->GetGenoGramLevel() &&
                        fhx->IsDescendent(relative, fhx, astMaternal);
  // A role found here is also stored on the relative, so an export changes the history it is
  // given.
  const std::string role =
      calculator.IdentifierFromSnomedCode(relative->GetRelationship()->GetIdentifier(), maternal);
  // A relationship held as a role code already (as an import leaves it) keeps that role.
  if (!role.empty())
    relative->AddRelationshipRoleType(
        role, TRelationshipCalculator::DisplayNameFromRelationshipRoleIdentifier(role));
  const std::string roleID = relative->GetRelationshipRoleIdentifier();

  xmlNode* element = Add(patientPerson, "relative");
  AddCode(element, TRelationshipCalculator::DisplayNameFromRelationshipRoleIdentifier(roleID),
          kFamilyHistoryModel, roleID);
  xmlNode* holder = Add(element, "relationshipHolder");
  // This parent reference names nobody, and import does not read it.
  xmlNode* parentReference = Add(holder, "relative");
  AddCode(parentReference, "Parent", kFamilyHistoryModel, "PAR");
  Add(parentReference, "relationshipHolder");
  AddGender(holder, relative->GetGender());
  if (relative->GetDeceased()) {
    bool known = true;
    double age = relative->GetDeceasedEstimatedAge();
    // An age at death of 0 or below counts as not recorded, and the age at the condition that
    // caused the death is used instead. Without such a condition the whole subjectOf1 element is
    // left out.
    if (!(age > 0)) {
      const TRef<IClinicalGenomicChoice> cause = relative->GetClinicalGenomicChoices()->CauseOfDeath();
      known = cause != nullptr;
      if (cause) age = cause->GetDataEstimatedAge();
    }
    if (known) {
      xmlNode* deceased = Add(Add(holder, "subjectOf1"), "deceasedEstimatedAge");
      AddCode(deceased, kAgeAtDeath, "LOINC", "39016-1");
      xmlNode* value = Set(Add(deceased, "value"), "unit", "year");
      // An age at death is written as whole years and not as a band: 67.8 becomes 67.
      Set(Add(value, "value"), "value", std::to_string(static_cast<long long>(std::trunc(age))));
    }
  }
  AddConditions(Add(holder, "subjectOf2"), relative);
  Set(Add(holder, "id"), "extension", relative->GetRelativeID());
  Set(Add(holder, "name"), "formatted", relative->GetRelativeName());
  // A relative with a living age gets no deceased indicator. Without one, a relative not marked as
  // deceased is written as UNKNOWN, since a missing age does not prove that the person is alive.
  if (relative->GetLivingEstimatedAge() > 0)
    AddEstimatedAge(holder, relative->GetLivingEstimatedAge());
  else
    Set(Add(holder, "deceasedIndCode"), "value", relative->GetDeceased() ? "true" : "UNKNOWN");
}

std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  // localtime_r fills the caller's own structure, whereas localtime shares one buffer between
  // threads.
  std::tm local{};
  localtime_r(&now, &local);
  // Room for any value of the fields, not only those of a real date.
  char text[40];
  // The month counts from 0 and the year from 1900, so tm_mon 2 becomes 03 and tm_year 95 becomes
  // 1995. The order of the parts is one that ReadDate accepts.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

TRef<TLibXMLDoc> BuildDocument(const TRef<IFamilyHistory>& fhx) {
  // One calculator serves the whole document, so its code table is built at most once per export.
  const TRef<TRelationshipCalculator> calculator =
      TRelationshipCalculator::CreateWithFamilyHistory(fhx);
  TRef<TLibXMLDoc> document = MakeRef<TLibXMLDoc>();
  document->LoadFromString(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<FamilyHistory moodCode=\"EVN\" classCode=\"OBS\"/>");
  // The nodes added from here on belong to the document, which frees them; the plain pointers are
  // good only while it lives.
  xmlNode* root = xmlDocGetRootElement(document->GetxmlDoc());
  Set(Add(root, "effectiveTime"), "value", TodayText());
  Set(Add(root, "methodCode"), "displayName", "Quandrel Corrish");
  xmlNode* subject = Set(Add(root, "subject"), "typeCode", "SBJ");
  xmlNode* patient = Set(Add(subject, "patient"), "classCode", "PAT");
  xmlNode* patientPerson = Add(patient, "patientPerson");
  Set(Add(patientPerson, "id"), "extension", fhx->GetRelativeID());
  Set(Add(patientPerson, "name"), "formatted", fhx->GetRelativeName());
  AddGender(patientPerson, fhx->GetGender());
  Add(patientPerson, "subjectOf2");
  const TRef<IRelatives> relatives = fhx->GetRelatives();
  for (int index = 0; index < relatives->GetCount(); ++index) {
    const TRef<IRelative> relative = relatives->GetRelative(index);
    // A relative whose relationship has no identifier is left out of the export, so relationships
    // have to be set before it runs.
    if (relative->GetRelationship()->GetIdentifier().empty()) continue;
    AddRelative(patientPerson, fhx, relative, *calculator);
  }
  return document;
}

// Reads the whole file, refusing one above the size limit.
std::string ReadFileBytes(const std::string& filePath) {
  // Binary mode makes the size found by seeking equal to the number of bytes that the read
  // returns.
  std::ifstream file(filePath, std::ios::binary);
  if (!file) throw EFamilyHistoryFileError("Cannot open file \"" + filePath + "\".");
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  if (size < 0) throw EFamilyHistoryFileError("Cannot read file \"" + filePath + "\".");
  // The limit is tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxFamilyHistoryFileSize) throw EFamilyHistoryFileError(kFamilyHistoryFileTooLarge);
  file.seekg(0, std::ios::beg);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (size > 0 && !file.read(bytes.data(), size))
    throw EFamilyHistoryFileError("Cannot read file \"" + filePath + "\".");
  return bytes;
}

// The parsed document; raises EFamilyHistoryFileError when it does not parse.
TRef<TLibXMLDoc> Parse(const std::string& xml) {
  // Tested here as well, because ImportXML takes text that has not passed through ReadFileBytes.
  if (static_cast<long long>(xml.size()) > kMaxFamilyHistoryFileSize)
    throw EFamilyHistoryFileError(kFamilyHistoryFileTooLarge);
  if (xml.empty()) throw EFamilyHistoryFileError(kNotAFamilyHistoryFile);
  TRef<TLibXMLDoc> document = MakeRef<TLibXMLDoc>();
  try {
    TStringStream stream(xml);
    document->LoadFromStream(stream);
  } catch (const Exception& error) {
    // The parser's error is raised again under the importer's own type with its message kept, so
    // callers have one kind of failure to handle.
    throw EFamilyHistoryFileError(std::string(kNotAFamilyHistoryFile) + " " + error.what());
  }
  if (!document->GetxmlDoc() || !xmlDocGetRootElement(document->GetxmlDoc()))
    throw EFamilyHistoryFileError(kNotAFamilyHistoryFile);
  return document;
}

}  // namespace

void TSurgeonGeneralXMLFileManager::AgeRange(double age, int& low, int& high) {
  // Ages above 60 share one band, shown by equal bounds, so that the exact age of an old person
  // does not appear.
  if (age > 60) {
    low = 60;
    high = 60;
    return;
  }
  // An age of 34 gives trunc(3.4) * 10 = 30 and a high of 39; an age of 7 gives 0 to 9.
  low = static_cast<int>(std::trunc(age / 10)) * 10;
  high = low + 9;
}

bool TSurgeonGeneralXMLFileManager::Import(const std::string& filePath,
                                           const TRef<IFamilyHistory>& fhx) {
  return ImportXML(ReadFileBytes(filePath), fhx);
}

bool TSurgeonGeneralXMLFileManager::ImportXML(const std::string& xml,
                                              const TRef<IFamilyHistory>& fhx) {
  HALYARD_ASSERT(fhx != nullptr, "TSurgeonGeneralXMLFileManager.ImportFamilyHistory: FHx must exist.");
  const TRef<TLibXMLDoc> document = Parse(xml);
  xmlNode* patientPerson =
      Path(xmlDocGetRootElement(document->GetxmlDoc()), {"subject", "patient", "patientPerson"});
  if (!patientPerson) throw EFamilyHistoryFileError(kNotAFamilyHistoryFile);
  // The relatives are counted before any is built, so a file with too many is refused at little
  // cost. The count goes by element name and includes relatives that ImportRelative would skip.
  int members = 0;
  for (xmlNode* child : Elements(patientPerson))
    if (SameText(Name(child), "relative")) ++members;
  if (members > kMaxImportedFamilyMembers)
    throw EFamilyHistoryFileError(
        Format(kFamilyHistoryTooManyMembers, {members, kMaxImportedFamilyMembers}));

  // Read into a family history of its own, which replaces the proband's details and relatives
  // only once the whole file has been read.
  const TRef<TFamilyHistory> staged = MakeRef<TFamilyHistory>();
  staged->SetIsProband(true);
  const TDateTime today = Date();
  // The birth time is read before the loop, so a deceasedInd of true, wherever it stands among the
  // elements, clears the living age afterwards.
  if (xmlNode* birthTime = Child(patientPerson, "birthTime")) {
    TDateTime born = 0;
    if (ReadDate(Attr(birthTime, "value"), born)) staged->SetLivingEstimatedAge(WholeYears(born, today));
  }
  // Looked up by name in advance, because deceasedInd may come before deceasedTime in the file.
  const std::string deceasedTime = Attr(Child(patientPerson, "deceasedTime"), "value");
  // The caller's next identifier is used when the file has no id element for the proband.
  staged->SetRelativeID(fhx->NextRelativeID());
  if (xmlNode* id = Child(patientPerson, "id")) staged->SetRelativeID(Attr(id, "extension"));
  for (xmlNode* child : Elements(patientPerson)) {
    const std::string name = Name(child);
    if (SameText(name, "name")) {
      staged->SetRelativeName(Attr(child, "formatted"));
    } else if (SameText(name, "administrativeGenderCode")) {
      staged->SetGender(GenderFrom(child));
    } else if (SameText(name, "deceasedInd")) {
      if (!SameText(Attr(child, "value"), "true")) continue;
      TDateTime born = 0;
      TDateTime died = 0;
      // The age at death needs both dates. When either is missing or unreadable the setter still
      // gets 0, which stands for an age not known.
      const bool spans = ReadDate(Attr(Child(patientPerson, "birthTime"), "value"), born) &&
                         ReadDate(deceasedTime, died);
      staged->SetLivingEstimatedAge(0);
      staged->SetDeceasedEstimatedAge(spans ? WholeYears(born, died) : 0);
    } else if (SameText(name, "relative")) {
      ImportRelative(child, staged);
    }
  }
  // Linking waits until the loop has ended, because a role may refer to a relative listed later
  // and the links of sons and daughters depend on the proband's gender.
  LinkParents(staged);

  fhx->SetRelativeID(staged->GetRelativeID());
  fhx->SetRelativeName(staged->GetRelativeName());
  fhx->SetGender(staged->GetGender());
  fhx->SetNaturalFatherID(staged->GetNaturalFatherID());
  fhx->SetNaturalMotherID(staged->GetNaturalMotherID());
  fhx->SetLivingEstimatedAge(staged->GetLivingEstimatedAge());
  fhx->SetDeceasedEstimatedAge(staged->GetDeceasedEstimatedAge());
  fhx->ClearRelationshipRoleType();
  const TRef<IRelatives> target = fhx->GetRelatives();
  const TRef<IRelatives> source = staged->GetRelatives();
  target->Clear();
  // The relatives themselves are handed over, not copies, and the staged list is then emptied so
  // that it lets go of them before the staged history is released.
  for (int index = 0; index < source->GetCount(); ++index) target->Add(source->Get(index));
  source->Clear();
  return true;
}

std::string TSurgeonGeneralXMLFileManager::ExportXML(const TRef<IFamilyHistory>& fhx) {
  return BuildDocument(fhx)->SaveAsString();
}

void TSurgeonGeneralXMLFileManager::SaveToFile(const std::string& filePath,
                                               const TRef<IFamilyHistory>& fhx) {
  BuildDocument(fhx)->SaveToFile(filePath);
}

bool TSurgeonGeneralXMLFileManager::IsSurgeonGeneralXMLFile(const std::string& filePath) {
  // Exceptions from reading and parsing become a plain no, so the question can be put to any file.
  // Only the method's display name is examined, so a yes does not promise that the import will
  // succeed.
  try {
    const TRef<TLibXMLDoc> document = Parse(ReadFileBytes(filePath));
    xmlNode* methodCode = Child(xmlDocGetRootElement(document->GetxmlDoc()), "methodCode");
    return methodCode && Attr(methodCode, "displayName").find("Surgeon General") != std::string::npos;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace halyard
