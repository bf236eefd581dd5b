// boss_tables.cpp - reading and writing the boss's two tuning tables.
//
// Each file is a Shift-JIS header line and a line of comma-separated numbers,
// every line ended by CR LF. Reading is forgiving, because the files are edited
// by hand: the first line is always skipped, every later line sets the columns
// where it has a non-empty field, and a field that is not a finite number (too
// large for a float, infinity, NaN) leaves its column as it was while reading
// goes on. What leaves columns as they were is named on stderr, so that a
// missing table or a mistyped value does not silently leave the boss with
// values nobody chose (a boss of 0 HP cannot be beaten): a file that cannot be
// read, one without a values line, a line with fewer or more fields than the
// table's columns, a field that is not a finite number (file, line, column,
// text). Each is named once per run (tableFaultsSaid), though the tables are
// read again on every reset and every entry to the edit mode.
// Writing builds the whole file first and puts it in place with a rename, so a
// save that fails part-way, or a power cut, leaves the old table whole.
#include "data/boss_tables.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <span>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/telops.h"  // ReadTextLines: the caption file's line rules are the tables' too
#include "kit_file.h"      // MakePrintableText: a field or a path may hold anything

namespace {

// Column names in code page 932, byte for byte as the game has always written
// them (76 bytes; no comma at the end).
constexpr char StatusHeader[] =
    "HP,"
    "\x8E\xE3\x8D\x55\x8C\x82\x97\xCD,"                              // 弱攻撃力
    "\x8B\xAD\x8D\x55\x8C\x82\x97\xCD,"                              // 強攻撃力
    "\x83\x52\x83\x93\x83\x7B\x8D\x55\x8C\x82\x97\xCD,"              // コンボ攻撃力
    "\x83\x57\x83\x83\x83\x93\x83\x76\x8D\x55\x8C\x82\x97\xCD,"      // ジャンプ攻撃力
    "\x88\xDA\x93\xAE\x91\xAC\x93\x78,"                              // 移動速度
    "\x93\x96\x82\xBD\x82\xE8\x94\xBB\x92\xE8\x82\xCC\x83\x54\x83\x43\x83\x59";  // 当たり判定のサイズ

// 157 bytes; this header does end with a comma.
constexpr char CollHeader[] =
    "\x83\x7B\x83\x66\x83\x42\x82\xCC\x83\x54\x83\x43\x83\x59,"  // ボディのサイズ
    "\x8C\x9D\x82\xCC\x90\xE6\x92\x5BX,"                          // 拳の先端X
    "\x8C\x9D\x82\xCC\x90\xE6\x92\x5BY,"                          // 拳の先端Y
    "\x8C\x9D\x82\xCC\x90\xE6\x92\x5BZ,"                          // 拳の先端Z
    "\x8C\x9D\x82\xCC\x8D\xAA\x96\x7BX,"                          // 拳の根本X
    "\x8C\x9D\x82\xCC\x8D\xAA\x96\x7BY,"                          // 拳の根本Y
    "\x8C\x9D\x82\xCC\x8D\xAA\x96\x7BZ,"                          // 拳の根本Z
    "\x8C\x9D\x82\xCC\x83\x54\x83\x43\x83\x59,"                  // 拳のサイズ
    "\x92\xDC\x82\xCC\x90\xE6\x92\x5BX,"                          // 爪の先端X
    "\x92\xDC\x82\xCC\x90\xE6\x92\x5BY,"                          // 爪の先端Y
    "\x92\xDC\x82\xCC\x90\xE6\x92\x5BZ,"                          // 爪の先端Z
    "\x92\xDC\x82\xCC\x8D\xAA\x96\x7BX,"                          // 爪の根本X
    "\x92\xDC\x82\xCC\x8D\xAA\x96\x7BY,"                          // 爪の根本Y
    "\x92\xDC\x82\xCC\x8D\xAA\x96\x7BZ,"                          // 爪の根本Z
    "\x92\xDC\x82\xCC\x83\x54\x83\x43\x83\x59,";                 // 爪のサイズ

static_assert(sizeof StatusHeader - 1 == 76, "BossStatus.csv's header is 76 bytes");
static_assert(sizeof CollHeader - 1 == 157, "BossColl.csv's header is 157 bytes");

// The records' fields in file column order (works for const and non-const).
template <class Status>
auto StatusColumns(Status& s) {
    return std::array{&s.Hp, &s.LightAttackPower, &s.HeavyAttackPower, &s.ComboAttackPower,
                      &s.JumpAttackPower, &s.MoveSpeed, &s.CollSize};
}

// The columns' names for messages: the edit panel's labels.
constexpr const char* StatusNames[] = {"Hp", "LightAttackPower", "HeavyAttackPower", "ComboAttackPower",
                                       "JumpAttackPower", "MoveSpeed", "CollSize"};

template <class Coll>
auto CollColumns(Coll& c) {
    return std::array{&c.bodySize,
                      &c.fist.tip.x, &c.fist.tip.y, &c.fist.tip.z,
                      &c.fist.root.x, &c.fist.root.y, &c.fist.root.z,
                      &c.fistSize,
                      &c.claw.tip.x, &c.claw.tip.y, &c.claw.tip.z,
                      &c.claw.root.x, &c.claw.root.y, &c.claw.root.z,
                      &c.clawSize};
}

constexpr const char* CollNames[] = {"Body",
                                     "Fist TopX", "Fist TopY", "Fist TopZ",
                                     "Fist UnderX", "Fist UnderY", "Fist UnderZ",
                                     "Fist Size",
                                     "Claw TopX", "Claw TopY", "Claw TopZ",
                                     "Claw UnderX", "Claw UnderY", "Claw UnderZ",
                                     "Claw Size"};

static_assert(std::size(StatusNames) == std::tuple_size_v<decltype(StatusColumns(std::declval<BossStatus&>()))>);
static_assert(std::size(CollNames) == std::tuple_size_v<decltype(CollColumns(std::declval<BossColl&>()))>);

// The longest numeric prefix after leading white space, as strtof reads it
// (so "12abc" is 12). False when the field does not begin with a number or its
// value is not a finite float: too large, or written as infinity or NaN, which
// would turn a health or a radius into something no rule can work with. A
// value too small for a float is no fault: it becomes the nearest float, 0 or
// subnormal.
bool ParseField(const std::string& field, float& value) {
    const char* begin = field.c_str();
    char* end = nullptr;
    const float parsed = std::strtof(begin, &end);
    if (end == begin || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

// The most of a field a message shows: a garbled line may be long.
constexpr size_t ShownFieldBytes = 40;

// Names a fault of the table on stderr as "<file>: <fault>; <consequence>",
// unless this run has named it already. The consequence is left out of the
// comparison: it may name a value that differs between the records read.
void SayFault(const std::string& path, const std::string& fault, const std::string& consequence) {
    const std::string said = MakePrintableText(path) + ": " + fault;
    if (!tableFaultsSaid.insert(said).second) return;
    std::fprintf(stderr, "%s; %s\n", said.c_str(), consequence.c_str());
}

std::string Fields(size_t count) { return std::to_string(count) + (count == 1 ? " field" : " fields"); }

void ReadTable(const std::string& path, std::span<float* const> columns, std::span<const char* const> names) {
    const size_t n = columns.size();
    const std::string keep = "its " + std::to_string(n) + " columns keep their values";
    // A missing or unreadable file gives no lines and changes nothing.
    const std::vector<std::string> lines = ReadTextLines(path);
    if (lines.empty()) {
        SayFault(path, "cannot be read", keep);
        return;
    }
    bool valuesLine = false;
    for (size_t l = 1; l < lines.size(); ++l) {
        const std::vector<std::string> fields = SplitCsvLine(lines[l]);
        if (fields.empty()) continue;   // an empty line (the one after a final line end) is no row
        valuesLine = true;
        const std::string line = "line " + std::to_string(l + 1);
        if (fields.size() < n) {
            const std::string first = names[fields.size()], last = names[n - 1];
            SayFault(path, line + " has " + Fields(fields.size()) + ", not " + std::to_string(n),
                     fields.size() + 1 == n ? "it leaves " + last + " as it was"
                                            : "it leaves " + first + " to " + last + " as they were");
        } else if (fields.size() > n) {
            const size_t extra = fields.size() - n;
            SayFault(path, line + " has " + Fields(fields.size()) + ", not " + std::to_string(n),
                     "the " + Fields(extra) + " after " + names[n - 1] + (extra > 1 ? " are" : " is") + " ignored");
        }
        for (size_t i = 0; i < fields.size() && i < n; ++i) {
            if (fields[i].empty() || ParseField(fields[i], *columns[i])) continue;
            char stays[48];
            std::snprintf(stays, sizeof stays, " stays %g", double(*columns[i]));
            SayFault(path,
                     line + ", " + names[i] + ": \"" + MakePrintableText(fields[i], ShownFieldBytes) +
                         "\" is not a finite number",
                     names[i] + std::string(stays));
        }
    }
    if (!valuesLine)
        SayFault(path, lines.size() == 1 && lines[0].empty() ? "is empty" : "holds no values line after its header",
                 keep);
}

// Writes all of contents at the file's current offset; false on any short
// or failed write (a full disk, a size limit).
bool WriteAll(int fd, const std::string& contents) {
    size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Makes a folder's entries (a rename into it) durable.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A file-size limit makes the kernel send SIGXFSZ, which would end the game
// on a Save; while it is ignored the write simply fails.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &saved_);
    }
    ~FileSizeSignalIgnored() { ::sigaction(SIGXFSZ, &saved_, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct sigaction saved_ {};
};

// The last resort of a folder that refuses new files: the old bytes are
// overwritten where they are, as a plain save would.
void OverwriteInPlace(const std::filesystem::path& target, const std::string& contents) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    if (WriteAll(fd, contents) && ::ftruncate(fd, off_t(contents.size())) == 0) ::fsync(fd);
    ::close(fd);
}

// Replaces the file at path with contents, all or nothing: the bytes go to a
// new temporary file beside it (a name of its own, never a user's file), which
// reaches the disk before it is renamed over the old file, and the folder
// reaches the disk after the rename. A power cut at any moment leaves the old
// table or the new one, whole. An old file that cannot be opened for writing
// (read only, or a folder) is left alone, as a direct overwrite would have
// left it.
void ReplaceFile(const std::string& path, const std::string& contents) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target = path;
    if (fs::is_symlink(target, error)) {
        // Replace the file the link names, not the link itself.
        target = fs::canonical(target, error);
        if (error) return;
    }
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed) {
        const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);   // opens, never truncates
        if (probe < 0) return;
        ::close(probe);
    }

    const FileSizeSignalIgnored quietSizeLimit;
    std::string temp = target.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        // The folder takes no new file (read only, or missing).
        if (existed) OverwriteInPlace(target, contents);
        return;
    }
    // The new table keeps the old one's permissions, or gets those of a plainly
    // created file.
    mode_t mode = 0;
    if (existed) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, contents) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    const fs::path folder = target.parent_path();
    if (ok) {
        SyncFolder(folder);
        ok = ::rename(temp.c_str(), target.c_str()) == 0;
    }
    if (ok)
        SyncFolder(folder);
    else
        ::unlink(temp.c_str());
}

void WriteTable(const std::string& path, const char* header, std::span<const float* const> columns) {
    std::string text = header;
    text += "\r\n";
    for (size_t i = 0; i < columns.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", static_cast<double>(*columns[i]));
        if (i > 0) text += ',';
        text += number;
    }
    text += "\r\n";
    ReplaceFile(path, text);
}

}  // namespace

std::vector<std::string> SplitCsvLine(const std::string& line) {
    // Pieces between commas, untrimmed; a comma at the very end opens no field.
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < line.size()) {
        const size_t comma = line.find(',', start);
        if (comma == std::string::npos) {
            fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    return fields;
}

void ReadBossStatus(const std::string& path, BossStatus& status) {
    ReadTable(path, StatusColumns(status), StatusNames);
}

void ReadBossColl(const std::string& path, BossColl& coll) {
    ReadTable(path, CollColumns(coll), CollNames);
}

void WriteBossStatus(const std::string& path, const BossStatus& status) {
    WriteTable(path, StatusHeader, StatusColumns(status));
}

void WriteBossColl(const std::string& path, const BossColl& coll) {
    WriteTable(path, CollHeader, CollColumns(coll));
}
