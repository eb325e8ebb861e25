// Any bytes as a combine-data file: the INI reader, ReadCombineData and the restore preview must
// neither crash nor read out of bounds, and every name they accept stays inside its folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/io/inifile.h"
#include "core/join/combine_data.h"
#include "core/join/unjoin.h"
#include "core/text/paths.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const partivo::fuzz::ScratchFile file(data, size);
    const std::string& path = file.path();

    partivo::IniFile ini(path);
    if (ini.Load()) {
        (void)ini.ReadString("Target", "Name", "");
        (void)ini.ReadInteger("Target", "Count", 0);
        // A value never adds a line: its CR and LF become blanks.
        ini.WriteString("Target", "Name", "x\r\ny");
        if (ini.ReadString("Target", "Name", "") != "x  y") std::abort();
        (void)ini.Serialise();
    }

    partivo::CombineData combine;
    if (partivo::ReadCombineData(path, combine)) {
        if (combine.names.size() != combine.sizes.size() || combine.joinedName.empty())
            std::abort();
        // A size is one value of one line.
        for (const std::string& sizeText : combine.sizes) {
            if (sizeText.find_first_of("\r\n") != std::string::npos) std::abort();
        }
    }
    const partivo::RestorePreview preview = partivo::PreviewRestore(path);
    const std::string folder = partivo::DirectoryPart(path);
    for (const partivo::RestoreRow& row : preview.rows) {
        const std::string name = row.path.substr(folder.size());
        if (row.path.compare(0, folder.size(), folder) != 0 || name.empty() || name == "." ||
            name == ".." || name.find('/') != std::string::npos)
            std::abort();
    }
    return 0;
}
