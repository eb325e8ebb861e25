// The join: the listed files appended, top row first, into one target file that the user names,
// with resume, disk change, deletion of each joined file and the combine-data file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/host.h"
#include "join/join_list.h"
#include "split/placement.h"
#include "split/transfer.h"

namespace partivo {

// How a join or restore run ended. Platform errors leave as RunError instead.
enum class JoinRunResult {
    Refused,    // an input problem was shown; nothing was written
    Cancelled,  // a dialog or the overwrite question ended it before anything was written
    Stopped,    // "ユーザーによって中断されました。" was logged
    Finished,   // "処理が終了しました。" was logged
};

// Opens a target file; tests pass one that fails or falls short after some bytes.
using TargetOpener = std::function<std::unique_ptr<Stream>(const std::string& path, OpenMode mode)>;

struct JoinInputs {
    std::vector<JoinRow> rows;      // the join list, top row first
    std::string SaveDirectory;      // the save dialog's starting name
    int64_t BufferSize = 1048576;   // bytes per chunk
    bool chkAfterDeletePlus = false;  // delete each listed file once all its bytes are in the target
    bool chkMakeCombineData = true;   // write the combine-data file beside the target
    TargetOpener openTarget;        // empty: the real file
};

// Checks the inputs (an empty list, a row without a path), asks for the target through the save
// dialog, asks the overwrite question and runs the join. A target that is one of the listed files
// is refused with RunError before anything is written: joining a file into itself would destroy it.
JoinRunResult RunJoin(const JoinInputs& inputs, Host& host);

// Stream opening shared by the join and restore engines.
std::unique_ptr<Stream> OpenTargetStream(const TargetOpener& opener, const std::string& path, OpenMode mode);

// True when both paths name the same existing file (the same inode on the same device).
bool SameFile(const std::string& a, const std::string& b);

namespace text {
// A target that would overwrite a file that the run reads.
std::string TargetIsSource(const std::string& path);
// A listed size that is not a whole number of bytes.
std::string InvalidSizeText(const std::string& sizeText);
}  // namespace text

}  // namespace partivo
