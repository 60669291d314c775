// What the help pictures draw over the grabbed window: red rings and arrows, captions, and the
// cutting and stacking of grabbed regions.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QFont;

namespace pallvane::help_pictures {

// A white picture of the given size.
QImage Blank(QSize size);
// `region` of `image`, scaled smoothly to `size` when the sizes differ. Parts outside the image
// are white.
QImage Cut(const QImage& image, QRect region, QSize size);
// Draws `part` into `picture` with its top-left corner at `at`.
void Place(QImage& picture, const QImage& part, QPoint at);

// A red ellipse around `around`, `margin` above and below it.
void Ring(QImage& picture, QRect around, int margin = 10);
// A red arrow from `from` to `to`, the head at `to`.
void Arrow(QImage& picture, QPoint from, QPoint to);
// Text centred in `box`, in the help font of `pixels`, in `colour`.
void Caption(QImage& picture, QRect box, const QString& text, int pixels,
             Qt::GlobalColor colour = Qt::black);
// The font of the captions.
QFont CaptionFont(int pixels);

// A painted drop-down list of `items` with `current` highlighted, as an opened combo box shows
// it, `width` wide and at most `maxHeight` high, in `font`.
QImage DropDownList(const QStringList& items, int current, int width, int maxHeight,
                    const QFont& font);

// The picture as it will be stored: 8-bit palette when it has 256 colours or fewer.
QImage Compact(const QImage& picture);

}  // namespace pallvane::help_pictures
