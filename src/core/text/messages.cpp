#include "core/text/messages.h"

#include <cerrno>

#include "core/text/byte_sizes.h"

namespace partivo {

std::string InputErrorMessage(InputError kind, const std::string& source, int64_t count) {
    const std::string crlf = "\r\n";
    switch (kind) {
        case InputError::NoSourceFile:
            return "分割するファイルが設定されていません。";
        case InputError::NoBatchTarget:
            return "バッチファイルの保存先が設定されていません。";
        case InputError::SourceNotValid:
            return "ファイル" + crlf + source + crlf + "は有効ではありません。";
        case InputError::SourceTooSmall: {
            const std::string n = std::to_string(count);
            return "ファイルサイズが" + n + "Byteより小さいので、" + crlf + n + "分割できません。";
        }
        case InputError::NoSaveTarget:
            return "ファイルの保存先が設定されていません。";
        case InputError::NothingToJoin:
            return "結合するファイルが設定されていません。";
        case InputError::UnsupportedFormat:
            return "対応していないファイル形式です。";
        case InputError::ZeroPieceSize:
            return "分割サイズが0バイトです。" + crlf +
                   "1バイト以上の分割サイズを指定してください。";
        case InputError::OffsetOutOfRange:
            return "区切りバイト数がファイルサイズより大きいので、" + crlf + "2分割できません。";
        case InputError::PieceTooLargeForFileSystem:
            return "分割ファイルのサイズが、保存先のファイルシステムで作れるファイルの最大サイズ " +
                   FormatThousands(count) + " バイトを超えます。" + crlf +
                   "分割ファイルがこのサイズ以下になるように指定してください。";
    }
    return std::string();
}

namespace text {
namespace {
std::string WithReason(const std::string& message, int error) {
    if (error == 0) return message;
    return message + "\r\n" + ErrorReason(error);
}
}  // namespace

std::string ErrorReason(int error) {
    switch (error) {
        case ENOENT:
            return "フォルダまたはファイルが存在しません。";
        case ENOTDIR:
            return "パスの途中にフォルダではないものがあります。";
        case EISDIR:
            return "同じ名前のフォルダがあります。";
        case EACCES:
        case EPERM:
            return "アクセスする権限がありません。";
        case EROFS:
            return "読み取り専用のファイルシステムです。";
        case ENOSPC:
        case EDQUOT:
            return "ディスクの空き容量が足りません。";
        case ENAMETOOLONG:
            return "ファイル名またはパスが長すぎます。";
        case EFBIG:
            return "ファイルが保存先のファイルシステムで作れる最大のサイズを超えました (FAT32 では "
                   "4GB 未満)。";
        case EIO:
            return "入出力エラーが発生しました(ディスクまたは接続の障害)。";
        default:
            return "システムエラーです (エラー番号 " + std::to_string(error) + ")。";
    }
}

std::string CannotOpen(const std::string& path, int error) {
    return WithReason("ファイル " + path + " は開けません", error);
}
std::string CannotCreate(const std::string& path, int error) {
    return WithReason("ファイル " + path + " を作成できません", error);
}
std::string CannotRead(const std::string& path, int error) {
    return WithReason("ファイル " + path + " を読み込めません", error);
}
std::string CannotWrite(const std::string& path, int error) {
    // Without an error number the write fell short: a full disk is the likely cause.
    if (error == 0)
        return "ファイル " + path + " に書き込めません" + std::string("\r\n") +
               "保存先のディスクがいっぱいか、書き込みが拒否されました。";
    return WithReason("ファイル " + path + " に書き込めません", error);
}
std::string TargetIsSource(const std::string& path) {
    return "ファイル " + path + " は分割するファイルそのものなので、上書きできません。";
}
std::string TooLargeForFileSystem(const std::string& path, int64_t largest) {
    return "ファイル " + path + " は、保存先のファイルシステムで作れるファイルの最大サイズ " +
           FormatThousands(largest) + " バイトより大きいので、作成できません。";
}
std::string BatchIsPiece(const std::string& path) {
    return "ファイル " + path +
           " は分割ファイルと同じ名前なので、バッチファイルの保存先にできません。";
}
std::string CombineDataIsJoined(const std::string& path) {
    return "ファイル " + path +
           " はこの結合で読み書きするファイルなので、結合元データの保存先にできません。";
}
std::string RemovedStaleCombineData(const std::string& path) {
    return "以前の結合元データ " + path + " は今回の結合と合わないので、削除しました。";
}
std::string KeptPieceDiffers(const std::string& path) {
    return "そのまま残した分割ファイル " + path + " は元ファイルの同じ範囲と一致しません。";
}
std::string KeptPieceBreaksSet(const std::string& path) {
    return "そのまま残した分割ファイル " + path +
           " が元ファイルと一致しないので、バッチファイルでは元ファイルを復元できません。";
}
std::string WholePieceFound(const std::string& path) {
    return "既存の分割ファイル " + path +
           " は元ファイルの同じ範囲と一致したので、そのまま使います。";
}
std::string FileInUse(const std::string& path) {
    return "ファイル " + path + " は別の処理が使用中なので、処理を中止しました。";
}
std::string InUseNotDeleted(const std::string& path) {
    return "ファイル " + path + " は別の処理が使用中なので、削除しません。";
}
std::string ChangedWhileRead(const std::string& path) {
    return "ファイル " + path + " は読み込み中に変更されたので、削除しません。";
}
std::string ResumeDiffers(const std::string& path, int64_t equalBytes) {
    return "ファイル " + path + " の既存のデータは先頭から " + std::to_string(equalBytes) +
           " バイトまでしか元のデータと一致しないので、そこから書き直します。";
}
std::string ResumeMatches(const std::string& path, int64_t bytes) {
    return "ファイル " + path + " の既存のデータ " + std::to_string(bytes) +
           " バイトは元のデータと一致したので、続きから書き込みます。";
}
std::string PieceListedTwice(const std::string& list, const std::string& piece) {
    return "ファイル " + list + " は分割ファイル " + piece +
           " を2回以上挙げているので、1回だけ使います。";
}
std::string NotRegularFile(const std::string& path) {
    return "ファイル " + path +
           " は通常のファイルではない(デバイスやパイプなど)ので、読み込めません。";
}
}  // namespace text

}  // namespace partivo
