#include "files/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <set>

#include "base/regular_file.h"
#include "files/save_calls.h"

namespace tundrix {

namespace fs = std::filesystem;

namespace {

// As the system counts them before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;

std::string SystemError() { return std::strerror(errno); }

mode_t CurrentUmask() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

std::string NotRegularWhat(mode_t mode) {
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

struct Entry {
    fs::path path;
    std::string_view bytes;
};

// One file on its way to disk.
struct Placing {
    fs::path target;       // the file itself, links followed
    bool existed = false;
    struct stat old {};    // of the target when it existed
    std::string temp;      // the written temporary, until it is renamed
    std::string backup;    // another name of the previous file while later ones are placed
    bool backupByLink = false;
    bool placed = false;
};

// The file a save of `requested` writes: links followed to the file they
// name. Only a regular file (or none yet) may be saved over.
std::string ResolveTarget(const fs::path& requested, Placing& p) {
    fs::path path = requested;
    for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return "cannot look at " + path.string() + ": " + SystemError();
            p.target = path;  // a new file; its folder is checked when the temporary is made
            return {};
        }
        if (S_ISLNK(st.st_mode)) {
            std::error_code ec;
            const fs::path next = fs::read_symlink(path, ec);
            if (ec) return "cannot follow the link " + path.string() + ": " + ec.message();
            path = next.is_absolute() ? next : path.parent_path() / next;
            continue;
        }
        if (S_ISDIR(st.st_mode)) return "cannot save over " + path.string() + ": it is a folder";
        if (!S_ISREG(st.st_mode))
            return "cannot save over " + path.string() + ": it is " + NotRegularWhat(st.st_mode) +
                   ", not a regular file";
        // A file the user may not write is not replaced behind their back.
        if (::access(path.c_str(), W_OK) != 0) return "cannot write " + path.string() + ": " + SystemError();
        p.target = path;
        p.existed = true;
        p.old = st;
        return {};
    }
    return "cannot follow the link " + requested.string() + ": too many levels of symbolic links";
}

std::string WriteBytes(int fd, std::string_view bytes, SaveCalls& calls) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = calls.Write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return "write failed: " + SystemError();
        if (n == 0) return "write failed: the disk took nothing more";
        written += static_cast<std::size_t>(n);
    }
    return {};
}

// Reads up to `size` bytes at `offset`, as many as there are. Returns the
// count, or -1 with errno set.
ssize_t ReadFully(int fd, char* data, std::size_t size, off_t offset, SaveCalls& calls) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = calls.ReadAt(fd, data + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// The owner, group and permissions of the file replaced (or the usual ones
// of a new file), then everything to the disk.
std::string SettleTemporary(int fd, const Placing& p, SaveCalls& calls) {
    if (p.existed) {
        // The owner first: changing it clears the set-user and set-group bits.
        struct stat mine {};
        if (::fstat(fd, &mine) == 0 && (mine.st_uid != p.old.st_uid || mine.st_gid != p.old.st_gid) &&
            calls.ChangeOwner(fd, p.old.st_uid, p.old.st_gid) != 0)
            return "cannot keep the owner and group of " + p.target.string() + " (user " +
                   std::to_string(p.old.st_uid) + ", group " + std::to_string(p.old.st_gid) + "): " + SystemError();
        if (calls.ChangeMode(fd, p.old.st_mode & 07777) != 0)
            return "cannot keep the permissions of " + p.target.string() + ": " + SystemError();
    } else if (calls.ChangeMode(fd, 0644 & ~CurrentUmask()) != 0) {
        return "cannot set the permissions of " + p.target.string() + ": " + SystemError();
    }
    if (calls.Sync(fd) != 0) return "write failed: " + SystemError();
    return {};
}

constexpr const char* kReadBackFault = "the file written does not read back as it was written";

std::string FillTemporary(int fd, const Placing& p, std::string_view bytes, SaveCalls& calls) {
    std::string error = WriteBytes(fd, bytes, calls);
    if (error.empty()) error = SettleTemporary(fd, p, calls);
    if (!error.empty()) return error;
    // What the disk gives back must be what was meant to be written.
    ByteBlock back(bytes.size() + 1);  // not cleared: every byte compared is one read
    const ssize_t got = ReadFully(fd, back.data(), back.size(), 0, calls);
    if (got < 0) return "cannot read back the file written: " + SystemError();
    if (static_cast<std::size_t>(got) != bytes.size() || std::string_view(back.data(), bytes.size()) != bytes)
        return kReadBackFault;
    return {};
}

// A streamed file goes to disk in blocks of this size, and is read back in
// the same blocks.
constexpr std::size_t kBlockBytes = 1 << 18;

// A digest of a file's blocks: enough to see that the disk gave back what it
// was given, computed the same on the way out and on the way back.
class BlockDigest {
public:
    void Add(std::string_view block) {
        std::size_t i = 0;
        for (; i + 8 <= block.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, block.data() + i, 8);
            Mix(w);
        }
        for (; i < block.size(); ++i) Mix(static_cast<unsigned char>(block[i]));
        Mix(block.size());
    }
    std::uint64_t Value() const { return h_; }

private:
    void Mix(std::uint64_t w) {
        h_ = (h_ ^ w) * 0x9E3779B97F4A7C15ull;
        h_ ^= h_ >> 29;
    }
    std::uint64_t h_ = 0x243F6A8885A308D3ull;
};

std::string FillTemporaryStreamed(int fd, const Placing& p, const std::function<Status(const ByteSink&)>& produce,
                                  SaveCalls& calls) {
    std::string block;
    block.reserve(kBlockBytes);
    BlockDigest sent;
    std::uint64_t total = 0;
    std::string error;
    const auto writeBlock = [&] {
        sent.Add(block);
        total += block.size();
        error = WriteBytes(fd, block, calls);
        block.clear();
    };
    const ByteSink sink = [&](std::string_view piece) {
        while (error.empty() && !piece.empty()) {
            const std::size_t n = std::min(piece.size(), kBlockBytes - block.size());
            block.append(piece.data(), n);
            piece.remove_prefix(n);
            if (block.size() == kBlockBytes) writeBlock();
        }
        return error.empty();
    };
    const Status made = produce(sink);
    if (error.empty() && !made.Ok()) return made.Reason();
    if (error.empty() && !block.empty()) writeBlock();
    if (error.empty()) error = SettleTemporary(fd, p, calls);
    if (!error.empty()) return error;
    // What the disk gives back must be what was sent: the same blocks.
    BlockDigest back;
    std::uint64_t offset = 0;
    block.resize(kBlockBytes);
    for (;;) {
        const ssize_t got = ReadFully(fd, block.data(), kBlockBytes, static_cast<off_t>(offset), calls);
        if (got < 0) return "cannot read back the file written: " + SystemError();
        if (got == 0) break;
        back.Add(std::string_view(block.data(), static_cast<std::size_t>(got)));
        offset += static_cast<std::uint64_t>(got);
        if (offset > total) break;
    }
    if (offset != total || back.Value() != sent.Value()) return kReadBackFault;
    return {};
}

template <typename Fill>
std::string WriteTemporary(Placing& p, SaveCalls& calls, Fill fill) {
    const fs::path dir = p.target.has_parent_path() ? p.target.parent_path() : fs::path(".");
    // A short name beside the target: a name the file system allows for the
    // target always leaves room for it. mkostemp creates it afresh (O_EXCL),
    // so nothing planted under that name is ever followed.
    std::string name = (dir / ".tundrix-save-XXXXXX").string();
    const int fd = calls.MakeTemporary(name.data());
    if (fd < 0) return "cannot create a file in " + dir.string() + ": " + SystemError();
    p.temp = name;
    std::string error = fill(fd);
    if (calls.Close(fd) != 0 && error.empty()) error = "write failed: " + SystemError();
    if (!error.empty()) {
        calls.Unlink(p.temp.c_str());
        p.temp.clear();
    }
    return error;
}

std::string RandomSuffix() {
    static std::mt19937_64 random{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s;
    for (int i = 0; i < 12; ++i) s += digits[random() % 36];
    return s;
}

// Gives the previous file a second name, so that it can be put back when a
// later file of the same save cannot be put in place.
std::string KeepPrevious(Placing& p, SaveCalls& calls) {
    const fs::path dir = p.target.has_parent_path() ? p.target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = (dir / (".tundrix-keep-" + RandomSuffix())).string();
        if (calls.Link(p.target.c_str(), name.c_str()) == 0) {
            p.backup = name;
            p.backupByLink = true;
            return {};
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: move the previous file aside.
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0) continue;
        if (calls.Rename(p.target.c_str(), name.c_str()) == 0) {
            p.backup = name;
            return {};
        }
        return "cannot keep the previous " + p.target.string() + " while saving: " + SystemError();
    }
    return "cannot keep the previous " + p.target.string() + " while saving: no free name";
}

std::string PlaceAll(std::vector<Placing>& ps, SaveCalls& calls) {
    for (std::size_t i = 0; i < ps.size(); ++i) {
        Placing& p = ps[i];
        if (p.existed && i + 1 < ps.size()) {
            const std::string error = KeepPrevious(p, calls);
            if (!error.empty()) return error;
        }
        if (calls.Rename(p.temp.c_str(), p.target.c_str()) != 0)
            return "cannot replace " + p.target.string() + ": " + SystemError();
        p.temp.clear();
        p.placed = true;
    }
    return {};
}

// Undoes a save that failed half-way. Returns what could not be undone.
std::string PutBack(std::vector<Placing>& ps, SaveCalls& calls) {
    std::string left;
    for (auto it = ps.rbegin(); it != ps.rend(); ++it) {
        Placing& p = *it;
        if (!p.temp.empty()) calls.Unlink(p.temp.c_str());
        if (p.placed && p.backup.empty()) {
            calls.Unlink(p.target.c_str());  // it was not there before
        } else if (!p.backup.empty()) {
            // A link beside a target not yet replaced is simply dropped.
            const bool ok = !p.placed && p.backupByLink ? calls.Unlink(p.backup.c_str()) == 0
                                                         : calls.Rename(p.backup.c_str(), p.target.c_str()) == 0;
            if (!ok) left += "; the previous " + p.target.string() + " could not be put back: it is " + p.backup;
        }
    }
    return left;
}

void SyncFolders(const std::vector<Placing>& ps) {
    std::set<fs::path> dirs;
    for (const auto& p : ps) dirs.insert(p.target.has_parent_path() ? p.target.parent_path() : fs::path("."));
    for (const auto& d : dirs) {
        // The renames are done; this only makes them last through a power cut.
        const int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fsync(fd);
        ::close(fd);
    }
}

// The rest of a save once every temporary is written: all put in place, or
// none and the previous files back.
std::string PlaceWritten(std::vector<Placing>& ps, std::string error, SaveCalls& calls) {
    if (error.empty()) error = PlaceAll(ps, calls);
    if (!error.empty()) return error + PutBack(ps, calls);
    for (const auto& p : ps)
        if (!p.backup.empty()) calls.Unlink(p.backup.c_str());
    SyncFolders(ps);
    return {};
}

std::string SaveAll(std::span<const Entry> files) {
    SaveCalls& calls = CurrentSaveCalls();
    std::vector<Placing> ps(files.size());
    std::string error;
    for (std::size_t i = 0; i < files.size() && error.empty(); ++i) error = ResolveTarget(files[i].path, ps[i]);
    for (std::size_t i = 0; i < files.size() && error.empty(); ++i)
        error = WriteTemporary(ps[i], calls, [&](int fd) { return FillTemporary(fd, ps[i], files[i].bytes, calls); });
    return PlaceWritten(ps, std::move(error), calls);
}

// The steps above say what went wrong in words, empty when nothing did.
Status StatusOf(std::string error) {
    if (error.empty()) return {};
    return Failure{std::move(error)};
}

}  // namespace

Status SaveFileAtomically(const fs::path& target, std::string_view bytes) {
    const Entry e{target, bytes};
    return StatusOf(SaveAll(std::span<const Entry>(&e, 1)));
}

Status SaveFileStreamed(const fs::path& target, const std::function<Status(const ByteSink&)>& produce) {
    SaveCalls& calls = CurrentSaveCalls();
    std::vector<Placing> ps(1);
    std::string error = ResolveTarget(target, ps[0]);
    if (error.empty())
        error = WriteTemporary(ps[0], calls, [&](int fd) { return FillTemporaryStreamed(fd, ps[0], produce, calls); });
    return StatusOf(PlaceWritten(ps, std::move(error), calls));
}

Status SaveFilesTogether(std::span<const FileToSave> files) {
    std::vector<Entry> entries;
    for (const auto& f : files) entries.push_back({f.path, f.bytes});
    return StatusOf(SaveAll(entries));
}

CreatedFolders::~CreatedFolders() {
    SaveCalls& calls = CurrentSaveCalls();
    // Innermost first; a folder that holds anything stays.
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) calls.RemoveFolder(it->c_str());
}

Status CreatedFolders::Create(const fs::path& folder) {
    fs::path p = folder.lexically_normal();
    if (!p.empty() && !p.has_filename()) p = p.parent_path();  // "out/" is "out"
    std::vector<fs::path> missing;
    while (!p.empty()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return Failure{p.string() + " is not a folder"};
            break;
        }
        if (errno != ENOENT) return Failure{"cannot look at " + p.string() + ": " + SystemError()};
        missing.push_back(p);
        if (p == p.parent_path()) break;
        p = p.parent_path();
    }
    SaveCalls& calls = CurrentSaveCalls();
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (calls.MakeFolder(it->c_str(), 0777) != 0) {
            if (errno == EEXIST) continue;
            return Failure{"cannot create the folder " + it->string() + ": " + SystemError()};
        }
        created_.push_back(*it);
    }
    return {};
}

}  // namespace tundrix
