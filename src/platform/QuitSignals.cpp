/*
 * Turns quit signals into a call on the message thread: the handler writes one byte to a
 * non-blocking pipe whose read end is registered with JUCE's Linux event loop, and that callback
 * drains the pipe and calls onQuit. The pipe and the earlier signal actions are file-level
 * statics, which is why only one object may exist at a time.
 */
#include "QuitSignals.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace
{
constexpr int handledSignals[] = {SIGTERM, SIGHUP, SIGINT};

int wakePipe[2] = {-1, -1};
struct sigaction actionsBefore[std::size (handledSignals)];

void onSignal (int number)
{
    // write may change errno under whatever code the signal interrupted.
    const int savedErrno = errno;
    const auto byte = (unsigned char)number;
    // Never blocks: a full pipe already holds a request to quit.
    [[maybe_unused]] auto written = ::write (wakePipe[1], &byte, 1);
    errno = savedErrno;
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> callback) : onQuit (std::move (callback))
{
    jassert (wakePipe[0] < 0);
    // Without a pipe no handlers are installed, and the destructor, seeing wakePipe[0] below zero,
    // does nothing.
    if (::pipe2 (wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (wakePipe[0],
                                              [this] (int fd)
                                              {
                                                  unsigned char drained[16];
                                                  // Reads until the non-blocking end is empty, so
                                                  // signals that arrived together give a single onQuit
                                                  // call.
                                                  while (::read (fd, drained, sizeof (drained)) > 0)
                                                  {
                                                  }
                                                  if (onQuit)
                                                      onQuit();
                                              });

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);
    // Slow system calls of other threads go on as they would without the handler.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size (handledSignals); ++i)
        ::sigaction (handledSignals[i], &action, &actionsBefore[i]);
}

QuitSignals::~QuitSignals()
{
    if (wakePipe[0] < 0)
        return;

    // The earlier actions come back before the pipe closes, so no late signal writes to a closed
    // descriptor.
    for (size_t i = 0; i < std::size (handledSignals); ++i)
        ::sigaction (handledSignals[i], &actionsBefore[i], nullptr);
    juce::LinuxEventLoop::unregisterFdCallback (wakePipe[0]);
    ::close (wakePipe[0]);
    ::close (wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
}
