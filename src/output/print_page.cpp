#include "output/print_page.h"

#include <algorithm>
#include <string>

#include "text/translation.h"
#include "view/curve_marks.h"
#include "view/drawing_tools.h"

namespace pallvane {
namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kBoxWidthMm = 267.0;
constexpr double kBoxHeightMm = 165.0;
constexpr Rgb kBlack{0, 0, 0};
constexpr int32_t kNamesPerColumn = 4;

// Forwards everything to the page and widens every pen by the print scale, so that the shared
// drawing code of the screen selects its own pens unchanged.
class WidePenCanvas : public Canvas {
 public:
  WidePenCanvas(Canvas& page, const PageGeometry& geometry) : page_(page), geometry_(geometry) {}

  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb colour) override {
    page_.FillRect(left, top, right, bottom, colour);
  }
  void SetPen(Rgb colour, int32_t width) override {
    page_.SetPen(colour, geometry_.PenWidth(width));
  }
  void SetFont(FontRole role) override { page_.SetFont(role); }
  void MoveTo(int32_t x, int32_t y) override { page_.MoveTo(x, y); }
  void LineTo(int32_t x, int32_t y) override { page_.LineTo(x, y); }
  void Polyline(std::span<const Point> points) override { page_.Polyline(points); }
  void DrawText(int32_t x, int32_t y, std::u16string_view text, Rgb colour) override {
    page_.DrawText(x, y, text, colour);
  }
  void Present() override { page_.Present(); }

 private:
  Canvas& page_;
  const PageGeometry& geometry_;
};

// The header items' x in units of h, in the order MarkLayout gives them.
std::vector<int32_t> HeaderUnits(DeviceKind kind, bool hasStO2, bool hasSuperficial) {
  if (kind == DeviceKind::Muscle) return {10, 13, 19, 25, 31};
  std::vector<int32_t> units{10, 12, 18, 24};
  if (hasStO2) units.push_back(30);
  if (hasSuperficial) {
    const std::vector<int32_t> superficial =
        hasStO2 ? std::vector<int32_t>{37, 41, 47} : std::vector<int32_t>{31, 35, 42};
    units.insert(units.end(), superficial.begin(), superficial.end());
  }
  return units;
}

void DrawHeaderLine(Canvas& canvas, const PageGeometry& page, const GraphScene& scene,
                    const GraphInputs& inputs) {
  canvas.SetFont(FontRole::Title);
  const bool comparison = inputs.choices.comparison();
  canvas.DrawText(
      page.pageLeft, page.headerY,
      Tr(comparison ? PALLVANE_TR("Graph", "比較　　") : PALLVANE_TR("Graph", "加算平均")),
      kTextGrey);
  const DeviceKind kind = EffectiveKind(scene.loaded);
  const bool hasStO2 = HasStO2(scene.result), hasSuperficial = HasSuperficial(scene.result);
  const std::vector<CurveMark> marks = MarkLayout(kind, kWideScreenWidth, hasStO2, hasSuperficial);
  std::vector<int32_t> units = HeaderUnits(kind, hasStO2, hasSuperficial);
  for (size_t i = 0; i < marks.size() && i < units.size(); ++i) {
    const CurveMark& mark = marks[i];
    // A word wider than its room (an English one) ends where its curve's mark starts; a unit is
    // two header text widths, and the Japanese words fill their rooms exactly.
    if (!mark.curve && i + 1 < units.size()) {
      units[i] = std::min(units[i], units[i + 1] - (HeaderTextWidth(mark.word) + 1) / 2);
    }
    const std::u16string text =
        mark.curve ? MarkText(*mark.curve, scene.view.curveVisible[CurveIndex(*mark.curve)] != 0)
                   : std::u16string(mark.word);
    canvas.DrawText(page.pageLeft + units[i] * page.unit, page.headerY, text, mark.colour);
  }
}

void DrawBoxFrame(Canvas& canvas, const PageGeometry& page) {
  const int32_t left = page.pageLeft, right = page.pageLeft + page.boxWidth;
  const int32_t top = page.boxTop, bottom = page.boxTop + page.boxHeight;
  SelectPen(canvas, kPenFrame);
  canvas.MoveTo(left, top);
  canvas.LineTo(right, top);
  canvas.LineTo(right, bottom);
  canvas.LineTo(left, bottom);
  canvas.LineTo(left, top);
}

// y of a text below the box, `length` screen pixels under the page top plus the box height.
int32_t BelowBox(const PageGeometry& page, double length) {
  return TruncToPixel(page.pageTop + page.boxHeight + length * page.printScale);
}

// The subject and start texts: in mean mode the common ones, in comparison mode the selected
// dataset's. A long subject pushes the start text right.
void DrawFooter(Canvas& canvas, const PageGeometry& page, const LoadedSet& loaded,
                const GraphInputs& inputs) {
  const auto [subject, start] = SubjectAndStart(loaded, inputs);
  const int32_t y = BelowBox(page, 60);
  canvas.SetFont(FontRole::Title);
  int32_t subjectWidth = 0;
  if (!subject.empty()) {
    const std::u16string text = std::u16string(Tr(PALLVANE_TR("Graph", "被験者 "))) + subject;
    subjectWidth = HeaderTextWidth(text);
    canvas.DrawText(page.pageLeft, y, text, kTextGrey);
  }
  if (!start.empty()) {
    const double length = !subject.empty() && subjectWidth > 10 ? 10.0 * subjectWidth + 22 : 122;
    canvas.DrawText(page.pageLeft + page.Scaled(length), y,
                    std::u16string(Tr(PALLVANE_TR("Graph", "測定開始 "))) + start, kTextGrey);
  }
}

// The display names in list order, four to a column.
void DrawFileList(Canvas& canvas, const PageGeometry& page, const LoadedSet& loaded,
                  const GraphInputs& inputs) {
  canvas.SetFont(FontRole::Title);
  const bool comparison = inputs.choices.comparison();
  canvas.DrawText(page.pageLeft, BelowBox(page, 110),
                  Tr(comparison ? PALLVANE_TR("Graph", "比較ファイル：")
                                : PALLVANE_TR("Graph", "加算ファイル：")),
                  kBlack);
  const int32_t firstY = BelowBox(page, 134);
  const int32_t rowStep = page.Scaled(24), columnStep = page.Scaled(300);
  for (int32_t ds = 0; ds < loaded.count(); ++ds) {
    const int32_t column = ds / kNamesPerColumn;
    const int32_t row = ds % kNamesPerColumn;
    canvas.DrawText(page.pageLeft + column * columnStep, firstY + row * rowStep, loaded[ds].name,
                    kBlack);
  }
}

}  // namespace

int32_t PageGeometry::PenWidth(int32_t screenWidth) const {
  return Scaled(screenWidth);
}

int32_t PageGeometry::Scaled(double length) const {
  return TruncToPixel(length * printScale);
}

PageGeometry MakePageGeometry(PrinterResolution resolution, const GraphGeometry& screen) {
  const double rx = resolution.dotsPerInchX, ry = resolution.dotsPerInchY;
  const double w = screen.graphWidth, h = screen.graphHeight;
  PageGeometry page;
  const double p = ry * std::min(kBoxWidthMm / (kMillimetresPerInch * w),
                                 kBoxHeightMm / (kMillimetresPerInch * h));
  page.printScale = p;
  // One centimetre each, measured with the resolution of its own direction.
  page.pageLeft = TruncToPixel(10 * rx / kMillimetresPerInch);
  page.pageTop = TruncToPixel(10 * ry / kMillimetresPerInch);
  page.headerY = TruncToPixel(page.pageTop + 5 * p);
  page.boxTop = TruncToPixel(page.pageTop + 50 * p);
  page.boxWidth = TruncToPixel((screen.graphWidth - 20) * p);
  page.boxHeight = TruncToPixel(screen.upperHeight * p);
  page.unit = TruncToPixel(20 * p);
  const FontSpec label{TruncToPixel(16 * p), false};
  page.fonts = {FontSpec{page.unit, false}, label, label};
  page.placement = {page.pageLeft, page.boxTop, p};
  return page;
}

void DrawPrintedPage(Canvas& canvas, const PageGeometry& page, const GraphScene& scene,
                     const GraphInputs& inputs) {
  WidePenCanvas wide(canvas, page);
  DrawHeaderLine(wide, page, scene, inputs);
  DrawUpperGraph(wide, scene, inputs, page.placement, kPrintTaskStartPen);
  DrawBoxFrame(wide, page);
  DrawFooter(wide, page, scene.loaded, inputs);
  DrawFileList(wide, page, scene.loaded, inputs);
}

}  // namespace pallvane
