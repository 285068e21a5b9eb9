/*
 * A report travels from run, through a pool task that computes it, into pending_, and out through
 * a queued call of deliver in the GUI thread's event loop. The analysis itself runs outside the
 * mutex, so analyses can overlap and only the hand-offs wait for each other. Once the instance is
 * destroyed, a finishing task drops its report.
 */
#include "AnalysisInbox.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QThreadPool>

#include <memory>
#include <mutex>

namespace {

// Guards `instance`, the inbox's pending deliveries and each task's hand-off.
std::mutex inboxMutex;
AnalysisInbox* instance = nullptr;

} // namespace

AnalysisInbox::AnalysisInbox(QObject* parent) : QObject(parent) {}

AnalysisInbox::~AnalysisInbox() {
    const std::lock_guard lock(inboxMutex);
    instance = nullptr;
}

void AnalysisInbox::run(Analysis analysis, QObject* receiver, Done done) {
    {
        const std::lock_guard lock(inboxMutex);
        if (!instance) instance = new AnalysisInbox(QCoreApplication::instance());
    }
    struct Job {
        Analysis analysis;
        Delivery delivery;
    };
    auto job = std::make_shared<Job>(Job{std::move(analysis), {receiver, std::move(done), {}}});
    QRunnable* task = QRunnable::create([job] {
        Analysis analysis;
        {
            const std::lock_guard lock(inboxMutex); // what the GUI thread wrote for the task
            analysis = std::move(job->analysis);
        }
        job->delivery.report = analysis();
        const std::lock_guard lock(inboxMutex);
        if (!instance) return; // the application has ended
        instance->pending_.push_back(std::move(job->delivery));
        QMetaObject::invokeMethod(instance, "deliver", Qt::QueuedConnection);
    });
    { const std::lock_guard lock(inboxMutex); } // publishes the task to the pool thread
    QThreadPool::globalInstance()->start(task);
}

void AnalysisInbox::deliver() {
    std::vector<Delivery> ready;
    {
        const std::lock_guard lock(inboxMutex);
        // Taking the batch out frees the mutex before the callbacks run; a done that calls run
        // again would otherwise lock it twice. Two reports queued together go out in the first
        // call, and the second finds pending_ empty.
        ready.swap(pending_);
    }
    for (Delivery& delivery : ready)
        if (delivery.receiver) delivery.done(std::move(delivery.report));
}
