#include "FilePlayerProcessor.h"

#include "datastore/LightShowModel.h"
#include "platform/Dialogs.h"
#include "settings/AudioFormats.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <set>
#include <thread>

FilePlayerProcessor* mainFilePlayer = nullptr;
FilePlayerProcessor* clickFilePlayer = nullptr;

namespace
{
juce::AudioDeviceManager* playerDeviceManager = nullptr;

constexpr int readAheadSamples = 0xffff;

// PlayedPosition in one atomic word: epoch, playing, microseconds.
constexpr juce::uint64 playingBit = (juce::uint64)1 << 47;
constexpr juce::uint64 microsecondsMask = playingBit - 1;

juce::uint64 packPosition (juce::uint32 epoch, bool playing, double seconds) noexcept
{
    const double micros = std::clamp (seconds * 1.0e6, 0.0, (double)microsecondsMask);
    return ((juce::uint64) (epoch & 0xffffu) << 48) | (playing ? playingBit : 0) | (juce::uint64)micros;
}
constexpr int timerIntervalMs = 66;

// The framework's gain-ramp rule (equal gains multiply, 1 leaves alone, 0 clears), with sample k
// at start + k x (end - start) / n computed from k rather than accumulated, so the loop has no
// chain of additions and vectorises.
void applyGainRamp (float* data, int n, float startGain, float endGain)
{
    if (startGain == endGain)
    {
        if (startGain == 0.0f)
            juce::FloatVectorOperations::clear (data, n);
        else if (startGain != 1.0f)
            juce::FloatVectorOperations::multiply (data, startGain, n);
        return;
    }

    const float increment = (endGain - startGain) / (float)n;
    for (int k = 0; k < n; ++k)
        data[k] *= startGain + (float)k * increment;
}

// The transport resamples only when the file's rate differs from the device's: the
// resampling stage costs most of a block even at a ratio of 1.
bool resamples (double fileRate, double deviceRate)
{
    return fileRate != deviceRate;
}

// Stream positions (samples of the file) and the transport's positions (samples at the
// device's rate) differ only when the transport resamples.
juce::int64 toStreamSamples (juce::int64 transportSamples, double fileRate, double deviceRate)
{
    if (!resamples (fileRate, deviceRate))
        return transportSamples;
    return (juce::int64)std::llround ((double)transportSamples * fileRate / deviceRate);
}

juce::int64 toTransportSamples (juce::int64 streamSamples, double fileRate, double deviceRate)
{
    if (!resamples (fileRate, deviceRate))
        return streamSamples;

    // The transport converts back by truncation: the largest position that lands on the sample,
    // or just before it, never past it (past the end would be the next pass).
    auto transportSamples = (juce::int64)std::ceil ((double)streamSamples * deviceRate / fileRate);
    while (transportSamples > 0 && (juce::int64) ((double)transportSamples * fileRate / deviceRate) > streamSamples)
        --transportSamples;
    return transportSamples;
}

void attachStream (juce::AudioTransportSource& transport, RepeatingSource& stream, juce::TimeSliceThread& thread,
                   double deviceRate)
{
    const double fileRate = stream.getSampleRate();
    transport.setSource (&stream, readAheadSamples, &thread, resamples (fileRate, deviceRate) ? fileRate : 0.0, 2);
}

// stop() waits up to a second for a block to see that the transport stopped. A transport the
// audio thread no longer reads (a follower taken back before its switch, a song switched away
// from) gets empty blocks here instead, and stops at once: the window's thread never waits.
void stopUnreadTransport (juce::AudioTransportSource& transport)
{
    if (!transport.isPlaying())
        return;

    std::atomic<bool> stopped{false};
    std::thread reader (
        [&]
        {
            juce::AudioBuffer<float> none (2, 1);
            const juce::AudioSourceChannelInfo empty (&none, 0, 0);
            while (!stopped.load())
            {
                transport.getNextAudioBlock (empty);
                std::this_thread::yield();
            }
        });
    transport.stop();
    stopped = true;
    reader.join();
}
} // namespace

FilePlayerProcessor::FilePlayerProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      limiter (std::make_unique<Limiter> (1.0, 1.0, 200.0, 1.0, 44100.0))
{
    timeSlice.startThread();
    opener = std::thread ([this] { runOpener(); });
    startTimer (timerIntervalMs);
}

FilePlayerProcessor::~FilePlayerProcessor()
{
    stopTimer();
    stopOpener();
    installer.cancelPendingUpdate();
    releaseAllSources();
    timeSlice.stopThread (2000);

    if (mainFilePlayer == this)
        mainFilePlayer = nullptr;
    if (clickFilePlayer == this)
        clickFilePlayer = nullptr;
}

//==============================================================================
juce::String FilePlayerProcessor::makeSourceKey (const juce::String& filePath, double trimStart, double trimEnd)
{
    return filePath + "." + juce::String (trimStart, 5) + "." + juce::String (trimEnd, 5);
}

void FilePlayerProcessor::setCurrent (juce::AudioTransportSource* transport, juce::AudioFormatReaderSource* source,
                                      RepeatingSource* stream)
{
    {
        // The block in progress finishes with the old transport before the swap.
        const juce::ScopedLock sl (getCallbackLock());
        currentTransport = transport;
        currentSource = source;
        currentStream = stream;
        playingFollower = nullptr;
        followerEnded = false;
        ++songsMadeCurrent;

        // A fade of the old transport goes with it: only a playing transport's blocks finish a
        // fade-out, so one left running would never end and would fade out the next start.
        fadingOut = false;
        fadingIn = false;
        fadeOutFinished = false;
        fadeGain = 1.0f;
    }

    // Whatever the audio thread noted about the old transport no longer applies.
    beginNewRun();
    publishPosition();
    releaseRetired();
}

void FilePlayerProcessor::detachCurrentTransport()
{
    if (auto* transport = currentTransport)
    {
        transport->removeChangeListener (this);
        transport->stop();
        setCurrent (nullptr, nullptr, nullptr);
    }
}

juce::uint32 FilePlayerProcessor::beginNewRun() noexcept
{
    auto next = run.load() + 1;
    if (next == 0)
        next = 1;
    run = next;
    return next;
}

juce::int64 FilePlayerProcessor::positionInPass() const
{
    auto* transport = currentTransport;
    auto* stream = currentStream;
    if (transport == nullptr || stream == nullptr)
        return 0;

    if (hasRunEnded())
        return stream->getSectionLength();

    return RepeatingSource::positionInPass (
        toStreamSamples (transport->getNextReadPosition(), stream->getSampleRate(), sampleRate.load()),
        stream->getSectionLength());
}

void FilePlayerProcessor::seekCurrent (juce::int64 streamSamples)
{
    const double fileRate = currentStream->getSampleRate();
    const auto target = std::clamp (streamSamples, (juce::int64)0, currentStream->getSectionLength());
    currentTransport->setNextReadPosition (toTransportSamples (target, fileRate, sampleRate.load()));
}

void FilePlayerProcessor::releaseAllSources()
{
    disarmFollower();
    detachCurrentTransport();

    // What the opening thread is still working on is dropped when it comes.
    std::vector<std::pair<juce::String, std::unique_ptr<Source>>> finished;
    {
        const std::lock_guard<std::mutex> lock (openerLock);
        openRequests.clear();
        finished.swap (openedSources);
    }
    openingKeys.clear();

    // Detached first, so no block can be using any of these while they go.
    for (auto& [key, source] : sources)
        source->transport->stop();

    sources.clear();
    retired.clear();
}

void FilePlayerProcessor::preloadFiles (const juce::StringArray& paths, const juce::Array<double>& trimStarts,
                                        const juce::Array<double>& trimEnds)
{
    if (paths.isEmpty())
        return;

    installOpened();

    // A source of the same file with the same trims, the file as it was when opened, is kept:
    // a show loaded again after an edit opens only what changed. The song that plays and the
    // follower are left as they are, wanted or not: a preload comes while the show plays. Any
    // other kept source that has moved goes back to its start, buffered again before this
    // returns.
    std::set<juce::String> wanted;
    for (int i = 0; i < paths.size(); ++i)
        wanted.insert (makeSourceKey (paths[i], trimStarts[i], trimEnds[i]));

    std::vector<Source*> toPrepare;
    bool followerChanged = false;
    for (auto it = sources.begin(); it != sources.end();)
    {
        auto& source = *it->second;
        if (wanted.count (it->first) > 0 && source.stamp == FileStamp::of (source.stamp.path))
        {
            if (!inUse (source) && source.transport->getNextReadPosition() != 0)
            {
                source.transport->stop();
                toPrepare.push_back (&source);
            }
            ++it;
            continue;
        }

        if (inUse (source))
        {
            // Still listed, so its file has changed since it was opened.
            followerChanged = followerChanged || (wanted.count (it->first) > 0 && follower != nullptr &&
                                                  source.transport.get() == follower->transport);
            retired.push_back (std::move (it->second));
        }
        else
        {
            source.transport->stop();
        }
        it = sources.erase (it);
    }
    prepareSources (toPrepare);

    // The rest goes to the opening thread; what it was asked for before and is still wanted
    // stays on its way.
    std::set<juce::String> stillToOpen;
    std::vector<OpenRequest> requests;
    for (int i = 0; i < paths.size(); ++i)
    {
        const auto& filePath = paths[i];
        if (filePath.isEmpty() || !juce::File::isAbsolutePath (filePath))
            continue;
        const auto key = makeSourceKey (filePath, trimStarts[i], trimEnds[i]);
        if (sources.count (key) > 0 || !stillToOpen.insert (key).second)
            continue;
        if (openingKeys.count (key) == 0)
            requests.push_back ({key, filePath, trimStarts[i], trimEnds[i], sampleRate.load(), blockSize});
    }

    {
        const std::lock_guard<std::mutex> lock (openerLock);
        openRequests.erase (std::remove_if (openRequests.begin(), openRequests.end(),
                                            [&] (const OpenRequest& r) { return stillToOpen.count (r.key) == 0; }),
                            openRequests.end());
        openRequests.insert (openRequests.end(), requests.begin(), requests.end());
    }
    openingKeys = std::move (stillToOpen);
    openerChanged.notify_all();

    // A follower whose file has changed must not be what plays next: it is taken back, and
    // armed again once its new version is open.
    if (followerChanged)
        disarmFollower();
    releaseRetired();
}

void FilePlayerProcessor::addSources (const juce::StringArray& paths, const juce::Array<double>& trimStarts,
                                      const juce::Array<double>& trimEnds)
{
    for (int i = 0; i < paths.size(); ++i)
        addSource (paths[i], trimStarts[i], trimEnds[i]);
}

FilePlayerProcessor::FileStamp FilePlayerProcessor::FileStamp::of (const juce::String& filePath)
{
    const juce::File file (filePath);
    return {filePath, file.getLastModificationTime().toMilliseconds(), file.getSize()};
}

bool FilePlayerProcessor::addSource (const juce::String& filePath, double trimStart, double trimEnd)
{
    if (filePath.isEmpty() || !juce::File::isAbsolutePath (filePath))
        return false;

    const auto key = makeSourceKey (filePath, trimStart, trimEnd);
    if (sourceFor (key) != nullptr)
        return true;

    return openHere ({key, filePath, trimStart, trimEnd, sampleRate.load(), blockSize});
}

bool FilePlayerProcessor::openHere (const OpenRequest& request)
{
    auto source = openSource (request);
    if (source == nullptr)
        return false;
    prepareSources ({source.get()});
    install (std::move (source), request.key);
    return true;
}

std::unique_ptr<FilePlayerProcessor::Source> FilePlayerProcessor::openSource (const OpenRequest& request)
{
    auto source = std::make_unique<Source>();
    // Stamped before it is read: a change while it is read shows at the next preload.
    source->stamp = FileStamp::of (request.path);
    std::unique_ptr<juce::AudioFormatReader> reader (audioFormatManager.createReaderFor (juce::File (request.path)));
    if (reader == nullptr)
        return nullptr;

    ++filesOpened;
    if (juce::MessageManager::existsAndIsCurrentThread())
        ++filesOpenedOnMessageThread;

    const double rate = reader->sampleRate;
    const double lengthSeconds = (double)reader->lengthInSamples / rate;
    // Trims come from the library: each is kept to the file before it becomes a sample
    // count (one that is not a number counts as 0). A start past the end must not reach
    // the reader, which would clear beyond its buffer; trims longer than the file leave an
    // empty source, never a negative length.
    const auto withinFile = [lengthSeconds] (double seconds)
    { return seconds > 0.0 ? std::min (seconds, lengthSeconds) : 0.0; };
    const double skipped = withinFile (request.trimStart);
    const auto startSample = std::min (reader->lengthInSamples, (juce::int64) (skipped * rate));
    const auto length =
        std::max ((juce::int64)0, (juce::int64) ((lengthSeconds - skipped - withinFile (request.trimEnd)) * rate));

    auto* subsection = new juce::AudioSubsectionReader (reader.release(), startSample, length, true);
    source->reader = std::make_unique<juce::AudioFormatReaderSource> (subsection, true);
    source->stream = std::make_unique<RepeatingSource> (*source->reader);
    source->transport = std::make_unique<juce::AudioTransportSource>();
    attachStream (*source->transport, *source->stream, timeSlice, request.rate);
    source->preparedRate = request.rate;
    source->preparedBlockSize = request.blockSize;
    return source;
}

void FilePlayerProcessor::prepareSources (const std::vector<Source*>& toPrepare)
{
    // Preparing a transport waits, in steps of at least 5 ms, for its read-ahead buffer to fill.
    // A show preloads hundreds of songs: their waits overlap on a few threads instead of adding
    // up, while the one read-ahead thread fills the buffers in turn.
    const auto prepare = [] (Source* source)
    {
        source->transport->setPosition (0.0);
        source->transport->prepareToPlay (source->preparedBlockSize, source->preparedRate);
    };

    constexpr size_t preparingThreads = 16;
    if (toPrepare.size() < 2)
    {
        std::for_each (toPrepare.begin(), toPrepare.end(), prepare);
        return;
    }

    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (size_t t = 0; t < std::min (preparingThreads, toPrepare.size()); ++t)
        threads.emplace_back (
            [&]
            {
                for (auto i = next++; i < toPrepare.size(); i = next++)
                    prepare (toPrepare[i]);
            });
    for (auto& thread : threads)
        thread.join();
}

void FilePlayerProcessor::runOpener()
{
    // A few files at a time: their buffering overlaps, and a selection that has to wait for one
    // of them waits for no more than these.
    constexpr size_t filesAtATime = 16;
    for (;;)
    {
        std::vector<OpenRequest> taken;
        {
            std::unique_lock<std::mutex> lock (openerLock);
            openerChanged.wait (lock, [this] { return openerExiting || !openRequests.empty(); });
            if (openerExiting)
                return;
            while (!openRequests.empty() && taken.size() < filesAtATime)
            {
                keysBeingOpened.insert (openRequests.front().key);
                taken.push_back (std::move (openRequests.front()));
                openRequests.pop_front();
            }
        }

        std::vector<std::pair<juce::String, std::unique_ptr<Source>>> finished;
        std::vector<Source*> toPrepare;
        for (const auto& request : taken)
        {
            auto source = openSource (request);
            if (source != nullptr)
                toPrepare.push_back (source.get());
            finished.emplace_back (request.key, std::move (source));
        }
        prepareSources (toPrepare);

        {
            const std::lock_guard<std::mutex> lock (openerLock);
            for (auto& entry : finished)
            {
                keysBeingOpened.erase (entry.first);
                openedSources.push_back (std::move (entry));
            }
        }
        openerChanged.notify_all();
        installer.triggerAsyncUpdate();
    }
}

void FilePlayerProcessor::stopOpener()
{
    {
        const std::lock_guard<std::mutex> lock (openerLock);
        openerExiting = true;
    }
    openerChanged.notify_all();
    if (opener.joinable())
        opener.join();
}

void FilePlayerProcessor::installOpened()
{
    std::vector<std::pair<juce::String, std::unique_ptr<Source>>> finished;
    {
        const std::lock_guard<std::mutex> lock (openerLock);
        finished.swap (openedSources);
    }

    // A file the last preload no longer wants is dropped, as is one a selection opened itself.
    for (auto& [key, source] : finished)
        if (openingKeys.erase (key) > 0 && source != nullptr)
            install (std::move (source), key);
}

void FilePlayerProcessor::install (std::unique_ptr<Source> source, const juce::String& key)
{
    if (sources.count (key) > 0)
        return;

    // The device may have changed its rate while the file was being opened.
    if (source->preparedRate != sampleRate.load() || source->preparedBlockSize != blockSize)
        prepareSourceFor (*source, sampleRate.load(), blockSize);
    sources[key] = std::move (source);
}

void FilePlayerProcessor::finishOpening()
{
    {
        std::unique_lock<std::mutex> lock (openerLock);
        openerChanged.wait (lock, [this] { return openRequests.empty() && keysBeingOpened.empty(); });
    }
    installOpened();
}

bool FilePlayerProcessor::isOpening() const
{
    return !openingKeys.empty();
}

FilePlayerProcessor::Source* FilePlayerProcessor::sourceFor (const juce::String& key)
{
    installOpened();
    if (auto found = sources.find (key); found != sources.end())
        return found->second.get();
    if (openingKeys.count (key) == 0)
        return nullptr;

    // Not begun there: opened here, now. Begun: it is one of a few, waited for.
    std::optional<OpenRequest> notBegun;
    {
        std::unique_lock<std::mutex> lock (openerLock);
        const auto queued = std::find_if (openRequests.begin(), openRequests.end(),
                                          [&] (const OpenRequest& r) { return r.key == key; });
        if (queued != openRequests.end())
        {
            notBegun = *queued;
            openRequests.erase (queued);
        }
        else
        {
            openerChanged.wait (lock, [&] { return keysBeingOpened.count (key) == 0; });
        }
    }

    if (notBegun)
    {
        openingKeys.erase (key);
        notBegun->rate = sampleRate.load();
        notBegun->blockSize = blockSize;
        openHere (*notBegun);
    }
    else
    {
        installOpened();
    }

    const auto found = sources.find (key);
    return found != sources.end() ? found->second.get() : nullptr;
}

bool FilePlayerProcessor::inUse (const Source& source) const noexcept
{
    const auto* transport = source.transport.get();
    return transport == currentTransport || (follower != nullptr && follower->transport == transport);
}

void FilePlayerProcessor::releaseRetired()
{
    for (auto it = retired.begin(); it != retired.end();)
    {
        if (inUse (**it))
        {
            ++it;
            continue;
        }
        (*it)->transport->stop();
        it = retired.erase (it);
    }
}

void FilePlayerProcessor::prepareSourceFor (Source& source, double newRate, int newBlockSize)
{
    // A transport whose file now matches the device's rate, or no longer does, gets its stream
    // again with or without the resampling stage, at the same place and still playing.
    auto& transport = *source.transport;
    auto& stream = *source.stream;
    const double fileRate = stream.getSampleRate();
    const double oldRate = source.preparedRate;
    source.preparedRate = newRate;
    source.preparedBlockSize = newBlockSize;

    if (resamples (fileRate, oldRate) == resamples (fileRate, newRate))
    {
        transport.prepareToPlay (newBlockSize, newRate);
        return;
    }

    const auto position = toStreamSamples (transport.getNextReadPosition(), fileRate, oldRate);
    const bool wasPlaying = transport.isPlaying();
    transport.releaseResources();
    attachStream (transport, stream, timeSlice, newRate);
    transport.prepareToPlay (newBlockSize, newRate);
    transport.setNextReadPosition (toTransportSamples (position, fileRate, newRate));
    if (wasPlaying)
        transport.start();
}

bool FilePlayerProcessor::hasSource (const juce::String& filePath, double trimStart, double trimEnd) const
{
    return sources.count (makeSourceKey (filePath, trimStart, trimEnd)) > 0;
}

void FilePlayerProcessor::preloadFile (const juce::String& filePath, double trimStart, double trimEnd)
{
    preloadFiles (juce::StringArray (filePath), {trimStart}, {trimEnd});
}

bool FilePlayerProcessor::selectFile (const juce::String& filePath, bool loop, double trimStart, double trimEnd)
{
    // A song the audio thread has switched to is the current one until this selection.
    adoptFollower();
    disarmFollower();

    path = filePath;
    loopAtSelect = loop;
    looping = loop;
    endSeconds = 0.0;

    if (auto* dm = playerDeviceManager)
    {
        if (!checkAudioOutputDevice())
        {
            // With the end at 0 the old transport would restart on every block once a device
            // appears: nothing stays selected.
            detachCurrentTransport();
            return false;
        }

        if (auto* device = dm->getCurrentAudioDevice())
            outputLatency = (float)(device->getOutputLatencyInSamples() / sampleRate.load());
    }

    // Found (or opened) before the song that plays is stopped: a file still being opened is
    // waited for, in music rather than in silence.
    auto* next = filePath.isEmpty() ? nullptr : sourceFor (makeSourceKey (filePath, trimStart, trimEnd));

    if (auto* transport = currentTransport)
    {
        transport->removeChangeListener (this);
        transport->stop();
        transport->setPosition (0.0);
    }

    if (filePath.isEmpty())
    {
        detachCurrentTransport();
        return true;
    }

    if (next == nullptr)
    {
        setCurrent (nullptr, nullptr, nullptr);
        return false;
    }

    next->transport->addChangeListener (this);
    next->transport->setPosition (0.0);
    setCurrent (next->transport.get(), next->reader.get(), next->stream.get());

    const double rate = next->reader->getAudioFormatReader()->sampleRate;
    endSeconds = (double)(float)((double)next->reader->getTotalLength() / rate);
    return true;
}

void FilePlayerProcessor::reload (double trimStart, double trimEnd)
{
    if (currentTransport == nullptr)
        return;

    const bool wasPlaying = isPlaying();
    const double position = getPosition();
    const bool savedLoopAtSelect = loopAtSelect;
    const bool savedLooping = looping;
    const auto filePath = path;
    const bool wasFadingOut = fadingOut, wasFadingIn = fadingIn;
    const float savedFadeGain = fadeGain;

    preloadFile (filePath, trimStart, trimEnd);
    selectFile (filePath, savedLoopAtSelect, trimStart, trimEnd);

    if (auto* reloaded = currentTransport)
    {
        // Clamped to the new end: past it the stream would already be in its next pass.
        seekCurrent ((juce::int64) (position * currentStream->getSampleRate()));
        publishPosition();
        if (wasPlaying)
        {
            // The same song plays on, with the fade it was in.
            fadeGain = savedFadeGain;
            fadingIn = wasFadingIn;
            fadingOut = wasFadingOut;
            reloaded->start();
        }
    }

    loopAtSelect = savedLoopAtSelect;
    looping = savedLooping;
}

void FilePlayerProcessor::startWithFade (double fadeSeconds)
{
    if (!checkAudioOutputDevice())
        return;

    // An end or a loop pass the audio thread noted goes out before this start's state.
    deliverAudioThreadNotes();

    requestLimiterReset();
    fadeGain = 1.0f;

    auto* transport = currentTransport;

    if (transport != nullptr && positionInPass() > 0 && fadeSeconds > 0.0)
    {
        fadeGain = 0.0f;
        fadingIn = true;
        fadeStep = 1.0 / (sampleRate.load() * fadeSeconds);
    }

    fadeOutFinished = false;
    started = true;
    handOver.release();
    beginNewRun();

    if (transport != nullptr)
    {
        transport->start();
        publishPosition();
        setState (stateStarted);
    }
}

void FilePlayerProcessor::stopWithFade (double fadeSeconds)
{
    deliverAudioThreadNotes();

    auto* transport = currentTransport;
    if (transport == nullptr)
        return;

    if (fadeSeconds > 0.0 && isPlaying())
    {
        // The show stops: no switch to a follower at the end the fade may run into. Held first,
        // so that a switch taken before it is the song that fades out.
        handOver.hold();
        fadeStep = 1.0 / (sampleRate.load() * fadeSeconds);
        fadingOut = true;
        return;
    }

    stopNow();
}

void FilePlayerProcessor::stopNow()
{
    // A switch made since the notes were last taken in is the song that stops.
    if (!handOver.hold())
        adoptFollower();
    fadingOut = false;
    started = false;
    if (auto* transport = currentTransport)
        transport->stop();

    // Only once the transport has stopped: a new run lifts the silence after an end.
    beginNewRun();
    requestLimiterReset();
    publishPosition();
    setState (stateStopped);
}

void FilePlayerProcessor::setPosition (double seconds)
{
    deliverAudioThreadNotes();

    auto* transport = currentTransport;
    if (transport == nullptr || currentStream == nullptr)
        return;

    // Clamped in samples of the file, not in seconds: a rounded end could land one sample into
    // the next pass.
    seekCurrent (seconds <= 0.0 ? 0 : (juce::int64)std::min (seconds * currentStream->getSampleRate(), 9.0e15));
    publishPosition();
    setState (statePositionSet);
}

void FilePlayerProcessor::toggleLoop()
{
    // One atomic step, as the switch to a follower sets its own flag: neither is lost.
    auto current = looping.load();
    while (!looping.compare_exchange_weak (current, !current))
    {
    }
    setState (stateLoopToggled);
}

void FilePlayerProcessor::startFadeIn (double fadeSeconds)
{
    fadeStep = 1.0 / (sampleRate.load() * fadeSeconds);
    fadingIn = true;
}

void FilePlayerProcessor::startFadeOut (double fadeSeconds)
{
    handOver.hold();
    fadeStep = 1.0 / (sampleRate.load() * fadeSeconds);
    fadingOut = true;
}

void FilePlayerProcessor::setState (int code)
{
    state = code;
    sendChangeMessage();
}

bool FilePlayerProcessor::isPlaying() const
{
    auto* transport = currentTransport;
    return transport != nullptr && transport->isPlaying() && !hasRunEnded();
}

double FilePlayerProcessor::getPosition() const
{
    auto* stream = currentStream;
    return stream != nullptr ? (double)positionInPass() / stream->getSampleRate() : 0.0;
}

//==============================================================================
void FilePlayerProcessor::prepareToPlay (double newSampleRate, int newBlockSize)
{
    if (newSampleRate != limiter->getSampleRate())
        limiter->setSampleRate (newSampleRate);

    limiter->reset();
    limiterResetPending = false;

    // Every preloaded transport, not just the current one: a song selected after a change of
    // the device's rate must play at the right speed too.
    for (auto& [key, source] : sources)
        prepareSourceFor (*source, newSampleRate, newBlockSize);
    for (auto& source : retired)
        prepareSourceFor (*source, newSampleRate, newBlockSize);

    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    setRateAndBufferSizeDetails (newSampleRate, newBlockSize);
}

void FilePlayerProcessor::releaseResources()
{
    if (auto* transport = currentTransport)
        transport->releaseResources();
}

void FilePlayerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    const auto epoch = positionEpoch.load();
    const auto firstFrame = framesProcessed.load();
    framesProcessed = firstFrame + n;
    plannedSwitchFrame = -1;

    // A player with a leader switches where the leader does, in this block whichever of the two
    // is rendered first.
    int leaderSwitchAt = -1;
    const auto request = handOver.peek();
    if (playingFollower == nullptr && request && request->followsLeader)
        if (auto* lead = leader.load())
            leaderSwitchAt = lead->leaderSwitchIn (firstFrame, n, request->leaderSwitchesAtArm);

    auto* transport = playingFollower != nullptr ? playingFollower->transport : currentTransport;
    auto* stream = playingFollower != nullptr ? playingFollower->stream : currentStream;
    const auto thisRun = run.load();
    const auto passEnded = [&]
    { return playingFollower != nullptr ? followerEnded.load() : endedRun.load() == thisRun; };

    const auto publish = [&]
    {
        auto* t = playingFollower != nullptr ? playingFollower->transport : currentTransport;
        auto* st = playingFollower != nullptr ? playingFollower->stream : currentStream;
        if (t == nullptr || st == nullptr)
        {
            publishFromAudioThread (epoch, 0.0, false);
            return;
        }
        const bool ended = passEnded();
        const auto inPass =
            ended ? st->getSectionLength()
                  : RepeatingSource::positionInPass (
                        toStreamSamples (t->getNextReadPosition(), st->getSampleRate(), sampleRate.load()),
                        st->getSectionLength());
        publishFromAudioThread (epoch, (double)inPass / st->getSampleRate(), t->isPlaying() && !ended);
    };

    const auto limit = [&]
    {
        if (limiterResetPending.exchange (false))
            limiter->reset();

        if (buffer.getNumChannels() >= 2)
            limiter->processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), n, nullptr);
        else if (buffer.getNumChannels() == 1)
            limiter->processMono (buffer.getWritePointer (0), n, nullptr);
    };

    if (leaderSwitchAt == 0 || (leaderSwitchAt > 0 && (transport == nullptr || stream == nullptr)))
    {
        buffer.clear();
        if (switchToFollower (buffer, leaderSwitchAt, firstFrame, looping.load()))
            limit();
        publish();
        return;
    }

    if (transport == nullptr || stream == nullptr)
    {
        buffer.clear();
        publish();
        return;
    }

    const juce::AudioSourceChannelInfo info (&buffer, 0, n);

    // After an end the transport runs on into the next pass until the message thread stops it;
    // it is still read, so that its stop sees a block go by.
    if (!transport->isPlaying() || passEnded())
    {
        transport->getNextAudioBlock (info);
        buffer.clear();
        if (leaderSwitchAt > 0 && switchToFollower (buffer, leaderSwitchAt, firstFrame, looping.load()))
            limit();
        publish();
        return;
    }

    const float oldGain = fadeGain;
    float newGain = oldGain;
    const auto step = (float)(n * fadeStep.load());

    if (fadingOut)
    {
        newGain -= step;
        if (newGain <= 0.0f)
            newGain = 0.0f;
    }
    else if (fadingIn)
    {
        newGain += step;
        if (newGain >= 1.0f)
        {
            newGain = 1.0f;
            fadingIn = false;
        }
    }

    fadeGain = newGain;

    const double fileRate = stream->getSampleRate();
    const auto length = stream->getSectionLength();
    const double deviceRate = sampleRate.load();
    const auto before = RepeatingSource::positionInPass (
        toStreamSamples (transport->getNextReadPosition(), fileRate, deviceRate), length);

    transport->getNextAudioBlock (info);

    if (!buffer.hasBeenCleared())
    {
        const float volume = volumeGain;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            applyGainRamp (buffer.getWritePointer (channel), n, volume * oldGain, volume * newGain);
    }

    // The pass ends inside this block (or ended exactly where the last one stopped).
    const auto toEnd = toTransportSamples (length - before, fileRate, deviceRate);
    const bool switchesByItself = request && !request->followsLeader && playingFollower == nullptr;
    const bool loopsNow = looping.load();
    if (leaderSwitchAt > 0)
    {
        switchToFollower (buffer, leaderSwitchAt, firstFrame, loopsNow);
    }
    else if (toEnd < n)
    {
        if (loopsNow && length > 0)
        {
            loopedRun = thisRun;

            // The next pass starts at full gain, unless a fade-out is taking the player to a stop.
            if (fadingIn && !fadingOut)
            {
                fadingIn = false;
                fadeGain = 1.0f;
            }
        }
        // Back to back: the follower's first sample comes right after the last of this pass.
        else if (!switchesByItself || !switchToFollower (buffer, (int)toEnd, firstFrame, loopsNow))
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.clear (channel, (int)toEnd, n - (int)toEnd);
            endedInFadeOut = fadingOut.load();
            if (playingFollower != nullptr)
                followerEnded = true;
            else
                endedRun = thisRun;
        }
    }
    else if (switchesByItself && !loopsNow && !handOver.isHeld())
    {
        // A click player rendered before this one in the next callback switches there too.
        plannedSwitchFrame = firstFrame + toEnd;
    }

    limit();

    if (fadingOut && newGain == 0.0f)
        fadeOutFinished = true;

    publish();
}

int FilePlayerProcessor::leaderSwitchIn (juce::int64 firstFrame, int n, juce::uint32 switchesAtArm) const noexcept
{
    if ((switchCount.load() & 0xffffu) != (switchesAtArm & 0xffffu))
        return (int)std::clamp (switchFrame.load() - firstFrame, (juce::int64)0, (juce::int64)n);
    const auto planned = plannedSwitchFrame.load();
    if (handOver.isHeld())
        return -1;
    return planned >= firstFrame && planned < firstFrame + n ? (int)(planned - firstFrame) : -1;
}

bool FilePlayerProcessor::switchToFollower (juce::AudioBuffer<float>& buffer, int offset, juce::int64 firstFrame,
                                            bool loopingBefore)
{
    const auto request = handOver.take (songsMadeCurrent.load());
    if (!request)
        return false;
    if (onSwitchTaken)
        onSwitchTaken();

    auto& next = *follower;
    const int n = buffer.getNumSamples();
    const juce::AudioSourceChannelInfo rest (&buffer, offset, n - offset);
    next.transport->getNextAudioBlock (rest);
    if (next.volumeGain != 1.0f)
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.applyGain (channel, offset, n - offset, next.volumeGain);

    volumeGain = next.volumeGain;
    fadeGain = 1.0f;
    fadingIn = false;

    // The message thread may stop or toggle looping in this very block, after the take: the stop
    // (fadingOut) is left for the follower to fade out, and a toggle flips the follower's flag.
    auto current = looping.load();
    while (!looping.compare_exchange_weak (current, request->loop != (current != loopingBefore)))
    {
    }

    playingFollower = &next;
    followerEnded = false;
    switchFrame = firstFrame + offset;
    switchCount = switchCount.load() + 1;
    return true;
}

void FilePlayerProcessor::publishFromAudioThread (juce::uint32 epoch, double seconds, bool playing) noexcept
{
    auto current = playedPosition.load();
    if ((current >> 48) != (epoch & 0xffffu))
        return;
    playedPosition.compare_exchange_strong (current, packPosition (epoch, playing, seconds));
}

void FilePlayerProcessor::publishPosition()
{
    // Any move of the message thread makes the last block's forecast of a switch void.
    plannedSwitchFrame = -1;
    const auto epoch = positionEpoch.load() + 1;
    positionEpoch = epoch;
    playedPosition = packPosition (epoch, isPlaying(), getPosition());
}

FilePlayerProcessor::PlayedPosition FilePlayerProcessor::getPlayedPosition() const noexcept
{
    const auto packed = playedPosition.load();
    return {(double)(packed & microsecondsMask) / 1.0e6, (packed & playingBit) != 0};
}

bool FilePlayerProcessor::armFollower (const juce::String& filePath, bool loop, double trimStart, double trimEnd,
                                       float followerVolumeGain)
{
    disarmFollower();

    // The song that plays now cannot follow itself: its one transport would be moved under it.
    const auto key = makeSourceKey (filePath, trimStart, trimEnd);
    if (auto found = sources.find (key); found != sources.end() && found->second->reader.get() == currentSource)
        return false;

    if (!addSource (filePath, trimStart, trimEnd))
        return false;

    auto& source = *sources.at (key);
    auto next = std::make_unique<Follower>();
    next->path = filePath;
    next->loop = loop;
    next->volumeGain = followerVolumeGain;
    next->transport = source.transport.get();
    next->source = source.reader.get();
    next->stream = source.stream.get();
    next->endSeconds =
        (double)(float)((double)next->source->getTotalLength() / next->source->getAudioFormatReader()->sampleRate);

    // Started now, while nothing reads it: the audio thread only pulls its blocks.
    next->transport->setPosition (0.0);
    next->transport->start();

    follower = std::move (next);
    auto* lead = leader.load();
    FollowerHandOver::Request request;
    request.forSong = songsMadeCurrent.load();
    request.loop = loop;
    request.followsLeader = lead != nullptr;
    request.leaderSwitchesAtArm = lead != nullptr ? lead->switchCount.load() : 0;
    handOver.arm (request);
    return true;
}

void FilePlayerProcessor::disarmFollower()
{
    if (follower == nullptr)
        return;

    // Once switched to, the follower is the song that plays: it stays, as the current one.
    if (handOver.withdraw() == FollowerHandOver::Withdrawn::taken)
    {
        adoptFollower();
        return;
    }

    stopUnreadTransport (*follower->transport);
    follower->transport->setPosition (0.0);
    follower.reset();
    releaseRetired();
}

bool FilePlayerProcessor::adoptFollower()
{
    if (follower == nullptr || !handOver.wasTaken())
        return false;

    auto* old = currentTransport;
    bool endedAlready = false;
    {
        // The block that switched has finished: the lock is held around each.
        const juce::ScopedLock sl (getCallbackLock());
        currentTransport = follower->transport;
        currentSource = follower->source;
        currentStream = follower->stream;
        playingFollower = nullptr;
        endedAlready = followerEnded.exchange (false);
        ++songsMadeCurrent;
        handOver.clearTaken();
    }

    // The song that ended goes back to its start, as after any end; it stays preloaded.
    if (old != nullptr && old != currentTransport)
    {
        old->removeChangeListener (this);
        stopUnreadTransport (*old);
        old->setNextReadPosition (0);
    }
    currentTransport->addChangeListener (this);
    path = follower->path;
    loopAtSelect = follower->loop;
    endSeconds = follower->endSeconds;
    started = true;
    follower.reset();
    ++followersAdopted;
    releaseRetired();

    // A follower that has already played out ends as any song does, once it is the current one.
    const auto adoptedRun = beginNewRun();
    if (endedAlready)
        endedRun = adoptedRun;
    publishPosition();
    setState (stateFollowed);
    return true;
}

//==============================================================================
bool FilePlayerProcessor::deliverAudioThreadNotes()
{
    // A switch and the end of the song switched to may both be waiting: they go out in order.
    const bool adopted = adoptFollower();
    const auto thisRun = run.load();

    if (endedRun.load() == thisRun && currentTransport != nullptr && currentTransport->isPlaying())
    {
        endRun();
        return true;
    }

    if (!adopted && loopedRun.exchange (0) == thisRun && isPlaying())
    {
        setState (stateRestartedByLooping);
        return true;
    }

    return adopted;
}

void FilePlayerProcessor::endRun()
{
    // Not a stop of the user's: the change callback must not report it again. A fade-out that
    // ran into the end has nothing left to fade.
    started = false;
    ++endsReached;
    lastEndInFadeOut = endedInFadeOut.load();
    fadingOut = false;
    fadeOutFinished = false;
    currentTransport->stop();
    currentTransport->setNextReadPosition (0);
    beginNewRun();
    publishPosition();
    setState (stateEndReached);
}

void FilePlayerProcessor::timerCallback()
{
    // A tick in the same round would overwrite a note's state before any listener could read it.
    if (!deliverAudioThreadNotes() && isPlaying())
    {
        setState (statePlayingTick);
        if (++tickCount == 2)
        {
            tickCount = 0;
            setState (stateSecondTick);
        }
    }

    if (fadeOutFinished)
    {
        fadeOutFinished = false;
        fadingOut = false;
        stopWithFade (0.0);
    }
}

void FilePlayerProcessor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* transport = currentTransport;
    if (!started || transport == nullptr || transport->isPlaying())
        return;

    transport->setPosition (0.0);
    setState (loopAtSelect && looping ? stateRestartedByLooping : stateEndReached);
}

//==============================================================================
void FilePlayerProcessor::startBoth (double fadeSeconds)
{
    if (mainFilePlayer != nullptr)
        mainFilePlayer->startWithFade (fadeSeconds);
    if (clickFilePlayer != nullptr)
        clickFilePlayer->startWithFade (fadeSeconds);
}

void FilePlayerProcessor::stopBoth (double fadeSeconds)
{
    if (mainFilePlayer != nullptr)
        mainFilePlayer->stopWithFade (fadeSeconds);
    if (clickFilePlayer != nullptr)
        clickFilePlayer->stopWithFade (fadeSeconds);
}

void FilePlayerProcessor::reloadBoth (double trimStart, double trimEnd)
{
    if (mainFilePlayer != nullptr)
        mainFilePlayer->reload (trimStart, trimEnd);
    if (clickFilePlayer != nullptr)
        clickFilePlayer->reload (trimStart, trimEnd);
}

void FilePlayerProcessor::toggleLoopOfBoth()
{
    if (mainFilePlayer != nullptr)
        mainFilePlayer->toggleLoop();
    if (clickFilePlayer != nullptr)
        clickFilePlayer->toggleLoop();
}

void FilePlayerProcessor::unloadBoth()
{
    for (auto* player : {mainFilePlayer, clickFilePlayer})
        if (player != nullptr)
            player->selectFile ({}, true, 0.0, 0.0);

    // Selecting has just switched looping on: both players end with it off, and their
    // listeners hear of it.
    toggleLoopOfBoth();
}

void FilePlayerProcessor::setPositionOfBoth (double seconds)
{
    for (auto* player : {mainFilePlayer, clickFilePlayer})
        if (player != nullptr)
            player->setPosition (seconds);

    // A click track that had already ended plays again.
    if (mainFilePlayer != nullptr && mainFilePlayer->isPlaying() && clickFilePlayer != nullptr)
        clickFilePlayer->startWithFade (0.0);
}

float FilePlayerProcessor::gainOfVolumeDb (float decibels)
{
    // The last gate before the audio thread: no gain beyond the knob's reaches the outputs.
    return (float)std::pow (10.0, LightShowModel::volumeWithinLimits (decibels) * 0.05);
}

void FilePlayerProcessor::setVolumeDb (float decibels)
{
    if (mainFilePlayer != nullptr)
        mainFilePlayer->volumeGain = gainOfVolumeDb (decibels);
}

bool FilePlayerProcessor::isMainPlaying()
{
    return mainFilePlayer != nullptr && mainFilePlayer->isPlaying() && mainFilePlayer->loopAtSelect;
}

int FilePlayerProcessor::getMainState()
{
    return mainFilePlayer != nullptr ? mainFilePlayer->getState() : 0;
}

float FilePlayerProcessor::getMainOutputLatency()
{
    return mainFilePlayer != nullptr ? mainFilePlayer->outputLatency.load() : 0.0f;
}

bool FilePlayerProcessor::isMainLooping()
{
    return mainFilePlayer != nullptr && mainFilePlayer->isLooping();
}

bool FilePlayerProcessor::checkAudioOutputDevice()
{
    auto* dm = playerDeviceManager;
    if (dm == nullptr || dm->getCurrentAudioDevice() != nullptr)
        return true;

    dialogs().showMessageBox (Dialogs::Icon::info, "Audio preferences not set up",
                              "Please select an audio output device in the File > Preferences window.", "OK");
    return false;
}

void FilePlayerProcessor::setDeviceManager (juce::AudioDeviceManager* dm) noexcept
{
    playerDeviceManager = dm;
}

juce::AudioDeviceManager* FilePlayerProcessor::getDeviceManager() noexcept
{
    return playerDeviceManager;
}
