#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <mutex>
#include <utility>

namespace fq {

// Calls posted from any thread to run later on the thread of an owner, for
// as long as the owner lives. The owner closes its mailbox before it goes,
// under the lock, so no thread posts to a deleted owner; a call posted after
// that, or still queued when the owner goes, is dropped, never run. Shared
// (std::shared_ptr) by the owner and every thread that posts.
template <typename Owner>
class Mailbox {
public:
    explicit Mailbox(Owner* owner) : owner_(owner) {}
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    void post(std::function<void(Owner*)> call)
    {
        std::lock_guard lock(mutex_);
        if (Owner* owner = owner_)
            QMetaObject::invokeMethod(owner, [owner, call = std::move(call)] { call(owner); }, Qt::QueuedConnection);
    }

    // For the owner's destructor.
    void close()
    {
        std::lock_guard lock(mutex_);
        owner_ = nullptr;
    }

    bool closed() const
    {
        std::lock_guard lock(mutex_);
        return owner_ == nullptr;
    }

private:
    mutable std::mutex mutex_;
    Owner* owner_;
};

} // namespace fq
