# The layer table: one row per library, bottom-up. A row is
#   kv_library(NAME DIR DEPS ...)
# and makes the static library kv_NAME of every .cpp directly in DIR (a subfolder is its own
# row). A library includes only headers of the rows it lists, each listed row is one it
# includes, and every listed row stands above it in this table, so there is no cycle.
# scripts/check_layers.py (run by the test suite) holds the tree to this table; docs/layers.md
# explains it and lists the upward calls that go through hooks set from above.
kv_library(runtime      runtime              DEPS)
kv_library(platform     native/platform      DEPS KV::Threads)
kv_library(platform_x11 native/platform/x11  DEPS kv_platform KV::X11 KV::EGL KV::GLES1 KV::stb)
kv_library(native       native               DEPS kv_runtime kv_platform KV::CURL KV::Threads)
kv_library(native_gl    native/gl            DEPS kv_runtime kv_platform KV::GLES1 KV::stb)
kv_library(native_audio native/audio         DEPS kv_runtime kv_native KV::OpenAL KV::VorbisFile)
kv_library(util         framework/util       DEPS kv_runtime kv_native)
kv_library(core         framework/core       DEPS kv_runtime kv_native kv_util)
kv_library(math         framework/math       DEPS kv_runtime kv_core)
kv_library(crypto       framework/crypto     DEPS kv_runtime kv_native kv_util)
kv_library(textbuffer   framework/text/buffer DEPS kv_runtime kv_native kv_util kv_core)
kv_library(net          framework/net        DEPS kv_runtime kv_native kv_util kv_core kv_crypto kv_textbuffer)
kv_library(audio        framework/audio      DEPS kv_runtime kv_native_audio kv_core KV::OpenAL)
kv_library(gfx          framework/gfx        DEPS kv_runtime kv_native kv_native_gl kv_util kv_core kv_math KV::GLES1)
kv_library(text         framework/text       DEPS kv_runtime kv_util kv_core kv_math kv_textbuffer kv_gfx)
kv_library(assets       framework/assets     DEPS kv_runtime kv_native kv_native_gl kv_native_audio kv_util kv_core kv_audio kv_gfx kv_text)
kv_library(ui           framework/ui         DEPS kv_runtime kv_core kv_gfx kv_textbuffer kv_text)
kv_library(fb           framework/fb         DEPS kv_runtime kv_platform kv_native kv_util kv_core kv_crypto kv_textbuffer kv_net)
kv_library(iap          framework/iap        DEPS kv_core)
kv_library(social_service social/service    DEPS kv_runtime kv_native kv_util kv_core kv_crypto kv_textbuffer kv_net kv_fb)
kv_library(netimage     framework/net/image  DEPS kv_runtime kv_util kv_net kv_gfx kv_assets)
kv_library(game_model   game/model           DEPS kv_runtime kv_util kv_core)
kv_library(game_play    game/play            DEPS kv_native kv_util kv_core kv_math kv_textbuffer kv_audio kv_gfx kv_text kv_assets)
kv_library(game_screens game/screens         DEPS kv_runtime kv_platform kv_util kv_core kv_math kv_textbuffer kv_gfx kv_text kv_ui kv_assets kv_game_model kv_game_play)
kv_library(social       social               DEPS kv_runtime kv_native kv_util kv_core kv_math kv_textbuffer kv_gfx kv_text kv_ui kv_assets kv_netimage kv_game_play kv_game_screens kv_social_service)
kv_library(game_app     game/app             DEPS kv_runtime kv_native kv_util kv_core kv_math kv_gfx kv_text kv_assets kv_netimage kv_audio kv_ui kv_iap kv_game_model kv_game_play kv_game_screens kv_social_service kv_social)
kv_library(main         main                 DEPS kv_runtime kv_platform kv_platform_x11 kv_native kv_native_audio kv_util kv_core kv_math kv_audio kv_gfx kv_text)
