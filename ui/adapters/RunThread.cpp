#include "ui/adapters/RunThread.h"

#include "base/ProcessSetup.h"
#include "frontend/CoreUi.h"

#include <QCoreApplication>

#include <exception>
#include <pthread.h>

namespace skr {

RunThread& RunThread::Instance() {
    static RunThread instance;
    return instance;
}

RunThread::~RunThread() {
    // A job that never came back (a read that hangs) does not hold up the end of the process.
    if (thread_.joinable()) thread_.detach();
}

bool RunThread::Start(std::function<void()> job, QObject* context, std::function<void()> done,
                      std::function<void()> stop) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (busy_) return false;
        busy_ = true;
    }
    // The previous job's thread has only its hand-back left to do.
    if (thread_.joinable()) thread_.join();
    context_ = context;
    done_ = std::move(done);
    stop_ = std::move(stop);
    std::lock_guard<std::mutex> lock(mutex_);
    thread_ = std::thread([this, job = std::move(job)]() mutable { Main(std::move(job)); });
    id_ = thread_.get_id();
    return true;
}

bool RunThread::Busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return busy_;
}

bool RunThread::OnRunThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return busy_ && std::this_thread::get_id() == id_;
}

void RunThread::Main(std::function<void()> job) {
    pthread_setname_np(pthread_self(), "skr-run");
    {
        // Start has set the thread's id once this lock is free.
        std::lock_guard<std::mutex> lock(mutex_);
    }
    try {
        job();
    } catch (const std::exception& e) {
        Ui().Messages->ErrorText(e.what());
    } catch (...) {
        Ui().Messages->ErrorText("Unexpected error.");
    }
    // What was handed over and not yet served still runs here, then the thread is free.
    while (ServeOne(true)) {
    }
    // The program runs one job after another for as long as it is open: what this one freed
    // goes back to the system.
    GiveBackFreeMemory();
    std::thread::id me = std::this_thread::get_id();
    QPointer<QObject> context = context_;
    std::function<void()> done = std::move(done_);
    if (!QCoreApplication::instance()) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, me, context, done] {
            // A newer job may have started (and joined this thread) in between.
            if (thread_.joinable() && thread_.get_id() == me) thread_.join();
            if (context && done) done();
        },
        Qt::QueuedConnection);
}

void RunThread::Post(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (busy_) {
            tasks_.push_back({std::move(fn), nullptr});
            cv_.notify_all();
            return;
        }
    }
    fn();
}

bool RunThread::Call(const std::function<void()>& fn) {
    if (OnRunThread()) {
        fn();
        return true;
    }
    bool finished = false;
    std::unique_lock<std::mutex> lock(mutex_);
    if (!busy_) return false;
    tasks_.push_back({fn, &finished});
    cv_.notify_all();
    cv_.wait(lock, [&] { return finished; });
    return true;
}

void RunThread::RequestStop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!busy_ || !stop_) return;
    tasks_.push_back({stop_, nullptr});
    cv_.notify_all();
}

bool RunThread::ServeOne(bool freeWhenDone) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (tasks_.empty()) {
        if (freeWhenDone) {
            busy_ = false;
            stop_ = nullptr;
        }
        return false;
    }
    Task t = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    t.fn();
    if (t.finished) {
        lock.lock();
        *t.finished = true;
        cv_.notify_all();
    }
    return true;
}

void RunThread::ServePending() {
    while (ServeOne(false)) {
    }
}

void RunThread::ServeUntil(const std::function<bool()>& ended) {
    using namespace std::chrono_literals;
    for (;;) {
        ServePending();
        if (ended()) return;
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, 10ms, [this] { return !tasks_.empty(); });
    }
}

} // namespace skr
