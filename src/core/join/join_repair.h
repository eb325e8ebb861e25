// Before a join: recovery data beside the pieces (movie.000 -> movie.par2) is used without being
// asked for. par2 checks the pieces; when it finds some lost or damaged, the user is asked whether
// to repair them, and after a repair the join goes on with the repaired pieces.
#pragma once

#include <string>
#include <vector>

#include "core/join/join_list.h"
#include "core/run/host.h"

namespace partivo {

// Checks and, when the user agrees, repairs the set beside the first row. Afterwards the rows'
// sizes are read again, and pieces that the list lacked because they were lost are put in their
// places (when the list holds only pieces of the set, in their order). Finished also when there
// is no set, or par2 is not installed and the repair was not required (logged: the join goes on
// unchecked); Stopped after a stop. RunError when the pieces cannot be repaired, when the set's
// files are refused, or when par2 is missing and required: the join would give a file that
// nothing checked, so it does not start.
RunEnding RepairBeforeJoin(Host& host, std::vector<JoinRow>& rows, bool required = false);

namespace text {
std::string JoinNotRepairable(const std::string& setName);
std::string PieceAddedToJoin(const std::string& name);
// A set whose files were refused: the join stops, and how to join without the set.
std::string JoinSetRefused(const std::string& setName);
}  // namespace text

}  // namespace partivo
