// Labels, message boxes and tool tips that show a text as it is.
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"

#include <QByteArray>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>

namespace halyard {

QLabel* NewPlainLabel(QWidget* parent) {
  return NewPlainLabel(QString(), parent);
}

QLabel* NewPlainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

namespace {

const QString kPlainOpening = QStringLiteral("<p style='white-space:pre'>");
const QString kPlainClosing = QStringLiteral("</p>");

}  // namespace

QString AsPlainText(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  // Already in this form (a tool tip copied from an action that has it): kept, not escaped
  // twice. Without a '<' inside, the paragraph can hold no markup of its own.
  if (text.startsWith(kPlainOpening) && text.endsWith(kPlainClosing) &&
      text.size() >= kPlainOpening.size() + kPlainClosing.size() &&
      !QStringView(text).mid(kPlainOpening.size(), text.size() - kPlainOpening.size() -
                                                       kPlainClosing.size())
           .contains(u'<'))
    return text;
  return kPlainOpening + text.toHtmlEscaped() + kPlainClosing;
}

QString TextForRole(int role, const QString& text) {
  return role == Qt::ToolTipRole ? AsPlainText(text) : text;
}

std::string EscapedForMarkup(const std::string& text) {
  return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

QVariant TEmbeddedOnlyTextDocument::loadResource(int type, const QUrl& name) {
  if (type != QTextDocument::ImageResource) return {};
  // Only pictures the document carries in itself. Any other name gets an empty picture of its
  // own: with none, Qt's picture handler would load the name itself as a file.
  QImage image;
  if (name.scheme() == QLatin1String("data")) {
    const QString text = name.toString(QUrl::FullyEncoded);
    const qsizetype comma = text.indexOf(',');
    if (comma >= 0 && text.left(comma).endsWith(QLatin1String(";base64")))
      image = QImage::fromData(QByteArray::fromBase64(text.mid(comma + 1).toLatin1()));
  }
  if (image.isNull()) {
    image = QImage(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
  }
  addResource(type, name, image);
  return image;
}

TPlainMessageBox::TPlainMessageBox(QWidget* parent) : QMessageBox(parent) {
  setTextFormat(Qt::PlainText);
}

TPlainMessageBox::TPlainMessageBox(Icon icon, const QString& title, const QString& text,
                                   StandardButtons buttons, QWidget* parent,
                                   Qt::WindowFlags flags)
    : QMessageBox(icon, title, QString(), buttons, parent, flags) {
  // The format first: the text set in QMessageBox's constructor would be read in the automatic
  // one, and its word wrap chosen by it.
  setTextFormat(Qt::PlainText);
  setText(text);
}

void TPlainMessageBox::setInformativeText(const QString& text) {
  QMessageBox::setInformativeText(text);
  MakeInformativeTextPlain();
}

void TPlainMessageBox::showEvent(QShowEvent* event) {
  MakeInformativeTextPlain();
  QMessageBox::showEvent(event);
}

void TPlainMessageBox::MakeInformativeTextPlain() {
  // The label QMessageBox makes for the informative text, by the name Qt gives it.
  if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
    label->setTextFormat(Qt::PlainText);
}

QMessageBox::StandardButton ShowPlainMessageBox(QMessageBox::Icon icon, QWidget* parent,
                                                const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) {
  // The buttons and the default one as QMessageBox's own static boxes choose them: in the order
  // of their flags, the default the one asked for, else the first that accepts.
  TPlainMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
  for (unsigned mask = QMessageBox::FirstButton; mask <= QMessageBox::LastButton; mask <<= 1) {
    const auto standard = static_cast<QMessageBox::StandardButton>(buttons.toInt() & mask);
    if (standard == QMessageBox::NoButton) continue;
    QPushButton* button = box.addButton(standard);
    if (box.defaultButton()) continue;
    if (defaultButton == QMessageBox::NoButton ? box.buttonRole(button) == QMessageBox::AcceptRole
                                               : standard == defaultButton)
      box.setDefaultButton(button);
  }
  BelongToWindow(box, ShownOwnerWindow(parent));
  if (box.exec() == -1) return QMessageBox::Cancel;
  return box.standardButton(box.clickedButton());
}

}  // namespace halyard
