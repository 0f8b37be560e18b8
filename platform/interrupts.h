// What becomes of the output when the user interrupts a run: Ctrl-C,
// SIGTERM, SIGHUP, SIGQUIT on POSIX; Ctrl-C, Ctrl-Break, closing the console
// window, logging off or shutting down on Windows. The temporary file an
// OutputFile is writing is removed, and the program then ends as the
// interrupt asks (by the same signal, so the shell sees the usual status; on
// Windows with the status the system's own handler gives). What stood under
// the output name stays as it was: the temporary either is still a temporary
// and is removed, or has already been put in place whole.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

/// Sets the handlers up; called first thing by each program. An interrupt the
/// program was started with ignored (nohup, a background job of a script)
/// stays ignored.
void removeTemporaryOnInterrupt();

/// While one of these lives, an interrupt waits until it is gone, so that a
/// temporary file and what the handler knows of it change together: making
/// and recording it, renaming or removing it and forgetting it. Not nested.
class InterruptsHeldOff {
 public:
  InterruptsHeldOff();
  ~InterruptsHeldOff();
  InterruptsHeldOff(const InterruptsHeldOff&) = delete;
  InterruptsHeldOff& operator=(const InterruptsHeldOff&) = delete;
};

/// The record of the temporary file an interrupt removes, kept for owner (the
/// OutputFile writing it). A handler reaches nothing but what the whole
/// process shares, so this is the one fact kept so: one file, since a program
/// writes one output at a time; a second owner's file, made while the first
/// one's is recorded, is not recorded. Called with interrupts held off. POSIX
/// removes the file by name, Windows by the open handle (it cannot remove a
/// file by name while the file is open), so each takes what it needs.
void recordTemporary(const void* owner, const std::string& name, std::intptr_t handle);
/// Forgets owner's file, if it is the one recorded. Called with interrupts
/// held off, once the file has been renamed, removed or given up.
void forgetTemporary(const void* owner);

}  // namespace platform
