#include "core/join/combine_data.h"

#include <unistd.h>

#include <unordered_map>

#include "core/io/file_status.h"
#include "core/io/inifile.h"
#include "core/text/ascii.h"
#include "core/text/encoding.h"
#include "core/text/messages.h"
#include "core/text/paths.h"
#include "core/text/translate.h"

namespace partivo {

namespace {

const char* const kCannotWriteIni = TrNoop("INIファイルを作成できません");

}  // namespace

std::string CombineDataPath(const std::string& target) { return ChangeExtension(target, ".ini"); }

bool WriteCombineData(Host& host, const std::string& target, int64_t total,
                      const std::vector<JoinRow>& rows, bool makeCombineData) {
    if (!makeCombineData) return true;
    host.AddLog(Tr("結合元データを作成しています..."));
    const std::string path = CombineDataPath(target);
    bool clash = path == target || SameFile(path, target);
    for (const JoinRow& row : rows) clash = clash || SameFile(path, row.path);
    IniFile ini(path);
    // An existing file that cannot be read in full is not replaced by one holding only our keys.
    const bool unreadable = FileExists(path) && !ini.Load(kMaxCombineDataBytes);
    if (clash || unreadable || DirectoryExists(path)) {
        host.AddWarning(Tr(kCannotWriteIni));
        return false;
    }
    // A name that is no UTF-8 text has no faithful form in the file; a list without it would cut
    // the joined file at the wrong places, so no list is written.
    bool readable = IsValidUtf8(FileNamePart(target));
    for (const JoinRow& row : rows) readable = readable && IsValidUtf8(row.Name());
    if (!readable) {
        host.AddWarning(Tr(text::kCombineDataNameNotText));
        return false;
    }
    bool written = ini.WriteString("Target", "Name", FileNamePart(target)) &&
                   ini.WriteInteger("Target", "Size", total) &&
                   ini.WriteInteger("Target", "Count", static_cast<int64_t>(rows.size()));
    for (size_t i = 0; written && i < rows.size(); ++i) {
        const std::string section = "File" + std::to_string(i + 1);
        written = ini.WriteString(section, "Name", rows[i].Name()) &&
                  ini.WriteString(section, "Size", rows[i].sizeText);
    }
    // The combine-data file is an output of the join: a link at its path is replaced, never
    // written through.
    if (written && ini.Save(LinkAtTarget::Replace)) return true;
    host.AddWarning(Tr(kCannotWriteIni));
    // The file of an earlier join of this name would now describe parts that are not in the
    // target: a restore would cut at the wrong places and report success.
    CombineData earlier;
    if (ReadCombineData(path, earlier) &&
        SafeStoredName(earlier.joinedName) == FileNamePart(target) && ::unlink(path.c_str()) == 0)
        host.AddWarning(text::RemovedStaleCombineData(path));
    return false;
}

bool ReadCombineData(const std::string& path, CombineData& data) {
    data = CombineData();
    if (!IsRegularFile(path)) return false;
    IniFile ini(path);
    if (!ini.Load(kMaxCombineDataBytes)) return false;

    // One pass over the file; the first occurrence of a key wins, as a lookup would find it. A
    // lookup per listed file would cost a pass each, and a 10 MiB file can list many.
    std::unordered_map<std::string, std::string> values;
    ini.ForEachValue(
        [&](const std::string& section, const std::string& key, const std::string& value) {
            values.emplace(LowerAscii(section) + '\n' + LowerAscii(key), value);
        });
    auto read = [&](const std::string& section, const char* key,
                    const char* fallback) -> std::string {
        const auto found = values.find(LowerAscii(section) + '\n' + key);
        return found == values.end() ? std::string(fallback) : found->second;
    };

    const std::string joinedName = read("target", "name", "");
    if (joinedName.empty()) return false;
    int64_t count = 0;
    if (!ParseIniInteger(read("target", "count", "0"), count)) count = 0;
    if (count == 0) return false;
    CombineData result;
    result.joinedName = joinedName;
    for (int64_t i = 1; i <= count; ++i) {
        const std::string section = "file" + std::to_string(i);
        std::string name = read(section, "name", "");
        if (name.empty()) return false;
        // A missing size is no size; a written 0 is a file that was empty when it was joined,
        // and a restore makes it again.
        std::string size = read(section, "size", "");
        if (size.empty() && values.count(section + "\nsize") == 0) return false;
        result.names.push_back(std::move(name));
        result.sizes.push_back(std::move(size));
    }
    data = std::move(result);
    return true;
}

}  // namespace partivo
