/*
 * Writes the checksum file and the restore script of a finished split. Both public functions log a
 * line, build the whole text in memory and hand it to WriteTextFile, which asks the overwrite
 * question, protects the source and does the write.
 */
#include "core/split/integrity_files.h"

#include "core/io/file_status.h"
#include "core/io/whole_file.h"
#include "core/run/placement.h"
#include "core/split/shell_script.h"
#include "core/text/paths.h"
#include "core/text/translate.h"

namespace partivo {

namespace text {
std::string ChecksumPieceNotWritten(const std::string& pieceName) {
    return Fill(
        Tr("分割ファイル %s はこの処理で書き込んでいないので、チェックサムファイルは作成しま"
           "せん。"),
        {pieceName});
}
}  // namespace text

namespace {

void WriteTextFile(Host& host, const std::string& path, const std::string& bytes,
                   const std::string& sourceFileName, StreamFactory& streams) {
    // Any answer but Yes ends the call quietly: the split goes on without this file. The question
    // comes before the test against the source, so a Yes alone does not lead to a write.
    if (ConfirmOverwrite(host, path) != Answer::Yes) return;
    // Writing it would replace the source that the pieces were cut from.
    if (SameFile(path, sourceFileName)) {
        host.AddWarning(
            Fill(Tr("ファイル %s は分割元のファイルなので、作成しません。"), {FileNamePart(path)}));
        return;
    }
    WriteWholeFile(path, bytes, LinkAtTarget::Replace, streams);
}

}  // namespace

void WriteChecksumFile(Host& host, const std::string& path,
                       const std::vector<ChecksumEntry>& entries, const std::string& sourceFileName,
                       StreamFactory& streams) {
    host.AddLog(Tr("チェックサムファイルを作成しています... "));
    WriteTextFile(host, path, ChecksumFileText(entries), sourceFileName, streams);
}

void WriteRestoreScript(Host& host, const std::string& path, const std::vector<std::string>& pieces,
                        const std::string& sourceFileName, const std::string& checksumPath,
                        const std::string& recoverySetName, int64_t header,
                        StreamFactory& streams) {
    host.AddLog(Tr("復元用スクリプトを作成しています... "));
    // The source and the checksum file go into the script by file name alone, so these two names
    // carry no directory of the machine that made the split.
    const std::string text = RestoreScriptText(pieces, FileNamePart(sourceFileName),
                                               FileNamePart(checksumPath), recoverySetName, header);
    WriteTextFile(host, path, text, sourceFileName, streams);
}

}  // namespace partivo
