// The texts the import shows in its message boxes.
#pragma once

namespace pallvane::msg {

inline constexpr char16_t kCannotAccess[] =
    u"ファイルにアクセスできません。\n別のアプリケーションで開いている、もしくはファイルが壊れてい"
    u"る可能性があります。";
inline constexpr char16_t kCannotAccessNamed[] =
    u"ファイルにアクセスできません。\n別のアプリケーションで開いている、もしくはファイルが壊れてい"
    u"る可能性があります。\nファイル名 %s";
inline constexpr char16_t kUnknownFormat[] = u"読み込みできません。データフォーマットが不明です。";
inline constexpr char16_t kUnknownFormatNamed[] =
    u"読み込みできません。データフォーマットが不明です。\nファイル名 %s";
inline constexpr char16_t kNotInstrumentFile[] =
    u"Vq27,Vq28の測定ファイル以外は読み込みできません。\nデータフォーマットが不明です。";
inline constexpr char16_t kBadInterval[] = u"測定間隔に不正な数値が入力されています。";
inline constexpr char16_t kIntervalMismatch[] = u"測定間隔が異なるデータの読み込みはできません。";
inline constexpr char16_t kNoSamples[] = u"データ数が不明です。";
inline constexpr char16_t kNoDeviceKind[] = u"データフォーマットが不明です。";
inline constexpr char16_t kKindMismatch[] =
    u"脳NIRS Vq27と筋肉NIRS Vq28 のデータを合わせて加算平均することはできません";
inline constexpr char16_t kDerivativeMismatch[] =
    u"微分データと他のファイルを合わせるはできません。";
inline constexpr char16_t kAlreadyLoaded[] = u"このファイルは既に読み込みました。%s";
inline constexpr char16_t kOutOfMemory[] =
    u"メモリが不足しているため読み込みできません。\nファイル名 %s";
inline constexpr char16_t kSnirfUnreadable[] =
    u"SNIRFファイルを読み込みできません。\nヘモグロビン濃度のデータがないか、ファイルが壊れている可"
    u"能"
    u"性があります。\nファイル名 %s";
inline constexpr char16_t kChooseSnirfChannel[] =
    u"SNIRFファイルに複数のチャンネルがあります。読み込むチャンネルを選んで下さい。\nファイル名 %s";
inline constexpr char16_t kTooManyDatasets[] = u"加算平均できるのは３０データまでです";

}  // namespace pallvane::msg
