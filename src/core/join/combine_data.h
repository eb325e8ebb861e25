// The combine-data file: an INI text beside a joined file that records which files went into it,
// in order and with their sizes, so that special restore can cut the joined file apart again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/join/join_list.h"
#include "core/run/host.h"

namespace partivo {

// The largest combine-data file that is read (10 MiB); a file of exactly this size is read.
constexpr int64_t kMaxCombineDataBytes = 10485760;

// The joined file's path with its extension replaced by ".ini" (appended when it has none).
std::string CombineDataPath(const std::string& target);

// Writes [Target] Name/Size/Count and one [File i] Name/Size per row into the combine-data file
// of target, updating an existing file in place (other sections and keys stay). Logs
// "結合元データを作成しています..."; any failure logs "INIファイルを作成できません" and returns
// false.
// A combine-data path that names the joined file itself (a target ending in ".ini") or a listed
// file still on disk is never written: the failure line is logged instead, so that no joined or
// listed file is ever rewritten as an INI text. Does nothing (and returns true) when
// makeCombineData is off. When the file cannot be saved, a combine-data file of an earlier join
// that names the same target is removed (and that is logged).
bool WriteCombineData(Host& host, const std::string& target, int64_t total,
                      const std::vector<JoinRow>& rows, bool makeCombineData = true);

struct CombineData {
    std::vector<std::string> names;  // as stored (not yet reduced to file-name parts)
    std::vector<std::string> sizes;  // size texts as stored, not yet tested for being numbers
    std::string joinedName;          // [Target] Name as stored
};

// Reads a combine-data file. False when there is no file, it is larger than 10 MiB, [Target] Name
// is missing or empty, [Target] Count is 0, missing or no number, or one of the first Count files
// has no Name or a Size that is missing or "0". A negative Count reads as a list of no files.
// Sections and keys match without regard to case; sections beyond Count are ignored.
bool ReadCombineData(const std::string& path, CombineData& data);

}  // namespace partivo
