#include "FilePlayerProcessor.h"

#include "platform/Dialogs.h"
#include "settings/AudioFormats.h"

#include <cmath>

FilePlayerProcessor* mainFilePlayer = nullptr;
FilePlayerProcessor* clickFilePlayer = nullptr;

namespace
{
juce::AudioDeviceManager* playerDeviceManager = nullptr;

constexpr int readAheadSamples = 0xffff;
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

double clampToEnd (double seconds, double endSeconds)
{
    return seconds < 0.0 ? 0.0 : std::min (seconds, endSeconds);
}
} // namespace

FilePlayerProcessor::FilePlayerProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      limiter (std::make_unique<Limiter> (1.0, 1.0, 200.0, 1.0, 44100.0))
{
    timeSlice.startThread();
    startTimer (timerIntervalMs);
}

FilePlayerProcessor::~FilePlayerProcessor()
{
    stopTimer();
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

void FilePlayerProcessor::setCurrent (juce::AudioTransportSource* transport, juce::AudioFormatReaderSource* source)
{
    // The block in progress finishes with the old transport before the swap.
    const juce::ScopedLock sl (getCallbackLock());
    currentTransport = transport;
    currentSource = source;
}

void FilePlayerProcessor::detachCurrentTransport()
{
    if (auto* transport = currentTransport)
    {
        transport->removeChangeListener (this);
        transport->stop();
        setCurrent (nullptr, nullptr);
    }
}

void FilePlayerProcessor::releaseAllSources()
{
    detachCurrentTransport();

    // Detached first, so no block can be using any of these while they go.
    for (auto& [key, transport] : transports)
        transport->stop();

    transports.clear();
    readerSources.clear();
}

void FilePlayerProcessor::preloadFiles (const juce::StringArray& paths, const juce::Array<double>& trimStarts,
                                        const juce::Array<double>& trimEnds)
{
    if (paths.isEmpty())
        return;

    releaseAllSources();

    for (int i = 0; i < paths.size(); ++i)
    {
        const auto& filePath = paths[i];
        if (filePath.isEmpty() || !juce::File::isAbsolutePath (filePath))
            continue;

        const double trimStart = trimStarts[i], trimEnd = trimEnds[i];
        const auto key = makeSourceKey (filePath, trimStart, trimEnd);
        if (readerSources.count (key) > 0)
            continue;

        std::unique_ptr<juce::AudioFormatReader> reader (audioFormatManager.createReaderFor (juce::File (filePath)));
        if (reader == nullptr)
            continue;

        const double rate = reader->sampleRate;
        const double lengthSeconds = (double)reader->lengthInSamples / rate;
        // A start past the end must not reach the reader: it would clear beyond its buffer.
        const auto startSample =
            std::min (reader->lengthInSamples, std::max ((juce::int64)0, (juce::int64) (trimStart * rate)));
        // Trims longer than the file leave an empty source, never a negative length.
        const auto length = std::max ((juce::int64)0, (juce::int64) ((lengthSeconds - trimStart - trimEnd) * rate));

        auto* subsection = new juce::AudioSubsectionReader (reader.release(), startSample, length, true);
        auto source = std::make_unique<juce::AudioFormatReaderSource> (subsection, true);
        auto transport = std::make_unique<juce::AudioTransportSource>();
        transport->setSource (source.get(), readAheadSamples, &timeSlice, rate, 2);
        transport->setPosition (0.0);
        transport->prepareToPlay (blockSize, sampleRate);

        readerSources[key] = std::move (source);
        transports[key] = std::move (transport);
    }
}

void FilePlayerProcessor::preloadFile (const juce::String& filePath, double trimStart, double trimEnd)
{
    preloadFiles (juce::StringArray (filePath), {trimStart}, {trimEnd});
}

bool FilePlayerProcessor::selectFile (const juce::String& filePath, bool loop, double trimStart, double trimEnd)
{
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

    const auto key = makeSourceKey (filePath, trimStart, trimEnd);

    juce::AudioTransportSource* transport = nullptr;
    if (auto found = transports.find (key); found != transports.end())
    {
        transport = found->second.get();
        transport->addChangeListener (this);
        transport->setPosition (0.0);
    }

    juce::AudioFormatReaderSource* source = nullptr;
    if (auto found = readerSources.find (key); found != readerSources.end())
        source = found->second.get();

    setCurrent (transport, source);

    if (source == nullptr)
        return false;

    const double rate = source->getAudioFormatReader()->sampleRate;
    endSeconds = (double)(float)((double)source->getTotalLength() / rate);
    return true;
}

void FilePlayerProcessor::reload (double trimStart, double trimEnd)
{
    auto* transport = currentTransport;
    if (transport == nullptr)
        return;

    const bool wasPlaying = transport->isPlaying();
    const double position = transport->getCurrentPosition();
    const bool savedLoopAtSelect = loopAtSelect;
    const bool savedLooping = looping;
    const auto filePath = path;

    preloadFile (filePath, trimStart, trimEnd);
    selectFile (filePath, savedLoopAtSelect, trimStart, trimEnd);

    if (auto* reloaded = currentTransport)
    {
        reloaded->setPosition (position);
        if (wasPlaying)
            reloaded->start();
    }

    loopAtSelect = savedLoopAtSelect;
    looping = savedLooping;
}

void FilePlayerProcessor::startWithFade (double fadeSeconds)
{
    if (!checkAudioOutputDevice())
        return;

    requestLimiterReset();
    fadeGain = 1.0f;

    auto* transport = currentTransport;

    if (transport != nullptr && transport->getCurrentPosition() > 0.0 && fadeSeconds > 0.0)
    {
        fadeGain = 0.0f;
        fadingIn = true;
        fadeStep = 1.0 / (sampleRate.load() * fadeSeconds);
    }

    fadeOutFinished = false;
    started = true;

    if (transport != nullptr)
    {
        transport->start();
        setState (stateStarted);
    }
}

void FilePlayerProcessor::stopWithFade (double fadeSeconds)
{
    auto* transport = currentTransport;
    if (transport == nullptr)
        return;

    if (fadeSeconds > 0.0 && transport->isPlaying())
    {
        fadeStep = 1.0 / (sampleRate.load() * fadeSeconds);
        fadingOut = true;
        return;
    }

    stopNow();
}

void FilePlayerProcessor::stopNow()
{
    fadingOut = false;
    started = false;
    if (auto* transport = currentTransport)
        transport->stop();
    requestLimiterReset();
    setState (stateStopped);
}

void FilePlayerProcessor::setPosition (double seconds)
{
    auto* transport = currentTransport;
    if (transport == nullptr)
        return;

    transport->setPosition (clampToEnd (seconds, endSeconds));
    setState (statePositionSet);
}

void FilePlayerProcessor::toggleLoop()
{
    looping = !looping;
    setState (stateLoopToggled);
}

void FilePlayerProcessor::startFadeIn (double fadeSeconds)
{
    fadeStep = 1.0 / (sampleRate.load() * fadeSeconds);
    fadingIn = true;
}

void FilePlayerProcessor::startFadeOut (double fadeSeconds)
{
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
    return transport != nullptr && transport->isPlaying();
}

double FilePlayerProcessor::getPosition() const
{
    auto* transport = currentTransport;
    return transport != nullptr ? transport->getCurrentPosition() : 0.0;
}

//==============================================================================
void FilePlayerProcessor::prepareToPlay (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;

    if (newSampleRate != limiter->getSampleRate())
        limiter->setSampleRate (newSampleRate);

    limiter->reset();
    limiterResetPending = false;

    // Every preloaded transport, not just the current one: a song selected after a change of
    // the device's rate must play at the right speed too.
    for (auto& [key, transport] : transports)
        transport->prepareToPlay (newBlockSize, newSampleRate);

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
    auto* transport = currentTransport;

    if (transport == nullptr)
    {
        buffer.clear();
        return;
    }

    const juce::AudioSourceChannelInfo info (&buffer, 0, n);

    if (!transport->isPlaying())
    {
        transport->getNextAudioBlock (info);
        buffer.clear();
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

    transport->getNextAudioBlock (info);

    if (!buffer.hasBeenCleared())
    {
        const float volume = volumeGain;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            applyGainRamp (buffer.getWritePointer (channel), n, volume * oldGain, volume * newGain);
    }

    if (limiterResetPending.exchange (false))
        limiter->reset();

    if (buffer.getNumChannels() >= 2)
        limiter->processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), n, nullptr);
    else if (buffer.getNumChannels() == 1)
        limiter->processMono (buffer.getWritePointer (0), n, nullptr);

    if (fadingOut && newGain == 0.0f)
        fadeOutFinished = true;

    const double position = transport->getCurrentPosition();
    const double end = endSeconds;

    if (position >= end)
    {
        // An empty source would otherwise restart on every block.
        if (looping && end > 0.0)
            restartFromAudioThread();
    }
    else if (!transport->isPlaying())
    {
        if (looping)
            restartFromAudioThread();
        else
            postStateFromAudioThread (stateEndReached);
    }
}

void FilePlayerProcessor::restartFromAudioThread()
{
    // Only what is safe here: a position change and the start of the transport, with the
    // limiter reset in place. No device check, no box; the timer broadcasts the state.
    auto* transport = currentTransport;
    transport->setPosition (0.0);
    limiter->reset();
    limiterResetPending = false;
    fadeGain = 1.0f;
    fadeOutFinished = false;
    started = true;
    if (!transport->isPlaying())
        transport->start();
    postStateFromAudioThread (stateRestartedByLooping);
}

//==============================================================================
void FilePlayerProcessor::timerCallback()
{
    // A state set on the audio thread is broadcast here; a tick in the same round would
    // overwrite it before any listener could read it.
    if (const int pending = pendingState.exchange (0); pending != 0)
    {
        setState (pending);
    }
    else if (isPlaying())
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

void FilePlayerProcessor::setPositionOfBoth (double seconds)
{
    for (auto* player : {mainFilePlayer, clickFilePlayer})
    {
        if (player == nullptr)
            continue;

        if (auto* transport = player->currentTransport)
        {
            transport->setPosition (clampToEnd (seconds, player->endSeconds));
            player->setState (statePositionSet);
        }
    }

    // A click track that had already ended plays again.
    if (mainFilePlayer != nullptr && mainFilePlayer->isPlaying() && clickFilePlayer != nullptr)
        clickFilePlayer->startWithFade (0.0);
}

void FilePlayerProcessor::setVolumeDb (float decibels)
{
    if (mainFilePlayer != nullptr)
        mainFilePlayer->volumeGain = (float)std::pow (10.0, decibels * 0.05);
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
    return mainFilePlayer != nullptr ? mainFilePlayer->outputLatency : 0.0f;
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
