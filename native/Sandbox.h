#pragma once
// The program's working directory holds app/native/assets/ (the content, read-only) and data/
// (settings and save slots). The launcher picks it, makes data/ and links the assets in:
//   --sandbox DIR or KV_SANDBOX=DIR     that folder
//   run from a build tree               <build>/sandbox, assets from <build>/app/native/assets
//   otherwise                           $XDG_DATA_HOME/velmarch (~/.local/share/velmarch)
// Returns false, with a message, when the folder cannot be made or entered.
bool kv_prepare_sandbox(int argc, char** argv);

// Holds the data folder for this program while it runs: an exclusive lock on its file "lock".
// False, after one line on standard error, when another program holds it. With the lock held,
// the temporaries of saves killed before their rename ("save<n>.tmp.XXXXXX",
// "settings.tmp.XXXXXX") are removed. Where the folder cannot be locked at all (a file system
// without locks) the program runs on without the lock and without that sweep.
bool kv_lock_data_dir();
// Lets go of the lock (the end of the program's run).
void kv_unlock_data_dir();
