/*
 * Builds a starting family around a proband from eight counts, and shows the dialog that collects
 * those counts. The dialog keeps one text edit per count and enables OK only while they all parse;
 * Counts then turns the texts into numbers by position. AddFamilyMembers takes the numbers and
 * adds relatives generation by generation, because a child is linked to its parents by IDs that
 * must already have been given out. The family object stands for the proband too, so the proband's
 * own links are set on it directly.
 */
#include "history_ui/family/frmPedigreeSetup.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "history/family/FamilyHistoryTypes.h"
#include "hl7/types/HL7Contrns.h"
#include "ui/PlainText.h"

namespace halyard {

namespace {

// Text of nothing but blanks gives an empty string. The early return is needed because substr
// throws when it starts at npos.
std::string TrimmedCount(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// Name is the prefix that AddNumbered puts before the number, hence its trailing space. Members
// added singly leave it empty and pass their full name to AddMember.
struct TMemberRow {
  const char* Name;
  const char* Identifier;
  const char* Text;
  const char* AlternateIdentifier;
  const char* AlternateText;
};

// A null father or mother leaves that link unset, as for the grandparents and the partner.
TRef<IRelative> AddMember(const TRef<IFamilyHistory>& family, const std::string& name,
                          const TMemberRow& row, const TRef<IRelative>& father,
                          const TRef<IRelative>& mother, TRelativeGender gender) {
  const TRef<IRelative> relative = family->GetRelatives()->AddNewRelative(family->NextRelativeID());
  relative->SetRelativeName(name);
  const TRef<IHL7CE> relationship = relative->GetRelationship();
  relationship->SetIdentifier(row.Identifier);
  relationship->SetText(row.Text);
  relationship->SetNameOfCodingSystem("SCT");
  relationship->SetAlternateIdentifier(row.AlternateIdentifier);
  relationship->SetAlternateText(row.AlternateText);
  relationship->SetNameOfAlternateCodingSystem(kRelationshipRoleTypeSystem);
  if (father) relative->SetNaturalFatherID(father->GetRelativeID());
  if (mother) relative->SetNaturalMotherID(mother->GetRelativeID());
  relative->SetGender(gender);
  return relative;
}

// A count of 3 with "Uncle " adds "Uncle 1" to "Uncle 3"; zero or a negative count adds nobody.
// Numbering restarts with each call, so both sides of the family can have an "Uncle 1", told apart
// by the alternate code and the parents.
void AddNumbered(const TRef<IFamilyHistory>& family, int count, const TMemberRow& row,
                 const TRef<IRelative>& father, const TRef<IRelative>& mother, TRelativeGender gender) {
  for (int number = 1; number <= count; ++number)
    AddMember(family, std::string(row.Name) + std::to_string(number), row, father, mother, gender);
}

}  // namespace

// Accepts blank text, or an optional sign followed by one or two digits: "7", "+12" and "-3" pass,
// while "100", "-" and "4a" do not.
bool IsValidCount(const std::string& text) {
  const std::string count = TrimmedCount(text);
  if (count.empty()) return text.find_first_not_of(" \t\r\n") == std::string::npos;
  if (count != text) return false;  // a leading or trailing blank
  std::size_t at = (count[0] == '+' || count[0] == '-') ? 1 : 0;
  // The sign is not counted as a digit: "-12" has size 3 and at 1, which leaves 2.
  const std::size_t digits = count.size() - at;
  if (digits == 0 || digits > 2) return false;
  for (; at < count.size(); ++at)
    if (count[at] < '0' || count[at] > '9') return false;
  return true;
}

// Trims before validating, so " 7 " gives 7 here although IsValidCount refuses it untrimmed. Blank
// or invalid text gives 0.
int CountValue(const std::string& text) {
  const std::string count = TrimmedCount(text);
  if (count.empty() || !IsValidCount(count)) return 0;
  // The two-digit limit keeps the value within -99 to 99, so stoi cannot go out of range.
  return std::stoi(count);
}

// The four grandparents and two parents are added whatever the counts are; a null family is left
// alone.
void AddFamilyMembers(const TRef<IFamilyHistory>& family, const TFamilyCounts& counts) {
  if (!family) return;
  const TRef<IRelative> none;
  const TRef<IRelative> pgf = AddMember(family, "Grandfather", {"", "394856008", "paternal grandfather", "PGRFTH", "paternal grandfather"}, none, none, rgMale);
  const TRef<IRelative> pgm = AddMember(family, "Grandmother", {"", "394858009", "paternal grandmother", "PGRMTH", "paternal grandmother"}, none, none, rgFemale);
  const TRef<IRelative> mgf = AddMember(family, "Grandfather", {"", "394857004", "maternal grandfather", "MGRFTH", "maternal grandfather"}, none, none, rgMale);
  const TRef<IRelative> mgm = AddMember(family, "Grandmother", {"", "394859001", "maternal grandmother", "MGRMTH", "maternal grandmother"}, none, none, rgFemale);
  AddNumbered(family, counts.NumPaternalUncles, {"Uncle ", "38048003", "uncle", "PUNCLE", "paternal uncle"}, pgf, pgm, rgMale);
  AddNumbered(family, counts.NumPaternalAunts, {"Aunt ", "25211005", "aunt", "PAUNT", "paternal aunt"}, pgf, pgm, rgFemale);
  const TRef<IRelative> father = AddMember(family, "Father", {"", "9947008", "natural father", "NFTH", "natural father"}, pgf, pgm, rgMale);
  const TRef<IRelative> mother = AddMember(family, "Mother", {"", "65656005", "natural mother", "NMTH", "natural mother"}, mgf, mgm, rgFemale);
  AddNumbered(family, counts.NumMaternalUncles, {"Uncle ", "38048003", "uncle", "MUNCLE", "maternal uncle"}, mgf, mgm, rgMale);
  AddNumbered(family, counts.NumMaternalAunts, {"Aunt ", "25211005", "aunt", "MAUNT", "maternal aunt"}, mgf, mgm, rgFemale);
  AddNumbered(family, counts.NumBrothers, {"Brother ", "60614009", "natural brother", "NBRO", "natural brother"}, father, mother, rgMale);
  AddNumbered(family, counts.NumSisters, {"Sister ", "73678001", "natural sister", "NSIS", "natural sister"}, father, mother, rgFemale);
  // Links the proband, which is the family itself, to the parents now that they have IDs.
  family->SetNaturalFatherID(father->GetRelativeID());
  family->SetNaturalMotherID(mother->GetRelativeID());
  // The partner is added only as the children's other parent, so with 0 sons and 0 daughters none
  // is created.
  if (counts.NumSons + counts.NumDaughters <= 0) return;
  // A male proband gets a female partner; a proband of any other gender value gets a male one.
  const TRef<IRelative> partner =
      AddMember(family, "Partner", {"", "262043009", "partner", "SPS", "spouse"}, none, none,
                family->GetGender() != rgMale ? rgMale : rgFemale);
  const TRef<IRelative> proband(family);
  // The partner's gender decides the roles: a female partner makes the proband the father,
  // otherwise the proband is the mother.
  const bool probandFathers = partner->GetGender() == rgFemale;
  const TRef<IRelative> childFather = probandFathers ? proband : partner;
  const TRef<IRelative> childMother = probandFathers ? partner : proband;
  AddNumbered(family, counts.NumSons, {"Son ", "113160008", "natural son", "SON", "son"}, childFather, childMother, rgMale);
  AddNumbered(family, counts.NumDaughters, {"Daughter ", "83420006", "natural daughter", "DAU", "daughter"}, childFather, childMother, rgFemale);
}

TfrmAddFamilyMembers::TfrmAddFamilyMembers(QWidget* parent)
    : QDialog(parent), FButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel)) {
  setWindowTitle(QStringLiteral("Add Family Members"));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("<b>Building family tree</b><br/>Automatically add parents "
                                          "and grandparents, and add immediate family members."));
  title->setWordWrap(true);
  layout->addWidget(title);
  int index = 0;
  // The order of groups and labels fixes each edit's index: 0 to 3 for the proband, 4 and 5 for
  // the mother, 6 and 7 for the father. Counts relies on it, so a change here needs the same
  // change there.
  for (const auto& [group, labels] :
       {std::pair{" Proband ", std::vector<const char*>{"Number of brothers", "Number of sisters",
                                                         "Number of sons", "Number of daughters"}},
        std::pair{" Mother ", std::vector<const char*>{"Number of brothers", "Number of sisters"}},
        std::pair{" Father ", std::vector<const char*>{"Number of brothers", "Number of sisters"}}}) {
    auto* box = new QGroupBox(QString::fromUtf8(group));
    auto* form = new QFormLayout(box);
    for (const char* label : labels) {
      auto* edit = new QLineEdit(QStringLiteral("0"));
      FEdits[index++] = edit;
      form->addRow(AsPlainText(QString::fromUtf8(label)), edit);
      QObject::connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    }
    layout->addWidget(box);
  }
  // Adding the box to the dialog's layout makes the dialog its parent, which then deletes it.
  layout->addWidget(FButtons);
  QObject::connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QObject::connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Must come after the loop, since the check reads every entry of FEdits.
  UpdateOk();
}

QPushButton* TfrmAddFamilyMembers::OkButton() const { return FButtons->button(QDialogButtonBox::Ok); }

bool TfrmAddFamilyMembers::CountsAreValid() const {
  for (QLineEdit* edit : FEdits)
    if (!IsValidCount(edit->text().toStdString())) return false;
  return true;
}

void TfrmAddFamilyMembers::UpdateOk() { OkButton()->setEnabled(CountsAreValid()); }

// Fills TFamilyCounts by position, so its field order has to match the order in which the
// constructor created the edits.
TFamilyCounts TfrmAddFamilyMembers::Counts() const {
  const auto value = [this](int index) { return CountValue(FEdits[index]->text().toStdString()); };
  return {value(0), value(1), value(2), value(3), value(4), value(5), value(6), value(7)};
}

}  // namespace halyard
