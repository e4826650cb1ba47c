#pragma once

#include <juce_core/juce_core.h>

class DbObserver;

// Change notification of the library database. While notifications are held only the
// latest one is kept, and it is delivered when the hold ends. Message thread only; no lock.
class DbObservable
{
public:
    virtual ~DbObservable() = default;

    // The same observer may be added twice; it is then called twice. Not owned.
    void addObserver (DbObserver* observer);
    void removeObserver (DbObserver* observer);

    void notify (const char* tableName, int id, int extra);
    void notify (const juce::String& tableName, int id, int extra);

    void suspendNotifications();
    void resumeNotifications();

private:
    juce::Array<DbObserver*> observers;
    bool holdNotifications = false;
    bool pendingNotification = false;
    juce::String pendingTable;
    int pendingId = 0;
    int pendingExtra = 0;
};
