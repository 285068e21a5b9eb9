#pragma once

#include <ZVUIService/Report.h>

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

// Runs analyses on Qt's global thread pool and hands each report back to the GUI thread. Both
// hand-offs (the task to its pool thread, the report to the GUI thread) pass through a mutex of
// the standard library, which ThreadSanitizer sees, rather than only through Qt's own locks,
// which it cannot see in Qt's uninstrumented libraries. One instance, on the GUI thread, made on
// first use and owned by the application.
class AnalysisInbox : public QObject {
    Q_OBJECT
public:
    using Analysis = std::function<zvui::ImageReport()>;
    using Done = std::function<void(zvui::ImageReport)>;

    // Runs `analysis` on a pool thread; `done` gets its report on the GUI thread, unless
    // `receiver` has been destroyed by then. Called on the GUI thread.
    static void run(Analysis analysis, QObject* receiver, Done done);

    ~AnalysisInbox() override;

private:
    struct Delivery {
        QPointer<QObject> receiver;
        Done done;
        zvui::ImageReport report;
    };

    explicit AnalysisInbox(QObject* parent);
    Q_INVOKABLE void deliver();

    std::vector<Delivery> pending_; // guarded by the inbox mutex
};
