/*
 * Draws and assembles pictures: it cuts and pastes images, marks places with red rings and arrows,
 * writes captions, and renders a list widget as an image. The drawing functions change the
 * caller's image in place through a painter that lives only for that call, while the others return
 * a new image. The RGB32 pictures made here have the four-byte pixels that the final reduction to
 * a smaller format reads.
 */
#include "help_pictures/annotate.h"

#include <QFont>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QtMath>
#include <cmath>

namespace pallvane::help_pictures {
namespace {

const QColor kMarkRed(230, 0, 0);

void UseMarker(QPainter& painter, int width) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kMarkRed, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

}  // namespace

QImage Blank(QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  // A QImage made from a size alone holds uninitialised pixels, so the fill must come first.
  picture.fill(Qt::white);
  return picture;
}

QImage Cut(const QImage& image, QRect region, QSize size) {
  QImage part = Blank(region.size());
  // The negative offset puts the region's corner at 0,0; whatever part of the region lies outside
  // the image stays white.
  Place(part, image, -region.topLeft());
  if (region.size() == size) return part;
  return part.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void Place(QImage& picture, const QImage& part, QPoint at) {
  QPainter painter(&picture);
  painter.drawImage(at, part);
}

void Ring(QImage& picture, QRect around, int margin) {
  QPainter painter(&picture);
  UseMarker(painter, 3);
  // The vertical radius leaves `margin`; the horizontal one is what passes through the corners.
  const double halfWidth = around.width() / 2.0;
  const double halfHeight = around.height() / 2.0;
  const double ry = halfHeight + margin;
  // Solves the ellipse equation for a corner of the box, then widens a little. A 60 x 16 box with
  // margin 8 gives ry = 16 and rx = 30 / sqrt(0.75) + 4, about 38.6. The margin must be above 0,
  // or the root becomes 0.
  const double rx = halfWidth / std::sqrt(1 - (halfHeight * halfHeight) / (ry * ry)) + margin / 2.0;
  painter.drawEllipse(QRectF(around).center(), rx, ry);
}

void Arrow(QImage& picture, QPoint from, QPoint to) {
  QPainter painter(&picture);
  UseMarker(painter, 4);
  // Runs from the tip backwards, because setLength and setAngle keep the first point fixed: both
  // barbs then start at the tip.
  const QLineF shaft(to, from);
  const double head = 14;
  QLineF left = shaft;
  left.setLength(head);
  left.setAngle(shaft.angle() + 28);
  QLineF right = shaft;
  right.setLength(head);
  right.setAngle(shaft.angle() - 28);
  QLineF body = shaft;
  body.setLength(shaft.length() - head / 2);
  painter.drawLine(QLineF(body.p2(), body.p1()));
  QPainterPath tip;
  tip.moveTo(to);
  tip.lineTo(left.p2());
  tip.lineTo(right.p2());
  tip.closeSubpath();
  painter.fillPath(tip, kMarkRed);
}

QFont CaptionFont(int pixels) {
  QFont font(QStringLiteral("MS Gothic"));
  font.setPixelSize(pixels);
  return font;
}

void Caption(QImage& picture, QRect box, const QString& text, int pixels, Qt::GlobalColor colour) {
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(CaptionFont(pixels));
  painter.setPen(colour);
  painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
}

QImage DropDownList(const QStringList& items, int current, int width, int maxHeight,
                    const QFont& font) {
  QListWidget list;
  list.setAttribute(Qt::WA_DontShowOnScreen);
  list.setFont(font);
  list.addItems(items);
  list.setCurrentRow(current);
  list.setFrameShape(QFrame::Box);
  list.setLineWidth(1);
  list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int rows = static_cast<int>(items.size());
  const int frame = 2 * list.frameWidth();
  // Rows are squeezed to their text's height before a scroll bar is needed.
  const int rowHeight = std::clamp((maxHeight - frame) / std::max(rows, 1),
                                   QFontMetrics(font).height(), list.sizeHintForRow(0));
  for (int row = 0; row < rows; ++row) list.item(row)->setSizeHint(QSize(width, rowHeight));
  const int height = rows * rowHeight + frame;
  // With 20 rows, a font height of 12 and 200 pixels inside the frame, rows stop shrinking at 12,
  // need 240, and the list keeps its scroll bar.
  if (height <= maxHeight) list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list.resize(width, std::min(height, maxHeight));
  list.show();
  return list.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage Compact(const QImage& picture) {
  QSet<QRgb> colours;
  for (int y = 0; y < picture.height() && colours.size() <= 256; ++y) {
    // Reads whole QRgb values, so the picture must have 32 bits per pixel.
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) colours.insert(line[x]);
  }
  if (colours.size() > 256) return picture.convertToFormat(QImage::Format_RGB888);
  return picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

}  // namespace pallvane::help_pictures
