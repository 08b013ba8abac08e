#pragma once
// Compiles parsed content into the files the program reads. Everything is checked before
// anything is written: errors name the object (file:line: name: message) and no output is made.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/compiler/Content.h"
#include "tools/compiler/Schema.h"

namespace contentc {

struct Output {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> assets;  // asset name, bytes
  std::string manifest;  // JSON: every object's index, class and the values it holds after reading
  std::string index;     // "index name class" lines
};

// Warnings (when asked for) name what may go wrong at play without keeping the content from
// building, in the form of the errors.
std::optional<Output> compile(const Content& content, const Schema& schema, std::vector<std::string>& errors,
                              std::vector<std::string>* warnings = nullptr);

// Writes each asset into the folder (created when missing) through a temporary file, then the
// manifest and the index when their paths are given. False, with errors, when a file cannot be made.
bool writeOutput(const Output& output, const std::string& assetFolder, const std::string& manifestPath,
                 const std::string& indexPath, std::vector<std::string>& errors);

}  // namespace contentc
