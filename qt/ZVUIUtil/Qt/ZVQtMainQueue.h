#pragma once

#include <QObject>
#include <QPointer>

namespace ZVQt {

// Runs the library's main queue (DispatchQueue.h) on Qt's event loop: whenever the GUI thread's
// loop wakes or is about to wait for events (processEvents included) and closures are waiting,
// one turn runs and the loop is woken for the next, so the turns of the library's queue are
// passes of Qt's loop, with Qt's events between them. Closures queued from other threads run once
// the loop next wakes. One instance per application, on the GUI thread.
class MainQueue : public QObject {
    Q_OBJECT
public:
    // The application's instance, installed on first use (after the QCoreApplication exists).
    static MainQueue* instance();

signals:
    // A turn of the library's main queue has run.
    void turnRan();

private:
    explicit MainQueue(QObject* parent);
    void runTurn();
};

} // namespace ZVQt
