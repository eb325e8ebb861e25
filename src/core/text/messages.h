// The program's messages that more than one file needs: the input problems, the errors of files
// that cannot be opened, created, read or written and why, and the log lines and refusals that
// several engines share. A message that only one engine gives stays with that engine. Line breaks
// inside a message are CR LF. Each is in the language in use (core/text/translate.h); the
// constants are message ids, shown through Tr.
#pragma once

#include <cstdint>
#include <string>

#include "core/text/translate.h"

namespace partivo {

// The input problems reported before a run touches any file; their texts are written once, in
// InputErrorMessage.
enum class InputError {
    NoSourceFile = 1,
    NoBatchTarget = 2,
    SourceNotValid = 3,
    SourceTooSmall = 4,  // fewer bytes than the equal split's piece count
    NoSaveTarget = 5,
    NothingToJoin = 6,
    UnsupportedFormat = 7,
    ZeroPieceSize = 8,     // a piece size of 0 bytes would never end
    OffsetOutOfRange = 9,  // a two-part offset beyond the end of the file, or past 64 bits
    // A piece larger than the destination's file system can hold (4 GiB less one byte on FAT).
    PieceTooLargeForFileSystem = 10,
};

// The message of an input problem. source is the file to split (kind 3), count the piece count
// of the equal split (kind 4) or the largest file of the file system (kind 10). Line breaks are
// CR LF.
std::string InputErrorMessage(InputError kind, const std::string& source = std::string(),
                              int64_t count = 0);

// The program's texts that several engines share.
namespace text {
inline const char* const kStopped = TrNoop("ユーザーによって中断されました。");
inline const char* const kFinished = TrNoop("処理が終了しました。");
inline const char* const kSaveTo = TrNoop("保存先:");
inline const char* const kReadFrom = TrNoop("読み取り元:");
// A file name that a batch line cannot hold safely: no batch file is written, the split stands.
inline const char* const kBatchNameUnsafe = TrNoop(
    "ファイル名に「\"」や改行などバッチファイルで使えない文字があるので、バッチファイルは作成"
    "しません。");
// A file name that is no UTF-8 text (Linux allows any bytes) cannot be written faithfully in a
// batch or combine-data file: the file is not written, the run stands.
inline const char* const kBatchNameNotText =
    TrNoop("ファイル名に文字として読めないバイト列があるので、バッチファイルは作成しません。");
inline const char* const kCombineDataNameNotText =
    TrNoop("ファイル名に文字として読めないバイト列があるので、結合元データは作成しません。");
// With the system's error number (errno) the message gets a second line saying why.
std::string CannotOpen(const std::string& path, int error = 0);  // "ファイル %s は開けません"
std::string CannotCreate(const std::string& path, int error = 0);  // "ファイル %s を作成できません"
std::string CannotRead(const std::string& path, int error = 0);   // failed, or the file ended early
std::string CannotWrite(const std::string& path, int error = 0);  // failed or fell short
// Why a file operation failed, in one line: no such folder, no permission, a read-only file
// system, a full disk, a name too long, or the error number for anything else.
std::string ErrorReason(int error);
std::string TargetIsSource(const std::string& path);  // a target that is the file being split
// A file planned larger than the largest file its destination's file system holds.
std::string TooLargeForFileSystem(const std::string& path, int64_t largest);
// A batch file path that is also the path of one of the run's pieces.
std::string BatchIsPiece(const std::string& path);
// The source stays when a piece was skipped: the file left there need not hold its bytes.
inline const char* const kSourceKeptForSkippedPiece =
    TrNoop("既存のファイルをそのまま残した分割ファイルがあるので、元ファイルは削除しません。");
// A piece left as it was found whose bytes are not the source's at its place (logged), and the
// warning that ends such a run: the batch file does not give the source back.
std::string KeptPieceDiffers(const std::string& path);
std::string KeptPieceBreaksSet(const std::string& path);
// A piece found whole at its place, every byte the source's: used as it is, nothing asked.
std::string WholePieceFound(const std::string& path);
// A combine-data file path that is the joined target or one of the listed files.
std::string CombineDataIsJoined(const std::string& path);
// A combine-data file of an earlier join of the same name, removed because the new one could not
// be written: it would describe another file.
std::string RemovedStaleCombineData(const std::string& path);
// A file that changed while the run read it (appended to, replaced) is not deleted.
std::string ChangedWhileRead(const std::string& path);
std::string NotRegularFile(const std::string& path);  // a FIFO, device or socket given to read
// A file that another run holds locked (it reads, writes or deletes it): this run stops before it
// writes anything there.
std::string FileInUse(const std::string& path);
// A file to be deleted that another run holds: it stays.
std::string InUseNotDeleted(const std::string& path);
// A file to be continued whose bytes differ from what the run writes there after its first
// equal bytes: it is written again from there.
std::string ResumeDiffers(const std::string& path, int64_t equalBytes);
// A file to be continued whose bytes all equal what the run writes there.
std::string ResumeMatches(const std::string& path, int64_t bytes);
// A list of a set's pieces (batch, checksum file, recovery data) that names a piece twice: the
// set takes it once.
std::string PieceListedTwice(const std::string& list, const std::string& piece);
}  // namespace text

}  // namespace partivo
