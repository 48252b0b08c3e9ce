// The termination requests of the session (SIGTERM, SIGHUP, SIGINT), read when the program
// chooses instead of when they arrive.
//
// A signal handler that interrupts the embedded database engine's threads leaves the engine
// unable to detach (it spins for ever at exit), so the program and `kodex-cli check` block
// these signals in every thread from their first lines on and read them from a signal file
// descriptor: the message loop watches the descriptor, and a long batch job (the self-check)
// polls it between items so that it stops promptly with a protocol that says why.
#pragma once

#include <QString>

namespace kodex {

// Blocks SIGTERM, SIGHUP and SIGINT in the calling thread and in every thread it starts
// afterwards. Call before any other thread exists; a process that never reads the requests
// (through tterminationsignals) then ignores them.
void blockTerminationSignals();

// The name of a signal as the protocol shows it ("SIGTERM"); "signál N" for other numbers.
QString signalName(int signal);

class tterminationsignals {
  public:
    // Opens a non-blocking signal file descriptor for the three signals; when that fails,
    // descriptor() is -1 and poll() never reports a request.
    tterminationsignals();
    ~tterminationsignals();
    tterminationsignals(const tterminationsignals&) = delete;
    tterminationsignals& operator=(const tterminationsignals&) = delete;

    // Readable whenever a request is pending; -1 when none could be opened.
    int descriptor() const { return descriptor_; }
    // Takes every pending request without waiting. Returns the signal of the first request
    // received so far (pending now or taken earlier), 0 when none came. The signals must be
    // blocked (blockTerminationSignals) for requests to wait here rather than end the process.
    int poll();
    // The signal of the first request taken so far, 0 when none; does not look for new ones.
    int received() const { return received_; }

  private:
    int descriptor_ = -1;
    int received_ = 0;
};

}  // namespace kodex
