// The files a finished split writes for the receiving side on Unix systems: the checksum file
// (NAME.sha256) and the restore script (NAME.sh), both beside the batch file's path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/io/checksum_file.h"
#include "core/io/stream_factory.h"
#include "core/run/host.h"

namespace partivo {

// Logs "チェックサムファイルを作成しています... ", asks ConfirmOverwrite for path and on Yes
// writes the entries, the file whole (WriteWholeFile): a failure leaves the old file or none. A
// path that names the source is left alone, with a log line: the split stands and the source is
// kept. A file that cannot be created or written raises RunError.
void WriteChecksumFile(Host& host, const std::string& path,
                       const std::vector<ChecksumEntry>& entries, const std::string& sourceFileName,
                       StreamFactory& streams = DefaultStreamFactory());

// The same for the restore script of pieces (in order) that rebuild sourceFileName's name and
// are checked against checksumPath's file; recoverySetName names the recovery data beside them
// (empty: none); header is the header the pieces after the first repeat (RestoreScriptText).
void WriteRestoreScript(Host& host, const std::string& path, const std::vector<std::string>& pieces,
                        const std::string& sourceFileName, const std::string& checksumPath,
                        const std::string& recoverySetName = std::string(), int64_t header = 0,
                        StreamFactory& streams = DefaultStreamFactory());

namespace text {
// A piece this run did not write in full (skipped at the overwrite question, or continued):
// its bytes are not known, so no checksum file claims them.
std::string ChecksumPieceNotWritten(const std::string& pieceName);
}  // namespace text

}  // namespace partivo
