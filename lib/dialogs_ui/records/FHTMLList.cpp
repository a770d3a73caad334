/*
 * Turns lines of simple HTML into plain list items and shows them in a modal dialog. SetLines
 * replaces the items, and ItemOfLine makes each one, stripping the tags from the text and reading
 * shading, colour, weight and indent from the untouched line. Formatting therefore covers a whole
 * item, even if the tag wrapped only part of the line.
 */
#include "dialogs_ui/records/FHTMLList.h"
#include "ui/placement/WindowOwner.h"

#include <QColor>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace halyard {

namespace {

constexpr int kItemHeight = 16;

// The colour a line's attribute names: "#rrggbb" or one of the names the lines use.
QColor LineColour(const QString& value) {
  // QColor does not know the name clWhite, so it is mapped here; a name QColor cannot read gives
  // an invalid colour.
  if (value.compare(QStringLiteral("clWhite"), Qt::CaseInsensitive) == 0) return Qt::white;
  return QColor(value);
}

// Takes the first match, ignoring case, and needs the value in double quotes. An absent tag, an
// absent attribute and an empty value all give an empty string, so callers test isEmpty().
QString AttributeOf(const QString& line, const QString& tag, const QString& attribute) {
  const QRegularExpression pattern(
      QStringLiteral("<%1\\b[^>]*\\b%2=\"([^\"]*)\"").arg(tag, attribute),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = pattern.match(line);
  return match.hasMatch() ? match.captured(1) : QString();
}

// One line as a list item: its text without tags, its shading, colour, weight and indent.
QListWidgetItem* ItemOfLine(const std::string& html) {
  const QString line = QString::fromStdString(html);
  QString text = line;
  text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
  text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
  text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
  text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
  const QString indent = AttributeOf(line, QStringLiteral("IND"), QStringLiteral("x"));
  // Four units make one space, with a minimum of one: x="40" gives 10 spaces, while x="2" or a
  // value that is not a number gives 1.
  if (!indent.isEmpty()) text.prepend(QString(std::max(1, indent.toInt() / 4), QLatin1Char(' ')));
  auto* item = new QListWidgetItem(text);
  item->setData(Qt::UserRole, line);
  const QString background = AttributeOf(line, QStringLiteral("BODY"), QStringLiteral("bgcolor"));
  if (!background.isEmpty()) item->setBackground(LineColour(background));
  const QString colour = AttributeOf(line, QStringLiteral("FONT"), QStringLiteral("color"));
  if (!colour.isEmpty()) item->setForeground(LineColour(colour));
  if (line.contains(QStringLiteral("<B>"), Qt::CaseInsensitive)) {
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
  }
  item->setSizeHint(QSize(0, std::max(kItemHeight, item->sizeHint().height())));
  return item;
}

}  // namespace

TfrmHTMLList::TfrmHTMLList(QWidget* parent) : QDialog(parent) {
  resize(531, 377);
  auto* layout = new QVBoxLayout(this);
  HTMListBox1 = new QListWidget(this);
  HTMListBox1->setSelectionMode(QAbstractItemView::NoSelection);
  layout->addWidget(HTMListBox1, 1);
  auto* buttons = new QDialogButtonBox(this);
  btnClose = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void TfrmHTMLList::SetLines(const std::vector<std::string>& lines) {
  HTMListBox1->clear();
  for (const std::string& line : lines) HTMListBox1->addItem(ItemOfLine(line));
}

int TfrmHTMLList::ShowHTMLList(QWidget* owner, const std::string& caption,
                               const std::vector<std::string>& lines) {
  TfrmHTMLList dialog(owner);
  dialog.setWindowTitle(QString::fromStdString(caption));
  dialog.SetLines(lines);
  BelongToWindow(dialog, ShownOwnerWindow(owner));
  return dialog.exec();
}

}  // namespace halyard
