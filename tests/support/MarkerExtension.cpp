// A SQLite extension whose loading leaves a trace: it creates the file that
// FORMQUILL_MARKER_FILE names, so a test tells that load_extension ran.
#include <sqlite3ext.h>

#include <cstdio>
#include <cstdlib>

SQLITE_EXTENSION_INIT1

extern "C" int sqlite3_extension_init(sqlite3*, char**, const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    if (const char* marker = std::getenv("FORMQUILL_MARKER_FILE")) {
        if (std::FILE* file = std::fopen(marker, "w"))
            std::fclose(file);
    }
    return SQLITE_OK;
}
