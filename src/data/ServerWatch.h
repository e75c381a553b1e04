#pragma once

#include <chrono>
#include <memory>

namespace kzr::data {

// Ends a step on a server database that the server does not answer in time. A stopped server's
// kernel still acknowledges every packet and keepalive, so neither TCP's time-outs nor the
// server's own statement time-out end the wait: the watch shuts the connection's socket down,
// and the waiting call returns at once with a lost connection. One thread serves every database.
class ServerWatch
{
public:
    static ServerWatch &instance();

    // Watches the owner's socket from now for the given time.
    void arm(const void *owner, int socket, std::chrono::milliseconds timeout);
    // A step that makes progress (rows read or written one by one) gets the time again.
    void extend(const void *owner, std::chrono::milliseconds timeout);
    // The user gives up waiting: the socket is shut now, as at the end of the time.
    void giveUp(const void *owner);
    // Stops watching; whether the watch shut the socket meanwhile.
    bool disarm(const void *owner);
    // Whether the watch has shut the owner's socket since it was armed.
    bool fired(const void *owner) const;

    ServerWatch(const ServerWatch &) = delete;
    ServerWatch &operator=(const ServerWatch &) = delete;
    ~ServerWatch();

private:
    ServerWatch();
    struct State;
    std::unique_ptr<State> d;
};

} // namespace kzr::data
