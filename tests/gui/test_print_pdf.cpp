// The print command on a real QPrinter writing a PDF file: one A4 landscape page whatever the
// printer was set to, with the curves and texts on it (read back with poppler's tools).
#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "analysis/recompute.h"
#include "app/print_command.h"
#include "app/qt/qt_printer.h"
#include "test_analysis_support.h"

namespace pallvane {
namespace {

using testing::AddDataset;
using testing::Seconds;
using testing::SetCurve;

class NoPrompts : public Prompts {
 public:
  MessageResult ShowMessage(std::u16string_view, std::u16string_view, MessageButtons) override {
    return MessageResult::Ok;
  }
};

// Runs a poppler tool; its standard output.
QString RunTool(const QString& tool, const QStringList& arguments) {
  const QString path = QStandardPaths::findExecutable(tool);
  EXPECT_FALSE(path.isEmpty()) << tool.toStdString() << " missing: run scripts/install-deps";
  if (path.isEmpty()) return {};
  QProcess process;
  process.start(path, arguments);
  EXPECT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

int CountPixels(const QImage& image, QRgb colour, QRect area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += image.pixel(x, y) == colour;
  }
  return count;
}

// A 1920 x 1050 screen; brain recordings of 3000 s with the task start at 100 s, OxHb35 at 0.1 mM
// (page y 942 at 600 dpi) and ToHb35 at -0.1 mM (page y 1663).
class PrintPdfTest : public ::testing::Test {
 protected:
  PrintPdfTest() { InitMainModel(*model, 1920, 1050); }

  void AddRecordings(int count) {
    for (int i = 0; i < count; ++i) {
      Recording& slot = AddDataset(model->loaded, Seconds(3000), 100);
      SetCurve(slot, Curve::OxHb35, std::vector<float>(3000, 0.1f));
      SetCurve(slot, Curve::ToHb35, std::vector<float>(3000, -0.1f));
      slot.subjectName = i == 1 ? u"Suzuki" : u"Tanaka";
      slot.startDateTime = u"2021年5月6日 9時10分00秒";
      slot.name = u"rec" + std::u16string(1, static_cast<char16_t>(u'1' + i)) + u".csv";
    }
    model->view.curveVisible[CurveIndex(Curve::ToHb35)] = 1;
    RecomputeAnalysis(model->loaded, model->result, 0, true, 0);
  }

  // Prints through a printer preset to a portrait A5 PDF at 600 dpi.
  QString PrintToPdf() {
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A5));
    printer.setPageOrientation(QPageLayout::Portrait);
    QtPrinter target(printer);
    PrintResult(context, target);
    // What the window's status line reports.
    EXPECT_TRUE(target.Printed());
    EXPECT_EQ(target.Destination(), path);
    return path;
  }

  std::unique_ptr<MainModel> model = std::make_unique<MainModel>();
  NoPrompts prompts;
  WindowContext context{*model, prompts, [](int32_t) {}};
  QTemporaryDir dir;
};

TEST_F(PrintPdfTest, OneA4LandscapePageWithTheCurves) {
  AddRecordings(2);
  const QString pdf = PrintToPdf();
  const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
      << info.toStdString();
  // A4 landscape: 297 x 210 mm = 841.89 x 595.276 pt.
  const QRegularExpressionMatch size =
      QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
  ASSERT_TRUE(size.hasMatch()) << info.toStdString();
  EXPECT_NEAR(size.captured(1).toDouble(), 841.89, 1.0);
  EXPECT_NEAR(size.captured(2).toDouble(), 595.28, 1.0);

  // At 150 dpi a printer pixel is a quarter pixel: OxHb35 near y 235, ToHb35 near y 416, the
  // box from x 59 to 1619.
  const QString stem = dir.filePath(QStringLiteral("page"));
  RunTool(QStringLiteral("pdftoppm"),
          {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-aa"), QStringLiteral("no"),
           QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-png"),
           QStringLiteral("-singlefile"), pdf, stem});
  const QImage image(stem + QStringLiteral(".png"));
  ASSERT_FALSE(image.isNull());
  EXPECT_NEAR(image.width(), 1754, 1);  // 297 mm
  EXPECT_NEAR(image.height(), 1240, 1);
  const QRect oxBand(100, 228, 1500, 16);
  const QRect toBand(100, 409, 1500, 16);
  EXPECT_GE(CountPixels(image, qRgb(255, 0, 0), oxBand), 1500);
  EXPECT_GE(CountPixels(image, qRgb(0, 224, 0), toBand), 1500);
  // No red outside the box (the header's mark text aside, above the box top at y 100).
  EXPECT_EQ(CountPixels(image, qRgb(255, 0, 0), QRect(0, 560, 1754, 680)), 0);
}

TEST_F(PrintPdfTest, TextsOfHeaderFooterAndFileList) {
  AddRecordings(9);
  model->window.analysisMode = 1;
  model->window.listSelection = 1;
  RecomputeAnalysis(model->loaded, model->result, 1, true, 0);
  const QString text = RunTool(QStringLiteral("pdftotext"),
                               {QStringLiteral("-layout"), PrintToPdf(), QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("比較ファイル："))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("被験者 Suzuki"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("測定開始 2021年5月6日 9時10分00秒")));
  EXPECT_TRUE(text.contains(QStringLiteral("[■ OXHb]")));
  // Three columns: rec1, rec5 and rec9 share the first row of names.
  EXPECT_TRUE(
      text.contains(QRegularExpression(QStringLiteral("rec1\\.csv\\s+rec5\\.csv\\s+rec9\\.csv"))))
      << text.toStdString();
}

}  // namespace
}  // namespace pallvane
