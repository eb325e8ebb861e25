/*
 * Describes a split at line ends before it is made. The settings are checked first, then the file,
 * and a source within scanLimit is run through LinePlan without writing pieces. A larger one gets
 * a sentence without a count, except in Equal mode, where the requested count is shown.
 */
#include "core/app/line_forecast.h"

#include <memory>
#include <optional>

#include "core/app/forecast.h"
#include "core/io/file_status.h"
#include "core/io/file_stream.h"
#include "core/io/run_error.h"
#include "core/text/byte_sizes.h"
#include "core/text/translate.h"

namespace partivo {

namespace {

// The pieces the split would make, or the refusal's message.
std::optional<int64_t> CountPieces(const std::string& path, const LineSplitSettings& lines,
                                   int64_t pieceSize, int64_t pieceCount, std::string& refusal) {
    try {
        std::unique_ptr<FileStream> source = FileStream::OpenRead(path);
        const int64_t total = source->Size();
        LinePlan plan(lines, pieceSize, pieceCount, *source, total, 256 * 1024);
        plan.Start();
        int64_t count = 0;
        std::string note;
        // Each end found is the start of the next piece: with a total of 10 and ends at 4, 8 and
        // 10, the count is 3. An empty source never enters the loop and gives 0.
        for (int64_t done = 0; done < total; ++count) done = plan.NextEnd(done, note);
        source->Close();
        return count;
    } catch (const RunError& error) {
        const std::string message = error.what();
        // Only the text before the first CR LF fits the information line; without one, find
        // returns npos and the whole message stays.
        refusal = message.substr(0, message.find("\r\n"));
        return std::nullopt;
    }
}

}  // namespace

std::string LineForecastText(const std::string& sourcePath, const LineSplitSettings& lines,
                             int64_t pieceSize, int64_t pieceCount, int64_t scanLimit) {
    // What each piece holds ("1MB以下で", "1,000行ごとに", "行の区切りで"), in one pattern with
    // the count where it is known, so that a translation orders the sentence its own way.
    std::string what;
    switch (lines.mode) {
        case LineSplitMode::UnderSize:
            if (pieceSize <= 0) return Tr(kCannotProcess);
            what = FormatByteSizeJoined(pieceSize, SizePattern::UpToTwoDecimals, "");
            break;
        case LineSplitMode::LineCount:
            if (lines.lineCount <= 0) return Tr(kCannotProcess);
            what = FormatThousands(lines.lineCount);
            break;
        case LineSplitMode::Equal:
            if (pieceCount <= 0) return Tr(kCannotProcess);
            break;
    }
    // The header note takes precedence, so a CSV split with a header does not also show the CSV
    // mark.
    const std::string kind = lines.header ? Tr(" (見出し付き)") : lines.csv ? " (CSV)" : "";
    // A path that is not a regular file gets -1 and is refused below, so it is never opened for
    // the scan.
    const int64_t size = IsRegularFile(sourcePath) ? GetFileSize64(sourcePath) : -1;
    if (size < 0) return Tr(kCannotProcess);
    std::optional<int64_t> count;
    if (lines.mode == LineSplitMode::Equal && size > scanLimit) count = pieceCount;
    if (size <= scanLimit) {
        std::string refusal;
        count = CountPieces(sourcePath, lines, pieceSize, pieceCount, refusal);
        if (!count) return refusal;
    }
    // Equal mode cannot get here, since its count was set either from pieceCount or by the scan.
    // That leaves two patterns to choose from.
    if (!count) {
        // Beyond the scan: the count is not known before the split.
        const char* pattern =
            lines.mode == LineSplitMode::UnderSize ? Tr("%s以下で分割") : Tr("%s行ごとに分割");
        return Fill(pattern, {what}) + kind;
    }
    const auto n = static_cast<unsigned long>(*count);
    const char* pattern = "";
    switch (lines.mode) {
        case LineSplitMode::UnderSize:
            pattern = TrN("%s以下で%s個に分割", "%s以下で%s個に分割", n);
            break;
        case LineSplitMode::LineCount:
            pattern = TrN("%s行ごとに%s個に分割", "%s行ごとに%s個に分割", n);
            break;
        // This pattern has one slot, for the count, because what stays empty in Equal mode; hence
        // the separate return.
        case LineSplitMode::Equal:
            return Fill(TrN("行の区切りで%s個に分割", "行の区切りで%s個に分割", n),
                        {FormatThousands(*count)}) +
                   kind;
    }
    return Fill(pattern, {what, FormatThousands(*count)}) + kind;
}

}  // namespace partivo
