// Linked into every executable of a ThreadSanitizer build, never into a release.
//
// QProcess starts a program with clone(CLONE_VM | CLONE_VFORK): the child runs in the parent's
// memory, on the parent thread's thread-local storage, until it execs. GCC 12's ThreadSanitizer
// treats every clone as a fork: its child half resets the thread state that the two now share,
// and the parent half then leaves the starting thread ignoring every intercepted call for the rest
// of the run. From then on that thread's mutex locks are invisible, so every lock it shares with a
// worker looks like a data race, and real races on that thread may pass unseen.
//
// This clone hands such a request to ThreadSanitizer's own clone as an ordinary copy (the way it
// already turns vfork into fork): the child gets memory of its own, and the parent still waits
// until the child has exec'd or failed, as with CLONE_VFORK.

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    using Clone = int (*)(int (*)(void*), void*, int, void*, pid_t*, void*, pid_t*);
    // The next clone after this executable's: ThreadSanitizer's, which in turn calls the C library's.
    static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    // The optional arguments are read as the C library reads them: whether they were passed or not.
    va_list rest;
    va_start(rest, arg);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    if ((flags & (CLONE_VM | CLONE_VFORK)) == (CLONE_VM | CLONE_VFORK))
        flags &= ~CLONE_VM;
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
