// The texts the import shows in its message boxes.
#pragma once

#include "text/translation.h"

namespace pallvane::msg {

// The message texts of the import as UTF-16 constants, each passed through PALLVANE_TR under the
// "Messages" context. The result readers hand back a pointer to one of them as the refusal, with a
// null pointer for success. A text that contains %s is a template and needs that one argument
// filled in before it is shown.
inline constexpr char16_t kCannotAccess[] = PALLVANE_TR(
    "Messages",
    "ファイルにアクセスできません。\n別のアプリケーションで開いている、もしくはファイルが壊れてい"
    "る可能性があります。");
inline constexpr char16_t kCannotAccessNamed[] = PALLVANE_TR(
    "Messages",
    "ファイルにアクセスできません。\n別のアプリケーションで開いている、もしくはファイルが壊れてい"
    "る可能性があります。\nファイル名 %s");
inline constexpr char16_t kUnknownFormat[] =
    PALLVANE_TR("Messages", "読み込みできません。データフォーマットが不明です。");
inline constexpr char16_t kUnknownFormatNamed[] =
    PALLVANE_TR("Messages", "読み込みできません。データフォーマットが不明です。\nファイル名 %s");
inline constexpr char16_t kNotInstrumentFile[] = PALLVANE_TR(
    "Messages",
    "Vq27,Vq28の測定ファイル以外は読み込みできません。\nデータフォーマットが不明です。");
inline constexpr char16_t kBadInterval[] =
    PALLVANE_TR("Messages", "測定間隔に不正な数値が入力されています。");
// Refuses a result file as soon as its interval field differs from the loaded set's interval.
inline constexpr char16_t kIntervalMismatch[] =
    PALLVANE_TR("Messages", "測定間隔が異なるデータの読み込みはできません。");
// Also refuses a comparison file in which one of the recordings to be taken holds no value.
inline constexpr char16_t kNoSamples[] = PALLVANE_TR("Messages", "データ数が不明です。");
// Used when the curve columns name no instrument, as with StO2 alone.
inline constexpr char16_t kNoDeviceKind[] =
    PALLVANE_TR("Messages", "データフォーマットが不明です。");
inline constexpr char16_t kKindMismatch[] = PALLVANE_TR(
    "Messages", "脳NIRS Vq27と筋肉NIRS Vq28 のデータを合わせて加算平均することはできません");
inline constexpr char16_t kDerivativeMismatch[] =
    PALLVANE_TR("Messages", "微分データと他のファイルを合わせるはできません。");
// The %s follows the sentence directly, so the inserted text has to bring its own separator.
inline constexpr char16_t kAlreadyLoaded[] =
    PALLVANE_TR("Messages", "このファイルは既に読み込みました。%s");
inline constexpr char16_t kOutOfMemory[] =
    PALLVANE_TR("Messages", "メモリが不足しているため読み込みできません。\nファイル名 %s");
inline constexpr char16_t kSnirfUnreadable[] = PALLVANE_TR(
    "Messages",
    "SNIRFファイルを読み込みできません。\nヘモグロビン濃度のデータがないか、ファイルが壊れている可"
    "能"
    "性があります。\nファイル名 %s");
inline constexpr char16_t kChooseSnirfChannel[] = PALLVANE_TR(
    "Messages",
    "SNIRFファイルに複数のチャンネルがあります。読み込むチャンネルを選んで下さい。\nファイル名 %s");
// The summary after a batch in which several files were refused: a heading with the number of
// files, then their names.
inline constexpr char16_t kFilesLoaded[] = PALLVANE_TR("Messages", "読み込んだファイル（%s）");
inline constexpr char16_t kFilesNotLoaded[] =
    PALLVANE_TR("Messages", "読み込めなかったファイル（%s）");
// The limit is spelled out in full-width digits, so the text has to change together with
// kMaxDatasets.
inline constexpr char16_t kTooManyDatasets[] =
    PALLVANE_TR("Messages", "加算平均できるのは３０データまでです");

}  // namespace pallvane::msg
