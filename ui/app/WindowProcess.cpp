/*
 * Sets process-wide limits on heaps and on Qt's pool threads.
 */
#include "ui/app/WindowProcess.h"

#include "base/ProcessSetup.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace skr {

void PrepareWindowProcess() {
    ShareFewHeaps();
    QThreadPool* pool = QThreadPool::globalInstance();
    // Two processors give two threads, sixteen give four.
    pool->setMaxThreadCount(std::min(QThread::idealThreadCount(), 4));
    // A negative timeout means that idle threads never expire.
    pool->setExpiryTimeout(-1);
}

} // namespace skr
