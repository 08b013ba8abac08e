// The program's name and title, for its window.

#include <string>

#include "native/platform/host.h"

namespace {

std::string programName = "program";
std::string programTitle = "program";

}  // namespace

// A null or empty name becomes "program"; a missing title takes the name just stored, so the name
// must be set first.
void kvplat_set_program_name(const char* name, const char* title) {
  programName = name && *name ? name : "program";
  programTitle = title && *title ? title : programName;
}

// The pointer holds only until the name is next set.
const char* kvplat_program_name() { return programName.c_str(); }
const char* kvplat_program_title() { return programTitle.c_str(); }
