/*
 * Builds the Japanese messages shown to the user, as functions that keep no state.
 * InputErrorMessage turns the kind of an input problem into its text, and ShowInputError hands
 * that text to the host. The functions in the text namespace set a path into a fixed sentence and
 * leave it to their caller to log, show or throw the result.
 */
#include "core/base/host.h"

#include "core/base/paths.h"

namespace partivo {

// The partivo:: prefix is needed: the bare name would find this member first and call itself
// without end.
int64_t Host::DriveFreeSpace(const std::string& path) { return partivo::DriveFreeSpace(path); }

// source appears only in the SourceNotValid text and count only in the SourceTooSmall text; the
// other kinds ignore both.
std::string InputErrorMessage(InputError kind, const std::string& source, int64_t count) {
    const std::string crlf = "\r\n";
    switch (kind) {
        case InputError::NoSourceFile:
            return "分割するファイルが設定されていません。";
        case InputError::NoBatchTarget:
            return "バッチファイルの保存先が設定されていません。";
        case InputError::SourceNotValid:
            return "ファイル" + crlf + source + crlf + "は有効ではありません。";
        // One number serves twice, because a split into n pieces needs at least n bytes: a count
        // of 5 says the file is smaller than 5 bytes and cannot be split into 5.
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
    }
    return std::string();
}

namespace text {
std::string CannotOpen(const std::string& path) { return "ファイル " + path + " は開けません"; }
std::string CannotCreate(const std::string& path) {
    return "ファイル " + path + " を作成できません";
}
std::string CannotRead(const std::string& path) { return "ファイル " + path + " を読み込めません"; }
std::string CannotWrite(const std::string& path) {
    return "ファイル " + path + " に書き込めません" + std::string("\r\n") +
           "保存先のディスクがいっぱいか、書き込みが拒否されました。";
}
std::string TargetIsSource(const std::string& path) {
    return "ファイル " + path + " は分割するファイルそのものなので、上書きできません。";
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
std::string ChangedWhileRead(const std::string& path) {
    return "ファイル " + path + " は読み込み中に変更されたので、削除しません。";
}
std::string NotRegularFile(const std::string& path) {
    return "ファイル " + path +
           " は通常のファイルではない(デバイスやパイプなど)ので、読み込めません。";
}
}  // namespace text

}  // namespace partivo

namespace partivo {
// The host gets the kind beside the finished text, so it can react to the problem without parsing
// the message.
void ShowInputError(Host& host, InputError kind, const std::string& source, int64_t count) {
    host.ShowInputError(kind, InputErrorMessage(kind, source, count));
}
}  // namespace partivo
