#include "core/split/batch.h"

#include "core/io/file_status.h"
#include "core/io/header_join_line.h"
#include "core/io/run_error.h"
#include "core/io/whole_file.h"
#include "core/run/placement.h"
#include "core/text/messages.h"
#include "core/text/paths.h"
#include "core/text/translate.h"

namespace partivo {

namespace {

const std::string kCopy = "COPY /B ";

// The first line of a batch written in UTF-8. Its byte-order mark tells a reader that the file is
// UTF-8 and not CP932 (the two share many byte sequences). The command interpreter does not skip
// the mark: it reads it as the first characters of the line's first command, so that command is
// a name no program has, whose error goes to NUL; the command after "&" then switches the console
// to UTF-8 before the COPY lines are read. To a reader that drops the mark the line is a REM.
const std::string kUtf8FirstLine = std::string(kUtf8FileMark) + "@REM 2>NUL & CHCP 65001 >NUL\r\n";

int64_t Bytes(const std::string& text, TextEncoding encoding) {
    // ASCII is one byte in either encoding; most piece names are ASCII.
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii || encoding == TextEncoding::Utf8) return static_cast<int64_t>(text.size());
    return static_cast<int64_t>(EncodeAs(text, encoding).size());
}

// Lays out the lines. close adds the closing " \"target\"" to the last line as well.
std::vector<std::string> Layout(const std::vector<std::string>& pieces,
                                const std::string& targetName, TextEncoding encoding, bool close) {
    const std::string target = BatchQuotedName(targetName);
    const int64_t targetBytes = Bytes(target, encoding);
    std::vector<std::string> lines;
    std::string line = kCopy;
    int64_t lineBytes = static_cast<int64_t>(kCopy.size());
    bool first = true;
    for (const std::string& piece : pieces) {
        const std::string quoted = BatchQuotedName(piece);
        const int64_t quotedBytes = Bytes(quoted, encoding);
        if (first) {
            // The first piece of the file is taken without a length test.
            line += quoted;
            lineBytes += quotedBytes;
            first = false;
            continue;
        }
        // The candidate counts everything that would then close the line: "+", the piece, a
        // space and the target.
        if (lineBytes + 1 + quotedBytes + 1 + targetBytes <= kBatchLineLimit) {
            line += "+" + quoted;
            lineBytes += 1 + quotedBytes;
        } else {
            lines.push_back(line + " " + target);
            line = kCopy + target + "+" + quoted;
            lineBytes = static_cast<int64_t>(kCopy.size()) + targetBytes + 1 + quotedBytes;
        }
    }
    lines.push_back(close ? line + " " + target : line);
    return lines;
}

// The pieces after the first in lines that append them without their header, as many on a line
// as the line limit allows.
std::vector<std::string> HeaderJoinLines(int64_t header, const std::vector<std::string>& pieces,
                                         const std::string& targetName, TextEncoding encoding) {
    std::vector<std::string> lines;
    std::vector<std::string> group;
    for (size_t i = 1; i < pieces.size(); ++i) {
        group.push_back(pieces[i]);
        if (group.size() > 1 &&
            Bytes(HeaderJoinLine(header, targetName, group), encoding) > kBatchLineLimit) {
            group.pop_back();
            lines.push_back(HeaderJoinLine(header, targetName, group));
            group.assign(1, pieces[i]);
        }
    }
    if (!group.empty()) lines.push_back(HeaderJoinLine(header, targetName, group));
    return lines;
}

// A double quote ends the quoted name early and a line break starts a new command: a file name
// holding either (Linux allows both) would make the batch run something other than COPY.
bool FitsBatchLine(const std::string& name) {
    for (char c : name) {
        if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

std::string BatchQuotedName(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '%') quoted += '%';
    }
    return quoted + "\"";
}

void RestoreBatch::BeginBatch() {
    pieces_.clear();
    recoverySet_.clear();
    header_ = 0;
}

std::string RestoreBatch::RecoveryNoteLines() const {
    if (recoverySet_.empty()) return std::string();
    const std::string set = BatchQuotedName(recoverySet_);
    // The comment lines follow the run's language; the COPY lines never do.
    return "REM " +
           Fill(Tr("分割ファイルが欠けたり壊れたりしたときは、先にリカバリデータ %s "
                   "で修復してください。"),
                {set}) +
           "\r\nREM Windows: " + Fill(Tr("MultiPar で %s を開いて修復します。"), {set}) +
           " Linux/macOS: par2 r " + set + "\r\n";
}

std::string RestoreBatch::Lines(const std::string& targetName, TextEncoding encoding) const {
    std::string text = RecoveryNoteLines();
    if (header_ > 0 && pieces_.size() > 1) {
        text += "REM " +
                Fill(Tr("2個目からの分割ファイルは先頭の見出し行 (%sバイト) を除いて PowerShell "
                        "でつなぎます。"),
                     {std::to_string(header_)}) +
                "\r\n";
        const std::vector<std::string> first(pieces_.begin(), pieces_.begin() + 1);
        for (const std::string& line : Layout(first, targetName, encoding, true))
            text += line + "\r\n";
        for (const std::string& line : HeaderJoinLines(header_, pieces_, targetName, encoding))
            text += line + "\r\n";
        return text;
    }
    for (const std::string& line : Layout(pieces_, targetName, encoding, true))
        text += line + "\r\n";
    return text;
}

void RestoreBatch::AddBatchPiece(const std::string& pieceName) { pieces_.push_back(pieceName); }

TextEncoding RestoreBatch::BatchEncoding(const std::string& targetName) const {
    // CP932 only when the whole file, laid out for it, reads back from it as it was written: a
    // "¥" would come back as a path separator, a "〜" as another tilde.
    const std::string text = Lines(targetName, TextEncoding::Cp932);
    std::string unused;
    return EncodeCp932Faithfully(text, unused) ? TextEncoding::Cp932 : TextEncoding::Utf8;
}

std::string RestoreBatch::BatchFileBytes(const std::string& targetName) const {
    const TextEncoding encoding = BatchEncoding(targetName);
    const std::string text = Lines(targetName, encoding);
    if (encoding == TextEncoding::Utf8) return kUtf8FirstLine + text;
    return EncodeAs(text, encoding);
}

void RestoreBatch::WriteBatchFile(Host& host, bool makeBat, const std::string& sourceFileName,
                                  const std::string& saveDirectory, StreamFactory& streams) {
    if (!makeBat) {
        pieces_.clear();
        return;
    }
    host.AddLog(Tr("バッチファイルを作成しています... "));
    const std::string targetName = FileNamePart(sourceFileName);
    bool safe = FitsBatchLine(targetName) && FitsBatchLine(recoverySet_);
    for (const std::string& piece : pieces_) safe = safe && FitsBatchLine(piece);
    if (!safe) {
        pieces_.clear();
        host.AddWarning(Tr(text::kBatchNameUnsafe));
        return;
    }
    // A name that is no UTF-8 text has no faithful form in either encoding of the file.
    bool readable = IsValidUtf8(targetName) && IsValidUtf8(recoverySet_);
    for (const std::string& piece : pieces_) readable = readable && IsValidUtf8(piece);
    if (!readable) {
        pieces_.clear();
        host.AddWarning(Tr(text::kBatchNameNotText));
        return;
    }
    const std::string bytes = BatchFileBytes(targetName);
    pieces_.clear();
    if (ConfirmOverwrite(host, saveDirectory) != Answer::Yes) return;
    // A batch path that names the kept source would replace the source with the batch.
    if (SameFile(saveDirectory, sourceFileName))
        throw RunError(text::TargetIsSource(saveDirectory));
    WriteWholeFile(saveDirectory, bytes, LinkAtTarget::Replace, streams);
}

}  // namespace partivo
