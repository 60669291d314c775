// make_help_pictures [--lang en] [OUTDIR]: makes the help document's pictures from the program
// itself and writes them as OUTDIR/<name>.png (default src/res/help, in English src/res/help/en).
// make_help_pictures --screenshot FILE writes the whole window at its size instead, for the desktop
// metadata. The real main window runs offscreen with generated recordings; each picture is grabbed
// in the state it shows and annotated.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <iostream>
#include <map>
#include <string>

#include "app/qt/qt_translations.h"
#include "help/help_document.h"
#include "help_pictures/annotate.h"
#include "help_pictures/studio.h"
#include "view/curve_marks.h"
#include "view/drawing_tools.h"

namespace pallvane::help_pictures {
namespace {

using Pictures = std::map<std::string, QImage, std::less<>>;

const QSize kWindowPicture(640, 497);

QSize SizeOf(std::string_view name) {
  for (const HelpPicture& picture : HelpPictures()) {
    if (picture.name == name) return {picture.width, picture.height};
  }
  return {};
}

QRect Scaled(QRect rect, double fx, double fy) {
  return QRectF(rect.x() * fx, rect.y() * fy, rect.width() * fx, rect.height() * fy).toRect();
}

// The header mark of `curve` in the graph area.
QRect MarkRect(Studio& studio, Curve curve) {
  const MainModel& model = studio.Model();
  for (const CurveMark& mark : MarkLayout(model.loaded.deviceKind, model.geometry.screenWidth,
                                          HasStO2(model.result), HasSuperficial(model.result))) {
    if (mark.curve == curve) return {mark.x, kMarkY, kMarkHitWidth - 10, 20};
  }
  return {};
}

// Clicks the header marks whose curves are not shown as `shown` asks.
void ShowCurves(Studio& studio, std::initializer_list<std::pair<Curve, bool>> shown) {
  for (const auto& [curve, on] : shown) {
    if (bool(studio.Model().view.curveVisible[CurveIndex(curve)]) != on) {
      studio.ClickGraph(MarkRect(studio, curve).center());
    }
  }
}

// The upper graph cut to `size` by a region as wide as the graph and of the picture's shape.
QImage UpperGraph(Studio& studio, QSize size) {
  QRect region = studio.UpperGraphRect();
  region.setHeight(std::min(region.height(), region.width() * size.height() / size.width()));
  return Cut(studio.Grab(), region, size);
}

// A window picture scaled to 640 x 497.
QImage WholeWindow(Studio& studio) {
  const QImage window = studio.Grab();
  return Cut(window, window.rect(), kWindowPicture);
}

QRect InWindowPicture(Studio& studio, QRect rect) {
  const QSize window = studio.Window().size();
  return Scaled(rect, double(kWindowPicture.width()) / window.width(),
                double(kWindowPicture.height()) / window.height());
}

// Two states of one region one above the other, a red arrow down between them.
QImage BeforeAfter(const QImage& before, const QImage& after, QSize size) {
  QImage picture = Blank(size);
  Place(picture, before, {0, 0});
  Place(picture, after, {0, size.height() - after.height()});
  const int x = size.width() / 2;
  Arrow(picture, {x, before.height() + 6}, {x, size.height() - after.height() - 6});
  return picture;
}

// The combo box `id` opened: its list painted under it, the combo ringed. The combo's top-left
// corner is at `at` in the picture.
QImage OpenedCombo(Studio& studio, int id, std::string_view name, QPoint at) {
  const QSize size = SizeOf(name);
  const QRect combo = studio.ControlRect(id);
  const QRect region(combo.topLeft() - at, size);
  QImage picture = Cut(studio.Grab(), region, size);
  // Below the window's bottom edge the picture goes on in the window's colour.
  const int windowBottom = studio.Window().height() - region.top();
  if (windowBottom < size.height()) {
    QPainter(&picture).fillRect(0, windowBottom, size.width(), size.height() - windowBottom,
                                studio.Window().palette().window());
  }
  auto* box = studio.Window().findChild<QComboBox*>(QString::number(id));
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  // The list hangs from the combo's lower border.
  const int listTop = at.y() + combo.height() - 1;
  Place(picture,
        DropDownList(items, box->currentIndex(), combo.width(), size.height() - listTop - 2,
                     box->font()),
        {at.x(), listTop});
  Ring(picture, QRect(at, combo.size()), std::min(10, at.y() - 2));
  return picture;
}

// The list and the task-start row beneath it, 1:1, with a margin of `margin`.
QImage ListAndTaskStart(Studio& studio, QSize size, int margin) {
  const QRect list = studio.ControlRect(kDatasetList);
  return Cut(studio.Grab(), QRect(list.topLeft() - QPoint(margin, margin), size), size);
}

constexpr int kTableRows = 4;

QString Clock(int32_t seconds) {
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600)
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A table of times and OXHb values under its title.
void DrawTable(QImage& picture, QPoint at, const QString& title,
               const std::vector<std::pair<int32_t, float>>& rows) {
  constexpr int kRow = 20;
  constexpr int kTimeWidth = 100;
  constexpr int kValueWidth = 110;
  QPainter painter(&picture);
  painter.setFont(CaptionFont(16));
  painter.setPen(Qt::black);
  painter.drawText(QRect(at, QSize(kTimeWidth + kValueWidth, kRow)), Qt::AlignLeft, title);
  const QStringList header{QCoreApplication::translate("HelpPictures", "時間"),
                           QStringLiteral("OXHb")};
  for (size_t r = 0; r <= rows.size(); ++r) {
    const int y = at.y() + kRow * static_cast<int>(r + 1);
    const QRect time(at.x(), y, kTimeWidth, kRow);
    const QRect value(at.x() + kTimeWidth, y, kValueWidth, kRow);
    if (r == 0) painter.fillRect(time.united(value), QColor(224, 232, 248));
    painter.drawRect(time);
    painter.drawRect(value);
    painter.drawText(time, Qt::AlignCenter, r == 0 ? header[0] : Clock(rows[r - 1].first));
    painter.drawText(value.adjusted(0, 0, -8, 0),
                     r == 0 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter,
                     r == 0 ? header[1] : QString::number(double(rows[r - 1].second), 'f', 4));
  }
}

// The first seconds from the task start of dataset `index`, one sample per second.
std::vector<std::pair<int32_t, float>> DatasetRows(const Recording& dataset, int perSecond) {
  std::vector<std::pair<int32_t, float>> rows;
  for (int k = 0; k < kTableRows; ++k) {
    const auto i = static_cast<size_t>(dataset.taskStartIndex + k * perSecond);
    rows.emplace_back(dataset.time[i], dataset.curve[CurveIndex(Curve::OxHb35)][i]);
  }
  return rows;
}

std::vector<std::pair<int32_t, float>> MeanRows(const AnalysisResult& result, int perSecond) {
  std::vector<std::pair<int32_t, float>> rows;
  for (int k = 0; k < kTableRows; ++k) {
    const auto i = static_cast<size_t>(result.alignIndex + k * perSecond);
    rows.emplace_back(result.resultTime[i], result.smoothMean[CurveIndex(Curve::OxHb35)][i]);
  }
  return rows;
}

QImage MeanTables(Studio& studio) {
  const MainModel& model = studio.Model();
  const int perSecond = 1000 / model.loaded.sharedIntervalMs();
  QImage picture = Blank(SizeOf("mean_tables"));
  DrawTable(picture, {30, 14}, QCoreApplication::translate("HelpPictures", "データ[1]"),
            DatasetRows(model.loaded.recordings[0], perSecond));
  DrawTable(picture, {30, 160}, QCoreApplication::translate("HelpPictures", "データ[2]"),
            DatasetRows(model.loaded.recordings[1], perSecond));
  DrawTable(picture, {540, 90}, QCoreApplication::translate("HelpPictures", "計算結果"),
            MeanRows(model.result, perSecond));
  Arrow(picture, {280, 150}, {510, 150});
  Caption(picture, {280, 110, 230, 30}, QCoreApplication::translate("HelpPictures", "加算平均"),
          20);
  return picture;
}

// The y of the first pixel of `colour` in column x of `image`, searching from the top; -1 if none.
int CurveY(const QImage& image, int x, QRgb colour, int top, int bottom) {
  for (int y = top; y < bottom; ++y) {
    if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return y;
  }
  return -1;
}

QRgb ToQRgb(Rgb colour) {
  return qRgb(colour.red, colour.green, colour.blue);
}

// The comparison graph with its four curves labelled, over the list.
QImage Comparison(Studio& studio) {
  const QSize size = SizeOf("comparison");
  const QRect graph = studio.GraphRect();
  const QImage window = studio.Grab();
  const double scale = double(size.width()) / graph.width();
  const int graphHeight = int(graph.height() * scale);
  QImage full = Blank(size);
  Place(full, Cut(window, graph, {size.width(), graphHeight}), {0, 0});
  const QRect list = studio.ControlRect(kDatasetList);
  const QSize listSize(size.width(), size.height() - graphHeight);
  Place(full, Cut(window, QRect(list.topLeft() - QPoint(10, 6), listSize), listSize),
        {0, graphHeight});

  struct Label {
    QString text;
    Curve curve;
    bool selected;
    int from, to;  // the columns searched, in percent of the graph's width
  };
  const Label labels[] = {{QStringLiteral("[1] OXHb"), Curve::OxHb35, false, 8, 30},
                          {QStringLiteral("[2] OXHb"), Curve::OxHb35, true, 32, 54},
                          {QStringLiteral("[1] DXHb"), Curve::DxHb35, false, 56, 76},
                          {QStringLiteral("[2] DXHb"), Curve::DxHb35, true, 78, 96}};
  const int upperBottom = studio.Model().geometry.upperHeight + 40;
  for (const Label& label : labels) {
    // The label points at the curve's peak (OXHb) or trough (DXHb) within its columns.
    const bool oxygen = label.curve == Curve::OxHb35;
    const QRgb colour = ToQRgb(CurvePen(label.curve, label.selected).colour);
    int x = -1;
    int y = -1;
    for (int column = graph.width() * label.from / 100; column < graph.width() * label.to / 100;
         ++column) {
      const int found =
          CurveY(window, graph.x() + column, colour, graph.y() + 40, graph.y() + upperBottom);
      if (found >= 0 && (y < 0 || (oxygen ? found < y : found > y))) {
        x = column;
        y = found;
      }
    }
    if (y < 0) continue;
    y -= graph.y();
    const QPoint tip(int(x * scale), int(y * scale));
    const QRect box(tip.x() - 45, oxygen ? 40 : upperBottom * scale - 60, 90, 22);
    Arrow(full, oxygen ? box.center() + QPoint(0, 11) : box.center() - QPoint(0, 11), tip);
    QPainter painter(&full);
    painter.fillRect(box, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(box);
    painter.end();
    Caption(full, box, label.text, 16);
  }
  return full;
}

// Both graphs with the four directions of a drag.
QImage Dragging(Studio& studio) {
  const QSize size = SizeOf("drag");
  QImage picture = Cut(studio.Grab(), studio.GraphRect(), size);
  const QPoint centre(size.width() / 2, size.height() * 3 / 10);
  for (const QPoint direction : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
    Arrow(picture, centre + direction * 12, centre + direction * 80);
  }
  const QRect box(centre.x() + 40, centre.y() + 40, 250, 52);
  QPainter(&picture).fillRect(box, Qt::white);
  Caption(picture, box,
          QCoreApplication::translate("HelpPictures", "左クリックしたまま\n左右・上下にドラッグ"),
          18, Qt::red);
  return picture;
}

// The upper graph before and after a Shift-drag to the left.
QImage ShiftDrag(Studio& studio) {
  const QSize size = SizeOf("shift_drag");
  const QSize half(size.width(), 250);
  QImage before = UpperGraph(studio, half);
  const int y = studio.Model().geometry.upperHeight / 2;
  const int width = studio.Model().geometry.graphWidth;
  studio.DragGraph({width * 3 / 4, y}, {width / 3, y}, true);
  const QImage after = UpperGraph(studio, half);
  const int arrowY = half.height() / 2;
  Arrow(before, {half.width() * 3 / 4, arrowY}, {half.width() / 3, arrowY});
  QImage picture = BeforeAfter(before, after, size);
  Caption(picture,
          {size.width() / 2 + 20, half.height(), size.width() / 2 - 20,
           size.height() - 2 * half.height()},
          QCoreApplication::translate("HelpPictures", "Shift キー＋左右にドラッグ"), 18, Qt::red);
  return picture;
}

// The StO2 curves before and after 1.5 is entered as the level of [1], the level edit between.
QImage Level(Studio& studio) {
  const QSize size = SizeOf("level");
  const QSize graph(size.width(), 250);
  const QImage before = UpperGraph(studio, graph);
  studio.TypeAndEnter({{1030, u"1.5"}});
  const QImage after = UpperGraph(studio, graph);
  const QRect edit = studio.ControlRect(1030);
  const QRect label = studio.ControlRect(1033);
  const QSize rowSize(size.width(), 40);
  const QPoint at(size.width() / 2 - (edit.right() - label.left()) / 2, 8);
  QImage row = Cut(studio.Grab(), QRect(label.topLeft() - at, rowSize), rowSize);
  Ring(row, QRect(edit.topLeft() - label.topLeft() + at, edit.size()));
  QImage picture = BeforeAfter(before, after, size);
  Place(picture, row, {0, graph.height() + 4});
  return picture;
}

void Save(const Pictures& pictures, const QString& folder) {
  QDir().mkpath(folder);
  int missing = 0;
  for (const HelpPicture& picture : HelpPictures()) {
    const auto it = pictures.find(picture.name);
    const QSize size(picture.width, picture.height);
    if (it == pictures.end() || it->second.size() != size) {
      std::cerr << "not made at its size: " << picture.name << "\n";
      ++missing;
      continue;
    }
    const QString path = QDir(folder).filePath(QString::fromUtf8(picture.name) + ".png");
    if (!Compact(it->second).save(path, "PNG", 9))
      std::cerr << "cannot write " << path.toStdString() << "\n";
  }
  if (missing) std::exit(1);
}

Pictures MakePictures() {
  Studio studio;
  Pictures out;
  out["load_button"] = WholeWindow(studio);
  Ring(out["load_button"], InWindowPicture(studio, studio.ControlRect(kLoadButton)));

  const std::string first = studio.WriteRecording(1);
  const std::string second = studio.WriteRecording(2);
  studio.Load({first});
  out["file_list"] = ListAndTaskStart(studio, SizeOf("file_list"), 8);

  studio.Load({second});
  studio.Select(1);
  {
    const QRect remove = studio.ControlRect(kRemoveButton);
    const QSize size = SizeOf("remove_button");
    const QPoint at(size.width() - remove.width() - 24, 10);
    out["remove_button"] = Cut(studio.Grab(), QRect(remove.topLeft() - at, size), size);
    Ring(out["remove_button"], QRect(at, remove.size()));
  }

  // The task starts of the help text's example: 0:12 for [1], 1:18 for [2].
  studio.Select(0);
  const QSize taskSize = SizeOf("task_start");
  const QSize half(taskSize.width(), 168);
  const QImage before = ListAndTaskStart(studio, half, 8);
  studio.TypeAndEnter(
      {{kTaskStartHours, u"0"}, {kTaskStartMinutes, u"0"}, {kTaskStartSeconds, u"12"}});
  studio.Select(1);
  studio.TypeAndEnter(
      {{kTaskStartHours, u"0"}, {kTaskStartMinutes, u"1"}, {kTaskStartSeconds, u"18"}});
  out["task_start"] = BeforeAfter(before, ListAndTaskStart(studio, half, 8), taskSize);
  out["mean_tables"] = MeanTables(studio);

  studio.Select(0);
  studio.Combo(OnMovingAverageChanged, 4);
  out["moving_average"] = OpenedCombo(studio, kMovingAverageCombo, "moving_average", {112, 24});
  out["zoom"] = OpenedCombo(studio, kZoomCombo, "zoom", {112, 6});
  out["analysis_mode"] = OpenedCombo(studio, kAnalysisModeCombo, "analysis_mode", {56, 24});
  out["curve_mode"] = OpenedCombo(studio, kCurveModeCombo, "curve_mode", {56, 24});
  out["main_window"] = WholeWindow(studio);

  // The header marks: OXHb and DXHb shown, then both clicked off.
  const QSize marksSize = SizeOf("curve_marks");
  const QSize marksHalf(marksSize.width(), 250);
  ShowCurves(studio, {{Curve::OxHb35, true}, {Curve::DxHb35, true}});
  // The left part of the graph at 4/5 of its size, so the marks stay readable.
  constexpr double kMarkScale = 0.8;
  const QRect marksRegion(studio.GraphRect().topLeft(), marksHalf / kMarkScale);
  QImage marksBefore = Cut(studio.Grab(), marksRegion, marksHalf);
  ShowCurves(studio, {{Curve::OxHb35, false}, {Curve::DxHb35, false}});
  QImage marksAfter = Cut(studio.Grab(), marksRegion, marksHalf);
  for (QImage* image : {&marksBefore, &marksAfter}) {
    for (const Curve curve : {Curve::OxHb35, Curve::DxHb35}) {
      Ring(*image, Scaled(MarkRect(studio, curve), kMarkScale, kMarkScale), 5);
    }
  }
  out["curve_marks"] = BeforeAfter(marksBefore, marksAfter, marksSize);
  ShowCurves(studio, {{Curve::OxHb35, true}, {Curve::DxHb35, true}, {Curve::StO2, false}});

  out["drag"] = Dragging(studio);

  // Comparison of [1] and [2], [2] selected.
  studio.Combo(OnAnalysisModeChanged, 1);
  studio.Select(1);
  out["comparison"] = Comparison(studio);

  // The StO2 level of [1].
  ShowCurves(studio, {{Curve::OxHb35, false}, {Curve::DxHb35, false}, {Curve::StO2, true}});
  studio.Select(0);
  // At twice the size a level of 1.5 stands out from the curves' width.
  studio.Combo(OnZoomChanged, 2);
  out["level"] = Level(studio);
  studio.Combo(OnZoomChanged, 1);

  // Shift and a drag to the left lengthen the shown time.
  studio.Combo(OnAnalysisModeChanged, 0);
  ShowCurves(studio, {{Curve::OxHb35, true}, {Curve::DxHb35, true}, {Curve::StO2, false}});
  out["shift_drag"] = ShiftDrag(studio);
  return out;
}

// The whole window at its size, for the program's AppStream metadata: two recordings and their
// mean, smoothed as in the help's main window picture.
QImage Screenshot() {
  Studio studio;
  studio.Load({studio.WriteRecording(1), studio.WriteRecording(2)});
  studio.Combo(OnMovingAverageChanged, 4);
  return studio.Grab();
}

}  // namespace
}  // namespace pallvane::help_pictures

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QFont::insertSubstitution(QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"));
  namespace pictures = pallvane::help_pictures;
  if (argc == 3 && std::string_view(argv[1]) == "--screenshot") {
    const QImage screenshot = pictures::Compact(pictures::Screenshot());
    return screenshot.save(QString::fromLocal8Bit(argv[2]), "PNG", 9) ? 0 : 1;
  }
  // --lang en: the pictures of the English help, with the window in English.
  const bool english =
      argc > 2 && std::string_view(argv[1]) == "--lang" && std::string_view(argv[2]) == "en";
  if (english) {
    pallvane::InstallLanguage(app, pallvane::Language::English);
    argc -= 2, argv += 2;
  }
  const QString folder = argc > 1  ? QString::fromLocal8Bit(argv[1])
                         : english ? QStringLiteral("src/res/help/en")
                                   : QStringLiteral("src/res/help");
  pictures::Save(pictures::MakePictures(), folder);
  return 0;
}
