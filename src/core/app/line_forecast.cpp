#include "core/app/line_forecast.h"

#include <memory>
#include <optional>

#include "core/app/forecast.h"
#include "core/io/file_status.h"
#include "core/io/file_stream.h"
#include "core/io/run_error.h"
#include "core/text/byte_sizes.h"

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
        for (int64_t done = 0; done < total; ++count) done = plan.NextEnd(done, note);
        source->Close();
        return count;
    } catch (const RunError& error) {
        const std::string message = error.what();
        refusal = message.substr(0, message.find("\r\n"));
        return std::nullopt;
    }
}

}  // namespace

std::string LineForecastText(const std::string& sourcePath, const LineSplitSettings& lines,
                             int64_t pieceSize, int64_t pieceCount, int64_t scanLimit) {
    std::string what;
    switch (lines.mode) {
        case LineSplitMode::UnderSize:
            if (pieceSize <= 0) return kCannotProcess;
            what = FormatByteSizeJoined(pieceSize, SizePattern::UpToTwoDecimals, "") + "以下で";
            break;
        case LineSplitMode::LineCount:
            if (lines.lineCount <= 0) return kCannotProcess;
            what = FormatThousands(lines.lineCount) + "行ごとに";
            break;
        case LineSplitMode::Equal:
            if (pieceCount <= 0) return kCannotProcess;
            what = "行の区切りで";
            break;
    }
    const std::string kind = lines.header ? " (見出し付き)" : lines.csv ? " (CSV)" : "";
    const int64_t size = IsRegularFile(sourcePath) ? GetFileSize64(sourcePath) : -1;
    if (size < 0) return kCannotProcess;
    if (size > scanLimit) {
        if (lines.mode == LineSplitMode::Equal)
            return what + FormatThousands(pieceCount) + "個に分割" + kind;
        return what + "分割" + kind;
    }
    std::string refusal;
    const std::optional<int64_t> count =
        CountPieces(sourcePath, lines, pieceSize, pieceCount, refusal);
    if (!count) return refusal;
    return what + FormatThousands(*count) + "個に分割" + kind;
}

}  // namespace partivo
