// Before a target file is written: the overwrite question, the resume question and the
// free-space test, shared by every engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/host.h"
#include "core/base/transfer.h"

namespace partivo {

// Yes without asking when nothing exists at path; otherwise the user's answer.
Answer ConfirmOverwrite(Host& host, const std::string& path);

enum class OpenMode { Create, Continue };

// Existing := the size of the file at path. A file of 0 bytes, or one at least as large as
// planned, is written anew without a question; a shorter one is continued when the user says
// Yes to "ファイルサイズが小さいので" ...
OpenMode AskResume(Host& host, const std::string& path, int64_t& Existing, int64_t planned);

// Opens the target in the given mode (Create or Continue).
std::unique_ptr<FileStream> OpenTarget(const std::string& path, OpenMode mode);

// In continue mode: PieceDone := Existing, Done += Existing, the target positioned at its end
// and the source at Done. Nothing in create mode.
void SeekForResume(OpenMode mode, int64_t& PieceDone, int64_t Existing, Stream& target,
                   Stream& source, int64_t& Done);

// Room for a file of size bytes at path: the volume's free bytes, plus the bytes of a file
// already at path (it is emptied or continued), reach size.
bool HasRoom(Host& host, const std::string& path, int64_t size);

// The disk-change window's size label: "1.39 MB".
std::string DiskSizeText(int64_t size);

// After a failed free-space test: the disk-change window for fileName, planned at size bytes in
// folder. Nothing when the user stops. After OK, the folder to use from now on, ending in "/",
// with "保存先:" logged when it differs from folder; an empty answer keeps folder.
// sameDiskSize receives the window's size option.
std::optional<std::string> AskForAnotherFolder(Host& host, const std::string& folder,
                                               const std::string& fileName, int64_t size,
                                               bool sizeOptionEnabled,
                                               bool* sameDiskSize = nullptr);

}  // namespace partivo
