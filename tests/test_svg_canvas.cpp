// The SVG canvas: every drawing call becomes an element of a well-formed document.
#include <gtest/gtest.h>

#include <string>

#include "output/svg_canvas.h"
#include "view/graph_view.h"
#include "view/recording_canvas.h"

namespace pallvane {
namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(SvgCanvas, DrawingCallsBecomeElements) {
  SvgCanvas canvas(300, 200);
  canvas.FillRect(1, 1, 299, 199, {255, 255, 255});
  canvas.SetPen({255, 0, 0}, 2);
  const Point points[] = {{10, 20}, {30, 40}, {50, 20}};
  canvas.Polyline(points);
  canvas.Polyline(std::span(points).first(1));  // one point draws nothing
  canvas.MoveTo(5, 6);
  canvas.LineTo(7, 8);
  canvas.SetFont(FontRole::Title);
  canvas.DrawText(20, 5, u"脳／[■ OXHb] <&>", {64, 64, 64});
  canvas.Present();
  const std::string& svg = canvas.Document();
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
  EXPECT_NE(svg.find("width=\"300\" height=\"200\" viewBox=\"0 0 300 200\""), std::string::npos);
  EXPECT_NE(svg.find("<polyline stroke=\"#ff0000\" stroke-width=\"2\" "
                     "points=\"10.5,20.5 30.5,40.5 50.5,20.5\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("points=\"5.5,6.5 7.5,8.5\""), std::string::npos);
  EXPECT_EQ(Count(svg, "<polyline"), 2u);
  // The text's white cell: 3 full-width and 11 half-width characters of a 20-pixel font.
  EXPECT_NE(svg.find("<rect x=\"20\" y=\"5\" width=\"170\" height=\"20\" fill=\"#ffffff\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("y=\"22\" font-size=\"20\" font-weight=\"bold\" fill=\"#404040\" "
                     "xml:space=\"preserve\">脳／[■ OXHb] &lt;&amp;&gt;</text>"),
            std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

// The graphs drawn into the SVG canvas give one element for each text and stroke the picture has.
TEST(SvgCanvas, TheGraphsAsVectors) {
  const LoadedSet loaded;
  const AnalysisResult result;
  ViewState view;
  view.curveVisible = InitialCurveVisible();
  const GraphGeometry geometry = MakeGraphGeometry(1050, 1050);
  const GraphScene scene{loaded, result, view, geometry};
  RenderState state;
  SvgCanvas svg(geometry.graphWidth, geometry.graphHeight);
  RenderGraphs(-1, scene, {}, state, svg);
  RecordingCanvas recorded;
  RenderGraphs(-1, scene, {}, state, recorded);
  EXPECT_EQ(Count(svg.Document(), "<text"), recorded.OfKind(CanvasOpKind::Text).size());
  EXPECT_EQ(Count(svg.Document(), "<polyline"), recorded.OfKind(CanvasOpKind::Line).size());
  EXPECT_EQ(Count(svg.Document(), "</svg>"), 1u);
}

}  // namespace
}  // namespace pallvane
