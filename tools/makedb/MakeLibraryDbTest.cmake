# Runs the library-database tool twice in a scratch folder: it must make a version-7 library
# where none is, and leave an existing file byte for byte alone.
# Called by ctest with -DTOOL=<path of the tool> -DWORK=<scratch folder>.
cmake_policy(VERSION 3.22)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(db ${WORK}/Kestrune.db)

execute_process(COMMAND ${TOOL} ${db} RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS ${db})
    message(FATAL_ERROR "no library was made (exit ${result})")
endif()
file(READ ${db} header LIMIT 16 HEX)
if(NOT header STREQUAL "53514c69746520666f726d6174203300") # "SQLite format 3" and its terminator
    message(FATAL_ERROR "the made file is no SQLite database: '${header}'")
endif()
file(STRINGS ${db} versionRow REGEX "SchemaVersion7")
if(NOT versionRow)
    message(FATAL_ERROR "the made library holds no version-7 row")
endif()

file(WRITE ${db} "the user's own library")
execute_process(COMMAND ${TOOL} ${db} RESULT_VARIABLE result)
file(READ ${db} content)
if(NOT result EQUAL 0 OR NOT content STREQUAL "the user's own library")
    message(FATAL_ERROR "an existing library was touched (exit ${result}): '${content}'")
endif()
file(GLOB leftovers ${WORK}/*.making)
if(leftovers)
    message(FATAL_ERROR "temporary files left behind: ${leftovers}")
endif()
file(REMOVE_RECURSE ${WORK})
