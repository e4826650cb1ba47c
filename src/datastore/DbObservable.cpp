/*
 * Keeps an unowned list of observers and tells each of them about a change. While notifications
 * are held, each notify overwrites a single pending slot, and resumeNotifications delivers that
 * slot once.
 */
#include "DbObservable.h"
#include "DbObserver.h"

void DbObservable::addObserver (DbObserver* observer)
{
    observers.add (observer);
}

void DbObservable::removeObserver (DbObserver* observer)
{
    // Only the first occurrence is removed, so an observer that was added twice stays in the list
    // once.
    const int index = observers.indexOf (observer);
    if (index >= 0)
        observers.remove (index);
}

void DbObservable::notify (const juce::String& tableName, int id, int extra)
{
    notify (tableName.toRawUTF8(), id, extra);
}

void DbObservable::notify (const char* tableName, int id, int extra)
{
    if (holdNotifications)
    {
        // A later held notification replaces an earlier one. If Sets 3 and then AudioFiles 9
        // arrive while held, only AudioFiles 9 is delivered.
        pendingTable = juce::String::fromUTF8 (tableName);
        pendingId = id;
        pendingExtra = extra;
        pendingNotification = true;
        return;
    }

    // An observer may add or remove observers while it is told; it sees the list as it was.
    const auto current = observers;
    for (auto* observer : current)
        observer->databaseChanged (tableName, id, extra);

    // Clearing the flag after delivery stops a later resume from delivering it again.
    pendingNotification = false;
}

void DbObservable::suspendNotifications()
{
    holdNotifications = true;
}

void DbObservable::resumeNotifications()
{
    holdNotifications = false;

    if (pendingNotification)
    {
        // The name is copied first because an observer could hold and notify again during
        // delivery. That would overwrite pendingTable while its text is still being passed along.
        const auto table = pendingTable;
        notify (table.toRawUTF8(), pendingId, pendingExtra);
    }
}
