#pragma once

// Told which row of which table changed. Called on the thread that made the change (in
// practice the message thread).
class DbObserver
{
public:
    virtual ~DbObserver() = default;
    virtual void databaseChanged (const char* tableName, int id, int extra) = 0;
};
