// Thread rules the compiler checks: clang's thread-safety attributes, spelled
// as macros that are empty on compilers without them (GCC), so a GCC build
// sees plain declarations and a clang build with -Wthread-safety refuses a
// guarded member touched without its mutex, or a function called without
// the lock it requires.
//
//   GUARDED_BY(m)      a member that is read or written only with m held
//   PT_GUARDED_BY(m)   what a pointer member points to is guarded by m
//   REQUIRES(m...)     the caller holds m
//   EXCLUDES(m...)     the caller does not hold m (the function takes it)
//   ACQUIRE / RELEASE  the function takes / gives back the capability
//   CAPABILITY(name)   the class is a lock (platform::Mutex) or a role
//   SCOPED_CAPABILITY  the class holds a lock for its life (platform::MutexLock)
//   NO_THREAD_SAFETY_ANALYSIS  a function the analysis cannot follow; say why
//
// std::mutex carries no attributes in libstdc++, so annotated code locks a
// platform::Mutex (platform/mutex.h).
#pragma once

#if defined(__clang__)
#define TALVERO_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define TALVERO_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) TALVERO_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY TALVERO_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) TALVERO_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) TALVERO_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) TALVERO_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) TALVERO_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) TALVERO_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TALVERO_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) TALVERO_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
#define RETURN_CAPABILITY(x) TALVERO_THREAD_ATTRIBUTE(lock_returned(x))
#define ASSERT_CAPABILITY(x) TALVERO_THREAD_ATTRIBUTE(assert_capability(x))
#define NO_THREAD_SAFETY_ANALYSIS TALVERO_THREAD_ATTRIBUTE(no_thread_safety_analysis)
