#pragma once

// Attributes for Clang's thread-safety analysis (-Wthread-safety): which lock guards which data,
// which functions take, give back or need a lock. They expand to nothing on other compilers.
#if defined(__clang__)
#define ZV_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ZV_THREAD_ANNOTATION(x)
#endif

#define ZV_CAPABILITY(name) ZV_THREAD_ANNOTATION(capability(name))
#define ZV_SCOPED_CAPABILITY ZV_THREAD_ANNOTATION(scoped_lockable)
#define ZV_GUARDED_BY(lock) ZV_THREAD_ANNOTATION(guarded_by(lock))
#define ZV_REQUIRES(...) ZV_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ZV_ACQUIRE(...) ZV_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define ZV_RELEASE(...) ZV_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define ZV_TRY_ACQUIRE(...) ZV_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define ZV_NO_THREAD_SAFETY_ANALYSIS ZV_THREAD_ANNOTATION(no_thread_safety_analysis)
