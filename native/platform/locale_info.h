#pragma once
// The device locale: KV_LANG, else the first of LC_ALL, LC_MESSAGES, LANG ("de_DE.UTF-8" gives
// "de" and "DE"). "C", "POSIX" or nothing give no language (null). The texts stay valid for the run.

enum { LOCALE_SUCCESS = 0, LOCALE_FAILURE = -1 };

int locale_get(char** language, char** region);
