#include "core/base/placement.h"

#include "core/base/paths.h"
#include "core/base/sizes.h"

namespace partivo {

Answer ConfirmOverwrite(Host& host, const std::string& path) {
    if (!FileExists(path) && !DirectoryExists(path)) return Answer::Yes;
    return host.AskOverwrite(path);
}

OpenMode AskResume(Host& host, const std::string& path, int64_t& Existing, int64_t planned) {
    Existing = GetFileSize64(path);
    if (Existing == 0 || Existing >= planned) return OpenMode::Create;
    return host.AskResume(path) ? OpenMode::Continue : OpenMode::Create;
}

std::unique_ptr<FileStream> OpenTarget(const std::string& path, OpenMode mode) {
    return mode == OpenMode::Continue ? FileStream::OpenWrite(path) : FileStream::Create(path);
}

void SeekForResume(OpenMode mode, int64_t& PieceDone, int64_t Existing, Stream& target,
                   Stream& source, int64_t& Done) {
    if (mode != OpenMode::Continue) return;
    PieceDone = Existing;
    target.Seek(Existing);
    Done += Existing;
    source.Seek(Done);
}

bool HasRoom(Host& host, const std::string& path, int64_t size) {
    const int64_t free = host.DriveFreeSpace(path);
    if (free >= size) return true;
    return FileExists(path) && free + GetFileSize64(path) >= size;
}

std::string DiskSizeText(int64_t size) {
    return FormatByteSizeJoined(size, SizePattern::UpToTwoDecimals, " ");
}

std::optional<std::string> AskForAnotherFolder(Host& host, const std::string& folder,
                                               const std::string& fileName, int64_t size,
                                               bool sizeOptionEnabled, bool* sameDiskSize) {
    DiskChangeRequest request;
    request.folder = folder;
    request.fileName = fileName;
    request.sizeText = DiskSizeText(size);
    request.sizeOptionEnabled = sizeOptionEnabled;
    const DiskChangeResult result = host.ShowDiskChange(request);
    if (!result.ok) return std::nullopt;
    if (sameDiskSize != nullptr) *sameDiskSize = result.sameDiskSize;
    const std::string chosen = IncludeTrailingSeparator(result.folder);
    if (chosen.empty()) return folder;
    if (chosen != folder) host.AddLog(text::kSaveTo + chosen);
    return chosen;
}

}  // namespace partivo
