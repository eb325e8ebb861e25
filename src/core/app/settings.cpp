#include "core/app/settings.h"

#include "core/text/paths.h"
#include "core/text/sizes.h"

namespace partivo {

namespace {

const char* const kWindow = "Window";
const char* const kExecute = "Execute";

int ReadIndex(const IniFile& ini, const char* key, int defaultValue, int items) {
    const int64_t value = ini.ReadInteger(kExecute, key, defaultValue);
    return value >= 0 && value < items ? static_cast<int>(value) : defaultValue;
}

}  // namespace

Settings ReadSettings(const IniFile& ini) {
    Settings s;
    s.WindowPosX = ini.ReadInteger(kWindow, "WindowPosX", s.WindowPosX);
    s.WindowPosY = ini.ReadInteger(kWindow, "WindowPosY", s.WindowPosY);
    s.StayOnTop = ini.ReadBool(kWindow, "StayOnTop", s.StayOnTop);

    s.ReadInitDir = ini.ReadString(kExecute, "ReadInitDir", s.ReadInitDir);
    s.WriteInitDir = ini.ReadString(kExecute, "WriteInitDir", s.WriteInitDir);
    s.CombinePlusInitDir = ini.ReadString(kExecute, "CombinePlusInitDir", s.CombinePlusInitDir);
    s.MakeBat = ini.ReadBool(kExecute, "MakeBat", s.MakeBat);
    s.UseMem = ini.ReadInteger(kExecute, "UseMem", s.UseMem);
    s.UseMemCount = ReadIndex(ini, "UseMemCount", s.UseMemCount, 3);
    s.CutNCount = ini.ReadInteger(kExecute, "CutNCount", s.CutNCount);
    int64_t cut = s.CutHurfSize;
    if (ParseInt64(ini.ReadString(kExecute, "CutHurfSize", "1"), cut)) s.CutHurfSize = cut;
    s.CutHurfCount = ReadIndex(ini, "CutHurfCount", s.CutHurfCount, 4);
    s.CutNormalType = ReadIndex(ini, "CutNormalType", s.CutNormalType, 3);
    s.CutNormalListIndex = ini.ReadInteger(kExecute, "CutNormalListIndex", s.CutNormalListIndex);
    s.CutNormalDriveSpace = ini.ReadBool(kExecute, "CutNormalDriveSpace", s.CutNormalDriveSpace);
    s.CutHurfType = ReadIndex(ini, "CutHurfType", s.CutHurfType, 2);
    s.ExtFormat = ReadIndex(ini, "ExtFormat", s.ExtFormat, 6);
    s.ExtInit = ini.ReadInteger(kExecute, "ExtInit", s.ExtInit);
    s.UseDefaultDir = ini.ReadBool(kExecute, "UseDefaultDir", s.UseDefaultDir);
    s.DefaultDir = ini.ReadString(kExecute, "DefaultDir", s.DefaultDir);
    s.MakeCombineData = ini.ReadBool(kExecute, "MakeCombineData", s.MakeCombineData);
    s.ShowWarning = ini.ReadBool(kExecute, "ShowWarning", s.ShowWarning);
    s.CutAfterDelete = ini.ReadBool(kExecute, "CutAfterDelete", s.CutAfterDelete);
    s.CombineAfterDelete = ini.ReadBool(kExecute, "CombineAfterDelete", s.CombineAfterDelete);
    s.MakeChecksum = ini.ReadBool(kExecute, "MakeChecksum", s.MakeChecksum);
    s.MakeScript = ini.ReadBool(kExecute, "MakeScript", s.MakeScript);
    return s;
}

void WriteSettings(IniFile& ini, const Settings& s, const DialogFolders& folders) {
    ini.WriteInteger(kWindow, "WindowPosX", s.WindowPosX);
    ini.WriteInteger(kWindow, "WindowPosY", s.WindowPosY);
    ini.WriteBool(kWindow, "StayOnTop", s.StayOnTop);
    if (folders.ReadInitDir) ini.WriteString(kExecute, "ReadInitDir", *folders.ReadInitDir);
    if (folders.WriteInitDir) ini.WriteString(kExecute, "WriteInitDir", *folders.WriteInitDir);
    if (folders.CombinePlusInitDir)
        ini.WriteString(kExecute, "CombinePlusInitDir", *folders.CombinePlusInitDir);
    ini.WriteBool(kExecute, "MakeBat", s.MakeBat);
    ini.WriteInteger(kExecute, "UseMem", static_cast<int32_t>(s.UseMem));
    ini.WriteInteger(kExecute, "UseMemCount", s.UseMemCount);
    ini.WriteInteger(kExecute, "CutNCount", static_cast<int32_t>(s.CutNCount));
    ini.WriteString(kExecute, "CutHurfSize", std::to_string(s.CutHurfSize));
    ini.WriteInteger(kExecute, "CutHurfCount", s.CutHurfCount);
    ini.WriteInteger(kExecute, "CutNormalType", s.CutNormalType);
    ini.WriteInteger(kExecute, "CutNormalListIndex", s.CutNormalListIndex);
    ini.WriteBool(kExecute, "CutNormalDriveSpace", s.CutNormalDriveSpace);
    ini.WriteInteger(kExecute, "CutHurfType", s.CutHurfType);
    ini.WriteBool(kExecute, "ShowWarning", s.ShowWarning);
    ini.WriteBool(kExecute, "CutAfterDelete", s.CutAfterDelete);
    ini.WriteBool(kExecute, "CombineAfterDelete", s.CombineAfterDelete);
    ini.WriteInteger(kExecute, "ExtFormat", s.ExtFormat);
    ini.WriteInteger(kExecute, "ExtInit", static_cast<int32_t>(s.ExtInit));
    ini.WriteBool(kExecute, "UseDefaultDir", s.UseDefaultDir);
    ini.WriteString(kExecute, "DefaultDir", s.DefaultDir);
    ini.WriteBool(kExecute, "MakeCombineData", s.MakeCombineData);
    ini.WriteBool(kExecute, "MakeChecksum", s.MakeChecksum);
    ini.WriteBool(kExecute, "MakeScript", s.MakeScript);
}

std::optional<std::string> DialogFolderOf(const std::string& lastFileName) {
    if (lastFileName.empty()) return std::nullopt;
    return DirectoryPart(lastFileName);
}

}  // namespace partivo
