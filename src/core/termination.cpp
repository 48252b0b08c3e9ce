// Termination requests read from a signal file descriptor.
#include "core/termination.h"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace kodex {
namespace {

sigset_t terminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&signals, signal);
    return signals;
}

}  // namespace

void blockTerminationSignals() {
    const sigset_t signals = terminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

QString signalName(int signal) {
    switch (signal) {
        case SIGTERM:
            return QStringLiteral("SIGTERM");
        case SIGINT:
            return QStringLiteral("SIGINT");
        case SIGHUP:
            return QStringLiteral("SIGHUP");
        default:
            return QStringLiteral("signál %1").arg(signal);
    }
}

tterminationsignals::tterminationsignals() {
    const sigset_t signals = terminationSignals();
    descriptor_ = ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

tterminationsignals::~tterminationsignals() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

int tterminationsignals::poll() {
    if (descriptor_ < 0) return received_;
    signalfd_siginfo info{};
    while (::read(descriptor_, &info, sizeof info) == ssize_t(sizeof info))
        if (received_ == 0) received_ = int(info.ssi_signo);
    return received_;
}

}  // namespace kodex
