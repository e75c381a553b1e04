/*
 * Runs one background thread that shuts down watched sockets once their deadlines pass. Owners
 * register a socket and a deadline with arm, may push the deadline back with extend or pull it to
 * now with giveUp, and remove the entry with disarm, which tells whether the shutdown happened.
 * All calls and the thread share the map under one mutex. The thread sleeps until the nearest
 * unfired deadline, or until notified when none is pending, and arm, giveUp and the destructor
 * wake it so that a new earlier deadline is seen.
 */
#include "data/ServerWatch.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <thread>

namespace kzr::data {

namespace {

using Clock = std::chrono::steady_clock;

// A fired entry stays in the map until disarm, so fired() can still report the shutdown; the
// thread skips it from then on.
struct Watched
{
    int socket;
    Clock::time_point deadline;
    bool fired = false;
};

} // namespace

struct ServerWatch::State
{
    mutable std::mutex mutex;
    std::condition_variable changed;
    // Keyed by the owner's address, so arming the same owner again replaces its entry and clears
    // fired.
    std::map<const void *, Watched> watched;
    bool quit = false;
    std::thread thread;

    void run()
    {
        std::unique_lock lock(mutex);
        while (!quit) {
            // Recomputed on every wake, so a deadline changed by extend or giveUp takes effect at
            // the next pass.
            auto next = Clock::time_point::max();
            const auto now = Clock::now();
            for (auto &[owner, entry] : watched) {
                if (entry.fired)
                    continue;
                if (entry.deadline <= now) {
                    // Under the lock, so the owner cannot disarm (and its connection close the
                    // socket) in between.
                    ::shutdown(entry.socket, SHUT_RDWR);
                    entry.fired = true;
                } else {
                    next = std::min(next, entry.deadline);
                }
            }
            // Both waits also return on notify or spuriously; the loop then checks quit and scans
            // the map again.
            if (next == Clock::time_point::max())
                changed.wait(lock);
            else
                changed.wait_until(lock, next);
        }
    }
};

ServerWatch &ServerWatch::instance()
{
    static ServerWatch watch;
    return watch;
}

ServerWatch::ServerWatch() : d(std::make_unique<State>())
{
    // The thread starts only after d is set, and the destructor joins it before d is destroyed.
    d->thread = std::thread([this] { d->run(); });
}

ServerWatch::~ServerWatch()
{
    {
        const std::lock_guard lock(d->mutex);
        d->quit = true;
    }
    d->changed.notify_all();
    d->thread.join();
}

void ServerWatch::arm(const void *owner, int socket, std::chrono::milliseconds timeout)
{
    {
        const std::lock_guard lock(d->mutex);
        d->watched[owner] = Watched{socket, Clock::now() + timeout};
    }
    d->changed.notify_all();
}

void ServerWatch::extend(const void *owner, std::chrono::milliseconds timeout)
{
    const std::lock_guard lock(d->mutex);
    const auto entry = d->watched.find(owner);
    // No notify is needed: a later deadline only wakes the thread at the old time, when it finds
    // the new one and sleeps again.
    if (entry != d->watched.end() && !entry->second.fired)
        entry->second.deadline = Clock::now() + timeout;
}

void ServerWatch::giveUp(const void *owner)
{
    {
        const std::lock_guard lock(d->mutex);
        const auto entry = d->watched.find(owner);
        if (entry == d->watched.end() || entry->second.fired)
            return;
        // With the deadline at now and the thread notified, the next pass shuts the socket and
        // marks the entry fired.
        entry->second.deadline = Clock::now();
    }
    d->changed.notify_all();
}

bool ServerWatch::disarm(const void *owner)
{
    const std::lock_guard lock(d->mutex);
    const auto entry = d->watched.find(owner);
    if (entry == d->watched.end())
        return false;
    // The entry is erased either way, so the owner can arm again with a fresh socket.
    const bool fired = entry->second.fired;
    d->watched.erase(entry);
    return fired;
}

bool ServerWatch::fired(const void *owner) const
{
    const std::lock_guard lock(d->mutex);
    const auto entry = d->watched.find(owner);
    return entry != d->watched.end() && entry->second.fired;
}

} // namespace kzr::data
