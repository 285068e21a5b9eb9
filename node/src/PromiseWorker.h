#pragma once

#include <napi.h>

#include <string>

namespace zvuinode {

// A task on libuv's thread pool whose result settles a promise: subclasses resolve it in OnOK;
// an exception thrown by Execute rejects it with its message. Where the environment is torn down
// first (a worker thread ending), the promise is left unsettled (see CMakeLists.txt).
class PromiseWorker : public Napi::AsyncWorker {
public:
    Napi::Promise promise() const { return deferred_.Promise(); }

protected:
    PromiseWorker(Napi::Env env, const char* resourceName)
        : Napi::AsyncWorker(env, resourceName), deferred_(Napi::Promise::Deferred::New(env)) {}

    void OnError(const Napi::Error& error) override { deferred_.Reject(error.Value()); }

    Napi::Promise::Deferred deferred_;
};

} // namespace zvuinode
