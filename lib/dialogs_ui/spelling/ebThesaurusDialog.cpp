#include "dialogs_ui/spelling/ebThesaurusDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace halyard {

namespace {

constexpr const char* kThesaurusCaption = "Thesaurus";
constexpr const char* kNoSynonyms = "(no synonyms)";

}  // namespace

TebThesaurusDialog::TebThesaurusDialog(TRef<ISpellChecker> checker, const std::string& word,
                                       QWidget* parent)
    : QDialog(parent), FChecker(std::move(checker)) {
  setObjectName("TebThesaurusDialog");
  setWindowTitle(kThesaurusCaption);
  FLookedUp = new QLineEdit(this);
  FLookedUp->setReadOnly(true);
  FSynonyms = new QListWidget(this);
  FReplaceWith = new QLineEdit(this);
  auto* fields = new QFormLayout;
  fields->addRow("Looked up:", FLookedUp);
  fields->addRow("Synonyms:", FSynonyms);
  fields->addRow("Replace with:", FReplaceWith);
  auto* buttons = new QDialogButtonBox(this);
  FLookUp = buttons->addButton("&Look Up", QDialogButtonBox::ActionRole);
  FPrevious = buttons->addButton("&Previous", QDialogButtonBox::ActionRole);
  FReplace = buttons->addButton("&Replace", QDialogButtonBox::AcceptRole);
  FClose = buttons->addButton("Close", QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FLookUp, &QPushButton::clicked, this,
          [this] { LookUp(FReplaceWith->text().trimmed().toStdString()); });
  connect(FPrevious, &QPushButton::clicked, this, &TebThesaurusDialog::Previous);
  connect(FSynonyms, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (item && item->flags().testFlag(Qt::ItemIsSelectable)) FReplaceWith->setText(item->text());
  });
  connect(FSynonyms, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (item && item->flags().testFlag(Qt::ItemIsSelectable)) LookUp(item->text().toStdString());
  });
  connect(FReplaceWith, &QLineEdit::textChanged, this,
          [this](const QString& text) { FReplace->setEnabled(!text.trimmed().isEmpty()); });
  LookUp(word);
}

std::string TebThesaurusDialog::Replacement() const {
  return FReplaceWith->text().trimmed().toStdString();
}

void TebThesaurusDialog::LookUp(const std::string& word) {
  if (word.empty() || (!FHistory.empty() && FHistory.back() == word)) return;
  FHistory.push_back(word);
  Show(word);
}

void TebThesaurusDialog::Previous() {
  if (FHistory.size() < 2) return;
  FHistory.pop_back();
  Show(FHistory.back());
}

void TebThesaurusDialog::Show(const std::string& word) {
  FLookedUp->setText(QString::fromStdString(word));
  FSynonyms->clear();
  const std::vector<std::string> synonyms =
      FChecker ? FChecker->Synonyms(word) : std::vector<std::string>{};
  for (const std::string& synonym : synonyms) FSynonyms->addItem(QString::fromStdString(synonym));
  if (synonyms.empty()) {
    auto* none = new QListWidgetItem(kNoSynonyms, FSynonyms);
    none->setFlags(Qt::ItemIsEnabled);
  }
  FReplaceWith->setText(QString::fromStdString(synonyms.empty() ? word : synonyms.front()));
  FPrevious->setEnabled(FHistory.size() > 1);
}

}  // namespace halyard
