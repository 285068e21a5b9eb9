/*
 * Drives the library's main queue from the event dispatcher of the application's thread, one turn
 * at each wake or before each wait.
 */
#include <ZVUIUtil/Qt/ZVQtMainQueue.h>

#include <ZVUIUtil/Platform/DispatchQueue.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace ZVQt {

MainQueue* MainQueue::instance() {
    // Parented to the application, which deletes it; a new application gets a new one.
    static QPointer<MainQueue> queue;
    if (!queue) queue = new MainQueue(QCoreApplication::instance());
    return queue;
}

MainQueue::MainQueue(QObject* parent) : QObject(parent) {
    auto* dispatcher = QAbstractEventDispatcher::instance(thread());
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &MainQueue::runTurn);
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, &MainQueue::runTurn);
}

void MainQueue::runTurn() {
    // Returning before wakeUp() when nothing waits lets the loop sleep; otherwise each wake would
    // cause the next.
    if (dispatch_main_queue_pending() == 0) return;
    dispatch_main_queue_run_turn();
    emit turnRan();
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) dispatcher->wakeUp();
}

} // namespace ZVQt
