/*
 * The base login does nothing and reports no outcome; subclasses override it.
 */
#include "framework/fb/LoginHandler.h"

void kivo_fb_LoginHandler::login(lang_String*) {}
