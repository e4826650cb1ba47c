// Makes an empty library database at the given path unless a file is already there. The
// file is built under a temporary name and renamed, so an interrupted build never leaves a
// half-made library behind.
#include "datastore/LibrarySchema.h"

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <path of Kestrune.db>\n", argv[0]);
        return 2;
    }

    const std::string target = argv[1];
    struct stat info;
    if (stat (target.c_str(), &info) == 0)
        return 0;

    const std::string temporary = target + ".making";
    std::remove (temporary.c_str());

    sqlite3* db = nullptr;
    char* error = nullptr;
    int result = sqlite3_open (temporary.c_str(), &db);
    if (result == SQLITE_OK)
        result = sqlite3_exec (db, libraryDatabaseSchemaSql, nullptr, nullptr, &error);
    sqlite3_close (db);

    if (result != SQLITE_OK || std::rename (temporary.c_str(), target.c_str()) != 0)
    {
        std::fprintf (stderr, "could not make %s: %s\n", target.c_str(), error != nullptr ? error : "rename failed");
        sqlite3_free (error);
        std::remove (temporary.c_str());
        return 1;
    }

    return 0;
}
