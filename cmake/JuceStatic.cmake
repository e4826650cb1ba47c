# JUCE is compiled once, into one static library that the app, every test binary and the
# benchmarks link. JUCE's module targets are INTERFACE libraries that would otherwise add
# their sources to every consumer.
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

# Debian's JUCE leaves the codecs and zlib out of its module code: link the system ones.
pkg_check_modules(KE_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)
pkg_check_modules(KE_X11 REQUIRED IMPORTED_TARGET x11 xext xinerama xrandr xcursor freetype2 fontconfig alsa)

add_library(ke_juce STATIC)

target_link_libraries(ke_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_cryptography
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_devices
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::KE_CODECS
        PkgConfig::KE_X11
        ${CMAKE_DL_LIBS}
        pthread
        rt)

target_compile_definitions(ke_juce
    PUBLIC
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISABLE_NATIVE_FILECHOOSERS=1
        JUCE_USE_CURL=0
        JUCE_WEB_BROWSER=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_ALSA=1
        JUCE_JACK=1
        JUCE_PLUGINHOST_VST=1
        JUCE_PLUGINHOST_VST3=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_USE_XRANDR=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# JACK patchbays show the program by its client name, which the framework's JACK code takes from
# this definition (its own default is a name of the framework's). Only that unit is given it, so
# the rest of the framework keeps its compiled objects.
get_target_property(ke_juce_devices_folder juce::juce_audio_devices INTERFACE_JUCE_MODULE_PATH)
set_source_files_properties(${ke_juce_devices_folder}/juce_audio_devices/juce_audio_devices.cpp
    TARGET_DIRECTORY ke_juce PROPERTIES COMPILE_DEFINITIONS "JUCE_JACK_CLIENT_NAME=\"Kestrune Setlist\"")

# Debian ships no VST 2 SDK; JUCE's hosting code includes the SDK's header names, which
# our own small headers map onto the FST clean-room header.
target_include_directories(ke_juce PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/vst2compat)

# JUCE's module code and the clean-room VST 2 header it includes are not ours to mend: their
# warnings would only bury those of our own code.
target_compile_options(ke_juce PRIVATE -w)
if(KE_SANITIZE STREQUAL "address")
    # The framework's own conversions are its makers' to check; ours are checked in our code.
    target_compile_options(ke_juce PRIVATE -fno-sanitize=float-cast-overflow)
endif()

# Consumers need JUCE's include paths and module definitions, not its sources. As system
# headers, they keep our warning flags to our own code.
target_include_directories(ke_juce SYSTEM INTERFACE $<TARGET_PROPERTY:ke_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(ke_juce INTERFACE $<TARGET_PROPERTY:ke_juce,COMPILE_DEFINITIONS>)
set_target_properties(ke_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
