#include "LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>

namespace
{
thread_local bool counting = false;
thread_local std::size_t locks = 0;
} // namespace

ScopedLockCounter::ScopedLockCounter()
{
    locks = 0;
    counting = true;
}

ScopedLockCounter::~ScopedLockCounter()
{
    counting = false;
}

std::size_t ScopedLockCounter::count() const
{
    return locks;
}

#if defined(__SANITIZE_THREAD__)

bool ScopedLockCounter::isAvailable()
{
    return false;
}

#else

bool ScopedLockCounter::isAvailable()
{
    return true;
}

namespace
{
using MutexCall = int (*) (pthread_mutex_t*);

// Looked up on first use without a guarded static: the guard itself may lock a mutex.
int forward (MutexCall& real, const char* name, pthread_mutex_t* mutex)
{
    auto call = __atomic_load_n (&real, __ATOMIC_ACQUIRE);
    if (call == nullptr)
    {
        call = reinterpret_cast<MutexCall> (dlsym (RTLD_NEXT, name));
        __atomic_store_n (&real, call, __ATOMIC_RELEASE);
    }

    if (counting)
        ++locks;
    return call (mutex);
}

MutexCall realLock = nullptr;
MutexCall realTryLock = nullptr;
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    return forward (realLock, "pthread_mutex_lock", mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    return forward (realTryLock, "pthread_mutex_trylock", mutex);
}

#endif
