#include "Platform/Linux/LinuxProcessTable.h"
#include "Platform/Linux/KeyFile.h"
#include "Support/DesktopEntryIdentifier.h"
#include "Support/HomeFolder.h"
#include "Support/PosixFile.h"
#include "Support/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

LinuxProcessTable::LinuxProcessTable(std::string programCache)
    : m_programCache(std::move(programCache))
{
}

namespace {

// Environments and command lines are bounded by the kernel's limit on a
// program's arguments.
constexpr std::size_t procFileLimit = 16 * 1024 * 1024;

// Empty when the process has gone (or is not ours to read): a process that
// exits while it is looked up is simply unknown.
std::string readProcFile(long pid, const char *name)
{
    return PosixFile::read("/proc/" + std::to_string(pid) + "/" + name, procFileLimit).contents.value_or(std::string());
}

std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::string lowered(const std::string &text)
{
    return Utf8::lowered(text);
}

std::string programName(const std::string &commandOrPath)
{
    return lowered(fs::path(commandOrPath).filename().string());
}

std::string canonical(const std::string &path)
{
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    return error ? std::string() : resolved.string();
}

// The words of `commandLine` as a shell splits them (GLib's rules, which
// the desktop follows for Exec lines: blanks between words, single and
// double quotes, backslashes, "#" comments); none for an unclosed quote, a
// backslash at the end or no word at all.
std::optional<std::vector<std::string>> shellWords(std::string_view commandLine)
{
    // First cut into words that keep their quotes and backslashes.
    std::vector<std::string> quotedWords;
    std::optional<std::string> word;
    const auto token = [&]() -> std::string & { return word ? *word : word.emplace(); };
    const auto endWord = [&] {
        if (word)
            quotedWords.push_back(std::move(*word));
        word.reset();
    };
    char quote = '\0';
    bool afterBackslash = false;
    for (std::size_t index = 0; index < commandLine.size() && commandLine[index] != '\0'; ++index) {
        const char character = commandLine[index];
        if (quote == '\\') {
            // A backslash before a newline takes both away.
            if (character != '\n')
                token() += std::string{'\\', character};
            quote = '\0';
        } else if (quote == '#') {
            index = std::min(commandLine.find('\n', index), commandLine.size());
            quote = '\0';
            if (index == commandLine.size())
                break;
        } else if (quote) {
            if (character == quote && !(quote == '"' && afterBackslash))
                quote = '\0';
            token().push_back(character);
        } else {
            switch (character) {
            case '\n':
                endWord();
                break;
            case ' ':
            case '\t':
                if (word && !word->empty())
                    endWord();
                break;
            case '\'':
            case '"':
                token().push_back(character);
                quote = character;
                break;
            case '\\':
                quote = character;
                break;
            case '#':
                if (index == 0 || commandLine[index - 1] == ' ' || commandLine[index - 1] == '\n')
                    quote = character;
                else
                    token().push_back(character);
                break;
            default:
                token().push_back(character);
                break;
            }
        }
        // Backslashes count in pairs: the second of two escapes nothing.
        afterBackslash = character == '\\' && !afterBackslash;
    }
    endWord();
    if (quote || quotedWords.empty())
        return std::nullopt;

    // Then take the quotes and backslashes out of each.
    std::vector<std::string> words;
    for (const std::string &quoted : quotedWords) {
        std::string plain;
        for (std::size_t index = 0; index < quoted.size();) {
            const char character = quoted[index];
            if (character == '\\') {
                if (++index < quoted.size()) {
                    if (quoted[index] != '\n')
                        plain.push_back(quoted[index]);
                    ++index;
                }
            } else if (character == '\'' || character == '"') {
                const char closing = character;
                bool closed = false;
                for (++index; index < quoted.size() && !closed;) {
                    const char inside = quoted[index++];
                    if (inside == closing) {
                        closed = true;
                    } else if (closing == '"' && inside == '\\' && index < quoted.size()
                               && std::string_view("\"\\`$\n").find(quoted[index]) != std::string_view::npos) {
                        plain.push_back(quoted[index++]);
                    } else {
                        plain.push_back(inside);
                    }
                }
                if (!closed)
                    return std::nullopt;
            } else {
                plain.push_back(character);
                ++index;
            }
        }
        words.push_back(std::move(plain));
    }
    return words;
}

// The program of an Exec line, without an env prefix.
std::string execProgram(const std::string &exec)
{
    const auto words = shellWords(exec);
    if (!words)
        return {};
    for (const std::string &word : *words) {
        if (word != "env" && word.find('=') == std::string::npos)
            return programName(word);
    }
    return {};
}

// Desktop entries are anyone's to replace (a FIFO or a huge sparse file in
// an entry's place): they are read as outside files, never through a path
// GLib would open as it is.
PosixFile::ReadResult readEntryFile(const std::string &path)
{
    return PosixFile::read(path, LinuxProcessTable::largestDesktopEntry);
}

// Whether `program` names an executable file: itself when it holds a
// slash, else in a folder of PATH (GLib's default where it is unset).
bool isProgramInPath(const std::string &program)
{
    const auto isExecutable = [](const std::string &path) {
        struct stat status {};
        return ::access(path.c_str(), X_OK) == 0 && ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
    };
    if (program.find('/') != std::string::npos)
        return isExecutable(program);
    const char *path = std::getenv("PATH");
    for (const std::string &folder : split(path ? path : "/bin:/usr/bin:.", ':')) {
        if (isExecutable((folder.empty() ? std::string(".") : folder) + '/' + program))
            return true;
    }
    return false;
}

// A desktop entry read as the desktop reads it (KeyFile). Entries the
// desktop's list of applications leaves out (not an application, hidden,
// or whose TryExec program is missing) give none.
class DesktopEntry {
public:
    static std::optional<DesktopEntry> parse(const std::string &contents)
    {
        std::optional<KeyFile> file = KeyFile::parse(contents);
        if (!file)
            return std::nullopt;
        DesktopEntry entry(std::move(*file));
        if (entry.string("Type") != "Application" || entry.boolean("Hidden"))
            return std::nullopt;
        const std::string tryExec = entry.string("TryExec");
        if (!tryExec.empty() && !isProgramInPath(tryExec))
            return std::nullopt;
        return entry;
    }

    std::string string(const char *key) const { return m_file.string(group, key); }
    std::string localeString(const char *key) const { return m_file.localeString(group, key, KeyFile::languageNames()); }
    bool boolean(const char *key) const { return m_file.boolean(group, key); }

private:
    static constexpr const char *group = "Desktop Entry";

    explicit DesktopEntry(KeyFile file)
        : m_file(std::move(file))
    {
    }
    KeyFile m_file;
};

LinuxProcessTable::Entry entryOf(const std::string &id, const std::string &path, const DesktopEntry &entry)
{
    return {id, path, entry.localeString("Name"), !entry.boolean("NoDisplay") && !entry.boolean("Terminal")};
}

// An absolute folder without a trailing separator, or nothing.
std::string cleanFolder(const std::string &path)
{
    if (path.empty() || path.front() != '/')
        return {};
    std::string clean = fs::path(path).lexically_normal().string();
    while (clean.size() > 1 && clean.back() == '/')
        clean.pop_back();
    return clean;
}

// An XDG base folder: `variable` when it names an absolute path, else
// `underHome` in the home folder.
std::string baseFolder(const char *variable, const char *underHome)
{
    const char *value = std::getenv(variable);
    if (value && *value == '/')
        return value;
    return HomeFolder::path() + underHome;
}

// The folders of desktop entries as the XDG base directories name them, the
// user's first.
std::vector<std::string> entryRoots()
{
    std::vector<std::string> roots;
    const auto add = [&roots](const std::string &dataFolder) {
        const std::string folder = cleanFolder(dataFolder);
        if (folder.empty())
            return;
        const std::string root = folder + "/applications";
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(root);
    };
    add(baseFolder("XDG_DATA_HOME", "/.local/share"));
    const char *dataDirs = std::getenv("XDG_DATA_DIRS");
    for (const std::string &folder : split(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share", ':'))
        add(folder);
    return roots;
}

// The folders of desktop entries with their modification times, alternating:
// adding, removing or renaming an entry changes its folder's time.
std::vector<std::string> entryFolderStamp()
{
    std::vector<std::string> stamp;
    const auto addFolder = [&stamp](const fs::path &folder) {
        std::error_code error;
        const auto time = fs::last_write_time(folder, error);
        if (error || !fs::is_directory(folder, error))
            return;
        stamp.push_back(folder.string());
        stamp.push_back(std::to_string(time.time_since_epoch().count()));
    };
    for (const std::string &root : entryRoots()) {
        addFolder(root);
        std::error_code error;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_directory(error))
                addFolder(it->path());
        }
    }
    return stamp;
}

constexpr const char *cacheGroup = "Cache";
// Of the rules that chose each program's entry: a cache written by other
// rules is made again.
constexpr int cacheVersion = 2;
// Far above the programs of every entry a system has.
constexpr std::size_t largestProgramCache = 16 * 1024 * 1024;

// Writes `contents` to `path` as one step, the user's alone: a reader
// finds the old file or the whole new one.
bool writeAtomically(const std::string &path, const std::string &contents)
{
    std::string temporary = path + ".XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool written = ::fchmod(descriptor, 0600) == 0 && PosixFile::writeAll(descriptor, contents.data(), contents.size()) && ::fsync(descriptor) == 0;
    const bool closed = ::close(descriptor) == 0;
    if (written && closed && ::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

// Makes `folder` and the folders above it that are missing, the user's
// alone.
bool makeFolders(const std::string &folder)
{
    std::error_code error;
    if (fs::is_directory(folder, error))
        return true;
    const std::string parent = fs::path(folder).parent_path().string();
    if (parent != folder && !makeFolders(parent))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

std::string LinuxProcessTable::programCachePath()
{
    return baseFolder("XDG_CACHE_HOME", "/.cache") + "/quib/desktop-programs.cache";
}

std::optional<LinuxProcessTable::Entry> LinuxProcessTable::entry(const std::string &id) const
{
    // Ids come from other programs (notifications, players, `quib notify`):
    // one that is no file name would name a file outside the entries'
    // folders. Refused ones are not kept, so they cost no memory.
    if (!DesktopEntryIdentifier::isValid(id))
        return std::nullopt;
    if (const std::optional<Entry> *kept = keptEntry(id))
        return *kept;
    // An entry in a subfolder has the folder in its id ("kde4-foo" is
    // kde4/foo.desktop); the first folder that has the id wins.
    std::vector<std::string> relativePaths{id + ".desktop"};
    for (std::size_t dash = id.find('-'); dash != std::string::npos && dash > 0; dash = id.find('-', dash + 1))
        relativePaths.push_back(std::string(id).replace(dash, 1, "/") + ".desktop");
    std::optional<Entry> found;
    for (const std::string &root : entryRoots()) {
        for (const std::string &relative : relativePaths) {
            const std::string path = root + '/' + relative;
            const PosixFile::ReadResult file = readEntryFile(path);
            if (file.error == ENOENT || file.error == ENOTDIR)
                continue;
            if (const auto entry = file.contents ? DesktopEntry::parse(*file.contents) : std::nullopt)
                found = entryOf(id, path, *entry);
            keepEntry(id, found);
            return found;
        }
    }
    keepEntry(id, found);
    return found;
}

const std::optional<LinuxProcessTable::Entry> *LinuxProcessTable::keptEntry(const std::string &id) const
{
    const auto it = m_entriesById.find(id);
    if (it == m_entriesById.end())
        return nullptr;
    m_entries.splice(m_entries.begin(), m_entries, it->second);
    return &it->second->second;
}

void LinuxProcessTable::keepEntry(const std::string &id, std::optional<Entry> entry) const
{
    if (const auto it = m_entriesById.find(id); it != m_entriesById.end()) {
        it->second->second = std::move(entry);
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        return;
    }
    m_entries.emplace_front(id, std::move(entry));
    m_entriesById.emplace(id, m_entries.begin());
    if (m_entries.size() > keptEntries) {
        m_entriesById.erase(m_entries.back().first);
        m_entries.pop_back();
    }
}

void LinuxProcessTable::loadPrograms() const
{
    if (m_programsLoaded)
        return;
    m_programsLoaded = true;
    const std::vector<std::string> stamp = entryFolderStamp();
    // Read as the entries are: the cache's folder is the user's to fill.
    const PosixFile::ReadResult cacheFile = PosixFile::read(m_programCache, largestProgramCache);
    // A cache others may read (an earlier version wrote it so) is made
    // again, the user's alone.
    const auto permissions = fs::symlink_status(m_programCache).permissions();
    const bool isPrivate = (permissions & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none;
    const std::optional<KeyFile> cache = cacheFile.contents && isPrivate ? KeyFile::parse(*cacheFile.contents) : std::nullopt;
    if (cache && cache->integer(cacheGroup, "Version") == cacheVersion && cache->stringList(cacheGroup, "Folders") == stamp) {
        const std::vector<std::string> programs = cache->stringList(cacheGroup, "Programs");
        for (std::size_t i = 0; i + 1 < programs.size(); i += 2)
            m_idsByProgram.emplace(programs[i], programs[i + 1]);
        return;
    }
    scanPrograms();
    std::vector<std::string> programs;
    for (const auto &[program, id] : m_idsByProgram) {
        programs.push_back(program);
        programs.push_back(id);
    }
    const std::string written = std::string("[") + cacheGroup + "]\nVersion=" + std::to_string(cacheVersion) + "\nFolders=" + KeyFile::listValue(stamp)
                                + "\nPrograms=" + KeyFile::listValue(programs) + '\n';
    // Only a shortcut for the next run: a failed write costs that run a scan.
    if (makeFolders(fs::path(m_programCache).parent_path().string()))
        static_cast<void>(writeAtomically(m_programCache, written));
}

void LinuxProcessTable::scanPrograms() const
{
    // Several entries may run one program (an application's hidden
    // launchers of one medium each, say): the one a program stands for is
    // shown in menus before a hidden one, names it in Exec before TryExec or
    // StartupWMClass, is the user's before the system's, and then comes first
    // by id, whatever order the folders list their files in.
    using Rank = std::tuple<bool, int, std::size_t, std::string>;
    std::map<std::string, Rank> best;
    std::set<std::string> seen;
    const std::vector<std::string> roots = entryRoots();
    for (std::size_t rootIndex = 0; rootIndex < roots.size(); ++rootIndex) {
        const std::string &root = roots[rootIndex];
        std::error_code error;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end; !error && it != end;
             it.increment(error)) {
            const fs::path &path = it->path();
            if (path.extension() != ".desktop" || !it->is_regular_file(error))
                continue;
            std::string id = path.lexically_relative(root).string();
            id.resize(id.size() - 8);
            std::replace(id.begin(), id.end(), '/', '-');
            // The user's entries hide the system's of the same id.
            if (!seen.insert(id).second)
                continue;
            const PosixFile::ReadResult file = readEntryFile(path.string());
            const auto entry = file.contents ? DesktopEntry::parse(*file.contents) : std::nullopt;
            if (!entry)
                continue;
            keepEntry(id, entryOf(id, path.string(), *entry));
            const bool hidden = entry->boolean("NoDisplay");
            const std::string programs[] = {execProgram(entry->string("Exec")), programName(entry->string("TryExec")), lowered(entry->string("StartupWMClass"))};
            for (int key = 0; key < int(std::size(programs)); ++key) {
                const std::string &program = programs[key];
                // Entries that only open a file with another program say
                // nothing about who runs it.
                if (program.empty() || program == "xdg-open" || program == "sh" || program == "env")
                    continue;
                Rank rank{hidden, key, rootIndex, id};
                if (const auto [it, added] = best.emplace(program, rank); !added && rank < it->second)
                    it->second = std::move(rank);
            }
        }
    }
    for (const auto &[program, rank] : best)
        m_idsByProgram.emplace(program, std::get<std::string>(rank));
}

std::optional<std::string> LinuxProcessTable::scopeApplication(std::string_view line)
{
    // The last part of the path, after "/app-": [launcher-]id-hex.scope.
    const std::size_t slash = line.rfind('/');
    if (slash == std::string_view::npos || !line.substr(slash + 1).starts_with("app-") || !line.ends_with(".scope"))
        return std::nullopt;
    const std::string_view name = line.substr(slash + 5, line.size() - slash - 5 - 6);
    // The number is what follows the last dash: hexadecimal, lower case.
    const std::size_t numberDash = name.rfind('-');
    if (numberDash == std::string_view::npos || numberDash + 1 == name.size()
        || name.find_first_not_of("0123456789abcdef", numberDash + 1) != std::string_view::npos)
        return std::nullopt;
    // The launcher's prefix ends at the first dash that a part of the id
    // follows (one not starting with a dash); without one, the whole name
    // before the number is the id.
    std::optional<std::string_view> id;
    for (std::size_t dash = name.find('-'); dash < numberDash; dash = name.find('-', dash + 1)) {
        if (name[dash + 1] != '-') {
            id = name.substr(dash + 1, numberDash - dash - 1);
            break;
        }
    }
    if (!id) {
        if (numberDash == 0 || name.front() == '-')
            return std::nullopt;
        id = name.substr(0, numberDash);
    }
    // systemd writes a dash of the id as "\x2d".
    std::string unescaped(*id);
    for (std::size_t escape; (escape = unescaped.find("\\x2d")) != std::string::npos;)
        unescaped.replace(escape, 4, "-");
    return unescaped;
}

std::optional<LinuxProcessTable::Entry> LinuxProcessTable::entryForProcess(long pid) const
{
    const std::string process = "/proc/" + std::to_string(pid);
    const std::string executable = canonical(process + "/exe");
    if (!m_ownExecutable)
        m_ownExecutable = canonical("/proc/self/exe");
    if (!executable.empty() && executable == *m_ownExecutable)
        return Entry{ownIdentifier, {}, "Quib", false};

    std::string launchedFile;
    bool launchedHere = false;
    for (const std::string &variable : split(readProcFile(pid, "environ"), '\0')) {
        if (variable.starts_with("GIO_LAUNCHED_DESKTOP_FILE="))
            launchedFile = variable.substr(26);
        else if (variable.starts_with("GIO_LAUNCHED_DESKTOP_FILE_PID="))
            launchedHere = std::strtol(variable.c_str() + 30, nullptr, 10) == pid;
    }
    if (launchedHere && !launchedFile.empty()) {
        if (auto found = entry(fs::path(launchedFile).stem().string()))
            return found;
    }

    for (const std::string &line : split(readProcFile(pid, "cgroup"), '\n')) {
        if (const auto id = scopeApplication(line)) {
            if (auto found = entry(*id))
                return found;
        }
    }

    const std::string commandLine = readProcFile(pid, "cmdline");
    std::string command = readProcFile(pid, "comm");
    while (!command.empty() && std::string_view(" \t\n\v\f\r").find(command.back()) != std::string_view::npos)
        command.pop_back();
    for (const std::string &candidate : {programName(executable), programName(commandLine.substr(0, commandLine.find('\0'))), lowered(command)}) {
        if (candidate.empty())
            continue;
        loadPrograms();
        if (const auto it = m_idsByProgram.find(candidate); it != m_idsByProgram.end())
            return entry(it->second);
        if (auto found = entry(candidate))
            return found;
    }
    return std::nullopt;
}

std::optional<ProcessTable::Application> LinuxProcessTable::application(long pid) const
{
    if (pid <= 0)
        return std::nullopt;
    const auto found = entryForProcess(pid);
    if (!found)
        return std::nullopt;
    return Application{found->id, found->isRegular};
}

std::optional<long> LinuxProcessTable::parent(long pid) const
{
    // /proc/<pid>/stat: "pid (comm) state ppid ..."; comm may hold spaces and
    // parentheses, so read after the last ')'.
    const std::string stat = readProcFile(pid, "stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    const std::vector<std::string> fields = split(stat.substr(std::min(close + 2, stat.size())), ' ');
    if (fields.size() < 2 || fields[1].empty())
        return std::nullopt;
    char *end = nullptr;
    const long parent = std::strtol(fields[1].c_str(), &end, 10);
    return *end == '\0' ? std::optional<long>(parent) : std::nullopt;
}
