// The join: the listed files appended, top row first, into one target file that the user names,
// with resume, disk change, deletion of each joined file and the combine-data file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/io/stream_factory.h"
#include "core/join/join_list.h"
#include "core/run/host.h"

namespace partivo {

struct JoinInputs {
    std::vector<JoinRow> rows;     // the join list, top row first
    std::string initialTarget;     // the save dialog's starting name
    int64_t bufferSize = 1048576;  // bytes per chunk
    // Delete each listed file once all its bytes are in the target.
    bool deleteInputsAfterJoin = false;
    bool writeCombineData = true;  // write the combine-data file beside the target
    // Recovery data beside the first row checks the pieces first and offers to repair them.
    bool useRecoveryData = true;
    // The user asked in advance for the repair (partivo-cli join --repair yes): recovery data that
    // cannot be used (par2 not installed) then stops the join instead of leaving it unchecked.
    bool recoveryRequired = false;
};

// Checks the inputs (an empty list, a row without a path), asks for the target through the save
// dialog, asks the overwrite question and runs the join. Refused covers the input problems and a
// cancelled save dialog or overwrite question (nothing written, no progress shown). A target that
// is one of the listed files is refused with RunError(TargetIsInput) before anything is written:
// joining a file into itself would destroy it; so is a target whose combine-data file would be
// the target or a listed file (when that file is asked for). A target moved by the disk-change
// window goes through the same checks and questions; No or Cancel there stops the run.
RunEnding RunJoin(const JoinInputs& inputs, Host& host,
                  StreamFactory& streams = DefaultStreamFactory());

// What a join left besides its ending.
struct JoinOutcome {
    RunEnding ending = RunEnding::Refused;
    // The join finished but its combine-data file, asked for, could not be written ("INIファイル
    // を作成できません" is in the log): the joined file is whole, but nothing records its parts.
    bool combineDataFailed = false;
};

// RunJoin that also tells what outcome holds.
RunEnding RunJoin(const JoinInputs& inputs, Host& host, StreamFactory& streams,
                  JoinOutcome& outcome);

namespace text {
// A target that would overwrite a file that the run reads.
std::string TargetIsInput(const std::string& path);
// A listed size that is not a whole number of bytes.
std::string InvalidSizeText(const std::string& sizeText);
// Two listed files of one name: a restore of the combine data will stop at it.
std::string SameNameJoined(const std::string& name);
}  // namespace text

}  // namespace partivo
