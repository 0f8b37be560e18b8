// Interrupts on POSIX. A signal handler may call only what is safe in one:
// here unlink, sigaction, sigprocmask and raise, on a name copied beforehand
// into room of its own (no allocation, no lock). The programs have one
// thread, so a handler runs only in between the main line's steps, never
// beside them.
#include "platform/interrupts.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace platform {

namespace {

// SIGQUIT is among them: it still ends the program with its core dump where
// the user has those enabled, only without a half-written file left behind.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The process-wide record a handler needs (see recordTemporary). The system
// takes no longer name for any file (PATH_MAX counts the closing NUL), so a
// temporary that could be made has a name that fits.
char temporaryName[PATH_MAX];
const void* temporaryOwner = nullptr;
volatile std::sig_atomic_t haveTemporary = 0;
// Set while an InterruptsHeldOff lives; a signal that comes meanwhile is
// kept in deferredSignal and acted on when it goes.
volatile std::sig_atomic_t heldOff = 0;
volatile std::sig_atomic_t deferredSignal = 0;

void blockInterrupts() {
  sigset_t interrupts;
  sigemptyset(&interrupts);
  for (int sig : kInterrupts) sigaddset(&interrupts, sig);
  sigprocmask(SIG_BLOCK, &interrupts, nullptr);
}

// Removes the temporary and ends the program by sig, with its default action.
// Safe in a handler. The other interrupts are blocked first, so that none
// cuts this short; sig itself is let through last.
[[noreturn]] void endBy(int sig) {
  blockInterrupts();
  if (haveTemporary) unlink(temporaryName);
  haveTemporary = 0;
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(sig, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(128 + sig);  // a signal whose default is to go on (none of these)
}

void onInterrupt(int sig) {
  if (heldOff) {
    deferredSignal = sig;
    return;
  }
  endBy(sig);
}

}  // namespace

void removeTemporaryOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  // A deferred interrupt lets the main line finish its step, system calls
  // included.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int sig : kInterrupts) sigaddset(&action.sa_mask, sig);
  for (int sig : kInterrupts) {
    struct sigaction before {};
    if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
}

InterruptsHeldOff::InterruptsHeldOff() {
  heldOff = 1;
  // What is done while held off stays on this side of the flag.
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

InterruptsHeldOff::~InterruptsHeldOff() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  heldOff = 0;
  // A signal from here on is the handler's own; one that came before is ours.
  if (int sig = deferredSignal; sig != 0) endBy(sig);
}

void recordTemporary(const void* owner, const std::string& name, std::intptr_t) {
  if (haveTemporary || name.size() >= sizeof temporaryName) return;
  std::memcpy(temporaryName, name.c_str(), name.size() + 1);
  temporaryOwner = owner;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  haveTemporary = 1;
}

void forgetTemporary(const void* owner) {
  if (haveTemporary && temporaryOwner == owner) haveTemporary = 0;
}

}  // namespace platform
