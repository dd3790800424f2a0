#pragma once

#include "common/Outcome.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <stop_token>

namespace fq {

// Long work on a thread of its own. The work reports progress and its end
// through the job's signals, which arrive on the thread that owns the job;
// the window that started it never waits. stop() asks the work to end; the
// work checks its stop token between rows or lines, and hands it on to the
// routines it calls.
//
// A job deleted while its work runs asks the work to stop and no longer
// signals; the work ends on its own thread.
class Job : public QObject {
    Q_OBJECT
public:
    // What the work sees of its job.
    class Control {
    public:
        // Requested by stop() and by the job's deletion.
        std::stop_token stopToken() const;
        bool stopRequested() const;
        // The job was deleted (its window closed): nobody hears the work any more.
        bool jobGone() const;
        // Posts progress (rows, lines); any number, as often as need be.
        void progress(qint64 done);
        // Runs call on the thread that owns the job, later; dropped, never
        // run, when the job is gone first. What call captures is released
        // either way, so a promise it holds is kept or broken.
        void callOnOwner(std::function<void()> call);

    private:
        friend class Job;
        struct State;
        explicit Control(std::shared_ptr<State> state) : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };
    // Raises to fail; what() becomes finished()'s error. Raises Stopped when
    // it stops as asked.
    using Work = std::function<void(Control& control)>;

    explicit Job(Work work, QObject* parent = nullptr);
    ~Job() override;

    // Starts the work; once only.
    void start();
    void stop();
    bool stopRequested() const;
    bool running() const { return running_; }

    // Waits up to timeoutMs for the work of every job to end, deleted jobs'
    // included; true when none runs any more. For the end of the program.
    static bool waitForAll(int timeoutMs);

signals:
    void progress(qint64 done);
    // The work has ended, and running() is false: emitted just before
    // finished(), for what shows that work runs (a status bar), so it is
    // gone before a handler of finished() asks the user anything.
    void ended();
    // The work has ended. Stopped when it raised Stopped, or when a stop was
    // asked for before this end was heard, however the work ended: what it
    // did is not wanted any more. Failed when it raised anything else; error
    // is then what it raised, in the user's words (describe()). On Stopped,
    // error is what the work raised, if anything.
    void finished(Outcome outcome, const QString& error);

private:
    std::shared_ptr<Control::State> state_;
    Work work_;
    bool running_ = false;
};

} // namespace fq
