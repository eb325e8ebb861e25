// Any bytes as a recovery set's index: the reader must neither crash nor read past the end; a set
// it accepts lists only plain names (no repair may write outside the set's folder), sizes that fit
// 64 bits, and a block size; refused input leaves nothing listed. The file reader gives what the
// bytes give.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/recovery/par2_index.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    partivo::Par2Listing listing;
    const partivo::Par2IndexStatus status = partivo::ParsePar2Index(bytes, listing);
    if (status == partivo::Par2IndexStatus::Ok) {
        if (listing.blockSize <= 0) std::abort();
        for (const partivo::Par2ListedFile& file : listing.files) {
            if (!partivo::IsPlainFileName(file.name) || file.length < 0) std::abort();
        }
    } else if (!listing.files.empty()) {
        std::abort();
    }
    const partivo::fuzz::ScratchFile file(data, size);
    partivo::Par2Listing read;
    if (partivo::ReadPar2Index(file.path(), read) != status) std::abort();
    if (read.files.size() != listing.files.size()) std::abort();
    return 0;
}
