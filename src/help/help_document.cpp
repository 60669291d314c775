/*
 * Turns a constant table of Japanese paragraphs and pictures into positioned text lines and
 * picture corners for a given window width. The layout walks the table once with a running y,
 * translates each paragraph into the current language and cuts it, at any character for Japanese
 * and between words otherwise. Line lengths are counted in half-width characters, and the width of
 * the window matters to the layout only through that count. The document height is a plain formula
 * in Japanese, while other languages also run the layout to find the real end. Nothing is cached,
 * so a result holds for the width and language at the time of the call.
 */
#include "help/help_document.h"

#include <algorithm>
#include <array>

#include "text/translation.h"

namespace pallvane {
namespace {

constexpr int kTitleX = 80;
constexpr int kTitleY = 20;
// The title does not push the blocks down: it is placed as a single uncut line, and the first
// block, whose gap is 0, starts at 112 whatever the title's length.
constexpr int kFirstBlockY = 112;
// The step from one body line to the next. CDialog2 draws body text with a 20-pixel font, so a
// larger font there needs a larger step here.
constexpr int kLineHeight = 30;

// Picture files are compiled in as ":/help/<name>.png".
constexpr std::array<HelpPicture, 15> kPictures = {{
    {135, "main_window", 640, 497},
    {136, "file_list", 575, 199},
    {137, "load_button", 640, 497},
    {138, "remove_button", 400, 101},
    {139, "curve_marks", 640, 550},
    {140, "moving_average", 250, 200},
    {141, "zoom", 250, 256},
    {142, "analysis_mode", 250, 200},
    {143, "drag", 640, 394},
    {144, "curve_mode", 250, 224},
    {146, "shift_drag", 640, 550},
    {147, "task_start", 640, 400},
    {148, "mean_tables", 800, 300},
    {149, "comparison", 746, 600},
    {150, "level", 495, 600},
}};

// x = 80 for headings, 100 for body text, 140 for indented text; pictures sit at their x too.
// A picture's height is part of the gap of the block after it.
constexpr std::array<HelpBlock, 100> kBlocks = {{
    {0, 80, PALLVANE_TR("Help", "目次")},
    {30, 100, PALLVANE_TR("Help", "１．測定データの読み込み")},
    {0, 100, PALLVANE_TR("Help", "２．不要なデータの削除")},
    {0, 100, PALLVANE_TR("Help", "３．表示するグラフの選択")},
    {0, 100, PALLVANE_TR("Help", "４．移動平均")},
    {0, 100, PALLVANE_TR("Help", "５．拡大表示")},
    {0, 100, PALLVANE_TR("Help", "６．加算平均・比較")},
    {0, 100, PALLVANE_TR("Help", "７．標準・微分")},
    {0, 100, PALLVANE_TR("Help", "８．グラフの移動操作")},
    {0, 100, PALLVANE_TR("Help", "９．グラフの表示範囲を変更する")},
    {0, 100, PALLVANE_TR("Help", "１０．タスク開始時間の変更")},
    {0, 100, PALLVANE_TR("Help", "１１．加算平均")},
    {0, 100, PALLVANE_TR("Help", "１２．比較表示")},
    {0, 100, PALLVANE_TR("Help", "１３．レベル調整")},
    {0, 100, PALLVANE_TR("Help", "１４．標準・微分表示")},
    {0, 100, PALLVANE_TR("Help", "１５．CSV ファイルに出力")},
    {0, 100, PALLVANE_TR("Help", "１６．印刷")},
    {0, 100, PALLVANE_TR("Help", "１７．SNIRF ファイルの出力と読み込み")},
    {60, 80,
     PALLVANE_TR("Help",
                 "本プログラムで利用できるのは、弊社NIRS測定機 Vq27 および Vq28 "
                 "で測定されたデータと本プログラムで出力した CSVファイルのみです。")},
    {30, 80, PALLVANE_TR("Help", "１．測定データの読み込み")},
    {30, 100,
     PALLVANE_TR("Help",
                 "「ファイルの読み込み」ボタンをクリックしてファイル名を指定します。データを追加す"
                 "る場合は、同"
                 "じ操作を繰り返して下さい。測定間隔の異なるデータを混ぜて読み込むことはできません"
                 "。最大３０デ"
                 "ータまで読み込み可能です。")},
    {0, 100, {}, 137},
    {540, 100, PALLVANE_TR("Help", "読み込んだファイル名とタスク開始時間がリストに追加されます。")},
    {0, 100, {}, 136},
    {240, 100,
     PALLVANE_TR("Help",
                 "タスク開始時間とは、測定プログラムVq27やVq28での測定時に「開始」ボタンや「基準線"
                 "」を押した時"
                 "刻です。「タスク開始時間変更」を使うことで、本プログラムから修正も可能です。これ"
                 "を利用するこ"
                 "とで、タスク開始時間からの測定値の変化を見易くすることができます。計算結果はタス"
                 "ク開始時間か"
                 "らの時間経過をグラフ表示します。")},
    {30, 100,
     PALLVANE_TR("Help",
                 "測定データは２つの場所で表示されます。上の大きなグラフは加算平均や比較などの計算"
                 "結果、下のグ"
                 "ラフはリストで選択しているファイルのデータです。")},
    {0, 100, {}, 135},
    {600, 80, PALLVANE_TR("Help", "２．不要なデータの削除")},
    {30, 100,
     PALLVANE_TR("Help",
                 "不要なデータを除外するには、リスト中のファイル名を選択し、「リストから削除」をク"
                 "リックします"
                 "。")},
    {0, 100, {}, 138},
    {240, 80, PALLVANE_TR("Help", "３．表示するグラフの選択")},
    {30, 100,
     PALLVANE_TR(
         "Help",
         "グラフ上部の■マークをクリックすることで、表示（■）⇔非表示（□）の切り替えができます。")},
    {30, 100, PALLVANE_TR("Help", "例：OXHb, DXHbの■をクリック→□表示。グラフを非表示にする。")},
    {0, 100, {}, 139},
    {570, 100, PALLVANE_TR("Help", "OXHbの赤いグラフ, DXHbの青いグラグが消えました。")},
    {60, 80, PALLVANE_TR("Help", "４．移動平均")},
    {30, 100,
     PALLVANE_TR("Help", "測定データのノイズをキャンセルするために移動平均を使うことができます。")},
    {0, 100, PALLVANE_TR("Help", "設定範囲は「なし」から３０までです。")},
    {30, 100,
     PALLVANE_TR("Help", "例：設定値を４に設定すると、前後４データを用いて移動平均を計算します。")},
    {0, 100, {}, 140},
    {270, 80, PALLVANE_TR("Help", "５．拡大表示")},
    {30, 100, PALLVANE_TR("Help", "測定データを拡大表示できます。")},
    {0, 100, {}, 141},
    {330, 80, PALLVANE_TR("Help", "６．加算平均・比較")},
    {30, 100,
     PALLVANE_TR(
         "Help",
         "加算平均を計算した結果を表示するか、リストのデータを比較表示するか選択できます。")},
    {0, 100, {}, 142},
    {270, 80, PALLVANE_TR("Help", "７．標準・微分")},
    {30, 100,
     PALLVANE_TR("Help",
                 "微分計算した結果を表示するか否かを選択できます。標準は移動平均・加算平均などを計"
                 "算した結果、"
                 "微分はそのデータを微分計算した結果を表示します。")},
    {0, 100, {}, 144},
    {300, 80, PALLVANE_TR("Help", "８．グラフの移動操作")},
    {30, 100,
     PALLVANE_TR("Help",
                 "グラフをスクロールするには、グラフを左クリックした状態でマウスで左右または上下に"
                 "ドラッグしま"
                 "す。")},
    {0, 100, {}, 143},
    {480, 80, PALLVANE_TR("Help", "９．グラフの表示範囲を変更する")},
    {30, 100,
     PALLVANE_TR("Help",
                 "測定時間がグラフの表示範囲を越える場合、表示範囲を変更することができます。グラフ"
                 "を「Shift "
                 "」キーを押した状態で左クリック、マウスを左右にドラッグします。")},
    {0, 100, {}, 146},
    {570, 100,
     PALLVANE_TR("Help",
                 "左にドラッグすると、より長い測定時間分のグラフを表示できます。グラフの右端がデー"
                 "タの終点に到"
                 "達するところまで変更できます。")},
    {60, 80, PALLVANE_TR("Help", "１０．タスク開始時間の変更")},
    {30, 100,
     PALLVANE_TR("Help",
                 "各ファイルのデータの時間経過を揃えて見たい場合、タスク開始時間を変更します。")},
    {0, 100, PALLVANE_TR("Help", "設定範囲は、 0秒から測定終了時間までです。")},
    {30, 100, PALLVANE_TR("Help", "例：リスト[1] の 0分12秒からのデータと、")},
    {0, 140, PALLVANE_TR("Help", "リスト[2] の 1分18秒からのデータの時間経過を揃えて見る。")},
    {30, 100, PALLVANE_TR("Help", "操作手順：")},
    {0, 100,
     PALLVANE_TR("Help",
                 "リストの[1] を選択、タスク開始時間変更に 0時 0分12秒を入力してENTER キー")},
    {0, 100,
     PALLVANE_TR("Help",
                 "リストの[2] を選択、タスク開始時間変更に 0時 1分18秒を入力してENTER キー")},
    {0, 100, {}, 147},
    {480, 80, PALLVANE_TR("Help", "１１．加算平均")},
    {30, 100, PALLVANE_TR("Help", "加算平均はタスク開始時間を揃えた後に計算を行います。")},
    {30, 100, PALLVANE_TR("Help", "例：データ[1] のタスク開始時間が 0分12秒")},
    {0, 140, PALLVANE_TR("Help", "データ[2] のタスク開始時間が 1分18秒の加算平均")},
    {0, 140, {}, 148},
    {360, 100,
     PALLVANE_TR(
         "Help",
         "データ[1](0:00:12)のOXHbとデータ[2](0:01:18)のOXHbの加算平均を計算して、測定時間0:00:00 "
         "のデータとして計算結果を表示します。なお、加算平均は、タスク開始時間以降の最もデータが長"
         "いも"
         "のの時間で終了します。")},
    {30, 100, PALLVANE_TR("Help", "例：データ[1] の測定時間が10分00秒でタスク開始時間が 0分12秒")},
    {0, 140,
     PALLVANE_TR("Help", "データ[2] の測定時間が10分32秒でタスク開始時間が 1分18秒の場合、")},
    {30, 140, PALLVANE_TR("Help", "タスク開始時間以降の測定時間")},
    {0, 140, PALLVANE_TR("Help", "データ[1] ：（10分00秒）－（ 0分12秒）＝ 9分48秒")},
    {0, 140, PALLVANE_TR("Help", "データ[2] ：（10分32秒）－（ 1分18秒）＝ 9分14秒")},
    {30, 140, PALLVANE_TR("Help", "加算平均は 9分48秒まで行います。")},
    {0, 140,
     PALLVANE_TR("Help",
                 " 9分14秒以降はデータ[1] の測定値しかありませんので、計算結果にはデータ[1] "
                 "の測定値が入ります。データ数が３以上の加算平均では、測定値があるものだけで加算平"
                 "均を計算しま"
                 "す。")},
    {60, 80, PALLVANE_TR("Help", "１２．比較表示")},
    {30, 100, PALLVANE_TR("Help", "リストのデータを、比較表示します。")},
    {30, 100, PALLVANE_TR("Help", "OXHB、DXHbの比較表示例")},
    {0, 100, {}, 149},
    {630, 100,
     PALLVANE_TR("Help", "リストで選択されているデータを明るい色、それ以外を暗い色で表示します。")},
    {60, 80, PALLVANE_TR("Help", "１３．レベル調整")},
    {30, 100,
     PALLVANE_TR("Help",
                 "比較かつ標準を選択時、オフセット表示を設定できます（加算平均、もしくは微分選択時"
                 "は無視されま"
                 "す）レベル調整が正の値の場合グラフは上に、負の値の場合は下に移動します。設定する"
                 "数値の大きさ"
                 "は左右の目盛の値を参考に設定して下さい。")},
    {30, 100, PALLVANE_TR("Help", "例：データ[1] STO2のレベル調整を1.5 に設定する。")},
    {0, 140,
     PALLVANE_TR("Help",
                 "リスト[1] を選択します。STO2のレベル調整に1.5 を代入し、ENTER キーを押します。")},
    {0, 140, {}, 150},
    {630, 140, PALLVANE_TR("Help", "リスト[1] のSTO2が1.5嵩上げされて表示されました。")},
    {60, 80, PALLVANE_TR("Help", "１４．標準・微分表示")},
    {30, 100,
     PALLVANE_TR("Help",
                 "標準は加算平均、移動平均などを計算した結果、微分はそれを微分計算したデータを表示"
                 "します。")},
    {60, 80, PALLVANE_TR("Help", "１５．CSV ファイルに出力")},
    {30, 100,
     PALLVANE_TR("Help",
                 "計算結果をCSV "
                 "ファイルに出力します。出力されるのは、タスク開始時間以降のデータです。「加算平均"
                 "」選択時は加"
                 "算平均を、「比較」選択時は比較データを出力します。「移動平均」・「標準」・「微分"
                 "」選択時は計"
                 "算結果に反映されます。")},
    {60, 80, PALLVANE_TR("Help", "１６．印刷")},
    {30, 100, PALLVANE_TR("Help", "表示されているグラフをＡ４用に印刷できます。")},
    {0, 100,
     PALLVANE_TR("Help", "お使いのPCにプリンタドライバがインストールされている必要があります。")},
    {60, 80, PALLVANE_TR("Help", "１７．SNIRF ファイルの出力と読み込み")},
    {30, 100,
     PALLVANE_TR(
         "Help",
         "「SNIRFファイルに出力」ボタンで、計算結果を fNIRS の標準形式 SNIRF (HDF5) で出力します。"
         "ヘモグロビン濃度はモル濃度 (M)、StO2 は % で出力されます。SNIRF "
         "には微分データを出力できないため、「微分」選択時も標準のデータを出力します。レベル調整は"
         "表示"
         "のためのものなので出力データには加えず、メタデータ (LevelOffsets) "
         "に記録します。ファイル名に"
         "拡張子がない場合は「.snirf」が付きます。")},
    {0, 100,
     PALLVANE_TR("Help",
                 "「加算平均」選択時は１ファイルを、「比較」選択時は選んだフォルダにデータごとの１"
                 "ファイルを出"
                 "力します。既にあるファイルは上書きしません。時間は出力する最初のデータを 0 "
                 "秒とし、タスク開始"
                 "時間はイベント「task」とメタデータ (TaskStartTime) で示します。")},
    {0, 100,
     PALLVANE_TR(
         "Help",
         "「ファイルの読み込み」では、他の測定機やプログラムが出力した SNIRF "
         "ファイルも読み込めます。処理済みのヘモグロビン濃度 (HbO, HbR, HbT, StO2) "
         "を含むファイルに限ります。距離の長いチャンネルを深部、10 mm "
         "以下のチャンネルを浅部のデータとし、イベント「START」「task」をタスク開始、「END」をタス"
         "ク終了、数字をマークとして読み込みます。")},
}};

// Finds the position by searching, because the numbers have a hole: 144 is at index 9 and 146 at
// index 10. An unknown number gives 15, one past the end, so every picture number used in kBlocks
// must have an entry in kPictures.
size_t PictureIndex(int id) {
  const auto it = std::find_if(kPictures.begin(), kPictures.end(),
                               [id](const HelpPicture& p) { return p.id == id; });
  return static_cast<size_t>(it - kPictures.begin());
}

}  // namespace

// The order is part of the contract: CDialog2 loads its images in this order and uses the index
// stored in a placement for both its images and this span.
std::span<const HelpPicture> HelpPictures() {
  return kPictures;
}

// The texts are the Japanese source strings; translation happens during the layout, not here.
std::span<const HelpBlock> HelpBlocks() {
  return kBlocks;
}

int HelpCharsPerLine(int clientWidth) {
  // The division comes before the doubling, so the result is even and a line holds a whole number
  // of full-width characters. Width 1024 gives 864 / 22 = 39, so 78; from 1280 on it stays at 50 x
  // 2 = 100. At 621 and below the minimum of 40 holds, which also covers a width of 0, where the
  // term is negative. CDialog2 redraws its canvas only when this value changes, so the layout must
  // not depend on the width in another way.
  return std::max(40, 2 * ((std::min(clientWidth, kHelpCanvasWidth) - 160) / 22));
}

int HelpDocumentHeight(int clientWidth) {
  // Narrower windows need more lines and so more height: 1280 gives 11450, 1024 gives 11450 + 8448
  // / 10 = 12294, and 600 or less gives 13694, which still fits the 14000 of kHelpCanvasHeight.
  // Multiplying before dividing keeps the fraction from being lost early.
  const int height = 11450 + 33 * (1280 - std::clamp(clientWidth, 600, 1280)) / 10;
  // The English text takes another number of lines: the document ends below its last line.
  if (CurrentLanguage() == Language::Japanese) return height;
  // One free line is left below the text, and the formula's height stays the minimum. This lays
  // out the whole document on each call, so the layout itself must not ask for this height.
  return std::max(height, LayoutHelpDocument(clientWidth).bottom + kLineHeight);
}

int HelpCanvasHeight() {
  // A width of 0 gives the shortest lines and so the tallest document. CDialog2 creates its canvas
  // once, at the first show, so the height has to be enough for every later window width.
  return std::max(kHelpCanvasHeight, HelpDocumentHeight(0));
}

// Looks at a single UTF-16 unit, so each half of a surrogate pair would count 2; CutHelpLines
// therefore measures pairs itself. Accented Latin letters fall outside both ranges and count 2 as
// well.
int HelpCharWidth(char16_t unit) {
  const bool ascii = unit >= 0x20 && unit <= 0x7E;
  const bool halfWidthKatakana = unit >= 0xFF61 && unit <= 0xFF9F;
  return ascii || halfWidthKatakana ? 1 : 2;
}

// Adds up widths and cuts before the character that would go over. With 5 per line, four
// full-width characters become two lines of two, since a third would make 6. No character is
// dropped, and an empty paragraph gives no lines. The lines are views into the paragraph, so its
// text must outlive them.
std::vector<std::u16string_view> CutHelpLines(std::u16string_view paragraph, int charsPerLine) {
  std::vector<std::u16string_view> lines;
  size_t start = 0;
  int width = 0;
  for (size_t i = 0; i < paragraph.size();) {
    // The bounds test comes first because the next unit is read. A surrogate without its partner
    // is treated as one character of width 2.
    const bool pair = i + 1 < paragraph.size() && paragraph[i] >= 0xD800 &&
                      paragraph[i] <= 0xDBFF && paragraph[i + 1] >= 0xDC00 &&
                      paragraph[i + 1] <= 0xDFFF;
    const int charWidth = pair ? 2 : HelpCharWidth(paragraph[i]);
    // The second condition lets a character wider than the whole line stand alone. Without it an
    // empty first line would come out, and CutHelpWords, which moves on by the length of that
    // line, would never end.
    if (width + charWidth > charsPerLine && i > start) {
      lines.push_back(paragraph.substr(start, i - start));
      // The character that did not fit is not consumed here; it becomes the first of the new line,
      // and its width is added below.
      start = i;
      width = 0;
    }
    width += charWidth;
    i += pair ? 2 : 1;
  }
  if (start < paragraph.size()) lines.push_back(paragraph.substr(start));
  return lines;
}

// With 10 per line, "moving average mode" first fits "moving ave" and goes back to the space at 6,
// giving "moving". The rest then fits "average mo", which gives "average", and "mode" is left as
// the last line.
std::vector<std::u16string_view> CutHelpWords(std::u16string_view paragraph, int charsPerLine) {
  std::vector<std::u16string_view> lines;
  for (std::u16string_view rest = paragraph; !rest.empty();) {
    // Only the first line is taken, because going back to a space shifts the start of all that
    // follows. The loop condition keeps the rest non-empty, so there is always a first line.
    const std::u16string_view fits = CutHelpLines(rest, charsPerLine).front();
    size_t cut = fits.size();
    // When the whole rest fits, or a space comes next, the line already ends at a word's end and
    // is kept as it is. The size test also guards the access to rest[cut].
    if (cut < rest.size() && rest[cut] != u' ') {
      const size_t space = fits.rfind(u' ');
      // A word longer than the line has no space to go back to and is cut inside. A space at
      // position 0 does not count either, as it would give an empty line and no progress.
      if (space != std::u16string_view::npos && space > 0) cut = space;
    }
    lines.push_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
    while (!rest.empty() && rest.front() == u' ') rest.remove_prefix(1);
  }
  return lines;
}

// At the top, a first block of one line takes y from 112 to 142, and the gap of 30 puts the second
// block at 172.
HelpLayout LayoutHelpDocument(int clientWidth) {
  HelpLayout layout;
  layout.charsPerLine = HelpCharsPerLine(clientWidth);
  layout.lines.push_back({kTitleX, kTitleY, HelpFont::Title, Tr(kHelpTitle)});
  const bool japanese = CurrentLanguage() == Language::Japanese;
  int y = kFirstBlockY;
  for (const HelpBlock& block : kBlocks) {
    // The gap applies to pictures as well. Picture 137 is 497 high and the block after it has a
    // gap of 540, which leaves 43 pixels below the picture; a picture of another height needs that
    // next gap changed too.
    y += block.gap;
    if (block.pictureId != 0) {
      // Stores the position in kPictures rather than the picture's number, since the window uses
      // it directly as an index.
      layout.pictures.push_back({block.x, y, PictureIndex(block.pictureId)});
      continue;
    }
    // The layout keeps views into the text Tr returns, not copies, so that text has to stay valid
    // as long as the layout is used.
    const std::u16string_view text = Tr(block.text);
    // Japanese puts no spaces between words, so the word rule would find few places to cut.
    const auto lines = japanese ? CutHelpLines(text, layout.charsPerLine)
                                : CutHelpWords(text, layout.charsPerLine);
    for (std::u16string_view line : lines) {
      layout.lines.push_back({block.x, y, HelpFont::Body, line});
      y += kLineHeight;
    }
  }
  // Each line moves y past itself, so this is the last line's top plus kLineHeight. A picture does
  // not move y, so one placed at the end of the table would not be counted in the height.
  layout.bottom = y;
  return layout;
}

}  // namespace pallvane
