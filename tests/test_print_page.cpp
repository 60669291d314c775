// The printed page through the recording canvas: geometry at printer resolution, the header line,
// the upper graph drawn by the screen's code, footer and file list; and the print command's order
// of printer calls, button state and cancel path.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/recompute.h"
#include "app/print_command.h"
#include "output/print_page.h"
#include "test_analysis_support.h"
#include "view/drawing_tools.h"
#include "view/recording_canvas.h"

namespace pallvane {
namespace {

using testing::AddDataset;
using testing::Seconds;
using testing::SetCurve;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kPrintGreen{0, 224, 0};
constexpr Rgb kBlack{0, 0, 0};

// Hands out a recording canvas with the fonts the command asks for and logs the calls.
class FakePrinter : public PrintTarget {
 public:
  explicit FakePrinter(MainModel& model) : model_(model) {}

  bool ChoosePrinter() override {
    Log("dialog");
    if (onDialog) onDialog();
    return accept;
  }
  PrinterResolution ForceA4Landscape() override {
    Log("a4");
    return resolution;
  }
  Canvas& BeginPage(const FontTable& fonts) override {
    Log("page");
    canvas = std::make_unique<RecordingCanvas>(fonts);
    return *canvas;
  }
  void EndDocument() override { Log("end"); }
  void Finish() override { Log("finish"); }

  bool accept = true;
  PrinterResolution resolution;
  std::function<void()> onDialog;
  std::vector<std::string> calls;  // each with the button state: "dialog-" while disabled
  std::unique_ptr<RecordingCanvas> canvas;

 private:
  void Log(const std::string& call) {
    calls.push_back(call + (model_.window.printEnabled ? "+" : "-"));
  }
  MainModel& model_;
};

class NoPrompts : public Prompts {
 public:
  MessageResult ShowMessage(std::u16string_view, std::u16string_view, MessageButtons) override {
    return MessageResult::Ok;
  }
};

// A 1920-pixel screen with a full-screen height of 1050: W = 1890, H = 810, U = 540. At 600 dpi
// x0 = y0 = 236, the header at 252, the box from (236, 402), 6240 x 1802.
class PrintPageTest : public ::testing::Test {
 protected:
  PrintPageTest() { InitMainModel(*model, 1920, 1050); }

  Recording& Add(int32_t samples, int32_t taskStart, const std::u16string& name = u"f.csv") {
    Recording& slot = AddDataset(model->loaded, Seconds(samples), taskStart);
    SetCurve(slot, Curve::OxHb35, std::vector<float>(static_cast<size_t>(samples), 0.1f));
    slot.name = name;
    return slot;
  }

  void Recompute(int32_t selected = 0) {
    model->window.listSelection = selected;
    RecomputeAnalysis(model->loaded, model->result, selected, true, 0);
  }

  RecordingCanvas& Print() {
    PrintResult(context, printer);
    EXPECT_NE(printer.canvas, nullptr);
    return *printer.canvas;
  }

  PageGeometry Page() const { return MakePageGeometry({600, 600}, model->geometry); }

  std::unique_ptr<MainModel> model = std::make_unique<MainModel>();
  NoPrompts prompts;
  WindowContext context{*model, prompts, [](int32_t) {}};
  FakePrinter printer{*model};
};

TEST_F(PrintPageTest, GeometryAt600DotsPerInch) {
  const PageGeometry page = Page();
  EXPECT_NEAR(page.printScale, 3.33708, 0.00001);
  EXPECT_EQ(page.pageLeft, 236);
  EXPECT_EQ(page.pageTop, 236);
  EXPECT_EQ(page.headerY, 252);
  EXPECT_EQ(page.boxTop, 402);
  EXPECT_EQ(page.boxWidth, 6240);
  EXPECT_EQ(page.boxHeight, 1802);
  EXPECT_EQ(page.unit, 66);
  const FontSpec label{53, false};
  EXPECT_EQ(page.fonts, (FontTable{FontSpec{66, false}, label, label}));
  EXPECT_EQ(page.PenWidth(1), 3);
  EXPECT_EQ(page.PenWidth(2), 6);
  // The vertical resolution scales both directions; each margin is a centimetre in its own
  // direction's resolution.
  const PageGeometry uneven = MakePageGeometry({1200, 600}, model->geometry);
  EXPECT_EQ(uneven.printScale, page.printScale);
  EXPECT_EQ(uneven.pageLeft, 472);
  EXPECT_EQ(uneven.pageTop, 236);
}

TEST_F(PrintPageTest, PagePensFontsAndFrameThroughTheCanvas) {
  Add(3000, 100);
  Recompute();
  const RecordingCanvas& canvas = Print();
  const auto frame = canvas.Strokes(CanvasOpKind::Line, kTextGrey);
  ASSERT_EQ(frame.size(), 4u);
  EXPECT_EQ(frame[0]->points, (std::vector<Point>{{236, 402}, {6476, 402}}));
  EXPECT_EQ(frame[2]->points, (std::vector<Point>{{6476, 2204}, {236, 2204}}));
  for (const CanvasOp* line : frame) EXPECT_EQ(line->penWidth, 3);
  const auto grid = canvas.Strokes(CanvasOpKind::Line, kPenGrid.colour);
  ASSERT_FALSE(grid.empty());
  for (const CanvasOp* line : grid) EXPECT_EQ(line->penWidth, 3);
  const auto curves = canvas.Strokes(CanvasOpKind::Polyline, kRed);
  ASSERT_FALSE(curves.empty());
  for (const CanvasOp* curve : curves) EXPECT_EQ(curve->penWidth, 6);
  EXPECT_EQ(canvas.Texts("加算平均").front()->fontSpec.height, 66);
  EXPECT_EQ(canvas.Texts("[mM]").front()->fontSpec, (FontSpec{53, false}));
  // Nothing of the lower graph: neither the selected number nor its grid labels (the upper
  // graph's "0.100" stands once, see below), nor a background fill.
  EXPECT_TRUE(canvas.Texts("[1]").empty());
  EXPECT_EQ(canvas.Texts("0.100").size(), 1u);
  EXPECT_TRUE(canvas.OfKind(CanvasOpKind::Fill).empty());
}

// Brain 0.1 mM at zoom 1 lies 2U x 0.1 = 108 screen pixels above the centre line (y = 320): 212
// on the screen, trunc(402 + 162 x p) on the page. Screen x = 10 + j lies at trunc(236 + j x p).
TEST_F(PrintPageTest, CurvesAndGridAreTheScreenDrawingScaled) {
  Add(3000, 100);
  Recompute();
  const RecordingCanvas& canvas = Print();
  const PageGeometry page = Page();
  const auto curves = canvas.Strokes(CanvasOpKind::Polyline, kRed);
  ASSERT_EQ(curves.size(), 1u);
  const std::vector<Point>& points = curves[0]->points;
  EXPECT_EQ(points.front(), (Point{236, TruncToPixel(402 + 162 * page.printScale)}));
  EXPECT_EQ(points.front().y, 942);
  // The window holds 1870 positions over 6240 pixels: every point lies in the box.
  EXPECT_EQ(points.back().x,
            TruncToPixel(236 + 1869 * static_cast<double>(static_cast<float>(page.printScale))));
  for (const Point& point : points) {
    EXPECT_GE(point.x, 236);
    EXPECT_LE(point.x, 236 + 6240);
  }
  // The centre grid line (screen y = 320) and the label of 0.100 at screen (W - 10 - 49.6, 196).
  bool centreLine = false;
  for (const CanvasOp* line : canvas.Strokes(CanvasOpKind::Line, kPenGrid.colour)) {
    centreLine |= line->points == std::vector<Point>{{236, 1303}, {6476, 1303}};
  }
  EXPECT_TRUE(centreLine);
  const auto label = canvas.Texts("0.100");
  ASSERT_EQ(label.size(), 1u);
  EXPECT_EQ(label[0]->points[0], (Point{TruncToPixel(236 + (1870 - 49.6) * page.printScale),
                                        TruncToPixel(402 + 146 * page.printScale)}));
}

// The task-start line spans only the box, in the brighter green, and keeps the +2 / +1 nudges of
// the first two positions in printer pixels.
TEST_F(PrintPageTest, TaskStartLineNudgesAreNotScaled) {
  struct Case {
    int32_t viewStart;
    int32_t nudge;
  };
  for (const Case c : {Case{100, 2}, Case{99, 1}, Case{50, 0}}) {
    model->loaded = LoadedSet{};
    printer.canvas.reset();
    Add(3000, 100);
    Recompute();
    model->view.viewStart = c.viewStart;
    model->view.viewEnd = c.viewStart + 1870;
    const RecordingCanvas& canvas = Print();
    const double p = Page().printScale;
    const double perPosition = static_cast<float>(p);  // s = 1
    const int32_t x = TruncToPixel((100 - c.viewStart) * perPosition + 236) + c.nudge;
    const auto lines = canvas.Strokes(CanvasOpKind::Line, kPrintGreen);
    ASSERT_EQ(lines.size(), 1u) << c.viewStart;
    EXPECT_EQ(lines[0]->points, (std::vector<Point>{{x, 402}, {x, 402 + 1802}}));
    EXPECT_EQ(lines[0]->penWidth, 6);
    const auto label = canvas.Texts("タスク開始時間");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0]->points[0], (Point{x + 13, TruncToPixel(402 + 520 * p)}));
    EXPECT_EQ(label[0]->colour, kPrintGreen);
    EXPECT_EQ(label[0]->fontSpec.height, 53);
    EXPECT_TRUE(canvas.Strokes(CanvasOpKind::Line, kPenTaskStart.colour).empty());
  }
}

TEST_F(PrintPageTest, HeaderLinePositionsInTitleHeights) {
  struct Case {
    DeviceKind kind;
    bool stO2;
    bool superficial;
    std::vector<std::pair<std::string, int32_t>> items;  // text and x in units of h = 66
    // English words wider than their room end where their marks start.
    Language language = Language::Japanese;
  };
  const std::vector<Case> cases{
      {DeviceKind::Brain,
       true,
       true,
       {{"脳／", 10},
        {"[■ OXHb]", 12},
        {"[□ DXHb]", 18},
        {"[□ TOHb]", 24},
        {"[■ STO2]", 30},
        {"表層筋／", 37},
        {"[□ OXHb]", 41},
        {"[□ DXHb]", 47}}},
      {DeviceKind::Brain, false, true, {{"表層筋／", 31}, {"[□ OXHb]", 35}, {"[□ DXHb]", 42}}},
      {DeviceKind::Muscle,
       false,
       false,
       {{"筋肉／", 10}, {"[■ OXHb]", 13}, {"[□ DXHb]", 19}, {"[□ TOHb]", 25}, {"[■ STO2]", 31}}},
      {DeviceKind::Brain,
       true,
       true,
       {{"Brain/", 9}, {"[■ OXHb]", 12}, {"Surface/", 37}, {"[□ OXHb]", 41}},
       Language::English},
      {DeviceKind::Muscle, false, false, {{"Muscle/", 9}, {"[■ OXHb]", 13}}, Language::English},
  };
  for (const Case& c : cases) {
    const testing::ScopedLanguage language(c.language);
    model->loaded = LoadedSet{};
    printer.canvas.reset();
    Recording& slot = Add(500, 10);
    model->loaded.deviceKind = c.kind;
    if (c.kind == DeviceKind::Muscle) SetCurve(slot, Curve::OxHb, std::vector<float>(500, 0.1f));
    if (c.stO2) SetCurve(slot, Curve::StO2, std::vector<float>(500, 60.0f));
    if (c.superficial) SetCurve(slot, Curve::OxHb4, std::vector<float>(500, 0.1f));
    Recompute();
    const RecordingCanvas& canvas = Print();
    for (const auto& [text, units] : c.items) {
      bool found = false;
      for (const CanvasOp* op : canvas.Texts(text)) {
        found |= op->points[0] == Point{236 + units * 66, 252} && op->fontSpec.height == 66;
      }
      EXPECT_TRUE(found) << text << " at " << units << "h";
    }
    const auto unit = canvas.Texts("StO2[%]");
    ASSERT_EQ(unit.size(), c.stO2 ? 1u : 0u);
    if (c.stO2) {
      EXPECT_EQ(unit[0]->points[0], (Point{242, 341}));  // screen (12, 32)
    }
  }
}

// Footer at trunc(236 + 1802 + 60p) = 2238; the start text at trunc(122p) or, after a subject of
// width n > 10, at trunc((10n + 22)p).
TEST_F(PrintPageTest, FooterSubjectAndStart) {
  struct Case {
    int32_t mode;
    std::vector<std::u16string> subjects;
    std::string shownSubject;  // "" when none
    int32_t startUnits;        // screen pixels of the start text's x
  };
  const std::vector<Case> cases{
      {0, {u"abcd", u"abcd"}, "被験者 abcd", 132},      // n = 11
      {0, {u"山田", u"山田"}, "被験者 山田", 132},      // n = 7 + 4
      {0, {u"abc", u"abc"}, "被験者 abc", 122},         // n = 10
      {0, {u"abcd", u"wxyz"}, "", 122},                 // no common subject
      {1, {u"abcd", u"wxyzuv"}, "被験者 wxyzuv", 152},  // the selected dataset's
  };
  for (const Case& c : cases) {
    model->loaded = LoadedSet{};
    printer.canvas.reset();
    for (const std::u16string& subject : c.subjects) {
      Recording& slot = Add(500, 10);
      slot.subjectName = subject;
      slot.startDateTime = u"2020年1月2日 10時00分00秒";
    }
    model->window.analysisMode = c.mode;
    Recompute(1);
    const RecordingCanvas& canvas = Print();
    const PageGeometry page = Page();
    const int32_t y = TruncToPixel(236 + 1802 + 60 * page.printScale);
    EXPECT_EQ(y, 2238);
    if (c.shownSubject.empty()) {
      for (const CanvasOp* op : canvas.OfKind(CanvasOpKind::Text)) {
        EXPECT_EQ(op->text.find("被験者"), std::string::npos) << op->text;
      }
    } else {
      const auto subject = canvas.Texts(c.shownSubject);
      ASSERT_EQ(subject.size(), 1u) << c.shownSubject;
      EXPECT_EQ(subject[0]->points[0], (Point{236, y}));
      EXPECT_EQ(subject[0]->colour, kTextGrey);
    }
    const auto start = canvas.Texts("測定開始 2020年1月2日 10時00分00秒");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0]->points[0], (Point{236 + page.Scaled(c.startUnits), y}));
  }
}

TEST_F(PrintPageTest, NineFilesGiveThreeColumnsOfFour) {
  for (int i = 1; i <= 9; ++i)
    Add(500, 10, u"file" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".csv");
  Recompute();
  const RecordingCanvas& canvas = Print();
  const PageGeometry page = Page();
  const auto heading = canvas.Texts("加算ファイル：");
  ASSERT_EQ(heading.size(), 1u);
  EXPECT_EQ(heading[0]->points[0], (Point{236, TruncToPixel(236 + 1802 + 110 * page.printScale)}));
  const int32_t firstY = TruncToPixel(236 + 1802 + 134 * page.printScale);
  for (int i = 1; i <= 9; ++i) {
    const auto name = canvas.Texts("file" + std::to_string(i) + ".csv");
    ASSERT_EQ(name.size(), 1u) << i;
    const int32_t column = (i - 1) / 4, row = (i - 1) % 4;
    EXPECT_EQ(name[0]->points[0],
              (Point{236 + column * page.Scaled(300), firstY + row * page.Scaled(24)}))
        << i;
    EXPECT_EQ(name[0]->colour, kBlack);
    EXPECT_EQ(name[0]->fontSpec.height, 66);
  }
  EXPECT_EQ(page.Scaled(300), 1001);
}

TEST_F(PrintPageTest, CommandOrderAndButtonState) {
  PrintResult(context, printer);
  EXPECT_TRUE(printer.calls.empty()) << "no datasets: the button does nothing";

  Add(500, 10);
  Recompute();
  printer.accept = false;
  PrintResult(context, printer);
  EXPECT_EQ(printer.calls, (std::vector<std::string>{"dialog-", "finish+"}));
  EXPECT_EQ(printer.canvas, nullptr);
  EXPECT_TRUE(model->window.printEnabled);

  printer.calls.clear();
  printer.accept = true;
  PrintResult(context, printer);
  EXPECT_EQ(printer.calls,
            (std::vector<std::string>{"dialog-", "a4-", "page-", "end-", "finish+"}));
  EXPECT_TRUE(model->window.printEnabled);
}

// The modes are read before the dialog; a change while it is open does not reach the page.
TEST_F(PrintPageTest, ModesAreReadBeforeTheDialog) {
  Add(500, 10);
  Recompute();
  printer.onDialog = [this] { model->window.analysisMode = 1; };
  const RecordingCanvas& canvas = Print();
  EXPECT_EQ(canvas.Texts("加算平均").size(), 1u);
  EXPECT_EQ(canvas.Texts("加算ファイル：").size(), 1u);
  EXPECT_TRUE(canvas.Texts("比較　　").empty());
}

// In comparison mode every dataset is drawn, the selected one bright; the page follows the
// screen's choice of curves exactly.
TEST_F(PrintPageTest, ComparisonDrawsEveryDatasetLikeTheScreen) {
  Add(1000, 10);
  Add(1000, 10);
  Add(1000, 10);
  model->window.analysisMode = 1;
  Recompute(1);
  const RecordingCanvas& canvas = Print();
  const auto bright = canvas.Strokes(CanvasOpKind::Polyline, kRed);
  const auto dim = canvas.Strokes(CanvasOpKind::Polyline, Rgb{127, 0, 0});
  EXPECT_EQ(bright.size(), 1u);
  EXPECT_EQ(dim.size(), 2u);
  EXPECT_EQ(canvas.Texts("比較ファイル：").size(), 1u);
}

}  // namespace
}  // namespace pallvane
