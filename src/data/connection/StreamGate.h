#pragma once

#include <condition_variable>
#include <mutex>

namespace fq {

// A server connection whose rows stream from the server until their end,
// with nothing else sent meanwhile: whatever else wants the connection waits
// for the stream to end (its rows fetched, or its cursor gone). A backend's
// session is one.
class StreamGate {
public:
    // The connection, once no stream holds it; the lock guards every call.
    std::unique_lock<std::mutex> acquire()
    {
        std::unique_lock lock(mutex_);
        streamEnded_.wait(lock, [this] { return !streaming_; });
        return lock;
    }
    // The connection for the stream's own cursor, which holds it meanwhile.
    std::unique_lock<std::mutex> lockForStream() { return std::unique_lock(mutex_); }
    // A stream starts and ends, the lock held.
    void startStream() { streaming_ = true; }

protected:
    void streamHasEnded()
    {
        streaming_ = false;
        streamEnded_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable streamEnded_;
    bool streaming_ = false;
};

} // namespace fq
