// The widgets of the writer's pack pictures: the column of pictures with their captions in the
// images box, and the window that shows one picture at its own size when it is clicked.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <vector>

#include "prescribing_ui/writer/PrescriptionWriterPresenter.h"

class QScrollArea;

namespace halyard {

// One picture, scaled into its panel with its proportions kept; a click opens it full size.
class TWriterPictureLabel : public QLabel {
  Q_OBJECT

 public:
  TWriterPictureLabel(QPixmap picture, QWidget* parent);
  const QPixmap& Picture() const { return FPicture; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Rescale();

  QPixmap FPicture;
};

// Replaces what `box` shows by the pictures, first on top, each in a white panel with its
// caption below and 6 pixels between two; without a picture a centred "No Image Available".
void WriterFillProductImages(QScrollArea& box, const std::vector<TWriterProductImage>& images);

// The modal tool window showing `picture` at its own size, centred on the screen; a click on the
// picture closes it.
void WriterShowFullSizePicture(const QPixmap& picture, QWidget* parent);

}  // namespace halyard
