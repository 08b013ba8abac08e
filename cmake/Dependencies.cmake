# Real dependencies, installed from Debian by scripts/setup.sh, wrapped as KV:: targets.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KV_PC_EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(KV_PC_GLES1 REQUIRED IMPORTED_TARGET glesv1_cm)
pkg_check_modules(KV_PC_X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(KV_PC_OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(KV_PC_CURL REQUIRED IMPORTED_TARGET libcurl)

add_library(KV::Threads ALIAS Threads::Threads)
add_library(KV::EGL ALIAS PkgConfig::KV_PC_EGL)
add_library(KV::GLES1 ALIAS PkgConfig::KV_PC_GLES1)
add_library(KV::X11 ALIAS PkgConfig::KV_PC_X11)
add_library(KV::OpenAL ALIAS PkgConfig::KV_PC_OPENAL)
add_library(KV::CURL ALIAS PkgConfig::KV_PC_CURL)
pkg_check_modules(KV_PC_VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
add_library(KV::VorbisFile ALIAS PkgConfig::KV_PC_VORBISFILE)

# stb is header-only in Debian; each user defines the implementation macro in one source file.
add_library(kv_stb INTERFACE)
target_include_directories(kv_stb SYSTEM INTERFACE /usr/include/stb)
add_library(KV::stb ALIAS kv_stb)

# Tool, test and benchmark dependencies (never linked into the game).
pkg_check_modules(KV_PC_YAML REQUIRED IMPORTED_TARGET yaml-cpp)
pkg_check_modules(KV_PC_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(KV_PC_VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
pkg_check_modules(KV_PC_OPENSSL REQUIRED IMPORTED_TARGET openssl)
pkg_check_modules(KV_PC_RSVG REQUIRED IMPORTED_TARGET librsvg-2.0 cairo)
add_library(KV::YAML ALIAS PkgConfig::KV_PC_YAML)
add_library(KV::FreeType ALIAS PkgConfig::KV_PC_FREETYPE)
add_library(KV::VorbisEnc ALIAS PkgConfig::KV_PC_VORBISENC)
add_library(KV::OpenSSL ALIAS PkgConfig::KV_PC_OPENSSL)
add_library(KV::RSVG ALIAS PkgConfig::KV_PC_RSVG)
