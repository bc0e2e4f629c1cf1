#pragma once

// Writing a page to disk.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

// The page as it is stored: every "\n" becomes "\r\n".
std::string ToCrLf(std::string_view page);

// Which file a name or a descriptor stands for, so that an output is never
// the file the page was made from.
struct FileId
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};
std::optional<FileId> FileIdOf(const std::string& path);
std::optional<FileId> FileIdOfDescriptor(int fd);

// How much of a write must survive a crash. A new file has nothing to
// lose, so only a file that replaces one is flushed before its rename.
struct Durability
{
    bool keepOnCrash = true;     // false: nothing is flushed at all
    bool folderByCaller = false; // the caller syncs the folder (SyncFolderOf)
};

// Writes the page (CR LF line ends, no byte-order mark) to `path` as
// WriteWholeFile does. On failure returns false with a sentence for the
// user in *error.
bool WritePageFile(const std::string& path, std::string_view page, std::string* error = nullptr,
                   std::span<const FileId> inputs = {}, Durability durability = {});

// Replaces the file at `path` with `bytes`, never damaging what was there:
// a symbolic link is followed to its target; a regular file (or none) is
// replaced through a temporary file (flushed to disk when it replaces a
// file, as `durability` asks) and renamed into place,
// keeping the old file's permission bits; a character device or FIFO is
// written straight; a file the user may not write, anything else that is not
// a regular file, and any of `inputs` are refused.
// /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N are written
// through the open descriptor as it is: appending where it appends, into
// pipes and terminals, never replaced. Replacing a regular file breaks its
// hard links and gives it the writer as owner where the old owner cannot be kept.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                    std::span<const FileId> inputs = {}, Durability durability = {});

// Writes into an open descriptor: 0 when every byte was written, an errno
// value when a write failed, or -1 when the bytes could not be made, with a
// sentence for the user in `why`.
using FileProducer = std::function<int(int fd, std::string& why)>;

// The same as WriteWholeFile, the bytes made as they are written; a file
// that was there is replaced only once `produce` has succeeded.
bool WriteFileFrom(const std::string& path, const FileProducer& produce,
                   std::string* error = nullptr, std::span<const FileId> inputs = {},
                   Durability durability = {});

// Flushes the entry of the file `path` names (links followed) in its folder:
// once for many files written with folderByCaller.
void SyncFolderOf(const std::string& path);

// Replaces one of the program's own files by name: a symbolic link there is
// replaced by the file and its target left alone; a FIFO, device or folder
// there is refused, so the program never waits on a file.
bool WriteOwnFile(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                  Durability durability = {});

// Makes SIGINT, SIGTERM and SIGHUP remove the named temporary files being
// written (where the file system offers no unnamed ones) before they end
// the program as they would have.
void RemoveTemporaryFilesOnSignals();

// Whether writing `path` could wait on a reader or a device (a FIFO or a
// device there, links followed).
bool IsBlockingTarget(const std::string& path);
