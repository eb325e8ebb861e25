// Any bytes as a piece list file: the reader must neither crash nor read past the end, a file it
// accepts holds every byte its lengths promise, and the preview never names a path outside the
// list's folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/join/piece_list.h"
#include "core/join/unjoin.h"
#include "core/text/encoding.h"
#include "core/text/paths.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    partivo::PieceList list;
    if (partivo::ParsePieceList(bytes, list)) {
        if (bytes.size() < 18 || bytes.compare(0, 4, std::string("REZ\0", 4)) != 0) std::abort();
        if (list.names.size() != static_cast<unsigned char>(bytes[4])) std::abort();
        // Header, both texts and every entry (2 + name + 6 bytes) lie inside the file.
        size_t need = 18 + static_cast<unsigned char>(bytes[8]);
        if (need > bytes.size()) std::abort();
        need += static_cast<unsigned char>(bytes[10 + static_cast<unsigned char>(bytes[8])]);
        if (need + 8 * list.names.size() > bytes.size()) std::abort();
        for (const std::string& name : list.names) {
            if (!partivo::IsValidUtf8(name)) std::abort();
        }
    } else if (!list.names.empty() || !list.text1.empty()) {
        std::abort();  // outputs are emptied on failure
    }

    const partivo::fuzz::ScratchFile file(data, size);
    const std::string& path = file.path();
    const partivo::RestorePreview preview = partivo::PreviewRestore(path);
    const std::string folder = partivo::DirectoryPart(path);
    for (const partivo::RestoreRow& row : preview.rows) {
        const std::string name = row.path.substr(folder.size());
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
            std::abort();
    }
    return 0;
}
