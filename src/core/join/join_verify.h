// A join checks its inputs against the checksum file that a split wrote beside the pieces
// (movie.000 -> movie.sha256), without being asked: each input is hashed while it is copied, and
// a difference stops the join before anything is deleted.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/io/checksum_file.h"
#include "core/io/slice_hasher.h"
#include "core/join/join_list.h"
#include "core/run/host.h"

namespace partivo {

class JoinVerification {
  public:
    // The verification of a join of rows into target, or nothing: no checksum file beside the
    // first row, one that does not list every row, or one that cannot be read. Each case but
    // the first is logged, so the user knows the join was not checked. A join that continues a
    // target is checked too: the inputs the kept bytes cover are read to compare them, and
    // hashed on the way. sliceSize bounds the hashing's buffers.
    static std::unique_ptr<JoinVerification> Find(Host& host, const std::vector<JoinRow>& rows,
                                                  const std::string& target, int64_t sliceSize);

    SliceHasher& Hasher() { return *hasher_; }
    // Row index has been copied in full: logs "検証済み... " with its name, or raises RunError
    // naming it when its digest differs.
    void CheckInput(Host& host, size_t index);
    // The joined file, when the checksum file lists its name: the same for it.
    void CheckTarget(Host& host);

  private:
    JoinVerification() = default;
    std::vector<std::string> names_;     // the rows' names, for the messages
    std::vector<std::string> expected_;  // the rows' listed digests, in the rows' order
    std::string target_;                 // the joined file's name
    std::string targetExpected_;         // its listed digest; empty when it is not listed
    std::unique_ptr<SliceHasher> hasher_;
    size_t checked_ = 0;
};

namespace text {
// A file that differs from its line in the checksum file; the join stops.
std::string JoinDiffersFromChecksum(const std::string& name);
}  // namespace text

}  // namespace partivo
