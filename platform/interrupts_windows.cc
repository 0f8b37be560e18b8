// Interrupts on Windows. The system calls a console program's handler on a
// thread of its own while the main thread goes on, so the record is guarded
// by a lock, which the handler takes and keeps: the main thread can neither
// put the temporary in place nor make another once the handler has it. The
// file is open in the main thread, where it may be in the middle of a write,
// and an open file cannot be removed by its name; so the handler marks it,
// through the handle, to be removed once it is closed, which the end of the
// process does.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/interrupts.h"

namespace platform {

namespace {

// The process-wide record a handler needs (see recordTemporary).
SRWLOCK recordLock = SRWLOCK_INIT;
const void* temporaryOwner = nullptr;
HANDLE temporaryHandle = INVALID_HANDLE_VALUE;

BOOL WINAPI onConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  AcquireSRWLockExclusive(&recordLock);
  if (temporaryHandle != INVALID_HANDLE_VALUE) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(temporaryHandle, FileDispositionInfo, &disposition, sizeof disposition);
  }
  // The status the system's own handler ends a program with on these events.
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace

void removeTemporaryOnInterrupt() {
  // A program started with Ctrl-C ignored gets no call for it; the system
  // sees to that.
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

InterruptsHeldOff::InterruptsHeldOff() { AcquireSRWLockExclusive(&recordLock); }

InterruptsHeldOff::~InterruptsHeldOff() { ReleaseSRWLockExclusive(&recordLock); }

void recordTemporary(const void* owner, const std::string&, std::intptr_t handle) {
  if (temporaryOwner != nullptr) return;
  temporaryOwner = owner;
  temporaryHandle = reinterpret_cast<HANDLE>(handle);
}

void forgetTemporary(const void* owner) {
  if (temporaryOwner != owner) return;
  temporaryOwner = nullptr;
  temporaryHandle = INVALID_HANDLE_VALUE;
}

}  // namespace platform
