#pragma once

#include <ZVUIUtil/ZVUIUtilExport.h>

#include <cstddef>
#include <functional>

// The main queue of the application's run loop. Closures queued with dispatch_async run later,
// one after another in the order they were queued, on the thread that runs the loop (the main
// thread). Queueing is safe from any thread.
//
// A turn of the run loop runs the closures that were queued before the turn began; closures that
// they queue wait for the next turn. The application's run loop (or a test) calls
// dispatch_main_queue_run_turn for each turn.
struct dispatch_queue_s;
using dispatch_queue_t = dispatch_queue_s*;

ZVUIUTIL_EXPORT dispatch_queue_t dispatch_get_main_queue();

// Queues `block` on `queue`; a null queue or an empty closure is ignored.
ZVUIUTIL_EXPORT void dispatch_async(dispatch_queue_t queue, std::function<void()> block);

// Runs one turn of the main queue and answers how many closures ran.
ZVUIUTIL_EXPORT size_t dispatch_main_queue_run_turn();
// Runs turns until the main queue is empty or `maxTurns` turns have run; answers the turns run.
ZVUIUTIL_EXPORT size_t dispatch_main_queue_run_until_empty(size_t maxTurns = 1000);
// The closures waiting on the main queue.
ZVUIUTIL_EXPORT size_t dispatch_main_queue_pending();
