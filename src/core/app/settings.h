// partivo.ini: the main window's position and every option, as stored values. The window applies
// them to its controls (which bring numbers into their ranges) and gathers them back at close.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/io/inifile.h"

namespace partivo {

struct Settings {
    // [Window]
    int64_t WindowPosX = 198;
    int64_t WindowPosY = 146;
    bool StayOnTop = false;
    // [Execute], in the order the window applies them.
    std::string ReadInitDir;
    std::string WriteInitDir;
    std::string CombinePlusInitDir;
    bool MakeBat = true;
    int64_t UseMem = 1;
    int UseMemCount = 2;  // 0 "B", 1 "KB", 2 "MB"
    int64_t CutNCount = 2;
    int64_t CutHurfSize = 1;
    int CutHurfCount = 1;   // 0 "B" ... 3 "GB"
    int CutNormalType = 0;  // 0 list, 1 drive, 2 bytes
    int64_t CutNormalListIndex = 1;
    bool CutNormalDriveSpace = true;
    int CutHurfType = 0;  // 0 from the front, 1 from the back
    int ExtFormat = 2;    // 0 "0" ... 5 "000000"
    int64_t ExtInit = 0;
    bool UseDefaultDir = false;
    std::string DefaultDir;
    bool MakeCombineData = true;
    bool ShowWarning = true;
    bool CutAfterDelete = false;
    bool CombineAfterDelete = false;
    // Written after the keys above, so older versions, which do not know them, simply skip them.
    bool MakeChecksum = false;  // NAME.sha256 beside the batch path
    bool MakeScript = false;    // NAME.sh, the restore script for Linux and macOS
    // Recovery data (NAME.par2, made by par2) that rebuilds RecoveryPieces lost pieces (1 to 9).
    bool MakeRecovery = false;
    int64_t RecoveryPieces = 1;
    bool KeepExtension = false;  // pieces named movie.avi.001 (PieceNaming)
    // A command run through /bin/sh -c for each finished piece (PieceCommands), kept while it is
    // turned off; with EachThenDelete a piece is deleted once its command exited 0.
    bool EachCommandOn = false;
    std::string EachCommand;
    bool EachThenDelete = false;
    // The split at line ends: its mode (0 under a size, 1 lines a piece, 2 pieces), the size as a
    // number and unit (0 "B" ... 3 "GB"), the lines, the pieces, and the CSV and header options.
    int LineSplitType = 1;
    int64_t LineSplitSize = 100;
    int LineSplitSizeUnit = 2;
    int64_t LineSplitLines = 10000;
    int64_t LineSplitCount = 2;
    bool LineSplitCsv = false;
    bool LineSplitHeader = false;
    // [Window]: the size the file dialogs open at, as the user last left one; 0: the program's
    // own size, at which names, sizes and dates show whole.
    int64_t FileDialogWidth = 0;
    int64_t FileDialogHeight = 0;
    // The window's language: 0 automatic (the environment decides), 1 Japanese, 2 English
    // (UiLanguage); read once at start-up.
    int Language = 0;
};

// Reads every key; a missing file or key gives its default. A list index outside its list (unit,
// extension format, mode, direction) and a CutHurfSize that is not a whole number give the key's
// default, so the window never starts half-loaded or with a list left without a choice.
Settings ReadSettings(const IniFile& ini);

// The dialogs' folders are written only when the dialog holds a last file name: then the folder
// part of that name. Empty optionals keep the stored values.
struct DialogFolders {
    std::optional<std::string> ReadInitDir;
    std::optional<std::string> WriteInitDir;
    std::optional<std::string> CombinePlusInitDir;
};

// Writes every key in the order the window saves them.
void WriteSettings(IniFile& ini, const Settings& settings, const DialogFolders& folders);

// The folder part of a dialog's last file name, with its trailing "/"; nothing for an empty name.
std::optional<std::string> DialogFolderOf(const std::string& lastFileName);

}  // namespace partivo
