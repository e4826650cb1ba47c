/*
 * Defines fsync, fdatasync and rename as C functions in the test binary, so calls resolve here
 * before the C library's. Each goes to the kernel through syscall, never back through the library
 * name. All three share one process-wide Recording: the SyncRecorder constructor resets it and
 * switches it on, and the destructor switches it off and drops the hooks.
 */
#include "SyncRecorder.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// Every field is guarded by lock; fails and beforeRename are consulted only while active.
struct Recording
{
    std::mutex lock;
    bool active = false;
    int syncs = 0;
    std::vector<SyncRecorder::Event> events;
    std::function<bool (const juce::String&, int)> fails;
    std::function<void (const juce::String&, const juce::String&)> beforeRename;
};

Recording& recording()
{
    // A function-local static exists from its first use, even if a sync runs during static
    // initialisation.
    static Recording r;
    return r;
}

juce::String pathOf (int fd)
{
    char path[4096];
    // readlink does not end the text with a zero, so its length is used. An fd with no link gives
    // an empty path.
    const auto length = ::readlink (("/proc/self/fd/" + std::to_string (fd)).c_str(), path, sizeof (path) - 1);
    return length < 0 ? juce::String() : juce::String::fromUTF8 (path, (int)length);
}

int sync (int fd, long call)
{
    auto& r = recording();
    {
        std::lock_guard<std::mutex> guard (r.lock);
        if (r.active)
        {
            const auto path = pathOf (fd);
            // fails sees the count before this sync, so the third sync of the test is asked with
            // 2.
            const bool fail = r.fails && r.fails (path, r.syncs);
            ++r.syncs;
            r.events.push_back ({SyncRecorder::Event::Kind::sync, path, {}, fail});
            if (fail)
            {
                // Reported as a disk error without reaching the kernel.
                errno = EIO;
                return -1;
            }
        }
    }
    return (int)::syscall (call, fd);
}
} // namespace

extern "C" int fsync (int fd)
{
    return sync (fd, SYS_fsync);
}

extern "C" int fdatasync (int fd)
{
    return sync (fd, SYS_fdatasync);
}

extern "C" int rename (const char* from, const char* to)
{
    // The hook is copied under the lock and called outside it, because a hook that syncs or
    // renames would otherwise wait on the same non-recursive mutex.
    std::function<void (const juce::String&, const juce::String&)> hook;
    {
        std::lock_guard<std::mutex> guard (recording().lock);
        if (recording().active)
            hook = recording().beforeRename;
    }
    // The hook's own renames (a file written through JUCE) pass straight through.
    static thread_local bool inHook = false;
    if (hook && !inHook)
    {
        inHook = true;
        hook (juce::String::fromUTF8 (from), juce::String::fromUTF8 (to));
        inHook = false;
    }

    // renameat relative to the working folder behaves as rename. The event is recorded after it
    // and marked failed when it returned nonzero.
    const int result = (int)::syscall (SYS_renameat, AT_FDCWD, from, AT_FDCWD, to);
    auto& r = recording();
    std::lock_guard<std::mutex> guard (r.lock);
    if (r.active)
        r.events.push_back ({SyncRecorder::Event::Kind::rename, juce::String::fromUTF8 (from),
                             juce::String::fromUTF8 (to), result != 0});
    return result;
}

SyncRecorder::SyncRecorder()
{
    auto& r = recording();
    std::lock_guard<std::mutex> guard (r.lock);
    r.active = true;
    r.syncs = 0;
    r.events.clear();
    r.fails = nullptr;
    r.beforeRename = nullptr;
}

SyncRecorder::~SyncRecorder()
{
    auto& r = recording();
    std::lock_guard<std::mutex> guard (r.lock);
    r.active = false;
    r.fails = nullptr;
    r.beforeRename = nullptr;
}

std::vector<SyncRecorder::Event> SyncRecorder::events() const
{
    auto& r = recording();
    std::lock_guard<std::mutex> guard (r.lock);
    return r.events;
}

void SyncRecorder::failSyncsWhere (std::function<bool (const juce::String&, int)> fails)
{
    auto& r = recording();
    std::lock_guard<std::mutex> guard (r.lock);
    r.fails = std::move (fails);
}

bool SyncRecorder::syncedBetween (const juce::String& path, size_t from, size_t to) const
{
    const auto all = events();
    // The end is clamped to the events there are: from 2 and to 5 looks at events 2, 3 and 4.
    for (auto i = from; i < std::min (to, all.size()); ++i)
        if (all[i].kind == Event::Kind::sync && !all[i].failed && all[i].path == path)
            return true;
    return false;
}

size_t SyncRecorder::renameOnto (const juce::String& path, size_t from) const
{
    const auto all = events();
    for (auto i = from; i < all.size(); ++i)
        if (all[i].kind == Event::Kind::rename && all[i].to == path)
            return i;
    return all.size();
}

void SyncRecorder::beforeRename (std::function<void (const juce::String&, const juce::String&)> hook)
{
    auto& r = recording();
    std::lock_guard<std::mutex> guard (r.lock);
    r.beforeRename = std::move (hook);
}
