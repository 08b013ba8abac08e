/*
 * Declares the exception class lang_NumberFormatException, with lang_IllegalArgumentException as
 * its parent.
 */
#pragma once

#include "runtime/IllegalArgumentException.h"

KV_EXCEPTION_CLASS(lang_NumberFormatException, lang_IllegalArgumentException);
