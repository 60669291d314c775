<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>バージョン情報 Pallvane(&amp;A)...</source>
        <translation>About Pallvane(&amp;A)...</translation>
    </message>
    <message>
        <source>バージョン情報 Pallvane</source>
        <translation>About Pallvane</translation>
    </message>
</context>
<context>
    <name>CPallvaneDlg</name>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>%1倍</source>
        <extracomment>A zoom factor: &quot;%1&quot; is the factor, right-aligned with spaces.</extracomment>
        <translation>%1x</translation>
    </message>
    <message>
        <source>加算平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>比較</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>標準</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>微分</source>
        <translation>Derivative</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ドラッグ：時間軸に沿って移動（上のグラフは上下にも）
Shift+ドラッグ：表示する時間の長さを変更
Ctrl+ドラッグ：上のグラフを上下に移動
ホイール：時間軸に沿ってスクロール&#x3000;Ctrl+ホイール：時間の拡大・縮小
Home：全体を表示&#x3000;曲線名をクリック：表示・非表示
比較：曲線をクリックするとその記録を選択</source>
        <translation>Drag: move along the time axis (the upper graph also up and down)
Shift+drag: change the length of time shown
Ctrl+drag: move the upper graph up and down
Wheel: scroll in time   Ctrl+wheel: zoom in time
Home: show all   Click a curve name: show or hide it
Comparison: click a curve to select its recording</translation>
    </message>
    <message>
        <source>結果をSNIRFファイルに出力します</source>
        <translation>Writes the result to a SNIRF file</translation>
    </message>
    <message>
        <source>読み込んだ記録。選んだ記録が下のグラフに表示されます（Delで削除）</source>
        <translation>The loaded recordings. The selected one is shown in the lower graph (Del removes it)</translation>
    </message>
    <message>
        <source>選んだ記録のタスク開始時間（時・分・秒）。Enterで変更します</source>
        <translation>The selected recording&apos;s task start (hours, minutes, seconds). Enter changes it</translation>
    </message>
    <message>
        <source>移動平均の幅（前後のサンプル数）</source>
        <translation>Width of the moving average (samples on each side)</translation>
    </message>
    <message>
        <source>上のグラフの縦の拡大率</source>
        <translation>Vertical zoom of the upper graph</translation>
    </message>
    <message>
        <source>加算平均：全記録の平均&#x3000;比較：記録ごとの曲線</source>
        <translation>Mean: the mean of all recordings   Comparison: one curve per recording</translation>
    </message>
    <message>
        <source>標準：値&#x3000;微分：変化率</source>
        <translation>Standard: values   Derivative: rate of change</translation>
    </message>
    <message>
        <source>選んだ記録のこの曲線のレベル調整。Enterで適用します</source>
        <translation>Level adjustment of this curve of the selected recording. Enter applies it</translation>
    </message>
    <message>
        <source>表層筋OXHb</source>
        <translation>Superficial OXHb</translation>
    </message>
    <message>
        <source>表層筋DXHb</source>
        <translation>Superficial DXHb</translation>
    </message>
    <message>
        <source>%1 に書き込みました</source>
        <translation>Written to %1</translation>
    </message>
    <message>
        <source>全体を表示</source>
        <translation>Show all</translation>
    </message>
    <message>
        <source>PNG画像として保存...</source>
        <translation>Save as PNG image...</translation>
    </message>
    <message>
        <source>SVG画像として保存...</source>
        <translation>Save as SVG image...</translation>
    </message>
    <message>
        <source>クリップボードにコピー</source>
        <translation>Copy to clipboard</translation>
    </message>
    <message>
        <source>PNG画像(*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>SVG画像(*.svg)</source>
        <translation>SVG image (*.svg)</translation>
    </message>
    <message>
        <source>グラフをクリップボードにコピーしました</source>
        <translation>Graphs copied to the clipboard</translation>
    </message>
    <message>
        <source>%1 に印刷しました</source>
        <translation>Printed to %1</translation>
    </message>
    <message>
        <source>時間 %1</source>
        <translation>Time %1</translation>
    </message>
</context>
<context>
    <name>Graph</name>
    <message>
        <source>比較&#x3000;&#x3000;</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>加算平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>被験者 </source>
        <translation>Subject </translation>
    </message>
    <message>
        <source>測定開始 </source>
        <translation>Recorded </translation>
    </message>
    <message>
        <source>比較ファイル：</source>
        <translation>Compared files:</translation>
    </message>
    <message>
        <source>加算ファイル：</source>
        <translation>Averaged files:</translation>
    </message>
    <message>
        <source>脳／</source>
        <translation>Brain/</translation>
    </message>
    <message>
        <source>表層筋／</source>
        <translation>Surface/</translation>
    </message>
    <message>
        <source>筋肉／</source>
        <translation>Muscle/</translation>
    </message>
    <message>
        <source>タスク終了</source>
        <translation>Task end</translation>
    </message>
    <message>
        <source>タスク開始時間</source>
        <translation>Task start</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>目次</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>１．測定データの読み込み</source>
        <translation>1. Loading recordings</translation>
    </message>
    <message>
        <source>２．不要なデータの削除</source>
        <translation>2. Removing recordings</translation>
    </message>
    <message>
        <source>３．表示するグラフの選択</source>
        <translation>3. Choosing the curves shown</translation>
    </message>
    <message>
        <source>４．移動平均</source>
        <translation>4. Smoothing</translation>
    </message>
    <message>
        <source>５．拡大表示</source>
        <translation>5. Zoom</translation>
    </message>
    <message>
        <source>６．加算平均・比較</source>
        <translation>6. Mean and comparison</translation>
    </message>
    <message>
        <source>７．標準・微分</source>
        <translation>7. Standard and derivative</translation>
    </message>
    <message>
        <source>８．グラフの移動操作</source>
        <translation>8. Moving the graph</translation>
    </message>
    <message>
        <source>９．グラフの表示範囲を変更する</source>
        <translation>9. Changing the time range shown</translation>
    </message>
    <message>
        <source>１０．タスク開始時間の変更</source>
        <translation>10. Changing the task start</translation>
    </message>
    <message>
        <source>１１．加算平均</source>
        <translation>11. Mean</translation>
    </message>
    <message>
        <source>１２．比較表示</source>
        <translation>12. Comparison</translation>
    </message>
    <message>
        <source>１３．レベル調整</source>
        <translation>13. Level</translation>
    </message>
    <message>
        <source>１４．標準・微分表示</source>
        <translation>14. Standard and derivative curves</translation>
    </message>
    <message>
        <source>１５．CSV ファイルに出力</source>
        <translation>15. Exporting a CSV file</translation>
    </message>
    <message>
        <source>１６．印刷</source>
        <translation>16. Printing</translation>
    </message>
    <message>
        <source>１７．SNIRF ファイルの出力と読み込み</source>
        <translation>17. Exporting and loading SNIRF files</translation>
    </message>
    <message>
        <source>本プログラムで利用できるのは、弊社NIRS測定機 Vq27 および Vq28 で測定されたデータと本プログラムで出力した CSVファイルのみです。</source>
        <translation>This program reads recordings of our NIRS instruments Vq27 and Vq28, and the CSV files it writes itself.</translation>
    </message>
    <message>
        <source>「ファイルの読み込み」ボタンをクリックしてファイル名を指定します。データを追加する場合は、同じ操作を繰り返して下さい。測定間隔の異なるデータを混ぜて読み込むことはできません。最大３０データまで読み込み可能です。</source>
        <translation>Click &quot;Load files&quot; and choose the files. To add recordings, do the same again. Recordings with different sampling intervals cannot be mixed. Up to 30 recordings can be loaded.</translation>
    </message>
    <message>
        <source>読み込んだファイル名とタスク開始時間がリストに追加されます。</source>
        <translation>The name and the task start of each file loaded are added to the list.</translation>
    </message>
    <message>
        <source>タスク開始時間とは、測定プログラムVq27やVq28での測定時に「開始」ボタンや「基準線」を押した時刻です。「タスク開始時間変更」を使うことで、本プログラムから修正も可能です。これを利用することで、タスク開始時間からの測定値の変化を見易くすることができます。計算結果はタスク開始時間からの時間経過をグラフ表示します。</source>
        <translation>The task start is the time at which the start or baseline button was pressed while recording with the Vq27 or Vq28. It can be changed here with &quot;Task start&quot; under the list, which makes the change of the values from the task start easier to see. The results are drawn against the time from the task start.</translation>
    </message>
    <message>
        <source>測定データは２つの場所で表示されます。上の大きなグラフは加算平均や比較などの計算結果、下のグラフはリストで選択しているファイルのデータです。</source>
        <translation>Recordings are shown in two places: the large upper graph shows the result, such as the mean or the comparison; the lower graph shows the recording selected in the list.</translation>
    </message>
    <message>
        <source>不要なデータを除外するには、リスト中のファイル名を選択し、「リストから削除」をクリックします。</source>
        <translation>To leave out a recording, select its name in the list and click &quot;Remove from list&quot;.</translation>
    </message>
    <message>
        <source>グラフ上部の■マークをクリックすることで、表示（■）⇔非表示（□）の切り替えができます。</source>
        <translation>A click on a mark above the graph shows (filled mark) or hides (empty mark) its curve.</translation>
    </message>
    <message>
        <source>例：OXHb, DXHbの■をクリック→□表示。グラフを非表示にする。</source>
        <translation>Example: click the marks of OXHb and DXHb to hide their curves.</translation>
    </message>
    <message>
        <source>OXHbの赤いグラフ, DXHbの青いグラグが消えました。</source>
        <translation>The red OXHb curve and the blue DXHb curve are gone.</translation>
    </message>
    <message>
        <source>測定データのノイズをキャンセルするために移動平均を使うことができます。</source>
        <translation>A moving average smooths out the noise of the recordings.</translation>
    </message>
    <message>
        <source>設定範囲は「なし」から３０までです。</source>
        <translation>It ranges from &quot;None&quot; to 30.</translation>
    </message>
    <message>
        <source>例：設定値を４に設定すると、前後４データを用いて移動平均を計算します。</source>
        <translation>Example: with 4, each value is averaged with the 4 samples before and after it.</translation>
    </message>
    <message>
        <source>測定データを拡大表示できます。</source>
        <translation>The curves can be enlarged vertically.</translation>
    </message>
    <message>
        <source>加算平均を計算した結果を表示するか、リストのデータを比較表示するか選択できます。</source>
        <translation>Choose between the mean of the recordings and a comparison of the recordings in the list.</translation>
    </message>
    <message>
        <source>微分計算した結果を表示するか否かを選択できます。標準は移動平均・加算平均などを計算した結果、微分はそのデータを微分計算した結果を表示します。</source>
        <translation>Choose whether the derivative is shown. Standard shows the result of the smoothing and the mean; Derivative shows the derivative of that result.</translation>
    </message>
    <message>
        <source>グラフをスクロールするには、グラフを左クリックした状態でマウスで左右または上下にドラッグします。</source>
        <translation>To scroll the graph, drag it left, right, up or down with the left mouse button.</translation>
    </message>
    <message>
        <source>測定時間がグラフの表示範囲を越える場合、表示範囲を変更することができます。グラフを「Shift 」キーを押した状態で左クリック、マウスを左右にドラッグします。</source>
        <translation>When a recording is longer than the graph shows, the time range can be changed: hold the Shift key, press the left mouse button on the graph and drag left or right.</translation>
    </message>
    <message>
        <source>左にドラッグすると、より長い測定時間分のグラフを表示できます。グラフの右端がデータの終点に到達するところまで変更できます。</source>
        <translation>Dragging left shows a longer time, until the right edge of the graph reaches the end of the data.</translation>
    </message>
    <message>
        <source>各ファイルのデータの時間経過を揃えて見たい場合、タスク開始時間を変更します。</source>
        <translation>To align the recordings in time, change their task starts.</translation>
    </message>
    <message>
        <source>設定範囲は、 0秒から測定終了時間までです。</source>
        <translation>It ranges from 0 s to the end of the recording.</translation>
    </message>
    <message>
        <source>例：リスト[1] の 0分12秒からのデータと、</source>
        <translation>Example: align list entry [1] from 0 min 12 s</translation>
    </message>
    <message>
        <source>リスト[2] の 1分18秒からのデータの時間経過を揃えて見る。</source>
        <translation>with list entry [2] from 1 min 18 s.</translation>
    </message>
    <message>
        <source>操作手順：</source>
        <translation>Steps:</translation>
    </message>
    <message>
        <source>リストの[1] を選択、タスク開始時間変更に 0時 0分12秒を入力してENTER キー</source>
        <translation>Select [1] in the list, enter 0 h 0 min 12 s as the task start and press ENTER.</translation>
    </message>
    <message>
        <source>リストの[2] を選択、タスク開始時間変更に 0時 1分18秒を入力してENTER キー</source>
        <translation>Select [2] in the list, enter 0 h 1 min 18 s as the task start and press ENTER.</translation>
    </message>
    <message>
        <source>加算平均はタスク開始時間を揃えた後に計算を行います。</source>
        <translation>The mean is taken after the task starts have been aligned.</translation>
    </message>
    <message>
        <source>例：データ[1] のタスク開始時間が 0分12秒</source>
        <translation>Example: the mean of recording [1] with its task start at 0 min 12 s</translation>
    </message>
    <message>
        <source>データ[2] のタスク開始時間が 1分18秒の加算平均</source>
        <translation>and recording [2] with its task start at 1 min 18 s.</translation>
    </message>
    <message>
        <source>データ[1](0:00:12)のOXHbとデータ[2](0:01:18)のOXHbの加算平均を計算して、測定時間0:00:00 のデータとして計算結果を表示します。なお、加算平均は、タスク開始時間以降の最もデータが長いものの時間で終了します。</source>
        <translation>The mean of OXHb of recording [1] (0:00:12) and of recording [2] (0:01:18) is shown at time 0:00:00. The mean ends where the recording that lasts longest after its task start ends.</translation>
    </message>
    <message>
        <source>例：データ[1] の測定時間が10分00秒でタスク開始時間が 0分12秒</source>
        <translation>Example: recording [1] lasts 10 min 00 s with its task start at 0 min 12 s,</translation>
    </message>
    <message>
        <source>データ[2] の測定時間が10分32秒でタスク開始時間が 1分18秒の場合、</source>
        <translation>recording [2] lasts 10 min 32 s with its task start at 1 min 18 s.</translation>
    </message>
    <message>
        <source>タスク開始時間以降の測定時間</source>
        <translation>Time recorded after the task start:</translation>
    </message>
    <message>
        <source>データ[1] ：（10分00秒）－（ 0分12秒）＝ 9分48秒</source>
        <translation>Recording [1]: (10 min 00 s) - (0 min 12 s) = 9 min 48 s</translation>
    </message>
    <message>
        <source>データ[2] ：（10分32秒）－（ 1分18秒）＝ 9分14秒</source>
        <translation>Recording [2]: (10 min 32 s) - (1 min 18 s) = 9 min 14 s</translation>
    </message>
    <message>
        <source>加算平均は 9分48秒まで行います。</source>
        <translation>The mean goes on to 9 min 48 s.</translation>
    </message>
    <message>
        <source> 9分14秒以降はデータ[1] の測定値しかありませんので、計算結果にはデータ[1] の測定値が入ります。データ数が３以上の加算平均では、測定値があるものだけで加算平均を計算します。</source>
        <translation>After 9 min 14 s only recording [1] has values, so the result holds its values. With three or more recordings, the mean is taken over the recordings that have a value.</translation>
    </message>
    <message>
        <source>リストのデータを、比較表示します。</source>
        <translation>The recordings of the list are shown side by side.</translation>
    </message>
    <message>
        <source>OXHB、DXHbの比較表示例</source>
        <translation>A comparison of OXHb and DXHb</translation>
    </message>
    <message>
        <source>リストで選択されているデータを明るい色、それ以外を暗い色で表示します。</source>
        <translation>The recording selected in the list is drawn in bright colours, the others in dark colours.</translation>
    </message>
    <message>
        <source>比較かつ標準を選択時、オフセット表示を設定できます（加算平均、もしくは微分選択時は無視されます）レベル調整が正の値の場合グラフは上に、負の値の場合は下に移動します。設定する数値の大きさは左右の目盛の値を参考に設定して下さい。</source>
        <translation>With Compare and Standard chosen, a curve can be shifted up or down (the level is ignored with Mean or Derivative). A positive level moves the curve up, a negative one down. Take the size of the value from the scales on the left and right.</translation>
    </message>
    <message>
        <source>例：データ[1] STO2のレベル調整を1.5 に設定する。</source>
        <translation>Example: set the level of STO2 of recording [1] to 1.5.</translation>
    </message>
    <message>
        <source>リスト[1] を選択します。STO2のレベル調整に1.5 を代入し、ENTER キーを押します。</source>
        <translation>Select [1] in the list, enter 1.5 as the STO2 level and press ENTER.</translation>
    </message>
    <message>
        <source>リスト[1] のSTO2が1.5嵩上げされて表示されました。</source>
        <translation>STO2 of list entry [1] is drawn 1.5 higher.</translation>
    </message>
    <message>
        <source>標準は加算平均、移動平均などを計算した結果、微分はそれを微分計算したデータを表示します。</source>
        <translation>Standard shows the result of the mean and the smoothing; Derivative shows its derivative.</translation>
    </message>
    <message>
        <source>計算結果をCSV ファイルに出力します。出力されるのは、タスク開始時間以降のデータです。「加算平均」選択時は加算平均を、「比較」選択時は比較データを出力します。「移動平均」・「標準」・「微分」選択時は計算結果に反映されます。</source>
        <translation>Writes the result to a CSV file: the data from the task start on. With Mean the mean is written, with Compare the compared recordings. The smoothing and the choice of Standard or Derivative apply to the data written.</translation>
    </message>
    <message>
        <source>表示されているグラフをＡ４用に印刷できます。</source>
        <translation>Prints the graphs shown on A4 paper.</translation>
    </message>
    <message>
        <source>お使いのPCにプリンタドライバがインストールされている必要があります。</source>
        <translation>A printer must be set up on the computer.</translation>
    </message>
    <message>
        <source>「SNIRFファイルに出力」ボタンで、計算結果を fNIRS の標準形式 SNIRF (HDF5) で出力します。ヘモグロビン濃度はモル濃度 (M)、StO2 は % で出力されます。SNIRF には微分データを出力できないため、「微分」選択時も標準のデータを出力します。レベル調整は表示のためのものなので出力データには加えず、メタデータ (LevelOffsets) に記録します。ファイル名に拡張子がない場合は「.snirf」が付きます。</source>
        <translation>&quot;Export SNIRF&quot; writes the result in SNIRF (HDF5), the standard format of fNIRS. Haemoglobin concentrations are written in moles per litre (M), StO2 in %. SNIRF holds no derivative data, so the standard data are written even with Derivative chosen. Levels only shift the display: they are not added to the data but kept in the metadata (LevelOffsets). A file name without an extension gets &quot;.snirf&quot;.</translation>
    </message>
    <message>
        <source>「加算平均」選択時は１ファイルを、「比較」選択時は選んだフォルダにデータごとの１ファイルを出力します。既にあるファイルは上書きしません。時間は出力する最初のデータを 0 秒とし、タスク開始時間はイベント「task」とメタデータ (TaskStartTime) で示します。</source>
        <translation>With Mean one file is written; with Compare one file for each recording, into a folder you choose. Existing files are never overwritten. Time starts at 0 s with the first sample written; the task start is the event &quot;task&quot; and the metadata TaskStartTime.</translation>
    </message>
    <message>
        <source>「ファイルの読み込み」では、他の測定機やプログラムが出力した SNIRF ファイルも読み込めます。処理済みのヘモグロビン濃度 (HbO, HbR, HbT, StO2) を含むファイルに限ります。距離の長いチャンネルを深部、10 mm 以下のチャンネルを浅部のデータとし、イベント「START」「task」をタスク開始、「END」をタスク終了、数字をマークとして読み込みます。</source>
        <translation>&quot;Load files&quot; also reads SNIRF files written by other instruments and programs, if they hold processed haemoglobin concentrations (HbO, HbR, HbT, StO2). Long channels become the deep data, channels of 10 mm or less the superficial data; the events &quot;START&quot; and &quot;task&quot; become the task start, &quot;END&quot; the task end, and numbers become marks.</translation>
    </message>
    <message>
        <source>NIRS 解析プログラム&#x3000;ヘルプ</source>
        <translation>NIRS Analysis Help</translation>
    </message>
    <message>
        <source>NIRS解析プログラム&#x3000;ヘルプ</source>
        <translation>NIRS Analysis Help</translation>
    </message>
</context>
<context>
    <name>HelpPictures</name>
    <message>
        <source>時間</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>データ[1]</source>
        <translation>Recording [1]</translation>
    </message>
    <message>
        <source>データ[2]</source>
        <translation>Recording [2]</translation>
    </message>
    <message>
        <source>計算結果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>加算平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>左クリックしたまま
左右・上下にドラッグ</source>
        <translation>Drag with the left button:
left, right, up or down</translation>
    </message>
    <message>
        <source>Shift キー＋左右にドラッグ</source>
        <translation>Shift + drag left or right</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>終了しますか？</source>
        <translation>Quit?</translation>
    </message>
    <message>
        <source>タスク開始時間を変更しますか？</source>
        <translation>Change the task start?</translation>
    </message>
    <message>
        <source>マイナス数字は無効です。</source>
        <translation>Negative numbers are not allowed.</translation>
    </message>
    <message>
        <source>移動平均を出力データに反映しますか？</source>
        <translation>Apply the moving average to the exported data?</translation>
    </message>
    <message>
        <source>%s は存在します。ファイル名を変更して下さい。</source>
        <translation>%s exists. Please choose another file name.</translation>
    </message>
    <message>
        <source>SNIRFファイルには微分データを出力できません。標準のデータを出力します。</source>
        <translation>Derivative data cannot be written to a SNIRF file. The standard data are written.</translation>
    </message>
    <message>
        <source>ファイルの書き込みに失敗しました。%s</source>
        <translation>Writing the file failed. %s</translation>
    </message>
    <message>
        <source>メモリが不足しているため書き込みできません。
ファイル名 %s</source>
        <translation>Not enough memory to write the file.
File name %s</translation>
    </message>
    <message>
        <source>ファイルにアクセスできません。
別のアプリケーションで開いている、もしくはファイルが壊れている可能性があります。</source>
        <translation>Cannot access the file.
It may be open in another application, or it may be damaged.</translation>
    </message>
    <message>
        <source>ファイルにアクセスできません。
別のアプリケーションで開いている、もしくはファイルが壊れている可能性があります。
ファイル名 %s</source>
        <translation>Cannot access the file.
It may be open in another application, or it may be damaged.
File name %s</translation>
    </message>
    <message>
        <source>読み込みできません。データフォーマットが不明です。</source>
        <translation>Cannot load the file. The data format is unknown.</translation>
    </message>
    <message>
        <source>読み込みできません。データフォーマットが不明です。
ファイル名 %s</source>
        <translation>Cannot load the file. The data format is unknown.
File name %s</translation>
    </message>
    <message>
        <source>Vq27,Vq28の測定ファイル以外は読み込みできません。
データフォーマットが不明です。</source>
        <translation>Only recordings of the Vq27 and Vq28 can be loaded.
The data format is unknown.</translation>
    </message>
    <message>
        <source>測定間隔に不正な数値が入力されています。</source>
        <translation>The sampling interval holds an invalid number.</translation>
    </message>
    <message>
        <source>測定間隔が異なるデータの読み込みはできません。</source>
        <translation>Recordings with a different sampling interval cannot be loaded.</translation>
    </message>
    <message>
        <source>データ数が不明です。</source>
        <translation>The number of samples is unknown.</translation>
    </message>
    <message>
        <source>データフォーマットが不明です。</source>
        <translation>The data format is unknown.</translation>
    </message>
    <message>
        <source>脳NIRS Vq27と筋肉NIRS Vq28 のデータを合わせて加算平均することはできません</source>
        <translation>Brain NIRS Vq27 and muscle NIRS Vq28 recordings cannot be averaged together</translation>
    </message>
    <message>
        <source>微分データと他のファイルを合わせるはできません。</source>
        <translation>Derivative data cannot be combined with other files.</translation>
    </message>
    <message>
        <source>このファイルは既に読み込みました。%s</source>
        <translation>This file is already loaded. %s</translation>
    </message>
    <message>
        <source>メモリが不足しているため読み込みできません。
ファイル名 %s</source>
        <translation>Not enough memory to load the file.
File name %s</translation>
    </message>
    <message>
        <source>SNIRFファイルを読み込みできません。
ヘモグロビン濃度のデータがないか、ファイルが壊れている可能性があります。
ファイル名 %s</source>
        <translation>Cannot load the SNIRF file.
It may hold no haemoglobin concentrations, or it may be damaged.
File name %s</translation>
    </message>
    <message>
        <source>SNIRFファイルに複数のチャンネルがあります。読み込むチャンネルを選んで下さい。
ファイル名 %s</source>
        <translation>The SNIRF file has several channels. Please choose the channel to load.
File name %s</translation>
    </message>
    <message>
        <source>読み込んだファイル（%s）</source>
        <translation>Files loaded (%s)</translation>
    </message>
    <message>
        <source>読み込めなかったファイル（%s）</source>
        <translation>Files not loaded (%s)</translation>
    </message>
    <message>
        <source>加算平均できるのは３０データまでです</source>
        <translation>At most 30 recordings can be averaged</translation>
    </message>
    <message>
        <source>Pallvane</source>
        <translation>Pallvane</translation>
    </message>
    <message>
        <source>入力は半角数字のみ使用して下さい</source>
        <translation>Please enter half-width digits only</translation>
    </message>
    <message>
        <source>測定時間を越える設定は無効です。</source>
        <translation>A time beyond the recording is not allowed.</translation>
    </message>
    <message>
        <source>バンドパスフィルタの次数は1から8の整数で指定して下さい。</source>
        <translation>Give the band-pass order as a whole number from 1 to 8.</translation>
    </message>
    <message>
        <source>バンドパスフィルタの下限周波数は0より大きく、上限周波数より小さくして下さい。</source>
        <translation>The lower edge must be above 0 and below the upper edge.</translation>
    </message>
    <message>
        <source>バンドパスフィルタの上限周波数はサンプリング周波数の半分(%s Hz)より小さくして下さい。</source>
        <translation>The upper edge must be below half the sampling rate (%s Hz).</translation>
    </message>
    <message>
        <source>測定間隔が不明なため、バンドパスフィルタをかけられません。</source>
        <translation>The sampling interval is unknown; the band-pass cannot be applied.</translation>
    </message>
    <message>
        <source>メモリが不足しているため、この変更は解析できません。</source>
        <translation>There is not enough memory to analyse this change; it was taken back.</translation>
    </message>
    <message>
        <source>ベースライン区間のデータが不足しているため、次のデータは補正していません。</source>
        <translation>Too few samples in the baseline window; these recordings were not corrected:</translation>
    </message>
    <message>
        <source>データ点数が不足しているため、次のデータにはバンドパスフィルタをかけていません。</source>
        <translation>Too few samples; these recordings were not band-pass filtered:</translation>
    </message>
    <message>
        <source>次のデータにはバンドパスフィルタをかけていません。</source>
        <translation>These recordings were not band-pass filtered:</translation>
    </message>
    <message>
        <source>ベースライン区間の StO2 の測定値が不足しているため、次のデータの StO2 は補正していません。</source>
        <translation>Too few StO2 measurements in the baseline window; StO2 of these recordings was not corrected:</translation>
    </message>
    <message>
        <source>この次数と周波数ではバンドパスフィルタが不安定になります。次数を下げるか、下限周波数を上げて下さい。</source>
        <translation>The band-pass filter is unstable at this order and these frequencies; lower the order or raise the lower edge.</translation>
    </message>
</context>
<context>
    <name>QtPrompts</name>
    <message>
        <source>ファイル：%1</source>
        <translation>File: %1</translation>
    </message>
</context>
<context>
    <name>StatisticsDialog</name>
    <message>
        <source>統計オプション</source>
        <translation>Statistics options</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>標準偏差 (SD)</source>
        <translation>Standard deviation (SD)</translation>
    </message>
    <message>
        <source>標準誤差 (SE)</source>
        <translation>Standard error (SE)</translation>
    </message>
    <message>
        <source>加算平均のバンド:</source>
        <translation>Band of the mean:</translation>
    </message>
    <message>
        <source>タスク開始からの開始 [s]:</source>
        <translation>Start relative to the task start [s]:</translation>
    </message>
    <message>
        <source>タスク開始からの終了 [s]:</source>
        <translation>End relative to the task start [s]:</translation>
    </message>
    <message>
        <source>バンドパスフィルタ (移動平均の前、StO2 を除く)</source>
        <translation>Band-pass filter (before the moving average, except StO2)</translation>
    </message>
    <message>
        <source>下限周波数 [Hz]:</source>
        <translation>Lower edge [Hz]:</translation>
    </message>
    <message>
        <source>上限周波数 [Hz]:</source>
        <translation>Upper edge [Hz]:</translation>
    </message>
    <message>
        <source>次数:</source>
        <translation>Order:</translation>
    </message>
    <message>
        <source>ベースライン区間の開始は終了より前にして下さい。</source>
        <translation>The baseline window must start before it ends.</translation>
    </message>
    <message>
        <source>統計オプション(&amp;S)...</source>
        <translation>&amp;Statistics options...</translation>
    </message>
    <message>
        <source>件数 %1</source>
        <translation>Count %1</translation>
    </message>
    <message>
        <source>、oxhb-4 %1</source>
        <translation>, oxhb-4 %1</translation>
    </message>
    <message>
        <source>、StO2 %1</source>
        <translation>, StO2 %1</translation>
    </message>
    <message>
        <source>処理の順序: バンドパスフィルタ → ベースライン補正 → 加算平均・比較 → 移動平均</source>
        <translation>Order of the steps: band-pass filter → baseline correction → mean and comparison → moving average</translation>
    </message>
    <message>
        <source>ベースライン補正</source>
        <translation>Baseline correction</translation>
    </message>
    <message>
        <source>StO2 も補正する</source>
        <translation>Correct StO2 as well</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>TAVIK NIRS 解析プログラム</source>
        <translation>TAVIK NIRS Analysis</translation>
    </message>
    <message>
        <source>ファイルの読み込み</source>
        <translation>Load files</translation>
    </message>
    <message>
        <source>CSVファイルに出力</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>印刷</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>SNIRFファイルに出力</source>
        <translation>Export SNIRF</translation>
    </message>
    <message>
        <source>タスク開始時間変更</source>
        <translation>Task start</translation>
    </message>
    <message>
        <source>時</source>
        <translation>h</translation>
    </message>
    <message>
        <source>分</source>
        <translation>min</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>リストから削除</source>
        <translation>Remove from list</translation>
    </message>
    <message>
        <source>移動平均</source>
        <translation>Smoothing</translation>
    </message>
    <message>
        <source>拡大表示</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>レベル調整</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>表層筋</source>
        <translation>Surface</translation>
    </message>
    <message>
        <source>読み込み中</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>CSV・SNIRFファイル(*.csv *.snirf)</source>
        <translation>CSV and SNIRF files(*.csv *.snirf)</translation>
    </message>
    <message>
        <source>SNIRFファイル(*.snirf)</source>
        <translation>SNIRF files(*.snirf)</translation>
    </message>
    <message>
        <source>CSVファイル(*.csv)</source>
        <translation>CSV files(*.csv)</translation>
    </message>
    <message>
        <source>タスク開始時間</source>
        <translation>Task start</translation>
    </message>
    <message>
        <source>筋肉</source>
        <translation>Muscle</translation>
    </message>
    <message>
        <source>脳</source>
        <translation>Brain</translation>
    </message>
</context>
</TS>
