#include "results/unfinished_files.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <unistd.h>

namespace pending_files {
namespace {

constexpr std::array kEndingSignals = {SIGTERM, SIGINT, SIGHUP};

// The handler may run at any moment on any thread: the names sit in fixed
// slots whose state is a lock-free atomic, and it only reads them.
enum SlotState : int { kFree, kFilling, kReady };
struct Slot {
    std::atomic<int> state{kFree};
    char name[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);
// One save runs at a time; the spare slots cover saves that overlap. A name
// that finds no free slot is simply not removed on a signal.
std::array<Slot, 8> slots;

extern "C" void RemoveAndEnd(int signal)
{
    const int savedErrno = errno;
    for (Slot &slot : slots)
        if (slot.state.load(std::memory_order_acquire) == kReady)
            ::unlink(slot.name);
    errno = savedErrno;
    // SA_RESETHAND restored the default action: the signal, raised again,
    // ends the program once the handler returns, as it would have.
    ::raise(signal);
}

void InstallHandlers()
{
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
            current.sa_handler != SIG_DFL)
            continue; // ignored, or the program handles it itself
        struct sigaction ours {};
        ours.sa_handler = RemoveAndEnd;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &ours, nullptr);
    }
}

void Add(const std::string &name)
{
    if (name.size() >= PATH_MAX)
        return;
    for (Slot &slot : slots) {
        int expected = kFree;
        if (slot.state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(slot.name, name.c_str(), name.size() + 1);
            slot.state.store(kReady, std::memory_order_release);
            return;
        }
    }
}

// Holds the ending signals on this thread, so that a file is never created
// without its name registered.
class EndingSignalsHeld {
public:
    EndingSignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kEndingSignals)
            sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &old_);
    }
    ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld &) = delete;
    EndingSignalsHeld &operator=(const EndingSignalsHeld &) = delete;

private:
    sigset_t old_;
};

} // namespace

int Create(std::string &pattern)
{
    InstallHandlers();
    const EndingSignalsHeld held;
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0)
        Add(pattern);
    return fd;
}

void Release(const std::string &name)
{
    for (Slot &slot : slots) {
        int expected = kReady;
        if (slot.state.load(std::memory_order_acquire) == kReady && name == slot.name &&
            slot.state.compare_exchange_strong(expected, kFree))
            return;
    }
}

void Remove(const std::string &name)
{
    // Removed before it is unregistered, so that no signal in between can
    // leave it.
    ::unlink(name.c_str());
    Release(name);
}

} // namespace pending_files
