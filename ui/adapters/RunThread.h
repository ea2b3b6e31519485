// The thread on which the window program runs its long work: every search (with its duplicate
// comparison), every file operation, sort and bulk selection. The user-interface thread only
// starts the work, shows what it reports (queued to it by the adapters) and hands it requests
// such as "Stop"; so a read that blocks never freezes the window.
//
// For the core this thread is its user-interface thread: the helper threads of a run (the
// coordinator of a multi-threaded search) hand their work to it and wait (IEvents), and its
// pending events are the requests the window handed over.
#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace skr {

class RunThread {
public:
    // The one run thread of the program.
    static RunThread& Instance();

    // From the user-interface thread: starts `job` on a thread of its own unless a job runs
    // (false then). Once the job has returned and its thread is gone, `done` runs on the
    // user-interface thread, unless `context` has been destroyed by then. `stop` is what
    // RequestStop asks of this job (run on the run thread).
    bool Start(std::function<void()> job, QObject* context, std::function<void()> done,
               std::function<void()> stop = {});
    bool Busy() const;
    // Whether the caller runs on the run thread.
    bool OnRunThread() const;

    // Hands `fn` to the run thread, which runs it at its next ProcessPendingEvents (or while
    // it serves, ServeUntil); without a job it runs at once on the caller's thread.
    void Post(std::function<void()> fn);
    // From a helper thread of the job: runs `fn` on the run thread and waits for it. False
    // (nothing run) when no job runs.
    bool Call(const std::function<void()>& fn);
    // Asks the running job to stop, as its "Stop" or "Cancel" would.
    void RequestStop();

    // On the run thread: runs what was handed to it.
    void ServePending();
    // On the run thread: serves handed-over work until `ended` says the job is over.
    void ServeUntil(const std::function<bool()>& ended);

private:
    RunThread() = default;
    ~RunThread();
    struct Task {
        std::function<void()> fn;
        bool* finished = nullptr; // set when a waiting caller's task has run
    };
    void Main(std::function<void()> job);
    // Runs the first task handed over; false when there was none (and with `freeWhenDone`
    // the thread is then free for the next job).
    bool ServeOne(bool freeWhenDone);

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Task> tasks_;
    bool busy_ = false;
    std::thread thread_;
    std::thread::id id_;
    QPointer<QObject> context_;
    std::function<void()> done_;
    std::function<void()> stop_;
};

} // namespace skr
