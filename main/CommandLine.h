#pragma once
// The program's command line: --help, --sandbox DIR. Everything else is a mistake the user
// hears about, with the usage status 2; the test settings are environment variables.

// -1 when the program should go on, else the status to exit with (0 after --help, 2 for an
// unknown option or a missing value; the message is on standard error).
int kv_command_line(int argc, char** argv);
