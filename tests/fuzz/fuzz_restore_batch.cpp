// Any bytes as a restore batch: the reader must neither crash nor read past the end, and a batch
// it accepts names only plain names beside it (no folder, not "." or ".."), the target among
// them never. The same input also gives a list of names that the writer lays out (CP932 or UTF-8,
// over as many lines as it takes, and for half the inputs with a header that the pieces after
// the first repeat): the reader gives back that list, that target and that header exactly.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/join/piece_set.h"
#include "core/split/batch.h"
#include "core/text/paths.h"

namespace {

bool IsPlain(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// The characters a split's names hold: those cmd treats specially among them ("%", "&", "^",
// blanks, parentheses), Japanese in CP932's range, and plain letters.
const char* const kParts[] = {"a", "b", "Z", "0",  "9",  ".", " ", "%", "&", "^", "(", ")", "!",
                              "-", "_", "'", "動", "画", "ｱ", "é", "~", "+", ",", ";", "=", "x"};

std::vector<std::string> NamesOf(const std::string& bytes, std::string& target) {
    std::vector<std::string> names(1);
    for (unsigned char c : bytes) {
        if (c == 0xFF) {
            names.emplace_back();
        } else {
            names.back() += kParts[c % (sizeof kParts / sizeof kParts[0])];
        }
    }
    target = "target " + names.front() + ".avi";
    names.erase(names.begin());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> pieces;
    std::string target;
    if (partivo::ParseRestoreBatch(bytes, pieces, target)) {
        if (pieces.empty() || !IsPlain(target)) std::abort();
        for (const std::string& piece : pieces) {
            if (!IsPlain(piece) || partivo::SafeStoredName(piece) != piece) std::abort();
        }
    } else if (!pieces.empty() || !target.empty()) {
        std::abort();  // outputs are left alone on failure
    }

    std::string written;
    const std::vector<std::string> names = NamesOf(bytes, written);
    for (const std::string& name : names) {
        // Names a split never writes: none at all, one that is not its own file-name part, or
        // the target's own name.
        if (name.empty() || partivo::SafeStoredName(name) != name || name == written) return 0;
    }
    if (names.empty() || partivo::SafeStoredName(written) != written) return 0;
    partivo::RestoreBatch batch;
    batch.BeginBatch();
    for (const std::string& name : names) batch.AddBatchPiece(name);
    const int64_t header = size % 2 == 1 ? static_cast<int64_t>(size) * 7919 : 0;
    batch.NoteRepeatedHeader(header);
    std::vector<std::string> read;
    std::string readTarget;
    int64_t readHeader = -1;
    if (!partivo::ParseRestoreBatch(batch.BatchFileBytes(written), read, readTarget, readHeader))
        std::abort();
    if (read != names || readTarget != written) std::abort();
    // A header is written only where a piece repeats it.
    if (readHeader != (names.size() > 1 ? header : 0)) std::abort();
    return 0;
}
