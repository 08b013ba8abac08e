#pragma once
// The program's working directory holds app/native/assets/ (the content, read-only) and data/
// (settings and save slots). The launcher picks it, makes data/ and links the assets in:
//   --sandbox DIR or KV_SANDBOX=DIR     that folder
//   run from a build tree               <build>/sandbox, assets from <build>/app/native/assets
//   otherwise                           $XDG_DATA_HOME/velmarch (~/.local/share/velmarch)
// Returns false, with a message, when the folder cannot be made or entered.
bool kv_prepare_sandbox(int argc, char** argv);
