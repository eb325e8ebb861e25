// Special restore, the join undone: a joined file cut back into the files of its combine-data file,
// or the pieces named by a piece list file joined into one file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/join/combine_data.h"
#include "core/join/join_engine.h"
#include "core/join/piece_list.h"
#include "core/run/host.h"

namespace partivo {

// What a data file holds, once its names have been checked. Every name read from the file is
// reduced to its file-name part ("/" and "\" both separate); a name that leaves nothing usable
// ("", "." or "..") makes the whole file unusable, so no data file can reach outside its folder.
struct RestoreData {
    enum class Kind { None, PieceList, CombineData };
    Kind kind = Kind::None;
    std::vector<std::string> storedNames;  // as stored in the file
    std::vector<std::string> names;        // the file-name parts that are used
    std::vector<std::string> sizes;        // combine data: the size texts
    std::string joinedName;                // combine data: the joined file's name (file-name part)
    std::string text1;                     // piece list: the information line
    std::string text2;                     // piece list: the suggested name, as stored
};

// Reads dataFile as a piece list file first, then as a combine-data file.
RestoreData ReadRestoreData(const std::string& dataFile);

struct RestoreRow {
    std::string name;       // as stored
    std::string extension;  // of the stored name, from its last "."
    std::string path;       // the data file's folder + the name that is used
};

struct RestorePreview {
    std::string informationLine;  // "処理できません" when the file cannot be restored
    std::vector<RestoreRow> rows;
};

// The special restore page's list and information line for the data file's path: a piece list
// file shows its text 1, a combine-data file "joined.datを3個に分割".
RestorePreview PreviewRestore(const std::string& dataFile);

// One row per name in the data file's folder.
void FillRestoreList(std::vector<RestoreRow>& rows, const std::string& dataFile,
                     const std::vector<std::string>& storedNames,
                     const std::vector<std::string>& names);

struct RestoreInputs {
    std::string dataFile;  // a piece list file or a combine-data file
    int64_t bufferSize = 1048576;
    // The save dialog of a piece list starts in defaultFolder when this is on and it exists.
    bool useDefaultFolder = false;
    std::string defaultFolder;
};

// Execute on the special restore page. Refuses an empty path (kind 6), a file that is neither
// kind of data file or whose names are unusable (kind 7) and a missing piece (kind 1) before
// anything is written. A joined file that ends before the listed sizes do stops the run with
// RunError(JoinedFileTooShort) before the file that would come out short is opened; a name the
// run has already written stops it with RunError(RestoreWouldReplaceOwn) before it is replaced.
// Refused also covers a cancelled dialog or overwrite question before the run started.
RunEnding RunSpecialRestore(const RestoreInputs& inputs, Host& host,
                            StreamFactory& streams = DefaultStreamFactory());

// The save dialog's starting folder for the result of a piece list file.
std::string PieceListSaveFolder(const RestoreInputs& inputs);

namespace text {
// The joined file holds fewer bytes than the combine-data file lists.
std::string JoinedFileTooShort(const std::string& joinedPath, const std::string& partName);
// A listed name whose file this run has already written (two entries of the same name).
std::string RestoreWouldReplaceOwn(const std::string& path);
}  // namespace text

}  // namespace partivo
