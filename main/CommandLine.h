#pragma once
// The program's command line: --help, --sandbox DIR. Everything else is a mistake the user
// hears about, with the usage status 2; the test settings are environment variables.

// What a program says of itself. Unset fields take the name of argv[0] and say nothing more.
struct kv_Program {
  const char* name = nullptr;      // in --help and messages, and the window's class
  const char* title = nullptr;     // the window's title
  const char* about = nullptr;     // one line: what the program is
  const char* keys = nullptr;      // its own keys, lines of --help's key list
  const char* closing = nullptr;   // what closing it does, after "exit"
  const char* settings = nullptr;  // its own environment settings, lines of --help's list
};

// The program's name: program.name, else the last part of argv[0].
const char* kv_program_name(int argc, char** argv, const kv_Program& program);

// -1 when the program should go on, else the status to exit with (0 after --help, 2 for an
// unknown option or a missing value; the message is on standard error).
int kv_command_line(int argc, char** argv, const kv_Program& program = kv_Program{});
