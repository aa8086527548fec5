// The program's own pictures, drawn in code: the toolbar image list
// (imlToolbarIcons) and the product logo of the splash window.
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "qt/qt_widgets.h"

namespace quenza {

namespace {

// Draws a white 16x16 page outline with its top-right corner cut off. Both the "new" and "add"
// icons use it.
void draw_page(QPainter &p) {
  QPolygonF page({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}});
  p.setPen(QPen(QColor(70, 70, 70), 1));
  p.setBrush(Qt::white);
  p.drawPolygon(page);
  // These two lines draw the fold of the cut-off corner.
  p.drawLine(QPointF(10, 1), QPointF(10, 4));
  p.drawLine(QPointF(10, 4), QPointF(13, 4));
}

// Draws a 2-pixel shaft at x 5 with a filled triangular head at the top when up is true, otherwise
// at the bottom.
void draw_arrow(QPainter &p, bool up, const QColor &color) {
  p.setPen(QPen(color, 2));
  p.drawLine(QPointF(5, 3), QPointF(5, 13));
  QPolygonF head = up ? QPolygonF({{1, 6}, {5, 1}, {9, 6}}) : QPolygonF({{1, 10}, {5, 15}, {9, 10}});
  // The head is filled with no outline so its tip stays sharp.
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPolygon(head);
}

}  // namespace

// Paints a 16x16 icon chosen by name on a transparent background. An unrecognised name gives a
// blank, transparent icon rather than an error.
QIcon toolbar_icon(const std::string &image) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (image == "new") {
    draw_page(p);
  } else if (image == "open") {
    p.setPen(QPen(QColor(140, 100, 20), 1));
    p.setBrush(QColor(250, 205, 90));
    // Half-pixel coordinates with a 1-pixel pen put the outlines on pixel centres, so edges stay
    // crisp under antialiasing.
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
  } else if (image == "save") {
    p.setPen(QPen(QColor(20, 40, 110), 1));
    p.setBrush(QColor(60, 100, 200));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
  } else if (image == "add") {
    draw_page(p);
    p.setPen(QPen(QColor(20, 150, 40), 3));
    p.drawLine(QPointF(8, 7), QPointF(8, 14));
    p.drawLine(QPointF(4.5, 10.5), QPointF(11.5, 10.5));
  } else if (image == "extract") {
    p.setPen(QPen(QColor(120, 80, 30), 1));
    p.setBrush(QColor(215, 170, 100));
    p.drawRect(QRectF(1.5, 8.5, 13, 6));
    p.setPen(QPen(QColor(220, 110, 0), 2));
    p.drawLine(QPointF(8, 9), QPointF(8, 2));
    p.drawLine(QPointF(5, 5), QPointF(8, 2));
    p.drawLine(QPointF(11, 5), QPointF(8, 2));
  } else if (image == "delete") {
    p.setPen(QPen(QColor(200, 20, 20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 3), QPointF(13, 13));
    p.drawLine(QPointF(13, 3), QPointF(3, 13));
  } else if (image == "ascending" || image == "descending") {
    // The arrow sits on the left and two letters on the right: ascending shows an up arrow with A
    // above Z, descending a down arrow with Z above A.
    bool up = image == "ascending";
    draw_arrow(p, up, QColor(30, 90, 170));
    QFont font = p.font();
    font.setPixelSize(7);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    // Each letter gets a 7x8 box in the right-hand column (x 9 to 16), one in the top half and one
    // in the bottom half.
    p.drawText(QRectF(9, 0, 7, 8), Qt::AlignCenter, up ? "A" : "Z");
    p.drawText(QRectF(9, 8, 7, 8), Qt::AlignCenter, up ? "Z" : "A");
  } else if (image == "help") {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 110, 210));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, "?");
  }
  return QIcon(pixmap);
}

// Paints the 117x155 logo on a transparent background; the toolkit also uses it as the window
// icon.
QPixmap product_logo() {
  QPixmap pixmap(117, 155);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // A folder-coloured archive with a zipper down its middle.
  QLinearGradient fill(0, 0, 117, 155);
  // The gradient runs diagonally across the whole pixmap, from light at the top-left to dark at
  // the bottom-right.
  fill.setColorAt(0, QColor(255, 214, 102));
  fill.setColorAt(1, QColor(214, 140, 30));
  p.setPen(QPen(QColor(120, 70, 10), 2));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(6, 10, 105, 138), 10, 10);
  p.setPen(QPen(QColor(90, 90, 90), 3));
  // The zipper's teeth alternate left (x 52–58) and right (x 60–66) of the centre, each right
  // tooth 4 pixels below its left one. With y from 16 to 104 in steps of 8, that makes 12 pairs.
  for (int y = 16; y < 110; y += 8) {
    p.drawLine(QPointF(52, y), QPointF(58, y));
    p.drawLine(QPointF(60, y + 4), QPointF(66, y + 4));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 70, 70));
  // The pull tab sits just below the last tooth, from y 110 down to 136.
  p.drawRoundedRect(QRectF(50, 110, 18, 26), 4, 4);
  QFont font = p.font();
  font.setPixelSize(34);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(255, 255, 255, 220));
  // The letter goes in the top-left part of the body, in white at alpha 220 so the gradient shows
  // through slightly.
  p.drawText(QRectF(6, 10, 44, 60), Qt::AlignCenter, "Q");
  return pixmap;
}

}  // namespace quenza
