// soundc: renders sound recipes (YAML) into Ogg Vorbis files, each checked by decoding it again.
//   soundc <output folder> <recipe.yaml>...     writes <output folder>/<recipe name>.ogg
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "native/Files.h"
#include "tools/sound/Recipe.h"

// Returns 2 for wrong usage, 1 if any recipe failed and 0 otherwise.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: soundc <output folder> <recipe.yaml>...\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  int failures = 0;
  for (int i = 2; i < argc; ++i) {
    const std::filesystem::path source = argv[i];
    // Each recipe has its own try, so a bad one is reported and counted while the rest are still
    // built.
    try {
      std::ifstream in(source, std::ios::binary);
      if (!in) throw std::runtime_error(source.string() + ": cannot read");
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The target is touched only after parsing, encoding and the self-check succeed, so a
      // failing recipe leaves an existing file as it was.
      std::vector<uint8_t> bytes = sound::buildRecipe(sound::parseRecipe(text, source.string()));
      // Only the stem is kept: fx/jump.yaml becomes jump.ogg, and a later recipe with the same
      // stem replaces it.
      std::string target = (out / source.stem()).string() + ".ogg";
      if (!kv_replace_file(target, reinterpret_cast<const int8_t*>(bytes.data()),
                           static_cast<int32_t>(bytes.size()))) {
        throw std::runtime_error(target + ": cannot write");
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
