// The restore batch file: "COPY /B" lines that rebuild the source from its pieces with the
// Windows command interpreter, written beside the pieces when a split finishes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/io/stream_factory.h"
#include "core/run/host.h"
#include "core/text/encoding.h"

namespace partivo {

// A line of the file holds at most this many bytes, counted in the encoding the file is written in.
constexpr int64_t kBatchLineLimit = 1024;

// The batch of one split run. The piece names are kept and the lines are laid out when they are
// needed: whether the file can be CP932 depends on every name, and the line limit counts bytes of
// the encoding actually written, so the layout can only be settled once all names are known.
class RestoreBatch {
  public:
    // A new batch: one line "COPY /B " and no piece.
    void BeginBatch();
    // Lists a piece, written or skipped; called once per piece, before its overwrite question.
    void AddBatchPiece(const std::string& pieceName);
    int32_t BatchPieceCount() const { return static_cast<int32_t>(pieces_.size()); }
    // The recovery data made beside the pieces (its file name; empty: none): the file then opens
    // with REM lines that say how to repair a piece with it before the copy.
    void NoteRecoverySet(const std::string& setName) { recoverySet_ = setName; }
    // The split at line ends repeated the source's first bytes at the start of every piece
    // after the first (0: none): COPY /B then takes only the first piece, and PowerShell lines
    // (HeaderJoinLine) append the others from byte header on.
    void NoteRepeatedHeader(int64_t header) { header_ = header; }

    // The encoding the file is written in: CP932 when the whole file reads back from it
    // unchanged, else UTF-8, which then opens with a line that marks it as UTF-8 and switches
    // the command interpreter to UTF-8.
    TextEncoding BatchEncoding(const std::string& targetName) const;
    // The file's bytes: the last line closed with the target, CR LF after every line, encoded.
    std::string BatchFileBytes(const std::string& targetName) const;

    // When makeBat is on: logs "バッチファイルを作成しています... ", asks ConfirmOverwrite for
    // saveDirectory (the batch file's path) and on Yes writes the file whole (WriteWholeFile):
    // a failure leaves the old file or none. The pieces are dropped in every case. A file that
    // cannot be created or written raises RunError.
    void WriteBatchFile(Host& host, bool makeBat, const std::string& sourceFileName,
                        const std::string& saveDirectory,
                        StreamFactory& streams = DefaultStreamFactory());

  private:
    std::string RecoveryNoteLines() const;
    // Every line after the first bytes, laid out for encoding.
    std::string Lines(const std::string& targetName, TextEncoding encoding) const;
    std::vector<std::string> pieces_;
    std::string recoverySet_;
    int64_t header_ = 0;
};

// A name as it stands between the double quotes of a batch line: "%" doubled, because the
// command interpreter would otherwise read "%name%" as a variable, even inside quotes.
std::string BatchQuotedName(const std::string& name);

}  // namespace partivo
