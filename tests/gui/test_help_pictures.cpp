// The help pictures compiled into the program: one resource per picture of the document, of the
// size the layout reserves for it, holding a picture rather than an empty box.
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>
#include <QString>

#include "help/help_document.h"

// Resources of the static library are registered by the help window; the test does it itself
// (the macro may not stand inside a namespace).
static void RegisterPictures() {
  Q_INIT_RESOURCE(help);
}

namespace pallvane {
namespace {

int ColourCount(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

TEST(HelpPictures, EveryPictureIsCompiledInAtItsSize) {
  RegisterPictures();
  for (const HelpPicture& picture : HelpPictures()) {
    const QString path = QStringLiteral(":/help/%1.png").arg(QString::fromUtf8(picture.name));
    const QImage image(path);
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    EXPECT_EQ(image.size(), QSize(picture.width, picture.height)) << path.toStdString();
    // A grabbed window with text and curves, not a flat fill.
    EXPECT_GT(ColourCount(image), 4) << path.toStdString();
  }
}

}  // namespace
}  // namespace pallvane
