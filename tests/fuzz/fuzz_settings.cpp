// Any bytes as partivo.ini or cutsize.ini: ReadSettings and ReadUserCutSizes must neither crash
// nor read out of bounds nor make up presets without end, and the write-back at close must give a
// file that reads back as exactly what was written.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/app/settings.h"
#include "core/io/inifile.h"
#include "core/presets/cut_sizes.h"
#include "scratch_file.h"

namespace {

// A value read from a file that held a lone CR inside it is written back with a blank there (the
// writer never lets a value add a line), and the reader trims blanks.
std::string AsWritten(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The window keeps these in 32 bits (their spin edits' ranges), and so does the writer.
int64_t As32(int64_t value) { return static_cast<int32_t>(value); }

bool SameAsWritten(const partivo::Settings& w, const partivo::Settings& r) {
    return r.WindowPosX == w.WindowPosX && r.WindowPosY == w.WindowPosY &&
           r.StayOnTop == w.StayOnTop && r.ReadInitDir == AsWritten(w.ReadInitDir) &&
           r.WriteInitDir == AsWritten(w.WriteInitDir) &&
           r.CombinePlusInitDir == AsWritten(w.CombinePlusInitDir) && r.MakeBat == w.MakeBat &&
           r.UseMem == As32(w.UseMem) && r.UseMemCount == w.UseMemCount &&
           r.CutNCount == As32(w.CutNCount) && r.CutHurfSize == w.CutHurfSize &&
           r.CutHurfCount == w.CutHurfCount && r.CutNormalType == w.CutNormalType &&
           r.CutNormalListIndex == w.CutNormalListIndex &&
           r.CutNormalDriveSpace == w.CutNormalDriveSpace && r.CutHurfType == w.CutHurfType &&
           r.ExtFormat == w.ExtFormat && r.ExtInit == As32(w.ExtInit) &&
           r.UseDefaultDir == w.UseDefaultDir && r.DefaultDir == AsWritten(w.DefaultDir) &&
           r.MakeCombineData == w.MakeCombineData && r.ShowWarning == w.ShowWarning &&
           r.CutAfterDelete == w.CutAfterDelete && r.CombineAfterDelete == w.CombineAfterDelete;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const partivo::fuzz::ScratchFile file(data, size);

    // A start: both readers over the same bytes (the file could be either).
    partivo::IniFile ini(file.path());
    if (!ini.Load()) return 0;
    const partivo::Settings settings = partivo::ReadSettings(ini);
    // Counts in the thousands (the cap of 100,000 presets, ten thousand real ones) are the unit
    // tests' business: here they would slow the search to a few inputs a second.
    const int64_t count = ini.ReadInteger("CutSize", "Count", 0);
    if (count > 2000) return 0;
    const std::vector<partivo::typCutSize> sizes = partivo::ReadUserCutSizes(ini);
    const int64_t read = static_cast<int64_t>(sizes.size());
    if (read > partivo::kMaxUserCutSizes) std::abort();
    // A count of zero or less (a damaged or hand-edited file) lists no presets at all; a larger
    // one bounds them, and no "Size" section within it lies past the last one read.
    if (count <= 0 ? read != 0 : read > count) std::abort();
    if (read < count && ini.SectionExists("Size" + std::to_string(read + 1))) std::abort();

    // A close: everything written back into the same text.
    partivo::DialogFolders folders;
    folders.ReadInitDir = settings.ReadInitDir;
    partivo::WriteSettings(ini, settings, folders);
    partivo::WriteUserCutSizes(ini, sizes);

    // The next start reads what the close wrote: Save() writes exactly these bytes.
    const partivo::fuzz::ScratchFile saved(ini.Serialise());
    partivo::IniFile again(saved.path());
    if (!again.Load()) std::abort();
    if (!SameAsWritten(settings, partivo::ReadSettings(again))) std::abort();
    const std::vector<partivo::typCutSize> reread = partivo::ReadUserCutSizes(again);
    if (reread.size() != sizes.size()) std::abort();
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (reread[i].Name != AsWritten(sizes[i].Name) || reread[i].Size != sizes[i].Size ||
            reread[i].Power != sizes[i].Power)
            std::abort();
    }
    return 0;
}
