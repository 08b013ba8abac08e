/*
 * Declares the exception class lang_IllegalStateException, with lang_RuntimeException as its
 * parent.
 */
#pragma once

#include "runtime/RuntimeException.h"

KV_EXCEPTION_CLASS(lang_IllegalStateException, lang_RuntimeException);
