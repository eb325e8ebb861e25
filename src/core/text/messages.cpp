/*
 * Builds the message texts for input problems, file errors and the notices of a run. The fixed
 * text goes through Tr first, because the unfilled text is the message id, and Fill then puts in
 * paths and numbers. Errors that carry a system error number pass through WithReason, which adds
 * the line from ErrorReason. Nothing here prints, logs or keeps state: the caller gets a string
 * and decides where it goes.
 */
#include "core/text/messages.h"

#include <cerrno>

#include "core/text/byte_sizes.h"
#include "core/text/translate.h"

namespace partivo {

// The switch has no default, so a compiler can warn when a new InputError has no case. Kinds whose
// text has no placeholder ignore source and count.
std::string InputErrorMessage(InputError kind, const std::string& source, int64_t count) {
    switch (kind) {
        case InputError::NoSourceFile:
            return Tr("分割するファイルが設定されていません。");
        case InputError::NoBatchTarget:
            return Tr("バッチファイルの保存先が設定されていません。");
        case InputError::SourceNotValid:
            return Fill(Tr("ファイル\r\n%s\r\nは有効ではありません。"), {source});
        // Both places in the text use %1$s, so one argument fills them: a count of 5 appears as
        // the byte limit and as the number of pieces.
        case InputError::SourceTooSmall: {
            const std::string n = std::to_string(count);
            return Fill(Tr("ファイルサイズが%1$sByteより小さいので、\r\n%1$s分割できません。"),
                        {n});
        }
        case InputError::NoSaveTarget:
            return Tr("ファイルの保存先が設定されていません。");
        case InputError::NothingToJoin:
            return Tr("結合するファイルが設定されていません。");
        case InputError::UnsupportedFormat:
            return Tr("対応していないファイル形式です。");
        case InputError::ZeroPieceSize:
            return Tr("分割サイズが0バイトです。\r\n1バイト以上の分割サイズを指定してください。");
        case InputError::OffsetOutOfRange:
            return Tr("区切りバイト数がファイルサイズより大きいので、\r\n2分割できません。");
        case InputError::PieceTooLargeForFileSystem:
            return Fill(
                Tr("分割ファイルのサイズが、保存先のファイルシステムで作れるファイルの最大サイズ "
                   "%s バイトを超えます。\r\n"
                   "分割ファイルがこのサイズ以下になるように指定してください。"),
                {FormatThousands(count)});
    }
    // Reached only by a value that is none of the enumerators.
    return std::string();
}

namespace text {
namespace {
// Zero means that no error number is known, and the message stays as it is.
std::string WithReason(const std::string& message, int error) {
    if (error == 0) return message;
    return message + "\r\n" + ErrorReason(error);
}
}  // namespace

// The number comes in as an argument instead of being read from errno here, since calls made after
// the failure may change errno.
std::string ErrorReason(int error) {
    switch (error) {
        case ENOENT:
            return Tr("フォルダまたはファイルが存在しません。");
        case ENOTDIR:
            return Tr("パスの途中にフォルダではないものがあります。");
        case EISDIR:
            return Tr("同じ名前のフォルダがあります。");
        case EACCES:
        case EPERM:
            return Tr("アクセスする権限がありません。");
        case EROFS:
            return Tr("読み取り専用のファイルシステムです。");
        // A used-up quota reads like a full disk: either way there is no room left for this user.
        case ENOSPC:
        case EDQUOT:
            return Tr("ディスクの空き容量が足りません。");
        case ENAMETOOLONG:
            return Tr("ファイル名またはパスが長すぎます。");
        case EFBIG:
            return Tr(
                "ファイルが保存先のファイルシステムで作れる最大のサイズを超えました (FAT32 では "
                "4GB 未満)。");
        case EIO:
            return Tr("入出力エラーが発生しました(ディスクまたは接続の障害)。");
        // The number is kept in the text so that a cause without its own case can still be looked
        // up.
        default:
            return Fill(Tr("システムエラーです (エラー番号 %s)。"), {std::to_string(error)});
    }
}

// Fill sees only the first line; the reason is appended afterwards as finished text.
std::string CannotOpen(const std::string& path, int error) {
    return WithReason(Fill(Tr("ファイル %s は開けません"), {path}), error);
}
std::string CannotCreate(const std::string& path, int error) {
    return WithReason(Fill(Tr("ファイル %s を作成できません"), {path}), error);
}
std::string CannotRead(const std::string& path, int error) {
    return WithReason(Fill(Tr("ファイル %s を読み込めません"), {path}), error);
}
// Here zero has a meaning of its own, so it is handled before WithReason, which would add nothing.
std::string CannotWrite(const std::string& path, int error) {
    // Without an error number the write fell short: a full disk is the likely cause.
    if (error == 0)
        return Fill(Tr("ファイル %s に書き込めません"), {path}) + "\r\n" +
               Tr("保存先のディスクがいっぱいか、書き込みが拒否されました。");
    return WithReason(Fill(Tr("ファイル %s に書き込めません"), {path}), error);
}
std::string TargetIsSource(const std::string& path) {
    return Fill(Tr("ファイル %s は分割するファイルそのものなので、上書きできません。"), {path});
}
// The arguments follow the order of the placeholders, path first and then the size, grouped as in
// 4,294,967,295.
std::string TooLargeForFileSystem(const std::string& path, int64_t largest) {
    return Fill(Tr("ファイル %s は、保存先のファイルシステムで作れるファイルの最大サイズ %s "
                   "バイトより大きいので、作成できません。"),
                {path, FormatThousands(largest)});
}
std::string BatchIsPiece(const std::string& path) {
    return Fill(
        Tr("ファイル %s は分割ファイルと同じ名前なので、バッチファイルの保存先にできません。"),
        {path});
}
// The literals join into one message id, split only for line width. Changing a character or a
// blank at a seam changes the id that Tr is given.
std::string CombineDataIsJoined(const std::string& path) {
    return Fill(Tr("ファイル %s "
                   "はこの結合で読み書きするファイルなので、結合元データの保存先にできません。"),
                {path});
}
// The text says the file has been deleted, so it fits only once the removal has succeeded.
std::string RemovedStaleCombineData(const std::string& path) {
    return Fill(Tr("以前の結合元データ %s は今回の結合と合わないので、削除しました。"), {path});
}
std::string KeptPieceDiffers(const std::string& path) {
    return Fill(Tr("そのまま残した分割ファイル %s は元ファイルの同じ範囲と一致しません。"), {path});
}
// The wording speaks of a batch file, so it suits only a run that has one.
std::string KeptPieceBreaksSet(const std::string& path) {
    return Fill(Tr("そのまま残した分割ファイル %s "
                   "が元ファイルと一致しないので、バッチファイルでは元ファイルを復元できません。"),
                {path});
}
std::string WholePieceFound(const std::string& path) {
    return Fill(
        Tr("既存の分割ファイル %s は元ファイルの同じ範囲と一致したので、そのまま使います。"),
        {path});
}
// This text says that the run was stopped, while InUseNotDeleted says only that the file stays;
// the two are not interchangeable.
std::string FileInUse(const std::string& path) {
    return Fill(Tr("ファイル %s は別の処理が使用中なので、処理を中止しました。"), {path});
}
std::string InUseNotDeleted(const std::string& path) {
    return Fill(Tr("ファイル %s は別の処理が使用中なので、削除しません。"), {path});
}
std::string ChangedWhileRead(const std::string& path) {
    return Fill(Tr("ファイル %s は読み込み中に変更されたので、削除しません。"), {path});
}
// equalBytes is both the length of the matching start and the offset where rewriting begins: with
// 4096, bytes 0 to 4095 stand and writing starts at 4096.
std::string ResumeDiffers(const std::string& path, int64_t equalBytes) {
    return Fill(Tr("ファイル %s の既存のデータは先頭から %s "
                   "バイトまでしか元のデータと一致しないので、そこから書き直します。"),
                {path, std::to_string(equalBytes)});
}
// bytes is the length of the data already there, given in plain digits without grouping, as in
// ResumeDiffers.
std::string ResumeMatches(const std::string& path, int64_t bytes) {
    return Fill(Tr("ファイル %s の既存のデータ %s "
                   "バイトは元のデータと一致したので、続きから書き込みます。"),
                {path, std::to_string(bytes)});
}
// Both parameters are strings, so swapping list and piece would compile and name the wrong file as
// the list.
std::string PieceListedTwice(const std::string& list, const std::string& piece) {
    return Fill(Tr("ファイル %s は分割ファイル %s を2回以上挙げているので、1回だけ使います。"),
                {list, piece});
}
// The refusal rests on the kind of file and not on a failed call, so there is no error number and
// no reason line.
std::string NotRegularFile(const std::string& path) {
    return Fill(
        Tr("ファイル %s は通常のファイルではない(デバイスやパイプなど)ので、読み込めません。"),
        {path});
}
}  // namespace text

}  // namespace partivo
