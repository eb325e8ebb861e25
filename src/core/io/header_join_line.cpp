#include "core/io/header_join_line.h"

#include <utility>

namespace partivo {

namespace {

// The line's fixed parts. -NoProfile keeps the user's profile from running first, Bypass lets
// the line run where scripts are not allowed, and Stop makes a piece that cannot be read end the
// line with an error instead of leaving it out. The copy loop is PowerShell 2's (Windows 7 has
// no Stream.CopyTo); Seek(h, 0) counts from the piece's start.
const std::string kHead =
    "powershell -NoProfile -ExecutionPolicy Bypass -Command \"$ErrorActionPreference='Stop';$h=";
const std::string kOpen = ";$b=New-Object byte[] 1048576;$o=[IO.File]::Open(";
const std::string kLoop = ",'Append');foreach($n in ";
const std::string kTail =
    "){$i=[IO.File]::OpenRead($n);[void]$i.Seek($h,0);"
    "while(($r=$i.Read($b,0,$b.Length)) -gt 0){$o.Write($b,0,$r)};$i.Close()};$o.Close()\"";

std::string Quoted(const std::string& name) {
    std::string quoted = "'";
    for (char c : name) {
        if (c == '\'') quoted += '\'';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "'";
}

// The quoted name at pos; pos moves past its closing quote. False without one.
bool TakeQuoted(const std::string& line, size_t& pos, std::string& name) {
    if (pos >= line.size() || line[pos] != '\'') return false;
    name.clear();
    for (size_t i = pos + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\'' || c == '%') {
            // Doubled, it stands for itself; a lone quote closes the name.
            if (i + 1 < line.size() && line[i + 1] == c) {
                name += c;
                ++i;
                continue;
            }
            if (c == '%') return false;
            pos = i + 1;
            return !name.empty();
        }
        name += c;
    }
    return false;
}

bool Take(const std::string& line, size_t& pos, const std::string& part) {
    if (line.compare(pos, part.size(), part) != 0) return false;
    pos += part.size();
    return true;
}

}  // namespace

std::string HeaderJoinLine(int64_t header, const std::string& target,
                           const std::vector<std::string>& pieces) {
    std::string line = kHead + std::to_string(header) + kOpen + Quoted(target) + kLoop;
    for (size_t i = 0; i < pieces.size(); ++i) line += (i > 0 ? "," : "") + Quoted(pieces[i]);
    return line + kTail;
}

bool ParseHeaderJoinLine(const std::string& line, int64_t& header, std::string& target,
                         std::vector<std::string>& pieces) {
    size_t pos = 0;
    if (!Take(line, pos, kHead)) return false;
    int64_t value = 0;
    const size_t digitsAt = pos;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9' && pos - digitsAt < 18)
        value = value * 10 + (line[pos++] - '0');
    if (pos == digitsAt || value < 1) return false;
    std::string to;
    if (!Take(line, pos, kOpen) || !TakeQuoted(line, pos, to) || !Take(line, pos, kLoop))
        return false;
    std::vector<std::string> names;
    for (;;) {
        std::string name;
        if (!TakeQuoted(line, pos, name)) return false;
        names.push_back(name);
        if (pos < line.size() && line[pos] == ',') {
            ++pos;
            continue;
        }
        break;
    }
    if (!Take(line, pos, kTail) || line.find_first_not_of(' ', pos) != std::string::npos)
        return false;
    header = value;
    target = std::move(to);
    pieces = std::move(names);
    return true;
}

}  // namespace partivo
