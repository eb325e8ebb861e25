/*
 * Moves the program's options between a Settings object and an ini file, driven by one table. Each
 * row of kKeys ties a section and key name to a member of Settings and a rule, and Read and Write
 * switch on that rule to pick the conversion. ReadSettings and WriteSettings walk the whole table.
 * Both work on the IniFile they are given; loading it before and saving it after are left to the
 * caller.
 */
#include "core/app/settings.h"

#include <variant>

#include "core/text/byte_sizes.h"
#include "core/text/paths.h"

namespace partivo {

namespace {

// How a key is stored. Integer32 keys are written as 32-bit numbers, as the file has always held
// them; an Index outside its list reads as the key's default; IntegerText is a number stored as
// text (too large for the 32-bit readers of older versions); a Folder is written only when its
// dialog holds a last file name.
enum class Rule { Integer, Integer32, Index, Bool, Text, IntegerText, Folder };

using Field =
    std::variant<bool Settings::*, int Settings::*, int64_t Settings::*, std::string Settings::*>;

// Rule and member type must agree: Integer, Integer32 and IntegerText need an int64_t member,
// Index an int, Bool a bool, Text and Folder a std::string. A mismatch still compiles, and
// std::get then throws std::bad_variant_access at run time.
struct Key {
    const char* section;
    const char* key;
    Field field;
    Rule rule;
    int items = 0;  // Index: how many entries the list has
    // Needed in every Folder row, as Write follows it without a null check.
    std::optional<std::string> DialogFolders::*folder = nullptr;
};

const char* const kWindow = "Window";
const char* const kExecute = "Execute";

// Every key, in the order they are written.
const Key kKeys[] = {
    {kWindow, "WindowPosX", &Settings::WindowPosX, Rule::Integer},
    {kWindow, "WindowPosY", &Settings::WindowPosY, Rule::Integer},
    {kWindow, "StayOnTop", &Settings::StayOnTop, Rule::Bool},
    {kExecute, "ReadInitDir", &Settings::ReadInitDir, Rule::Folder, 0, &DialogFolders::ReadInitDir},
    {kExecute, "WriteInitDir", &Settings::WriteInitDir, Rule::Folder, 0,
     &DialogFolders::WriteInitDir},
    {kExecute, "CombinePlusInitDir", &Settings::CombinePlusInitDir, Rule::Folder, 0,
     &DialogFolders::CombinePlusInitDir},
    {kExecute, "MakeBat", &Settings::MakeBat, Rule::Bool},
    {kExecute, "UseMem", &Settings::UseMem, Rule::Integer32},
    {kExecute, "UseMemCount", &Settings::UseMemCount, Rule::Index, 3},
    {kExecute, "CutNCount", &Settings::CutNCount, Rule::Integer32},
    {kExecute, "CutHurfSize", &Settings::CutHurfSize, Rule::IntegerText},
    {kExecute, "CutHurfCount", &Settings::CutHurfCount, Rule::Index, 4},
    {kExecute, "CutNormalType", &Settings::CutNormalType, Rule::Index, 3},
    {kExecute, "CutNormalListIndex", &Settings::CutNormalListIndex, Rule::Integer},
    {kExecute, "CutNormalDriveSpace", &Settings::CutNormalDriveSpace, Rule::Bool},
    {kExecute, "CutHurfType", &Settings::CutHurfType, Rule::Index, 2},
    {kExecute, "ShowWarning", &Settings::ShowWarning, Rule::Bool},
    {kExecute, "CutAfterDelete", &Settings::CutAfterDelete, Rule::Bool},
    {kExecute, "CombineAfterDelete", &Settings::CombineAfterDelete, Rule::Bool},
    {kExecute, "ExtFormat", &Settings::ExtFormat, Rule::Index, 6},
    {kExecute, "ExtInit", &Settings::ExtInit, Rule::Integer32},
    {kExecute, "UseDefaultDir", &Settings::UseDefaultDir, Rule::Bool},
    {kExecute, "DefaultDir", &Settings::DefaultDir, Rule::Text},
    {kExecute, "MakeCombineData", &Settings::MakeCombineData, Rule::Bool},
    // Written after the keys above, so older versions, which do not know them, simply skip them.
    {kExecute, "MakeChecksum", &Settings::MakeChecksum, Rule::Bool},
    {kExecute, "MakeScript", &Settings::MakeScript, Rule::Bool},
    {kExecute, "MakeRecovery", &Settings::MakeRecovery, Rule::Bool},
    {kExecute, "RecoveryPieces", &Settings::RecoveryPieces, Rule::Integer32},
    {kExecute, "KeepExtension", &Settings::KeepExtension, Rule::Bool},
    {kExecute, "EachCommandOn", &Settings::EachCommandOn, Rule::Bool},
    {kExecute, "EachCommand", &Settings::EachCommand, Rule::Text},
    {kExecute, "EachThenDelete", &Settings::EachThenDelete, Rule::Bool},
    {kExecute, "LineSplitType", &Settings::LineSplitType, Rule::Index, 3},
    {kExecute, "LineSplitSize", &Settings::LineSplitSize, Rule::IntegerText},
    {kExecute, "LineSplitSizeUnit", &Settings::LineSplitSizeUnit, Rule::Index, 4},
    {kExecute, "LineSplitLines", &Settings::LineSplitLines, Rule::IntegerText},
    {kExecute, "LineSplitCount", &Settings::LineSplitCount, Rule::Integer32},
    {kExecute, "LineSplitCsv", &Settings::LineSplitCsv, Rule::Bool},
    {kExecute, "LineSplitHeader", &Settings::LineSplitHeader, Rule::Bool},
    {kWindow, "FileDialogWidth", &Settings::FileDialogWidth, Rule::Integer},
    {kWindow, "FileDialogHeight", &Settings::FileDialogHeight, Rule::Integer},
    {kWindow, "Language", &Settings::Language, Rule::Index, 3},
};

// The member's present value is passed along as the default, so a key that is not found leaves the
// member as it was.
void Read(const IniFile& ini, const Key& k, Settings& s) {
    switch (k.rule) {
        case Rule::Integer:
        // The 32-bit limit applies only on writing; a larger stored number is read whole.
        case Rule::Integer32: {
            int64_t& value = s.*std::get<int64_t Settings::*>(k.field);
            value = ini.ReadInteger(k.section, k.key, value);
            break;
        }
        case Rule::Index: {
            int& value = s.*std::get<int Settings::*>(k.field);
            const int64_t read = ini.ReadInteger(k.section, k.key, value);
            // The range is checked on the 64-bit number, before the cast: 4294967296 would
            // otherwise shrink to 0 and pass as a valid choice. With 3 items, 0 to 2 are taken,
            // while 3 or -1 leaves the default.
            if (read >= 0 && read < k.items) value = static_cast<int>(read);
            break;
        }
        case Rule::Bool: {
            bool& value = s.*std::get<bool Settings::*>(k.field);
            value = ini.ReadBool(k.section, k.key, value);
            break;
        }
        case Rule::Text:
        case Rule::Folder: {
            std::string& value = s.*std::get<std::string Settings::*>(k.field);
            value = ini.ReadString(k.section, k.key, value);
            break;
        }
        case Rule::IntegerText: {
            int64_t& value = s.*std::get<int64_t Settings::*>(k.field);
            // Parsed into a copy, so the member changes only when ParseInt64 accepts the text.
            int64_t number = value;
            if (ParseInt64(ini.ReadString(k.section, k.key, std::to_string(value)), number))
                value = number;
            break;
        }
    }
}

// Values go out with no range check, so an Index outside its list would be stored and then ignored
// by Read.
void Write(IniFile& ini, const Key& k, const Settings& s, const DialogFolders& folders) {
    switch (k.rule) {
        case Rule::Integer:
            ini.WriteInteger(k.section, k.key, s.*std::get<int64_t Settings::*>(k.field));
            break;
        case Rule::Integer32:
            ini.WriteInteger(k.section, k.key,
                             static_cast<int32_t>(s.*std::get<int64_t Settings::*>(k.field)));
            break;
        case Rule::Index:
            ini.WriteInteger(k.section, k.key, s.*std::get<int Settings::*>(k.field));
            break;
        case Rule::Bool:
            ini.WriteBool(k.section, k.key, s.*std::get<bool Settings::*>(k.field));
            break;
        case Rule::Text:
            ini.WriteString(k.section, k.key, s.*std::get<std::string Settings::*>(k.field));
            break;
        case Rule::IntegerText:
            ini.WriteString(k.section, k.key,
                            std::to_string(s.*std::get<int64_t Settings::*>(k.field)));
            break;
        case Rule::Folder:
            // The folder comes from the dialogs, not from the Settings member that Read filled, so
            // a change to that member alone is not saved. Without a value the line in the file
            // stays.
            if (const std::optional<std::string>& folder = folders.*k.folder)
                ini.WriteString(k.section, k.key, *folder);
            break;
    }
}

}  // namespace

// The member initialisers of Settings serve as the defaults, so a default is changed there and not
// in the table.
Settings ReadSettings(const IniFile& ini) {
    Settings s;
    for (const Key& k : kKeys) Read(ini, k, s);
    return s;
}

// Table order matters only for keys the file lacks: WriteString replaces a known key where it
// stands and adds a new one at the end of its section. FileDialogWidth thus lands under [Window]
// although its row follows the [Execute] rows.
void WriteSettings(IniFile& ini, const Settings& s, const DialogFolders& folders) {
    for (const Key& k : kKeys) Write(ini, k, s, folders);
}

// The empty optional makes Write skip the key, whereas an empty string would overwrite the stored
// folder.
std::optional<std::string> DialogFolderOf(const std::string& lastFileName) {
    if (lastFileName.empty()) return std::nullopt;
    return DirectoryPart(lastFileName);
}

}  // namespace partivo
